// The solution view of an analog run: what compiled expressions read of the engine state (the
// solution vector, the integration states) and of the device records in the device lists. It
// answers for resistors, capacitors, inductors, the SPICE voltage and current sources, the linear
// dependent sources E, F, G and H, opamps, the switches, diodes and the transistors (bipolar,
// MOSFET, JFET and GaAsFET: terminal nodes and currents, charges and capacitances by terminal
// pair, powers). Every other question finds nothing, which the binding reports as its usual
// errors.
//
// Addresses handed out point into the engine state's vectors and into the device records: they
// stay put while the run's compiled expressions are evaluated, as long as the vectors are not
// sized again and the records stay in their lists.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/solution_view.h"

class EngineState;
struct DeviceRecord;

class EngineSolutionView : public SolutionView {
 public:
  explicit EngineSolutionView(const EngineState& state) : state_(state) {}

  using NodeNameMap = std::map<std::string, int, std::less<>>;
  using PartNameMap = std::map<std::string, const DeviceRecord*, std::less<>>;

  // Node and part names of the main circuit. The netlist build does not record them yet; until
  // it does, whoever builds the circuit fills these tables (the node number of a node name; a
  // part name's record, which must be in one of the device lists).
  NodeNameMap nodeNames;
  PartNameMap partNames;

  // Reads the names from tables kept elsewhere for as long as the view lives (an analysis's
  // tables, which a large circuit would otherwise hold twice), in place of its own.
  void ReadNamesFrom(const NodeNameMap* nodes, const PartNameMap* parts) {
    externalNodeNames_ = nodes;
    externalPartNames_ = parts;
  }

  int FindNodeByName(std::string_view name, int scope) const override;
  int NodeCount(bool digital) const override;
  const double* SolutionEntry(int index) const override;
  const uint16_t* DigitalNodeState(int node) const override;
  bool FindPart(std::string_view name, int scope, BoundDevice& part) const override;
  void ListDevices(uint32_t deviceClass, std::vector<DeviceBetweenNodes>& out) const override;
  int DeviceNode(const BoundDevice& device, DeviceNodeRole role) const override;
  int TerminalNode(const BoundDevice& device, char letter) const override;
  int BranchIndex(const BoundDevice& device, char port) const override;
  const double* DeviceValue(const BoundDevice& device, DeviceQuantity quantity, char first, char second,
                            bool complex) const override;
  const void* MagneticCore(const BoundDevice& device) const override;
  void MarkDeviceUse(const BoundDevice& device, bool power) const override;

  // Every device of the kinds answered here, list by list in the device list order, each list's
  // devices in list order (the run-data file saves their values in this order).
  void ListAllDevices(std::vector<BoundDevice>& out) const;
  // The terminal letters of a transistor's currents ("BCES", "DGSB", "DGS"); empty for a device
  // with no terminal currents.
  static const char* TerminalLetters(const BoundDevice& device);

 private:
  // Entry `state` (0 the first) of the integration states that begin at `base`; null outside
  // the state vector or for a negative state.
  const double* StateEntry(int base, int state) const;
  // The values of the diodes and transistors.
  const double* SemiconductorValue(const BoundDevice& device, DeviceQuantity quantity, char first,
                                   char second) const;

  const NodeNameMap& NodeNames() const { return externalNodeNames_ != nullptr ? *externalNodeNames_ : nodeNames; }
  const PartNameMap& PartNames() const { return externalPartNames_ != nullptr ? *externalPartNames_ : partNames; }

  const EngineState& state_;
  const NodeNameMap* externalNodeNames_ = nullptr;
  const PartNameMap* externalPartNames_ = nullptr;
};

// What expressions need of a simulated circuit to read its quantities: node numbers by name, the
// solution vector, and per device its nodes, branch unknowns and stored values. The expression
// binding (engine/solution_name_binder.h) asks these questions once, while an expression is
// compiled, and keeps the addresses it gets: so every address handed out must stay valid, at the
// same place, for as long as the run's compiled expressions are evaluated.
//
// Implemented by the run's engine state together with the netlist build that made it (node and
// part names, device lists); tests implement it with small fakes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// A part or device as the binding sees it. `record` is the device record, opaque here;
// `classWord` its kind's expression device bits; `list` the device list that holds it (a
// DeviceListRow), whose installed device kind row says how expressions read it
// (engine/device_kinds.h); -1 when the view does not say, which reads nothing by kind.
struct BoundDevice {
  const void* record = nullptr;
  uint32_t classWord = 0;
  int list = -1;
};

// The port of BranchIndex that names a source's output: the branch unknown of a voltage output
// (for a current-controlled one, the unknown after its controlling branch); -1 for a source whose
// output is a current.
constexpr char kOutputBranch = 'O';

// One device of a device list with its two terminal nodes (for the function sources, their two
// output nodes).
struct DeviceBetweenNodes {
  BoundDevice device;
  int node[2] = {0, 0};
  bool enabled = true;
};

// The nodes of a device that voltages are read between.
enum class DeviceNodeRole {
  kFirst,            // first terminal of a two-terminal device; first node of any device
  kSecond,
  kControlledPlus,   // a dependent or behavioural source's controlled nodes
  kControlledMinus,
  kPortAPlus,        // the two terminals of a transmission line's port A, then port B
  kPortAMinus,
  kPortBPlus,
  kPortBMinus,
};

// The values a device keeps that expressions read by address.
enum class DeviceQuantity {
  kCurrent,          // the device current (diode, ISpice), a source's output current, a capacitor's current
  kTerminalCurrent,  // a transistor's current into the terminal of the first letter
  kCharge,           // the integration state entry (transistors: selected by the terminal letters)
  kCapacitance,      // the stored capacitance (transistors: by the terminal pair)
  kFlux,             // an inductor's flux entry of the integration state vector
  kInductance,
  kResistance,
  kPowerGenerated,
  kPowerDissipated,
  kPowerStored,
};

class SolutionView {
 public:
  virtual ~SolutionView() = default;

  // The node number of a node name in a circuit scope (1 the main circuit), or -1.
  virtual int FindNodeByName(std::string_view name, int scope) const = 0;
  // The highest valid node number, of the analog or the digital nodes.
  virtual int NodeCount(bool digital) const = 0;
  // The entry of the real solution vector at an index: a node voltage (index = node number) or a
  // branch unknown (index = the branch's row). Null when the index is outside the vector.
  virtual const double* SolutionEntry(int index) const = 0;
  // The 16-bit state of a digital node; null when there is none.
  virtual const uint16_t* DigitalNodeState(int node) const = 0;

  // The part of a name in a scope; false when there is none.
  virtual bool FindPart(std::string_view name, int scope, BoundDevice& part) const = 0;
  // Appends the devices of the device lists one device-class bit selects (0x8 diodes,
  // 0x2 capacitors, 0x4 inductors, 0x1 resistors, 0x800 independent sources, 0x400 sine
  // sources, 0x100 pulse sources, 0x1000 user sources, 0x4000 function sources), in list order,
  // each with the kind it reports.
  virtual void ListDevices(uint32_t deviceClass, std::vector<DeviceBetweenNodes>& out) const = 0;

  // The node of a device in a role; -1 when the device has no such node.
  virtual int DeviceNode(const BoundDevice& device, DeviceNodeRole role) const = 0;
  // The node of a multi-terminal device's terminal letter: bipolar B C E S, MOSFET B D G S,
  // opamp C E M O P, JFET and GaAsFET D G S; 0 for another letter.
  virtual int TerminalNode(const BoundDevice& device, char letter) const = 0;
  // The solution index of the device's (first) branch unknown: a voltage source's, an
  // inductor's, a controlled voltage source's; a transmission line's port 'A' or 'B'; with
  // kOutputBranch, its output's. -1 none.
  virtual int BranchIndex(const BoundDevice& device, char port) const = 0;
  // The address of a stored value; with `complex` (an AC analysis) of its (re, im) pair. The
  // terminal letters select among a transistor's values (0 when not given). Null when the
  // device keeps no such value.
  virtual const double* DeviceValue(const BoundDevice& device, DeviceQuantity quantity, char first,
                                    char second, bool complex) const = 0;
  // The magnetic core whose B and H a part's expression reads; null when it has none.
  virtual const void* MagneticCore(const BoundDevice& device) const = 0;
  // Marks the device's kind so that its load routine computes what an expression reads:
  // currents (device-kind flag A) or, with `power`, powers (flag B).
  virtual void MarkDeviceUse(const BoundDevice& device, bool power) const = 0;
};

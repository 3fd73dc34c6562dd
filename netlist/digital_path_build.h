// A circuit built for the digital path-delay view: the netlist build's digital tables made
// without running anything, kept in a run context of their own until the view lets them go,
// with the part each digital device came from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "digital/digital_paths.h"

class Circuit;
class RunContext;
struct NetlistBuildState;
struct SchematicItem;

class DigitalPathBuild {
 public:
  DigitalPathBuild();
  ~DigitalPathBuild();
  DigitalPathBuild(const DigitalPathBuild&) = delete;
  DigitalPathBuild& operator=(const DigitalPathBuild&) = delete;

  // Builds the circuit's netlist and digital tables (macros not expanded, no loop checks) and
  // converts the devices' delays for the path delays. 0, or the build's error, which the build
  // has reported; a failed build keeps nothing.
  int Build(Circuit& circuit);
  // Releases what the build made (also done by the destructor).
  void Release();

  Circuit* BuiltCircuit() const { return circuit_; }
  // The digital engine's tables, or null when the circuit has no digital devices.
  const DigitalEngine* Engine() const;
  // The part device d (1-based) came from, or null.
  SchematicItem* ItemOfDevice(int32_t device) const;
  // The first device whose part is the item, 0 when none.
  int32_t DeviceOfItem(const SchematicItem* item) const;
  // The PART attribute of device d's part, "#####" when it has none.
  std::string PartName(int32_t device) const;
  // The path's delays at the path view's tick length.
  DigitalPathDelay Delays(const DigitalPath& path) const;

 private:
  std::unique_ptr<RunContext> context_;
  std::unique_ptr<NetlistBuildState> build_;
  Circuit* circuit_ = nullptr;
  std::vector<SchematicItem*> items_;  // by device number; entry 0 null
};

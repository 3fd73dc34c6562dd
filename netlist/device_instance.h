// What every part builder shares: the record that ties a built part to its device and model
// (its DeviceInstance, found by the part's qualified name), internal nodes, the model a part
// names, and value texts that are a constant now or an expression compiled later.
#pragma once

#include <string>
#include <memory>
#include <string_view>
#include <vector>

#include "core/error_codes.h"
#include "core/show_message.h"
#include "engine/device_list_table.h"
#include "netlist/definitions_context.h"

class Circuit;
struct CircuitBuildState;
class RunContext;
struct NetlistBuildState;
struct SchematicItem;
struct SimModel;

// One per part that was built (and per macro or subcircuit part): the part, its first device,
// the model the device is bound to, the device value that the part's value stands for (for
// stepping and Monte Carlo), and the part's scope-qualified name. Kept in the part-name list of
// the device lists, which the engine's passes never walk.
// The part as the subject of a message.
const MessageComponent* PartSubject(const SchematicItem& part);

struct CRPNHeader;

struct DeviceInstance : DeviceRecord {
  SimModel* model = nullptr;
  double* valueReference = nullptr;
  SchematicItem* part = nullptr;
  int kind = 0;  // the definition code (couplings: 123, transformers: 10)
  DeviceRecord* device = nullptr;
  std::string qualifiedName;
};

// Appends a part's instance to the build's run and enters its qualified name in the part-name trie; the part's
// built-device link becomes `device` when one is given. Null after a reported failure: an
// empty part name ("Must specify part name."), a bad or duplicate name, memory running out.
DeviceInstance* AddModelDeviceInstance(NetlistBuildState& build, DeviceRecord* device, int kind, SimModel* model, double* value_reference,
                                       SchematicItem& part);

// The instance a part was built with, and the instance of a device; null when there is none.
// Each walks the run's part-name list.
const DeviceInstance* FindPartInstance(const RunContext& run, const SchematicItem& part);
const DeviceInstance* FindDeviceInstance(const RunContext& run, const DeviceRecord* device);

// The instances of the part-name list by device, made once for a caller that looks up every
// device of a circuit (a walk of the list per device would take time growing with the square of
// the circuit's size). Finds what FindDeviceInstance finds while the list is unchanged.
class DeviceInstanceIndex {
 public:
  // The index of the part-name list of `run`.
  explicit DeviceInstanceIndex(const RunContext& run);
  const DeviceInstance* Find(const DeviceRecord* device) const;

 private:
  // A table of devices by their address, open addressing with linear probing; a slot without a
  // device is free.
  struct Slot {
    const DeviceRecord* device = nullptr;
    const DeviceInstance* instance = nullptr;
  };
  size_t SlotOf(const DeviceRecord* device) const;

  std::vector<Slot> slots_;  // a power of two in size
  int shift_ = 0;            // 64 less the bits of a slot number
};

// Shows an error about the part being built (its "Part:" line names it) in the window of the
// build's definitions, which fails the build; returns kErrorReported.
template <class... Args>
int ReportPartError(const NetlistDefinitions* defs, const SchematicItem& part, int id, const Args&... args) {
  ShowMessage("dNE", defs ? defs->window : nullptr, static_cast<const MessageComponent*>(PartSubject(part)), id,
              args...);
  return kErrorReported;
}

// `node` when the series resistance is 0; else a new analog node named after the part and the
// suffix ("_base", "_Pside"...). -1 after memory ran out (reported).
int MakeInternalNode(NetlistBuildState& build, SchematicItem& part, double resistance, std::string_view suffix, int node);
// Names the internal node `number` after the part's name and the suffix, qualified by the part's
// scope, and enters the name for the number. Throws std::bad_alloc when memory runs out.
void NameInternalNode(NetlistDefinitions& defs, CircuitBuildState& build, const SchematicItem& part, std::string_view suffix,
                      int number);

// The first of `count` integrated states of a new device (four doubles each).
int NextStateIndex(NetlistBuildState& build, int count);

// The model a part's MODEL attribute names, made (or shared) for the run; null after the lookup
// reported it.
SimModel* BindPartModel(NetlistBuildState& build, SchematicItem& part);

// A value of the model, by parameter name; `fallback` when the row is unknown or not given.
double ModelValue(const SimModel& model, int type, std::string_view name, double fallback);

// A part value text: a constant is stored in `value`; any other text is an expression that the
// device expressions stage of the build compiles into `expression` (a constant result goes to `value`). False
// after a reported error (memory).
bool SetValueOrExpression(NetlistBuildState& build, SchematicItem& part, std::string_view text, double& value,
                          std::unique_ptr<CRPNHeader>* expression);

// The value of a number text in a stimulus, model or value list; false when the text is no
// constant (the pending error holds why).
bool ParseConstant(std::string_view text, double& value, int& error);

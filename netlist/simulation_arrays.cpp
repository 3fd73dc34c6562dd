// The release of a netlist build's data by flag bits: what the build made for itself (name
// tries, lists, pending texts), the tables it filled (scopes, model statements) and what it
// appended to the circuit (parts and text lines), so that the next build starts from the
// circuit's own contents.
#include "netlist/simulation_arrays.h"

#include "circuit/circuit.h"
#include "core/heap_pages.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "netlist/definitions_context.h"
#include "netlist/device_expressions.h"
#include "netlist/device_instance.h"
#include "netlist/macro_expansion.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_builders.h"
#include "netlist/part_names.h"
#include "netlist/sim_model.h"
#include "netlist/spice_node_names.h"
#include "netlist/spice_reader.h"

namespace {

// The circuit whose definitions these are, when it is the build's current circuit.
Circuit* CircuitOf(const NetlistBuildState& build, const NetlistDefinitions& defs) {
  Circuit* circuit = build.circuit;
  return circuit != nullptr && &CircuitDefinitions(*circuit) == &defs ? circuit : nullptr;
}

// The parts the build appended after the end it recorded (after a run, when the circuit has not
// been edited since its build).
void CutAppendedParts(const NetlistBuildState& build_state, const NetlistDefinitions& defs) {
  Circuit* circuit = CircuitOf(build_state, defs);
  if (circuit == nullptr) return;
  CircuitBuildState& build = CircuitBuild(*circuit);
  if (build.partListEndAtStart != nullptr) {
    // The recorded part may have been deleted since (an edit between builds): then nothing the
    // build appended can be told apart, and nothing is cut.
    for (SchematicItem* part = circuit->items.head; part != nullptr; part = part->next) {
      if (part != build.partListEndAtStart) continue;
      if (part->next != nullptr) circuit->items.TruncateAt(part->next);
      break;
    }
  } else if (!circuit->IsSchematic()) {
    // Every part of a text circuit was made by its build.
    circuit->items.FreeAll();
  }
  build.partListEndAtStart = nullptr;
}

}  // namespace

void ClearSimulationArrays(NetlistDefinitions& defs, int flags) {
  if (flags & kReleaseModelStatements) {
    defs.modelStatements.clear();
    defs.modelWarnings.clear();
  }
  if (flags & kReleaseBuildData) {
    ClearNameTries(defs);
    ReleaseNodeNameIndex(defs);
    defs.libraryFiles.clear();
    defs.libraryIndexes.reset();
  }
  if (flags & kReleaseDefinitions) defs.defines.Clear();
  if (flags & kReleaseAppended) DropAppendedTextLines(defs);
  if (flags & kReleaseScopes) {
    defs.scopes.clear();
    defs.currentScope = -1;
  }
  // The pins of a built schematic hold the netlist's node numbers until the schematic is
  // numbered again; the netlist numbering has marked it for that.
}

void ClearSimulationArrays(NetlistBuildState& build, NetlistDefinitions& defs, int flags) {
  ClearSimulationArrays(defs, flags);
  if (flags & kReleaseBuildData) {
    build.mainAttributeText.reset();
    build.pendingExpressions.clear();
    build.couplingParts.clear();
    ReleaseSpiceReader(build);
  }
  if (flags & kReleaseAppended) CutAppendedParts(build, defs);
}

void ReleaseTextCircuitParts(NetlistBuildState& build, const RunContext& run, Circuit& circuit) {
  if (circuit.IsSchematic()) return;
  for (DeviceRecord* d = run.deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
    if (auto* instance = dynamic_cast<DeviceInstance*>(d)) instance->part = nullptr;
  }
  build.currentPart = nullptr;
  build.errorPart = nullptr;
  CircuitBuild(circuit).partListEndAtStart = nullptr;
  // A small circuit's few pages are not worth their faults when the heap uses them again.
  constexpr int kManyParts = 10000;
  const bool many = circuit.items.count >= kManyParts;
  circuit.items.FreeAll();
  if (many) ReturnFreeHeapPages();
}

void ReleaseRunDevices(NetlistBuildState& build, RunContext& run) {
  ClearAllDeviceLists(run.deviceLists);
  for (ItemList<SimModel>& list : build.modelObjects) list.FreeAll();
  build.pendingExpressions.clear();
  build.couplingParts.clear();
  build.integratedStates = 0;
}

void FinishSimulationRun(NetlistBuildState& build, RunContext& run, Circuit& circuit) {
  ClearSimulationArrays(build, CircuitDefinitions(circuit), kReleaseAfterMemoryError);
  ReleaseRunDevices(build, run);
  // The parts expanded macros and subcircuits brought leave the schematic with their devices.
  if (circuit.IsSchematic()) RemoveExpansionCopies(circuit);
}

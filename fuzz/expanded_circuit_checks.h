// What every build of a text circuit with subcircuit calls must leave, whatever its input: no
// line source open, the circuit's scope current again, every part in a scope of the build and
// carrying its scope's prefix, and (when the build succeeded) every pin on a node of the circuit.
#pragma once

#include <cstdint>
#include <string>

#include "circuit/circuit.h"
#include "netlist/defines.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_line_source.h"
#include "netlist/spice_node_names.h"
#include "fuzz/fuzz_support.h"

inline void CheckExpandedCircuit(const NetlistBuildState& build, Circuit& circuit) {
  if (build.reader.lines.level != -1) fuzz::Fail("the expansion left a line source open");
  const NetlistDefinitions& defs = CircuitDefinitions(circuit);
  if (defs.currentScope > kCircuitScope) fuzz::Fail("the expansion left a subcircuit scope current");
  for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    if (part->scopeIndex < kCircuitScope ||
        (part->scopeIndex > kCircuitScope && part->scopeIndex >= static_cast<int>(defs.scopes.size()))) {
      fuzz::Fail("a part lies in no scope of the build");
    }
    if (part->scopeIndex > kCircuitScope) {
      const std::string& prefix = defs.scopes[static_cast<size_t>(part->scopeIndex)].scopeName;
      if (GetPartQualifiedName(defs, *part).rfind(prefix + ".", 0) != 0) {
        fuzz::Fail("a part of a subcircuit does not carry its scope's prefix");
      }
    }
    if (defs.buildError) continue;
    for (const int32_t node : part->pinNodes) {
      if (node < 0 || node > defs.nodeNames.highestNet) fuzz::Fail("a pin holds no node of the circuit");
    }
  }
}

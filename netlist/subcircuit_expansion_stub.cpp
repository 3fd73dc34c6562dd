// Expansion is not built yet: a schematic keeps its parts as placed (a macro or subcircuit part
// then fails with the part builders' message) and its node counts are its numbering's: the
// highest node given to an analog pin and to a digital pin.
#include "netlist/subcircuit_expansion.h"

#include <algorithm>

#include "circuit/circuit.h"
#include "circuit/component_pins.h"
#include "netlist/netlist_build_state.h"

int ExpandSubcircuits(Circuit& circuit, int, SchematicItem*, bool) {
  if (!circuit.IsSchematic()) return 0;
  int analog = 0;
  int digital = 0;
  for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    for (int i = 0; i < static_cast<int>(part->pinNodes.size()); ++i) {
      int& highest = IsDigitalPin(part, i) == 1 ? digital : analog;
      highest = std::max(highest, static_cast<int>(part->pinNodes[i]));
    }
  }
  CircuitBuild(circuit).analogNodeCount = analog;
  CircuitBuild(circuit).digitalNodeCount = digital;
  return 0;
}

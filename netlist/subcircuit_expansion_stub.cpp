// Expansion is not built yet: a schematic keeps its parts as placed (a macro or subcircuit part
// then fails with the part builders' message), and its nodes get their final numbers, analog
// and digital apart (every node analog without the A/D scan).
#include "netlist/subcircuit_expansion.h"

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "netlist/netlist_node_numbering.h"

int ExpandSubcircuits(Circuit& circuit, int, SchematicItem*, bool scan_atod) {
  if (!circuit.IsSchematic()) return 0;
  if (NumberNetlistNodes(circuit, !scan_atod) != kOk) return kErrorReported;
  return CheckPinDomains(circuit);
}

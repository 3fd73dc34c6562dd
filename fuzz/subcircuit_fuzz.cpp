// Subcircuit-heavy text circuits: the input is the text of a circuit, followed by a fixed set of
// subcircuit definitions (nested, with parameters, optional nodes and polynomial sources) that its
// X lines may call; it is built as an analysis start builds it. Every part must lie in a scope of
// the build and carry its scope's prefix, every pin a node of the circuit, and the reader must
// leave no line source open and be back at the circuit's scope.
#include <cstdint>
#include <string>

#include "app/program_services.h"
#include "circuit/circuit.h"
#include "core/circuit_kinds.h"
#include "engine/device_list_table.h"
#include "models/device_kind_table.h"
#include "netlist/definitions_context.h"
#include "netlist/defines.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"
#include "netlist/sim_model.h"
#include "netlist/simulation_arrays.h"
#include "netlist/spice_line_source.h"
#include "netlist/spice_node_names.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr const char* kDefinitions =
    "\n.SUBCKT INV IN OUT VDD\nMP OUT IN VDD VDD PM L=1U W=5U\nMN OUT IN 0 0 NM L=1U W=2U\n.ENDS\n"
    ".SUBCKT DIV A B PARAMS: R=1K\nR1 A M {R}\nX2 M B HALF PARAMS: RH={R/2}\n"
    ".SUBCKT HALF P Q PARAMS: RH=5\nRH1 P Q {RH}\n.ENDS\n.ENDS DIV\n"
    ".SUBCKT PULL A B OPTIONAL: C=0\nR1 A B 1K\nR2 B C 1K\n.ENDS\n"
    ".SUBCKT SQ A B\nE1 B 0 POLY(1) A 0 0 0 1\nRB B 0 1K\n.ENDS\n"
    ".SUBCKT TWO A B\nX1 A M DIV\nX2 M B DIV PARAMS: R=2K\n.ENDS\n"
    ".SUBCKT LOOP A\nX1 A LOOP\n.ENDS\n"
    ".MODEL NM NMOS (LEVEL=1 VTO=0.8 KP=100U)\n.MODEL PM PMOS (LEVEL=1 VTO=-0.8 KP=40U)\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    InstallProgramServices();
    return true;
  }();
  (void)installed;
  fuzz::ResetForInput();
  InitDeviceLists();
  InstallModelDeviceKinds();

  {
    Circuit circuit;
    circuit.kind = kCircuitText;
    circuit.textArea.assign(reinterpret_cast<const char*>(data), size);
    circuit.textArea += kDefinitions;
    (void)BuildSimulatorNetlist(circuit, 1);
    if (SpiceLineSources().level != -1) fuzz::Fail("the expansion left a line source open");
    const NetlistDefinitions& defs = CircuitDefinitions(circuit);
    if (defs.currentScope > kCircuitScope) fuzz::Fail("the expansion left a subcircuit scope current");
    for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
      if (part->scopeIndex < kCircuitScope || (part->scopeIndex > kCircuitScope &&
                                               part->scopeIndex >= static_cast<int>(defs.scopes.size()))) {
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
        if (node < 0 || node > HighestNodeNet()) fuzz::Fail("a pin holds no node of the circuit");
      }
    }
    FinishSimulationRun(circuit);
  }
  ClearAllDeviceLists();
  FreeAllModelObjects();
  SetCurrentNetlistDefinitions(nullptr);
  return 0;
}

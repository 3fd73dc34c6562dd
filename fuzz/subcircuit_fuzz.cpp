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
#include "engine/run_context.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"
#include "netlist/one_off_build.h"
#include "netlist/sim_model.h"
#include "netlist/simulation_arrays.h"
#include "fuzz/expanded_circuit_checks.h"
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

  {
    // A build and run of the input's own, current while it is read.
    OneOffNetlistBuild netlist;
    Circuit circuit;
    circuit.kind = kCircuitText;
    circuit.textArea.assign(reinterpret_cast<const char*>(data), size);
    circuit.textArea += kDefinitions;
    (void)BuildSimulatorNetlist(netlist.build, netlist.run, circuit, 1);
    CheckExpandedCircuit(netlist.build, circuit);
    FinishSimulationRun(netlist.build, netlist.run, circuit);
  }
  return 0;
}

// Subcircuits read from a library: the input is the text of a library file, which a fixed text
// circuit names with .LIB and whose subcircuits LIBA and LIBB (with parameters) its X lines
// call; it is built as an analysis start builds it, the library searched through its index, and
// must leave what every expanded circuit leaves (fuzz/expanded_circuit_checks.h).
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
#include "fuzz/fuzz_input_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    InstallProgramServices();
    return true;
  }();
  (void)installed;
  fuzz::ResetForInput();
  const std::string library = WriteFuzzInput(data, size, ".lib");

  {
    // A build and run of the input's own, current while it is read.
    OneOffNetlistBuild netlist;
    Circuit circuit;
    circuit.kind = kCircuitText;
    circuit.textArea = "Library calls\nV1 1 0 DC 1\nX1 1 2 LIBA\nX2 2 0 LIBB PARAMS: R=2K\nX3 1 0 LIBA\nR1 2 0 1K\n"
                       ".LIB \"" + library + "\"\n.OP\n.END\n";
    (void)BuildSimulatorNetlist(netlist.build, netlist.run, circuit, 1);
    CheckExpandedCircuit(netlist.build, circuit);
    FinishSimulationRun(netlist.build, netlist.run, circuit);
  }
  return 0;
}

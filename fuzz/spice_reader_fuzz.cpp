// Whole text circuits: the input is the text of a circuit, read by the text pass and built as an
// analysis start builds it (its statements become parts, the parts devices). Dot commands go to
// the program's dispatcher.
#include <cstdint>
#include <string>

#include "app/program_services.h"
#include "circuit/circuit.h"
#include "core/circuit_kinds.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"
#include "netlist/one_off_build.h"
#include "netlist/sim_model.h"
#include "netlist/simulation_arrays.h"
#include "netlist/spice_line_source.h"
#include "netlist/spice_node_names.h"
#include "fuzz/fuzz_support.h"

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
    (void)BuildSimulatorNetlist(netlist.build, netlist.run, circuit, 1);
    if (netlist.build.reader.lines.level != -1) fuzz::Fail("the text pass left a line source open");
    const int32_t highest_net = CircuitDefinitions(circuit).nodeNames.highestNet;
    for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
      for (const int32_t node : part->pinNodes) {
        // -1: a pin on a node of the other domain, which the build has refused.
        if (node < -1 || node > highest_net) fuzz::Fail("a pin holds no node of the circuit");
      }
    }
    FinishSimulationRun(netlist.build, netlist.run, circuit);
  }
  return 0;
}

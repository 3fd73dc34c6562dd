// The Noise Input and Noise Output texts: any text resolves to nodes of the circuit or to a
// reported run error, never to a node beyond the circuit's.
#include <cstdint>
#include <string>

#include "circuit/circuit.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "fuzz/fuzz_support.h"
#include "netlist/netlist_build_state.h"
#include "netlist/noise_nodes.h"
#include "netlist/part_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  // A run of the input's own, current on the thread as an analysis's run is.
  RunContext run;
  const ScopedRunContext current(run);

  Circuit circuit;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  CircuitBuildState& build = CircuitBuild(circuit);
  build.analogNodeCount = 3;
  build.analogNodeNames = {"0", "IN", "OUT", "3"};
  AddNodeNameToTrie(defs, "IN", 1);
  AddNodeNameToTrie(defs, "OUT", 2);
  AddNodeNameToTrie(defs, "FAR", 9);

  fuzz::Input input(data, size);
  const std::string output(input.Text('\n'));
  const std::string source_name(input.Text('\n'));
  int first = -1, second = -1;
  const int result = ParseNoiseOutputNodes(run, circuit, output, first, second);
  if (result == 0 && (first < 0 || first > 3 || second < 0 || second > 3)) {
    fuzz::Fail("the noise output nodes are nodes of the circuit");
  }
  if (result != 0 && run.control.fatalError == 0) fuzz::Fail("a refused noise output text is reported");
  ResetRunControl(run);
  NoiseInputSource source;
  if (FindNoiseInputSource(run, circuit, source_name, source) == 0) fuzz::Fail("the circuit has no sources");
  return 0;
}

// Dot commands of text circuits: each line of the input is tokenized as the text pass does it
// and dispatched, with a plot view's analysis settings beside the circuit and an analysis
// running; then the build's readers of what the statements left run (the .OPTIONS lines, the
// .IC/.NODESET values) and the rows are finished. Nothing may crash or read past the tokens.
#include <cstdint>
#include <string>

#include "circuit/circuit.h"
#include "core/token_array.h"
#include "engine/simulation_options.h"
#include "expr/expr_engine_values.h"
#include "fuzz/fuzz_support.h"
#include "netlist/definitions_context.h"
#include "netlist/dot_commands.h"
#include "netlist/netlist_build_state.h"
#include "netlist/node_value_statements.h"
#include "netlist/one_off_build.h"
#include "netlist/options_statement.h"
#include "netlist/part_names.h"
#include "netlist/spice_reader_state.h"
#include "plots/analysis_setups_target.h"
#include "engine/run_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();

  // A build and run of the input's own, current while it is read.
  OneOffNetlistBuild netlist;
  NetlistBuildState& build = netlist.build;
  RunContext& run = netlist.run;
  Circuit circuit;
  circuit.kind = (mode & 1) != 0 ? kCircuitSchematic : kCircuitText;
  MakeNetlistCircuitCurrent(build, circuit);
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  defs.scopes.assign(3, SubcircuitScope());
  defs.scopes[2].scopeName = "X1";
  defs.currentScope = (mode & 2) != 0 ? 2 : kCircuitScope;
  AddNodeNameToTrie(defs, "1", 1);
  AddNodeNameToTrie(defs, "OUT", 2);
  AnalysisSetups setups;
  AnalysisSetupsTarget target(setups);
  target.keepAnalysisSettings = (mode & 4) != 0;
  CircuitBuild(circuit).analysisSettings = &target;
  run.expr.values.runningAnalysisKind = (mode >> 3) % 4 - 1;
  build.runningAnalysisKind = run.expr.values.runningAnalysisKind;
  LoadSimulationOptions(run, run.expr.values.runningAnalysisKind != -1 ? OptionRows::kChangeableDuringRun
                                                                      : OptionRows::kAll);
  ResetDotCommandState(build);

  int lines = 0;
  while (!input.empty() && lines++ < 64) {
    const std::string line(input.Text('\n'));
    if (line.empty() || line[0] != '.') continue;
    build.reader.StatementTokens.Tokenize(line.c_str(), CTokenArray::kElementNames);
    (void)DispatchDotCommand(build, circuit, line);
  }
  (void)ParseOptionsStatement(build, run, circuit);
  ApplyNumdgtFormats(build, run, circuit);
  SetDefaultAnalysisTemperature(run, circuit);
  (void)ParseNodeValueStatements(build, run, circuit);
  MergeCircuitWaveformRows(build, circuit);
  EnsureCircuitDefaultWaveformRows(build, circuit);
  for (const AnalysisKindSetup& kind : setups.kinds) {
    for (const WaveformRow& row : kind.rows) {
      if (row.plotGroup != 0 && !(row.plotGroup >= '1' && row.plotGroup <= '9') &&
          !(row.plotGroup >= 'A' && row.plotGroup <= 'Z')) {
        fuzz::Fail("a row's plot group is a graph digit, a print letter or none");
      }
    }
  }
  if (run.options.RELTOL <= 0.0 || run.expr.values.gmin <= 0.0) fuzz::Fail("RELTOL and GMIN stay positive");

  CircuitBuild(circuit).analysisSettings = nullptr;
  return 0;
}

// .MODEL statements of circuit text, include files and libraries: each line of the input is a
// statement; each row read becomes a model object (with its AKO chain), with the analysis
// checks on or off and the attribute dialog's rules or the netlist's. Tolerance words and
// values are read as a Monte Carlo run reads them.
#include <cstdint>
#include <string>

#include "core/message_routes.h"
#include "engine/simulation_options.h"
#include "netlist/definitions_context.h"
#include "netlist/model_statement.h"
#include "netlist/netlist_build_state.h"
#include "netlist/sim_model.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  ResetSimulationOptions();

  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();
  NetlistDefinitions defs;
  defs.AttributeDialogActive = (mode & 2) != 0;
  defs.analysisActive = (mode & 1) != 0;
  defs.scopes.assign(2, SubcircuitScope());
  defs.scopes[0].scopeName = kGlobalIncludeScopeName;

  int statements = 0;
  while (!input.empty() && statements < 64) {
    std::string text(input.Text('\x01'));
    StatementSource source;
    source.origin = (mode & 4) ? kOriginTextFile : kOriginCircuitText;
    source.fileName = "fuzz.lib";
    (void)ParseModelStatement(defs, text, (mode & 8) ? 0 : kCircuitScope, source);
    ++statements;

    ToleranceSpec spec;
    const size_t used = ParseToleranceSpec(text, spec);
    if (used > text.size()) fuzz::Fail("a tolerance word lies within its text");
    ToleranceRecord record;
    (void)SetToleranceRecord(record, 1.0, std::string_view(text).substr(used), spec);
  }
  // The objects are made in a build of the input's own and go with it.
  NetlistBuildState build;
  GiveBuildDefinitions(build, defs);
  for (size_t row = 0; row < defs.modelStatements.size(); ++row) {
    (void)InstantiateModelForType(build, defs, kModelRequestPart, static_cast<int>(row));
  }
  return 0;
}

// The .OPTIONS statement is not read yet: a circuit without one builds, a circuit with one fails
// with a message, so that options are never silently left out.
#include "netlist/options_statement.h"

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"

namespace {

constexpr int kNoOptionsStatementId = 17944;  // "%E.OPTIONS statements cannot be simulated yet."

}  // namespace

int ParseOptionsStatement(Circuit& circuit) {
  if (!HasDotStatement(CircuitDefinitions(circuit), ".OPTIONS")) return kOk;
  ShowMessage("dE", circuit.window, kNoOptionsStatementId);
  return kErrorReported;
}

void SetDefaultAnalysisTemperature(Circuit&) {}

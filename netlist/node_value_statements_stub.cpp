// .IC and .NODESET statements are not read yet: a circuit without them builds, a circuit with
// one fails with a message, so that initial values are never silently left out.
#include "netlist/node_value_statements.h"

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"

namespace {

constexpr int kNoNodeValueStatementsId = 17945;  // "%E.IC and .NODESET statements cannot be simulated yet."

}  // namespace

void CollectNodeValueStatements(Circuit&) {}

void ApplyNumdgtFormats(Circuit&) {}

int ParseNodeValueStatements(Circuit& circuit) {
  const NetlistDefinitions& defs = CircuitDefinitions(circuit);
  if (!HasDotStatement(defs, ".IC") && !HasDotStatement(defs, ".NODESET")) return kOk;
  ShowMessage("dE", circuit.window, kNoNodeValueStatementsId);
  return kErrorReported;
}

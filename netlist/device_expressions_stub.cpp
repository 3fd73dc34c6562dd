// Device expressions are not compiled yet: a circuit whose part values are all constants builds,
// one with an expression value fails, naming the first part that has one, so that no value is
// silently left at a placeholder.
#include "netlist/device_expressions.h"

#include "circuit/circuit.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "netlist/netlist_build_state.h"

namespace {

constexpr int kNoDeviceExpressionsId = 17946;  // "%EExpression values of parts cannot be simulated yet."

}  // namespace

std::vector<PendingDeviceExpression>& PendingDeviceExpressions() {
  static thread_local std::vector<PendingDeviceExpression> pending;
  return pending;
}

void CompileDeviceExpressions(Circuit& circuit) {
  if (BuildFailed() || PendingDeviceExpressions().empty()) return;
  const SchematicItem* part = PendingDeviceExpressions().front().part;
  ShowMessage("dNE", circuit.window, static_cast<const MessageComponent*>(part), kNoDeviceExpressionsId,
              PendingDeviceExpressions().front().text);
  SetBuildError();
}

bool AcExpressionsReadCurrents() { return false; }

namespace {

const ProgramStateJoin kDeviceExpressionsStubReset([] { PendingDeviceExpressions().clear(); });

}  // namespace

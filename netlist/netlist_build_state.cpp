#include "netlist/netlist_build_state.h"

#include "circuit/circuit.h"
#include "expr/expr_engine_values.h"
#include "core/message_routes.h"
#include "netlist/definitions_context.h"

NetlistBuildState NetlistBuild;
bool DcPathToGroundCheck = true;

void ResetNetlistBuildState() { NetlistBuild = NetlistBuildState(); }

void MakeNetlistCircuitCurrent(Circuit& circuit) {
  NetlistBuild.circuit = &circuit;
  NetlistDefinitions& defs = circuit.netlist;
  defs.window = circuit.window;
  defs.isSchematic = circuit.IsSchematic();
  defs.textArea = circuit.IsSchematic() ? circuit.textArea : std::string();
  SetCurrentNetlistDefinitions(&defs);
}

void SetBuildError() {
  if (NetlistDefinitions* defs = CurrentNetlistDefinitions()) defs->buildError = true;
}

bool BuildFailed() {
  const NetlistDefinitions* defs = CurrentNetlistDefinitions();
  return defs != nullptr && defs->buildError;
}

void DescribeNetlistItem(const MessageComponent* component, const MessageTextLine* line) {
  SetBuildError();
  NetlistDefinitions* defs = CurrentNetlistDefinitions();
  if (defs == nullptr || defs->errorLocation.recorded || ExprEngine.runningAnalysisKind == -1) return;
  if (ProgramMessageRoutes().batch_log != nullptr) return;
  if (const auto* part = dynamic_cast<const SchematicItem*>(component)) {
    defs->errorLocation.recorded = true;
    defs->errorLocation.origin = kOriginCircuitObject;
    NetlistBuild.errorPart = part;
  } else if (line != nullptr) {
    defs->errorLocation.recorded = true;
    defs->errorLocation.origin = kOriginCircuitObject;
    defs->errorLocation.item = line;
  }
}

void InstallNetlistMessageHook() { ProgramMessageRoutes().describe_netlist_item = &DescribeNetlistItem; }

#include "netlist/netlist_build_state.h"

#include <memory>

#include "circuit/circuit.h"
#include "core/program_state.h"
#include "expr/expr_engine_values.h"
#include "core/message_routes.h"
#include "netlist/definitions_context.h"

NetlistBuildState NetlistBuild;
bool DcPathToGroundCheck = true;
bool AddDcPathToGround = false;

void ResetNetlistBuildState() {
  NetlistBuild = NetlistBuildState();
  DcPathToGroundCheck = true;
  AddDcPathToGround = false;
}

CircuitNetlist::~CircuitNetlist() {
  if (NetlistBuild.circuit == circuit) ForgetCurrentNetlistCircuit();
}

CircuitNetlist& CircuitNetlistOf(Circuit& circuit) {
  // Only this function puts data into a circuit, so what it holds is always a CircuitNetlist.
  if (!circuit.netlistData) circuit.netlistData = std::make_unique<CircuitNetlist>(circuit);
  return static_cast<CircuitNetlist&>(*circuit.netlistData);
}

NetlistDefinitions& CircuitDefinitions(Circuit& circuit) { return CircuitNetlistOf(circuit).definitions; }

CircuitBuildState& CircuitBuild(Circuit& circuit) { return CircuitNetlistOf(circuit).build; }

void ForgetCurrentNetlistCircuit() {
  NetlistBuild.circuit = nullptr;
  NetlistBuild.currentPart = nullptr;
  NetlistBuild.errorPart = nullptr;
}

void MakeNetlistCircuitCurrent(Circuit& circuit) {
  NetlistBuild.circuit = &circuit;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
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

namespace {

// Back to the state at program start with every ResetProgramState().
const ProgramStateJoin kNetlistBuildStateReset([] {
  ResetNetlistBuildState();
});

}  // namespace

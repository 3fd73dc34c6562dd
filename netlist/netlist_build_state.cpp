#include "netlist/netlist_build_state.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "circuit/circuit.h"
#include "core/program_state.h"
#include "expr/expr_engine_values.h"
#include "core/message_routes.h"
#include "netlist/definitions_context.h"
#include "netlist/spice_reader.h"

bool DcPathToGroundCheck = true;
bool AddDcPathToGround = false;

namespace {

// The build states made active over the thread's own, the active one last.
thread_local std::vector<NetlistBuildState*> active_builds;

NetlistBuildState& ThreadOwnBuild() {
  thread_local NetlistBuildState own;
  return own;
}

// Calls `visit` with the thread's own build state and each one made active on the thread.
template <class Visit>
void ForEachThreadBuild(Visit visit) {
  visit(ThreadOwnBuild());
  for (NetlistBuildState* build : active_builds) visit(*build);
}

}  // namespace

NetlistBuildState& ThreadActiveNetlistBuild() {
  return active_builds.empty() ? ThreadOwnBuild() : *active_builds.back();
}

void PushNetlistBuild(NetlistBuildState& build) { active_builds.push_back(&build); }

void WithdrawNetlistBuild(NetlistBuildState& build) {
  const auto found = std::find(active_builds.rbegin(), active_builds.rend(), &build);
  if (found != active_builds.rend()) active_builds.erase(std::next(found).base());
}

void ResetNetlistBuildState() {
  NetlistBuildState& build = ThreadActiveNetlistBuild();
  build.circuit = nullptr;
  build.currentPart = nullptr;
  build.mainAttributeText.reset();
  build.groundSeen = false;
  build.initialConditionsGiven = false;
  build.nodesetGiven = false;
  build.nodeConditions.clear();
  build.reciprocalGmin = 0.0;
  build.integratedStates = 0;
  build.pendingExpressions.clear();
  build.couplingParts.clear();
  build.textPassRequests = TextPassRequests();
  build.runningAnalysisKind = -1;
  build.nextOutputRow.fill(0);
  build.outputStatementCount = 0;
  std::vector<PendingNodeValueStatement>().swap(build.pendingNodeValueStatements);
  build.numdgtOption = -1;
  build.interfaceSupplies.clear();
  build.interfaceSerial = 0;
  build.monteCarloSaves = MonteCarloSaveArea();
  build.activeStepping = nullptr;
  ResetSpiceReaderState(build.reader);
  build.subcircuitExpansion = DefinitionsSubcircuitExpansion();
  build.macroExpansion = MacroExpansionState();
  build.sweptDefine.reset();
  build.buildingForRun = false;
  build.runOptions = nullptr;
  build.errorPart = nullptr;
  build.unknownCount = 0;
  build.vectorByteSize = 0;
  build.stateVectorLength = 0;
  build.noAnalogNodes = false;
  build.acExpressionsReadCurrents = false;
  build.digitalOptionFlag = false;
  DcPathToGroundCheck = true;
  AddDcPathToGround = false;
}

CircuitNetlist::~CircuitNetlist() {
  if (circuit != nullptr) ForgetCircuitInThreadBuilds(*circuit);
}

CircuitNetlist& CircuitNetlistOf(Circuit& circuit) {
  // Only this function puts data into a circuit, so what it holds is always a CircuitNetlist.
  if (!circuit.netlistData) circuit.netlistData = std::make_unique<CircuitNetlist>(circuit);
  return static_cast<CircuitNetlist&>(*circuit.netlistData);
}

NetlistDefinitions& CircuitDefinitions(Circuit& circuit) { return CircuitNetlistOf(circuit).definitions; }

CircuitBuildState& CircuitBuild(Circuit& circuit) { return CircuitNetlistOf(circuit).build; }

void ForgetCircuitInThreadBuilds(const Circuit& circuit) {
  ForEachThreadBuild([&](NetlistBuildState& build) {
    if (build.circuit != &circuit) return;
    build.circuit = nullptr;
    build.currentPart = nullptr;
    build.errorPart = nullptr;
  });
}

void ForgetDefinitionsInThreadBuilds(const NetlistDefinitions& defs) {
  ForEachThreadBuild([&](NetlistBuildState& build) {
    if (build.definitions == &defs) build.definitions = nullptr;
  });
}

void MakeNetlistCircuitCurrent(NetlistBuildState& build, Circuit& circuit) {
  build.circuit = &circuit;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  defs.window = circuit.window;
  defs.isSchematic = circuit.IsSchematic();
  // Libraries and include files named without a folder are looked for beside the circuit.
  defs.fileName = circuit.filePath;
  defs.textArea = circuit.IsSchematic() ? circuit.textArea : std::string();
  build.definitions = &defs;
}

void SetBuildError(NetlistBuildState& build) {
  if (build.definitions != nullptr) build.definitions->buildError = true;
}

bool BuildFailed(const NetlistBuildState& build) {
  return build.definitions != nullptr && build.definitions->buildError;
}

void DescribeNetlistItem(const MessageComponent* component, const MessageTextLine* line) {
  NetlistBuildState& build = ThreadActiveNetlistBuild();
  SetBuildError(build);
  NetlistDefinitions* defs = build.definitions;
  if (defs == nullptr || defs->errorLocation.recorded || ThreadActiveExprContext().values.runningAnalysisKind == -1) return;
  if (ProgramMessageRoutes().batch_log != nullptr) return;
  // A text circuit's element line names its statement's place itself (SetSpiceErrorPosition): the
  // part built from it lives only as long as the build.
  const auto* part = dynamic_cast<const SchematicItem*>(component);
  if (part != nullptr && !defs->isSchematic) return;
  if (part != nullptr) {
    defs->errorLocation.recorded = true;
    defs->errorLocation.origin = kOriginCircuitObject;
    build.errorPart = part;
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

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
  GiveBuildDefinitions(build, defs);
}

void GiveBuildDefinitions(NetlistBuildState& build, NetlistDefinitions& defs) {
  build.definitions = &defs;
  // The build goes to the end of the list; builds that went leave it.
  std::vector<std::weak_ptr<NetlistBuildState* const>>& builds = defs.runBuilds;
  std::erase_if(builds, [&](const std::weak_ptr<NetlistBuildState* const>& link) {
    const std::shared_ptr<NetlistBuildState* const> held = link.lock();
    return held == nullptr || held == build.lifeline;
  });
  builds.push_back(build.lifeline);
}

const NetlistBuildState* DefinitionsRunBuild(const NetlistDefinitions& defs) {
  for (auto link = defs.runBuilds.rbegin(); link != defs.runBuilds.rend(); ++link) {
    if (const std::shared_ptr<NetlistBuildState* const> held = link->lock()) return *held;
  }
  return nullptr;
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

// The build preferences back to their state at program start with every ResetProgramState().
// A build's own state is its owner's and goes with it.
const ProgramStateJoin kNetlistBuildStateReset([] {
  DcPathToGroundCheck = true;
  AddDcPathToGround = false;
});

}  // namespace

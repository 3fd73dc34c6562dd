#include "netlist/netlist_build_state.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "circuit/circuit.h"
#include "core/program_state.h"
#include "engine/analysis_runs.h"
#include "engine/run_context.h"
#include "core/message_routes.h"
#include "netlist/definitions_context.h"

bool DcPathToGroundCheck = true;
bool AddDcPathToGround = false;

namespace {

// A build bound to the thread for its messages, with the run it builds for.
struct MessageBuild {
  NetlistBuildState* build;
  const RunContext* run;
};

// The builds bound to the thread for its messages, the last bound last.
thread_local std::vector<MessageBuild> message_builds;

// Calls `visit` with every live build that made the definitions its own and every build bound
// to the thread.
template <class Visit>
void ForEachBuildOf(const NetlistDefinitions& defs, Visit visit) {
  for (const std::weak_ptr<NetlistBuildState* const>& link : defs.runBuilds) {
    if (const std::shared_ptr<NetlistBuildState* const> held = link.lock()) visit(**held);
  }
  for (const MessageBuild& bound : message_builds) visit(*bound.build);
}

}  // namespace

void BindThreadMessageBuild(NetlistBuildState& build, const RunContext* run) {
  message_builds.push_back(MessageBuild{&build, run});
}

void UnbindThreadMessageBuild(const NetlistBuildState& build) {
  const auto found = std::find_if(message_builds.rbegin(), message_builds.rend(),
                                  [&](const MessageBuild& bound) { return bound.build == &build; });
  if (found != message_builds.rend()) message_builds.erase(std::next(found).base());
}

CircuitNetlist::~CircuitNetlist() {
  if (circuit != nullptr) ForgetCircuitInBuilds(*this);
}

CircuitNetlist& CircuitNetlistOf(Circuit& circuit) {
  // Only this function puts data into a circuit, so what it holds is always a CircuitNetlist.
  if (!circuit.netlistData) circuit.netlistData = std::make_unique<CircuitNetlist>(circuit);
  return static_cast<CircuitNetlist&>(*circuit.netlistData);
}

NetlistDefinitions& CircuitDefinitions(Circuit& circuit) { return CircuitNetlistOf(circuit).definitions; }

CircuitBuildState& CircuitBuild(Circuit& circuit) { return CircuitNetlistOf(circuit).build; }

void ForgetCircuitInBuilds(const CircuitNetlist& netlist) {
  ForEachBuildOf(netlist.definitions, [&](NetlistBuildState& build) {
    if (build.circuit != netlist.circuit) return;
    build.circuit = nullptr;
    build.currentPart = nullptr;
    build.errorPart = nullptr;
  });
}

void ForgetDefinitionsInBuilds(const NetlistDefinitions& defs) {
  ForEachBuildOf(defs, [&](NetlistBuildState& build) {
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
  if (message_builds.empty()) return;
  const MessageBuild bound = message_builds.back();
  NetlistBuildState& build = *bound.build;
  SetBuildError(build);
  NetlistDefinitions* defs = build.definitions;
  if (defs == nullptr || defs->errorLocation.recorded) return;
  // The place is recorded while an analysis of the build's run is open.
  if (bound.run == nullptr || RunningAnalysisKind(*bound.run) == -1) return;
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

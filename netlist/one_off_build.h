// A netlist build and a run of the caller's own, for one flattening or one collection of a
// circuit's definitions outside an analysis run: a file conversion, a dialog's model list, an
// export. The run is active on the calling thread while it lives, so what the caller's work after
// the build reads through the thread (a value text that names no context) reads this build's run, and the build is bound to the
// thread for its messages (ThreadMessageBuild), which fail it; everything the build made goes
// with it. A run made active or a build bound later (an analysis run driver's) stays on top. The
// library searches of the circuit's definitions serve this build's run while it lives.
#pragma once

#include "engine/run_context.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"

class OneOffNetlistBuild {
 public:
  // The build shows its texts on `status`, which outlives it (null: on the program's status).
  explicit OneOffNetlistBuild(RunStatus* status = nullptr) {
    build.servedRun = &run;
    run.boundStatus = status;
  }
  OneOffNetlistBuild(const OneOffNetlistBuild&) = delete;
  OneOffNetlistBuild& operator=(const OneOffNetlistBuild&) = delete;

  // FlattenCircuit and CollectCircuitDefinitions in this build and run.
  int Flatten(Circuit& circuit, SchematicItem* only_item, int flags) {
    return FlattenCircuit(build, run, circuit, only_item, flags);
  }
  int CollectDefinitions(Circuit* circuit) { return CollectCircuitDefinitions(build, run, circuit); }

  // The run goes before the build: its devices point into the build's model objects.
  NetlistBuildState build;
  RunContext run;

 private:
  ScopedRunContext run_scope_{run};
  ThreadMessageBuild build_scope_{build, &run};
};

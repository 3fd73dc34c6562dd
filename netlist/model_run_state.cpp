#include "netlist/model_run_state.h"

#include "netlist/monte_carlo.h"
#include "netlist/netlist_build_state.h"
#include "netlist/parameter_stepping.h"
#include "netlist/sim_model.h"

void ApplyRunState(NetlistBuildState& build, SimModel& model) {
  // A model made again in the middle of the runs keeps the run's random values...
  RestoreModelFromCopy(build, model, model.modelType);
  // ...and the stepped values of its parameters.
  if (const SteppingRun* run = build.activeStepping; run != nullptr) {
    for (const StepEntry& entry : run->entries) SetModelParameterFromStep(entry, model, model.modelType);
  }
}

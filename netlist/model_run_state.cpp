#include "netlist/model_run_state.h"

#include "netlist/monte_carlo.h"
#include "netlist/netlist_build_state.h"
#include "netlist/parameter_stepping.h"
#include "netlist/sim_model.h"

// The model instantiation that calls this has no build at hand: the running analysis's state is
// that of the build current on the thread (the analysis run driver's).
void ApplyRunState(NetlistDefinitions& defs, SimModel& model) {
  (void)defs;
  // A model made again in the middle of the runs keeps the run's random values...
  RestoreModelFromCopy(CurrentNetlistBuild(), model, model.modelType);
  // ...and the stepped values of its parameters.
  if (const SteppingRun* run = CurrentNetlistBuild().activeStepping; run != nullptr) {
    for (const StepEntry& entry : run->entries) SetModelParameterFromStep(entry, model, model.modelType);
  }
}

#include "netlist/model_run_state.h"

#include "netlist/monte_carlo.h"
#include "netlist/parameter_stepping.h"
#include "netlist/sim_model.h"

void ApplyRunState(NetlistDefinitions& defs, SimModel& model) {
  (void)defs;
  // A model made again in the middle of the runs keeps the run's random values...
  RestoreModelFromCopy(model, model.modelType);
  // ...and the stepped values of its parameters.
  if (const SteppingRun* run = ActiveStepping(); run != nullptr) {
    for (const StepEntry& entry : run->entries) SetModelParameterFromStep(entry, model, model.modelType);
  }
}

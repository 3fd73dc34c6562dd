// Where a transient run reads the saved state variables from: at the start of each run whose
// State Variables option is Read, and for the operating point of a circuit with a .LOADOP
// statement. The state-variables file of the circuit (plots/state/state_variables_file.h)
// implements it; the window or batch that starts the run hands one in with the run's inputs.
#pragma once

class EngineState;
class TimeEventQueue;

class StateVariablesSource {
 public:
  virtual ~StateVariablesSource() = default;

  // Reads the saved state into the engine state, the digital part of the run in progress and
  // (when given) the run's event queue; `max_step` is the run's largest step, which stands in
  // for a step history that was never filled. Returns 0, or 15055 once the failure was shown.
  virtual int ReadStateVariables(EngineState& state, TimeEventQueue* queue, double max_step) = 0;
};

// The convergence tests the behavioural sources (function, table, sampled, Laplace and
// frequency-table sources) share: a new value against the one the last load stored, within
// RELTOL of the larger plus an absolute tolerance that depends on what the value is.
#pragma once

class EngineState;

// The forms whose values are currents: G and F (forms 0 and 1) and the current-output function
// source (code 35); every other form's values are voltages.
constexpr int kFunctionCurrentOutputKind = 35;
constexpr int kFunctionVoltageOutputKind = 37;

// tol = RELTOL * max(|value|, |stored|) + ABSTOL (current forms) or VNTOL (voltage forms). A
// larger change counts one non-convergence in the state and fails. The stored value takes the
// new one in both cases. True when the value has converged.
bool CheckSourceValue(EngineState& state, int form, double value, double& stored);

// CheckSourceValue on the output, then the same test on the input (ABSTOL for forms 0 and 1,
// VNTOL for 2 and 3), storing both. True when both have converged.
bool CheckSourceInputOutput(EngineState& state, int form, double output, double& stored_output, double input,
                            double& stored_input);

// The temperature of a run: before each run at a temperature, every model object's values are
// moved to the run temperature and every device's working values follow its model (the
// temperature factors of resistors, capacitors and inductors, the junction values of diodes and
// transistors, the opamps' elements, the cores).
//
// The update works on the model objects' values in place (reciprocals, conductances, values at
// the device temperature), so a second update must start again from the values as parsed: the
// run code calls RestoreNominalModelValues before it (and before applying any stepped or Monte
// Carlo values).
#pragma once

class EngineState;
struct NetlistBuildState;
struct NetlistDefinitions;
struct SimModel;

// Brings the models and devices of the circuit the build made to `celsius` (the model warnings of
// the update go to the build's definitions). `preparing` is the update of
// the run preparation, which leaves the values that the model update turns into reciprocals and
// conductances as written. Returns 0, or a message id whose text is pending (a refused opamp or
// core model names the part or the model; a floating-point fault gives 15060); the caller shows
// it, and the run does not start.
int UpdateRunTemperatures(NetlistBuildState& build, EngineState& state, double celsius, bool preparing = false);

// Puts the parameter values as parsed back into every model object of the build.
void RestoreNominalModelValues(NetlistBuildState& build);

// The device temperature of a model whose T_ABS and T_REL_GLOBAL are not given and whose
// statement gives T_REL_LOCAL: that offset above the T_ABS of the nearest AKO base whose
// statement gives T_ABS, read in the definitions that hold the model statements. `tdev` is left
// as it is when there is no such base (or no statement, or no definitions).
void ResolveLocalRelativeTemperature(const NetlistDefinitions* defs, const SimModel& model, int t_abs_row, double& tdev,
                                     int t_rel_local_row);

// The DC sweep analysis: the operating point solved again and again while variable 1 steps
// through its range, one curve for each value of variable 2 (or one curve when it has none),
// one set of curves for each temperature of the limits (unless the temperature is swept). Each
// point starts from the solution of the point before; a point that does not converge is tried
// again by source stepping, and one that still fails is left out. An automatic sweep of variable
// 1 adapts its step to the change of the first plotted curve. The run's results see BeginRun
// for every curve, AcceptPoint with the value of variable 1 at every point, and EndRun.
#pragma once

class EngineState;
class RunResults;
struct RunInputs;
class DcSweepTargets;
class RunSeries;

// The counts of the last DC sweep.
struct DcSweepCounts {
  int curves = 0;
  int acceptedPoints = 0;
  int failedPoints = 0;     // left out after source stepping failed too
  int redonePoints = 0;     // solved again with a smaller automatic step
  int totalIterations = 0;
};

// Runs the sweep of the circuit whose device lists are built and whose engine state is sized,
// from the DC limits of the run's inputs (read once, at the start). `targets` binds the variables
// to the circuit (null: none can be bound, and only TEMP can be swept). Returns 0, 15056 when
// stopped, 15055 once an error was reported, or another error code.
int RunDcAnalysis(EngineState& state, const RunInputs& inputs, RunResults& results, DcSweepTargets* targets,
                  DcSweepCounts& counts);
// The same with the series of runs of a stepped or Monte Carlo analysis (null: one run per
// temperature): at each temperature the series' runs, each a set of curves, each begun by the
// series (which also brings the models to the temperature).
int RunDcAnalysis(EngineState& state, const RunInputs& inputs, RunResults& results, DcSweepTargets* targets,
                  DcSweepCounts& counts, RunSeries* series);

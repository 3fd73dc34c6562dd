// The transient analysis: the limits of a run, the operating-point pass that finds the circuit's
// state at the start time, and the time loop that marches it to the stop time. The loop tries a
// step, solves the point with the Newton iteration, and accepts or rejects it from its
// convergence and its local truncation error; accepted points go to the run's results. The step never
// crosses a queued breakpoint: it is cut to land on it, the order drops to 1 there and the next
// step restarts small.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/run_series.h"
#include "engine/time_event_queue.h"

class EngineState;
class RunContext;
class RunResults;
class StateVariablesSource;
struct RunInputs;

// The run's settings, from the transient limits.
struct TransientSettings {
  double tmin = 0.0;
  double tmax = 0.0;
  double limitsMaxStep = 0.0;  // the evaluated maximum step (0: span / 50), before a run lowers it
  double maxStep = 0.0;    // the largest internal step of the run
  double minStep = 0.0;    // 1e-18 x the largest step
  double printStep = 0.0;  // span / (print points - 1)
  int printPoints = 51;
  bool operatingPoint = true;       // solve an operating point at the start time
  bool operatingPointOnly = false;  // and nothing more
  int stateVariablesMode = 0;       // kStateVariablesZero, Read or Leave
  // Where the saved state is read from (Read mode, .LOADOP), and whether the circuit has a
  // .LOADOP statement: its operating point then starts from the saved state.
  StateVariablesSource* stateVariables = nullptr;
  bool loadOperatingPoint = false;
  bool quiet = false;               // a quiet run: no status prompt, no progress
  bool gminStepping = true;         // an operating point falls back to Gmin stepping
  // Laplace and frequency-table sources are sampled at `dspSampleCount` points `dspSampleInterval`
  // apart; `laplace` is set when the circuit has such sources.
  bool laplace = false;
  int dspSampleCount = 0;
  double dspSampleInterval = 0.0;
};

// The largest number of DSP sample points (a program-wide setting; kDefaultDspPointLimit at
// start). The run does not read it: whoever starts a run puts it into the run's inputs.
extern int DspPointLimit;

// The DSP sampling of a run: the count is 2^(6 + log10(1/RELTOL)), or the number of maximum
// steps in the span when that is more (but never more than `limit`), raised to a power of two
// and kept within 128 and `limit`; the interval is 2 x TMAX / count.
struct DspSampling {
  int count = 0;
  double interval = 0.0;
};
DspSampling ComputeDspSampling(double reltol, double tmin, double tmax, double max_step, int limit);

// The verdict on a converged time point from the step its truncation error allows: the point is
// rejected (and retried with that step) when the step tried exceeds it by more than a tenth of
// the step, i.e. when 0.9 x step > estimate. After an accepted point at order 1, order 2 is taken
// when its estimate grows the step by more than 5%.
bool TruncationErrorRejects(double step, double estimate);
bool SecondOrderGrowsTheStep(double step, double second_order_estimate);

// Steps in the step history, newest first.
constexpr int kStepHistoryLength = 7;

// The state of one transient run's time loop.
struct TransientLoop {
  TransientSettings settings;
  TimeEventQueue queue;
  double time = 0.0;           // the point being solved
  double acceptedTime = 0.0;   // the last accepted point
  double step = 0.0;           // the step being tried
  double savedStep = 0.0;      // the step planned after the last accepted point
  double newStep = 0.0;        // the step the latest solution proposes
  double referenceStep = 0.0;  // the step before the last landing cut
  std::array<double, kStepHistoryLength> history{};
  int order = 1;
  int solvedPoints = 0;  // points solved in the time pass (rejected ones too)
  int acceptedPoints = 0;
  int rejections = 0;
  int totalIterations = 0;
  bool useInitialConditions = false;
  // The run reads its state variables and goes on from them: the time points start at order 2
  // with the saved step history.
  bool continuesSavedState = false;
  bool operatingPointRetried = false;  // the last run's operating point needed a fresh matrix
  int runs = 0;                        // runs made (every temperature's series of runs)
};

// Reads the transient limits of the run's inputs into the settings (empty fields are filled with
// their defaults first): the time range, the maximum step (0: span / 50), the DSP sampling and
// the number of print points, and the run options (a quiet run computes the operating point
// only). `run` is the run whose circuit is built (its device lists and options). Returns 0, or
// 15055 after reporting an unreadable field or an illegal time range.
int ReadTransientLimits(RunContext& run, RunInputs& inputs, TransientSettings& settings);

// Zeroes the integration states: the charges (or fluxes) and their currents.
void ClearStateVectors(EngineState& state);

// Puts the circuit into its starting state for a pass: the solution, the iteration vector and
// (unless the state variables are left as they are) the integration states and the devices' run
// values (ResetDeviceRunState, engine/device_kinds.h) are zeroed.
void ResetToInitialState(EngineState& state);

// Empties the queue, sets its time base and seeds it with the start and stop ticks and every
// device kind's breakpoints; the sources' corners are fed to it as the run goes on
// (TimeEventQueue::FeedCorners), those near the start now. Returns 0 or an error.
int BuildPulseBreakpoints(EngineState& state, TransientLoop& loop);

// One pass of the time loop. In the transient analysis mode, the time points from the start
// time to the stop time, each accepted point handed to `results`: 0, 15055 after a message (step
// too small, iteration budget), 15056 when stopped, or the error of a solve. In any other mode,
// the operating point at the start time: Newton, then source stepping and, when the preference
// is on, Gmin stepping: 0, 15055 after "Failed to converge..." was shown, or another error
// (15051 for a matrix that stayed singular).
int TransientTimeLoop(EngineState& state, TransientLoop& loop, RunResults& results);

// The transient analysis of the circuit whose device lists are built and whose engine state is
// sized: the limits are read, then one run per temperature of the temperature field (each after
// `update` brought the models and devices to it): breakpoints, operating point (retried once
// with a fresh matrix when it does not converge or the matrix is singular) and time points. The
// inputs are read once, at the start; `results` get the analysis's begin and end and every
// run's begin, operating point, accepted points and end. Stops after the first run that fails
// or is stopped. Returns 0 or the first error; 15055 once an error was reported.
int RunTransientAnalysis(EngineState& state, const RunInputs& inputs, RunResults& results,
                         RunTemperatureUpdate update = nullptr);
// The same, leaving the last run's counts (accepted points, rejections, iterations) in `loop`.
int RunTransientAnalysis(EngineState& state, const RunInputs& inputs, RunResults& results, TransientLoop& loop,
                         RunTemperatureUpdate update = nullptr);
// The same with the series of runs of a stepped or Monte Carlo analysis: at each temperature the
// series' runs, each begun by the series (which also brings the models to the temperature).
int RunTransientAnalysis(EngineState& state, const RunInputs& inputs, RunResults& results, TransientLoop& loop,
                         RunSeries& series);

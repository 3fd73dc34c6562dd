// The transient analysis: the limits of a run, the operating-point pass that finds the circuit's
// state at the start time, and the time loop that marches it to the stop time. The loop tries a
// step, solves the point with the Newton iteration, and accepts or rejects it from its
// convergence and its local truncation error; accepted points go to the run host. The step never
// crosses a queued breakpoint: it is cut to land on it, the order drops to 1 there and the next
// step restarts small.
#pragma once

#include <array>
#include <cstdint>

#include "engine/time_event_queue.h"

class EngineState;
class RunHost;

// The run's settings, from the transient limits.
struct TransientSettings {
  double tmin = 0.0;
  double tmax = 0.0;
  double maxStep = 0.0;    // the largest internal step
  double minStep = 0.0;    // 1e-18 x the largest step
  double printStep = 0.0;  // span / (print points - 1)
  int printPoints = 51;
  bool operatingPoint = true;       // solve an operating point at the start time
  bool operatingPointOnly = false;  // and nothing more
};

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
};

// Reads the transient limits of the host into the settings: the time range, the maximum step
// (0: span / 50) and the number of print points. Returns 0, or 15055 after reporting an
// unreadable field or an illegal time range.
int ReadTransientLimits(RunHost& host, TransientSettings& settings);

// Empties the queue, sets its time base and seeds it with the start and stop ticks and every
// device kind's breakpoints. Returns 0 or an error.
int ScheduleRunBreakpoints(EngineState& state, TransientLoop& loop);

// The operating point at the start time: Newton, then source stepping. Returns 0, 15055 after
// "Failed to converge..." was shown, or another error.
int TransientOperatingPoint(EngineState& state, TransientLoop& loop);

// The time points from the start time to the stop time, each accepted point handed to the host.
// Returns 0, 15055 after a message (step too small, iteration budget), 15056 when stopped, or
// the error of a solve.
int TransientTimePoints(EngineState& state, TransientLoop& loop, RunHost& host);

// One transient run of the circuit whose device lists are built and whose engine state is sized:
// limits, numerics, breakpoints, operating point and time points. The host sees BeginRun, the
// accepted points and EndRun. Returns 0 or the run's error.
int RunTransientAnalysis(EngineState& state, RunHost& host);
// The same, leaving the loop's counts (accepted points, rejections, iterations) in `loop`.
int RunTransientAnalysis(EngineState& state, RunHost& host, TransientLoop& loop);

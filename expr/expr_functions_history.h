// The history functions of the expression language: SUM, AVG, RMS, DEL, PH and GD (DDT, SDT,
// DD and SD compile to them). Each keeps what it needs of the previous point in hidden slots of
// its op, in two kinds: committed slots hold the values at the last accepted point, tentative
// slots are written by every evaluation at the current point. Ordinary evaluations compute
// from the committed values only, so repeated evaluations at one point (Newton iterations,
// rejected steps) give the same result.
//
// The analysis runs evaluate the plot expressions with the restart flag set: with mode 1 at the
// first point of a run, where each function resets, and with mode 0 after each accepted point,
// where the tentative slots become the committed ones.
#pragma once

#include "expr/expr_functions_call.h"
#include "core/real_complex_math.h"

struct ExprEngineValues;

// Restart modes (the expression's evaluation mode while its restart flag is set).
constexpr int kHistoryCommit = 0;
constexpr int kHistoryReset = 1;

// Refreshes the analysis range the history functions integrate over: the current X value, the
// start and the end (transient: T, TMIN, TMAX; AC: F, FMIN, FMAX; DC: the first sweep value,
// with the sweep start and end the DC run keeps in the engine values), in the values given.
void LoadAnalysisRange(ExprEngineValues& values);

// Whether a value lies beyond `start` in the direction from the range's start to its end.
bool IsBeyondStart(const ExprEngineValues& values, double value, double start);

// Whether the current X lies beyond `start`.
bool IsPastStart(const ExprEngineValues& values, double start);

// The phase of z in degrees. With a previous phase, a jump of more than 180 degrees from it is
// undone by the multiple of 360 (at most 57600) that brings the phase nearest to it.
double PhaseDegreesUnwrapped(const Complex& z, double previous_phase, bool has_previous);

// What the group delay of the previous accepted points left.
struct GroupDelayHistory {
  double phase;            // degrees
  double frequency;
  double delay;
  double delayBefore;      // the delay at the point before
  double frequencyBefore;  // the frequency at the point before
  int points;              // accepted points since the run began
};

// -(phase change in radians) / (2 pi x frequency change), 1e-50 when the frequency did not
// change. From the third point on, a delay that is not positive, or not below the previous one
// and more than 5 times or less than 0.2 times it, is replaced by the straight-line
// extrapolation of the two previous delays.
double GroupDelayValue(double phase, double frequency, const GroupDelayHistory& history);

// The bodies of SUM, AVG, RMS, DEL, PH and GD.
void EvaluateHistoryFunction(ExprFunctionCall& call);

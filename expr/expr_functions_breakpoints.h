// The transient breakpoints that STP and IMPULSE need: a step at a known time, and the corners
// of an impulse, must be time points of the run, or the time steps would jump over them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

struct CRPNHeader;
struct ExprEngineValues;

// Where breakpoints go: the time of tick 0, the length of one tick (seconds), and the call that
// schedules a time event at a tick (0 or an error code).
struct BreakpointTarget {
  double timeOrigin = 0.0;
  double timeUnit = 1.0;
  std::function<int(int64_t tick)> schedule;
};

// For an expression that uses STP or IMPULSE: an STP right after a constant or a bound value v
// schedules the tick of time v; an IMPULSE after v schedules the ticks of its three corners.
// Returns 0 or the first scheduling error.
int ScheduleExpressionBreakpoints(const CRPNHeader& expr, const BreakpointTarget& target);

// ScheduleExpressionBreakpoints over the expressions in order (the plot view's graphs, then the
// value expressions of the function sources, Laplace formula sources, resistors, capacitors and
// inductors), when the run whose values are given is a transient run. Returns 0 or the first
// error.
int ScheduleAllExpressionBreakpoints(const ExprEngineValues& values, std::span<const CRPNHeader* const> expressions,
                                     const BreakpointTarget& target);

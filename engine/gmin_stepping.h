// Gmin stepping: the last fall-back of an operating point that neither the Newton iteration nor
// source stepping could find. An extra conductance on every diagonal element of the matrix ties
// each node to ground, which makes the circuit nearly linear; a series of solves then lowers it
// by equal factors from 1e10 x GMIN down to GMIN, each solve starting from the one before, and a
// last solve without it gives the operating point. A series of 5 steps is tried first, then one
// of 10 smaller steps.
#pragma once

class EngineState;

// The "Gmin Stepping" preference: whether an operating point falls back to Gmin stepping. On by
// default.
extern bool GminSteppingPreference;

// Returns 0, 14190 or 15051 when neither series led to an operating point, or the first other
// error of a solve (15056 when Esc stopped it). The iterations of every solve are added to
// `total_iterations`. The extra conductance is 0 again on return.
int GminStepping(EngineState& state, double gmin, int iteration_limit, int& total_iterations);

// The solver core: readying the numerics of an analysis, the Newton-Raphson iteration with its
// load modes, and the factor-and-solve step. Each iteration loads every device, factors the
// matrix (with Gmin added on the diagonal) and solves into the solution vector; the iteration has
// converged when a load in float mode finds no device and no node that failed its tolerance test.
// Nothing here allocates once the matrix and the vectors exist.
#pragma once

class EngineState;
class RunDrawTarget;

// Readies a run's numerics: copies the tolerances, puts the load mode at the first time point,
// creates the matrix (with the PIVREL option) when there is none, zeroes the vectors when `reset`
// is set, sets up and loads every device once and preorders the matrix. On success the matrix
// structure exists and the set-up-done flag is set. Returns 0 or an error code.
int InitAnalysisNumerics(EngineState& state, bool reset);

// Iterates to convergence: 0, 14190 at the iteration limit in DC mode (in transient mode the
// reject flag is set and the result is 0), 15056 when Esc stopped the run, 15060 after a
// floating-point fault, or the error of a load or a factorization.
int NewtonIterate(EngineState& state, RunDrawTarget* poll_target, int iteration_limit, double gmin);

// Factors the real matrix and solves the right-hand side into the solution; entry 0 (ground)
// becomes 0. gmin goes on every diagonal element only while the state's diagonal-Gmin flag is
// set (during Gmin stepping). Returns 0 or the factorization's error (15051 singular,
// 15002 out of memory). Nothing without a matrix.
int FactorAndSolve(EngineState& state, double gmin);

// Accepts a time point: the older previous-time-point vector becomes the newer one and takes the
// solution; the previous-iteration vector takes the solution.
void SaveSolutionVectors(EngineState& state);

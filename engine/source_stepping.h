// The operating point by source stepping, the fall-back when the Newton iteration does not
// converge within its limit: every independent source is scaled by the source factor, which is
// first lowered until the iteration converges and then raised step by step to full value, each
// step starting from the solution of the last one. A step that fails is taken back and the
// factor's multiplier shrinks (2, then its square roots).
#pragma once

class EngineState;
class RunDrawTarget;

// Returns 0, 14190 when the factor would have to go below 1/512 or the multiplier shrank to
// 1.0001, or the last Newton result. Leaves the source factor at 1 and the load mode at 2.
int SourceStepping(EngineState& state, RunDrawTarget* poll_target, int iteration_limit);

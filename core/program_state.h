// Program-wide state and the one way to put it back as it was at start-up.
//
// A module that keeps program-wide data (tables filled at run time, flags, caches, the current
// circuit) joins with a ProgramStateJoin object at namespace scope in its own source file; its
// reset then runs in every ResetProgramState(). Tests call it between cases, so no caller lists
// the modules by hand. Installed services (message sinks, the run status, binders, hooks) are not
// program state: they stay as installed, and a test swaps one with ScopedOverride.
#pragma once

using ProgramStateReset = void (*)();

// Resets run in two rounds, each in the order its resets joined: first the modules that put
// back only their own data, then the modules whose reset also loads values into another
// module's data (the option table loads GMIN into the expression values), so that what they
// load is not cleared again by a reset that happens to run later.
enum class ProgramStateRound : int {
  kOwnData = 0,
  kLoadsOtherModules = 1,
};

// Registers `reset` when the object is constructed (static initialisation of its file).
struct ProgramStateJoin {
  explicit ProgramStateJoin(ProgramStateReset reset,
                            ProgramStateRound round = ProgramStateRound::kOwnData);
};

// Runs every joined reset, round by round.
void ResetProgramState();

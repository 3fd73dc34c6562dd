// Program-wide state and the one way to put it back as it was at start-up.
//
// A module that keeps program-wide data (tables filled at run time, flags, caches, the current
// circuit) joins with a ProgramStateJoin object at namespace scope in its own source file; its
// reset then runs in every ResetProgramState(). Tests call it between cases, and every new build
// calls it, so no caller lists the modules by hand.
#pragma once

using ProgramStateReset = void (*)();

// Registers `reset` when the object is constructed (static initialisation of its file).
struct ProgramStateJoin {
  explicit ProgramStateJoin(ProgramStateReset reset);
};

// Runs every joined reset, in the order they joined.
void ResetProgramState();

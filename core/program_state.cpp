#include "core/program_state.h"

#include <vector>

namespace {

// A function-local list, so joins made during static initialisation of any file find it built.
std::vector<ProgramStateReset>& JoinedResets() {
  static std::vector<ProgramStateReset> resets;
  return resets;
}

}  // namespace

ProgramStateJoin::ProgramStateJoin(ProgramStateReset reset) {
  if (reset != nullptr) JoinedResets().push_back(reset);
}

void ResetProgramState() {
  for (ProgramStateReset reset : JoinedResets()) reset();
}

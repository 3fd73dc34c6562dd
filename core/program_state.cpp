#include "core/program_state.h"

#include <vector>

namespace {

struct JoinedReset {
  ProgramStateReset reset;
  ProgramStateRound round;
};

// A function-local list, so joins made during static initialisation of any file find it built.
std::vector<JoinedReset>& JoinedResets() {
  static std::vector<JoinedReset> resets;
  return resets;
}

}  // namespace

ProgramStateJoin::ProgramStateJoin(ProgramStateReset reset, ProgramStateRound round) {
  if (reset != nullptr) JoinedResets().push_back({reset, round});
}

void ResetProgramState() {
  for (ProgramStateRound round : {ProgramStateRound::kOwnData, ProgramStateRound::kLoadsOtherModules}) {
    for (const JoinedReset& joined : JoinedResets()) {
      if (joined.round == round) joined.reset();
    }
  }
}

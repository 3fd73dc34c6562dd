/*
 * Keeps the option word in one function-local static that starts at the default and returns there
 * on ResetProgramState().
 */
#include "core/preferences.h"

#include "core/program_state.h"

namespace {

int& OptionWord() {
  static int word = kDefaultOperationalOptions;
  return word;
}

const ProgramStateJoin kPreferencesReset([] { OptionWord() = kDefaultOperationalOptions; });

}  // namespace

int OperationalOptions() { return OptionWord(); }

void SetOperationalOptions(int options) { OptionWord() = options; }

#include "core/program_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two modules of this file's own: a "loader" that, like the option table, writes a value into
// the "owner's" data when it resets, and the owner, whose reset clears that data. The loader
// joins first, so only the rounds can put its reset after the owner's.
std::string owner_data;
int loader_setting = 0;
int owner_resets = 0;
int loader_resets = 0;

void ResetLoader() {
  loader_setting = 7;
  owner_data += "loaded";
  ++loader_resets;
}

void ResetOwner() {
  owner_data.clear();
  ++owner_resets;
}

const ProgramStateJoin kLoaderJoin(&ResetLoader, ProgramStateRound::kLoadsOtherModules);
const ProgramStateJoin kOwnerJoin(&ResetOwner);
const ProgramStateJoin kNullJoin(nullptr);  // a null reset joins nothing

TEST(ProgramState, EveryJoinedResetRunsOnceAndLoadersRunAfterTheDataTheyLoadInto) {
  owner_data = "left over from a run";
  loader_setting = 3;
  const int owner_before = owner_resets;
  const int loader_before = loader_resets;

  ResetProgramState();

  EXPECT_EQ(owner_data, "loaded");
  EXPECT_EQ(loader_setting, 7);
  EXPECT_EQ(owner_resets - owner_before, 1);
  EXPECT_EQ(loader_resets - loader_before, 1);

  // A second reset gives the same state: resets put back, they do not accumulate.
  owner_data = "changed again";
  ResetProgramState();
  EXPECT_EQ(owner_data, "loaded");
}

}  // namespace

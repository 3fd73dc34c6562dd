#include <gtest/gtest.h>

#include "core/message_routes.h"
#include "core/show_message.h"
#include "engine/analysis_runs.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"
#include "tests/netlist/model_statement_fixture.h"

namespace {

class ThreadMessageBuildTest : public ModelStatementTest {
 protected:
  void SetUp() override {
    ModelStatementTest::SetUp();
    InstallNetlistMessageHook();
    line_.text = "R1 1 0 BAD";
  }

  // An error message about the line, as a stage shows it.
  void ShowError() { ShowMessage("BTF", "Error", &line_, "The value is bad."); }

  NetlistTextLine line_;
};

// An error shown on the thread fails the build bound to it last, and records the line it names
// once an analysis of that build's run is open; when that binding is taken back the messages
// fail the build below it again.
TEST_F(ThreadMessageBuildTest, AnErrorFailsTheBuildBoundLastAndRecordsItsPlaceInAnOpenAnalysis) {
  ShowError();
  EXPECT_TRUE(defs_.buildError);
  EXPECT_FALSE(defs_.errorLocation.recorded);

  defs_.buildError = false;
  SetRunningAnalysis(run_, 0, 0.0);
  ShowError();
  EXPECT_TRUE(defs_.buildError);
  ASSERT_TRUE(defs_.errorLocation.recorded);
  EXPECT_EQ(defs_.errorLocation.item, &line_);

  defs_.buildError = false;
  defs_.errorLocation = NetlistErrorLocation();
  NetlistDefinitions dialog_defs;
  {
    // A build a dialog makes while the analysis is open, with no run of its own.
    NetlistBuildState dialog;
    GiveBuildDefinitions(dialog, dialog_defs);
    const ThreadMessageBuild bound(dialog, nullptr);
    ShowError();
    EXPECT_TRUE(dialog_defs.buildError);
    EXPECT_FALSE(dialog_defs.errorLocation.recorded);
    EXPECT_FALSE(defs_.buildError);
  }
  ShowError();
  EXPECT_TRUE(defs_.buildError);
  EXPECT_TRUE(defs_.errorLocation.recorded);
  SetRunningAnalysis(run_, -1, -1.0);
}

}  // namespace

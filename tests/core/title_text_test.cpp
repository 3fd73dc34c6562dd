/*
 * Checks how variables in titles are replaced and how left, centred and right parts are laid out
 * on lines of a given width. The user and company names are program-wide, so the fixture resets
 * them after each test to keep them out of the next.
 */
#include "core/title_text.h"

#include <string>

#include <gtest/gtest.h>

#include "core/program_state.h"
#include "core/text_stream.h"
#include "tests/support/temporary_folder.h"

namespace {

class TitleTextTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetProgramState(); }
};

TEST_F(TitleTextTest, VariablesMatchInAnyCaseAndAValueHoldingItsVariableIsInsertedOnce) {
  UserName = "me $user";
  CompanyName = "ACME";
  std::string text = "$USER of $Company for $name";
  ExpandCommonVariables(text, "filter.v2.cir");
  // The inserted "me $user" is not searched again, as replacing it would go on without end. The
  // file name is cut at its first dot.
  EXPECT_EQ(text, "me $user of ACME for filter");
  // Analysis 1 is AC and 0 Transient; the last argument puts Monte Carlo in front.
  EXPECT_EQ(ExpandOutputTitle("$Analysis of $name", "amp.ckt", 1, false), "AC Analysis of amp");
  EXPECT_EQ(ExpandOutputTitle("$analysis", "amp", 0, true), "Monte Carlo Transient Analysis");
}

TEST_F(TitleTextTest, PartsAreComposedLeftCentredAndRightLineByLine) {
  std::string line;
  // A backslash followed by n, not a real line break, separates the lines of a part.
  const TitleText two_lines{"A\\nB", "", ""};
  ASSERT_TRUE(ComposeTitleLine(line, 80, 0, two_lines));
  EXPECT_EQ(line, "A");
  ASSERT_TRUE(ComposeTitleLine(line, 80, 1, two_lines));
  EXPECT_EQ(line, "B");
  EXPECT_FALSE(ComposeTitleLine(line, 80, 2, two_lines));

  ASSERT_TRUE(ComposeTitleLine(line, 80, 0, TitleText{"", "MID", "X"}));
  EXPECT_EQ(line.size(), 80u);
  EXPECT_EQ(line.back(), 'X');
  // (80 - 3) / 2, rounded down, is 38.
  EXPECT_EQ(line.find("MID"), 38u);
  // Parts longer than the line are cut to it.
  ASSERT_TRUE(ComposeTitleLine(line, 4, 0, TitleText{"", "", "ABCDEFG"}));
  EXPECT_EQ(line, "ABCD");
}

TEST_F(TitleTextTest, TheDefaultTitleWritesOneLinePerPartLine) {
  TemporaryFolder folder;
  CIO out;
  ASSERT_EQ(out.OpenWrite(folder.Path("t.TNO")), 0);
  UserName = "Ann";
  EXPECT_EQ(ExpandTitleText(DefaultOutputTitle(), out, "rc.ckt", 0, false, 80), 0);
  ASSERT_EQ(out.Close(), 0);
  EXPECT_EQ(folder.Read("t.TNO"), "Quanterel\r\nAnn\r\n\r\nTransient Analysis of rc\r\n\r\n");
}

}  // namespace

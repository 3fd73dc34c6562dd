/*
 * Checks the factory tool bar button sets and the rule that decides which of a bar's records show.
 * The sets and the screen width are set through free functions, so the fixture resets the program
 * state both before and after a test. Two tests build the factory sets and read them back by
 * window kind, while the last feeds hand-made records straight to ShownButtons.
 */
#include "framework/window_button_sets.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/program_state.h"

namespace {

class WindowButtonSetsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
};

TEST_F(WindowButtonSetsTest, EachKindHasItsFactorySetAndPosition) {
  // GetToolBarButtonSet is read after this call, which fills in the sets for the kinds listed
  // below.
  SetDefaultToolBarButtons();
  struct Case {
    int kind;
    size_t count;
    int position;
    int first_command;
  };
  for (const Case& c : {Case{1, 64, kToolBarTop, 17561}, Case{2, 17, kToolBarTop, 17561},
                        Case{3, 3, kToolBarLeft, 17213}, Case{5, 51, kToolBarTop, 17561},
                        Case{6, 17, kToolBarTop, 17561}, Case{8, 31, kToolBarTop, 17561},
                        Case{10, 31, kToolBarTop, 17561}, Case{19, 45, kToolBarTop, 17561}}) {
    const WindowButtonSet* set = GetToolBarButtonSet(c.kind);
    ASSERT_NE(set, nullptr) << c.kind;
    EXPECT_EQ(set->records.size(), c.count) << c.kind;
    EXPECT_EQ(set->position, c.position) << c.kind;
    EXPECT_EQ(set->records.front().command, c.first_command) << c.kind;
  }
  // A kind without a tool bar gives a null pointer, so a caller has to test the result before
  // using it.
  EXPECT_EQ(GetToolBarButtonSet(4), nullptr);
  // A separator has no row; HELP is the mode button, not the editors' help button.
  const WindowButtonSet& schematic = *GetToolBarButtonSet(1);
  EXPECT_EQ(schematic.records[17].command, 0);
  EXPECT_EQ(schematic.records[17].row, -1);
  EXPECT_EQ(schematic.records[14].command, 17565);
  EXPECT_EQ(schematic.records[14].group, 7);
}

TEST_F(WindowButtonSetsTest, NarrowScreenHidesTheWideScreenButtonsOfASchematic) {
  // The width is set before the sets are built, so that the build can take it into account.
  SetScreenWidthForButtons(800);
  SetDefaultToolBarButtons();
  std::vector<std::string> hidden;
  for (const ButtonRecord& record : GetToolBarButtonSet(1)->records) {
    // The row is tested first because a separator has row -1, which is no index to pass to
    // ToolButton.
    if (record.row != -1 && !record.visible && (ToolButton(record.row).flags & kButtonShownOnWideScreen)) {
      hidden.push_back(ToolButton(record.row).name);
    }
  }
  EXPECT_EQ(hidden, (std::vector<std::string>{"CROSS", "BORDER", "FINDCOMP", "MODEL", "TOFRONT", "TOBACK",
                                              "PAGEADD", "PAGEDEL"}));
}

// Buttons (visible 1 or 0) and separators (0 command), and the records that show.
TEST_F(WindowButtonSetsTest, SeparatorsShowOnlyAfterAVisibleButtonAndNeverAtTheEnd) {
  struct Case {
    std::vector<std::pair<int, int>> records;  // command, visible
    std::vector<bool> shown;
  };
  const std::vector<Case> cases = {
      {{{1, 1}, {0, 0}, {0, 0}, {2, 1}}, {true, true, false, true}},  // two separators show as one
      {{{1, 1}, {0, 0}, {2, 0}, {0, 0}}, {true, false, false, false}},  // trailing ones drop
      {{{0, 0}, {1, 1}}, {false, true}},                              // none before the first button
      {{{1, 0}, {0, 0}, {2, 0}}, {false, false, false}},              // nothing visible: no bar
      {{{1, 1}, {0, 0}, {2, 0}, {0, 0}, {3, 1}}, {true, true, false, false, true}},
  };
  for (const Case& c : cases) {
    std::vector<ButtonRecord> records;
    // A separator gets row -1 as in the factory sets, a button row 0. In the last case 1,
    // separator, hidden 2, separator, 3, the first separator is the one kept.
    for (auto [command, visible] : c.records) records.push_back({command, visible, 0, command == 0 ? -1 : 0});
    EXPECT_EQ(ShownButtons(records), c.shown);
  }
}

}  // namespace

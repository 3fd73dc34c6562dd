/*
 * Checks the toolbar's button table and the state built from it: the main bar's records, their
 * default visibility, and the link from component buttons to library components. The calls build
 * on each other: CollectToolCommands creates the records, ApplyDefaultComponentButtons supplies
 * the names, and only then can visibility be set and components be resolved. All of this is
 * program state, which the fixture resets around each test.
 */
#include "framework/toolbar_buttons.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/program_state.h"

namespace {

class ToolBarButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
};

TEST_F(ToolBarButtonsTest, TableRowsAndLookupsByCommand) {
  ASSERT_EQ(ToolBarButtonTable().size(), 157u);
  // Names are not unique: "HELP" stands in rows 20 and 155 under different commands, so the
  // command is the key for lookups.
  struct Case {
    int command;
    int row;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{17561, 0, "SELECT"},
                                         {14200, 23, "TCOMP01"},
                                         {14219, 42, "TCOMP20"},
                                         {17565, 20, "HELP"},
                                         {9, 155, "HELP"},
                                         {12342, 156, "CLRPAL"},
                                         {17210, 64, "FILPX"}}) {
    EXPECT_EQ(FindButtonRow(c.command), c.row) << c.command;
    EXPECT_STREQ(ToolButton(c.row).name, c.name);
  }
  // An unknown command has no row, yet ButtonCommand passes it through unchanged.
  EXPECT_EQ(FindButtonRow(4242), -1);
  EXPECT_EQ(ButtonCommand(4242), 4242);
  EXPECT_EQ(ButtonImageCount(1004), 24);
  EXPECT_EQ(ButtonImageCount(17306), 5);
  EXPECT_EQ(ButtonImageCount(1), 0);
  // Every glyph index lies inside its strip.
  for (const ToolButtonRow& row : ToolBarButtonTable()) {
    if (row.group == kGroupComponent) continue;
    EXPECT_LT(row.image, ButtonImageCount(row.bitmap)) << row.name;
  }
}

TEST_F(ToolBarButtonsTest, MainRecordsHoldTheMainBarRowsInRowOrder) {
  CollectToolCommands();
  const std::vector<ButtonRecord>& records = MainButtonRecords();
  ASSERT_EQ(records.size(), 54u);
  std::map<int, int> per_group;
  for (const ButtonRecord& record : records) ++per_group[record.group];
  EXPECT_EQ(per_group, (std::map<int, int>{{0, 8}, {1, 6}, {2, 20}, {3, 6}, {4, 2}, {5, 12}}));
  // Command 14200 is table row 23, so no earlier row belongs to the main bar. Its 20 component
  // buttons come first, which makes button n record n for 0 to 19.
  EXPECT_EQ(records.front().command, 14200);
  EXPECT_EQ(MainRecordOfComponentButton(0), 0);
  EXPECT_EQ(MainRecordOfComponentButton(19), 19);
  EXPECT_EQ(MainRecordOfComponentButton(20), -1);
}

// The Edit bar on a narrow and on a wide screen, the File bar's hidden buttons, and component
// buttons without names.
TEST_F(ToolBarButtonsTest, DefaultVisibilityFollowsTheScreenWidthAndTheComponentNames) {
  CollectToolCommands();
  ApplyDefaultComponentButtons();
  struct Case {
    int width;
    std::vector<std::string> edit;
  };
  for (const Case& c : {Case{800, {"UNDO", "CUT", "COPY", "PASTE"}},
                        Case{1280, {"UNDO", "CUT", "COPY", "PASTE", "CLEAR", "SELECTAL"}}}) {
    // The width has to be set before the visibility, which is derived from it. Both cases use the
    // same records, so the wide pass must also show again what the narrow one hid.
    SetScreenWidthForButtons(c.width);
    SetDefaultButtonVisibility(MainButtonRecords(), true, &ComponentButtonState().names);
    std::vector<std::string> edit, file_hidden;
    int components_shown = 0;
    for (const ButtonRecord& record : MainButtonRecords()) {
      if (record.group == 1 && record.visible) edit.push_back(ToolButton(record.row).name);
      if (record.group == 0 && !record.visible) file_hidden.push_back(ToolButton(record.row).name);
      if (record.group == kGroupComponent && record.visible) ++components_shown;
    }
    EXPECT_EQ(edit, c.edit) << c.width;
    EXPECT_EQ(file_hidden, (std::vector<std::string>{"FILEDEL", "PRTSETUP"})) << c.width;
    // Only some of the 20 component buttons are shown: 8 below a width of 1024, 12 from there on.
    EXPECT_EQ(components_shown, c.width < 1024 ? 8 : 12) << c.width;
  }
  // With false every button is shown, and no component names are needed.
  SetDefaultButtonVisibility(MainButtonRecords(), false, nullptr);
  for (const ButtonRecord& record : MainButtonRecords()) EXPECT_EQ(record.visible, 1);
}

TEST_F(ToolBarButtonsTest, ComponentButtonsFindTheirComponentsWithoutRegardToCase) {
  CollectToolCommands();
  ApplyDefaultComponentButtons();
  // Everything starts visible, so a button hidden later was hidden by resolving the components.
  SetDefaultButtonVisibility(MainButtonRecords(), false, nullptr);
  // These replace two default names; buttons 0 and 3 keep "Ground" and "Inductor".
  ComponentButtonState().names[1] = "RESISTOR";
  ComponentButtonState().names[2] = "Cap2";
  // "Ground" in the first library, "Cap2" only in the second.
  const std::vector<std::string> components = {"Ground", "resistor", "Capacitor", "Cap2"};
  // A button that finds its component gets the command 32000 plus the position in this list:
  // "Cap2" is at index 3 and gives 32003. Whole names are compared, so "Capacitor" does not match
  // it.
  ResolvePaletteComponents(components);
  EXPECT_EQ(ButtonCommand(14200), 32000);
  EXPECT_EQ(ButtonCommand(14201), 32001);
  EXPECT_EQ(ButtonCommand(14202), 32003);
  EXPECT_EQ(ButtonCommand(14203), 0);  // "Inductor" is in no library: its button is hidden
  EXPECT_EQ(MainButtonRecords()[3].visible, 0);
  EXPECT_EQ(MainButtonRecords()[1].visible, 1);
  EXPECT_EQ(PaletteButtonOfComponent("ground"), 14200);
  EXPECT_EQ(PaletteButtonOfComponent("Inductor"), -1);
  // A component button's tooltip is the name stored for the button, not the library's spelling
  // "resistor".
  EXPECT_EQ(ToolTipText(14201), "RESISTOR");
  EXPECT_EQ(ToolTipText(17200), "Undo (Ctrl+Z)");
  EXPECT_EQ(ButtonPromptText(57601), "Opens an existing file.");
  EXPECT_EQ(ButtonPromptText(12200), "Add Page");  // no string of its own: the tooltip
}

}  // namespace

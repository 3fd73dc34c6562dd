#include "app/status_bar_text.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/file_names.h"
#include "core/last_used.h"
#include "core/program_state.h"

namespace {

TEST(StatusBarTextTest, PanesComeInTheirOrderWithTheOptionalOnes) {
  EXPECT_EQ(StatusPaneIds(false, false, false), (std::vector<int>{kPaneMode, kPaneMessage}));
  EXPECT_EQ(StatusPaneIds(true, true, true),
            (std::vector<int>{kPaneMode, kPanePercentage, kPaneMessage, kPaneCoordinates, kPaneClock}));
  EXPECT_EQ(StatusPaneIds(false, false, true), (std::vector<int>{kPaneMode, kPaneMessage, kPaneClock}));
}

TEST(StatusBarTextTest, ClockShowsTwelveHourTime) {
  struct Case {
    int hour, minute;
    const char* text;
  };
  for (const Case& c : {Case{0, 0, " 12:00 AM "}, Case{0, 5, " 12:05 AM "}, Case{12, 30, " 12:30 PM "},
                        Case{13, 7, " 1:07 PM "}, Case{11, 59, " 11:59 AM "}, Case{23, 0, " 11:00 PM "}}) {
    EXPECT_EQ(ClockText(c.hour, c.minute), c.text) << c.hour << ":" << c.minute;
  }
}

// Positions within a range and the percentage each one shows (none: the bar does not move).
TEST(StatusBarTextTest, ProgressShowsAPercentageOnlyWhenItGrows) {
  ProgressPercent progress;
  progress.SetRange(0, 10);
  std::vector<std::optional<int>> shown;
  for (int pos : {0, 1, 1, 2, 1, 10, 12}) shown.push_back(progress.SetPos(pos));
  EXPECT_EQ(shown, (std::vector<std::optional<int>>{std::nullopt, 10, std::nullopt, 20, std::nullopt, 100,
                                                    std::nullopt}));
  // A new range starts from 0 again; an empty range never moves.
  progress.SetRange(50, 150);
  EXPECT_EQ(progress.SetPos(75), 25);
  progress.SetRange(5, 5);
  EXPECT_EQ(progress.SetPos(7), std::nullopt);
}

TEST(StatusBarTextTest, PromptsOfRecentFilesAndModeTexts) {
  ResetProgramState();
  RecentFileList().Init(8, "FILE_", "");
  RecentFileList().Add("/home/ann/amp.cir");
  EXPECT_EQ(GetCommandPrompt(57616), "Load /home/ann/amp.cir");
  EXPECT_EQ(GetCommandPrompt(57617), "");  // the second entry is empty
  EXPECT_EQ(GetCommandPrompt(0), "");
  // A command's prompt is the first line of its string; a button's command without a string of
  // its own prompts with the button's tooltip.
  EXPECT_EQ(GetCommandPrompt(17200), "Undoes the last change.");
  EXPECT_EQ(GetCommandPrompt(12200), "Add Page");
  EXPECT_EQ(ModeTextOfCommand(17561), "Select Mode ");
  EXPECT_EQ(ModeTextOfCommand(17584), "Graphic");
  EXPECT_EQ(ModeTextOfCommand(17564), "Wire Mode ");
  ResetProgramState();
}

}  // namespace

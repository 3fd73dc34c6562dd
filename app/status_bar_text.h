// What the main window's status bar shows, apart from the window that shows it: the panes it has
// (by id, in order), the prompt text of a command or string id, the mode text of a window's mode
// command, the clock text, and the percentage a progress position reaches.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Pane ids (each is also the string whose text sizes the pane).
constexpr int kPaneClock = 59143;
constexpr int kPaneMode = 59144;
constexpr int kPaneCoordinates = 59145;
constexpr int kPaneMessage = 59146;
constexpr int kPanePercentage = 59147;
constexpr int kStatusBarId = 59393;  // also the View command that shows and hides the bar
constexpr int kProgressControlId = 790;
constexpr int kClockTimerId = 2;
constexpr int kClockPeriodMs = 2000;

// Mode, percentage (with a progress control), message, coordinates and clock (when shown).
std::vector<int> StatusPaneIds(bool progress, bool coordinates, bool clock);

// The prompt of a command or string id for the message pane: the part before the line break.
std::string GetCommandPrompt(int id);

// The mode text of a view's mode command: "Graphic" for the graphics mode, otherwise the
// command string's part after its line break, cut at the first "(", without "&", cut at a tab.
std::string ModeTextOfCommand(int command);

// The clock pane's text of a local time: " h:mm AM " with a 12-hour hour.
std::string ClockText(int hour, int minute);

// The percentage of a progress range. A position moves the bar only when its whole percentage
// exceeds the last one shown, so it never goes down within one range.
class ProgressPercent {
 public:
  void SetRange(int lower, int upper);
  // The percentage to show for the position, or nothing when it does not exceed the last.
  std::optional<int> SetPos(int pos);
  int lower() const { return lower_; }
  int upper() const { return upper_; }
  int last() const { return last_; }

 private:
  int lower_ = 0;
  int upper_ = 100;
  int last_ = 0;
};

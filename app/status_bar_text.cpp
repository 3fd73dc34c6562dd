/*
 * Works out what the status bar shows: its panes in order, the prompt of a command id, the name of
 * a mode, the clock and the progress percentage. A prompt is looked up first in the id ranges
 * whose text is built at run time, then in a table of exceptions, and last among the button texts;
 * the first match ends the search. Only ProgressPercent keeps state between calls, and it needs
 * SetRange before the positions of each new operation.
 */
#include "app/status_bar_text.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "core/file_names.h"
#include "core/last_used.h"
#include "core/string_table.h"
#include "framework/toolbar_buttons.h"
#include "libraries/components/recent_components.h"

namespace {

constexpr int kGraphicModeCommand = 17584;
constexpr int kRecentFileFirst = 57616;
constexpr int kRecentFileLast = 57631;
constexpr int kLoadFileText = 30600;  // "Load %s"
constexpr int kPromptTextLimit = 250;
constexpr int kModeTextLimit = 150;
constexpr int kFirstComponentCommandId = 32000;  // the loaded components, in library and list order

// Ids whose prompt is another string: a single id or a range, and the string shown.
struct PromptRule {
  int first;
  int last;
  int string_id;  // 0: the id's own string; -1: the string id - 65
};
// Searched from the top, and the first range that holds the id wins. The -1 rule maps 19865 to
// 19880 onto strings 19800 to 19815, the same ones the rule after it shows for their own ids.
constexpr PromptRule kPromptRules[] = {
    {2, 2, 18002},         {1, 1, 18001},         {12321, 12321, 18012}, {9, 9, 18009},
    {19816, 19863, 19816}, {19881, 19928, 19816}, {19865, 19880, -1},    {19800, 19815, 0},
    {14603, 14612, 14603}, {14573, 14582, 14573}, {17371, 17380, 17371}, {16030, 16030, 16008},
    {16052, 16052, 16008}, {16031, 16031, 16009}, {16053, 16053, 16009}, {16054, 16054, 16010},
    {16041, 16041, 16019}, {16055, 16055, 16019}, {16042, 16042, 16020}, {16056, 16056, 16020},
    {16057, 16057, 16021},
};

// Without a line break find returns npos, and substr then keeps the whole text.
std::string BeforeLineBreak(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

std::vector<int> StatusPaneIds(bool progress, bool coordinates, bool clock) {
  std::vector<int> ids{kPaneMode};
  if (progress) ids.push_back(kPanePercentage);
  ids.push_back(kPaneMessage);
  if (coordinates) ids.push_back(kPaneCoordinates);
  if (clock) ids.push_back(kPaneClock);
  return ids;
}

std::string GetCommandPrompt(int id) {
  if (id == 0) return {};
  if (id >= kRecentFileFirst && id <= kRecentFileLast) {
    const CLastUsed& recent = RecentFileList();
    const int slot = id - kRecentFileFirst;
    // The id range has 16 slots but the list may hold fewer, so the capacity is tested before the
    // slot is read. Id 57618 is slot 2.
    if (slot >= recent.capacity() || recent.Text(slot).empty()) return {};
    std::string text = StringText(kLoadFileText);
    const size_t mark = text.find("%s");
    // Replaced by hand rather than formatted, so a percent sign in a file name stays plain text.
    if (mark != std::string::npos) text.replace(mark, 2, recent.Text(slot));
    return text.substr(0, kPromptTextLimit);
  }
  if (id >= kFirstRecentComponentCommand && id < kFirstRecentComponentCommand + kRecentComponentCapacity) {
    return RecentComponentPrompt(id).substr(0, kPromptTextLimit);
  }
  // The upper end follows the number of loaded components; with none loaded the range is empty and
  // the id falls through to the rules below.
  if (id >= kFirstComponentCommandId && id < kFirstComponentCommandId + TotalComponents()) {
    return FormatComponentLabel(LoadedComponentAt(id - kFirstComponentCommandId)).substr(0, kPromptTextLimit);
  }
  for (const PromptRule& rule : kPromptRules) {
    if (id < rule.first || id > rule.last) continue;
    const int string_id = rule.string_id == 0 ? id : rule.string_id == -1 ? id - 65 : rule.string_id;
    return BeforeLineBreak(StringText(string_id)).substr(0, kPromptTextLimit);
  }
  // Tool-bar buttons prompt with their own texts; other ids with their strings.
  return ButtonPromptText(id).substr(0, kPromptTextLimit);
}

std::string ModeTextOfCommand(int command) {
  if (command == kGraphicModeCommand) return "Graphic";
  // A mode that has a button takes the button's text; any other its command string's second part.
  const int row = FindButtonRow(command);
  std::string text;
  if (row != -1) {
    text = ToolButton(row).tooltip;
  } else {
    // The cut comes before the search, so a line break after the first 150 characters is not found
    // and the mode text is empty.
    text = StringText(command).substr(0, kModeTextLimit);
    const size_t line_break = text.find('\n');
    text = line_break == std::string::npos ? std::string() : text.substr(line_break + 1);
  }
  // A tooltip "&Wire Mode (Ctrl+W)" becomes "Wire Mode ", with the space before the bracket kept.
  text = text.substr(0, text.find('('));
  std::erase(text, '&');
  return text.substr(0, text.find('\t'));
}

std::string ClockText(int hour, int minute) {
  // Hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM.
  int shown = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
  char text[32];
  std::snprintf(text, sizeof text, " %d:%02d %s ", shown, minute, hour < 12 ? "AM" : "PM");
  return text;
}

void ProgressPercent::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  // Starting from 0 means that 0% is never reported; the first value returned is at least 1.
  last_ = 0;
}

// Returns a value only when the bar has to move. With the range 200 to 600, position 300 gives 25,
// and 301 then gives nothing because it still rounds down to 25. The product is computed in long
// long because a large position times 100 would overflow an int.
std::optional<int> ProgressPercent::SetPos(int pos) {
  // An empty range has no percentage; it never moves the bar.
  if (upper_ == lower_) return std::nullopt;
  // Positions past the end show 100%.
  const long long percent = std::min<long long>(
      (static_cast<long long>(pos) - lower_) * 100 / (static_cast<long long>(upper_) - lower_), 100);
  // Also drops positions that go backwards or lie below the lower end, so the percentage only
  // grows until the next SetRange.
  if (percent <= last_) return std::nullopt;
  last_ = static_cast<int>(percent);
  return last_;
}

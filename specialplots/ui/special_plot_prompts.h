// The prompts of the performance and Monte Carlo sheets' colour lists, shown in the sheet's hint
// line while the mouse is over an entry (string-table ids).
#pragma once

constexpr int kPromptTextColor = 31210;
constexpr int kPromptGridColor = 31211;
constexpr int kPromptBarFrontColor = 31212;
constexpr int kPromptBarTopSideColor = 31213;
constexpr int kPromptGraphBackground = 31214;
constexpr int kPromptWindowBackground = 31215;
constexpr int kPromptSelectColor = 31216;
constexpr int kPromptSelectBoxColor = 31217;
constexpr int kPromptDefaultObject = 31218;
// A curve's entry: its text colour, and its line's colour, width and pattern.
constexpr int kPromptCurveColors = 31219;

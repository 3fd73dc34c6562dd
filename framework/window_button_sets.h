// The default tool-bar button set of each document window kind (schematic, text circuit, model
// library, analysis plot, Monte Carlo, 3D plot, filter response and performance plot windows)
// and where its bar sits. A new window copies its kind's set; the settings data file keeps the
// sets' visible values and positions. Also the layout rule every window bar follows: which of
// its records show.
#pragma once

#include <span>
#include <vector>

#include "framework/toolbar_buttons.h"

constexpr int kToolBarLeft = 0;
constexpr int kToolBarTop = 1;

struct WindowButtonSet {
  int kind = 0;
  std::vector<ButtonRecord> records;
  int position = kToolBarTop;
};

// Fills every kind's set from the factory lists (visible by the screen mask).
void SetDefaultToolBarButtons();
// The set of a window kind, or null for a kind without a tool bar.
WindowButtonSet* GetToolBarButtonSet(int kind);
// The kinds that have a set, in table order.
std::span<const int> ToolBarKinds();

// Which records of a bar show: trailing hidden buttons and separators are dropped, and a
// separator shows only when a visible button stands before it since the last separator shown.
// Returns one flag a record; all false when no button is visible (the bar then is not shown).
std::vector<bool> ShownButtons(std::span<const ButtonRecord> records);

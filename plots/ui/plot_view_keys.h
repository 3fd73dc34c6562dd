// The keys of the plot views, one row each: the keys every plot view takes (modes, zoom and pan,
// Go To, tags, trackers) and those only the analysis plot window adds (Run, Auto Scale,
// Properties). The command table shows the same keys beside the menu items; its test checks
// that the two agree.
#pragma once

#include <span>

#include <Qt>

struct PlotViewKey {
  Qt::KeyboardModifiers modifiers;
  int key;
  int command;
};

std::span<const PlotViewKey> PlotViewKeys();
std::span<const PlotViewKey> AnalysisPlotKeys();

// The command of a key in a table, or 0.
int PlotKeyCommand(std::span<const PlotViewKey> keys, Qt::KeyboardModifiers modifiers, int key);

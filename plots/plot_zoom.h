// Zooming and panning the shown scales of a plot group: a quarter of the range in on each side
// or half of it out, a tenth of it sideways (a decade on a logarithmic axis), with every new
// range checked first; and the limit scales the waveform rows gave, restored.
#pragma once

#include <span>

#include "plots/analysis_data.h"

// The pan commands (Ctrl+Left, Ctrl+Right, Ctrl+Up, Ctrl+Down).
constexpr int kPanLeft = 17634;
constexpr int kPanRight = 17635;
constexpr int kPanUp = 17636;
constexpr int kPanDown = 17637;

// Sets the shown range of an axis (0 X, 1 Y) when it is valid: both ends below 1e50 and above
// 1e-50 in magnitude (exactly 0 allowed on a linear axis), above 0 on a logarithmic axis. False
// (nothing changed) for an invalid range.
bool SetRangeChecked(PlotGraph& graph, int axis, double minimum, double maximum);

// Swaps the ends of an axis whose direction the new range turned round.
void KeepOrientation(PlotGraph& graph, int axis, bool ascending);

// Zooms every plotted graph of the group in or out: X and, for analog graphs, Y.
void ZoomGroup(std::span<PlotGraph> graphs, int group, bool zoom_in);

// Moves every plotted graph of the group by a pan command.
void PanGroup(std::span<PlotGraph> graphs, int group, int command);

// Gives every graph whose shown ranges differ from its limit scales the limit scales back;
// true when any changed.
bool RestoreLimitScales(std::span<PlotGraph> graphs);

// The lists of the performance, 3D and Monte Carlo windows that measure an analysis plot view,
// as the analysis menus show them: the popup holding a family's Add command ends with one item
// per window of the family (in the order they were made, checked while the window shows).
// Choosing a showing window closes it and keeps it in the list with its place; choosing it again
// shows it where it was and activates it. The Delete commands take windows out of the list
// through a chooser. A window closed from the list is still the circuit's: when the analysis
// ends it is kept with the others.
#pragma once

#include <vector>

class CG2DDraw;
class CMainFrame;
class MeasuringPlotView;
class QMenu;

constexpr int kPlotListPerformance = 0;
constexpr int kPlotList3D = 1;
constexpr int kPlotListMonteCarlo = 2;
// A list holds at most this many windows: its Add command is off at ten.
constexpr int kMostPlotListWindows = 10;

// The list of one family's windows that measure a plot view, in list order.
using CHead = std::vector<MeasuringPlotView*>;

// The family's windows that measure the plot view, in list order.
CHead PlotWindowList(const CG2DDraw& plot, int family);
// Whether the window shows (it was not closed from the list).
bool PlotWindowShown(const MeasuringPlotView& window);
// The window at a list position: a showing window is closed with its place kept; a closed one
// shows again at that place and becomes the active window. A position past the end does nothing.
void ToggleWindow(CG2DDraw& plot, int family, int position);
// Closes the windows at the positions (any order; repeats and positions out of range ignored),
// the last position first, so that each position names the window the chooser listed there.
void DeletePlotWindows(CG2DDraw& plot, int family, std::vector<int> positions);

// The Add, Delete and list-item commands of the three families.
void MapPlotWindowLists(CMainFrame& main);
// Before a popup opens: when it holds a family's Add command, its list of windows is rebuilt
// (the window names shortened to 40 characters).
void RebuildPlotWindowPopup(QMenu& popup);

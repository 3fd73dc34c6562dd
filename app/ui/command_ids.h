// Command ids of the main window that no window below the main frame owns: the main frame's own
// commands and the items of the analysis menus that it routes. Commands a window handles are
// named beside that window (framework/ui/document_window.h, plots/ui/analysis_plot_window.h...).
// An id that names a dialog template as well has a name of its own for that use.
#pragma once

#include "plots/ui/analysis_menus.h"

constexpr int kCommandFileOpen = 57601;
constexpr int kCommandClose = 12507;
constexpr int kCommandDelete = 12508;
constexpr int kCommandGlobalSettings = 18408;
constexpr int kCommandUserDefinitions = 18411;
constexpr int kCommandMainToolBar = 17303;
constexpr int kCommandOverlap = 17304;
constexpr int kCommandMaximize = 17305;
constexpr int kCommandShapeEditor = 17309;  // the dialog's template is kShapeEditorTemplate
constexpr int kCommandDynamicDc = 17607;
// The window items of the performance, 3D and Monte Carlo popups, ten each.
constexpr int kFirstPerformanceWindowItem = 14573;
constexpr int kFirst3DWindowItem = 14603;
constexpr int kFirstMonteCarloWindowItem = 17371;
constexpr int kPlotWindowItemCount = 10;

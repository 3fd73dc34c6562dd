#include "app/ui/plot_window_lists.h"

#include <algorithm>
#include <string>

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>

#include "app/menu_entries.h"
#include "app/ui/main_frame.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/document_window.h"
#include "framework/ui/input_dialogs.h"
#include "platform/ui/menu_template.h"
#include "plots/ui/analysis_plot_window.h"
#include "specialplots/run_counting.h"
#include "specialplots/ui/graph3d_window.h"
#include "specialplots/ui/measuring_plot_view.h"
#include "specialplots/ui/monte_carlo_window.h"
#include "specialplots/ui/performance_window.h"

namespace {

constexpr int kDeletePlotWindowsTemplate = 12201;

struct PlotListFamily {
  int windowKind;   // the document window kind of the family's windows
  int addCommand;   // "&Add ...": the popup holding it shows the list
  int deleteCommand;
  int firstItem;    // the list's items: firstItem + position
  const char* deleteTitle;
};

constexpr PlotListFamily kFamilies[] = {
    {kWindowPerformance, 14570, 14572, 14573, "Delete Performance Window"},
    {kWindowPlot3D, 14600, 14602, 14603, "Delete 3D Window"},
    {kWindowMonteCarlo, 17144, 17181, 17371, "Delete Monte Carlo Window"},
};

const PlotListFamily& Family(int family) { return kFamilies[std::clamp(family, 0, 2)]; }

// The analysis whose windows the commands address: set up, not Dynamic DC, neither running nor
// paused.
CG2DDraw* IdleAnalysis(const CMainFrame& main) {
  CG2DDraw* plot = ActivePlotView();
  if (plot == nullptr || main.dynamic_dc != 0 || plot->Running() || plot->Paused()) return nullptr;
  return plot;
}

// The extra condition of each family's Add command: what the analysis must repeat.
bool FamilyHasRuns(CG2DDraw& plot, int family) {
  const RunGrid grid = RunGridOf(&plot.analysis, plot.analysisKind);
  if (grid.storedRuns < 1) return false;
  switch (family) {
    case kPlotListPerformance:
      return grid.steppingOn || grid.temperatureList || grid.monteCarloOn;
    case kPlotList3D:
      return GetStepRunCount(grid) > 0;
    default:
      // A histogram needs more than two Monte Carlo cases.
      return grid.monteCarloOn && grid.storedRuns > 2;
  }
}

void AddWindow(CG2DDraw& plot, int family) {
  switch (family) {
    case kPlotListPerformance:
      ShowPerformanceWindow(plot);
      break;
    case kPlotList3D:
      New3DPlotWindow(plot);
      break;
    default:
      ShowMonteCarloWindow(plot);
      break;
  }
}

std::string WindowName(const MeasuringPlotView& window) {
  const CMDIFrame* frame = window.Frame();
  return frame != nullptr ? frame->GetTitle() : std::string();
}

}  // namespace

CHead PlotWindowList(const CG2DDraw& plot, int family) {
  std::vector<MeasuringPlotView*> windows;
  const int kind = Family(family).windowKind;
  for (DependentPlot* dependent : plot.dependentPlots) {
    auto* window = dynamic_cast<MeasuringPlotView*>(dependent);
    if (window != nullptr && window->Frame() != nullptr && window->Frame()->kind == kind) windows.push_back(window);
  }
  return windows;
}

bool PlotWindowShown(const MeasuringPlotView& window) {
  return window.Frame() != nullptr && !window.Frame()->isHidden();
}

void ToggleWindow(CG2DDraw& plot, int family, int position) {
  const std::vector<MeasuringPlotView*> windows = PlotWindowList(plot, family);
  if (position < 0 || position >= static_cast<int>(windows.size())) return;
  CMDIFrame* frame = windows[static_cast<size_t>(position)]->Frame();
  if (!frame->isHidden()) {
    // Closed but kept: its place, its settings and its place in the list stay.
    frame->hide();
    return;
  }
  frame->show();
  ActivateDocumentFrame(*frame);
}

void DeletePlotWindows(CG2DDraw& plot, int family, std::vector<int> positions) {
  const std::vector<MeasuringPlotView*> windows = PlotWindowList(plot, family);
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    if (*it < 0 || *it >= static_cast<int>(windows.size())) continue;
    // Closing the window takes it out of the list and out of the circuit.
    if (CMDIFrame* frame = windows[static_cast<size_t>(*it)]->Frame()) frame->close();
  }
}

namespace {

// Delete ... Window: the windows of the list chosen in a box are closed for good.
void ChooseAndDelete(CMainFrame& main, int family) {
  CG2DDraw* plot = IdleAnalysis(main);
  if (plot == nullptr) return;
  const std::vector<MeasuringPlotView*> windows = PlotWindowList(*plot, family);
  if (windows.empty()) return;
  CGetMultSelectDlg dialog(kDeletePlotWindowsTemplate, &main);
  dialog.caption = Family(family).deleteTitle;
  for (const MeasuringPlotView* window : windows) dialog.itemTexts.push_back(WindowName(*window));
  if (dialog.DoModal() != kIdOk || dialog.selectedItems.empty()) return;
  DeletePlotWindows(*plot, family, dialog.selectedItems);
}

// The menu item of a list position: enabled while the analysis has runs and none runs; checked
// while the window is open.
void UpdateWindowItem(CommandState& state, int family, int first) {
  CG2DDraw* plot = ActivePlotView();
  const std::vector<MeasuringPlotView*> windows =
      plot != nullptr ? PlotWindowList(*plot, family) : std::vector<MeasuringPlotView*>{};
  const int position = state.id - first;
  const bool listed = position >= 0 && position < static_cast<int>(windows.size());
  state.Enable(listed && !plot->Running() && plot->analysis.Store().RunCount() > 0);
  state.SetCheck(listed && PlotWindowShown(*windows[static_cast<size_t>(position)]));
}

}  // namespace

void MapPlotWindowLists(CMainFrame& main) {
  CMainFrame* frame = &main;
  for (int family = 0; family < 3; ++family) {
    const PlotListFamily& f = Family(family);
    main.MapCommand(f.addCommand, [frame, family](int) {
      if (CG2DDraw* plot = IdleAnalysis(*frame)) AddWindow(*plot, family);
    });
    main.MapUpdate(f.addCommand, [frame, family](CommandState& state) {
      CG2DDraw* plot = IdleAnalysis(*frame);
      state.Enable(plot != nullptr && FamilyHasRuns(*plot, family) &&
                   PlotWindowList(*plot, family).size() < static_cast<size_t>(kMostPlotListWindows));
    });
    main.MapCommand(f.deleteCommand, [frame, family](int) { ChooseAndDelete(*frame, family); });
    main.MapUpdate(f.deleteCommand, [frame, family](CommandState& state) {
      CG2DDraw* plot = IdleAnalysis(*frame);
      state.Enable(plot != nullptr && !PlotWindowList(*plot, family).empty());
    });
    main.MapCommandRange(f.firstItem, f.firstItem + kMostPlotListWindows - 1, [family, first = f.firstItem](int id) {
      if (CG2DDraw* plot = ActivePlotView(); plot != nullptr && !plot->Running()) {
        ToggleWindow(*plot, family, id - first);
      }
    });
    main.MapUpdateRange(f.firstItem, f.firstItem + kMostPlotListWindows - 1,
                        [family, first = f.firstItem](CommandState& state) { UpdateWindowItem(state, family, first); });
  }
}

namespace {

// Removes the window list's tail from a popup: its separator and the items whose ids lie in
// first_id .. first_id + count - 1.
void RemoveMenuRange(QMenu& popup, int first_id, int count) {
  for (QAction* action : popup.actions()) {
    const int id = MenuItemId(*action);
    if (action->property("qntr_plot_list").toBool() || (id >= first_id && id < first_id + count)) {
      popup.removeAction(action);
      action->deleteLater();
    }
  }
}

// Appends an item whose text is shortened to fit a menu (ShortMenuText).
QAction* AppendMenuText(QMenu& popup, int id, const std::string& text) {
  return AppendMenuItem(popup, id, ShortMenuText(text).c_str());
}

}  // namespace

void RebuildPlotWindowPopup(QMenu& popup) {
  for (int family = 0; family < 3; ++family) {
    const PlotListFamily& f = Family(family);
    if (FindMenuItem(popup, f.addCommand) == nullptr || FindMenuItem(popup, f.addCommand)->parent() != &popup) continue;
    // The tail of before goes: its separator and its items.
    RemoveMenuRange(popup, f.firstItem, kMostPlotListWindows);
    CG2DDraw* plot = ActivePlotView();
    if (plot == nullptr) return;
    const std::vector<MeasuringPlotView*> windows = PlotWindowList(*plot, family);
    if (windows.empty()) return;
    popup.addSeparator()->setProperty("qntr_plot_list", true);
    int id = f.firstItem;
    for (const MeasuringPlotView* window : windows) {
      if (id >= f.firstItem + kMostPlotListWindows) break;
      QAction* item = AppendMenuText(popup, id++, WindowName(*window));
      item->setCheckable(true);
    }
    return;
  }
}

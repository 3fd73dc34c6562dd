/*
 * Swaps popups in the main window's menu bar when an analysis begins and ends. Constant tables
 * describe the menus as flat rows with depths, and one builder turns a table into a QMenu tree.
 * Installing takes three main popups out of the bar, keeps pointers to them in a single
 * program-wide record, and inserts freshly built ones; restoring deletes the built ones and
 * reinserts the kept ones. Both work by position in the bar, so the order of removals and
 * insertions matters. The installed flag makes a repeated install or restore do nothing.
 */
#include "plots/ui/analysis_menus.h"

#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "framework/ui/document_window.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"
#include "plots/dsp_control.h"
#include "plots/plot_cursors.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/cursor_goto_sheet.h"
#include "plots/ui/cursor_trackers.h"
#include "plots/ui/monte_carlo_options_dialog.h"
#include "plots/ui/plot_view.h"
#include "plots/ui/probe_commands.h"
#include "plots/ui/state_variables_dialog.h"

namespace {

// The analysis kind's popup; its title follows the kind.
constexpr MenuTemplateItem kAnalysisKindMenu[] = {
    {0, 0, "&Analysis"},
    {1, kCommandRun, nullptr},
    {1, kCommandLimits, nullptr},
    {1, kCommandStepping, nullptr},
    {1, 0, nullptr},
    {1, kCommandAnalysisWindow, nullptr},
    {1, kCommandNumericOutput, nullptr},
    {1, kCommandStateVariables, nullptr},
    {1, kCommandAnimateOptions, nullptr},
    {1, 0, nullptr},
    {1, kCommandDspParameters, nullptr},
    {1, kCommandReduceDataPoints, nullptr},
    {1, 0, nullptr},
    {1, 0, "&Performance Windows"},
    {2, kCommandAddPerformanceWindow, nullptr},
    {2, kCommandDeletePerformanceWindow, nullptr},
    {1, 0, "3D &Windows"},
    {2, kCommandAdd3DWindow, nullptr},
    {2, kCommandDelete3DWindow, nullptr},
    {1, 0, nullptr},
    {1, kCommandExitAnalysis, nullptr},
};

// A row with a title and deeper rows after it is a submenu, as "&Go To" is for the three rows of
// depth 2 below it. Moving a depth 1 row between them would end the submenu there.
constexpr MenuTemplateItem kScopeMenu[] = {
    {0, 0, "&Scope"},
    {1, kModeScale, nullptr},
    {1, kModeCursor, nullptr},
    {1, 0, nullptr},
    {1, kCommandAutoScale, nullptr},
    {1, kCommandRestoreLimitScales, nullptr},
    {1, kCommandPlotZoomIn, nullptr},
    {1, kCommandPlotZoomOut, nullptr},
    {1, kCommandSameYScales, nullptr},
    {1, 0, nullptr},
    {1, kCommandNormalizeAtCursor, nullptr},
    {1, kCommandAlignCursors, nullptr},
    {1, kCommandKeepCursorsOnSameBranch, nullptr},
    {1, 0, "&Go To"},
    {2, kCommandGotoX, nullptr},
    {2, kCommandGotoY, nullptr},
    {2, kCommandGotoPerformance, nullptr},
    {1, 0, "Cursor &Functions"},
    {2, kCursorNext, nullptr},
    {2, kCursorPeak, nullptr},
    {2, kCursorValley, nullptr},
    {2, kCursorHigh, nullptr},
    {2, kCursorLow, nullptr},
    {2, kCursorInflection, nullptr},
    {2, kCursorGlobalHigh, nullptr},
    {2, kCursorGlobalLow, nullptr},
    {1, 0, "&Tags"},
    {2, kCommandTagLeftCursor, nullptr},
    {2, kCommandTagRightCursor, nullptr},
    {2, kCommandTagHorizontal, nullptr},
    {2, kCommandTagVertical, nullptr},
    {1, 0, "&Trackers"},
    {2, kCommandTrackerCursor, nullptr},
    {2, kCommandTrackerIntercept, nullptr},
    {2, kCommandTrackerMouse, nullptr},
    {1, 0, "&View"},
    {2, kCommandDataPoints, nullptr},
    {2, kCommandRuler, nullptr},
    {2, kCommandTokens, nullptr},
    {2, kCommandXGrid, nullptr},
    {2, kCommandYGrid, nullptr},
    {2, kCommandMinorLogGrids, nullptr},
    {2, kCommandBaseline, nullptr},
    {2, kCommandHorizontalCursor, nullptr},
    {1, 0, nullptr},
    {1, kCommandDeleteAllObjects, nullptr},
    {1, kCommandPlotFont, nullptr},
    {1, kCommandProperties, nullptr},
};

constexpr MenuTemplateItem kMonteCarloMenu[] = {
    {0, 0, "&Monte Carlo"},
    {1, kCommandMonteCarloOptions, nullptr},
    {1, 0, nullptr},
    {1, kCommandAddHistogram, nullptr},
    {1, kCommandDeleteHistograms, nullptr},
};

// Probe mode's popup and each kind's Y and X axis popups.
constexpr MenuTemplateItem kProbeMenu[] = {
    {0, 0, "&Probe"},
    {1, kCommandProbeNewRun, nullptr},
    {1, kCommandAddProbePlot, nullptr},
    {1, kCommandDeleteProbePlots, nullptr},
    {1, kCommandDeleteAllProbePlots, nullptr},
    {1, 0, nullptr},
    {1, kCommandSeparateAnalogDigital, nullptr},
    {1, kCommandOneTrace, nullptr},
    {1, kCommandManyTraces, nullptr},
    {1, kCommandSaveAllProbed, nullptr},
    {1, kCommandSaveVAndIOnly, nullptr},
    {1, 0, "Graph Group"},
    {2, kFirstProbeGraphGroup + 1, nullptr},
    {2, kFirstProbeGraphGroup + 2, nullptr},
    {2, kFirstProbeGraphGroup + 3, nullptr},
    {2, kFirstProbeGraphGroup + 4, nullptr},
    {2, kFirstProbeGraphGroup + 5, nullptr},
    {2, kFirstProbeGraphGroup + 6, nullptr},
    {2, kFirstProbeGraphGroup + 7, nullptr},
    {2, kFirstProbeGraphGroup + 8, nullptr},
    {2, kFirstProbeGraphGroup + 9, nullptr},
    {1, 0, nullptr},
    {1, kCommandExitProbe, nullptr},
};

// The quantity ids run on without a gap through the six axis tables below. Transient takes offsets
// 0 to 10 for Y and 11 to 21 for X, so an X item is its Y counterpart plus 11.
constexpr MenuTemplateItem kProbeTransientYMenu[] = {
    {0, 0, "&Y Axis"},
    {1, kFirstProbeQuantity, nullptr},     {1, kFirstProbeQuantity + 1, nullptr},     {1, kFirstProbeQuantity + 2, nullptr},   {1, kFirstProbeQuantity + 3, nullptr},
    {1, kFirstProbeQuantity + 4, nullptr},      {1, kFirstProbeQuantity + 5, nullptr}, {1, kFirstProbeQuantity + 6, nullptr},    {1, kFirstProbeQuantity + 7, nullptr},
    {1, kFirstProbeQuantity + 8, nullptr},     {1, kFirstProbeQuantity + 9, nullptr},     {1, kFirstProbeQuantity + 10, nullptr},    {1, 0, nullptr},
    {1, kCommandProbeYLinear, nullptr},      {1, kCommandProbeYLog, nullptr},
};
constexpr MenuTemplateItem kProbeTransientXMenu[] = {
    {0, 0, "&X Axis"},
    {1, kFirstProbeQuantity + 11, nullptr},     {1, kFirstProbeQuantity + 12, nullptr},     {1, kFirstProbeQuantity + 13, nullptr},   {1, kFirstProbeQuantity + 14, nullptr},
    {1, kFirstProbeQuantity + 15, nullptr},      {1, kFirstProbeQuantity + 16, nullptr}, {1, kFirstProbeQuantity + 17, nullptr},    {1, kFirstProbeQuantity + 18, nullptr},
    {1, kFirstProbeQuantity + 19, nullptr},     {1, kFirstProbeQuantity + 20, nullptr},     {1, kFirstProbeQuantity + 21, nullptr},    {1, 0, nullptr},
    {1, kCommandProbeXLinear, nullptr},      {1, kCommandProbeXLog, nullptr},
};
// AC continues with offsets 22 to 32 for Y and 33 to 43 for X, each split by a separator into five
// items and six. The two tables keep the same layout, again 11 apart.
constexpr MenuTemplateItem kProbeAcYMenu[] = {
    {0, 0, "&Y Axis"},
    {1, kFirstProbeQuantity + 22, nullptr},     {1, kFirstProbeQuantity + 23, nullptr},       {1, kFirstProbeQuantity + 24, nullptr},    {1, kFirstProbeQuantity + 25, nullptr},
    {1, kFirstProbeQuantity + 26, nullptr},   {1, 0, nullptr},             {1, kFirstProbeQuantity + 27, nullptr}, {1, kFirstProbeQuantity + 28, nullptr},
    {1, kFirstProbeQuantity + 29, nullptr},       {1, kFirstProbeQuantity + 30, nullptr},   {1, kFirstProbeQuantity + 31, nullptr}, {1, kFirstProbeQuantity + 32, nullptr},
    {1, 0, nullptr},           {1, kCommandProbeYLinear, nullptr},        {1, kCommandProbeYLog, nullptr},
};
constexpr MenuTemplateItem kProbeAcXMenu[] = {
    {0, 0, "&X Axis"},
    {1, kFirstProbeQuantity + 33, nullptr},     {1, kFirstProbeQuantity + 34, nullptr},       {1, kFirstProbeQuantity + 35, nullptr},    {1, kFirstProbeQuantity + 36, nullptr},
    {1, kFirstProbeQuantity + 37, nullptr},   {1, 0, nullptr},             {1, kFirstProbeQuantity + 38, nullptr}, {1, kFirstProbeQuantity + 39, nullptr},
    {1, kFirstProbeQuantity + 40, nullptr},       {1, kFirstProbeQuantity + 41, nullptr},   {1, kFirstProbeQuantity + 42, nullptr}, {1, kFirstProbeQuantity + 43, nullptr},
    {1, 0, nullptr},           {1, kCommandProbeXLinear, nullptr},        {1, kCommandProbeXLog, nullptr},
};
// DC has three quantities for each axis: offsets 44 to 46 for Y and 47 to 49 for X.
constexpr MenuTemplateItem kProbeDcYMenu[] = {
    {0, 0, "&Y Axis"}, {1, kFirstProbeQuantity + 44, nullptr}, {1, kFirstProbeQuantity + 45, nullptr}, {1, kFirstProbeQuantity + 46, nullptr},
    {1, 0, nullptr},   {1, kCommandProbeYLinear, nullptr},  {1, kCommandProbeYLog, nullptr},
};
constexpr MenuTemplateItem kProbeDcXMenu[] = {
    {0, 0, "&X Axis"}, {1, kFirstProbeQuantity + 47, nullptr}, {1, kFirstProbeQuantity + 48, nullptr}, {1, kFirstProbeQuantity + 49, nullptr},
    {1, 0, nullptr},   {1, kCommandProbeXLinear, nullptr},  {1, kCommandProbeXLog, nullptr},
};

// Indexed by the analysis kind, in the same order as the axis tables chosen at installation.
constexpr const char* kAnalysisMenuTitles[] = {"&Transient", "&AC", "&DC"};

// Positions of the main menu bar: File, Edit, Component, Windows, Options, Analysis, Design, Help.
constexpr int kComponentPosition = 2;
// This and the next position count in the complete bar, with Component already in its place.
constexpr int kAnalysisPosition = 5;
constexpr int kDesignPosition = 6;
// Where the analysis popups go once the three main popups are out.
constexpr int kAnalysisKindPosition = 4;

// The pointers are QPointers, which turn null when Qt destroys a menu, for instance together with
// its parent window, so a later restore doesn't touch a deleted popup.
struct AnalysisMenuRecord {
  QPointer<QMenu> component, analysis, design;  // the main popups kept while they are out
  QPointer<QMenu> kind, scope, monteCarlo;      // the analysis popups
  // Null unless the installation was for probe mode.
  QPointer<QMenu> probe, probeY, probeX;         // probe mode's popups
  bool installed = false;
};

AnalysisMenuRecord& AnalysisMenuState() {
  // One record serves the whole program, so only one set of analysis menus can be in the bar at a
  // time.
  static AnalysisMenuRecord menus;
  return menus;
}

MdiMainFrame* ProgramMainWindow() {
  // Null when no application object exists; callers must check before they use the bar.
  return UiApplication::Current() != nullptr ? UiApplication::Current()->MainWindow() : nullptr;
}

// A popup from a template whose first row is the popup itself. The items' texts are the main
// window's (its command table's); the template gives the ids, the popups' titles and the
// separators (no id and no text).
QMenu* BuildAnalysisPopup(MdiMainFrame* parent, std::span<const MenuTemplateItem> items, const char* title) {
  // A given title replaces that of the first row, which lets one table serve all three kinds. The
  // main window becomes the parent and so owns the popup.
  auto* popup = new QMenu(QString::fromUtf8(title != nullptr ? title : items.front().text), parent);
  // The chain of menus open at the current row, the outermost first; new items go into the last
  // one.
  std::vector<QMenu*> open{popup};
  for (size_t i = 1; i < items.size(); ++i) {
    const MenuTemplateItem& row = items[i];
    // Cutting the chain to the row's depth closes finished submenus. After "&Go To" the chain has
    // two menus; its rows of depth 2 keep both, and "Cursor &Functions" at depth 1 cuts it back to
    // the popup. Rows after the first therefore need a depth of at least 1, and may go only one
    // level deeper than the row before.
    open.resize(static_cast<size_t>(row.depth));
    // A submenu is recognised by the next row being deeper, not by its id. This must be tested
    // before the separator case, since both have id 0.
    const bool is_popup = i + 1 < items.size() && items[i + 1].depth > row.depth;
    if (is_popup) {
      open.push_back(open.back()->addMenu(QString::fromUtf8(row.text)));
    } else if (row.id == 0) {
      open.back()->addSeparator();
    } else {
      // A text in the table takes precedence over the main window's text for the command.
      AppendMenuItem(*open.back(), row.id, row.text != nullptr ? row.text : parent->CommandItemText(row.id).c_str());
    }
  }
  return popup;
}

QAction* BarActionAt(QMenuBar& bar, int position) {
  const QList<QAction*> actions = bar.actions();
  // Null for a position outside the bar, which the insertion below takes as a request to append.
  return position >= 0 && position < actions.size() ? actions.at(position) : nullptr;
}

// Takes the popup at a position out of the bar; the popup itself stays.
QMenu* TakeBarPopup(QMenuBar& bar, int position) {
  QAction* action = BarActionAt(bar, position);
  // An entry without a menu is left in the bar, and the caller gets null.
  if (action == nullptr || action->menu() == nullptr) return nullptr;
  QMenu* popup = action->menu();
  // In Qt, removing the action from the bar does not delete the menu it belongs to, so the popup
  // can be inserted again later.
  bar.removeAction(action);
  return popup;
}

void InsertBarPopup(QMenuBar& bar, int position, QMenu* popup) {
  // A popup that was never taken out, or is gone by now, is skipped.
  if (popup == nullptr) return;
  // The popup goes in front of whatever holds the position now, and that entry and those after it
  // move one place to the right.
  QAction* before = BarActionAt(bar, position);
  if (before != nullptr) {
    bar.insertMenu(before, popup);
  } else {
    bar.addMenu(popup);
  }
}

}  // namespace

// The spans refer to constant tables with static storage, so callers may keep them.
std::span<const MenuTemplateItem> AnalysisKindMenuTemplate() { return kAnalysisKindMenu; }
std::span<const MenuTemplateItem> ScopeMenuTemplate() { return kScopeMenu; }
std::span<const MenuTemplateItem> MonteCarloMenuTemplate() { return kMonteCarloMenu; }

// A kind outside the range takes the nearest title: -1 gives "&Transient" and 7 gives "&DC".
const char* AnalysisMenuTitle(int kind) { return kAnalysisMenuTitles[std::clamp(kind, 0, 2)]; }

bool AnalysisMenusInstalled() { return AnalysisMenuState().installed; }

// A call while the menus are in changes nothing, even for another kind or probe setting; the old
// set must be restored first.
void InstallAnalysisMenus(int kind, bool probe) {
  AnalysisMenuRecord& menus = AnalysisMenuState();
  MdiMainFrame* main = ProgramMainWindow();
  if (menus.installed || main == nullptr) return;
  QMenuBar& bar = *main->menuBar();
  // Design first, then Analysis and Component: each removal leaves the earlier positions alone.
  menus.design = TakeBarPopup(bar, kDesignPosition);
  menus.analysis = TakeBarPopup(bar, kAnalysisPosition);
  menus.component = TakeBarPopup(bar, kComponentPosition);
  menus.kind = BuildAnalysisPopup(main, kAnalysisKindMenu, AnalysisMenuTitle(kind));
  menus.scope = BuildAnalysisPopup(main, kScopeMenu, nullptr);
  menus.monteCarlo = BuildAnalysisPopup(main, kMonteCarloMenu, nullptr);
  for (QMenu* popup : {menus.kind.data(), menus.scope.data(), menus.monteCarlo.data()}) main->ConnectPopup(*popup);
  // With the three popups out, the bar reads File, Edit, Windows, Options, Help, so position 4 is
  // Help and the new popups land before it. Each insertion pushes Help one place on, which is why
  // the next uses the following position.
  InsertBarPopup(bar, kAnalysisKindPosition, menus.kind);
  InsertBarPopup(bar, kAnalysisKindPosition + 1, menus.scope);
  InsertBarPopup(bar, kAnalysisKindPosition + 2, menus.monteCarlo);
  if (probe) {
    // Both arrays are in the order transient, AC, DC, and the clamped kind picks the same entry
    // from each.
    const std::span<const MenuTemplateItem> y_menus[] = {kProbeTransientYMenu, kProbeAcYMenu, kProbeDcYMenu};
    const std::span<const MenuTemplateItem> x_menus[] = {kProbeTransientXMenu, kProbeAcXMenu, kProbeDcXMenu};
    const size_t k = static_cast<size_t>(std::clamp(kind, 0, 2));
    menus.probe = BuildAnalysisPopup(main, kProbeMenu, nullptr);
    menus.probeY = BuildAnalysisPopup(main, y_menus[k], nullptr);
    menus.probeX = BuildAnalysisPopup(main, x_menus[k], nullptr);
    for (QMenu* popup : {menus.probe.data(), menus.probeY.data(), menus.probeX.data()}) main->ConnectPopup(*popup);
    // Positions 7 to 9 follow the three popups just inserted, so this block must come after them.
    InsertBarPopup(bar, kAnalysisKindPosition + 3, menus.probe);
    InsertBarPopup(bar, kAnalysisKindPosition + 4, menus.probeY);
    InsertBarPopup(bar, kAnalysisKindPosition + 5, menus.probeX);
  }
  menus.installed = true;
}

void RestoreMainMenus() {
  AnalysisMenuRecord& menus = AnalysisMenuState();
  if (!menus.installed) return;
  menus.installed = false;
  // Without probe mode the last three are null and are skipped.
  for (QMenu* popup : {menus.kind.data(), menus.scope.data(), menus.monteCarlo.data(), menus.probe.data(),
                       menus.probeY.data(), menus.probeX.data()}) {
    if (popup == nullptr) continue;
    // The window is looked up for each popup because the popups are to be deleted even when no
    // main window is left.
    if (MdiMainFrame* main = ProgramMainWindow()) main->menuBar()->removeAction(popup->menuAction());
    // Deletion waits for the event loop, so a popup that is still handling an event is not
    // destroyed under it.
    popup->deleteLater();
  }
  MdiMainFrame* main = ProgramMainWindow();
  if (main == nullptr) return;
  QMenuBar& bar = *main->menuBar();
  // Insertion runs from left to right, the reverse of the removal. Component at 2 moves Help from
  // 4 to 5, Analysis at 5 goes before it and moves it to 6, and Design at 6 restores the full
  // order. Another order would put the popups in the wrong places.
  InsertBarPopup(bar, kComponentPosition, menus.component);
  InsertBarPopup(bar, kAnalysisPosition, menus.analysis);
  InsertBarPopup(bar, kDesignPosition, menus.design);
  // The bar shows these again, so the record lets go of them; the next installation takes them out
  // anew.
  menus.component = menus.analysis = menus.design = nullptr;
  // An installation without probe mode doesn't assign these three, so they are cleared here rather
  // than left pointing at menus that await deletion.
  menus.probe = menus.probeY = menus.probeX = nullptr;
}

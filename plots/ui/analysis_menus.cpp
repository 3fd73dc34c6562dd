#include "plots/ui/analysis_menus.h"

#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"

namespace {

// The analysis kind's popup; its title follows the kind.
constexpr MenuTemplateItem kAnalysisKindMenu[] = {
    {0, 0, "&Analysis"},
    {1, 16063, "&Run\tF2"},
    {1, 16064, "&Limits...\tF9"},
    {1, 18100, "&Stepping...\tF11"},
    {1, 0, nullptr},
    {1, 17141, "Analysis Window\tF4"},
    {1, 17140, "&Numeric Output\tF5"},
    {1, 5400, "State &Variables Editor...\tF12"},
    {1, 17171, "Animate Options..."},
    {1, 0, nullptr},
    {1, 17142, "&DSP Parameters..."},
    {1, 18700, "R&educe Data Points..."},
    {1, 0, nullptr},
    {1, 0, "&Performance Windows"},
    {2, 14570, "&Add Performance Window..."},
    {2, 14572, "&Delete Performance Window..."},
    {1, 0, "3D &Windows"},
    {2, 14600, "&Add 3D Window..."},
    {2, 14602, "&Delete 3D Window..."},
    {1, 0, nullptr},
    {1, 17215, "E&xit Analysis\tF3"},
};

constexpr MenuTemplateItem kScopeMenu[] = {
    {0, 0, "&Scope"},
    {1, 17571, "&Scale\tF7"},
    {1, 17572, "&Cursor\tF8"},
    {1, 0, nullptr},
    {1, 17167, "&Auto Scale\tF6"},
    {1, 17632, "Restore Limit Scales\tCtrl+Home"},
    {1, 17504, "Zoom-In\tCtrl+Num+"},
    {1, 17505, "Zoom-Out\tCtrl+Num-"},
    {1, 17189, "Same Y Scales"},
    {1, 0, nullptr},
    {1, 17268, "&Normalize At Cursor\tCtrl+N"},
    {1, 17188, "Align Cursors"},
    {1, 17193, "Keep Cursors on Same Branch"},
    {1, 0, "&Go To"},
    {2, 17182, "Go to &X...\tShift+Ctrl+X"},
    {2, 17183, "Go to &Y...\tShift+Ctrl+Y"},
    {2, 17190, "Go to &Performance..."},
    {1, 0, "Cursor &Functions"},
    {2, 18670, "&Next"},
    {2, 18671, "&Peak"},
    {2, 18672, "&Valley"},
    {2, 18673, "&High"},
    {2, 18674, "&Low"},
    {2, 18675, "&Inflection"},
    {2, 18676, "&Global High"},
    {2, 18677, "Global L&ow"},
    {1, 0, "&Tags"},
    {2, 17184, "Tag &Left Cursor\tCtrl+L"},
    {2, 17185, "Tag &Right Cursor\tCtrl+R"},
    {2, 17186, "Tag &Horizontal\tShift+Ctrl+H"},
    {2, 17187, "Tag &Vertical\tShift+Ctrl+V"},
    {1, 0, "&Trackers"},
    {2, 16500, "&Cursor\tCtrl+Shift+C"},
    {2, 16501, "&Intercept\tCtrl+I"},
    {2, 16502, "&Mouse\tCtrl+M"},
    {1, 0, "&View"},
    {2, 18400, "&Data Points"},
    {2, 18401, "&Ruler"},
    {2, 18402, "&Tokens"},
    {2, 18403, "&Horizontal Axis Grids"},
    {2, 18404, "&Vertical Axis Grids"},
    {2, 18405, "&Minor Log Grids"},
    {2, 18406, "&Baseline"},
    {2, 18047, "Horizontal &Cursor"},
    {1, 0, nullptr},
    {1, 17166, "Delete All Objects"},
    {1, 17452, "&Font..."},
    {1, 15678, "&Properties...\tF10"},
};

constexpr MenuTemplateItem kMonteCarloMenu[] = {
    {0, 0, "&Monte Carlo"},
    {1, 17145, "&Options..."},
    {1, 0, nullptr},
    {1, 17144, "&Add Histogram..."},
    {1, 17181, "&Delete Histograms..."},
};

// Probe mode's popup and each kind's Y and X axis popups.
constexpr MenuTemplateItem kProbeMenu[] = {
    {0, 0, "&Probe"},
    {1, 16000, "&New Run\tF2"},
    {1, 16082, "&Add Plot"},
    {1, 16081, "Delete Plots..."},
    {1, 16002, "Delete All Plots\tCtrl+F9"},
    {1, 0, nullptr},
    {1, 16003, "Separate Analog and Digital"},
    {1, 16004, "One Trace"},
    {1, 16005, "Many Traces"},
    {1, 16006, "Save All"},
    {1, 16007, "Save V and I Only"},
    {1, 0, "Graph Group"},
    {2, 16071, "1"},
    {2, 16072, "2"},
    {2, 16073, "3"},
    {2, 16074, "4"},
    {2, 16075, "5"},
    {2, 16076, "6"},
    {2, 16077, "7"},
    {2, 16078, "8"},
    {2, 16079, "9"},
    {1, 0, nullptr},
    {1, 17143, "E&xit Probe\tF3"},
};

constexpr MenuTemplateItem kProbeTransientYMenu[] = {
    {0, 0, "&Y Axis"},
    {1, 16008, "Voltage"},     {1, 16009, "Current"},     {1, 16010, "Power"},   {1, 16011, "Resistance"},
    {1, 16012, "Charge"},      {1, 16013, "Capacitance"}, {1, 16014, "Flux"},    {1, 16015, "Inductance"},
    {1, 16016, "B Field"},     {1, 16017, "H Field"},     {1, 16018, "Time"},    {1, 0, nullptr},
    {1, 16058, "Linear"},      {1, 16059, "Log"},
};
constexpr MenuTemplateItem kProbeTransientXMenu[] = {
    {0, 0, "&X Axis"},
    {1, 16019, "Voltage"},     {1, 16020, "Current"},     {1, 16021, "Power"},   {1, 16022, "Resistance"},
    {1, 16023, "Charge"},      {1, 16024, "Capacitance"}, {1, 16025, "Flux"},    {1, 16026, "Inductance"},
    {1, 16027, "B Field"},     {1, 16028, "H Field"},     {1, 16029, "Time"},    {1, 0, nullptr},
    {1, 16060, "Linear"},      {1, 16061, "Log"},
};
constexpr MenuTemplateItem kProbeAcYMenu[] = {
    {0, 0, "&Y Axis"},
    {1, 16030, "Voltage"},     {1, 16031, "Current"},       {1, 16032, "Inoise"},    {1, 16033, "Onoise"},
    {1, 16034, "Frequency"},   {1, 0, nullptr},             {1, 16035, "Magnitude"}, {1, 16036, "Magnitude(dB)"},
    {1, 16037, "Phase"},       {1, 16038, "Group Delay"},   {1, 16039, "Real Part"}, {1, 16040, "Imag Part"},
    {1, 0, nullptr},           {1, 16058, "Linear"},        {1, 16059, "Log"},
};
constexpr MenuTemplateItem kProbeAcXMenu[] = {
    {0, 0, "&X Axis"},
    {1, 16041, "Voltage"},     {1, 16042, "Current"},       {1, 16043, "Inoise"},    {1, 16044, "Onoise"},
    {1, 16045, "Frequency"},   {1, 0, nullptr},             {1, 16046, "Magnitude"}, {1, 16047, "Magnitude(dB)"},
    {1, 16048, "Phase"},       {1, 16049, "Group Delay"},   {1, 16050, "Real Part"}, {1, 16051, "Imag Part"},
    {1, 0, nullptr},           {1, 16060, "Linear"},        {1, 16061, "Log"},
};
constexpr MenuTemplateItem kProbeDcYMenu[] = {
    {0, 0, "&Y Axis"}, {1, 16052, "Voltage"}, {1, 16053, "Current"}, {1, 16054, "Power"},
    {1, 0, nullptr},   {1, 16058, "Linear"},  {1, 16059, "Log"},
};
constexpr MenuTemplateItem kProbeDcXMenu[] = {
    {0, 0, "&X Axis"}, {1, 16055, "Voltage"}, {1, 16056, "Current"}, {1, 16057, "Power"},
    {1, 0, nullptr},   {1, 16060, "Linear"},  {1, 16061, "Log"},
};

constexpr const char* kAnalysisMenuTitles[] = {"&Transient", "&AC", "&DC"};

// Positions of the main menu bar: File, Edit, Component, Windows, Options, Analysis, Design, Help.
constexpr int kComponentPosition = 2;
constexpr int kAnalysisPosition = 5;
constexpr int kDesignPosition = 6;
// Where the analysis popups go once the three main popups are out.
constexpr int kAnalysisKindPosition = 4;

struct AnalysisMenuRecord {
  QPointer<QMenu> component, analysis, design;  // the main popups kept while they are out
  QPointer<QMenu> kind, scope, monteCarlo;      // the analysis popups
  QPointer<QMenu> probe, probeY, probeX;         // probe mode's popups
  bool installed = false;
};

AnalysisMenuRecord& AnalysisMenuState() {
  static AnalysisMenuRecord menus;
  return menus;
}

MdiMainFrame* ProgramMainWindow() {
  return UiApplication::Current() != nullptr ? UiApplication::Current()->MainWindow() : nullptr;
}

// A popup from a template whose first row is the popup itself.
QMenu* BuildAnalysisPopup(QWidget* parent, std::span<const MenuTemplateItem> items, const char* title) {
  auto* popup = new QMenu(QString::fromUtf8(title != nullptr ? title : items.front().text), parent);
  std::vector<QMenu*> open{popup};
  for (size_t i = 1; i < items.size(); ++i) {
    const MenuTemplateItem& row = items[i];
    open.resize(static_cast<size_t>(row.depth));
    const bool is_popup = i + 1 < items.size() && items[i + 1].depth > row.depth;
    if (is_popup) {
      open.push_back(open.back()->addMenu(QString::fromUtf8(row.text)));
    } else if (row.text == nullptr) {
      open.back()->addSeparator();
    } else {
      AppendMenuItem(*open.back(), row.id, row.text);
    }
  }
  return popup;
}

QAction* BarActionAt(QMenuBar& bar, int position) {
  const QList<QAction*> actions = bar.actions();
  return position >= 0 && position < actions.size() ? actions.at(position) : nullptr;
}

// Takes the popup at a position out of the bar; the popup itself stays.
QMenu* TakeBarPopup(QMenuBar& bar, int position) {
  QAction* action = BarActionAt(bar, position);
  if (action == nullptr || action->menu() == nullptr) return nullptr;
  QMenu* popup = action->menu();
  bar.removeAction(action);
  return popup;
}

void InsertBarPopup(QMenuBar& bar, int position, QMenu* popup) {
  if (popup == nullptr) return;
  QAction* before = BarActionAt(bar, position);
  if (before != nullptr) {
    bar.insertMenu(before, popup);
  } else {
    bar.addMenu(popup);
  }
}

}  // namespace

std::span<const MenuTemplateItem> AnalysisKindMenuTemplate() { return kAnalysisKindMenu; }
std::span<const MenuTemplateItem> ScopeMenuTemplate() { return kScopeMenu; }
std::span<const MenuTemplateItem> MonteCarloMenuTemplate() { return kMonteCarloMenu; }

const char* AnalysisMenuTitle(int kind) { return kAnalysisMenuTitles[std::clamp(kind, 0, 2)]; }

bool AnalysisMenusInstalled() { return AnalysisMenuState().installed; }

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
  InsertBarPopup(bar, kAnalysisKindPosition, menus.kind);
  InsertBarPopup(bar, kAnalysisKindPosition + 1, menus.scope);
  InsertBarPopup(bar, kAnalysisKindPosition + 2, menus.monteCarlo);
  if (probe) {
    const std::span<const MenuTemplateItem> y_menus[] = {kProbeTransientYMenu, kProbeAcYMenu, kProbeDcYMenu};
    const std::span<const MenuTemplateItem> x_menus[] = {kProbeTransientXMenu, kProbeAcXMenu, kProbeDcXMenu};
    const size_t k = static_cast<size_t>(std::clamp(kind, 0, 2));
    menus.probe = BuildAnalysisPopup(main, kProbeMenu, nullptr);
    menus.probeY = BuildAnalysisPopup(main, y_menus[k], nullptr);
    menus.probeX = BuildAnalysisPopup(main, x_menus[k], nullptr);
    for (QMenu* popup : {menus.probe.data(), menus.probeY.data(), menus.probeX.data()}) main->ConnectPopup(*popup);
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
  for (QMenu* popup : {menus.kind.data(), menus.scope.data(), menus.monteCarlo.data(), menus.probe.data(),
                       menus.probeY.data(), menus.probeX.data()}) {
    if (popup == nullptr) continue;
    if (MdiMainFrame* main = ProgramMainWindow()) main->menuBar()->removeAction(popup->menuAction());
    popup->deleteLater();
  }
  MdiMainFrame* main = ProgramMainWindow();
  if (main == nullptr) return;
  QMenuBar& bar = *main->menuBar();
  InsertBarPopup(bar, kComponentPosition, menus.component);
  InsertBarPopup(bar, kAnalysisPosition, menus.analysis);
  InsertBarPopup(bar, kDesignPosition, menus.design);
  menus.component = menus.analysis = menus.design = nullptr;
  menus.probe = menus.probeY = menus.probeX = nullptr;
}

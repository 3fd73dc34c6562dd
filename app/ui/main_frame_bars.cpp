// The main frame's status bar and main tool bars.
#include <algorithm>
#include <ctime>
#include <tuple>

#include <QAction>
#include <QMdiArea>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include "app/bar_layout.h"
#include "app/preferences_settings.h"
#include "app/startup_state.h"
#include "framework/ui/button_glyphs.h"
#include "framework/ui/draw_tool_bar.h"
#include "app/component_palettes.h"
#include "app/ui/component_palette.h"
#include "app/ui/command_ids.h"
#include "app/ui/command_table.h"
#include "app/ui/main_frame.h"
#include "app/ui/main_status_bar.h"
#include "filter/ui/filter_sheet.h"
#include "app/ui/tool_bar2.h"
#include "core/string_table.h"
#include "engine/analysis_runs.h"
#include "framework/ui/document_window.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/mdi_child_frame.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/view_widget.h"
#include "plots/open_analysis.h"
#include "plots/ui/limits_dialog.h"

namespace {

// Builds and drives the main window's status bar, main tool bars and component palettes, and maps
// the commands that toggle them. Status texts go to the message pane or the mode pane, and both
// paths write nothing while StatusBarShown is false. CreateToolBars makes the bars and reads the
// saved visibility, then UpdateToolBarButtons combines the button records with those settings to
// decide what shows. LoadBarState needs the bars to exist, since it only moves them back to their
// saved places; SaveBarState writes the entries it reads. A bar's visibility setting is kept apart
// from whether its widget is on screen.
constexpr int kStringWait = 17888;
constexpr int kStatusMessageLimit = 200;
constexpr const char* kMainBarTitles[kMainBarCount] = {"File", "Edit", "Component", "Windows", "Options", "Analysis"};
constexpr const char* kCommandProperty = "command";

Qt::ToolBarArea AreaOfSide(DockSide side) {
  switch (side) {
    case DockSide::bottom: return Qt::BottomToolBarArea;
    case DockSide::left: return Qt::LeftToolBarArea;
    case DockSide::right: return Qt::RightToolBarArea;
    default: return Qt::TopToolBarArea;
  }
}

Qt::DockWidgetArea DockAreaOfSide(DockSide side) {
  switch (side) {
    case DockSide::bottom: return Qt::BottomDockWidgetArea;
    case DockSide::left: return Qt::LeftDockWidgetArea;
    case DockSide::right: return Qt::RightDockWidgetArea;
    default: return Qt::TopDockWidgetArea;
  }
}

DockSide SideOfDockArea(Qt::DockWidgetArea area) {
  switch (area) {
    case Qt::BottomDockWidgetArea: return DockSide::bottom;
    case Qt::LeftDockWidgetArea: return DockSide::left;
    case Qt::RightDockWidgetArea: return DockSide::right;
    default: return DockSide::top;
  }
}

// The reverse of AreaOfSide. Areas without a case of their own, Qt::NoToolBarArea among them, come
// back as top, so a bar that is not docked still gets a valid side in the saved layout.
DockSide SideOfArea(Qt::ToolBarArea area) {
  switch (area) {
    case Qt::BottomToolBarArea: return DockSide::bottom;
    case Qt::LeftToolBarArea: return DockSide::left;
    case Qt::RightToolBarArea: return DockSide::right;
    default: return DockSide::top;
  }
}

// The bar's command of an action; 0 for a separator.
int ActionCommand(const QAction* action) { return action->property(kCommandProperty).toInt(); }

}  // namespace

void CMainFrame::MapBarCommands() {
  MapCommand(kStatusBarId, [this](int) { ToggleStatusBar(); });
  MapUpdate(kStatusBarId, [](CommandState& state) {
    state.Enable(true);
    state.SetCheck(StatusBarShown ? 1 : 0);
  });
  MapUpdate(kPaneClock, [](CommandState& state) { state.Enable(true); });
  MapCommand(kCommandMainToolBar, [this](int) { ToggleMainToolBars(); });
  MapUpdate(kCommandMainToolBar, [this](CommandState& state) {
    bool any = false;
    // The check mark follows the stored settings, not the widgets, by the same test as
    // ToggleMainToolBars, so a checked item means that the next toggle hides the bars.
    for (int bar = 0; bar < kMainBarCount; ++bar) any = any || (MainBar(bar) != nullptr && BarVisibleSetting(bar) != 0);
    state.Enable(true);
    state.SetCheck(any ? 1 : 0);
  });
  // The range is inclusive at both ends, hence the - 1. Subtracting the first id turns a command
  // into a palette index from 0 to kPaletteCount - 1.
  MapCommandRange(kFirstPaletteCommand, kFirstPaletteCommand + kPaletteCount - 1,
                  [this](int id) { TogglePalette(id - kFirstPaletteCommand); });
  MapUpdateRange(kFirstPaletteCommand, kFirstPaletteCommand + kPaletteCount - 1, [this](CommandState& state) {
    const int index = state.id - kFirstPaletteCommand;
    const CComponentToolBar* palette = Palette(index);
    state.SetText(PaletteMenuText(index));
    state.SetCheck(palette != nullptr && palette->isVisible() ? 1 : 0);
    // A palette can be toggled only if it holds at least one component and OpenAnalysisKind()
    // gives -1.
    state.Enable(palette != nullptr && palette->count() > 0 && OpenAnalysisKind() == -1);
  });
}

// ---- Status bar.

bool CMainFrame::CreateStatusBar(bool visible) {
  status_bar_ = new CMyStatusBar(this);
  // The font preference first: the panes are sized in the bar's font.
  status_bar_->ApplyFont(Preferences().default_elements[kStatusBarTextElement]);
  setStatusBar(status_bar_);
  // The order matters from here on: SetStatusPanes creates the panes that the clock and mode texts
  // are written to, and StatusBarShown has to be set before those texts, because their writers
  // return early while it is false.
  status_bar_->setVisible(visible);
  if (!SetStatusPanes()) return false;
  SetClockTimer();
  StatusBarShown = visible;
  StatusClockTimer();
  ShowModeText();
  return true;
}

// The set of panes depends on whether a progress control exists and on the two show_ flags, so
// this has to run again after any of them changes. BeginProgress and EndProgress do so, and then
// refill the clock pane.
bool CMainFrame::SetStatusPanes() {
  if (status_bar_ == nullptr) return false;
  return status_bar_->SetIndicators(
      StatusPaneIds(status_bar_->ProgressControl() != nullptr, show_coordinates, show_clock));
}

std::string CMainFrame::CommandItemText(int id) const {
  const CommandRow* row = FindCommandRow(id);
  return row != nullptr && row->menu_text != nullptr ? CommandMenuText(*row) : std::string();
}

// Returns the prompt id shown before, or -1 without a status bar. The text is written only when
// the id changes; SetStatusText resets prompt_id to -1, so the same prompt is written again after
// a free text has replaced it.
int CMainFrame::SetStatusPrompt(int id) {
  if (status_bar_ == nullptr) return -1;
  const int previous = status_bar_->prompt_id;
  if (!StatusBarShown) return previous;
  if (id != status_bar_->prompt_id) {
    status_bar_->SetPaneText(status_bar_->PaneIndex(kPaneMessage), GetCommandPrompt(id));
    status_bar_->prompt_id = id;
  }
  return previous;
}

void CMainFrame::SetStatusText(const std::string& text, bool repaint_now) {
  if (status_bar_ == nullptr || !StatusBarShown) return;
  // Only the first line fits the pane: "Run 1\nStep 2" shows as "Run 1". Without a line break
  // find_first_of gives npos, and substr then keeps the whole text.
  status_bar_->SetPaneText(status_bar_->PaneIndex(kPaneMessage), text.substr(0, text.find_first_of("\r\n")));
  status_bar_->prompt_id = -1;
  if (repaint_now) status_bar_->repaint();
}

std::string CMainFrame::GetStatusText() const {
  if (status_bar_ == nullptr || !StatusBarShown) return {};
  return status_bar_->PaneText(status_bar_->PaneIndex(kPaneMessage));
}

// Chooses the mode text by priority: the operating point display first, then the active child
// window. With neither, or with a window that has no view, the text stays empty and SetModeText
// clears the pane.
void CMainFrame::ShowModeText() {
  if (status_bar_ == nullptr || !StatusBarShown) return;
  std::string text;
  if (dc_operating_point_display) {
    text = "DC Operating point";
  } else if (auto* frame = dynamic_cast<CMDIFrame*>(ActiveChildFrame())) {
    if (frame->kind == kWindowPlot2D && EngineRunInProgress()) {
      // This cannot loop with ShowStatusMessage, which calls back here only for id -1. The return
      // keeps SetModeText below from overwriting the message with an empty text.
      ShowStatusMessage(kStringWait);
      return;
    }
    if (frame->kind == kWindowModelLibrary) {
      text = "Edit";
    } else if (frame->view != nullptr) {
      text = ModeTextOfCommand(frame->view->mode);
    }
  }
  SetModeText(text);
}

// Returns the message id shown before, so that a caller can put it back later. SetModeText leaves
// -1 as the id, and passing -1 here brings the mode text back, so a saved -1 restores correctly
// too.
int CMainFrame::ShowStatusMessage(int id) {
  if (status_bar_ == nullptr) return -1;
  const int previous = status_bar_->message_id;
  if (id == -1) {
    ShowModeText();
  } else if (id != status_bar_->message_id && StatusBarShown) {
    SetPaneTextFit(status_bar_->PaneIndex(kPaneMode), StringText(id).substr(0, kStatusMessageLimit));
    status_bar_->message_id = id;
  }
  return previous;
}

int CMainFrame::SetModeText(const std::string& text) {
  if (status_bar_ == nullptr) return -1;
  const int previous = status_bar_->message_id;
  if (!StatusBarShown) return previous;
  SetPaneTextFit(status_bar_->PaneIndex(kPaneMode), text);
  // With the id cleared, the next ShowStatusMessage writes its text even if it is the message that
  // was shown before this mode text.
  status_bar_->message_id = -1;
  status_bar_->repaint();
  return previous;
}

void CMainFrame::SetPaneTextFit(int index, const std::string& text) {
  if (status_bar_ == nullptr || !StatusBarShown) return;
  // The pane is fitted to the new text before the text is set. An index therefore has to belong to
  // the current set of panes, which is why callers ask PaneIndex each time instead of keeping the
  // number.
  status_bar_->FitPaneToText(index, text);
  status_bar_->SetPaneText(index, text);
}

void CMainFrame::ToggleStatusBar() {
  if (status_bar_ == nullptr) return;
  // The flag changes before ShowModeText runs. On showing, the mode pane is thereby brought up to
  // date, since changes made while the bar was hidden were dropped; on hiding, that call returns
  // at once.
  StatusBarShown = !StatusBarShown;
  status_bar_->setVisible(StatusBarShown);
  // The Analysis Limits dialog's hint bar comes and goes with the status bar.
  for (CLimitDlg* limits : findChildren<CLimitDlg*>()) limits->ShowHintBar();
  ShowModeText();
}

// Brings the timer in line with show_clock and may be called repeatedly. The timer is created
// once, as a child of the frame that Qt deletes with it, and is only stopped when the clock goes
// off. A running timer is not started again, as that would restart its period.
void CMainFrame::SetClockTimer() {
  if (show_clock) {
    if (clock_timer_ == nullptr) {
      clock_timer_ = new QTimer(this);
      connect(clock_timer_, &QTimer::timeout, this, [this] { StatusClockTimer(); });
    }
    if (!clock_timer_->isActive()) clock_timer_->start(kClockPeriodMs);
  } else if (clock_timer_ != nullptr) {
    clock_timer_->stop();
  }
}

void CMainFrame::StatusClockTimer() {
  if (!show_clock || status_bar_ == nullptr) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  SetPaneTextFit(status_bar_->PaneIndex(kPaneClock), ClockText(local.tm_hour, local.tm_min));
}

namespace {

// Sets the indicator's value without the synchronous repaint QProgressBar makes whenever its
// percentage changes: the bar is painted with the next pass of the event loop, which a run makes
// a few tens of times a second. A series of short runs (stepping, Monte Carlo) resets and fills
// the bar at each run, which would otherwise paint the window twice a run.
void SetProgressValueDeferred(QProgressBar& bar, int value) {
  if (bar.value() == value) return;
  // The former state is put back instead of plain true, so a bar whose updates were already off
  // stays that way. The update() has to come after that, because Qt ignores it while updates are
  // disabled.
  const bool enabled = bar.updatesEnabled();
  bar.setUpdatesEnabled(false);
  bar.setValue(value);
  bar.setUpdatesEnabled(enabled);
  bar.update();
}

}  // namespace

// Starts the indicator at 0 for positions from 0 to count. The control is created only if none is
// left from an earlier run; the panes are then rebuilt to make room for it, which is why the clock
// text is written again.
void CMainFrame::BeginProgress(int count) {
  if (status_bar_ == nullptr || !StatusBarShown) return;
  if (status_bar_->ProgressControl() == nullptr) {
    status_bar_->CreateProgress();
    SetStatusPanes();
    StatusClockTimer();
  }
  progress_.SetRange(0, count);
  QProgressBar& bar = *status_bar_->ProgressControl();
  // An unchanged range is not set again, which spares the bar needless work when runs of the same
  // length follow each other.
  if (bar.minimum() != 0 || bar.maximum() != count) bar.setRange(0, count);
  SetProgressValueDeferred(bar, 0);
}

void CMainFrame::SetProgressPos(int pos, bool repaint_now) {
  if (status_bar_ == nullptr || !StatusBarShown || status_bar_->ProgressControl() == nullptr) return;
  // An empty result means there is no new percentage to show, so neither the bar nor the text is
  // touched. Otherwise the bar gets the position clamped to the range: with a range of 0 to 50, a
  // position of 60 is drawn as 50.
  const std::optional<int> percent = progress_.SetPos(pos);
  if (!percent) return;
  SetProgressValueDeferred(*status_bar_->ProgressControl(), std::clamp(pos, progress_.lower(), progress_.upper()));
  status_bar_->SetPaneText(status_bar_->PaneIndex(kPanePercentage), std::to_string(*percent) + "%");
  if (repaint_now) status_bar_->repaint();
}

// Unlike BeginProgress, this does not ask whether the status bar is shown, so an indicator is also
// removed if the user hid the bar during the run.
void CMainFrame::EndProgress() {
  if (status_bar_ == nullptr || status_bar_->ProgressControl() == nullptr) return;
  status_bar_->DestroyProgress();
  SetStatusPanes();
  StatusClockTimer();
}

// ---- Main tool bars.

bool CMainFrame::CreateToolBars() {
  const QColor ink = palette().color(QPalette::WindowText);
  const std::vector<ButtonRecord>& records = MainButtonRecords();
  for (int bar = 0; bar < kMainBarCount; ++bar) {
    auto* tool_bar = new CToolBar2(QString::fromUtf8(kMainBarTitles[bar]), *this);
    tool_bar->setObjectName(QStringLiteral("Tool-Bar%1").arg(bar));
    // The control id carries the bar's number: DockMainBars, SaveBarState and LoadBarState
    // subtract kFirstMainBarId to get back to it.
    SetControlId(*tool_bar, kFirstMainBarId + bar);
    tool_bar->setIconSize(QSize(16, 15));
    for (const ButtonRecord& record : records) {
      if (record.group != bar) continue;
      const int command = record.command;
      QAction* action = tool_bar->AddCommandButton(command, ink);
      // The command is stored on the action itself, so that later passes over a bar's actions can
      // match them to button records and command states. Separators get 0.
      action->setProperty(kCommandProperty, command);
      if ((ToolButton(record.row).flags & kButtonSeparatorAfter) != 0) {
        tool_bar->addSeparator()->setProperty(kCommandProperty, 0);
      }
    }
    main_bars_[static_cast<size_t>(bar)] = tool_bar;
    // Bars start out as wanted, so one without an entry in the saved layout is shown.
    bar_visible_[static_cast<size_t>(bar)] = 1;
  }
  for (int index = 0; index < kPaletteCount; ++index) {
    auto* palette = new CComponentToolBar(*this, index);
    addDockWidget(Qt::TopDockWidgetArea, palette);
    palette->hide();
    palettes_[static_cast<size_t>(index)] = palette;
  }
  // The saved layout may hide a bar; its entry's visible value is the user's choice. A palette
  // without a saved entry is placed when it first shows.
  std::array<bool, kPaletteCount> palette_saved{};
  // Only the visibility is taken from the saved layout here. The two id ranges are tested
  // separately, and an entry that falls in neither is ignored.
  for (const BarLayoutEntry& entry : CDockState2::LoadState(BarLayoutProfilePath()).bars) {
    const int bar = entry.bar_id - kFirstMainBarId;
    if (bar >= 0 && bar < kMainBarCount) bar_visible_[static_cast<size_t>(bar)] = entry.visible;
    const int palette = entry.bar_id - kFirstPaletteBarId;
    if (palette >= 0 && palette < kPaletteCount) {
      palettes_[static_cast<size_t>(palette)]->visible_setting = entry.visible;
      palette_saved[static_cast<size_t>(palette)] = true;
    }
  }
  // A palette without a saved entry floats, hidden, until its first showing places it.
  for (size_t k = 0; k < palette_saved.size(); ++k) {
    palette_unplaced_[k] = !palette_saved[k];
    if (palette_unplaced_[k]) palettes_[k]->setFloating(true);
  }
  // Runs after the saved settings are read, because it can only turn a setting off, not on.
  // DockMainBars comes last and shows the bars by the settings as they stand then.
  UpdateToolBarButtons(false);
  DockMainBars();
  return true;
}

// Applies the records' visible flags to the buttons, then works out separators and whole bars from
// the result. With relayout, an idle pass is run at once through the application object, if there
// is one.
void CMainFrame::UpdateToolBarButtons(bool relayout) {
  std::array<bool, kMainBarCount> has_visible{};
  for (const ButtonRecord& record : MainButtonRecords()) {
    if (record.group < 0 || record.group >= kMainBarCount || record.row == -1) continue;
    if ((ToolButton(record.row).flags & kButtonOnMainBar) == 0) continue;
    QToolBar* bar = MainBar(record.group);
    if (bar == nullptr) continue;
    for (QAction* action : bar->actions()) {
      if (ActionCommand(action) == record.command) action->setVisible(record.visible != 0);
    }
    if (record.visible != 0) has_visible[static_cast<size_t>(record.group)] = true;
  }
  ShowModeText();
  for (int bar = 0; bar < kMainBarCount; ++bar) {
    QToolBar* tool_bar = MainBar(bar);
    if (tool_bar == nullptr) continue;
    // A separator shows when a visible button lies somewhere to its right.
    bool button_to_right = false;
    // The actions are walked from right to left so that one flag is enough. With buttons A,
    // separator, B and B hidden, the separator is reached before any visible button and is hidden,
    // so the bar does not end in a stray line.
    const QList<QAction*> actions = tool_bar->actions();
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
      if ((*it)->isSeparator()) {
        (*it)->setVisible(button_to_right);
      } else if ((*it)->isVisible()) {
        button_to_right = true;
      }
    }
    // A reference, so the result is stored: a bar stays on only if it was on and has at least one
    // visible button. A bar with setting 1 and no visible button drops to 0 and stays there until
    // something sets it again.
    int& setting = BarVisibleSetting(bar);
    setting = setting != 0 && has_visible[static_cast<size_t>(bar)] ? 1 : 0;
    tool_bar->setVisible(setting != 0);
  }
  if (relayout) {
    if (UiApplication* app = UiApplication::Current()) app->OnIdle(-1);
  }
}

// Gives the component buttons a fresh icon and name. Other commands are skipped by the range test,
// as are separators with their command of 0.
void CMainFrame::RebuildToolBarBitmaps() {
  const QColor ink = palette().color(QPalette::WindowText);
  for (QToolBar* bar : main_bars_) {
    if (bar == nullptr) continue;
    for (QAction* action : bar->actions()) {
      const int command = ActionCommand(action);
      if (command < kFirstComponentButtonCommand || command >= kFirstComponentButtonCommand + kComponentButtonCount) {
        continue;
      }
      action->setIcon(ButtonIcon(command, ink));
      action->setToolTip(QString::fromStdString(ToolTipText(command)));
      action->setText(QString::fromStdString(ToolTipText(command)));
    }
  }
}

void CMainFrame::DockMainBars() {
  for (QToolBar* bar : main_bars_) {
    if (bar == nullptr) continue;
    // Each bar is taken out and added again in index order, which lines them up along the top.
    // removeToolBar also hides the bar, so its visibility has to be set afterwards.
    removeToolBar(bar);
    addToolBar(Qt::TopToolBarArea, bar);
    bar->setVisible(BarVisibleSetting(ControlIdOf(*bar) - kFirstMainBarId) != 0);
  }
}

// If at least one bar is wanted, all are switched off; otherwise all are switched on. With
// settings 1, 0, 0, 0, 0, 0 the first call hides the one bar and the second asks for all six.
void CMainFrame::ToggleMainToolBars() {
  bool any = false;
  for (int bar = 0; bar < kMainBarCount; ++bar) any = any || (MainBar(bar) != nullptr && BarVisibleSetting(bar) != 0);
  for (int bar = 0; bar < kMainBarCount; ++bar) BarVisibleSetting(bar) = any ? 0 : 1;
  if (any) {
    for (QToolBar* bar : main_bars_) {
      if (bar != nullptr) bar->hide();
    }
  } else {
    // The settings have to be 1 before this call, which then drops the bars without visible
    // buttons back to 0.
    UpdateToolBarButtons(true);
  }
}

void CMainFrame::SaveBarState() {
  // Without main bars (a batch run, a start that failed) the saved layout stays as it is.
  if (FatalStartupFlag != 0 || main_bars_[0] == nullptr) return;
  CDockState2 layout;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    layout.screen_width = screen->size().width();
    layout.screen_height = screen->size().height();
  }
  // Bars are saved row by row from each edge, left to right within a row, so that a load
  // rebuilds the rows in the same order.
  for (QToolBar* bar : main_bars_) {
    if (bar == nullptr) continue;
    BarLayoutEntry entry;
    entry.bar_id = ControlIdOf(*bar);
    // The setting is saved, not the widget's current state, so a bar that is out of sight for
    // another reason is not recorded as hidden. The palettes below are treated the same way.
    entry.visible = BarVisibleSetting(entry.bar_id - kFirstMainBarId);
    entry.floating = bar->isFloating() ? 1 : 0;
    entry.horizontal = bar->orientation() == Qt::Horizontal ? 1 : 0;
    entry.side = SideOfArea(toolBarArea(bar));
    // A floating bar is a window of its own and is saved by its window position. For a docked one
    // the geometry gives its place within the main window, which LoadBarState uses for ordering.
    entry.x = entry.floating != 0 ? bar->x() : bar->geometry().x();
    entry.y = entry.floating != 0 ? bar->y() : bar->geometry().y();
    layout.bars.push_back(entry);
  }
  for (const CComponentToolBar* palette : palettes_) {
    if (palette == nullptr) continue;
    BarLayoutEntry entry;
    entry.bar_id = ControlIdOf(*palette);
    entry.visible = palette->visible_setting;
    entry.floating = palette->isFloating() ? 1 : 0;
    // The const_cast is needed only because QMainWindow::dockWidgetArea takes a non-const pointer;
    // the palette is not changed.
    entry.side = SideOfDockArea(dockWidgetArea(const_cast<CComponentToolBar*>(palette)));
    entry.horizontal = entry.side == DockSide::top || entry.side == DockSide::bottom ? 1 : 0;
    entry.x = palette->x();
    entry.y = palette->y();
    layout.bars.push_back(entry);
  }
  layout.SaveState(BarLayoutProfilePath());
}

void CMainFrame::LoadBarState() {
  CDockState2 layout = CDockState2::LoadState(BarLayoutProfilePath());
  // Bars of one side go back in the order of their saved places: rows from the edge inward
  // (a new row where the place along the edge's normal changes), left to right within a row.
  const auto place = [](const BarLayoutEntry& entry) {
    // On the left and right sides rows are told apart by x and ordered by y; on top and bottom it
    // is the other way round. Top bars at (200, 24), (0, 50) and (0, 24) sort as (0, 24), (200,
    // 24), (0, 50).
    const bool vertical_side = entry.side == DockSide::left || entry.side == DockSide::right;
    return std::tuple(static_cast<int>(entry.side), vertical_side ? entry.x : entry.y, vertical_side ? entry.y : entry.x);
  };
  std::stable_sort(layout.bars.begin(), layout.bars.end(),
                   [&](const BarLayoutEntry& a, const BarLayoutEntry& b) { return place(a) < place(b); });
  // The row coordinate of the bar last placed on each side, indexed by DockSide; -1 means that no
  // bar has been placed there yet, so the first one gets no break before it.
  std::array<int, 4> last_line{-1, -1, -1, -1};
  for (const BarLayoutEntry& entry : layout.bars) {
    const int palette_index = entry.bar_id - kFirstPaletteBarId;
    if (palette_index >= 0 && palette_index < kPaletteCount && Palette(palette_index) != nullptr) {
      CComponentToolBar* palette = Palette(palette_index);
      if (entry.floating != 0) {
        // Only a floating palette uses its saved point. A docked one goes back by side alone, in
        // the sorted order of the entries.
        FloatPaletteBar(*palette, QPoint(entry.x, entry.y));
      } else {
        removeDockWidget(palette);
        addDockWidget(DockAreaOfSide(entry.side), palette);
      }
      palette->FollowDockPlace();
      // A palette with no component stays hidden whatever was saved.
      palette->setVisible(entry.visible != 0 && palette->count() > 0);
      continue;
    }
    const int bar_number = entry.bar_id - kFirstMainBarId;
    if (bar_number < 0 || bar_number >= kMainBarCount || MainBar(bar_number) == nullptr) continue;
    QToolBar* bar = MainBar(bar_number);
    const Qt::ToolBarArea area = AreaOfSide(entry.side);
    const size_t side = static_cast<size_t>(entry.side);
    const int line = entry.side == DockSide::left || entry.side == DockSide::right ? entry.x : entry.y;
    removeToolBar(bar);
    // A changed coordinate starts a new row. For top bars at y 24, 24 and 50, a break goes in
    // before the third only.
    if (last_line[side] != -1 && line != last_line[side]) addToolBarBreak(area);
    addToolBar(area, bar);
    last_line[side] = line;
    // A bar the user hid stays hidden; so does one whose buttons are all hidden.
    bar->setVisible(entry.visible != 0 && BarVisibleSetting(bar_number) != 0);
  }
  if (status_bar_ != nullptr) status_bar_->setVisible(StatusBarShown);
}

// Refreshes what the user can see, so hidden bars are skipped. Only the enabled state is copied
// here; check marks of the main bars are left alone.
void CMainFrame::OnIdleUpdateCommandUi() {
  for (QToolBar* bar : main_bars_) {
    if (bar == nullptr || !bar->isVisible()) continue;
    for (QAction* action : bar->actions()) {
      const int command = ActionCommand(action);
      if (command == 0) continue;
      action->setEnabled(CommandStateOf(command).enabled);
    }
  }
  // The active document window's own bar follows the same states.
  if (auto* frame = dynamic_cast<CMDIFrame*>(ActiveChildFrame()); frame != nullptr && frame->view != nullptr) {
    if (CDrawToolBar* bar = frame->view->toolBar; bar != nullptr && bar->isVisible()) bar->UpdateButtons();
  }
  // So does the bar of the filter designer's plot.
  if (CurrentFilterSheet != nullptr) CurrentFilterSheet->OnIdleUpdateCmdUI();
}

// ---- Component palettes.

void CMainFrame::PlacePalettes() {
  for (int k = 0; k < kPaletteCount; ++k) {
    CComponentToolBar* palette = Palette(k);
    if (palette == nullptr) continue;
    palette->FillList();
    // A palette that has not had its first showing is kept floating, so that it takes no dock
    // space and TogglePalette can still place it.
    if (palette_unplaced_[static_cast<size_t>(k)]) palette->setFloating(true);
  }
}

QPoint CMainFrame::FirstPalettePlace(int index) const {
  // The reference rectangle: the active document's view, else the client area below the row
  // where bars dock and above its edge. Taken when the palette first shows, once the main
  // window has its size and its menu and tool bars are laid out.
  QRect area = MdiClient().geometry();
  area.moveTopLeft(mapToGlobal(area.topLeft()));
  if (MdiChildFrame* child = ActiveChildFrame()) {
    // The document's drawing, below the window's own tool bar.
    const QWidget* inside = child->View() != nullptr ? static_cast<const QWidget*>(child->View()) : child;
    area = QRect(inside->mapToGlobal(QPoint(0, 0)), inside->size());
  } else {
    // Without a document, 28 pixels are left free at the top and 4 at the bottom of the client
    // area.
    area.adjust(0, 28, 0, -4);
  }
  const int scroll_bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
  const auto size_of = [this](int k) { return Palette(k) != nullptr ? Palette(k)->sizeHint() : QSize(); };
  const QSize size = size_of(index);
  // Leaves 4 pixels beside the palette and room for a scroll bar. With a right edge at 900, a
  // width of 60 and a scroll bar of 16, x is 900 - 64 - 16 = 820. The height below allows for a
  // title bar in the same way.
  const int right_x = area.right() - (size.width() + 4) - scroll_bar;
  const int bottom_y = area.bottom() - (size.height() + caption) - scroll_bar;
  switch (index) {
    case 0: return area.topLeft();
    case 1: return {right_x, area.top()};
    case 2: return {right_x, bottom_y};
    case 3: return {area.left(), bottom_y};
    default: break;
  }
  // The others stand in a row along the top, right of the first.
  int x = area.left() + size_of(0).width() + 8;
  for (int k = 4; k < index; ++k) x += size_of(k).width() + 8;
  return {x, area.top()};
}

void CMainFrame::FloatPaletteBar(CComponentToolBar& palette, const QPoint& point) {
  palette.setFloating(true);
  palette.move(point);
}

void CMainFrame::FillPalettes() {
  for (CComponentToolBar* palette : palettes_) {
    if (palette != nullptr) palette->FillList();
  }
}

void CMainFrame::TogglePalette(int index) {
  CComponentToolBar* palette = Palette(index);
  if (palette == nullptr) return;
  // The new setting is the opposite of what is on screen, not of the old setting. A palette that
  // is wanted but currently out of sight is therefore shown by the first toggle.
  palette->visible_setting = palette->isVisible() ? 0 : 1;
  if (palette->visible_setting != 0 && palette_unplaced_[static_cast<size_t>(index)]) {
    // A palette without a saved place floats over the document area on its first showing.
    palette_unplaced_[static_cast<size_t>(index)] = false;
    FloatPaletteBar(*palette, FirstPalettePlace(index));
    palette->FollowDockPlace();
  }
  ShowPaletteBar(*palette, palette->visible_setting != 0);
}

// The slot tells the reasons for suspending apart, so RestoreAllPaletteBars has to be called with
// the slot used here.
void CMainFrame::SuspendAllPaletteBars(int slot) {
  for (CComponentToolBar* palette : palettes_) {
    if (palette != nullptr) palette->Suspend(slot);
  }
}

void CMainFrame::RestoreAllPaletteBars(int slot) {
  for (CComponentToolBar* palette : palettes_) {
    if (palette != nullptr) palette->Restore(slot);
  }
}

// CMainFrame, the program's one main window: the menu bar and the client area of the document
// windows. It receives every menu and accelerator command first: commands from 32000 stand for
// the components of the loaded libraries; everything else goes the framework's way (the active
// document frame, which asks its view first, then the main frame's own commands, then the
// application). Its close and destroy carry out the program's shut-down.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <QMenu>
#include <QPointer>
#include <QRect>

#include "app/status_bar_text.h"
#include "framework/toolbar_buttons.h"

#include "core/message_subjects.h"
#include "platform/ui/mdi_main_frame.h"

constexpr int kFirstComponentCommand = 32000;
// The two reasons palettes are suspended, each restored on its own.
constexpr int kPaletteSuspendRun = 0;
constexpr int kPaletteSuspendDemonstration = 1;

class CComponentToolBar;
class CCTDraw;
class CG2DDraw;
class CMyStatusBar;
class QTimer;
class QToolBar;

class CMainFrame : public MdiMainFrame, public MessageWindow {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Loads the frame resources: the main menu, the icon, the frame's accelerator table and the
  // caption. False when the menu cannot be built.
  bool LoadFrame();

  bool OnCommand(int id) override;
  // The component-placement command for ids 32000 and up.
  void OnDynamicCommand(int id);
  // Alt+Z: the Statistics dialog, modal.
  void OnShowStatistics();
  // Runs the component library editor, then rebuilds what the libraries feed.
  void OnComponentEditor();
  // The topmost schematic window, when there is one, starts placing the chosen component.
  void StartComponentPlacement();

  void OnClose() override;
  void OnDestroy() override;
  void OnDropFiles(const std::vector<std::string>& files) override;
  bool OnInitMenuPopup(QMenu& popup) override;
  // The Component menu's top level from the loaded libraries (at start-up and when they change).
  void BuildComponentMenu();

  // The main frame owns messages that have no window of their own.
  int WindowKind() const override { return 0; }
  std::string FrameTitle() const override { return {}; }

  // ---- Status bar. Every operation does nothing while the bar does not exist, and writes
  // nothing while it is hidden.
  bool CreateStatusBar(bool visible);
  CMyStatusBar* StatusBar() const { return status_bar_; }
  // Installs the panes for the progress control and the optional panes.
  bool SetStatusPanes();
  // The prompt of a command or string id in the message pane; returns the id shown before.
  int SetStatusPrompt(int id);
  void ShowCommandPrompt(int id) override { SetStatusPrompt(id); }
  // The command table's text of the command.
  std::string CommandItemText(int id) const override;
  void ShowStatusText(const std::string& text) override { SetStatusText(text); }
  // The text up to its first line break in the message pane, shown at once (or, with
  // `repaint_now` off, at the next paint).
  void SetStatusText(const std::string& text, bool repaint_now = true);
  std::string GetStatusText() const;
  // The mode text of the topmost document window in the mode pane.
  void ShowModeText();
  // A string id in the mode pane (-1: the mode text); returns the id shown before.
  int ShowStatusMessage(int id);
  int SetModeText(const std::string& text);
  void SetPaneTextFit(int index, const std::string& text);
  void ToggleStatusBar();
  void SetClockTimer();
  void StatusClockTimer();
  // The progress control over the message pane with the range 0..count, its position (shown at
  // once, or with `repaint_now` off at the next paint), its end.
  void BeginProgress(int count);
  void SetProgressPos(int pos, bool repaint_now = true);
  void EndProgress();

  bool show_clock = false;
  bool show_coordinates = false;
  // The DC operating point is shown in the schematic.
  bool dc_operating_point_display = false;

  // ---- Main tool bars.
  bool CreateToolBars();
  QToolBar* MainBar(int bar) const { return main_bars_[static_cast<size_t>(bar)]; }
  // The user's choice to show a main bar.
  int& BarVisibleSetting(int bar) { return bar_visible_[static_cast<size_t>(bar)]; }
  // Shows or hides each button by its record, the separators by the buttons around them, and
  // each bar by its setting and whether it has a visible button.
  void UpdateToolBarButtons(bool relayout);
  // The component buttons' glyphs and tooltips again, after their names or glyphs changed.
  void RebuildToolBarBitmaps();
  // Docks the main bars in one row at the top.
  void DockMainBars();
  // Ctrl+0: hides every main bar when one is visible, else shows them.
  void ToggleMainToolBars();
  // The bars' layout to and from the bar-layout profile.
  void SaveBarState();
  void LoadBarState();
  void OnIdleUpdateCommandUi() override;

  // ---- Component palettes (created with the tool bars, bar ids 14950-14958).
  CComponentToolBar* Palette(int index) const { return palettes_[static_cast<size_t>(index)]; }
  // Fills every palette. One without a saved layout (a first start) floats over the document
  // area when it first shows (FirstPalettePlace).
  void PlacePalettes();
  QPoint FirstPalettePlace(int index) const;
  // Floats a palette with its top-left corner at a screen point.
  void FloatPaletteBar(CComponentToolBar& palette, const QPoint& point);
  // Fills every palette again after the libraries or the palettes changed.
  void FillPalettes();
  // Ctrl+1 to Ctrl+9: shows or hides palette `index`.
  void TogglePalette(int index);
  // Slot 0 for analysis runs, 1 for demonstrations.
  void SuspendAllPaletteBars(int slot);
  void RestoreAllPaletteBars(int slot);

  // Probe commands go to the plot view in probe mode first.
  bool RouteCommand(int id) override;
  bool RouteUpdate(int id, CommandState& state) override;
  bool RouteHasHandler(int id) const override;

  // The Dynamic DC mode (0 off).
  int dynamic_dc = 0;
  // Leaves the Dynamic DC mode when it is on (before any analysis starts, and when the main
  // window closes).
  void LeaveDynamicDcMode();

 private:
  // The model library windows are disabled while the Dynamic DC mode is on.
  void EnableModelLibraryWindows(bool enable);
  // The View commands of the status bar and the main tool bars.
  void MapBarCommands();
  // Limits (F9), Stepping (F11), Numeric Output (F5) and Analysis Window (F4) of the analysis
  // that is set up.
  void MapAnalysisWindowCommands();
  // Opens the text file and places it on the left half of the client area, the circuit window
  // on the right half, both on top (a sensitivity report beside its circuit).
  void ShowReportBesideCircuit(const std::string& path, CCTDraw& circuit_view);
  // Ctrl+Shift+G: the Global Settings dialog, modal.
  void OnGlobalSettings();
  // Transfer Function and Sensitivity on the topmost circuit window's operating point, while no
  // analysis is set up; a Multiple sensitivity report opens beside the circuit window. While
  // either dialog is open the Component Cursor preference counts as off.
  void OnTransferFunction();
  void OnSensitivity();
  // F5: the numeric output file of the set-up analysis `plot` (null: none idle) in a text window.
  void OnNumericOutput(CG2DDraw* plot);
  // F12: the State Variables editor of the set-up analysis `plot` (null: none idle; not in probe
  // mode), and the command's state.
  void OnStateVariablesEditor(CG2DDraw* plot);
  static void OnUpdateStateVariablesEditor(CommandState& state, const CG2DDraw* plot);
  // Keeps the popups of the menu bar that are needed again after the bar changed.
  void FindMainMenuPopups();

  CMyStatusBar* status_bar_ = nullptr;
  // The menu bar's Component popup (kept while an analysis takes it out of the bar).
  QPointer<QMenu> componentPopup_;
  QTimer* clock_timer_ = nullptr;
  ProgressPercent progress_;
  std::array<QToolBar*, kMainBarCount> main_bars_{};
  std::array<int, kMainBarCount> bar_visible_{};
  std::array<CComponentToolBar*, kPaletteCount> palettes_{};
  // Palettes without a saved place: each is placed when it first shows.
  std::array<bool, kPaletteCount> palette_unplaced_{};
};

// The one main frame; null before it is created and after it is destroyed.
extern CMainFrame* TheMainFrame;

// True while an analysis is set up on the current circuit and the Dynamic DC mode is off.
bool AnalysisIsActive();

// Restores a window when it is minimised, activates it and brings it to the top.
void ActivateWindow(QWidget& window);

// Repaints the main window with its frame and all its children at once.
void RedrawMainFrame();

// The same for the main frame's client area (where document frames are placed).
QRect ClampRectToMainFrame(const QRect& rect);

#include "app/ui/main_frame.h"

#include "framework/ui/circuit_window.h"
#include "framework/ui/document_frames.h"
#include "plots/open_analysis.h"
#include "plots/ui/analysis_plot_window.h"
#include "specialplots/ui/graph3d_window.h"
#include "specialplots/ui/monte_carlo_window.h"
#include "specialplots/ui/performance_window.h"
#include "plots/ui/monte_carlo_options_dialog.h"
#include "plots/ui/dsp_dialog.h"
#include "plots/ui/reduce_dialog.h"
#include "plots/ui/analysis_menus.h"
#include "plots/ui/sensitivity_dialog.h"
#include "plots/ui/transfer_function_dialog.h"

#include <algorithm>
#include <filesystem>
#include <cstring>

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "app/preferences_settings.h"
#include "app/settings_data_file.h"
#include "app/ui/main_status_bar.h"
#include "app/demonstration.h"
#include "app/file_kinds.h"
#include "app/menu_entries.h"
#include "circuit/component_libraries.h"
#include "circuit/package_library.h"
#include "engine/analysis_runs.h"
#include "engine/run_context.h"
#include "core/preferences.h"
#include "app/startup_state.h"
#include "app/ui/accelerator_tables.h"
#include "app/ui/command_ids.h"
#include "app/ui/demonstration_player.h"
#include "app/ui/main_menu.h"
#include "app/ui/new_dialog.h"
#include "app/ui/open_file_of_kind.h"
#include "app/ui/default_properties_sheet.h"
#include "app/ui/preferences_sheet.h"
#include "app/ui/plot_window_lists.h"
#include "app/ui/probe_window_layout.h"
#include "app/ui/program_document_host.h"
#include "app/ui/program_icon.h"
#include "app/ui/shell_commands.h"
#include "app/ui/statistics_dialog.h"
#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "circuitfiles/circuit_file_stream.h"
#include "editors/schematic/ui/digital_trace_dialog.h"
#include "editors/schematic/ui/schematic_dynamic_dc.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/ui/text_circuit_window.h"
#include "editors/ui/txt_edit.h"
#include "netlist/definitions_context.h"
#include "core/file_names.h"
#include "specialplots/ui/histogram_report.h"
#include "app/ui/load_monte_carlo_file.h"
#include "plots/ui/state_variables_dialog.h"
#include "framework/ui/window_list.h"
#include "engine/ui/global_settings_dialog.h"
#include "framework/file_kinds.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/document_window.h"
#include "framework/ui/file_document.h"
#include "framework/ui/open_documents.h"
#include "framework/ui/print_job.h"
#include "framework/ui/window_pictures.h"
#include "libraries/components/recent_components.h"
#include "libraries/components/ui/component_edit_dialog.h"
#include "libraries/components/ui/find_dialogs.h"
#include "libraries/components/ui/package_edit_dialog.h"
#include "libraries/models/ui/model_library_window.h"
#include "libraries/shapes/ui/shape_edit_dialog.h"
#include "filter/ui/filter_sheet.h"
#include "platform/ui/mdi_child_frame.h"
#include "platform/ui/ui_application.h"

CMainFrame* TheMainFrame = nullptr;

namespace {

constexpr int kCommandStateVariablesEditor = 5400;
constexpr int kStringQuitQuestion = 14063;     // "Quit Quanterel?"
constexpr int kStringSettingsNotSaved = 19952;
constexpr int kStyleYesNoQuestionMainFrame = 0x24;
// Show commands of a window placement.
constexpr int kShowCommandNormal = 1;
constexpr int kShowCommandMaximized = 3;

// The words of a failed save's error code.
std::string DescribeErrorCode(int code) {
  if (code > kErrorSystemBase) return std::strerror(code - kErrorSystemBase);
  std::string text = StringText(code);
  if (text.size() >= 2 && text[0] == '%' && (text[1] == 'E' || text[1] == 'W')) text.erase(0, 2);
  return text;
}

// Find Component: the component type the user finds becomes the current component and the
// topmost schematic window starts placing it.
void OnFindComponent(CMainFrame& frame) {
  if (PromptFindComponent(&frame, true) != nullptr) frame.StartComponentPlacement();
}

}  // namespace

bool AnalysisIsActive() {
  // The current circuit view and plot view exist only while an analysis is set up, so whether
  // one is open in the program decides.
  return OpenAnalysisKind() != -1 && (TheMainFrame == nullptr || TheMainFrame->dynamic_dc == 0);
}

void ActivateWindow(QWidget& window) {
  if (window.isMinimized()) window.showNormal();
  window.raise();
  window.activateWindow();
}

void RedrawMainFrame() {
  if (TheMainFrame != nullptr) TheMainFrame->repaint();
}

QRect ClampRectToMainFrame(const QRect& rect) {
  if (TheMainFrame == nullptr) return rect;
  return ClampRectToArea(rect, TheMainFrame->MdiClient().viewport()->size());
}

namespace {

// The global include file in a text circuit window. A file that does not exist yet opens as a
// new window under its name, so that Save writes it. When only the program's own copy exists,
// it is first copied into the data directory: saving never writes into the installed files.
void OpenUserDefinitions() {
  std::string path = GetGlobalIncludePath();
  const std::string program_file = ProgramFilePath(kGlobalIncludeFileName);
  if (path == program_file) {
    const std::string user_path = DataDirectory() + kGlobalIncludeFileName;
    std::error_code error;
    std::filesystem::create_directories(DataDirectory(), error);
    std::filesystem::copy_file(program_file, user_path, error);
    if (!error) path = user_path;
  }
  if (FileExists(path) == kOk) {
    OpenFileOfKind(path, kFileSpiceText);
    return;
  }
  CTxtFrame* frame = CreateTextCircuitWindow(path);
  if (frame == nullptr) {
    ShowMessage("E", kErrorOutOfMemory);
    return;
  }
  frame->textFrameState |= kTextFrameGlobalInclude;
  frame->ShowMaximized();
  frame->TextView().untitled = false;
  frame->TextView().SetModified(false);
}

}  // namespace

CMainFrame::CMainFrame() {
  MapCommand(kExitCommandId, [this](int) { close(); });
  MapUpdate(kExitCommandId, [](CommandState& state) { state.Enable(!DemoPlaying()); });

  MapCommand(kCommandClose, [this](int) {
    if (MdiChildFrame* frame = ActiveChildFrame()) frame->close();
  });
  MapUpdate(kCommandClose, [this](CommandState& state) {
    // While an analysis is set up its schematic stays open; the schematic view kinds come with
    // the schematic windows, and until then no analysis can be set up.
    const MdiChildFrame* frame = ActiveChildFrame();
    state.Enable(frame != nullptr && frame->View() != nullptr && !AnalysisIsActive() &&
                 !DemoPlaying());
  });

  // File Open and File Delete; Save, Save As and Revert belong to the file windows' views.
  MapCommand(kCommandFileOpen, [this](int) {
    std::string name;
    const int kind = RunLoadFileDialog(this, name, kFilterAllDocuments);
    if (kind != -1) OpenFileOfKind(name, kind);
  });
  MapCommand(kCommandNew, [this](int) { RunNewCommand(this); });
  MapCommand(kCommandPrintSetup, [this](int) { PrintSetupDialog(this); });
  MapCommand(kCommandPrintWindowImage, [](int) { PrintWindowImage(); });
  MapUpdate(kCommandPrintSetup, [](CommandState& state) { state.Enable(true); });
  MapUpdate(kCommandNew, [](CommandState& state) {
    state.Enable(!AnalysisIsActive() && (!DemoPlaying() || DemonstrationInputActive()));
  });
  MapCommand(kCommandDelete, [this](int) { DeleteFileCommand(this, {}); });
  MapUpdate(kCommandDelete, [](CommandState& state) { state.Enable(!DemoPlaying()); });
  MapCommand(kCommandGlobalSettings, [this](int) { OnGlobalSettings(); });
  MapCommand(kCommandPreferences, [this](int) { RunPreferencesSheet(*this); });
  MapCommand(kCommandDefaultProperties, [this](int) { RunDefaultPropertiesSheet(this); });
  MapCommand(kCommandShowStatistics, [this](int) { OnShowStatistics(); });
  MapCommand(kCommandUserDefinitions, [](int) { OpenUserDefinitions(); });
  MapUpdate(kCommandUserDefinitions,
            [](CommandState& state) { state.Enable(!DemoPlaying() && !AnalysisIsActive()); });
  MapShellDialogCommands(*this);
  MapDemonstrationCommands(*this);
  // The library editors wait while an analysis is open.
  MapCommand(kCommandShapeEditor, [this](int) { RunShapeEditor(this); });
  MapUpdate(kCommandShapeEditor, [](CommandState& state) { state.Enable(OpenAnalysisKind() == -1); });
  MapCommand(kComponentEditorCommand, [this](int) { OnComponentEditor(); });
  MapCommand(kPackageEditorCommand, [this](int) { RunPackageEditor(this); });
  // Find Component and the recent components choose the component to place; the topmost
  // schematic window goes to Component mode.
  MapCommand(kFindComponentCommand, [this](int) { OnFindComponent(*this); });
  MapUpdate(kFindComponentCommand, [](CommandState& state) { state.Enable(!AnalysisIsActive()); });
  for (int n = 0; n < kRecentComponentCapacity; ++n) {
    MapCommand(kFirstRecentComponentCommand + n, [this](int id) {
      LibraryComponent* component = RecentComponent(id);
      if (component == nullptr) return;
      CurrentComponent() = component;
      StartComponentPlacement();
    });
  }
  // The component buttons of the "Component" bar: the component a button was given becomes the
  // one to place, as its Component menu item makes it.
  MapCommandRange(kFirstComponentButtonCommand, kFirstComponentButtonCommand + kComponentButtonCount - 1,
                  [this](int id) { OnDynamicCommand(ButtonCommand(id)); });
  MapUpdateRange(kFirstComponentButtonCommand, kFirstComponentButtonCommand + kComponentButtonCount - 1,
                 [](CommandState& state) {
                   const int component = ButtonCommand(state.id);
                   state.Enable(component >= kFirstComponentCommand &&
                                component < kFirstComponentCommand + TotalComponents() && !AnalysisIsActive() &&
                                (!DemoPlaying() || DemonstrationInputActive()));
                 });
  MapUpdate(kPackageEditorCommand, [](CommandState& state) { state.Enable(OpenAnalysisKind() == -1); });
  // The filter designers wait while an analysis is open or the path-delay view is.
  MapCommand(kCommandActiveFilters, [this](int) { OnActiveFilters(this); });
  MapCommand(kCommandPassiveFilters, [this](int) { OnPassiveFilters(this); });
  for (const int id : {kCommandActiveFilters, kCommandPassiveFilters}) {
    MapUpdate(id, [](CommandState& state) {
      state.Enable(OpenAnalysisKind() == -1 && DigitalTraceDialog() == nullptr);
    });
  }
  MapUpdate(kComponentEditorCommand, [](CommandState& state) { state.Enable(!AnalysisIsActive()); });

  // The Analysis menu's Transient, AC and DC: the topmost circuit window's analysis is set up
  // and its plot window opened; nothing while an analysis is set up.
  for (const int kind : {kKindTransient, kKindAc, kKindDc}) {
    const int id = kCommandAnalysisTransient + kind;
    MapCommand(id, [this, kind](int) {
      LeaveDynamicDcMode();
      if (auto* view = dynamic_cast<CCTDraw*>(GetTopDocumentView())) RunCircuitAnalysis(*view, kind);
    });
    MapUpdate(id, [](CommandState& state) {
      state.Enable(OpenAnalysisKind() == -1 && ActivePlotView() == nullptr &&
                   dynamic_cast<CCTDraw*>(GetTopDocumentView()) != nullptr);
    });
  }

  // Transfer Function and Sensitivity work on the topmost circuit window's operating point while
  // no analysis is set up; a Multiple sensitivity report opens beside the circuit window.
  // While either dialog is open the Component Cursor preference counts as off.
  MapCommand(kCommandTransferFunction, [this](int) { OnTransferFunction(); });
  MapCommand(kCommandSensitivity, [this](int) { OnSensitivity(); });
  for (const int id : {kCommandTransferFunction, kCommandSensitivity}) {
    MapUpdate(id, [](CommandState& state) {
      state.Enable(OperatingPointDialogsAllowed(dynamic_cast<CCTDraw*>(GetTopDocumentView())));
    });
  }

  // Dynamic DC: every change of the topmost schematic re-runs its operating point. Enabled while
  // the mode is on or the topmost circuit window is a schematic; a run in progress holds it.
  MapCommand(kCommandDynamicDc, [this](int) {
    if (EngineRunInProgress()) return;
    if (dynamic_dc != 0) {
      LeaveDynamicDcMode();
      return;
    }
    // The library windows are held first: a circuit that cannot be built leaves the mode at
    // once, which lets them go again.
    dynamic_dc = 1;
    EnableModelLibraryWindows(false);
    EnterDynamicDc(Preferences().show_slider != 0);
  });
  MapUpdate(kCommandDynamicDc, [this](CommandState& state) {
    CMDIFrame* top = FindActiveCircuitWindow();
    state.Enable(dynamic_dc != 0 || (OpenAnalysisKind() == -1 && top != nullptr && dynamic_cast<CCirDraw*>(top->view) != nullptr));
    state.SetCheck(dynamic_dc != 0);
  });

  // Probe Transient, Probe AC and Probe DC: the same, in probe mode (whose commands the plot
  // view handles, RouteCommand).
  for (const int kind : {kKindTransient, kKindAc, kKindDc}) {
    const int id = kCommandProbeTransient + kind;
    MapCommand(id, [this, kind](int) {
      LeaveDynamicDcMode();
      if (auto* view = dynamic_cast<CCTDraw*>(GetTopDocumentView())) RunCircuitProbe(*view, kind);
    });
    MapUpdate(id, [](CommandState& state) {
      state.Enable(OpenAnalysisKind() == -1 && ActivePlotView() == nullptr &&
                   dynamic_cast<CCTDraw*>(GetTopDocumentView()) != nullptr);
    });
  }

  MapAnalysisWindowCommands();
  MapProbeWindowLayout(*this);
  MapBarCommands();
  // The recent-file items of the File menu belong to the application.
}

void CMainFrame::LeaveDynamicDcMode() {
  if (dynamic_dc == 0) return;
  dynamic_dc = 0;
  LeaveDynamicDc();
  EnableModelLibraryWindows(true);
}

void CMainFrame::EnableModelLibraryWindows(bool enable) {
  // While Dynamic DC re-runs the circuits, their models are not edited.
  for (MdiChildFrame* child : ChildFrames()) {
    if (dynamic_cast<CLBRFrame*>(child) != nullptr) child->setEnabled(enable);
  }
}

void CMainFrame::MapAnalysisWindowCommands() {
  // Enabled while an analysis is set up (not Dynamic DC) and neither runs nor is paused.
  const auto idle_analysis = [this]() -> CG2DDraw* {
    CG2DDraw* plot = ActivePlotView();
    if (plot == nullptr || dynamic_dc != 0 || plot->Running() || plot->Paused()) return nullptr;
    return plot;
  };
  MapCommand(kCommandLimits, [idle_analysis](int) {
    if (CG2DDraw* plot = idle_analysis()) plot->OpenAnalysisLimitsDialog();
  });
  MapUpdate(kCommandLimits, [idle_analysis](CommandState& state) {
    state.Enable(idle_analysis() != nullptr);
    state.SetCheck(ActivePlotView() != nullptr && ActivePlotView()->LimitsDialogOpen());
  });
  MapCommand(kCommandStepping, [idle_analysis](int) {
    if (CG2DDraw* plot = idle_analysis()) plot->OpenSteppingDialog();
  });
  MapUpdate(kCommandStepping, [idle_analysis](CommandState& state) { state.Enable(idle_analysis() != nullptr); });
  MapCommand(kCommandDspParameters, [idle_analysis](int) {
    if (CG2DDraw* plot = idle_analysis()) RunDspDialog(*plot);
  });
  MapUpdate(kCommandDspParameters, [idle_analysis](CommandState& state) { state.Enable(idle_analysis() != nullptr); });
  MapCommand(kCommandReduceDataPoints, [idle_analysis](int) {
    if (CG2DDraw* plot = idle_analysis()) RunReduceDialog(*plot);
  });
  MapUpdate(kCommandReduceDataPoints, [idle_analysis](CommandState& state) { state.Enable(idle_analysis() != nullptr); });
  MapCommand(kCommandMonteCarloOptions, [idle_analysis](int) {
    if (CG2DDraw* plot = idle_analysis()) RunMonteCarloOptions(*plot);
  });
  MapUpdate(kCommandMonteCarloOptions, [idle_analysis](CommandState& state) { state.Enable(idle_analysis() != nullptr); });
  // The numeric output file of the last run in a text window; the window that shows it
  // already is brought up instead.
  MapCommand(kCommandNumericOutput, [this, idle_analysis](int) { OnNumericOutput(idle_analysis()); });
  MapUpdate(kCommandNumericOutput, [idle_analysis](CommandState& state) {
    const CG2DDraw* plot = idle_analysis();
    state.Enable(plot != nullptr && plot->NumericOutputExists());
  });
  // F12: the State Variables editor of the analysis (not in probe mode); Print shows its listing
  // in a text window.
  MapCommand(kCommandStateVariablesEditor, [this, idle_analysis](int) { OnStateVariablesEditor(idle_analysis()); });
  MapUpdate(kCommandStateVariablesEditor, [idle_analysis](CommandState& state) {
    OnUpdateStateVariablesEditor(state, idle_analysis());
  });
  MapCommand(kCommandAnalysisWindow, [this](int) {
    CG2DDraw* plot = ActivePlotView();
    if (plot == nullptr || plot->frame == nullptr) return;
    MdiClient().setActiveSubWindow(plot->frame);
    plot->setFocus();
  });
  MapUpdate(kCommandAnalysisWindow, [](CommandState& state) {
    state.Enable(ActivePlotView() != nullptr);
    state.SetCheck(ActivePlotView() != nullptr);
  });
  // The performance, 3D and Monte Carlo windows: Add, Delete and their lists.
  MapPlotWindowLists(*this);
  MapCommand(kCommandLoadMonteCarloFile, [this](int) { LoadMonteCarloFile(this); });
  MapUpdate(kCommandLoadMonteCarloFile, [](CommandState& state) { state.Enable(OpenAnalysisKind() == -1); });
  // The active histogram window's values written as the Monte Carlo report beside the circuit,
  // then shown, read-only, in a text window.
  auto active_histogram = [this]() -> CMCDraw* {
    auto* frame = dynamic_cast<CMCFrame*>(ActiveChildFrame());
    if (frame == nullptr) return nullptr;
    CMCDraw& view = frame->View();
    if (view.source == nullptr || view.source->circuitView == nullptr) return nullptr;
    return view.SourceBusy() ? nullptr : &view;
  };
  MapCommand(kCommandMonteCarloStatistics, [this, active_histogram](int) {
    CMCDraw* view = active_histogram();
    if (view == nullptr) return;
    const std::string path = WriteHistogramReport(*view);
    if (path.empty()) return;
    int error = 0;
    if (CTxtFrame* text = OpenTextWindowFile(path, kOpenMaximized | kOpenNoRecentFile, error)) {
      text->TextView().Edit().SetReadOnly(true);
      text->ShowMaximized();
      MdiClient().setActiveSubWindow(text);
    }
  });
  MapUpdate(kCommandMonteCarloStatistics,
            [active_histogram](CommandState& state) { state.Enable(active_histogram() != nullptr); });
}

// The options load into the run of the analysis open, else into the window thread's own values,
// which the next analysis starts from.
void CMainFrame::OnGlobalSettings() {
  RunContext* open = OpenAnalysisRun();
  CGlobalSettingsDlg(this, open != nullptr ? *open : ThreadRun(), open != nullptr).DoModal();
}

void CMainFrame::OnTransferFunction() {
  auto* view = dynamic_cast<CCTDraw*>(GetTopDocumentView());
  if (view == nullptr) return;
  const ComponentCursorSuspension no_component_cursor;
  RunTransferFunctionDialog(*view);
}

void CMainFrame::OnSensitivity() {
  auto* view = dynamic_cast<CCTDraw*>(GetTopDocumentView());
  if (view == nullptr) return;
  std::string report;
  {
    const ComponentCursorSuspension no_component_cursor;
    report = RunSensitivityDialog(*view);
  }
  if (!report.empty()) ShowReportBesideCircuit(report, *view);
}

void CMainFrame::OnNumericOutput(CG2DDraw* plot) {
  if (plot == nullptr || !plot->NumericOutputExists()) return;
  int error = 0;
  if (CTxtFrame* text = OpenTextWindowFile(plot->numericOutputPath, kOpenMaximized | kOpenNoRecentFile, error)) {
    text->ShowMaximized();
    MdiClient().setActiveSubWindow(text);
    plot->numericOutputWindow = text;
  }
}

void CMainFrame::OnStateVariablesEditor(CG2DDraw* plot) {
  if (plot == nullptr || plot->probeState != kProbeStateNone) return;
  OpenStateVariablesEditor(*plot);
  CStateDlg* editor = StateVariablesEditor();
  auto* print = editor != nullptr ? qobject_cast<QPushButton*>(editor->Control(kIdStatePrint)) : nullptr;
  if (print == nullptr || print->property("listingShown").toBool()) return;
  print->setProperty("listingShown", true);
  // After the editor's own handling of Print has written the listing.
  QObject::connect(print, &QPushButton::clicked, this, [this, editor = QPointer<CStateDlg>(editor)] {
    if (editor == nullptr || editor->printedPath.empty()) return;
    int error = 0;
    if (CTxtFrame* text = OpenTextWindowFile(editor->printedPath, kOpenMaximized | kOpenNoRecentFile, error)) {
      text->ShowMaximized();
      MdiClient().setActiveSubWindow(text);
    }
  });
}

void CMainFrame::OnUpdateStateVariablesEditor(CommandState& state, const CG2DDraw* plot) {
  state.Enable(plot != nullptr && plot->probeState == kProbeStateNone);
  state.SetCheck(StateVariablesEditor() != nullptr);
}

void CMainFrame::ShowReportBesideCircuit(const std::string& path, CCTDraw& circuit_view) {
  int error = 0;
  // A window that shows the report from before closes: the file was written anew.
  std::string shown_path;
  if (CMDIFrame* shown = FindOpenDocument(shown_path, path, kFindNameIsFullPath | kFindSilent | kFindNotRecent,
                                          kFileSpiceText, error)) {
    shown->close();
    QApplication::processEvents();
  }
  error = 0;
  CTxtFrame* text = OpenTextWindowFile(path, kOpenNoRecentFile, error);
  if (text == nullptr || circuit_view.frame == nullptr) return;
  // The report on the left half of the main window's client area, the circuit on the right.
  const QSize area = MdiClient().viewport()->size();
  const int half = area.width() / 2;
  text->showNormal();
  circuit_view.frame->showNormal();
  text->setGeometry(0, 0, half, area.height());
  circuit_view.frame->setGeometry(half, 0, area.width() - half, area.height());
  circuit_view.frame->raise();
  text->raise();
  MdiClient().setActiveSubWindow(text);
}

CMainFrame::~CMainFrame() {
  if (TheMainFrame == this) TheMainFrame = nullptr;
}

bool CMainFrame::LoadFrame() {
  if (!LoadMenu(MainMenuTemplate(), kWindowsMenuPosition)) return false;
  if (QMenu* file = MenuPopupAt(kFileMenuPosition)) RebuildRecentFileMenu(*file);
  FindMainMenuPopups();
  SetFrameAccelerators(FindAcceleratorTable(kMainFrameAcceleratorTable));
  setWindowIcon(ProgramIcon());
  setWindowTitle(QString::fromStdString(StringText(5356)));
  return true;
}

void CMainFrame::FindMainMenuPopups() { componentPopup_ = MenuPopupAt(kComponentMenuPosition); }

bool CMainFrame::OnCommand(int id) {
  if (id >= kFirstComponentCommand && id < kFirstComponentCommand + TotalComponents()) {
    OnDynamicCommand(id);
    return true;
  }
  return MdiMainFrame::OnCommand(id);
}

namespace {

// While the current plot view is in probe mode its probe commands (the probe menus and Exit
// Probe) go to it first, whichever window is active.
CommandTarget* ProbeCommandTarget(int id) {
  CG2DDraw* plot = ActivePlotView();
  const bool probe_command = (id >= 16000 && id <= 16082) || id == kCommandExitProbe;
  return plot != nullptr && plot->probeState != kProbeStateNone && probe_command ? plot : nullptr;
}

}  // namespace

bool CMainFrame::RouteCommand(int id) {
  if (CommandTarget* probe = ProbeCommandTarget(id); probe != nullptr && probe->RouteCommand(id)) return true;
  return MdiMainFrame::RouteCommand(id);
}

bool CMainFrame::RouteUpdate(int id, CommandState& state) {
  if (CommandTarget* probe = ProbeCommandTarget(id); probe != nullptr && probe->RouteUpdate(id, state)) return true;
  return MdiMainFrame::RouteUpdate(id, state);
}

bool CMainFrame::RouteHasHandler(int id) const {
  if (CommandTarget* probe = ProbeCommandTarget(id); probe != nullptr && probe->RouteHasHandler(id)) return true;
  return MdiMainFrame::RouteHasHandler(id);
}

void CMainFrame::OnDynamicCommand(int id) {
  // The component with the running index id - 32000 over all loaded libraries becomes the one
  // to place, and the topmost document window goes to Component mode.
  if (LibraryComponent* component = LoadedComponentAt(id - kFirstComponentCommand)) CurrentComponent() = component;
  if (auto* frame = dynamic_cast<CMDIFrame*>(ActiveChildFrame()); frame != nullptr && frame->view != nullptr) {
    frame->view->SetMode(kModeComponent);
  }
}

bool CMainFrame::OnInitMenuPopup(QMenu& popup) {
  if (&popup == MenuPopupAt(kFileMenuPosition)) {
    RebuildRecentFileMenu(popup);
    return false;
  }
  RebuildPlotWindowPopup(popup);
  return UpdateComponentMenuState(*this, popup, EngineRunInProgress() || AnalysisIsActive());
}

void CMainFrame::BuildComponentMenu() {
  // The popup itself: while an analysis is set up it is out of the bar, and position 2 holds
  // another popup.
  if (componentPopup_ != nullptr) ::BuildComponentMenu(*this, *componentPopup_);
}

void CMainFrame::OnClose() {
  // A close while a demonstration plays stops the demonstration instead.
  if (DemoPlaying()) {
    StopPlaybackInput();
    return;
  }
  // A close during a run is ignored: the run ends first (Esc stops it between points).
  if (EngineRunInProgress()) return;
  if (BatchMode == 0 && FatalStartupFlag == 0 && (OperationalOptions() & kOptionConfirmQuit) != 0) {
    if (ShowMessage("PES", static_cast<MessageWindow*>(this), kStringQuitQuestion, kStyleYesNoQuestionMainFrame) !=
        kButtonYes) {
      return;
    }
  }
  // The Dynamic DC mode ends first (its changed schematics may be restored), and the path-delay
  // view closes (while it is open its schematic stays open).
  LeaveDynamicDcMode();
  if (CDigitalTraceDlg* paths = DigitalTraceDialog()) paths->OnClose();
  // The file windows are asked about their changes first, with Yes to All and No to All; then
  // every document window is closed in list order. One that refuses (its save prompt was
  // cancelled, or its save failed) ends the close with the others left as they are.
  if (!QueryCloseAllDocuments(ChildFrames())) return;
  // The analysis set up ends first: its circuit window stays open while it lasts.
  if (CG2DDraw* plot = ActivePlotView(); plot != nullptr && plot->frame != nullptr && !plot->frame->close()) return;
  for (MdiChildFrame* frame : ChildFrames()) {
    if (!frame->close()) return;
  }
  DestroyWindow();
}

void CMainFrame::OnDestroy() {
  // The window's place is kept for the preferences section of the settings file.
  const QRect normal = normalGeometry();
  WindowPlacement& placement = MainWindowPlacement();
  placement.length = kWindowPlacementLength;
  placement.flags = 0;
  placement.show_command = isMaximized() ? kShowCommandMaximized : kShowCommandNormal;
  placement.normal = {normal.left(), normal.top(), normal.right() + 1, normal.bottom() + 1};

  // The status bar's settings go into the preferences section.
  if (status_bar_ != nullptr) {
    Preferences().status_bar_shown = StatusBarShown ? 1 : 0;
    Preferences().show_clock = show_clock ? 1 : 0;
    Preferences().show_coordinates = show_coordinates ? 1 : 0;
  }
  SaveBarState();
  if (const int error = SaveSettingsDataFile(); error != 0) {
    ShowMessage("E", kStringSettingsNotSaved, SettingsFilePath(), DescribeErrorCode(error));
  }
  if (UiApplication* app = UiApplication::Current()) app->PostQuitMessage(FatalStartupFlag != 0 ? 1 : 0);
  if (TheMainFrame == this) TheMainFrame = nullptr;
  ClearLastError();
}

void CMainFrame::OnDropFiles(const std::vector<std::string>& files) {
  ActivateWindow(*this);
  for (std::string name : files) {
    const int kind = ResolveOpenFileKind(name);
    if (kind == -1) continue;  // a dropped file that is not found is skipped without a word
    if (OpenAnalysisKind() != -1 && (kind == 1 || kind == 3)) continue;
    OpenFileOfKind(name, kind);
  }
}

void CMainFrame::StartComponentPlacement() {
  if (auto* frame = dynamic_cast<CMDIFrame*>(ActiveChildFrame());
      frame != nullptr && frame->view != nullptr && frame->kind == kWindowSchematic) {
    frame->view->SetMode(kModeComponent);
  }
}

void CMainFrame::OnComponentEditor() {
  // The packages point at library components: they are let go while the editor changes the
  // libraries and read again afterwards.
  const bool packages_loaded = PackageLibrary().count != 0;
  ClearPackageList();
  RunComponentEditor(this);
  if (packages_loaded) ReadPackageLibrary(PackageLibrary(), PackageLibraryFileName());
  BuildComponentMenu();
  FillPalettes();
}

void CMainFrame::OnShowStatistics() { CShowMemoryDlg(this).DoModal(); }

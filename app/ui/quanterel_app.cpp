#include "app/ui/quanterel_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSocketNotifier>

#include "app/batch_circuit_host.h"
#include "app/batch_run.h"
#include "app/ui/batch_print.h"
#include "app/command_line.h"
#include "core/last_used.h"
#include "app/settings_data_file.h"
#include "app/demonstration.h"
#include "app/tips_file.h"
#include "app/ui/tip_dialog.h"
#include "app/file_kinds.h"
#include "app/preferences_settings.h"
#include "app/program_services.h"
#include "engine/run_status.h"
#include "plots/analysis_session.h"
#include "framework/toolbar_buttons.h"
#include "circuit/component_libraries.h"
#include "app/startup_state.h"
#include "app/ui/accelerator_tables.h"
#include "app/ui/coordinate_pane.h"
#include "app/ui/main_frame.h"
#include "editors/schematic/ui/component_attribute_dialog.h"
#include "editors/schematic/ui/digital_trace_dialog.h"
#include "editors/schematic/ui/schematic_mode_tools.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/ui/text_circuit_window.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/open_window_texts.h"
#include "app/ui/filter_circuit_windows.h"
#include "app/ui/open_file_of_kind.h"
#include "app/ui/program_document_host.h"
#include "app/ui/program_icon.h"
#include "expr/expr_math_fault.h"
#include "core/file_names.h"
#include "core/message_help_file.h"
#include "app/ui/help_window.h"
#include "framework/ui/dialog_host.h"
#include "framework/ui/circuit_window.h"
#include "plots/open_analysis.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/dependent_plot.h"
#include "specialplots/ui/saved_special_plots.h"
#include "core/message_routes.h"
#include "core/show_message.h"
#include "framework/ui/color_slot_pens.h"
#include "libraries/components/recent_components.h"
#include "libraries/components/ui/converted_library_name_dialog.h"
#include "libraries/models/ui/model_library_window.h"
#include "core/case_compare.h"
#include "platform/ui/modal_depth.h"

namespace {

constexpr int kLogNotCreatedId = 19983;  // "%EThe batch log '%s' cannot be created."

// What every analysis with a display does to the main window (a batch's and those of the
// circuit windows): the palettes are disabled (floating ones hidden) while an analysis that put
// its windows aside is set up.
class PaletteRunEvents final : public AnalysisSessionEvents {
 public:
  void Started(int, bool windows_arranged) override {
    if (windows_arranged && TheMainFrame != nullptr) TheMainFrame->SuspendAllPaletteBars(kPaletteSuspendRun);
  }
  void Ended(const AnalysisEnd& end) override {
    if (end.windowsArranged && TheMainFrame != nullptr) TheMainFrame->RestoreAllPaletteBars(kPaletteSuspendRun);
  }
};

PaletteRunEvents& ProgramPaletteEvents() {
  static PaletteRunEvents events;
  return events;
}

// A batch run with a display: its circuits run as without one, and its end closes the main window.
class MainWindowBatchHost final : public HeadlessBatchHost {
 public:
  explicit MainWindowBatchHost(CMainFrame& frame) : frame_(frame) {}
  void CloseMainWindow() override { frame_.DestroyWindow(); }
  // The circuit prints from a window of its own into a PDF file beside it.
  void PrintCircuit() override { PrintBatchCircuit(ActiveCircuitPath()); }
  // An analysis that was built prints from the plot window of a window of the circuit's own: the
  // plot window runs it again and prints its plot into a PDF file beside the circuit.
  bool AnalysisSetUp() const override { return LastAnalysisBuilt(); }
  void PrintAnalysis() override { PrintBatchAnalysis(ActiveCircuitPath(), LastAnalysisKind()); }

 protected:
  AnalysisSessionEvents* RunEvents() override { return &ProgramPaletteEvents(); }
  bool AnalysesOpenInProgram() const override { return true; }

 private:
  CMainFrame& frame_;
};

// The application's own tables, in the order they are tried.
constexpr int kModalTable = 515;
constexpr int kAnalysisStartTable = 507;
constexpr int kAnalysisTable = 506;
constexpr int kApplicationTable = 500;
constexpr int kFileCloseCommand = 12507;  // File > Close

int TranslateWith(int table_id, const QKeyEvent& event) {
  const AcceleratorTable* table = FindAcceleratorTable(table_id);
  return table != nullptr ? table->Translate(event) : 0;
}

MessageWindow* ActiveMessageWindow() {
  if (auto* window = dynamic_cast<MessageWindow*>(QApplication::activeWindow())) return window;
  return TheMainFrame;
}

// The help file that the message boxes' Help shows: "help.qx6" in the program's folder.
void SetHelpFilePath() { SetMessageHelpFile(ProgramFilePath("help.qx6")); }

// A command line whose rest (`rest`) is no switch or file the program knows ends the start-up
// with "Error in command line '%s'.".
void RejectCommandLineSwitch(CQuanterelApp& app, const std::string& rest) {
  app.FatalStartupError(kErrorCommandLine, rest);
}

}  // namespace

CQuanterelApp::CQuanterelApp(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
  MapCommandRange(kFirstRecentFileCommand, kLastRecentFileCommand, [this](int id) { OnRecentFile(id); });
  MapUpdateRange(kFirstRecentFileCommand, kLastRecentFileCommand, [](CommandState& state) { OnUpdateRecentFile(state); });
}

void CQuanterelApp::OnUpdateRecentFile(CommandState& state) {
  state.Enable(OpenAnalysisKind() == -1 && !DemoPlaying());
}


CQuanterelApp::~CQuanterelApp() {
  if (&ProgramRunStatus() == &run_status_) SetRunStatus(nullptr);
  if (TheMainFrame != nullptr) {
    TheMainFrame->DestroyWindow();
    delete TheMainFrame;
  }
  if (CurrentDocumentHost() == &TheProgramDocumentHost()) SetDocumentHost(nullptr);
  SetProgramAnalysisEvents(nullptr);
}

void CQuanterelApp::InstallWindowedServices() {
  SetRunStatus(&run_status_);
  MessageRoutes& routes = ProgramMessageRoutes();
  routes.sink = &message_box_sink_;
  routes.active_window = ActiveMessageWindow;
  // The document windows ask the program for its preferences and states, and for the windows it
  // opens for them.
  SetDocumentHost(&TheProgramDocumentHost());
  // Dialogs open the program's help.
  SetDialogHost(&TheProgramHelpHost());
  // A file open in a circuit or text window is read from the window, unsaved edits included.
  InstallOpenWindowTexts(true);
  // The analyses of the circuit windows put the palettes aside as the batch's do.
  SetProgramAnalysisEvents(&ProgramPaletteEvents());
  // A placed or double-clicked component opens its attribute dialog.
  SetPlacedComponentEditor(&ProgramAttributeEditor());
  // The Text and Flag modes open the grid-text sheet.
  SetSchematicModeTools(&TheSchematicModeTools());
  // Setting up an analysis opens the performance and Monte Carlo windows its circuit keeps.
  SetSavedDependentPlots(&ProgramSavedSpecialPlots());
  // The path-delay view shows its delays in the preferences' format.
  SetPathDelayFormat(&Preferences().path_delay_format);
  // A designed filter is built into the program's schematic windows.
  InstallFilterCircuitWindows();
}

bool CQuanterelApp::InitInstance() {
  ResetStartupState();
  // The headless services first; the windowed ones replace the message sink and the run status.
  InstallProgramServices();
  InstallWindowedServices();
  MessageRoutes& routes = ProgramMessageRoutes();

  const std::string command_line = JoinCommandLineArguments(arguments_);
  if (ActivateRunningInstance(command_line)) return false;
  DetectWindowsVersion();
  // Qt has no window classes to register and draws its controls in the look of the desktop.

  // The program's icon shows on the main window and on every window without one of its own.
  QApplication::setWindowIcon(ProgramIcon());
  InitProgramColors();
  auto* frame = new CMainFrame;
  TheMainFrame = frame;
  routes.main_frame = frame;
  if (!frame->LoadFrame()) return false;
  SetMainWindow(frame);

  // The tool bars' default button sets and command table come here with the tool bars.
  if (!LoadAcceleratorTables(command_line)) return false;

  bool placement_applied = false;
  PlaceMainWindow(placement_applied);
  // The main tool bars and the component palettes (none in a batch run), the status bar, the
  // palettes filled (and placed on a first start) and the saved bar layout.
  if (BatchMode == kBatchModeInteractive && !frame->CreateToolBars()) return false;
  frame->show_clock = Preferences().show_clock != 0;
  frame->show_coordinates = Preferences().show_coordinates != 0;
  if (!frame->CreateStatusBar(Preferences().status_bar_at_startup != 0)) return false;
  if (BatchMode == kBatchModeInteractive) {
    frame->PlacePalettes();
    frame->LoadBarState();
    frame->BuildComponentMenu();
    // A group added to a library (the component editor) drops the menu's group popups.
    ComponentGroupsChanging = [] {
      if (TheMainFrame != nullptr) TheMainFrame->BuildComponentMenu();
    };
  }
  if (!placement_applied) frame->showMaximized();
  frame->update();

  if (BatchMode != kBatchModeInteractive) {
    // The batch runs under the main window, which closes at its end; until the log is open its
    // messages go to the standard error stream (an unattended run must not wait on a box).
    routes.sink = nullptr;
    MainWindowBatchHost host(*frame);
    if (BatchRunStart(host) != 0) {
      FatalStartupError(kLogNotCreatedId, BatchLogPath(BatchFileName, std::string()));
      return false;
    }
    SetBatchRunActive(true);
    BatchRunNext(host);
    SetBatchRunActive(false);
    return false;
  }

  frame->AcceptDroppedFiles(true);
  // With no document window open, a first empty schematic window; a circuit opened later takes
  // its place while it is untouched. Then the Tip of the Day.
  if (frame->ChildFrames().empty()) {
    if (CCirFrame* first = NewSchematicWindow(nullptr)) {
      ShowDocumentFrame(*first, kShowMaximized);
      StartupCircuitWindow = first;
    }
  }
  if (Tips().show != 0) ShowTipOfTheDay(frame);
  return true;
}

int CQuanterelApp::ExitInstance() {
  InstallOpenWindowTexts(false);
  ResetMessageRoutes();
  return exit_code_;
}

bool CQuanterelApp::ActivateRunningInstance(const std::string& command_line) {
  // A batch run always runs in its own process, so it never ends without having run.
  CommandLineRequest request;
  ParseCommandLine(command_line, request);
  if (request.batch_mode != kBatchModeInteractive) return false;
  switch (single_instance_.Claim(SingleInstanceFolder())) {
    case SingleInstance::Outcome::kActivatedRunning:
      return true;
    case SingleInstance::Outcome::kFirst:
      if (single_instance_.ListenDescriptor() >= 0) {
        activation_notifier_ = new QSocketNotifier(single_instance_.ListenDescriptor(), QSocketNotifier::Read, this);
        connect(activation_notifier_, &QSocketNotifier::activated, this, [this] {
          if (single_instance_.TakeActivationRequests() && TheMainFrame != nullptr) ActivateWindow(*TheMainFrame);
        });
      }
      return false;
    case SingleInstance::Outcome::kUnavailable:
      return false;
  }
  return false;
}

bool CQuanterelApp::LoadAcceleratorTables(const std::string& command_line) {
  // The cursors and the placeholder component and shape come here with their subsystems. The
  // seventeen accelerator tables are constant data (app/ui/accelerator_tables.cpp).
  InstallAcceleratorTables(ApplicationAcceleratorTables());
  const bool started = ProgramStartup(command_line);
  // The graphic style tables of each window kind come here with the graphic objects.
  return started;
}

bool CQuanterelApp::ProgramStartup(const std::string& command_line) {
  ClearMathError(ThreadExprContext());
  InitProgramDirectory();
  SetHelpFilePath();

  CommandLineRequest request;
  if (ParseCommandLine(command_line, request) != 0) {
    RejectCommandLineSwitch(*this, request.rejected_text);
    return false;
  }
  ApplyCommandLineRequest(request);

  // The colour slots, the default font height and the interface model names come here.
  SetSettingsFilePath(ProgramDirPath("qntr.dat"));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    SetCurrentScreenSize(screen->size().width(), screen->size().height());
    SetScreenWidthForButtons(screen->size().width());
  }
  // The shape and component libraries (and the package library while its option is on).
  ConvertedLibraryNameDialog converted_name;
  LoadProgramData(&converted_name);
  ResolvePaletteComponents(LoadedComponentNames());
  // The most recently placed component comes first.
  SelectStartupComponent();
  OpenCommandLineFiles(request.files);
  return true;
}

void CQuanterelApp::PlaceMainWindow(bool& placement_applied) {
  const WindowPlacement& placement = MainWindowPlacement();
  if (placement.length != 0) {
    const IntRect& r = placement.normal;
    TheMainFrame->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (placement.show_command == 3) {
      TheMainFrame->showMaximized();
    } else {
      TheMainFrame->showNormal();
    }
    placement_applied = true;
    return;
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen()) TheMainFrame->setGeometry(screen->availableGeometry());
}

void CQuanterelApp::FatalStartupError(int message_id, const std::string& text) {
  ShowMessage("E", message_id, text);
  FatalStartupFlag = 1;
  exit_code_ = 1;
  if (TheMainFrame != nullptr) TheMainFrame->DestroyWindow();
}

bool CQuanterelApp::PreTranslateKey(QKeyEvent& event, QObject* receiver) {
  if (TheMainFrame != nullptr && !TheMainFrame->IsDestroyed()) {
    // Ctrl+F4 is the document windows' own key for File Close (no accelerator table holds it):
    // it closes the active document window when Close is enabled, never under a modal dialog.
    if (event.key() == Qt::Key_F4 && event.modifiers() == Qt::ControlModifier && ModalDepth == 0) {
      TheMainFrame->OnCommand(kFileCloseCommand);
      return true;
    }
    if (const int id = TranslateAppAccelerators(event); id != 0) {
      // The application's tables are translated for the main window: their commands arrive as
      // menu commands at the main frame.
      TheMainFrame->OnCommand(id);
      return true;
    }
  }
  return UiApplication::PreTranslateKey(event, receiver);
}

int CQuanterelApp::TranslateAppAccelerators(const QKeyEvent& event) const {
  if (const int id = TranslateWith(kModalTable, event)) return id;
  // While the path-delay view is open the main menus are greyed: their keys do nothing either.
  if (ModalDepth > 0 || DigitalTraceDialog() != nullptr) return 0;
  if (OpenAnalysisKind() == -1) {
    if (const int id = TranslateWith(kAnalysisStartTable, event)) return id;
  }
  if (const int id = TranslateWith(kAnalysisTable, event)) return id;
  return TranslateWith(kApplicationTable, event);
}

bool CQuanterelApp::OnIdle(int count) {
  // Once per idle pass: the pass's later rounds (count > 0) find the mouse where it was.
  if (count == 0) UpdateCoordinatePane();
  return UiApplication::OnIdle(count);
}

void CQuanterelApp::OnRecentFile(int id) {
  const int slot = id - kFirstRecentFileCommand;
  if (slot < 0 || slot >= CLastUsed::kMaxSlots) return;
  std::string name = RecentFileList().Text(slot);
  if (name.empty()) return;
  const int kind = ResolveOpenFileKind(name);
  OpenFileOfKind(name, kind);
}

void CQuanterelApp::TranslateAndDispatch() {
  if (TheMainFrame == nullptr) return;
  QCoreApplication::processEvents();
}

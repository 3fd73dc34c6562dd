#include "app/ui/demonstration_player.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include <QApplication>
#include <QMdiArea>

#include "app/bar_layout.h"
#include "app/demo_player.h"
#include "app/demo_script.h"
#include "app/demonstration.h"
#include "app/settings_data_file.h"
#include "app/ui/calculator_dialog.h"
#include "app/ui/demo_windows_qt.h"
#include "app/ui/main_frame.h"
#include "app/ui/main_menu.h"
#include "app/ui/main_status_bar.h"
#include "app/ui/open_file_of_kind.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "engine/analysis_runs.h"
#include "framework/file_kinds.h"
#include "framework/ui/document_window.h"
#include "framework/ui/file_document.h"
#include "framework/ui/message_box.h"
#include "platform/ui/command_state.h"
#include "platform/ui/input_injector.h"
#include "plots/open_analysis.h"
#include "plots/ui/analysis_plot_window.h"

namespace {

constexpr int kStyleNarration = 15;
constexpr const char* kNarrationCaption = "Quanterel Demonstration";
// How long the loops that wait for a window to go give it, in rounds of the event loop.
constexpr int kCloseRounds = 200;

// One document window the preparation closed: its file and kind.
struct SavedWindow {
  std::string file_name;
  int kind = 0;
};

struct PlayerState {
  QtDemoWindows windows;
  DemoPlayer player{windows};
  InputInjector injector;
  bool stopped = true;
  int pace_percent = 100;
  // The player showed the status bar (it was hidden) and hides it again at the end.
  bool showed_status_bar = false;
  std::vector<SavedWindow> saved_windows;
};

PlayerState& State() {
  static auto* state = new PlayerState;
  return *state;
}

// Runs the event loop until the condition holds (or a while has passed).
template <class Condition>
void RunLoopUntil(Condition done) {
  for (int round = 0; round < kCloseRounds && !done(); ++round) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Ends the analysis of the current circuit (its plot window closes) and waits until it is over.
void EndAnalysis() {
  RunLoopUntil([] { return !EngineRunInProgress(); });
  if (CG2DDraw* plot = ActivePlotView(); plot != nullptr && plot->frame != nullptr) plot->frame->close();
  RunLoopUntil([] { return OpenAnalysisKind() == -1; });
}

std::vector<CMDIFrame*> DocumentFrames() {
  std::vector<CMDIFrame*> frames;
  if (TheMainFrame == nullptr) return frames;
  for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
    auto* frame = dynamic_cast<CMDIFrame*>(child);
    if (frame != nullptr && frame->kind >= kWindowSchematic && frame->kind <= kWindowModelLibrary) frames.push_back(frame);
  }
  return frames;
}

bool FrameExists(const CMDIFrame* frame) {
  const std::vector<CMDIFrame*> frames = DocumentFrames();
  return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

// Closes a document frame and lets the loop run until it is gone; false when it stayed.
bool CloseFrame(CMDIFrame* frame) {
  if (!frame->close()) return false;
  RunLoopUntil([frame] { return !FrameExists(frame); });
  return !FrameExists(frame);
}

// The demonstration's windows go: its analysis ends, Dynamic DC mode (when the demonstration
// turned it on) ends, and every schematic, text and model library window closes without asking
// to save.
void CloseDemoWindows() {
  EndAnalysis();
  if (TheMainFrame != nullptr) TheMainFrame->LeaveDynamicDcMode();
  for (CMDIFrame* frame : DocumentFrames()) {
    if (auto* document = dynamic_cast<CIODraw*>(frame->view)) document->SetModified(false);
    CloseFrame(frame);
  }
}

// One step of the playback: the next event is handed out when its delay has passed.
void PlaybackTick() {
  PlayerState& state = State();
  const InputInjector::UserKeys user = state.injector.TakeUserKeys();
  const PlaybackKeys keys{user.escape, user.pause, user.enter, user.control_break};
  PlaybackEvent event;
  int delay = 0;
  if (!state.player.NextEvent(keys, EngineRunInProgress(), event, delay)) {
    StopPlayback(true);
    return;
  }
  if (delay > 0) {
    state.injector.Schedule(delay * state.pace_percent / 100);
    return;
  }
  const bool ended = state.player.SkipEvent(keys);
  if (!ended) state.injector.Schedule(0);
  // The event goes out after the next step is scheduled: a dialog or menu it opens runs its own
  // loop, in which the playback goes on.
  Qt::KeyboardModifiers modifiers;
  if ((state.player.GetMouseKeyFlags() & kMouseKeyControl) != 0) modifiers |= Qt::ControlModifier;
  if ((state.player.GetMouseKeyFlags() & kMouseKeyShift) != 0) modifiers |= Qt::ShiftModifier;
  const QPoint point(event.paramL, event.paramH);
  const DemonstrationInputScope own_input;
  using Action = InputInjector::MouseAction;
  switch (event.message) {
    case kMessageMouseMove:
      state.injector.SendMouse(Action::kMove, Qt::NoButton, point, modifiers);
      break;
    case kMessageLButtonDown:
    case kMessageLButtonUp:
      state.injector.SendMouse(event.message == kMessageLButtonDown ? Action::kPress : Action::kRelease,
                               Qt::LeftButton, point, modifiers);
      break;
    case kMessageRButtonDown:
    case kMessageRButtonUp:
      state.injector.SendMouse(event.message == kMessageRButtonDown ? Action::kPress : Action::kRelease,
                               Qt::RightButton, point, modifiers);
      break;
    case kMessageKeyDown:
    case kMessageKeyUp:
    case kMessageSysKeyDown:
    case kMessageSysKeyUp: {
      const int key = QtKeyOfVirtualKey(event.paramL & 0xFF);
      const bool system = event.message == kMessageSysKeyDown || event.message == kMessageSysKeyUp;
      // The Alt key of a system key is the modifier of the key between its press and release.
      if (key == 0 || key == Qt::Key_Alt) break;
      state.injector.SendKey(event.message == kMessageKeyDown || event.message == kMessageSysKeyDown, key,
                             system ? modifiers | Qt::AltModifier : modifiers);
      break;
    }
    default:
      break;
  }
  if (ended) StopPlayback(true);
}

void ShowNarration() {
  QtDemoWindows& windows = State().windows;
  if (!DemoPlaying()) return;
  windows.narration_open = true;
  ShowMessage("ASBOF", kStyleNarration, std::string(kNarrationCaption), windows.narration_x, windows.narration_y,
              windows.narration_text);
  windows.narration_open = false;
}

// Every main bar set visible, their buttons updated and the bars laid out again.
void ResetToolBars() {
  for (int bar = 0; bar < kMainBarCount; ++bar) TheMainFrame->BarVisibleSetting(bar) = 1;
  TheMainFrame->UpdateToolBarButtons(true);
}

// The settings the demonstrations play on: the user's are written to the settings file and the
// bar-layout profile first, then the defaults apply and the main bars show.
void ApplyDemonstrationSettings() {
  TheMainFrame->SaveBarState();
  if (const int error = SaveSettingsDataFile(); error != 0) ShowMessage("E", error, SettingsFilePath());
  ApplyDefaultSettings();
  ResetToolBars();
  TheMainFrame->SuspendAllPaletteBars(kPaletteSuspendDemonstration);
  State().showed_status_bar = !StatusBarShown;
  if (!StatusBarShown) TheMainFrame->ToggleStatusBar();
}

}  // namespace

std::string DemoScriptPath() { return ProgramFilePath(kDemoScriptFileName); }

void SetDemonstrationPace(int percent) { State().pace_percent = std::max(percent, 1); }

void MapDemonstrationCommands(CMainFrame& frame) {
  frame.MapCommandRange(kFirstDemoCommand, kLastDemoCommand, [](int id) { StartDemonstration(id); });
  frame.MapCommand(kNarrationCommand, [](int) { ShowNarration(); });
}

int StartPlayback() {
  PlayerState& state = State();
  state.saved_windows.clear();
  if (CurrentCircuitFrame != nullptr) {
    EndAnalysis();
    if (CurrentCircuitFrame != nullptr && !CloseFrame(CurrentCircuitFrame)) return kErrorReported;
  }
  if (CCalcDlg* calculator = Calculator()) calculator->close();
  for (CMDIFrame* frame : DocumentFrames()) {
    state.saved_windows.push_back({frame->GetTitle(), frame->kind});
    if (!CloseFrame(frame)) return kErrorReported;
  }
  return 0;
}

void StartDemonstration(int command) {
  if (TheMainFrame == nullptr) return;
  PlayerState& state = State();
  const bool was_playing = DemoPlaying();
  if (was_playing) StopPlayback(false);

  // The script is read before anything of the user's changes: a script that cannot be read, or
  // that holds no such demonstration, leaves the windows and settings as they are.
  std::vector<uint8_t> script;
  const std::string path = DemoScriptPath();
  int error = ReadDemoScriptFile(path, script);
  if (error == 0) {
    const std::vector<int> markers = ListDemoScriptMarkers(script);
    if (std::find(markers.begin(), markers.end(), command) == markers.end()) {
      const QAction* item = TheMainFrame->FindMenuItem(command);
      const std::string name = item != nullptr ? item->text().toStdString() : std::to_string(command);
      ShowMessage("F", std::string("The %s is not available in this version of the program."), name);
      error = kErrorReported;
    }
  } else {
    ShowMessage("E", error, path);
  }
  if (error != 0) {
    if (was_playing) RestoreUserEnvironment();
    return;
  }

  // The user's settings go to disk once: a demonstration started while another played finds
  // the defaults in place, and the file keeps the user's own.
  if (!was_playing) {
    ApplyDemonstrationSettings();
    ResetNewFileCounters();
    if (StartPlayback() != 0) {
      RestoreUserEnvironment();
      return;
    }
  }
  SetDemonstrationPlaying(true);
  state.stopped = false;
  state.windows.script_path = path;
  state.windows.narration_open = false;
  state.player.Start(std::move(script), command);
  state.injector.Start(PlaybackTick);
  state.injector.Schedule(0);
}

void StopPlaybackInput() { State().player.StopPlaybackInput(); }

void StopPlayback(bool restore) {
  PlayerState& state = State();
  if (state.stopped) return;
  state.stopped = true;
  if (state.windows.narration_open) {
    if (auto* box = dynamic_cast<CMyMessageBoxDlg*>(QApplication::activeModalWidget())) box->close();
  }
  state.player.StopPlaybackInput();
  state.injector.Stop();
  state.player.Release();
  CloseDemoWindows();
  SetDemonstrationPlaying(false);
  if (restore) {
    ResetNewFileCounters();
    RestoreUserEnvironment();
  }
}

void RestoreUserEnvironment() {
  PlayerState& state = State();
  if (TheMainFrame == nullptr) return;
  TheMainFrame->RestoreAllPaletteBars(kPaletteSuspendDemonstration);
  if (const int error = LoadStartupSettings(); error != 0) ShowMessage("E", error, SettingsFilePath());
  TheMainFrame->FillPalettes();
  // Which main bars the user shows is kept in the bar-layout profile with their places.
  for (const BarLayoutEntry& entry : CDockState2::LoadState(BarLayoutProfilePath()).bars) {
    const int bar = entry.bar_id - kFirstMainBarId;
    if (bar >= 0 && bar < kMainBarCount) TheMainFrame->BarVisibleSetting(bar) = entry.visible;
  }
  TheMainFrame->LoadBarState();
  TheMainFrame->UpdateToolBarButtons(true);
  if (state.showed_status_bar && StatusBarShown) TheMainFrame->ToggleStatusBar();
  state.showed_status_bar = false;
  // The user's document windows that were closed for the demonstration open again from their
  // files (an untitled window had no file and stays closed).
  std::vector<SavedWindow> windows;
  windows.swap(state.saved_windows);
  for (const SavedWindow& window : windows) {
    std::error_code error;
    if (std::filesystem::is_regular_file(window.file_name, error)) OpenFileOfKind(window.file_name, window.kind);
  }
}

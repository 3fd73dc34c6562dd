/*
 * Plays a demo script by turning its byte commands into mouse and keyboard events that are handed
 * out one at a time. After Start, NextEvent runs commands while the ring is empty; a command
 * queues events there or acts directly through windows_. SkipEvent then drops the front event and
 * makes way for the next. The mouse position in mouse_ is that of the last queued move, so it can
 * run ahead of what has been played. Two flags end a run: stop_requested_ leads through the
 * closing steps of StopModeStep, while ended_ finishes without them.
 */
#include "app/demo_player.h"

#include <cstdlib>
#include <utility>

namespace {

// The user palette's commands: every form of command (menu, dialog, main window) picks them
// through the menus.
constexpr int kFirstUserPaletteCommand = 17541;
constexpr int kLastUserPaletteCommand = 17549;
// How often the stop sequence presses F3 to end an analysis before it gives up.
constexpr int kExitAnalysisTries = 3;

}  // namespace

// A marker of -1 plays from the beginning; another value makes RunScriptCommand pass over commands
// until it meets that marker. The state of an earlier run is cleared here, so a player can be
// started again.
void DemoPlayer::Start(std::vector<uint8_t> script, int marker) {
  script_ = std::move(script);
  // The reader works on the member script_, so it is reset after the new script has been moved in.
  reader_.Reset(&script_);
  ring_.Clear();
  stop_requested_ = stop_started_ = ended_ = paused_ = damaged_ = false;
  narration_closed_ = sheet_closed_ = false;
  skipping_ = marker != -1;
  target_marker_ = marker;
  depth_ = 0;
  mouse_ = {};
  mouse_window_ = windows_.MainWindow();
  glide_step_ = 2;
  no_wait_ = false;
  key_modifiers_ = 0;
  right_drag_ = left_held_ = right_held_ = false;
  menu_target_ = 0;
  busy_ = 0;
  combo_id_ = 0;
  exit_analysis_tries_ = 0;
}

void DemoPlayer::Release() {
  script_.clear();
  reader_.Reset(&script_);
  ring_.Clear();
}

// An event that the ring does not take ends the playback, because going on could leave a button or
// key pressed without its release.
void DemoPlayer::Queue(DemoWindow window, int message, int paramL, int paramH, int delay) {
  if (!ring_.QueuePlaybackEvent(window, message, paramL, paramH, delay)) ended_ = true;
}

// Ends the run without the closing steps of StopModeStep; events still in the ring are abandoned
// at the next SkipEvent.
void DemoPlayer::Fail() { ended_ = true; }

// A wait is two moves to the place where the mouse already is, each carrying half the time: 5
// tenths become two delays of 250. With no_wait_ set, waits of zero or more are dropped, but a
// negative number still waits for its absolute value.
void DemoPlayer::PlaybackWait(int tenths) {
  if (no_wait_ && tenths >= 0) return;
  const int delay = std::abs(tenths) * 50;
  Queue(mouse_window_, kMessageMouseMove, mouse_.x, mouse_.y, delay);
  Queue(mouse_window_, kMessageMouseMove, mouse_.x, mouse_.y, delay);
}

void DemoPlayer::GlideMouse(DemoWindow window, GlidePoint target) {
  const int delay = platform_kind == 2 || platform_kind == 4 ? 20 : 0;
  // The path stops early once a stop is requested or the ring has refused an event. The move to
  // the target is still queued after it, so mouse_ agrees with the last move asked for.
  GlidePath(mouse_, target, glide_step_, [&](GlidePoint p) {
    if (stop_requested_ || ended_) return false;
    Queue(window, kMessageMouseMove, p.x, p.y, delay);
    return true;
  });
  Queue(window, kMessageMouseMove, target.x, target.y, 0);
  mouse_ = target;
  mouse_window_ = window;
}

// Presses and releases carry the position in mouse_, so the glide to the target must be queued
// before them.
void DemoPlayer::LeftDown(DemoWindow window) { Queue(window, kMessageLButtonDown, mouse_.x, mouse_.y, 0); }
void DemoPlayer::LeftUp(DemoWindow window) { Queue(window, kMessageLButtonUp, mouse_.x, mouse_.y, 0); }

void DemoPlayer::PressKey(int virtual_key) {
  const int scan = windows_.ScanCode(virtual_key);
  // A scan code of 0 means there is no such key to press, and the command passes without an event.
  if (scan == 0) return;
  // The focus is taken when the command runs, not when the events are played. The scan code goes
  // above the low byte of the key code: scan code 1 with key 27 gives 283.
  DemoWindow focus = windows_.FocusWindow();
  Queue(focus, kMessageKeyDown, scan << 8 | virtual_key, 0, 0);
  Queue(focus, kMessageKeyUp, scan << 8 | virtual_key, 0, 0);
}

std::string DemoPlayer::Text(int limit) {
  std::string text = reader_.NextScriptText(limit);
  // Inside a call, a text that is exactly "$1" stands for the argument of the innermost call; "$1"
  // within a longer text stays as it is. The argument is cut to limit - 1 characters, so a limit
  // of 100 leaves at most 99.
  if (depth_ > 0 && text == "$1") {
    text = calls_[static_cast<size_t>(depth_ - 1)].argument;
    if (static_cast<int>(text.size()) > limit - 1) text.resize(static_cast<size_t>(limit - 1));
  }
  return text;
}

bool DemoPlayer::GlideToControl(DemoWindow dialog, int id) {
  DemoWindow control = nullptr;
  GlidePoint centre;
  bool found = dialog != nullptr && windows_.ControlCentre(dialog, id, control, centre);
  // Ids 1 and 6 accept a substitute: when the dialog lacks the wanted control, the lowest id from
  // 0 to 9 that it does have is used. For other ids a missing control ends the playback.
  if (!found && dialog != nullptr && (id == 1 || id == 6)) {
    for (int other = 0; other <= 9 && !found; ++other) found = windows_.ControlCentre(dialog, other, control, centre);
  }
  if (!found) {
    Fail();
    return false;
  }
  GlideMouse(control, centre);
  PlaybackWait(5);
  return true;
}

void DemoPlayer::ClickDialogControl(DemoWindow dialog, int id) {
  if (!GlideToControl(dialog, id)) return;
  // GlideToControl has just made the control mouse_window_, so the click goes to the control and
  // not to the dialog.
  LeftDown(mouse_window_);
  LeftUp(mouse_window_);
  PlaybackWait(5);
}

void DemoPlayer::ClickToolButton(DemoWindow window, int command) {
  // A window already in the wanted mode is left alone. A button that cannot be found is passed
  // over too, unlike a missing dialog control, which ends the playback.
  if (window != nullptr && windows_.WindowModeIs(window, command)) return;
  DemoWindow button = nullptr;
  GlidePoint centre;
  if (!windows_.ToolButtonCentre(window, command, button, centre)) return;
  GlideMouse(button, centre);
  LeftDown(button);
  PlaybackWait(5);
  LeftUp(button);
}

bool DemoPlayer::GlideToGridPoint(DemoWindow window, int gx, int gy, bool bring_into_view) {
  if (window == nullptr) {
    Fail();
    return false;
  }
  // No scrolling happens while the script drags with the right button, whatever the caller asks
  // for. Callers pass false for the end point of a left drag that they have already scrolled into
  // view.
  if (bring_into_view && !right_drag_ && !windows_.ScrollGridPointIntoView(window, gx, gy)) {
    Fail();
    return false;
  }
  DemoWindow pane = nullptr;
  GlidePoint screen;
  if (!windows_.GridToScreen(window, gx, gy, pane, screen)) {
    Fail();
    return false;
  }
  GlideMouse(pane, screen);
  return true;
}

void DemoPlayer::SelectMenuCommand(int command) {
  // A command that the menus do not hold is posted straight to the main window. For one they do
  // hold, just the target is noted here; RunScriptCommand walks to it step by step before it reads
  // another script command.
  if (!windows_.MenuHoldsCommand(command)) {
    windows_.PostCommand(windows_.MainWindow(), command);
    return;
  }
  menu_target_ = command;
}

// One step on the way through the menus to the target: a click on the menu-bar title or on a
// submenu opens the next menu; the click on the item itself runs the command.
void DemoPlayer::PlaybackMenuTrack() {
  DemoWindow window = nullptr;
  GlidePoint point;
  bool down_first = false;
  const DemoWindows::MenuStep step = windows_.NextMenuPoint(menu_target_, window, point, down_first);
  // A failed step moves nothing, since it may have left the window and the point unset. Otherwise,
  // from (100, 20) to (180, 60) with down_first the mouse first goes to (100, 60), and the second
  // glide below reaches the point.
  if (step != DemoWindows::MenuStep::kFailed) {
    // One leg along each axis: the mouse stays over the menu it opened.
    GlideMouse(window, down_first ? GlidePoint{mouse_.x, point.y} : GlidePoint{point.x, mouse_.y});
  }
  switch (step) {
    case DemoWindows::MenuStep::kFailed:
      menu_target_ = 0;
      Fail();
      return;
    case DemoWindows::MenuStep::kOpen:
      GlideMouse(window, point);
      LeftDown(window);
      LeftUp(window);
      PlaybackWait(2);
      // The target stays set, so the next step is looked up when the ring has run empty, which is
      // after this click was played and the next menu could open.
      return;
    case DemoWindows::MenuStep::kItem:
      // Clearing the target lets the script go on with its next command after this click.
      menu_target_ = 0;
      GlideMouse(window, point);
      PlaybackWait(10);
      LeftDown(window);
      LeftUp(window);
      PlaybackWait(10);
      return;
  }
}

void DemoPlayer::SelectComponent(const std::string& name, bool palette) {
  const int command = windows_.ComponentCommand(name);
  if (command == -1) {
    Fail();
    return;
  }
  // The component is already chosen, so neither the menus nor a palette are touched.
  if (command == windows_.CurrentComponentCommand()) return;
  if (palette) {
    // Without a palette button for the component, the choice falls back to the menus.
    const int button = windows_.PaletteButtonOfComponent(name);
    if (button != -1) {
      ClickToolButton(windows_.TopWindow(), button);
      return;
    }
  }
  SelectMenuCommand(command);
  PlaybackWait(10);
}

void DemoPlayer::SkipOperands(int opcode) {
  // The call's last operand is optional: the text is present only when the byte before it is not
  // 0. A fixed operand list cannot express that, so it is read by hand; misreading it would leave
  // the reader in the middle of a command.
  if (opcode == kDemoOpCall) {
    reader_.NextScriptWord();
    if (reader_.NextScriptByte() != 0) reader_.NextScriptText(200);
    return;
  }
  const DemoCommandRow* row = FindDemoCommand(opcode);
  if (row == nullptr) return;
  for (const DemoOperandSpec& spec : row->operands) reader_.SkipOperand(spec);
}

// Does one closing action per call and returns true, so its events can be played before the next
// is chosen. The order is Esc twice, the narration, the text sheet, then F3 for a running
// analysis. When nothing is left, it sets ended_ and returns false.
bool DemoPlayer::StopModeStep() {
  DemoWindow active = windows_.ActiveDialogOrPage(false);
  if (!stop_started_) {
    stop_started_ = true;
    const int scan = windows_.ScanCode(kVirtualKeyEscape);
    for (int n = 0; n < 2; ++n) {
      Queue(active, kMessageKeyDown, scan << 8 | kVirtualKeyEscape, 0, 0);
      Queue(active, kMessageKeyUp, scan << 8 | kVirtualKeyEscape, 0, 0);
      PlaybackWait(10);
    }
    PlaybackWait(10);
    return true;
  }
  if (windows_.NarrationOpen() && !narration_closed_) {
    // Noted before closing, so a narration that stays open is not closed again and again. The main
    // window is spared when it is the active one.
    narration_closed_ = true;
    if (active != windows_.MainWindow()) windows_.PostClose(active);
    PlaybackWait(10);
    return true;
  }
  if (windows_.GridTextSheetOpen() && !sheet_closed_) {
    sheet_closed_ = true;
    windows_.CloseGridTextSheet();
    PlaybackWait(10);
    return true;
  }
  DemoWindow circuit = windows_.CurrentCircuitWindow();
  // The count of tries bounds this step: an analysis that survives three F3 presses no longer
  // holds up the end.
  if (windows_.AnalysisActive() && circuit != nullptr && exit_analysis_tries_ < kExitAnalysisTries) {
    ++exit_analysis_tries_;
    const int scan = windows_.ScanCode(kVirtualKeyF3);
    Queue(circuit, kMessageKeyDown, scan << 8 | kVirtualKeyF3, 0, 0);
    Queue(circuit, kMessageKeyUp, scan << 8 | kVirtualKeyF3, 0, 0);
    PlaybackWait(10);
    return true;
  }
  ended_ = true;
  return false;
}

void DemoPlayer::RunScriptCommand() {
  if (ended_) return;
  // A menu walk under way comes before the next script command; a requested stop drops it in
  // favour of the closing steps.
  if (menu_target_ != 0 && !stop_requested_) {
    PlaybackMenuTrack();
    return;
  }
  // While busy_ is above 0, NextEvent starts no further command, so a call arriving in the middle
  // of one cannot move the reader. Each return below has to lower it again, or the script would
  // stand still.
  ++busy_;
  if (stop_requested_) {
    StopModeStep();
    --busy_;
    return;
  }
  if (reader_.AtEnd()) {
    // The end of the script acts as the end command.
    stop_requested_ = true;
    --busy_;
    return;
  }
  if (windows_.TopWindowIsBrokenSchematic()) {
    Fail();
    --busy_;
    return;
  }
  // Taken before the opcode is read, so that a repeated command is read again from its first byte.
  const size_t start = reader_.position;
  const int opcode = reader_.NextScriptByte();
  if (skipping_) {
    if (opcode == kDemoOpMarker) {
      // The marker's number is read whether it matches or not, which also moves the reader past
      // it.
      if (reader_.NextScriptWord() == target_marker_) skipping_ = false;
    } else if (opcode == kDemoOpEnd || FindDemoCommand(opcode) == nullptr) {
      // An unknown command has no known operand length, so the search cannot pass it and the run
      // stops.
      stop_requested_ = true;
    } else if (opcode >= 48 && opcode <= 51) {
      // The Ctrl and Shift commands take effect even while skipping, so the modifiers are right
      // when play resumes at the marker. They have no operands to skip.
      ExecuteCommand(opcode);
    } else {
      SkipOperands(opcode);
    }
  } else {
    repeat_command_ = false;
    ExecuteCommand(opcode);
    if (repeat_command_) reader_.position = start;
  }
  if (reader_.truncated || reader_.damaged) {
    // A command cut short by the script's end, or a text longer than its command allows: the
    // script is damaged and the playback ends here.
    damaged_ = true;
    ring_.Clear();
    ended_ = true;
    windows_.ReportDamagedScript();
  }
  --busy_;
}

// The opcode byte is already consumed. The operands must be read completely and in script order,
// even when the command then does nothing, or the next opcode would come from the middle of this
// command. Commands may simply return on truncated or damaged input, because RunScriptCommand
// checks for both afterwards.
void DemoPlayer::ExecuteCommand(int opcode) {
  DemoWindows& w = windows_;
  switch (opcode) {
    case 4:
      PressKey(reader_.NextScriptWord());
      break;
    case 5:
      if (!w.ActivateFirstCircuitWindow()) stop_requested_ = true;
      break;
    case 6:
      if (!w.ActivateCurrentCircuitWindow()) stop_requested_ = true;
      break;
    case 8: {
      const int id = reader_.NextScriptUWord();
      // This byte is read only to get past it; nothing depends on its value.
      reader_.NextScriptByte();
      const std::string wanted = Text(100);
      if (reader_.truncated || reader_.damaged) return;
      DemoWindow dialog = w.ActiveDialogOrPage(true);
      std::string text;
      if (dialog == nullptr || !w.ControlText(dialog, id, text)) {
        Fail();
        return;
      }
      if (text != wanted) {
        ClickDialogControl(dialog, id);
        PlaybackWait(10);
        // The check repeats until the control shows the text: the command is read again.
        repeat_command_ = true;
      }
      break;
    }
    case 9:
    case 21: {
      const bool words = opcode == 9;
      const int x1 = words ? reader_.NextScriptWord() : reader_.NextScriptByte();
      const int y1 = words ? reader_.NextScriptWord() : reader_.NextScriptByte();
      const int x2 = words ? reader_.NextScriptWord() : reader_.NextScriptByte();
      const int y2 = words ? reader_.NextScriptWord() : reader_.NextScriptByte();
      if (reader_.truncated) return;
      DemoWindow top = w.TopWindow();
      // The end point is scrolled in first and the start point after it, both before the button
      // goes down. The glide to the end passes false, so the view does not move during the drag.
      if (top == nullptr || (!right_drag_ && !w.ScrollGridPointIntoView(top, x2, y2))) {
        Fail();
        return;
      }
      if (!GlideToGridPoint(top, x1, y1, true)) return;
      LeftDown(mouse_window_);
      if (!GlideToGridPoint(top, x2, y2, false)) return;
      LeftUp(mouse_window_);
      if (words) PlaybackWait(5);
      break;
    }
    case 10:
    case 11: {
      const int id = reader_.NextScriptUWord();
      const int state = opcode == 11 ? reader_.NextScriptByte() : 1;
      if (reader_.truncated) return;
      DemoWindow dialog = w.ActiveDialogOrPage(true);
      // Clicking only when the state differs keeps a box that is already right from being toggled.
      // Command 10 has no state operand and wants 1. A missing dialog is passed over without
      // ending the run.
      if (dialog != nullptr && w.ControlCheck(dialog, id) != state) ClickDialogControl(dialog, id);
      break;
    }
    case 12: {
      const int condition = reader_.NextScriptByte();
      const std::string text = Text(1000);
      const int x = reader_.NextScriptWord();
      const int y = reader_.NextScriptWord();
      if (reader_.truncated || reader_.damaged) return;
      if (DemoConditionHolds(condition)) {
        w.ShowNarration(text, x, y);
        PlaybackWait(10);
      } else {
        // These four bytes are the commands that follow a narration in the script. After a shown
        // narration they are left to run as usual; when the condition fails they are passed over
        // together with it.
        reader_.NextScriptByte();
        reader_.NextScriptWord();
        reader_.NextScriptByte();
      }
      break;
    }
    case 13:
    case 37: {
      const int x = reader_.NextScriptWord();
      const int y = reader_.NextScriptWord();
      const int pause = reader_.NextScriptWord();
      if (reader_.truncated) return;
      if (!GlideToGridPoint(w.ActiveDialogOrPage(false), x, y, true)) return;
      if (opcode == 37) {
        PlaybackWait(5);
        LeftDown(mouse_window_);
        LeftUp(mouse_window_);
      }
      PauseAfter(pause);
      break;
    }
    case 15:
      PlaybackWait(reader_.NextScriptWord());
      break;
    case 17:
    case 46: {
      const std::string name = Text(601);
      if (reader_.truncated || reader_.damaged) return;
      SelectComponent(name, opcode == 46);
      break;
    }
    case 18:
    case 25: {
      const int a = reader_.NextScriptWord();
      const int b = reader_.NextScriptWord();
      const int pause = reader_.NextScriptWord();
      if (reader_.truncated) return;
      DemoWindow top = w.TopWindow();
      // Command 18 counts cells of 8 pixels and aims at their centre: cell (10, 5) gives (84, 44).
      // Command 25 takes percentages of the client area instead: 50 and 25 in a window of 640 by
      // 480 give (320, 120).
      GlidePoint client{8 * a + 4, 8 * b + 4};
      GlidePoint size;
      if (opcode == 25) {
        if (top == nullptr || !w.ClientSize(top, size)) {
          Fail();
          return;
        }
        client = {size.x * a / 100, size.y * b / 100};
      }
      GlidePoint screen;
      if (top == nullptr || !w.ClientToScreen(top, client, screen)) {
        Fail();
        return;
      }
      GlideMouse(top, screen);
      PauseAfter(pause);
      break;
    }
    case 22:
      glide_step_ = reader_.NextScriptWord();
      break;
    case 24:
      no_wait_ = reader_.NextScriptWord() != 0;
      break;
    case 27:
      ClickToolButton(w.TopWindow(), reader_.NextScriptUWord());
      break;
    case 28:
      ClickDialogControl(w.ActiveDialogOrPage(false), reader_.NextScriptUWord());
      break;
    case 29:
    case 30:
    case 31:
    case 32: {
      const int pause = reader_.NextScriptWord();
      const int message = opcode == 29 ? kMessageLButtonDown
                          : opcode == 30 ? kMessageLButtonUp
                          : opcode == 31 ? kMessageRButtonDown
                                         : kMessageRButtonUp;
      Queue(mouse_window_, message, mouse_.x, mouse_.y, 0);
      // Set when the command runs, so the glides of the following commands already know not to
      // scroll. It is separate from right_held_, which NextEvent keeps by the events it hands out.
      if (opcode == 31) right_drag_ = true;
      if (opcode == 32) right_drag_ = false;
      PauseAfter(pause);
      break;
    }
    case 33:
      w.SetFocusedText({});
      break;
    case 34: {
      const std::string text = Text(500);
      if (!reader_.truncated && !reader_.damaged) w.SetFocusedText(text);
      break;
    }
    case 35: {
      const int x = reader_.NextScriptByte();
      const int y = reader_.NextScriptByte();
      DemoWindow top = w.TopWindow();
      int left = 0;
      int upper = 0;
      if (top == nullptr || !w.SchematicBoxCorner(top, left, upper)) {
        Fail();
        return;
      }
      // The box is gripped one grid unit inside its corner. With the corner at (10, 10) and
      // operands 20 and 30, the button goes down at (11, 11) and up at (19, 29).
      if (!GlideToGridPoint(top, left + 1, upper + 1, true)) return;
      LeftDown(mouse_window_);
      if (!GlideToGridPoint(top, x - 1, y - 1, true)) return;
      LeftUp(mouse_window_);
      PlaybackWait(4);
      break;
    }
    case 36:
    case 47:
    case 56: {
      const int command = reader_.NextScriptUWord();
      if (reader_.truncated) return;
      // Command 36 goes through the menus for any command number, 47 and 56 only for the palette
      // commands. Their other commands are posted, by 47 to the active dialog or page and by 56 to
      // the main window.
      if (opcode == 36 || (command >= kFirstUserPaletteCommand && command <= kLastUserPaletteCommand)) {
        SelectMenuCommand(command);
      } else {
        w.PostCommand(opcode == 47 ? w.ActiveDialogOrPage(false) : w.MainWindow(), command);
      }
      PlaybackWait(10);
      break;
    }
    case 38: {
      const int x = reader_.NextScriptByte();
      const int y = reader_.NextScriptByte();
      const int rotation = reader_.NextScriptByte();
      if (reader_.truncated) return;
      PlaybackWait(10);
      if (!GlideToGridPoint(w.TopWindow(), x, y, true)) return;
      LeftDown(mouse_window_);
      // The orientation is set between press and release, when the placing has begun. The mask
      // keeps it in 0 to 7, so a byte of 9 becomes 1.
      w.SetPlacingOrientation(rotation & 7);
      PlaybackWait(5);
      LeftUp(mouse_window_);
      PlaybackWait(4);
      break;
    }
    case 39:
      w.PostClose(w.ActiveDialogOrPage(false));
      break;
    case 40: {
      const int key = reader_.NextScriptByte();
      const int scan = w.ScanCode(key);
      if (scan == 0 || reader_.truncated) return;
      const int alt = w.ScanCode(kVirtualKeyAlt) << 8 | kVirtualKeyAlt;
      DemoWindow target = w.TopWindow() != nullptr ? w.TopWindow() : w.MainWindow();
      // Alt goes down first and comes up last, so the key lies inside the Alt press. The target is
      // the top window, or the main window when there is none.
      Queue(target, kMessageSysKeyDown, alt, 0, 0);
      Queue(target, kMessageSysKeyDown, scan << 8 | key, 0, 0);
      Queue(target, kMessageSysKeyUp, scan << 8 | key, 0, 0);
      Queue(target, kMessageSysKeyUp, alt, 0, 0);
      PlaybackWait(5);
      break;
    }
    case 41: {
      const int condition = reader_.NextScriptByte();
      const int marker = reader_.NextScriptWord();
      if (DemoConditionHolds(condition)) {
        // The reader is not moved back, so this jump finds only markers that lie further on in the
        // script.
        skipping_ = true;
        target_marker_ = marker;
      }
      break;
    }
    case kDemoOpMarker:
      reader_.NextScriptWord();
      break;
    case 43:
    case 59: {
      const int id = reader_.NextScriptUWord();
      const std::string text = Text(500);
      if (reader_.truncated || reader_.damaged) return;
      DemoWindow dialog = w.ActiveDialogOrPage(true);
      if (dialog == nullptr || !w.SelectListString(dialog, id, text, opcode == 59)) Fail();
      break;
    }
    case kDemoOpCall: {
      const int marker = reader_.NextScriptWord();
      const bool has_argument = reader_.NextScriptByte() != 0;
      // The argument stands as written: a "$1" in it is not the caller's argument.
      std::string argument = has_argument ? reader_.NextScriptText(200) : std::string();
      if (reader_.truncated || reader_.damaged) return;
      // With the call stack full the call is ignored, and the script goes on after its operands.
      if (depth_ >= kDemoCallDepth) break;
      // The return position is saved after the operands have been read, so the return lands on the
      // next command. The search then starts at the beginning of the script, which lets a call
      // reach markers before it as well as after it.
      calls_[static_cast<size_t>(depth_)] = {reader_.position, std::move(argument)};
      ++depth_;
      target_marker_ = marker;
      skipping_ = true;
      reader_.position = 0;
      break;
    }
    case 45:
      // A return outside a call ends the script. Otherwise the depth is lowered first, since
      // calls_ is indexed from 0 and the innermost record lies at the new depth.
      if (depth_ == 0) {
        stop_requested_ = true;
      } else {
        --depth_;
        reader_.position = calls_[static_cast<size_t>(depth_)].return_position;
      }
      break;
    case 48:
      key_modifiers_ |= kMouseKeyControl;
      break;
    case 49:
      key_modifiers_ &= ~kMouseKeyControl;
      break;
    case 50:
      key_modifiers_ |= kMouseKeyShift;
      break;
    case 51:
      key_modifiers_ &= ~kMouseKeyShift;
      break;
    case 52:
      // The id is kept because command 54 selects in the same combo box and has no id operand of
      // its own.
      combo_id_ = reader_.NextScriptUWord();
      if (!reader_.truncated) GlideToControl(w.ActiveDialogOrPage(true), combo_id_);
      break;
    case 54: {
      const std::string text = Text(100);
      if (reader_.truncated || reader_.damaged) return;
      DemoWindow dialog = w.ActiveDialogOrPage(true);
      if (dialog == nullptr || !w.SelectComboString(dialog, combo_id_, text)) Fail();
      break;
    }
    case 55: {
      const int template_id = reader_.NextScriptUWord();
      // The wait is queued only when the page was activated; otherwise the script goes straight
      // on.
      if (!reader_.truncated && w.ActivateSheetPage(w.ActiveDialogOrPage(false), template_id)) PlaybackWait(10);
      break;
    }
    case 57:
    case 58:
      if (!w.BringFilterDesignerToTop(opcode == 58)) stop_requested_ = true;
      break;
    default:
      // The end command, and any command the player does not know.
      stop_requested_ = true;
      break;
  }
}

// Hands out a copy of the front event, which stays in the ring until SkipEvent removes it, so the
// same event can be asked for repeatedly. Returns false when there is no event to give, because
// the run has ended or a command is still busy.
bool DemoPlayer::NextEvent(const PlaybackKeys& keys, bool program_busy, PlaybackEvent& event, int& delay) {
  while (ring_.Empty() && !ended_ && busy_ == 0) RunScriptCommand();
  if (ring_.Empty()) return false;
  PlaybackEvent& entry = ring_.Front();
  event = entry;
  delay = entry.delay;
  // The delay is given once: asking again for the same event reports 0, unless the pause or busy
  // test below raises it.
  entry.delay = 0;
  const GlidePoint screen = windows_.ScreenSize();
  // A move beyond the screen's width or height is handed out as message 0 and starts the stop
  // sequence.
  if (entry.message == kMessageMouseMove && (entry.paramL > screen.x || entry.paramH > screen.y)) {
    event.message = 0;
    stop_requested_ = true;
  }
  if (entry.message == kMessageLButtonDown) left_held_ = true;
  if (entry.message == kMessageLButtonUp) left_held_ = false;
  if (entry.message == kMessageRButtonDown) right_held_ = true;
  if (entry.message == kMessageRButtonUp) right_held_ = false;
  // Once the run is stopping, the remaining events go out without delay, and the pause and key
  // handling below no longer applies.
  if (stop_requested_ || ended_) {
    delay = 0;
    return true;
  }
  // The pause key toggles, while Enter only resumes; with both pressed the playback goes on.
  if (keys.pause_pressed) paused_ = !paused_;
  if (keys.enter) paused_ = false;
  // A delay of 1000 holds the event back; it stays at the front of the ring to be asked for again.
  if (program_busy || busy_ != 0 || paused_) delay = 1000;
  if (keys.escape) {
    // A button the script holds is let go before the playback stops.
    stop_requested_ = true;
    if (left_held_) {
      // The release replaces the front event in the ring as well as in the copy, so asking again
      // yields the release and not the old event.
      entry.message = event.message = kMessageLButtonUp;
    } else if (right_held_) {
      entry.message = event.message = kMessageRButtonUp;
    }
    delay = 0;
  }
  return true;
}

// Returns true when the playback is over, without removing an event. Otherwise it drops the front
// event, and an Esc or Ctrl+Break noted here takes effect from the next command on.
bool DemoPlayer::SkipEvent(const PlaybackKeys& keys) {
  if (ended_) return true;
  if (keys.escape || keys.control_break) stop_requested_ = true;
  ring_.Advance();
  return false;
}

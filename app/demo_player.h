// The demonstration player's interpreter and hook: it reads the script's commands, turns each
// into synthetic input events in the event ring, and hands the events out one at a time with
// their delays, pausing, skipping to a demonstration's marker, calling sections with an argument
// and, when stopping, closing what the demonstration left open.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/demo_script.h"
#include "app/demo_windows.h"
#include "app/playback_ring.h"

constexpr int kDemoCallDepth = 30;
constexpr int kNarrationCommand = 3889;
// Virtual keys the player presses itself.
constexpr int kVirtualKeyEscape = 27;
constexpr int kVirtualKeyF3 = 114;
constexpr int kVirtualKeyAlt = 18;
// Key flags the program's mouse handlers see as held while playing.
constexpr int kMouseKeyShift = 4;
constexpr int kMouseKeyControl = 8;

// What the user's keys did since the hook last looked.
struct PlaybackKeys {
  bool escape = false;        // Esc is down
  bool pause_pressed = false; // P or Pause was pressed
  bool enter = false;         // Enter is down
  bool control_break = false; // Control and Cancel together
};

class DemoPlayer {
 public:
  explicit DemoPlayer(DemoWindows& windows) : windows_(windows) {}

  // Starts playing the script at the marker (-1: from the start).
  void Start(std::vector<uint8_t> script, int marker);
  // Lets the script go (the playback is over).
  void Release();

  // One interpreter call: a menu move when one is due, else one command (or one stop step).
  void RunScriptCommand();

  // The hook's request for the next event. Runs the interpreter while the ring is empty. False
  // when there is no event to hand out (the player ended). Otherwise the event, and in `delay`
  // how long to hold it back first (then it is asked for again and comes at once).
  bool NextEvent(const PlaybackKeys& keys, bool program_busy, PlaybackEvent& event, int& delay);
  // The hook's notice that the event was taken. True when the player ended: the caller stops.
  bool SkipEvent(const PlaybackKeys& keys);

  void StopPlaybackInput() { stop_requested_ = true; }
  bool StopRequested() const { return stop_requested_; }
  bool Ended() const { return ended_; }
  bool Paused() const { return paused_; }
  // The keys (kMouseKeyShift, kMouseKeyControl) that the mouse events sent while playing hold.
  int GetMouseKeyFlags() const { return key_modifiers_; }
  int CallDepth() const { return depth_; }
  bool Skipping() const { return skipping_; }
  GlidePoint MousePosition() const { return mouse_; }
  // The script was damaged (a command cut short or a text too long).
  bool Damaged() const { return damaged_; }

  // Exposed for the tests of the glide and the ring.
  void GlideMouse(DemoWindow window, GlidePoint screen_target);
  void PlaybackWait(int tenths);
  PlaybackRing& Ring() { return ring_; }
  int platform_kind = 2;

 private:
  void Queue(DemoWindow window, int message, int paramL, int paramH, int delay);
  void ExecuteCommand(int opcode);
  void SkipOperands(int opcode);
  bool StopModeStep();
  void PlaybackMenuTrack();
  std::string Text(int limit);
  void Fail();
  // Navigation helpers.
  bool GlideToControl(DemoWindow dialog, int id);
  void ClickDialogControl(DemoWindow dialog, int id);
  void ClickToolButton(DemoWindow window, int command);
  void SelectMenuCommand(int command);
  void SelectComponent(const std::string& name, bool palette);
  bool GlideToGridPoint(DemoWindow window, int gx, int gy, bool bring_into_view);
  void LeftDown(DemoWindow window);
  void LeftUp(DemoWindow window);
  void PressKey(int virtual_key);
  void PauseAfter(int pause) {
    if (pause != 0) PlaybackWait(pause);
  }

  DemoWindows& windows_;
  PlaybackRing ring_;
  std::vector<uint8_t> script_;
  DemoScriptReader reader_;
  bool stop_requested_ = false;
  bool stop_started_ = false;
  bool ended_ = false;
  bool paused_ = false;
  bool skipping_ = false;
  bool damaged_ = false;
  bool narration_closed_ = false;
  bool sheet_closed_ = false;
  int target_marker_ = -1;
  struct CallLevel {
    size_t return_position = 0;
    std::string argument;
  };
  std::array<CallLevel, kDemoCallDepth> calls_{};
  int depth_ = 0;
  GlidePoint mouse_{};
  DemoWindow mouse_window_ = nullptr;
  int glide_step_ = 2;
  bool no_wait_ = false;
  int key_modifiers_ = 0;
  bool right_drag_ = false;
  bool left_held_ = false;
  bool right_held_ = false;
  int menu_target_ = 0;
  bool menu_release_ = false;
  int busy_ = 0;
  int combo_id_ = 0;
  int exit_analysis_tries_ = 0;
  bool repeat_command_ = false;
};

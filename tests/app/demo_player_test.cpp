/*
 * Plays small demo scripts against a fake set of windows and checks the mouse and key events that
 * come out. A readable script is assembled to bytes and handed to the player, which reads
 * commands, asks the windows for positions and queues events in a ring. A test then acts as the
 * playback hook: NextEvent is asked again while it reports a delay, and SkipEvent takes the event
 * before the next one can come. Commands, narrations and damage reports are recorded in the fake,
 * so a test can tell which script commands ran. The last tests cover the script format itself: its
 * file header, its assembler and its markers.
 */
#include "app/demo_player.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/demo_script.h"
#include "app/demo_script_text.h"
#include "app/mouse_glide.h"

namespace {

// Windows for the player without a window system: a main window, one top document window that is
// a schematic with grid points 10 pixels apart, a dialog with a few controls, and three
// components. What the player asks of them is recorded.
class FakeWindows : public DemoWindows {
 public:
  // The addresses of three private members serve as window handles: they are distinct and not
  // null, and the fake only compares them. They point into this object, so a copy would still
  // carry the handles of the original.
  DemoWindow main = &main_tag;
  DemoWindow top = &top_tag;
  DemoWindow dialog = &dialog_tag;
  bool dialog_open = false;
  // Maps a control's id to its check state. The keys also decide which controls the dialog has,
  // besides 1 and 2. Clicks do not change the states, so a control that was clicked still reports
  // its old one.
  std::map<int, int> checks = {{11401, 1}, {11402, 0}};
  std::vector<std::string> components = {"Resistor", "Capacitor", "Battery"};
  int current_component = -1;
  std::vector<int> commands;
  std::vector<std::string> narrations;
  std::vector<std::string> typed;
  int damaged_reports = 0;
  bool analysis_active = false;

  GlidePoint ScreenSize() const override { return {1024, 768}; }
  DemoWindow MainWindow() override { return main; }
  DemoWindow TopWindow() override { return top; }
  DemoWindow ActiveDialogOrPage(bool) override { return dialog_open ? dialog : top; }
  DemoWindow FocusWindow() override { return ActiveDialogOrPage(false); }
  // Client positions are shifted by a fixed (100, 50), the same origin GridToScreen uses for grid
  // point (0, 0). Client (1, 1) becomes screen (101, 51), while grid (1, 1) becomes (110, 60).
  bool ClientToScreen(DemoWindow, GlidePoint client, GlidePoint& screen) override {
    screen = {client.x + 100, client.y + 50};
    return true;
  }
  bool ClientSize(DemoWindow, GlidePoint& size) override {
    size = {800, 600};
    return true;
  }
  bool GridToScreen(DemoWindow window, int gx, int gy, DemoWindow& pane, GlidePoint& screen) override {
    if (window != top) return false;
    pane = top;
    screen = {100 + 10 * gx, 50 + 10 * gy};
    return true;
  }
  bool ScrollGridPointIntoView(DemoWindow window, int, int) override { return window == top; }
  bool TopWindowIsBrokenSchematic() override { return false; }
  bool SchematicBoxCorner(DemoWindow, int&, int&) override { return false; }
  void SetPlacingOrientation(int) override {}
  // The x position carries the last digit of the id, so a test can read from a click which control
  // was hit: 11402 lies at 302. 11401 and 1 share 301, so telling those two apart takes the order
  // of the clicks as well.
  bool ControlCentre(DemoWindow window, int id, DemoWindow& control, GlidePoint& screen) override {
    if (window != dialog || (id != 1 && id != 2 && checks.count(id) == 0)) return false;
    control = dialog;
    screen = {300 + id % 10, 300};
    return true;
  }
  // -1 stands for a control without a check state, which keeps it apart from 0, unchecked. The
  // count is asked first because checks[id] would add a missing id and so make the control exist
  // for ControlCentre.
  int ControlCheck(DemoWindow window, int id) override {
    return window == dialog && checks.count(id) != 0 ? checks[id] : -1;
  }
  bool ControlText(DemoWindow, int, std::string&) override { return false; }
  bool SelectListString(DemoWindow, int, const std::string&, bool) override { return false; }
  bool SelectComboString(DemoWindow, int, const std::string&) override { return false; }
  bool ActivateSheetPage(DemoWindow, int) override { return false; }
  void SetFocusedText(const std::string& text) override { typed.push_back(text); }
  bool WindowModeIs(DemoWindow, int) override { return false; }
  bool ToolButtonCentre(DemoWindow, int command, DemoWindow& button, GlidePoint& screen) override {
    if (command != 17564) return false;
    button = main;
    screen = {40, 40};
    return true;
  }
  // With no menu holding a command, menu commands and component choices reach PostCommand, where
  // the tests can read them from the commands list.
  bool MenuHoldsCommand(int) override { return false; }
  MenuStep NextMenuPoint(int, DemoWindow&, GlidePoint&, bool&) override { return MenuStep::kFailed; }
  // A component's command is 32000 plus its index, so Capacitor gives 32001; an unknown name gives
  // -1.
  int ComponentCommand(const std::string& name) override {
    for (size_t n = 0; n < components.size(); ++n) {
      if (components[n] == name) return 32000 + static_cast<int>(n);
    }
    return -1;
  }
  int CurrentComponentCommand() override { return current_component; }
  int PaletteButtonOfComponent(const std::string&) override { return -1; }
  void PostCommand(DemoWindow, int command) override { commands.push_back(command); }
  // A close is recorded in the same list as the commands, as -1, so a test that expects an empty
  // or exact list also notices an unwanted close.
  void PostClose(DemoWindow) override { commands.push_back(-1); }
  bool ActivateFirstCircuitWindow() override { return true; }
  bool ActivateCurrentCircuitWindow() override { return true; }
  bool BringFilterDesignerToTop(bool) override { return false; }
  DemoWindow CurrentCircuitWindow() override { return analysis_active ? top : nullptr; }
  bool AnalysisActive() override { return analysis_active; }
  bool NarrationOpen() override { return false; }
  bool GridTextSheetOpen() override { return false; }
  void CloseGridTextSheet() override {}
  void ShowNarration(const std::string& text, int, int) override { narrations.push_back(text); }
  int ScanCode(int virtual_key) override { return virtual_key == 0 ? 0 : 1; }
  void ReportDamagedScript() override { ++damaged_reports; }

 private:
  char main_tag = 0;
  char top_tag = 0;
  char dialog_tag = 0;
};

// A script that fails to assemble fails the test with the assembler's message, but the test goes
// on with whatever bytes were written.
std::vector<uint8_t> Assemble(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(AssembleDemoScript(text, bytes, error)) << error;
  return bytes;
}

struct Handed {
  PlaybackEvent event;
  int delay = 0;
};

// Plays until the player ends (or `limit` events), the way the hook is asked: each event is
// asked for until it comes without delay, then taken. The delays asked for are summed into the
// event's record.
std::vector<Handed> PlayToEnd(DemoPlayer& player, size_t limit = 20000) {
  // The limit counts events taken, not repeated asks, so it ends a script that would play for
  // ever. A paused player reports a delay at each ask and would keep the inner loop turning, so a
  // pause has to be lifted before this is called.
  std::vector<Handed> handed;
  while (handed.size() < limit) {
    PlaybackEvent event;
    int delay = 0;
    int waited = 0;
    bool got = false;
    while ((got = player.NextEvent({}, false, event, delay)) && delay > 0) waited += delay;
    if (!got) break;
    handed.push_back({event, waited});
    if (player.SkipEvent({})) break;
  }
  return handed;
}

TEST(MouseGlideTest, AGlideAlongXSpeedsUpInTheMiddleBandsAndEndsExactlyOnTheTarget) {
  FakeWindows windows;
  DemoPlayer player(windows);
  // No script is needed, as GlideMouse fills the ring directly. A marker of -1 means that nothing
  // is skipped.
  player.Start({}, -1);
  player.GlideMouse(windows.main, {100, 0});
  // The step doubles after 20, doubles again after 40 and falls back to 4 after 60. The value that
  // crosses a border is still reached with the old step: 20 goes to 22, 38 to 42 and 58 to 66.
  // From 98 a step of 4 would pass the target, so 100 comes as a move of its own.
  std::vector<int> expected;
  for (int x = 0; x <= 20; x += 2) expected.push_back(x);
  for (int x = 22; x <= 38; x += 4) expected.push_back(x);
  for (int x = 42; x <= 58; x += 8) expected.push_back(x);
  for (int x = 66; x <= 98; x += 4) expected.push_back(x);
  expected.push_back(100);
  std::vector<int> xs;
  std::vector<int> delays;
  while (!player.Ring().Empty()) {
    xs.push_back(player.Ring().Front().paramL);
    EXPECT_EQ(player.Ring().Front().paramH, 0);
    delays.push_back(player.Ring().Front().delay);
    player.Ring().Advance();
  }
  EXPECT_EQ(xs, expected);
  // Intermediate moves are paced at 20 ms; the final one comes at once.
  EXPECT_EQ(delays.front(), 20);
  EXPECT_EQ(delays.back(), 0);
  EXPECT_EQ(player.MousePosition().x, 100);
}

TEST(MouseGlideTest, TheOtherAxisFollowsTheLineAndBackwardGlidesAndZeroDistancesWork) {
  struct Case {
    GlidePoint from, to;
    int step;
    std::vector<std::pair<int, int>> points;
  };
  // In the first case the x values fit a cut made on the distance still to go: at y = 2 there are
  // 8 of 10 left, 3 * 8 / 10 = 2.4 is cut to 2, and x is 3 - 2 = 1. The second case ends at 2, not
  // at 0: GlidePath gives only the moves that its steps reach, and the exact target is added by
  // GlideMouse.
  const Case cases[] = {
      // Main axis y (the larger distance); x follows the line, truncated toward zero.
      {{0, 0}, {3, 10}, 2, {{0, 0}, {1, 2}, {2, 4}, {2, 6}, {3, 8}, {3, 10}}},
      // Backwards: the step takes the sign of the movement.
      {{20, 5}, {0, 5}, 2, {{20, 5}, {18, 5}, {16, 5}, {14, 5}, {10, 5}, {2, 5}}},
      // No distance on the main axis: no intermediate moves.
      {{5, 5}, {5, 5}, 2, {}},
      // A step of 0: none either.
      {{0, 0}, {50, 0}, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> points;
    GlidePath(c.from, c.to, c.step, [&](GlidePoint p) {
      points.emplace_back(p.x, p.y);
      return true;
    });
    EXPECT_EQ(points, c.points) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
  }
}

TEST(DemoPlayerTest, WaitIsTwoMovesOfHalfTheTimeAndTheNoWaitFlagSkipsOnlyPositiveWaits) {
  struct Case {
    std::string script;
    int total_delay;
  };
  // One unit of wait is 100 ms, so wait 10 gives two moves of 500 ms each. With the flag set the
  // positive wait queues no move, while -10 still waits for its absolute value.
  const Case cases[] = {
      {"wait 10\nend\n", 1000},
      {"no-wait 1\nwait 10\nend\n", 0},
      {"no-wait 1\nwait -10\nend\n", 1000},
  };
  for (const Case& c : cases) {
    FakeWindows windows;
    DemoPlayer player(windows);
    player.Start(Assemble(c.script), -1);
    PlaybackEvent event;
    int delay = 0;
    int total = 0;
    int moves = 0;
    // Only the script's own events: the stop sequence starts once the end command is read.
    while (!player.StopRequested() && player.NextEvent({}, false, event, delay)) {
      // NextEvent may read the end command during this very call, and the event it then returns
      // belongs to the stop sequence, so the flag is checked again before anything is counted.
      if (player.StopRequested()) break;
      total += delay;
      // A delayed event is offered again until its delay is 0. Adding the delay at each ask but
      // taking the event only at 0 counts its wait once and its move once.
      if (delay == 0) {
        ++moves;
        player.SkipEvent({});
      }
    }
    EXPECT_EQ(total, c.total_delay) << c.script;
    EXPECT_EQ(moves, c.total_delay == 0 ? 0 : 2) << c.script;
  }
}

TEST(DemoPlayerTest, TheRingOfTwelveHundredEntriesOverflowsAndEndsThePlayback) {
  PlaybackRing ring;
  // The ring takes one entry fewer than its size, here 1199. The next one is refused, and the
  // refusal also empties the ring, so events already queued are lost.
  for (int n = 0; n < kPlaybackRingSize - 1; ++n) ASSERT_TRUE(ring.QueuePlaybackEvent(nullptr, kMessageMouseMove, n, 0, 0));
  EXPECT_EQ(ring.Front().paramL, 0);
  EXPECT_FALSE(ring.QueuePlaybackEvent(nullptr, kMessageMouseMove, 1199, 0, 0));
  EXPECT_TRUE(ring.Empty());

  // A glide far longer than the ring ends the player.
  FakeWindows windows;
  DemoPlayer player(windows);
  player.Start(Assemble("glide-step 1\npoint-client 3000 0 0\nend\n"), -1);
  // The two commands are run by hand, so nothing is taken from the ring between them. The first
  // sets the step to 1 and the second queues the glide; even with longer steps in the middle, 3000
  // pixels need far more than 1199 moves.
  player.RunScriptCommand();
  player.RunScriptCommand();
  EXPECT_TRUE(player.Ended());
}

TEST(DemoPlayerTest, SkippingStartsAtTheMarkerAndTheEndOfTheScriptActsAsEnd) {
  FakeWindows windows;
  DemoPlayer player(windows);
  // Skipped commands do not run, but the key modifiers still change and an end would stop.
  player.Start(Assemble("marker 17820\ncontrol-on\nmain-command 1111\nreturn\n"
                        "marker 17821\nmain-command 2222\nreturn\nend\n"),
               17821);
  PlayToEnd(player);
  EXPECT_TRUE(player.Ended());
  EXPECT_EQ(windows.commands, std::vector<int>{2222});
  // A return at depth 0 stopped the player like the end command.
  EXPECT_EQ(player.CallDepth(), 0);
  // The flag comes from the control-on before marker 17821, which took effect although the
  // main-command right after it was skipped.
  EXPECT_EQ(player.GetMouseKeyFlags(), kMouseKeyControl);

  // An end command on the way to the marker stops the player even while it skips.
  FakeWindows ended;
  DemoPlayer blocked(ended);
  blocked.Start(Assemble("marker 17820\nend\nmarker 17821\nmain-command 3\nreturn\n"), 17821);
  PlayToEnd(blocked);
  EXPECT_TRUE(blocked.Ended());
  EXPECT_TRUE(ended.commands.empty());

  // A marker that is never found: the player reads to the end and stops, running nothing.
  FakeWindows other;
  DemoPlayer lost(other);
  lost.Start(Assemble("marker 17820\nmain-command 1111\n"), 17829);
  PlayToEnd(lost);
  EXPECT_TRUE(lost.Ended());
  EXPECT_TRUE(other.commands.empty());
}

TEST(DemoPlayerTest, ACallHandsItsArgumentToDollarOneButAtDepthZeroDollarOneIsNoComponent) {
  // Works as a subroutine when called through marker 1 and as plain commands when played from the
  // top, so one text serves both halves of the test.
  const std::string section = "marker 1\ncomponent \"$1\"\nsay 1 \"$1\" 0 0\nreturn\n";
  FakeWindows windows;
  DemoPlayer player(windows);
  player.Start(Assemble("marker 17820\ncall 1 \"Capacitor\"\nmain-command 77\nreturn\n" + section), 17820);
  PlayToEnd(player);
  // The component was chosen (it is on no menu here: its command was posted), the narration
  // showed the argument, and the return came back to the caller.
  EXPECT_EQ(windows.commands, (std::vector<int>{32001, 77}));
  EXPECT_EQ(windows.narrations, std::vector<std::string>{"Capacitor"});

  FakeWindows bare;
  DemoPlayer alone(bare);
  // Played from the top there is no call and so no argument. The component command then finds no
  // component and ends the playback before the narration is reached.
  alone.Start(Assemble(section), -1);
  PlayToEnd(alone);
  EXPECT_TRUE(alone.Ended());
  EXPECT_TRUE(bare.commands.empty());
  EXPECT_TRUE(bare.narrations.empty());
}

TEST(DemoPlayerTest, CallsDeeperThanThirtyAreIgnored) {
  // Each call lands on the marker just after itself and calls again.
  FakeWindows windows;
  DemoPlayer player(windows);
  player.Start(Assemble("marker 5\nmain-command 9\ncall 5\n"), -1);
  PlayToEnd(player);
  EXPECT_TRUE(player.Ended());
  EXPECT_EQ(player.CallDepth(), kDemoCallDepth);
  // The command runs once at depth 0 and once after each accepted call, 31 times for a depth of
  // 30. The call after that is ignored, the script runs out, and this ends the player although 30
  // calls are still open.
  EXPECT_EQ(windows.commands.size(), static_cast<size_t>(kDemoCallDepth + 1));
}

TEST(DemoPlayerTest, PHoldsTheEventBackUntilPressedAgainOrEnter) {
  FakeWindows windows;
  DemoPlayer player(windows);
  player.Start(Assemble("point-client 1 1 0\nend\n"), -1);
  PlaybackEvent event;
  int delay = 0;
  ASSERT_TRUE(player.NextEvent({}, false, event, delay));
  // The second ask finds the event due. It has to be taken before the pause is tried, so that the
  // pause meets a fresh event.
  ASSERT_TRUE(player.NextEvent({}, false, event, delay));
  EXPECT_EQ(delay, 0);
  player.SkipEvent({});
  PlaybackKeys p;
  // The key is reported once only. The asks after it pass no keys and still get 1000 ms, so the
  // pause is a state the player keeps and not a key that must stay down.
  p.pause_pressed = true;
  ASSERT_TRUE(player.NextEvent(p, false, event, delay));
  EXPECT_EQ(delay, 1000);
  EXPECT_TRUE(player.Paused());
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(player.NextEvent({}, false, event, delay));
    EXPECT_EQ(delay, 1000);
  }
  PlaybackKeys enter;
  enter.enter = true;
  ASSERT_TRUE(player.NextEvent(enter, false, event, delay));
  EXPECT_FALSE(player.Paused());
  EXPECT_EQ(delay, 0);
  // A busy program holds events back too.
  player.SkipEvent({});
  // The second argument says that the program is busy. It delays the event by the same 1000 ms
  // although the pause has been lifted.
  ASSERT_TRUE(player.NextEvent({}, true, event, delay));
  EXPECT_EQ(delay, 1000);
}

TEST(DemoPlayerTest, EscDuringADragReleasesTheHeldButtonAndTheStopSequenceEndsTheAnalysis) {
  FakeWindows windows;
  windows.analysis_active = true;
  DemoPlayer player(windows);
  player.Start(Assemble("drag 1 1 30 1\nend\n"), -1);
  PlaybackEvent event;
  int delay = 0;
  // Up to the press.
  while (player.NextEvent({}, false, event, delay)) {
    if (delay > 0) continue;
    // The press is taken before the loop ends, so from here on the player counts the button as
    // held.
    player.SkipEvent({});
    if (event.message == kMessageLButtonDown) break;
  }
  ASSERT_EQ(event.message, kMessageLButtonDown);
  PlaybackKeys esc;
  esc.escape = true;
  // The release comes ahead of the drag's remaining moves and without delay. Without it the
  // program would be left with a pressed button once playback stops.
  ASSERT_TRUE(player.NextEvent(esc, false, event, delay));
  EXPECT_EQ(event.message, kMessageLButtonUp);
  EXPECT_EQ(delay, 0);
  EXPECT_TRUE(player.StopRequested());
  player.SkipEvent({});
  const std::vector<Handed> rest = PlayToEnd(player);
  EXPECT_TRUE(player.Ended());
  // What was left of the drag, then Esc twice to the active window and F3 to the circuit.
  int escapes = 0;
  int f3 = 0;
  for (const Handed& h : rest) {
    // The virtual key is in the low byte of paramL, so the other bits are masked off before
    // comparing.
    if (h.event.message == kMessageKeyDown && (h.event.paramL & 0xFF) == kVirtualKeyEscape) ++escapes;
    if (h.event.message == kMessageKeyDown && (h.event.paramL & 0xFF) == kVirtualKeyF3) ++f3;
    // While stopping, nothing waits.
    EXPECT_EQ(h.delay, 0);
  }
  EXPECT_EQ(escapes, 2);
  // The fake's analysis stays active whatever keys arrive, so only a lower bound is checked for
  // F3.
  EXPECT_GE(f3, 1);
}

TEST(DemoPlayerTest, DialogControlsAreClickedOnlyWhenTheirStateDiffers) {
  FakeWindows windows;
  windows.dialog_open = true;
  DemoPlayer player(windows);
  // 11401 is already checked and gets no click. 11402 is unchecked and is clicked at 302, and the
  // plain click on 1 follows at 301. A needless click on 11401 would put another 301 in front.
  player.Start(Assemble("set-check 11401 1\nset-check 11402 1\nclick 1\nend\n"), -1);
  int clicks = 0;
  std::vector<int> clicked_x;
  for (const Handed& h : PlayToEnd(player)) {
    if (h.event.message == kMessageLButtonDown) clicked_x.push_back(h.event.paramL);
  }
  clicks = static_cast<int>(clicked_x.size());
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(clicked_x, (std::vector<int>{302, 301}));
}

TEST(DemoPlayerTest, MissingTargetsEndThePlaybackAndADamagedScriptIsReported) {
  struct Case {
    std::vector<uint8_t> script;
    bool damaged;
  };
  // Three kinds of damage are built by hand: a number that lacks its last byte, a text that lacks
  // its closing zero, and a text that is closed but, with 700 characters, longer than the 601 the
  // assembler allows.
  std::vector<uint8_t> cut = Assemble("wait 1\n");
  cut.pop_back();
  std::vector<uint8_t> unterminated = Assemble("type \"abc\"\n");
  unterminated.pop_back();
  std::vector<uint8_t> long_text = {17};
  long_text.insert(long_text.end(), 700, 'x');
  long_text.push_back(0);
  const Case cases[] = {
      {Assemble("click 4444\nmain-command 1\nend\n"), false},         // no such control
      {Assemble("component \"Diode\"\nmain-command 1\nend\n"), false},  // no such component
      {cut, true},
      {unterminated, true},
      {long_text, true},
  };
  for (const Case& c : cases) {
    FakeWindows windows;
    windows.dialog_open = true;
    DemoPlayer player(windows);
    player.Start(c.script, -1);
    PlayToEnd(player);
    EXPECT_TRUE(player.Ended());
    // In the first two scripts a main-command follows the missing target, so an empty list shows
    // that playback stopped there and did not just pass over the failed command.
    EXPECT_TRUE(windows.commands.empty());
    EXPECT_EQ(player.Damaged(), c.damaged);
    EXPECT_EQ(windows.damaged_reports, c.damaged ? 1 : 0);
  }
}

TEST(DemoScriptTest, TheFileIsACountThenTheCommandsAndACountBeyondTheFileIsRefused) {
  const std::vector<uint8_t> commands = Assemble("marker 17820\nwait 5\nend\n");
  const std::vector<uint8_t> file = MakeDemoScriptFile(commands);
  ASSERT_EQ(file.size(), commands.size() + 4);
  // The count takes four bytes, lowest first. This script is shorter than 256 bytes, so the first
  // byte alone holds its size.
  EXPECT_EQ(file[0], commands.size());
  std::vector<uint8_t> read;
  ASSERT_TRUE(ParseDemoScriptFile(file, read));
  EXPECT_EQ(read, commands);
  EXPECT_EQ(ListDemoScriptMarkers(read), std::vector<int>{17820});

  // With the last byte gone, the count is one more than the bytes that follow it. The two-byte
  // file below it cannot even hold the count.
  std::vector<uint8_t> short_file(file.begin(), file.end() - 1);
  EXPECT_FALSE(ParseDemoScriptFile(short_file, read));
  EXPECT_FALSE(ParseDemoScriptFile({1, 0}, read));
  // Bytes after the counted ones are not commands.
  std::vector<uint8_t> longer = file;
  longer.push_back(99);
  ASSERT_TRUE(ParseDemoScriptFile(longer, read));
  EXPECT_EQ(read, commands);
}

TEST(DemoScriptTest, TheReadableFormNamesItsFaultsByLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"wait 1\nfly 3\n", "line 2: unknown command 'fly'"},
      {"wait\n", "line 1: wait takes 1 operands"},
      {"wait x\n", "line 1: 'x' is no number"},
      {"set-check 1 300\n", "line 1: 300 lies outside 0 to 255"},
      {"type abc\n", "line 1: a text in double quotes was expected"},
      {"type \"abc\n", "line 1: a text without its closing quote"},
      {"component \"" + std::string(602, 'a') + "\"\n", "line 1: a text of at most 601 characters was expected"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(AssembleDemoScript(c.text, bytes, error));
    EXPECT_EQ(error, c.error);
  }
  // The forms of call and of a narration whose condition does not hold.
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(AssembleDemoScript("call 7\ncall 7 \"x\"\nsay 2 \"t\" 1 2\n# note\n", bytes, error)) << error;
  // The marker number takes two bytes, lowest first, and the byte after it tells whether an
  // argument follows: 0 for the first call, 1 before the x and its closing zero for the second.
  // The line that starts with # adds no bytes.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{44, 7, 0, 0, 44, 7, 0, 1, 'x', 0, 12, 2, 't', 0, 1, 0, 2, 0, 0, 0, 0, 0}));
}

TEST(DemoScriptTest, TheProgramsScriptHoldsItsDemonstrationsInOrder) {
  std::vector<uint8_t> commands;
  ASSERT_EQ(ReadDemoScriptFile(std::string(QNTR_DATA_DIR) + "/demo.qx6", commands), 0);
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/data/demo.txt");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(ListDemoScriptMarkers(commands), DemoScriptMarkers(text.str()));
  // Two empty lists would compare equal, so this check makes sure that markers were found at all.
  EXPECT_FALSE(ListDemoScriptMarkers(commands).empty());
}

}  // namespace

// The demonstration script read from any bytes and played against windows that accept every
// request: the reader never reads past the script (the sanitizers watch), a cut or over-long
// command ends the playback as damaged, and however the script runs, Esc ends the playback
// within a bounded number of events. The same bytes as the readable form either assemble into
// commands whose markers the walk finds, or are refused with a line number.
#include <cstdint>
#include <string>
#include <vector>

#include "app/demo_player.h"
#include "app/demo_script.h"
#include "app/demo_script_text.h"
#include "fuzz/fuzz_support.h"

namespace {

// Every window, control, component and menu exists; a control's text never matches.
class AcceptingWindows : public DemoWindows {
 public:
  GlidePoint ScreenSize() const override { return {1024, 768}; }
  DemoWindow MainWindow() override { return &tag_; }
  DemoWindow TopWindow() override { return &tag_; }
  DemoWindow ActiveDialogOrPage(bool) override { return &tag_; }
  DemoWindow FocusWindow() override { return &tag_; }
  bool ClientToScreen(DemoWindow, GlidePoint client, GlidePoint& screen) override {
    screen = client;
    return true;
  }
  bool ClientSize(DemoWindow, GlidePoint& size) override {
    size = {640, 480};
    return true;
  }
  bool GridToScreen(DemoWindow window, int gx, int gy, DemoWindow& pane, GlidePoint& screen) override {
    pane = window;
    screen = {gx, gy};
    return true;
  }
  bool ScrollGridPointIntoView(DemoWindow, int, int) override { return true; }
  bool TopWindowIsBrokenSchematic() override { return false; }
  bool SchematicBoxCorner(DemoWindow, int& gx, int& gy) override {
    gx = gy = 1;
    return true;
  }
  void SetPlacingOrientation(int) override {}
  bool ControlCentre(DemoWindow dialog, int, DemoWindow& control, GlidePoint& screen) override {
    control = dialog;
    screen = {10, 10};
    return true;
  }
  int ControlCheck(DemoWindow, int) override { return 0; }
  bool ControlText(DemoWindow, int, std::string& text) override {
    text = "\x01";
    return true;
  }
  bool SelectListString(DemoWindow, int, const std::string&, bool) override { return true; }
  bool SelectComboString(DemoWindow, int, const std::string&) override { return true; }
  bool ActivateSheetPage(DemoWindow, int) override { return true; }
  void SetFocusedText(const std::string&) override {}
  bool WindowModeIs(DemoWindow, int) override { return false; }
  bool ToolButtonCentre(DemoWindow window, int, DemoWindow& button, GlidePoint& screen) override {
    button = window;
    screen = {5, 5};
    return true;
  }
  bool MenuHoldsCommand(int command) override { return command % 2 == 0; }
  MenuStep NextMenuPoint(int, DemoWindow& window, GlidePoint& screen, bool&) override {
    window = &tag_;
    screen = {4, 4};
    return ++menu_steps_ % 3 == 0 ? MenuStep::kItem : MenuStep::kOpen;
  }
  int ComponentCommand(const std::string& name) override { return name.empty() ? -1 : 32000; }
  int CurrentComponentCommand() override { return -1; }
  int PaletteButtonOfComponent(const std::string& name) override { return name.size() > 3 ? 14200 : -1; }
  void PostCommand(DemoWindow, int) override {}
  void PostClose(DemoWindow) override {}
  bool ActivateFirstCircuitWindow() override { return true; }
  bool ActivateCurrentCircuitWindow() override { return true; }
  bool BringFilterDesignerToTop(bool) override { return true; }
  DemoWindow CurrentCircuitWindow() override { return &tag_; }
  bool AnalysisActive() override { return true; }
  bool NarrationOpen() override { return true; }
  bool GridTextSheetOpen() override { return true; }
  void CloseGridTextSheet() override {}
  void ShowNarration(const std::string&, int, int) override {}
  int ScanCode(int virtual_key) override { return virtual_key & 0x7F; }
  void ReportDamagedScript() override { ++damaged_reports; }

  int damaged_reports = 0;

 private:
  char tag_ = 0;
  int menu_steps_ = 0;
};

// Events handed out before the user presses Esc, and at most after it.
constexpr int kEventsBeforeEsc = 3000;
constexpr int kEventsAfterEsc = 3000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  const std::vector<uint8_t> file(data, data + size);
  std::vector<uint8_t> commands;
  if (ParseDemoScriptFile(file, commands)) {
    if (commands.size() > file.size()) fuzz::Fail("the commands lie inside the file");
    const std::vector<int> markers = ListDemoScriptMarkers(commands);
    AcceptingWindows windows;
    DemoPlayer player(windows);
    player.Start(commands, markers.empty() ? -1 : markers.back());
    bool ended = false;
    for (int n = 0; n < kEventsBeforeEsc + kEventsAfterEsc && !ended; ++n) {
      PlaybackKeys keys;
      keys.escape = n == kEventsBeforeEsc;
      PlaybackEvent event;
      int delay = 0;
      if (!player.NextEvent(keys, false, event, delay)) {
        ended = true;
        break;
      }
      if (delay == 0 || player.StopRequested()) ended = player.SkipEvent({});
    }
    if (!ended) fuzz::Fail("Esc ends every playback");
    if (player.Damaged() != (windows.damaged_reports == 1)) fuzz::Fail("a damaged script is reported once");
  }

  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (AssembleDemoScript(text, commands, error)) {
    if (ListDemoScriptMarkers(commands).size() != DemoScriptMarkers(text).size()) {
      fuzz::Fail("the walk finds every marker the readable form has");
    }
  } else if (error.rfind("line ", 0) != 0) {
    fuzz::Fail("a refused script names its line");
  }
  return 0;
}

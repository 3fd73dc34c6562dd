// The demonstration player's view of the real windows (DemoWindows over Qt): the main window,
// the document windows and their schematic panes, dialogs and their controls, the window and
// main tool bars, the menu bar's menus and the Component menu's entries.
#pragma once

#include <string>

#include "app/demo_windows.h"

// Translates the player's window handles, ids and command numbers into the Qt widgets that exist
// at the moment of the call. The object keeps no widget, only the narration and the script path,
// so a handle or position is good just until the windows change. Methods that find a place write
// it through reference parameters and tell by their result whether it was found. ShowNarration
// fills the narration fields, and the handler of the narration command reads them later, from the
// event loop.
class QtDemoWindows : public DemoWindows {
 public:
  GlidePoint ScreenSize() const override;
  DemoWindow MainWindow() override;
  DemoWindow TopWindow() override;
  // The argument makes no difference: pages are not told apart from other windows.
  DemoWindow ActiveDialogOrPage(bool page_wanted) override;
  DemoWindow FocusWindow() override;
  bool ClientToScreen(DemoWindow window, GlidePoint client, GlidePoint& screen) override;
  bool ClientSize(DemoWindow window, GlidePoint& size) override;

  bool GridToScreen(DemoWindow window, int gx, int gy, DemoWindow& pane, GlidePoint& screen) override;
  bool ScrollGridPointIntoView(DemoWindow window, int gx, int gy) override;
  bool TopWindowIsBrokenSchematic() override;
  bool SchematicBoxCorner(DemoWindow window, int& gx, int& gy) override;
  void SetPlacingOrientation(int rotation) override;

  bool ControlCentre(DemoWindow dialog, int id, DemoWindow& control, GlidePoint& screen) override;
  int ControlCheck(DemoWindow dialog, int id) override;
  bool ControlText(DemoWindow dialog, int id, std::string& text) override;
  bool SelectListString(DemoWindow dialog, int id, const std::string& text, bool multiple) override;
  bool SelectComboString(DemoWindow dialog, int id, const std::string& text) override;
  bool ActivateSheetPage(DemoWindow sheet, int template_id) override;
  void SetFocusedText(const std::string& text) override;

  bool WindowModeIs(DemoWindow window, int command) override;
  bool ToolButtonCentre(DemoWindow window, int command, DemoWindow& button, GlidePoint& screen) override;

  bool MenuHoldsCommand(int command) override;
  MenuStep NextMenuPoint(int command, DemoWindow& window, GlidePoint& screen, bool& down_first) override;

  int ComponentCommand(const std::string& name) override;
  int CurrentComponentCommand() override;
  int PaletteButtonOfComponent(const std::string& name) override;

  void PostCommand(DemoWindow target, int command) override;
  void PostClose(DemoWindow window) override;
  bool ActivateFirstCircuitWindow() override;
  bool ActivateCurrentCircuitWindow() override;
  bool BringFilterDesignerToTop(bool plot) override;
  DemoWindow CurrentCircuitWindow() override;
  bool AnalysisActive() override;
  bool NarrationOpen() override;
  bool GridTextSheetOpen() override;
  void CloseGridTextSheet() override;
  void ShowNarration(const std::string& text, int x, int y) override;
  int ScanCode(int virtual_key) override;
  void ReportDamagedScript() override;

  // The narration box's text and place, for command 3889; whether one shows.
  std::string narration_text;
  int narration_x = 0;
  int narration_y = 0;
  // Set by the narration command's handler just before its message box shows and cleared when the
  // box returns. StopPlayback relies on it to close a box that is still up.
  bool narration_open = false;
  // Set when a demonstration starts; ReportDamagedScript names it in its message.
  std::string script_path;
};

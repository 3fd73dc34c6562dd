// What the demonstration player needs of the program's windows. The windowed layer implements it
// (app/ui/demonstration_player.cpp) over the real windows; tests implement it over a fake. All
// points are screen pixels; a null window means there is none.
#pragma once

#include <string>

#include "app/mouse_glide.h"
#include "app/playback_ring.h"

class DemoWindows {
 public:
  virtual ~DemoWindows() = default;

  virtual GlidePoint ScreenSize() const = 0;
  virtual DemoWindow MainWindow() = 0;
  // The top document window, or null.
  virtual DemoWindow TopWindow() = 0;
  // The active window (a dialog or the main window); the main window is replaced by the top
  // document window when one is open, and with `page_wanted` a property sheet by its active page.
  virtual DemoWindow ActiveDialogOrPage(bool page_wanted) = 0;
  // The window with the keyboard focus (else the active window).
  virtual DemoWindow FocusWindow() = 0;
  // A client point of a window in screen pixels; false when the window is gone.
  virtual bool ClientToScreen(DemoWindow window, GlidePoint client, GlidePoint& screen) = 0;
  virtual bool ClientSize(DemoWindow window, GlidePoint& size) = 0;

  // ---- Schematic points, in grid units. False when the window is no schematic.
  virtual bool GridToScreen(DemoWindow window, int gx, int gy, DemoWindow& pane, GlidePoint& screen) = 0;
  // Scrolls the schematic's current pane until the point lies inside it (8 pixels from its edge).
  virtual bool ScrollGridPointIntoView(DemoWindow window, int gx, int gy) = 0;
  // A schematic window whose view is no schematic drawing: the player cannot go on.
  virtual bool TopWindowIsBrokenSchematic() = 0;
  // The corner (left, top) in grid units of the rectangle the schematic keeps (its box).
  virtual bool SchematicBoxCorner(DemoWindow window, int& gx, int& gy) = 0;
  // The orientation (low three bits) of the component being placed.
  virtual void SetPlacingOrientation(int rotation) = 0;

  // ---- Controls of a dialog, by id. False (or -1) when there is no such control.
  virtual bool ControlCentre(DemoWindow dialog, int id, DemoWindow& control, GlidePoint& screen) = 0;
  virtual int ControlCheck(DemoWindow dialog, int id) = 0;
  virtual bool ControlText(DemoWindow dialog, int id, std::string& text) = 0;
  virtual bool SelectListString(DemoWindow dialog, int id, const std::string& text, bool multiple) = 0;
  virtual bool SelectComboString(DemoWindow dialog, int id, const std::string& text) = 0;
  // Makes the page with the template id the active page of a property sheet.
  virtual bool ActivateSheetPage(DemoWindow sheet, int template_id) = 0;
  virtual void SetFocusedText(const std::string& text) = 0;

  // ---- Tool buttons: the window's own bar first, then the main bars.
  virtual bool WindowModeIs(DemoWindow window, int command) = 0;
  virtual bool ToolButtonCentre(DemoWindow window, int command, DemoWindow& button, GlidePoint& screen) = 0;

  // ---- Menus. Whether a menu of the menu bar holds the command; then, one step at a time, the
  // next point to click on the way to it (the menu-bar title, a submenu, the item itself). With
  // `down_first` the mouse goes straight down before it goes across (from the menu bar into its
  // menu, so that it passes over no other title); otherwise across first (from a submenu's item
  // into the submenu beside it, passing over no other item).
  virtual bool MenuHoldsCommand(int command) = 0;
  enum class MenuStep { kFailed, kOpen, kItem };
  virtual MenuStep NextMenuPoint(int command, DemoWindow& window, GlidePoint& screen, bool& down_first) = 0;

  // ---- Components of the Component menu: the command of a name (-1: none), the current one's.
  virtual int ComponentCommand(const std::string& name) = 0;
  virtual int CurrentComponentCommand() = 0;
  // The palette button command that holds the component, or -1.
  virtual int PaletteButtonOfComponent(const std::string& name) = 0;

  // ---- Commands and windows.
  virtual void PostCommand(DemoWindow target, int command) = 0;
  virtual void PostClose(DemoWindow window) = 0;
  virtual bool ActivateFirstCircuitWindow() = 0;
  virtual bool ActivateCurrentCircuitWindow() = 0;
  virtual bool BringFilterDesignerToTop(bool plot) = 0;
  virtual DemoWindow CurrentCircuitWindow() = 0;
  virtual bool AnalysisActive() = 0;
  virtual bool NarrationOpen() = 0;
  virtual bool GridTextSheetOpen() = 0;
  virtual void CloseGridTextSheet() = 0;
  // The narration box with the text, offset from the screen centre by percent of half the screen.
  virtual void ShowNarration(const std::string& text, int x, int y) = 0;
  // The scan code of a virtual key, 0 when the key has none.
  virtual int ScanCode(int virtual_key) = 0;
  // A damaged script: the user is told, in the program's words.
  virtual void ReportDamagedScript() = 0;
};

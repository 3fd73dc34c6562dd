// A document window inside the main frame's client area: a frame that holds one view and, when
// the window has one, its own control bar at the top or on the left. Commands reach the view
// first, then the frame. Stands for the window system's MDI child frame.
#pragma once

#include <QMdiSubWindow>

#include "platform/ui/command_target.h"
#include "platform/ui/key_pre_translator.h"

class FrameControlBar;
class FrameClientArea;
class ViewWidget;

// A window's title as the user reads it in its title bar: the modified placeholder "[*]" becomes
// "*" while the window is modified and goes otherwise. Without the mark (`with_mark` false) the
// placeholder always goes: a file name proposed from the title.
QString ShownWindowTitle(const QWidget& window, bool with_mark = true);

class MdiChildFrame : public QMdiSubWindow, public CommandTarget, public KeyPreTranslator {
 public:
  MdiChildFrame();

  // The frame takes the view as its one child widget.
  void SetView(ViewWidget* view);
  ViewWidget* View() const { return view_; }

  // Puts a control bar beside the view (null takes the bar away; the frame never owns it
  // beyond holding it as a child). RepositionBars lays bar and view out again after the bar
  // changed its side or its buttons.
  void SetControlBar(FrameControlBar* bar);
  FrameControlBar* ControlBar() const { return bar_; }
  void RepositionBars();

  bool RouteCommand(int id) override;
  bool RouteUpdate(int id, CommandState& state) override;
  bool RouteHasHandler(int id) const override;

  bool PreTranslateKey(QKeyEvent&) override { return false; }

 private:
  ViewWidget* view_ = nullptr;
  FrameControlBar* bar_ = nullptr;
  FrameClientArea* client_ = nullptr;
};

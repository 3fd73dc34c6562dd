// A document window inside the main frame's client area: a frame that holds one view. Commands
// reach the view first, then the frame. Stands for the window system's MDI child frame.
#pragma once

#include <QMdiSubWindow>

#include "platform/ui/command_target.h"
#include "platform/ui/key_pre_translator.h"

class ViewWidget;

class MdiChildFrame : public QMdiSubWindow, public CommandTarget, public KeyPreTranslator {
 public:
  MdiChildFrame();

  // The frame takes the view as its one child widget.
  void SetView(ViewWidget* view);
  ViewWidget* View() const { return view_; }

  bool RouteCommand(int id) override;
  bool RouteUpdate(int id, CommandState& state) override;
  bool RouteHasHandler(int id) const override;

  bool PreTranslateKey(QKeyEvent&) override { return false; }

 private:
  ViewWidget* view_ = nullptr;
};

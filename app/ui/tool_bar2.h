// The behaviour the program's main tool bars share: each button runs its command through the main
// frame, shows the command's tooltip text, and while the status bar is shown puts the command's
// prompt into it as the mouse moves over the button.
#pragma once

#include <QToolBar>

class CMainFrame;
class QAction;
class QColor;

class CToolBar2 : public QToolBar {
 public:
  CToolBar2(const QString& title, CMainFrame& frame);

  // Adds the button of a command (its glyph drawn in `ink`); returns its action.
  QAction* AddCommandButton(int command, const QColor& ink);

 private:
  CMainFrame& frame_;
};

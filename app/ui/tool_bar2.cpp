#include "app/ui/tool_bar2.h"

#include <QAction>
#include <QColor>

#include "app/ui/main_frame.h"
#include "app/ui/main_status_bar.h"
#include "framework/toolbar_buttons.h"
#include "framework/ui/button_glyphs.h"

CToolBar2::CToolBar2(const QString& title, CMainFrame& frame) : QToolBar(title, &frame), frame_(frame) {}

QAction* CToolBar2::AddCommandButton(int command, const QColor& ink) {
  const QString tip = QString::fromStdString(ToolTipText(command));
  QAction* action = addAction(ButtonIcon(command, ink), tip);
  action->setToolTip(tip);
  connect(action, &QAction::triggered, this, [this, command] { frame_.OnCommand(command); });
  connect(action, &QAction::hovered, this, [this, command] {
    if (StatusBarShown) frame_.SetStatusPrompt(command);
  });
  return action;
}

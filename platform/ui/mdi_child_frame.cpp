#include "platform/ui/mdi_child_frame.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "platform/ui/frame_control_bar.h"
#include "platform/ui/view_widget.h"

QString ShownWindowTitle(const QWidget& window, bool with_mark) {
  QString title = window.windowTitle();
  title.replace(QStringLiteral("[*]"), with_mark && window.isWindowModified() ? QStringLiteral("*") : QString());
  return title;
}

// The frame's client area once it holds a control bar: the bar along one side, the view in the
// rest. Laid out by hand because a left bar's width follows the height it is given, which Qt's
// layouts cannot ask.
class FrameClientArea : public QWidget {
 public:
  void Hold(FrameControlBar* bar, QWidget* view) {
    bar_ = bar;
    view_ = view;
    Arrange();
  }
  void Arrange() {
    QRect rest = rect();
    if (bar_ != nullptr && !bar_->isHidden()) {
      const QSize size = bar_->SizeInHolder(rest.size());
      if (bar_->AtTop()) {
        bar_->setGeometry(0, 0, rest.width(), size.height());
        rest.setTop(size.height());
      } else {
        bar_->setGeometry(0, 0, size.width(), rest.height());
        rest.setLeft(size.width());
      }
    }
    if (view_ != nullptr) view_->setGeometry(rest);
  }
  QSize sizeHint() const override { return view_ != nullptr ? view_->sizeHint() : QWidget::sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent*) override { Arrange(); }

 private:
  FrameControlBar* bar_ = nullptr;
  QWidget* view_ = nullptr;
};

MdiChildFrame::MdiChildFrame() {
  setAttribute(Qt::WA_DeleteOnClose);
  // The window menu of a document window keeps only Ctrl+F4 (close): its other shortcuts would
  // take keys (Ctrl+W and the like) before the program's accelerator tables see them.
  if (QMenu* menu = systemMenu()) {
    const QKeySequence close_key(Qt::CTRL | Qt::Key_F4);
    for (QAction* action : menu->actions()) {
      const bool closes = action->shortcuts().contains(close_key);
      action->setShortcuts(closes ? QList<QKeySequence>{close_key} : QList<QKeySequence>{});
    }
  }
}

void MdiChildFrame::SetView(ViewWidget* view) {
  view_ = view;
  setWidget(view);
}

void MdiChildFrame::SetControlBar(FrameControlBar* bar) {
  bar_ = bar;
  if (client_ == nullptr) {
    if (bar == nullptr) return;
    // The view moves into a client area that holds it beside the bar. Setting the new widget
    // first lets the frame let go of the view; the view then joins the area.
    client_ = new FrameClientArea;
    const bool had_focus = view_ != nullptr && view_->hasFocus();
    setWidget(client_);
    if (view_ != nullptr) {
      view_->setParent(client_);
      view_->show();
      if (had_focus) view_->setFocus();
    }
  }
  if (bar != nullptr && bar->parentWidget() != client_) bar->setParent(client_);
  if (bar != nullptr) bar->show();
  client_->Hold(bar, view_);
}

void MdiChildFrame::RepositionBars() {
  if (client_ != nullptr) client_->Arrange();
}

bool MdiChildFrame::RouteCommand(int id) {
  if (view_ != nullptr && view_->RouteCommand(id)) return true;
  return HandleOwnCommand(id);
}

bool MdiChildFrame::RouteUpdate(int id, CommandState& state) {
  if (view_ != nullptr && view_->RouteUpdate(id, state)) return true;
  return UpdateOwnCommand(id, state);
}

bool MdiChildFrame::RouteHasHandler(int id) const {
  return (view_ != nullptr && view_->RouteHasHandler(id)) || HasOwnHandler(id);
}

/*
 * Polls the cursor on a Qt timer between Start and Stop, and turns a tick outside the active pane
 * into a left-button move for the view, through callbacks that may be left empty.
 */
#include "framework/ui/auto_scroll_timer.h"

#include <QCursor>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kScrollPaneCount = 4;

}  // namespace

AutoScrollTimer::AutoScrollTimer(QWidget& widget, View view)
    : QObject(&widget), widget_(widget), view_(std::move(view)), timer_(new QTimer(this)) {
  timer_->setInterval(kPeriodMs);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(widget_.mapFromGlobal(QCursor::pos())); });
}

void AutoScrollTimer::Start() { timer_->start(); }

void AutoScrollTimer::Stop() { timer_->stop(); }

bool AutoScrollTimer::Running() const { return timer_->isActive(); }

void AutoScrollTimer::Tick(QPoint cursor) {
  // Without a usable pane index or paneRect, the move is sent wherever the cursor is.
  const int pane = view_.activePane ? view_.activePane() : -1;
  if (pane >= 0 && pane < kScrollPaneCount && view_.paneRect) {
    // Inside the pane less its border the drag needs no help.
    if (view_.paneRect(pane).adjusted(1, 1, -1, -1).contains(cursor)) return;
  }
  if (view_.mouseMove) view_.mouseMove(Qt::LeftButton, cursor);
}

// The auto-scroll timer of a view that drags with the mouse captured: every 500 ms it looks
// where the cursor is, and when it has left the active pane (by more than the pane's one-pixel
// border) it hands the view a mouse move with the left button down at that point, so that the
// drag goes on and the pane scrolls toward the cursor although the mouse stands still.
#pragma once

#include <functional>

#include <QObject>
#include <QPoint>
#include <QRect>

class QTimer;
class QWidget;

class AutoScrollTimer : public QObject {
 public:
  static constexpr int kTimerId = 5678;
  static constexpr int kPeriodMs = 500;

  // What the timer asks of its view: the active pane (0-3; any other value: none), a pane's
  // rectangle in the view's coordinates, and the view's mouse-move handling of a left-button
  // drag.
  struct View {
    std::function<int()> activePane;
    std::function<QRect(int pane)> paneRect;
    std::function<void(Qt::MouseButtons buttons, QPoint point)> mouseMove;
  };

  AutoScrollTimer(QWidget& widget, View view);

  // StartAutoScrollTimer and StopAutoScrollTimer of the view.
  void Start();
  void Stop();
  bool Running() const;

  // One tick at a cursor point in the view's coordinates.
  void Tick(QPoint cursor);

 private:
  QWidget& widget_;
  View view_;
  QTimer* timer_;
};

// Mouse and key input for window tests: real Qt events sent to a widget, as a user's hand makes
// them (press, moves, release; a double-click's four events), so the widget's own event handling
// runs.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

inline void SendMouseEvent(QWidget& widget, QEvent::Type type, QPoint point, Qt::MouseButton button,
                           Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), button, buttons, modifiers);
  QApplication::sendEvent(&widget, &event);
}

inline void ClickAt(QWidget& widget, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    Qt::MouseButton button = Qt::LeftButton) {
  SendMouseEvent(widget, QEvent::MouseButtonPress, point, button, button, modifiers);
  SendMouseEvent(widget, QEvent::MouseButtonRelease, point, button, Qt::NoButton, modifiers);
}

inline void DoubleClickAt(QWidget& widget, QPoint point) {
  ClickAt(widget, point);
  SendMouseEvent(widget, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
  SendMouseEvent(widget, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}

// A press at `from`, moves in `steps` equal steps to `to`, and the release there.
inline void DragFromTo(QWidget& widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                       int steps = 4) {
  SendMouseEvent(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
  for (int i = 1; i <= steps; ++i) {
    const QPoint at = from + (to - from) * i / steps;
    SendMouseEvent(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, modifiers);
  }
  SendMouseEvent(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

inline void PressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(&widget, &release);
}

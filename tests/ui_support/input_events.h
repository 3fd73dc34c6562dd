// Mouse and key input for windowed tests: the events a user's hand makes, sent through the
// application (so key pre-translation and accelerators see them as in the program).
#pragma once

#include <string>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

// KeyClick (a key press and release) is shared with tests/ui_support/user_input.h, so that
// tests that include both build in one unity batch.
#include "tests/ui_support/user_input.h"

inline void SendMouse(QWidget& widget, QEvent::Type type, QPoint point, Qt::MouseButton button,
                      Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, QPointF(point), QPointF(widget.mapToGlobal(point)), button, held, modifiers);
  QApplication::sendEvent(&widget, &event);
}

inline void MousePress(QWidget& widget, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  SendMouse(widget, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, modifiers);
}
inline void MouseDrag(QWidget& widget, QPoint point) {
  SendMouse(widget, QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
}
inline void MouseRelease(QWidget& widget, QPoint point) {
  SendMouse(widget, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}
inline void MouseClick(QWidget& widget, QPoint point) {
  MousePress(widget, point);
  MouseRelease(widget, point);
}
inline void MouseDoubleClick(QWidget& widget, QPoint point) {
  MouseClick(widget, point);
  MousePress(widget, point);
  SendMouse(widget, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
  MouseRelease(widget, point);
}

// Types the characters one key at a time.
inline void TypeKeys(QWidget& widget, const std::string& text) {
  for (char c : text) {
    const int key = (c >= 'a' && c <= 'z') ? Qt::Key_A + (c - 'a') : static_cast<unsigned char>(c);
    KeyClick(widget, key, (c >= 'A' && c <= 'Z') ? Qt::ShiftModifier : Qt::NoModifier, QString(QChar(c)));
  }
}

// Runs the event loop for a while (timers fire meanwhile).
inline void WaitMilliseconds(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

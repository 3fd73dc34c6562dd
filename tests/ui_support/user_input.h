// A user's mouse clicks and key presses delivered to a widget as the window system would deliver
// them (press, then release), and waiting while the event loop runs.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QTimer>
#include <QWidget>

// A left click at the point (the widget's centre by default).
inline void MouseClickAt(QWidget& widget, QPoint point = QPoint(-1, -1)) {
  if (point == QPoint(-1, -1)) point = widget.rect().center();
  const QPointF local(point);
  const QPointF global(widget.mapToGlobal(point));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &release);
}

// A left click on a button where it takes clicks: a check box or radio button on its box and
// label, which may not reach the middle of a wide control.
inline void ClickButtonAsUser(QAbstractButton& button) {
  const bool check = qobject_cast<QCheckBox*>(&button) != nullptr;
  const bool radio = qobject_cast<QRadioButton*>(&button) != nullptr;
  if (!check && !radio) {
    MouseClickAt(button);
    return;
  }
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  const QRect area =
      button.style()->subElementRect(radio ? QStyle::SE_RadioButtonClickRect : QStyle::SE_CheckBoxClickRect, &option, &button);
  MouseClickAt(button, area.isEmpty() ? QPoint(4, button.height() / 2) : area.center());
}

inline void KeyClick(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(&widget, &release);
}

// Types the characters one key at a time.
inline void KeyClicks(QWidget& widget, const QString& text) {
  for (const QChar c : text) KeyClick(widget, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// Runs the event loop for the time given.
inline void WaitWhileEventsRun(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

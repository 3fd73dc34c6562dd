// A user's mouse clicks and key presses delivered to a widget as the window system would deliver
// them (press, then release), a name typed into a file dialog, and waiting while the event loop
// runs.
#pragma once

#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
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

// The name typed into a file dialog's name field as a user types it: once the dialog is the
// active window and the field has the focus. A name put in a field without the focus is joined
// by the file the dialog selected in its list for the name it started with ("A" "B"), as soon as
// the dialog has listed its folder; when that happens first depends on the machine's load. False
// when the field did not get the focus within a minute (the name is put in all the same).
inline bool TypeFileDialogName(QDialog& dialog, QLineEdit& name, const std::string& text) {
  dialog.activateWindow();
  name.setFocus();
  QElapsedTimer clock;
  clock.start();
  while (!name.hasFocus() && clock.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  name.setText(QString::fromStdString(text));
  return name.hasFocus();
}

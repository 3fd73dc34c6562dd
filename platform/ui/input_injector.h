// Synthetic input for a program that drives itself (a recorded demonstration): mouse events at a
// screen point go to the widget under that point, as the window system would route them (an
// open popup menu takes every mouse event; a modal dialog blocks the windows behind it; a
// pressed button keeps sending to the widget that got the press), and key events go to the
// widget with the focus. The injector also watches the user's own keys, which a playback
// answers (Esc, P, Pause, Enter, Ctrl+Break), and paces the playback with its timer. Stands for
// the window system's journal-playback hook.
#pragma once

#include <functional>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QWidget;

class InputInjector : public QObject {
 public:
  InputInjector();
  ~InputInjector() override;

  // What the user's keys did since the last look; looking clears the presses.
  struct UserKeys {
    bool escape = false;
    bool pause = false;  // P or Pause
    bool enter = false;
    bool control_break = false;
  };
  UserKeys TakeUserKeys();

  // Starts watching the user's keys; `tick` runs each time the timer set by Schedule runs out.
  void Start(std::function<void()> tick);
  void Stop();
  bool Running() const { return running_; }
  void Schedule(int milliseconds);

  enum class MouseAction { kMove, kPress, kRelease };
  // A mouse event at a screen point; the widget that receives it, or null when none can.
  QWidget* SendMouse(MouseAction action, Qt::MouseButton button, QPoint screen, Qt::KeyboardModifiers modifiers);
  void SendKey(bool press, int qt_key, Qt::KeyboardModifiers modifiers);

  // The widget a mouse event at the screen point goes to (without a button held).
  static QWidget* WidgetAt(QPoint screen);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTimer timer_;
  std::function<void()> tick_;
  bool running_ = false;
  UserKeys keys_;
  bool control_down_ = false;
  QPointer<QWidget> grab_;
  Qt::MouseButtons held_ = Qt::NoButton;
};

// The key of a virtual-key code of a recorded script (letters and digits as themselves, Enter 13,
// Esc 27, the arrows 37-40, F1-F12 112-123...), or 0 when the key is not known.
int QtKeyOfVirtualKey(int virtual_key);

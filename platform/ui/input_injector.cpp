#include "platform/ui/input_injector.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

// Marks the key events the injector makes, so that its watcher of the user's keys passes them.
constexpr quint32 kInjectedKeyMark = 0x51D0;

struct VirtualKeyRow {
  int virtual_key;
  int qt_key;
};

// Virtual keys other than letters and digits.
constexpr VirtualKeyRow kVirtualKeys[] = {
    {8, Qt::Key_Backspace}, {9, Qt::Key_Tab},     {13, Qt::Key_Return}, {16, Qt::Key_Shift},
    {17, Qt::Key_Control},  {18, Qt::Key_Alt},    {19, Qt::Key_Pause},  {27, Qt::Key_Escape},
    {32, Qt::Key_Space},    {33, Qt::Key_PageUp}, {34, Qt::Key_PageDown}, {35, Qt::Key_End},
    {36, Qt::Key_Home},     {37, Qt::Key_Left},   {38, Qt::Key_Up},     {39, Qt::Key_Right},
    {40, Qt::Key_Down},     {45, Qt::Key_Insert}, {46, Qt::Key_Delete}, {107, Qt::Key_Plus},
    {109, Qt::Key_Minus},
};

// The deepest visible child of a top-level window under a screen point.
QWidget* ChildAt(QWidget* window, QPoint screen) {
  QWidget* child = window->childAt(window->mapFromGlobal(screen));
  return child != nullptr ? child : window;
}

bool Contains(const QWidget* window, QPoint screen) {
  return window->isVisible() && window->rect().contains(window->mapFromGlobal(screen));
}

}  // namespace

int QtKeyOfVirtualKey(int virtual_key) {
  if ((virtual_key >= '0' && virtual_key <= '9') || (virtual_key >= 'A' && virtual_key <= 'Z')) return virtual_key;
  if (virtual_key >= 112 && virtual_key <= 123) return Qt::Key_F1 + (virtual_key - 112);
  for (const VirtualKeyRow& row : kVirtualKeys) {
    if (row.virtual_key == virtual_key) return row.qt_key;
  }
  return 0;
}

InputInjector::InputInjector() {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (running_ && tick_) tick_();
  });
}

InputInjector::~InputInjector() { Stop(); }

void InputInjector::Start(std::function<void()> tick) {
  tick_ = std::move(tick);
  keys_ = {};
  held_ = Qt::NoButton;
  grab_ = nullptr;
  if (!running_) qApp->installEventFilter(this);
  running_ = true;
}

void InputInjector::Stop() {
  timer_.stop();
  if (running_ && qApp != nullptr) qApp->removeEventFilter(this);
  running_ = false;
  tick_ = nullptr;
}

void InputInjector::Schedule(int milliseconds) {
  if (running_) timer_.start(milliseconds);
}

InputInjector::UserKeys InputInjector::TakeUserKeys() {
  const UserKeys keys = keys_;
  keys_ = {};
  return keys;
}

bool InputInjector::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
    return QObject::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  // A key event reaches the filter once per object on its way; only the first counts.
  if (key->nativeModifiers() == kInjectedKeyMark || !watched->isWidgetType()) return false;
  const bool press = event->type() == QEvent::KeyPress;
  if (key->key() == Qt::Key_Control) control_down_ = press;
  if (!press || key->isAutoRepeat()) return false;
  switch (key->key()) {
    case Qt::Key_Escape:
      keys_.escape = true;
      break;
    case Qt::Key_P:
    case Qt::Key_Pause:
      if ((key->modifiers() & Qt::ControlModifier) != 0 && key->key() == Qt::Key_Pause) {
        keys_.control_break = true;
      } else {
        keys_.pause = true;
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      keys_.enter = true;
      break;
    case Qt::Key_Cancel:
      if (control_down_ || (key->modifiers() & Qt::ControlModifier) != 0) keys_.control_break = true;
      break;
    default:
      break;
  }
  // The user's keys do not reach the windows while the program plays itself.
  return true;
}

QWidget* InputInjector::WidgetAt(QPoint screen) {
  if (QWidget* popup = QApplication::activePopupWidget()) return Contains(popup, screen) ? ChildAt(popup, screen) : popup;
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // Windows behind a modal dialog get no input; its own floating children do.
    return Contains(modal, screen) ? ChildAt(modal, screen) : nullptr;
  }
  QWidget* behind = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!Contains(window, screen) || window->isMinimized()) continue;
    // Tool windows (floating bars) lie above the main window.
    if (window->isWindow() && (window->windowFlags() & Qt::Tool) == Qt::Tool) return ChildAt(window, screen);
    if (behind == nullptr || window->parentWidget() != nullptr) behind = window;
  }
  return behind != nullptr ? ChildAt(behind, screen) : nullptr;
}

QWidget* InputInjector::SendMouse(MouseAction action, Qt::MouseButton button, QPoint screen,
                                  Qt::KeyboardModifiers modifiers) {
  QWidget* target = held_ != Qt::NoButton && grab_ != nullptr ? grab_.data() : WidgetAt(screen);
  if (action == MouseAction::kPress) {
    held_ |= button;
    grab_ = target;
  } else if (action == MouseAction::kRelease) {
    held_ &= ~Qt::MouseButtons(button);
    if (held_ == Qt::NoButton) grab_ = nullptr;
  }
  if (target == nullptr) return nullptr;
  const QEvent::Type type = action == MouseAction::kMove    ? QEvent::MouseMove
                            : action == MouseAction::kPress ? QEvent::MouseButtonPress
                                                            : QEvent::MouseButtonRelease;
  // A press gives the focus to the clicked control (or the nearest parent that takes it by a
  // click), as a real click does: typing then goes there. Qt does so only for the window
  // system's own events.
  if (action == MouseAction::kPress) {
    for (QWidget* widget = target; widget != nullptr; widget = widget->parentWidget()) {
      if (widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
        widget->setFocus(Qt::MouseFocusReason);
        break;
      }
      if (widget->isWindow()) break;
    }
  }
  const QPointF local = target->mapFromGlobal(QPointF(screen));
  QMouseEvent event(type, local, QPointF(screen), action == MouseAction::kMove ? Qt::NoButton : button, held_,
                    modifiers);
  QCursor::setPos(screen);
  QApplication::sendEvent(target, &event);
  return target;
}

void InputInjector::SendKey(bool press, int qt_key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) target = QApplication::activeModalWidget();
  if (target == nullptr) target = QApplication::activeWindow();
  if (target == nullptr) return;
  QString text;
  if (qt_key >= Qt::Key_Space && qt_key <= Qt::Key_AsciiTilde && (modifiers & ~Qt::ShiftModifier) == 0) {
    text = QString(QChar(qt_key)).toLower();
    if ((modifiers & Qt::ShiftModifier) != 0) text = text.toUpper();
  } else if (qt_key == Qt::Key_Return) {
    text = QStringLiteral("\r");
  }
  QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, qt_key, modifiers, 0, 0, kInjectedKeyMark, text);
  QApplication::sendEvent(target, &event);
}

#include "platform/ui/event_application.h"

#include <QKeyEvent>

#include "platform/ui/ui_application.h"

EventApplication::EventApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool EventApplication::notify(QObject* receiver, QEvent* event) {
  UiApplication* app = UiApplication::Current();
  if (app != nullptr) {
    app->NoteEvent(receiver, event);
    // A key press reaches the accelerator tables before its window, except while a menu is open
    // (the menu then owns the keyboard).
    if (event->type() == QEvent::KeyPress && activePopupWidget() == nullptr &&
        app->PreTranslateKey(*static_cast<QKeyEvent*>(event), receiver)) {
      return true;
    }
  }
  return QApplication::notify(receiver, event);
}

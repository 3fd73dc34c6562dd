// The process's Qt application object. It delivers every event as Qt does, but first offers each
// key press to the program's application object (UiApplication) for accelerator translation, and
// tells it about every event that is not idle-time work, so the idle pass runs once after each
// burst of activity. One per process, created before any window.
#pragma once

#include <QApplication>

class EventApplication : public QApplication {
 public:
  EventApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The Qt application of a windowed test program: created on first use (offscreen, as ctest
// runs windowed tests) and kept for the whole program, since a process holds one at a time.
#pragma once

#include <QApplication>

#include "platform/ui/event_application.h"

inline QApplication& TestApplication() {
  if (QApplication* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static int argc = 1;
  static char name[] = "quanterel_tests";
  static char* argv[] = {name, nullptr};
  // Reachable through qApp until the process ends, like the application object of the program.
  return *new EventApplication(argc, argv);
}

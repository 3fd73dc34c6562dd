// The application of a window benchmark: Qt without a display, the program's services and its
// colours, made once for the whole program.
#pragma once

#include <memory>

#include <QApplication>

#include "app/program_services.h"
#include "framework/ui/color_slot_pens.h"

inline void StartOffscreenApplication() {
  static std::unique_ptr<QApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ui_bench";
    static char* argv[] = {name, nullptr};
    auto made = std::make_unique<QApplication>(argc, argv);
    InstallProgramServices();
    InitProgramColors();
    return made;
  }();
}

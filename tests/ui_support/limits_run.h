// A run started as a user starts it, with the Run button of an analysis window's Limits dialog,
// and waited for until it has ended.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include "platform/ui/control_ids.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"
#include "tests/ui_support/user_input.h"

// The run's result while no run has ended since Run was clicked (a run's end sets its error code
// there, 0 and up).
constexpr int kRunNotEnded = -1;

// Clicks Run in the plot's Limits dialog and runs the event loop until the run has ended (its
// result in plot.lastResult). The run goes on inside the event loop, and a pause hands the loop
// back without ending it. False when there is no dialog or Run button, when no run started (the
// click was refused: nothing ended within 5 s and nothing is running or paused), or when the run
// had not ended after ten minutes.
inline bool ClickLimitsRun(CG2DDraw& plot) {
  if (plot.limitsDialog == nullptr) return false;
  auto* run = qobject_cast<QPushButton*>(FindControl(*plot.limitsDialog, kIdLimitsRun));
  if (run == nullptr) return false;
  plot.numericOutputPath.clear();
  plot.lastResult = kRunNotEnded;
  MouseClickAt(*run);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 600000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (plot.Running() || plot.Paused()) continue;
    if (plot.lastResult != kRunNotEnded) {
      // What the run's end posted (a note's close, the windows' updates) is done before the test
      // looks.
      QApplication::processEvents();
      return true;
    }
    if (clock.elapsed() > 5000) return false;
  }
  return false;
}

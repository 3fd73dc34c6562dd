#include "app/ui/main_frame_run_status.h"

#include <algorithm>

#include <QTimer>

#include "app/ui/main_frame.h"
#include "app/ui/main_status_bar.h"
#include "core/floating_point_flags.h"
#include "engine/analysis_runs.h"

bool MainFrameRunStatus::StatusBarShown() const {
  return TheMainFrame != nullptr && TheMainFrame->StatusBar() != nullptr && ::StatusBarShown;
}

void MainFrameRunStatus::ShowModeText() {
  const KeepFloatingPointFlags keep;  // the bar's drawing is none of the run's faults
  if (TheMainFrame != nullptr) TheMainFrame->ShowModeText();
}

void MainFrameRunStatus::ShowStatusPrompt(const std::string& text) { ShowMessageText(text); }

std::string MainFrameRunStatus::StatusText() const {
  if (TheMainFrame == nullptr) return text_;
  // A text kept back is what the pane is about to show.
  if (text_kept_ && StatusBarShown()) return kept_text_.substr(0, kept_text_.find_first_of("\r\n"));
  return TheMainFrame->GetStatusText();
}

void MainFrameRunStatus::SetStatusText(const std::string& text) { ShowMessageText(text); }

void MainFrameRunStatus::BeginProgress(int count) {
  const KeepFloatingPointFlags keep;  // the bar's drawing is none of the run's faults
  const bool indicator_kept = progress_ended_ && IndicatorShown();
  progress_ended_ = false;
  if (indicator_kept) {
    // The next run of a series: the indicator stays where it is and starts again at 0 with the
    // bar's next change, as a position would (its panes are not rebuilt). A position the run
    // before left waiting is passed by.
    kept_restart_ = count;
    kept_position_.reset();
    ShowOrKeep();
    return;
  }
  // The indicator's coming rebuilds the panes: what came before it shows first.
  ShowKeptChanges();
  if (TheMainFrame != nullptr) TheMainFrame->BeginProgress(count);
}

void MainFrameRunStatus::SetProgressPosition(int position) {
  if (progress_ended_) return;
  kept_position_ = position;
  ShowOrKeep();
}

void MainFrameRunStatus::EndProgress() {
  const KeepFloatingPointFlags keep;  // the bar's drawing is none of the run's faults
  if (EngineRunInProgress()) {
    // Another run of the series may follow: the run's last position shows when the bar is due
    // for a change, and the timer removes the indicator if no run follows.
    ShowOrKeep();
    progress_ended_ = true;
    ArmTimer();
    return;
  }
  ShowKeptChanges();
  if (TheMainFrame != nullptr) TheMainFrame->EndProgress();
}

void MainFrameRunStatus::EndKeptProgress() {
  const KeepFloatingPointFlags keep;  // the bar's drawing is none of the run's faults
  if (!progress_ended_ || EngineRunInProgress()) return;
  progress_ended_ = false;
  if (TheMainFrame != nullptr) TheMainFrame->EndProgress();
}

bool MainFrameRunStatus::IndicatorShown() const {
  return TheMainFrame != nullptr && TheMainFrame->StatusBar() != nullptr &&
         TheMainFrame->StatusBar()->ProgressControl() != nullptr;
}

void MainFrameRunStatus::ShowKeptChanges() {
  const KeepFloatingPointFlags keep;  // the bar's drawing is none of the run's faults
  if (TheMainFrame == nullptr || !ChangesKept()) return;
  pacer_.Due();
  if (text_kept_) TheMainFrame->SetStatusText(kept_text_, false);
  if (kept_restart_) TheMainFrame->BeginProgress(*kept_restart_);
  if (kept_position_) TheMainFrame->SetProgressPos(*kept_position_, false);
  text_kept_ = false;
  kept_restart_.reset();
  kept_position_.reset();
  if (CMyStatusBar* bar = TheMainFrame->StatusBar()) {
    // A run handles the window's events only now and then: the bar is painted at once, a few
    // times a second. Without a run, the events run next and paint the bar with whatever else
    // changed (the plot a run's end draws), in one pass.
    if (EngineRunInProgress() && repaint_pacer_.Due()) {
      // Panes shown or hidden since the last pass of events take their places first.
      bar->LayOutPanes();
      bar->repaint();
    } else {
      bar->update();
    }
  }
}

void MainFrameRunStatus::ShowMessageText(const std::string& text) {
  if (TheMainFrame == nullptr) {
    text_ = text;
    return;
  }
  kept_text_.assign(text);
  text_kept_ = true;
  // A prompt going away (the end of a run or of a stage) clears the pane at once; after an
  // analysis an indicator kept for its next run goes with it.
  if (text.empty()) {
    ShowKeptChanges();
    EndKeptProgress();
  } else {
    ShowOrKeep();
  }
}

void MainFrameRunStatus::ShowOrKeep() {
  if (pacer_.WouldBeDue()) {
    ShowKeptChanges();
  } else {
    ArmTimer();
  }
}

void MainFrameRunStatus::ArmTimer() {
  if (timer_armed_ || TheMainFrame == nullptr) return;
  timer_armed_ = true;
  // The main window is the timer's context: the timer goes with it.
  const bool changes_kept = ChangesKept();
  const int wait_ms = changes_kept ? std::max(1, pacer_.MillisecondsUntilDue())
                                   : static_cast<int>(kBarUpdateSeconds * 1000.0);
  QTimer::singleShot(wait_ms, TheMainFrame, [this] {
    timer_armed_ = false;
    EndKeptProgress();
    if (!ChangesKept() && !progress_ended_) return;
    if (pacer_.WouldBeDue()) ShowKeptChanges();
    // A run still in progress keeps an ended indicator until it ends or the next run starts.
    if (ChangesKept() || progress_ended_) ArmTimer();
  });
}

/*
 * Passes a run's notifications on in two steps: the recording base class gets them first, then the
 * main frame shows them if there is one. The queries do not do both: StatusText reads the message
 * pane and falls back to the recorded text only without a frame. ArrangeRunWindows and
 * RestoreWindowsAfterRun belong together, as both use the kPaletteSuspendRun slot.
 */
#include "app/ui/main_frame_run_host.h"

#include "app/ui/main_frame.h"
#include "app/ui/main_status_bar.h"

bool MainFrameRunHost::StatusBarShown() const {
  // The leading :: is needed to reach the global flag, since the plain name means this method
  // here.
  return TheMainFrame != nullptr && TheMainFrame->StatusBar() != nullptr && ::StatusBarShown;
}

void MainFrameRunHost::ShowModeText() {
  RecordingRunHost::ShowModeText();
  if (TheMainFrame != nullptr) TheMainFrame->ShowModeText();
}

void MainFrameRunHost::ShowStatusPrompt(const std::string& text) {
  RecordingRunHost::ShowStatusPrompt(text);
  if (TheMainFrame != nullptr) TheMainFrame->SetStatusText(text);
}

std::string MainFrameRunHost::StatusText() const {
  return TheMainFrame != nullptr ? TheMainFrame->GetStatusText() : RecordingRunHost::StatusText();
}

void MainFrameRunHost::SetStatusText(const std::string& text) {
  RecordingRunHost::SetStatusText(text);
  if (TheMainFrame != nullptr) TheMainFrame->SetStatusText(text);
}

void MainFrameRunHost::BeginProgress(int count) {
  RecordingRunHost::BeginProgress(count);
  if (TheMainFrame != nullptr) TheMainFrame->BeginProgress(count);
}

void MainFrameRunHost::SetProgressPosition(int position) {
  RecordingRunHost::SetProgressPosition(position);
  if (TheMainFrame != nullptr) TheMainFrame->SetProgressPos(position);
}

void MainFrameRunHost::EndProgress() {
  RecordingRunHost::EndProgress();
  if (TheMainFrame != nullptr) TheMainFrame->EndProgress();
}

void MainFrameRunHost::ArrangeRunWindows() {
  RecordingRunHost::ArrangeRunWindows();
  if (TheMainFrame != nullptr) TheMainFrame->SuspendAllPaletteBars(kPaletteSuspendRun);
}

void MainFrameRunHost::RestoreWindowsAfterRun() {
  RecordingRunHost::RestoreWindowsAfterRun();
  if (TheMainFrame != nullptr) TheMainFrame->RestoreAllPaletteBars(kPaletteSuspendRun);
}

#include "app/ui/main_frame_run_status.h"

#include "app/ui/main_frame.h"
#include "app/ui/main_status_bar.h"

bool MainFrameRunStatus::StatusBarShown() const {
  return TheMainFrame != nullptr && TheMainFrame->StatusBar() != nullptr && ::StatusBarShown;
}

void MainFrameRunStatus::ShowModeText() {
  RecordingRunStatus::ShowModeText();
  if (TheMainFrame != nullptr) TheMainFrame->ShowModeText();
}

void MainFrameRunStatus::ShowStatusPrompt(const std::string& text) {
  RecordingRunStatus::ShowStatusPrompt(text);
  if (TheMainFrame != nullptr) TheMainFrame->SetStatusText(text);
}

std::string MainFrameRunStatus::StatusText() const {
  return TheMainFrame != nullptr ? TheMainFrame->GetStatusText() : RecordingRunStatus::StatusText();
}

void MainFrameRunStatus::SetStatusText(const std::string& text) {
  RecordingRunStatus::SetStatusText(text);
  if (TheMainFrame != nullptr) TheMainFrame->SetStatusText(text);
}

void MainFrameRunStatus::BeginProgress(int count) {
  RecordingRunStatus::BeginProgress(count);
  if (TheMainFrame != nullptr) TheMainFrame->BeginProgress(count);
}

void MainFrameRunStatus::SetProgressPosition(int position) {
  RecordingRunStatus::SetProgressPosition(position);
  if (TheMainFrame != nullptr) TheMainFrame->SetProgressPos(position);
}

void MainFrameRunStatus::EndProgress() {
  RecordingRunStatus::EndProgress();
  if (TheMainFrame != nullptr) TheMainFrame->EndProgress();
}

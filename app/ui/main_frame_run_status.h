// The run status of the windowed program: a run's status texts, prompts, mode text and progress
// go to the main window's status bar (and are recorded as the headless status records them);
// the keys and the clock are the recording status'.
#pragma once

#include "engine/recording_run_status.h"

class MainFrameRunStatus : public RecordingRunStatus {
 public:
  bool StatusBarShown() const override;
  void ShowModeText() override;
  void ShowStatusPrompt(const std::string& text) override;
  std::string StatusText() const override;
  void SetStatusText(const std::string& text) override;
  void BeginProgress(int count) override;
  void SetProgressPosition(int position) override;
  void EndProgress() override;
};

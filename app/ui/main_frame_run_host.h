// The run host of the windowed program: a run's status texts, prompts, mode text and progress
// go to the main window's status bar; everything else is the recording host's.
#pragma once

#include "engine/recording_run_host.h"

class MainFrameRunHost : public RecordingRunHost {
 public:
  bool StatusBarShown() const override;
  void ShowModeText() override;
  void ShowStatusPrompt(const std::string& text) override;
  std::string StatusText() const override;
  void SetStatusText(const std::string& text) override;
  void BeginProgress(int count) override;
  void SetProgressPosition(int position) override;
  void EndProgress() override;
  // The palettes are disabled (floating ones hidden) while a run lasts.
  void ArrangeRunWindows() override;
  void RestoreWindowsAfterRun() override;
};

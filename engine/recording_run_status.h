// The headless RunStatus: runs without windows (tests, batch runs) show their status through
// it. It records every prompt, status text and progress position, takes the keys a user would
// press from a script, and reads either the real clock or a clock set by the caller.
#pragma once

#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/run_status.h"

class RecordingRunStatus : public RunStatus {
 public:
  // Keys PollKeyPress returns, one a call, in order; 0 once the script has run out.
  void ScriptKeys(std::initializer_list<int> keys);
  // Fixes the clock at the time (seconds); without it the real clock is read.
  void SetClock(double seconds) { clock_ = seconds; }
  void SetStatusBarShown(bool shown) { status_bar_shown_ = shown; }

  const std::vector<std::string>& StatusPrompts() const { return status_prompts_; }
  // Every text set in the message pane, in order.
  const std::vector<std::string>& StatusTexts() const { return status_texts_; }
  int ModeTextShown() const { return mode_text_shown_; }
  // The range of the progress indicator (-1 when none is shown) and the positions given since
  // it began.
  int ProgressCount() const { return progress_count_; }
  const std::vector<int>& ProgressPositions() const { return progress_positions_; }
  int KeyReads() const { return key_reads_; }

  // Forgets the recorded texts, progress and key reads; the settings stay.
  void ClearRecord();

  bool StatusBarShown() const override { return status_bar_shown_; }
  void ShowModeText() override { ++mode_text_shown_; }
  void ShowStatusPrompt(const std::string& text) override { status_prompts_.push_back(text); }
  std::string StatusText() const override { return status_text_; }
  void SetStatusText(const std::string& text) override;
  void BeginProgress(int count) override;
  void SetProgressPosition(int position) override { progress_positions_.push_back(position); }
  void EndProgress() override { progress_count_ = -1; }
  int PollKeyPress() override;
  double NowSeconds() override;

 private:
  std::deque<int> keys_;
  std::optional<double> clock_;
  bool status_bar_shown_ = true;
  std::vector<std::string> status_prompts_;
  std::string status_text_;
  std::vector<std::string> status_texts_;
  int mode_text_shown_ = 0;
  int progress_count_ = -1;
  std::vector<int> progress_positions_;
  int key_reads_ = 0;
};

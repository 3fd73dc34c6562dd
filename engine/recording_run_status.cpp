#include "engine/recording_run_status.h"

#include "platform/system/clock.h"

void RecordingRunStatus::ScriptKeys(std::initializer_list<int> keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void RecordingRunStatus::ClearRecord() {
  status_prompts_.clear();
  status_texts_.clear();
  mode_text_shown_ = 0;
  progress_count_ = -1;
  progress_positions_.clear();
  key_reads_ = 0;
}

void RecordingRunStatus::SetStatusText(const std::string& text) {
  status_text_ = text;
  status_texts_.push_back(text);
}

void RecordingRunStatus::BeginProgress(int count) {
  progress_count_ = count;
  progress_positions_.clear();
}

int RecordingRunStatus::PollKeyPress() {
  ++key_reads_;
  if (keys_.empty()) return 0;
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

double RecordingRunStatus::NowSeconds() { return clock_ ? *clock_ : ::NowSeconds(); }

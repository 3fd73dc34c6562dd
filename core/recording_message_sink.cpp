/*
 * Answers each message from the queue of scripted replies, and with the default reply once the
 * queue is empty. Show settles the answer first, so that the log, the record and the caller all
 * get the same one. Log and records are independent of each other, and a reply is used up even
 * when both are off.
 */
#include "core/recording_message_sink.h"

#include <ostream>

#include "core/message_buttons.h"

// The stream is not owned: it must outlive the sink.
RecordingMessageSink::RecordingMessageSink(std::ostream* log, bool keep_records)
    : log_(log), keep_records_(keep_records) {}

// New replies go behind those still waiting.
void RecordingMessageSink::ScriptReplies(std::initializer_list<int> replies) {
  replies_.insert(replies_.end(), replies.begin(), replies.end());
}

int RecordingMessageSink::Show(const MessageSpec& message) {
  int answer = default_reply_;
  if (!replies_.empty()) {
    answer = replies_.front();
    replies_.pop_front();
  }
  if (log_) WriteToLog(message, answer);
  if (keep_records_) {
    RecordedMessage record;
    record.text = message.text;
    record.caption = message.caption;
    record.caption_kind = message.captionKind;
    record.style = message.style;
    record.beep_type = message.beepType;
    record.message_id = message.messageId;
    record.offset_x = message.offsetX;
    record.offset_y = message.offsetY;
    record.owner = message.owner;
    record.list_mode = message.listMode;
    record.context_lines = message.contextLines;
    const std::span<const int> buttons = MessageBoxButtons(message.style);
    record.buttons.assign(buttons.begin(), buttons.end());
    record.answer = answer;
    messages_.push_back(std::move(record));
  }
  return answer;
}

void RecordingMessageSink::PlaySound(int beep_type) {
  if (keep_records_) sounds_.push_back(beep_type);
}

// One message as a caption line and its text lines indented by a tab, blank lines left out.
void RecordingMessageSink::WriteToLog(const MessageSpec& message, int answer) {
  std::ostream& log = *log_;
  log << message.caption << "\n";
  std::size_t start = 0;
  // For "a", a blank line and "b", start runs 0, 2, 3: the blank line has end equal to start and
  // is skipped. A final newline leaves start at the size, which also writes nothing.
  while (start <= message.text.size()) {
    std::size_t end = message.text.find('\n', start);
    if (end == std::string::npos) end = message.text.size();
    if (end > start) log << "\t" << message.text.substr(start, end - start) << "\n";
    start = end + 1;
  }
  if (message.listMode) {
    for (const MessageContextLine& line : message.contextLines) {
      log << "\t" << line.label << "\t" << line.text << "\n";
    }
  }
  // An answer is logged only if the style offers buttons and one of them was chosen.
  if (!MessageBoxButtons(message.style).empty() && answer != 0) log << "\tanswered " << answer << "\n";
  log.flush();
}

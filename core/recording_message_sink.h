// The headless message box: each message is written to a log stream and/or kept as a record,
// and answered at once from a script of replies, so that tests and programs without windows
// never block on a question.
#pragma once

#include <deque>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/message_sink.h"
#include "core/show_message.h"

struct RecordedMessage {
  std::string text;
  std::string caption;
  std::string caption_kind;
  int style = 0;
  int beep_type = 0;
  int message_id = -1;
  int offset_x = 0;
  int offset_y = 0;
  MessageWindow* owner = nullptr;
  bool list_mode = false;
  std::vector<MessageContextLine> context_lines;  // the box's list (list mode only)
  std::vector<int> buttons;                       // the buttons the box would offer
  int answer = 0;
};

class RecordingMessageSink : public MessageSink {
 public:
  // `log` (optional) receives every message as text; `keep_records` keeps them for reading.
  explicit RecordingMessageSink(std::ostream* log = nullptr, bool keep_records = true);

  // Queues replies (button ids), used one per message in order.
  void ScriptReplies(std::initializer_list<int> replies);
  // The answer once the script has run out; 0 (no button) until set.
  void SetDefaultReply(int reply) { default_reply_ = reply; }

  const std::vector<RecordedMessage>& Messages() const { return messages_; }
  const std::vector<int>& Sounds() const { return sounds_; }
  std::size_t RepliesLeft() const { return replies_.size(); }

  int Show(const MessageSpec& message) override;
  void PlaySound(int beep_type) override;

 private:
  void WriteToLog(const MessageSpec& message, int answer);

  std::ostream* log_;
  bool keep_records_;
  std::deque<int> replies_;
  int default_reply_ = 0;
  std::vector<RecordedMessage> messages_;
  std::vector<int> sounds_;
};

// A windowed test fixture whose message boxes are recorded and answered instead of waiting for a
// user: each box's text is kept, and the box is answered with the next of the queued answers, or
// with the standing answer (OK unless a test sets another) once the queue is empty.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_buttons.h"
#include "framework/ui/message_box.h"

class RecordedMessageBoxes : public ::testing::Test {
 protected:
  // From here on every message box is recorded and answered (until the hook is cleared).
  void RecordMessageBoxes() {
    SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
      messages_.push_back(box.Text());
      int button = answer_;
      if (!answers_.empty()) {
        button = answers_.front();
        answers_.pop_front();
      }
      box.ClickButton(button);
    });
  }

  // The recorded messages, one a line (for failure reports).
  std::string AllMessages() const {
    std::string all;
    for (const std::string& m : messages_) all += m + "\n";
    return all;
  }
  // The first recorded message; empty when there is none.
  std::string FirstMessage() const { return messages_.empty() ? std::string() : messages_.front(); }

  std::vector<std::string> messages_;
  // The answers to the next message boxes, in order.
  std::deque<int> answers_;
  // The answer to every message box once the queue is empty.
  int answer_ = kButtonOk;
};

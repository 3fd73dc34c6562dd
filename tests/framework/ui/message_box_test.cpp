/*
 * Opens message boxes by calling ShowMessage with a MessageBoxSink as the route, and checks their
 * caption, text, buttons and answer. A hook receives each box, inspects it and then presses a
 * button or closes it, which becomes the return value of ShowMessage. Most tests use AnswerWith,
 * which records each box in seen_, while those on closing and on help install a hook of their own.
 * The help test also writes a small help file in the binary layout that the lookup reads.
 */
#include "framework/ui/message_box.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QKeyEvent>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/message_buttons.h"
#include "core/message_help_file.h"
#include "core/message_routes.h"
#include "core/show_message.h"
#include "platform/ui/modal_depth.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

// Copies of what one box showed, taken while it was open, so that the checks can run after
// ShowMessage has returned.
struct SeenBox {
  std::string caption;
  std::string text;
  std::vector<int> buttons;
  std::vector<std::string> button_texts;
  bool icon = false;
  bool list = false;
  // ModalDepth as seen from inside the box; it is 1 for a single box and must be back at 0
  // afterwards.
  int modal_depth = 0;
};

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
  }
  // The hook may hold this fixture and the routes point at sink_, so both are cleared before the
  // members go. The empty path detaches the global help file from later tests.
  void TearDown() override {
    SetMessageBoxTestHook(nullptr);
    ResetMessageRoutes();
    SetMessageHelpFile({});
  }

  // Answers every box with `button` and records what it showed (and how it looked).
  void AnswerWith(int button, const std::string& screenshot = {}) {
    // The hook runs later, inside ShowMessage, when AnswerWith has already returned. That is why
    // the button and the screenshot name are captured by value.
    SetMessageBoxTestHook([this, button, screenshot](CMyMessageBoxDlg& box) {
      if (!screenshot.empty()) {
        EXPECT_TRUE(SaveScreenshot(box, screenshot));
      }
      SeenBox& seen = seen_.emplace_back();
      seen.caption = box.windowTitle().toStdString();
      seen.text = box.Text();
      seen.buttons = box.ButtonIds();
      for (int id : seen.buttons) seen.button_texts.push_back(box.ButtonText(id));
      seen.icon = box.HasIcon();
      seen.list = box.IsListShown();
      seen.modal_depth = ModalDepth;
      // Comes last because the press answers the box; what it showed is recorded before that.
      box.ClickButton(button);
    });
  }

  MessageBoxSink sink_;
  // One entry for each box, in the order they were shown.
  std::vector<SeenBox> seen_;
};

TEST_F(MessageBoxTest, ErrorShowsItsTextUnderTheErrorCaptionWithOneOk) {
  AnswerWith(kButtonOk);
  EXPECT_EQ(ShowMessage("E", 15051), kButtonOk);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].caption, "QX6 Error");
  EXPECT_EQ(seen_[0].text, "Matrix is singular.\n");
  EXPECT_EQ(seen_[0].buttons, std::vector<int>{kButtonOk});
  EXPECT_EQ(seen_[0].button_texts, std::vector<std::string>{"&OK"});
  EXPECT_TRUE(seen_[0].icon);
  EXPECT_EQ(seen_[0].modal_depth, 1);
  EXPECT_EQ(ModalDepth, 0);
}

TEST_F(MessageBoxTest, StyleSixOffersYesToAllAndNoToAllAndAnswersTheButtonPressed) {
  AnswerWith(kButtonYesToAll, "message_box_yes_to_all");
  // The caption comes before the value for %s in the argument list, so "Save" becomes the caption
  // and "AMP.CIR" goes into the text.
  EXPECT_EQ(ShowMessage("FSB", "Save changes to %s?", 6 | 0x20, "Save", "AMP.CIR"), kButtonYesToAll);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].caption, "Save");
  EXPECT_EQ(seen_[0].text, "Save changes to AMP.CIR?\n");
  // Compared as whole vectors, so the order of the buttons counts as well as their presence.
  EXPECT_EQ(seen_[0].buttons, (std::vector<int>{kButtonYes, kButtonYesToAll, kButtonNo, kButtonNoToAll,
                                                kButtonCancel}));
  EXPECT_EQ(seen_[0].button_texts,
            (std::vector<std::string>{"&Yes", "Yes to &All", "&No", "No to All", "&Cancel"}));
}

// Both ways of leaving without pressing a button give kButtonCancel, so callers must handle that
// answer with any style.
TEST_F(MessageBoxTest, EscapeAndTheCloseBoxAnswerCancelWhateverTheButtons) {
  SetMessageBoxTestHook([](CMyMessageBoxDlg& box) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &escape);
  });
  EXPECT_EQ(ShowMessage("FS", "Go on?", 4), kButtonCancel);

  SetMessageBoxTestHook([](CMyMessageBoxDlg& box) { box.close(); });
  EXPECT_EQ(ShowMessage("FS", "No buttons here.", 9), kButtonCancel);
}

TEST_F(MessageBoxTest, ContextLinesGoIntoTheListAndStylesWithoutIconShowNone) {
  AnswerWith(kButtonOk, "message_box_context_list");
  // The two label and value pairs are the context that turns the list on; the plain note after it
  // has none and shows no list.
  ShowMessage("EMM", 15049, "Part:", "R1", "File:", "AMP.CIR");
  ShowMessage("F", "Plain note.");
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_TRUE(seen_[0].list);
  EXPECT_EQ(seen_[0].caption, "QX6 Warning");
  EXPECT_FALSE(seen_[1].list);
  EXPECT_FALSE(seen_[1].icon);
  EXPECT_EQ(seen_[1].caption, "Quanterel");
}

TEST_F(MessageBoxTest, HelpButtonUnfoldsTheExplanationFromTheHelpFile) {
  // help.qx6 with one entry: count, {offset, id}, then the text record.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("qntr_help_" + std::to_string(::getpid()) + ".qx6");
  const std::string explanation = "The circuit has a node without a DC path to ground.";
  {
    // Closed at the end of this block, so the whole entry is on disk before a message looks it up.
    std::ofstream out(file, std::ios::binary);
    // Writes the low byte first whatever the machine's byte order: 15051 is 0x3ACB and goes out as
    // CB 3A 00 00.
    auto put = [&out](int32_t value) {
      const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                      static_cast<unsigned char>(value >> 16),
                                      static_cast<unsigned char>(value >> 24)};
      out.write(reinterpret_cast<const char*>(bytes), 4);
    };
    put(1);
    // Count, offset and id take four bytes each, so the text record starts at byte 12 with its
    // length.
    put(12);
    put(15051);
    put(static_cast<int32_t>(explanation.size()));
    out << explanation;
  }
  SetMessageHelpFile(file);

  std::string help_text;
  int grew_by = 0;
  std::vector<int> buttons;
  SetMessageBoxTestHook([&](CMyMessageBoxDlg& box) {
    buttons = box.ButtonIds();
    // Taken before the help unfolds; the box must grow from this height and return to exactly it
    // when folded again.
    const int before = box.height();
    box.ClickButton(kButtonHelp);
    help_text = box.HelpText();
    grew_by = box.height() - before;
    EXPECT_TRUE(SaveScreenshot(box, "message_box_help"));
    EXPECT_TRUE(box.IsHelpShown());
    box.ClickButton(kButtonHelp);
    EXPECT_FALSE(box.IsHelpShown());
    EXPECT_EQ(box.height(), before);
    // Help only folds and unfolds and leaves the box open, so another button is needed to end it.
    box.ClickButton(kButtonOk);
  });
  EXPECT_EQ(ShowMessage("E", 15051), kButtonOk);
  EXPECT_EQ(buttons, (std::vector<int>{kButtonOk, kButtonHelp}));
  EXPECT_EQ(help_text, explanation);
  EXPECT_GT(grew_by, 0);

  // A message without an entry has no Help button.
  buttons.clear();
  AnswerWith(kButtonOk);
  // Id 15002 is not in the file written above, so the lookup finds nothing and only OK is offered.
  ShowMessage("E", 15002);
  EXPECT_EQ(seen_.back().buttons, std::vector<int>{kButtonOk});
  std::filesystem::remove(file);
}

}  // namespace

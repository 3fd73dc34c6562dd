/*
 * Checks how a document window is saved, reverted and closed, using a small text document whose
 * content can be compared with the file on disk. The tests edit the view, send commands through
 * the main window, and then compare three things: the file, the window's modified mark and the
 * recorded messages. Replies to questions are scripted before the command that asks them, and the
 * save dialog is answered by a hook. The frame's title carries the file's path, so reading and
 * saving without a given path depend on it.
 */
#include "framework/ui/file_document.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "framework/file_kinds.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/modal_run.h"
#include "tests/support/temporary_folder.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

constexpr int kWriteRefused = 15023;  // kErrorCannotAccess

// Reads in binary so that line ends are compared as written. A file that cannot be opened reads as
// an empty string.
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A text document: its text is the file's content; it draws its text.
class TextView : public CIODraw {
 public:
  TextView() {
    kind = kWindowTextCircuit;
    backgroundSlot = 15;
  }
  // Returns 0 on success and an error number otherwise, which the caller reports and returns. The
  // failing case leaves a partial file behind at the path it was given, so a test can show that
  // this damage does not reach the document's real file.
  int WriteFile(const std::string& path) override {
    if (fail_writes) {
      std::ofstream(path) << "half";  // a write that breaks off
      return kWriteRefused;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    return out ? 0 : kWriteRefused;
  }
  // The path comes from the frame's title, so the title must name the file before this is called.
  // It replaces the text and returns the same view, not a new one.
  CIODraw* ReadFile() override {
    text = ReadFileText(GetFrameTitle());
    return this;
  }
  void OnDraw(DrawContext& context) override {
    context.SetTextColorIndex(0);
    context.DrawTextInRect(text, rect().adjusted(4, 4, -4, -4), kDrawTextWordBreak | kDrawTextNoPrefix);
  }
  // Stands for the user's typing: the text grows at its end, the document is marked modified and a
  // repaint is requested.
  void Edit(const std::string& more) {
    text += more;
    MarkModified();
    InvalidateAll();
  }

  std::string text;
  bool fail_writes = false;
};

class TextFrame : public CIOFrame {
 public:
  // The view is a member, so the frame and its view share one lifetime. The view needs its frame
  // pointers, because it reads its path from the frame's title.
  TextFrame() {
    kind = kWindowTextCircuit;
    view = &text_view;
    text_view.frame = this;
    text_view.fileFrame = this;
    SetView(&text_view);
  }
  TextView text_view;
};

class FileDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ResetProgramState();
    InitProgramColors();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
    SetProgramCurrentDirectory(folder_.path() + "/");
    SetDataDirectory(folder_.path() + "/");
    main_.resize(640, 480);
    main_.show();
  }
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    // Deletes the windows a test left open instead of closing them, so that modified ones ask
    // nothing.
    for (MdiChildFrame* frame : main_.ChildFrames()) delete frame;
    ResetMessageRoutes();
    ResetProgramState();
  }

  // A new untitled window.
  TextFrame& OpenWindow(const std::string& title) {
    auto* frame = new TextFrame;
    // The title gets a full path, but no file is created there; the window counts as untitled
    // until its first save.
    frame->SetTitle(folder_.Path(title));
    main_.CreateDocumentFrame(frame);
    frame->showMaximized();
    return *frame;
  }

  // Answers the save dialog with a name typed into its name field.
  void AnswerSaveDialogWith(const std::string& name) {
    // The name is copied because the lambda runs later, when the save dialog opens.
    SetModalDialogTestHook([name](QDialog& dialog) {
      EXPECT_TRUE(TypeFileDialogName(dialog, *dialog.findChild<QLineEdit*>("fileNameEdit"), name))
          << "the name field never had the focus";
      dialog.accept();
    });
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const RecordedMessage& message : sink_.Messages()) texts.push_back(message.text);
    return texts;
  }

  TemporaryFolder folder_;
  RecordingMessageSink sink_;
  // The application exists before the main window.
  QApplication& application_ = TestApplication();
  MdiMainFrame main_;
};

// Follows one window through its whole life, so the order matters: each step starts from the text,
// the file and the flags the step before it left. Revert, for example, becomes available only once
// the first save has given the window a file.
TEST_F(FileDocumentTest, AWindowIsModifiedSavedRevertedAndClosedThroughItsCommands) {
  TextFrame& frame = OpenWindow("circuit1.ckt");
  TextView& view = frame.text_view;
  EXPECT_TRUE(main_.CommandStateOf(kCommandSave).enabled);
  EXPECT_FALSE(main_.CommandStateOf(kCommandRevert).enabled) << "an untitled window has nothing to revert to";

  view.Edit("R1 1 0 1k\n");
  EXPECT_TRUE(frame.isWindowModified());
  EXPECT_TRUE(view.changed);

  // Save: the untitled window asks for a name.
  AnswerSaveDialogWith("amp.ckt");
  EXPECT_TRUE(main_.OnCommand(kCommandSave));
  const std::string path = folder_.Path("amp.ckt");
  EXPECT_EQ(ReadFileText(path), "R1 1 0 1k\n");
  EXPECT_EQ(frame.GetTitle(), path);
  EXPECT_FALSE(frame.isWindowModified());
  EXPECT_FALSE(view.untitled);
  EXPECT_TRUE(view.changed) << "saving never clears the changed flag";
  EXPECT_TRUE(main_.CommandStateOf(kCommandRevert).enabled);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"amp.ckt"}) << "no temporary file is left";
  // Lets pending paint events run, so that the view's image is drawn before its pixel is read.
  QApplication::processEvents();
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(view.Image().pixelColor(1, 1), QColor(Qt::white)) << "the view's own background";
  EXPECT_TRUE(SaveScreenshot(main_, "file_document_window"));

  // Revert answered No keeps the edit; Yes reads the file again and keeps the view's flags.
  view.Edit("C1 1 0 1u\n");
  // Set to something other than zero so that a revert that reset the flags would show.
  view.flags = 0x40;
  sink_.ScriptReplies({kButtonNo});
  main_.OnCommand(kCommandRevert);
  EXPECT_EQ(view.text, "R1 1 0 1k\nC1 1 0 1u\n");
  sink_.ScriptReplies({kButtonYes});
  main_.OnCommand(kCommandRevert);
  EXPECT_EQ(Texts().back(), "Revert to the disk version ?\n");
  EXPECT_EQ(view.text, "R1 1 0 1k\n");
  EXPECT_EQ(view.flags, 0x40);
  EXPECT_FALSE(frame.isWindowModified());

  // Close asks about changes: Cancel keeps the window, No closes it unsaved.
  view.Edit("L1 1 0 1m\n");
  sink_.ScriptReplies({kButtonCancel});
  EXPECT_FALSE(frame.close());
  EXPECT_EQ(Texts().back(), "Save changes in 'amp.ckt'?\n");
  EXPECT_EQ(sink_.Messages().back().buttons, (std::vector<int>{kButtonYes, kButtonNo, kButtonCancel}));
  sink_.ScriptReplies({kButtonNo});
  EXPECT_TRUE(frame.close());
  // The L1 line is missing from the file, so answering No closed the window without writing.
  EXPECT_EQ(ReadFileText(path), "R1 1 0 1k\n");
}

TEST_F(FileDocumentTest, AFailedSaveKeepsTheFileOnDiskAndTheWindowModified) {
  TextFrame& frame = OpenWindow("circuit1.ckt");
  TextView& view = frame.text_view;
  const std::string path = folder_.Path("amp.ckt");
  view.text = "original\n";
  // Gives the window a file, so the Save command below writes there without asking for a name.
  EXPECT_EQ(view.SaveToFile(path), 0);
  view.Edit("more\n");
  view.fail_writes = true;
  // The command returns true although the save fails: the result says that it was handled, not
  // that it succeeded. The failure shows in the message and in the modified mark.
  EXPECT_TRUE(main_.OnCommand(kCommandSave));
  // The broken write left "half" somewhere else, and the folder listing below shows that this
  // partial file was removed again.
  EXPECT_EQ(ReadFileText(path), "original\n");
  EXPECT_TRUE(frame.isWindowModified());
  EXPECT_EQ(sink_.Messages().back().message_id, kWriteRefused);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"amp.ckt"});

  // A folder that does not exist: the rename target cannot be made.
  view.fail_writes = false;
  EXPECT_EQ(view.SaveToFile(folder_.Path("missing/amp.ckt")), 15055);
  EXPECT_TRUE(frame.isWindowModified());
  EXPECT_NE(Texts().back().find("could not be saved"), std::string::npos) << Texts().back();

  // Save As cancelled writes nothing.
  SetModalDialogTestHook([](QDialog& dialog) { dialog.reject(); });
  main_.OnCommand(kCommandSaveAs);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"amp.ckt"});
}

// Three windows are asked about in the order they were opened. Each round adds one line to every
// window, so a file's content tells which rounds were saved to it.
TEST_F(FileDocumentTest, ClosingAllWindowsFollowsYesToAllAndNoToAll) {
  TextFrame& a = OpenWindow("a.ckt");
  TextFrame& b = OpenWindow("b.ckt");
  TextFrame& c = OpenWindow("c.ckt");
  for (TextFrame* frame : {&a, &b, &c}) {
    // The first save writes an empty file and makes the window titled, so the later saves need no
    // dialog. The edit after it makes the window modified.
    frame->text_view.SaveToFile();
    frame->text_view.Edit("x\n");
  }

  // Yes to All on the first window saves the others without asking.
  sink_.ScriptReplies({kButtonYesToAll});
  EXPECT_TRUE(QueryCloseAllDocuments(main_.ChildFrames()));
  EXPECT_EQ(sink_.Messages().size(), 1u);
  EXPECT_EQ(sink_.Messages()[0].buttons,
            (std::vector<int>{kButtonYes, kButtonYesToAll, kButtonNo, kButtonNoToAll, kButtonCancel}));
  for (const char* name : {"a.ckt", "b.ckt", "c.ckt"}) EXPECT_EQ(folder_.Read(name), "x\n") << name;

  // No to All saves none; Cancel on the second window stops there and leaves it modified.
  for (TextFrame* frame : {&a, &b, &c}) frame->text_view.Edit("y\n");
  // The first reply is for a.ckt and the second for b.ckt; after Cancel, c.ckt is not asked about.
  sink_.ScriptReplies({kButtonNo, kButtonCancel});
  EXPECT_FALSE(QueryCloseAllDocuments(main_.ChildFrames()));
  // Answering No clears the modified mark without saving, so a.ckt is passed over when the
  // question is put again below.
  EXPECT_FALSE(a.isWindowModified());
  EXPECT_TRUE(b.isWindowModified());
  EXPECT_TRUE(c.isWindowModified());
  sink_.ScriptReplies({kButtonNoToAll});
  EXPECT_TRUE(QueryCloseAllDocuments(main_.ChildFrames()));
  EXPECT_EQ(folder_.Read("b.ckt"), "x\n");

  // Yes to All whose save then fails acts as Cancel: nothing more closes unsaved.
  for (TextFrame* frame : {&a, &b, &c}) frame->text_view.Edit("z\n");
  b.text_view.fail_writes = true;
  sink_.ScriptReplies({kButtonYesToAll});
  EXPECT_FALSE(QueryCloseAllDocuments(main_.ChildFrames()));
  // The "y" line was refused earlier but stayed in the window's text, so this save writes it
  // together with "z". The save of b.ckt then fails, and c.ckt is not reached and keeps only "x".
  EXPECT_EQ(folder_.Read("a.ckt"), "x\ny\nz\n");
  EXPECT_TRUE(b.isWindowModified());
  EXPECT_TRUE(c.isWindowModified());
  EXPECT_EQ(folder_.Read("c.ckt"), "x\n");
}

}  // namespace

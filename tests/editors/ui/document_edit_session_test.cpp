// Scripted sessions on the real main window about a circuit window's document: the frame owns it,
// every change goes through the one edit call (undo copy, change, modified mark, the view told),
// changes of the view alone leave the file as it was, and the settings saved with the circuit
// (its zoom) mark it modified so that closing asks to save them.
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuit/circuit.h"
#include "core/message_buttons.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/message_box.h"
#include "tests/ui_support/menu_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

void SendDocumentKey(QWidget& target, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(&target, &release);
}

int LiveItemCount(const Circuit& circuit) {
  int count = 0;
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) count += item->live != 0;
  return count;
}

class DocumentEditSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    home_ = PrepareProgramHome("qntr_doc_");
    // Every question is recorded; a save question is answered No, anything else OK.
    SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
      messages_.push_back(box.Text());
      if (!box.ClickButton(kButtonNo)) box.ClickButton(kButtonOk);
    });
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
    TheMainFrame->resize(900, 700);
  }
  void TearDown() override { EndProgramForTest(app_, home_); }

  static std::string Example() { return (fs::path(QNTR_SOURCE_DIR) / "examples" / "rc_filter.cir").string(); }

  static CCirDraw* Open(const std::string& path) { return OpenViewThroughFileOpen<CCirDraw>(path); }

  static int SchematicWindowCount() {
    int count = 0;
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) count += dynamic_cast<CCirFrame*>(child) != nullptr;
    return count;
  }

  // Closes the window as its close box does; true when it went.
  bool Close(CCirDraw* view) {
    const int before = SchematicWindowCount();
    view->frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return SchematicWindowCount() == before - 1;
  }

  bool AskedToSave() const {
    for (const std::string& text : messages_) {
      if (text.find("Save changes in") != std::string::npos) return true;
    }
    return false;
  }

  fs::path home_;
  std::unique_ptr<CQuanterelApp> app_;
  std::vector<std::string> messages_;
};

TEST_F(DocumentEditSessionTest, TheFrameOwnsTheDocumentTheViewShows) {
  CCirDraw* view = Open(Example());
  ASSERT_NE(view, nullptr);
  auto* frame = dynamic_cast<CCirFrame*>(view->frame);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(&frame->Document(), &view->Document());
  EXPECT_EQ(&view->circuit, &frame->Document().circuit);
  EXPECT_EQ(frame->Document().path, Example());
  EXPECT_GT(LiveItemCount(frame->Document().circuit), 0);
  // The window goes with its document and no question: nothing was changed.
  EXPECT_TRUE(Close(view));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DocumentEditSessionTest, ChangesOfTheViewAloneLeaveTheFileUnmodified) {
  CCirDraw* view = Open(Example());
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(view->IsModified());
  // Scrolling, the text area shown and hidden again, a page step: the file is as it was.
  view->setFocus();
  SendDocumentKey(*view, Qt::Key_Right, Qt::ControlModifier);
  SendDocumentKey(*view, Qt::Key_Down, Qt::ControlModifier);
  SendDocumentKey(*view, Qt::Key_G, Qt::ControlModifier);
  SendDocumentKey(*view->textArea, Qt::Key_G, Qt::ControlModifier);
  SendDocumentKey(*view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_FALSE(view->IsModified());
  EXPECT_FALSE(view->Document().modified);
  EXPECT_FALSE(view->frame->isWindowModified());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "document_view_changes_unmodified"));
  EXPECT_TRUE(Close(view));
  EXPECT_FALSE(AskedToSave());
}

TEST_F(DocumentEditSessionTest, TheZoomIsSavedWithTheCircuitSoClosingAsksToSaveIt) {
  CCirDraw* view = Open(Example());
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(view->IsModified());
  // A zoom step that changes the scale, which the file keeps: the window shows the mark and
  // closing asks to save.
  ChooseMainMenuItem(kCommandZoomTextOut);
  EXPECT_TRUE(view->IsModified());
  EXPECT_TRUE(view->Document().modified);
  EXPECT_TRUE(view->frame->isWindowModified());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "document_zoom_modified"));
  EXPECT_TRUE(Close(view));
  EXPECT_TRUE(AskedToSave());
}

TEST_F(DocumentEditSessionTest, DeleteAndUndoGoThroughTheEditCall) {
  CCirDraw* view = Open(Example());
  ASSERT_NE(view, nullptr);
  const int items = LiveItemCount(view->circuit);
  ASSERT_GT(items, 0);
  // Select All and Delete: the objects go, the window shows the file modified.
  view->setFocus();
  SendDocumentKey(*view, Qt::Key_A, Qt::ControlModifier);
  SendDocumentKey(*view, Qt::Key_Delete, Qt::NoModifier);
  EXPECT_LT(LiveItemCount(view->circuit), items);
  EXPECT_TRUE(view->IsModified());
  EXPECT_TRUE(view->frame->isWindowModified());
  EXPECT_TRUE(view->Document().modified);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "document_deleted_modified"));
  // Undo brings them back; the file stays modified (it differs from the file's last save until
  // it is saved).
  SendDocumentKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(LiveItemCount(view->circuit), items);
  EXPECT_TRUE(view->IsModified());
}

// Each kind of undo copy the edit call takes, and what Undo then gives back.
TEST_F(DocumentEditSessionTest, TheEditCallTakesTheUndoCopyItsEditAsksFor) {
  struct Case {
    EditUndo undo;
    EditScope scope;
    int lastAction;  // the undo code after the edit; -1: the one before stays
    bool netlistStale;
  };
  const Case cases[] = {
      {EditUndo::kKeep, EditScope::kSettings, -1, false},
      {EditUndo::kView, EditScope::kCircuit, kUndoViewSaved, true},
      {EditUndo::kObject, EditScope::kCircuit, kUndoObjectEdited, true},
      {EditUndo::kTextFont, EditScope::kSettings, kUndoTextFont, false},
  };
  CCirDraw* view = Open(Example());
  ASSERT_NE(view, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.undo));
    view->SetModified(false);
    view->Document().modified = false;
    view->netlistStale = 0;
    view->lastAction = kUndoObjectsCut;
    SchematicItem* first = view->circuit.items.head;
    ASSERT_NE(first, nullptr);
    const int before = first->x1;
    bool applied = false;
    view->Edit({.undo = c.undo, .scope = c.scope, .item = first}, [&] {
      first->x1 += 8;
      applied = true;
    });
    EXPECT_TRUE(applied);
    EXPECT_TRUE(view->IsModified());
    EXPECT_TRUE(view->Document().modified);
    EXPECT_EQ(view->lastAction, c.lastAction == -1 ? kUndoObjectsCut : c.lastAction);
    EXPECT_EQ(view->netlistStale != 0, c.netlistStale);
    if (c.undo == EditUndo::kView || c.undo == EditUndo::kObject) {
      // The copy was taken before the change: Undo puts the object back where it was.
      view->UndoRedo();
      EXPECT_EQ(view->circuit.items.head->x1, before);
    } else {
      view->circuit.items.head->x1 = before;
    }
  }
}

}  // namespace

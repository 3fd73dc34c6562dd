// File Open's preview in the running program: choosing File > Open on the main window and clicking
// a saved schematic in the dialog's list of files shows that schematic, drawn, in a maximized
// window behind the dialog; clicking another schematic replaces the preview, Cancel closes it
// without a question, leaving no window behind, and Open keeps the schematic open.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "app/ui/command_ids.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/file_kinds.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/message_box.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/image_pixels.h"
#include "tests/ui_support/menu_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace file_open_preview_session {

namespace fs = std::filesystem;

class FileOpenPreviewSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override {
    answer_ = kButtonNo;
    StartProgram("qntr_preview_", QSize(1100, 800));
  }

  // The file list the dialog shows (its list or its detail view, whichever is shown).
  static QAbstractItemView* FileList(QFileDialog& dialog) {
    for (const char* name : {"listView", "treeView"}) {
      auto* view = dialog.findChild<QAbstractItemView*>(name);
      if (view != nullptr && view->isVisible()) return view;
    }
    return nullptr;
  }

  // A click on the file's row of the dialog's list, once the folder has been read into it.
  static bool ClickFile(QFileDialog& dialog, const std::string& name) {
    QAbstractItemView* list = FileList(dialog);
    if (list == nullptr) return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
      const QModelIndex root = list->rootIndex();
      for (int row = 0; row < list->model()->rowCount(root); ++row) {
        const QModelIndex index = list->model()->index(row, 0, root);
        if (index.data().toString().toStdString() != name) continue;
        list->scrollTo(index);
        ClickAt(*list->viewport(), list->visualRect(index).center());
        QApplication::processEvents();
        return true;
      }
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
  }

  // The schematic window titled with the path, or null.
  static CCirDraw* SchematicWindowOf(const fs::path& path) {
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      auto* frame = dynamic_cast<CMDIFrame*>(child);
      if (frame != nullptr && fs::path(frame->GetTitle()) == path) return dynamic_cast<CCirDraw*>(frame->view);
    }
    return nullptr;
  }

  // How many pixels of the schematic's drawing are in its component colour.
  static int ComponentPixels(CCirDraw& view) {
    QApplication::processEvents();
    const QColor component = ColorSlotColor(view.Document().windowData.componentColor);
    return CountPixelsOf(view.Image(), view.PaneRect(3), component);
  }
};

TEST_F(FileOpenPreviewSessionTest, ClickingASavedSchematicInFileOpenShowsItInAPreview) {
  const fs::path filter = Example("rc_filter.cir");
  const fs::path bridge = Example("diode_bridge.cir");
  SetProgramCurrentDirectory((home_ / "data").string());
  const std::vector<MdiChildFrame*> windows_before = TheMainFrame->ChildFrames();
  bool shown = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* chooser = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_NE(chooser, nullptr);
    shown = true;
    ASSERT_TRUE(ClickFile(*chooser, "rc_filter.cir"));
    CCirDraw* preview = SchematicWindowOf(filter);
    ASSERT_NE(preview, nullptr) << "no preview of the clicked schematic";
    EXPECT_TRUE(preview->frame->isMaximized());
    EXPECT_TRUE(chooser->isVisible()) << "the dialog stays open over the preview";
    EXPECT_GT(ComponentPixels(*preview), 0) << "the preview draws the schematic's parts";
    EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "file_open_preview_rc_filter"));
    EXPECT_TRUE(SaveScreenshot(dialog, "file_open_preview_dialog"));

    // Another schematic: its preview replaces the first.
    ASSERT_TRUE(ClickFile(*chooser, "diode_bridge.cir"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SchematicWindowOf(filter), nullptr);
    CCirDraw* second = SchematicWindowOf(bridge);
    ASSERT_NE(second, nullptr);
    auto* name_box = chooser->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name_box, nullptr);
    EXPECT_EQ(name_box->text().toStdString(), "diode_bridge.cir") << "the name box follows the preview";
    EXPECT_GT(ComponentPixels(*second), 0);
    EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "file_open_preview_diode_bridge"));
    dialog.reject();
  });
  ChooseMainMenuItem(kCommandFileOpen);
  SetModalDialogTestHook(nullptr);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_TRUE(shown);
  // Cancelled: the preview went, unsaved and without a question; the windows are those there were.
  EXPECT_EQ(SchematicWindowOf(filter), nullptr);
  EXPECT_EQ(SchematicWindowOf(bridge), nullptr);
  EXPECT_EQ(TheMainFrame->ChildFrames(), windows_before);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// The schematic clicked and then chosen with Open opens as a window of its own, which stays.
// Showing the preview moves the focus while the clicked row is selected; the name box must still
// name the clicked file, or Open does nothing and the dialog closes with nothing opened.
TEST_F(FileOpenPreviewSessionTest, TheSchematicPreviewedAndOpenedStaysOpen) {
  const fs::path filter = Example("rc_filter.cir");
  SetProgramCurrentDirectory((home_ / "data").string());
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* chooser = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(ClickFile(*chooser, "rc_filter.cir"));
    ASSERT_NE(SchematicWindowOf(filter), nullptr);
    // The name box names the previewed file, whichever widget the preview left the focus in.
    auto* name_box = chooser->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name_box, nullptr);
    EXPECT_EQ(name_box->text().toStdString(), "rc_filter.cir");
    dialog.accept();
  });
  ChooseMainMenuItem(kCommandFileOpen);
  SetModalDialogTestHook(nullptr);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  CCirDraw* opened = SchematicWindowOf(filter);
  std::string windows;
  for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
    if (auto* frame = dynamic_cast<CMDIFrame*>(child)) windows += frame->GetTitle() + "\n";
  }
  ASSERT_NE(opened, nullptr) << windows << FirstMessage();
  EXPECT_EQ(TheMainFrame->ChildFrames().size(), 1u);
  EXPECT_GT(ComponentPixels(*opened), 0);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "file_open_preview_opened"));
}

}  // namespace file_open_preview_session

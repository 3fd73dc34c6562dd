/*
 * Drives the load, save, plain open and delete dialogs the way a user would, by typing names and
 * pressing OK, and checks the chosen path, the returned kind and the messages shown. The dialogs
 * are modal, so each test first installs a hook that receives the dialog, and scripts the replies
 * to expected questions, and then makes the call that runs the dialog. Messages go to a recording
 * sink instead of the screen, and the files live in a temporary folder that serves as both the
 * current and the data directory. The last test also needs a main window and a document host,
 * because selecting a schematic opens a preview window.
 */
#include "framework/ui/file_dialogs.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <gtest/gtest.h>

#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "framework/file_kinds.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/document_host.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/file_document.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/modal_run.h"
#include "platform/ui/ui_application.h"
#include "tests/support/temporary_folder.h"
#include "tests/ui_support/test_document_host.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

// The object name is the one Qt's own widget file dialog gives its name field, so the dialog must
// be that one and not a native dialog. The result is dereferenced unchecked.
QLineEdit& NameField(QDialog& dialog) { return *dialog.findChild<QLineEdit*>("fileNameEdit"); }

class FileDialogsTest : public ::testing::Test {
 protected:
  // The sink is installed after the routes are reset, so that the reset cannot take it out again.
  void SetUp() override {
    TestApplication();
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
    SetProgramCurrentDirectory(folder_.path() + "/");
    SetDataDirectory(folder_.path() + "/");
  }
  // The hook can hold pointers into the test and the routes point at sink_, so both are cleared
  // before the fixture's members are destroyed.
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    ResetMessageRoutes();
    ResetProgramState();
  }

  // Types each name in turn and presses OK; records whether the dialog was still open after each.
  void TypeNames(std::vector<std::string> names, const std::string& screenshot = {}) {
    // The lambda runs later, inside the dialog call, when TypeNames has long returned. It
    // therefore copies the names and the screenshot name. The hook stays installed after a run, so
    // a second dialog call gets the same names typed again.
    SetModalDialogTestHook([this, names, screenshot](QDialog& dialog) {
      if (!screenshot.empty()) {
        EXPECT_TRUE(SaveScreenshot(dialog, screenshot));
      }
      // Only the last name should be one the dialog accepts; names after it would be typed into a
      // closed dialog.
      for (const std::string& name : names) {
        EXPECT_TRUE(TypeFileDialogName(dialog, NameField(dialog), name)) << "the name field never had the focus";
        // A refused name leaves the dialog visible, an accepted one hides it, so the visibility
        // straight after accept() tells which happened. For a schematic, "a.txt" then "a" records
        // true, false.
        dialog.accept();
        still_open_.push_back(dialog.isVisible());
        shown_name_.push_back(NameField(dialog).text().toStdString());
      }
    });
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const RecordedMessage& message : sink_.Messages()) texts.push_back(message.text);
    return texts;
  }

  TemporaryFolder folder_;
  RecordingMessageSink sink_;
  // Gets one entry per typed name and keeps growing over several TypeNames calls, so a test that
  // compares it again has to clear it first.
  std::vector<bool> still_open_;
  std::vector<std::string> shown_name_;
};

// The kind passed in decides which extensions pass and which one is added. For a schematic "a.txt"
// is refused with one warning, then "a" is accepted and becomes "a.CIR"; for a model library "x"
// becomes "x.LBR".
TEST_F(FileDialogsTest, TheSaveDialogRefusesAnotherExtensionAndCompletesAMissingOne) {
  std::string name;
  TypeNames({"a.txt", "a"}, "file_dialog_save_schematic");
  EXPECT_EQ(RunSaveFileDialog(nullptr, 0, name, kFileSchematic), kFileSchematic);
  EXPECT_EQ(still_open_, (std::vector<bool>{true, false}));
  EXPECT_EQ(Texts(), std::vector<std::string>{"File name must have an 'CIR' or 'MAC' extension.\n"});
  EXPECT_EQ(sink_.Messages()[0].caption, "Warning");
  EXPECT_EQ(name, folder_.Path("a.CIR"));
  EXPECT_EQ(ProgramCurrentDirectory(), folder_.path() + "/");

  still_open_.clear();
  TypeNames({"x.abc", "x"});
  // Emptied so that the path checked below can come only from this run.
  name.clear();
  EXPECT_EQ(RunSaveFileDialog(nullptr, 0, name, kFileModelLibrary), kFileModelLibrary);
  EXPECT_EQ(Texts().back(), "File name must have an '.LBR' extension.\n");
  EXPECT_EQ(name, folder_.Path("x.LBR"));

  // SPICE text takes any extension.
  TypeNames({"x.abc"});
  name.clear();
  EXPECT_EQ(RunSaveFileDialog(nullptr, 0, name, kFileSpiceText), kFileSpiceText);
  EXPECT_EQ(name, folder_.Path("x.abc"));
}

// The question appears once the name is accepted. No ends the whole run with -1 and an empty name,
// Yes returns the kind and the path.
TEST_F(FileDialogsTest, SavingOverAnExistingFileAsksFirst) {
  folder_.Write("amp.cir", "old");
  std::string name;
  TypeNames({"amp.cir"});
  sink_.ScriptReplies({kButtonNo});
  EXPECT_EQ(RunSaveFileDialog(nullptr, 0, name, kFileSchematic), -1);
  EXPECT_EQ(Texts().back(), folder_.Path("amp.cir") + " already exists.\nDo you want to replace it?\n");
  EXPECT_EQ(name, "");
  sink_.ScriptReplies({kButtonYes});
  // The hook from TypeNames is still installed, so "amp.cir" is typed again without another call;
  // only the scripted reply differs.
  EXPECT_EQ(RunSaveFileDialog(nullptr, 0, name, kFileSchematic), kFileSchematic);
  EXPECT_EQ(name, folder_.Path("amp.cir"));

  // The plain save dialog of waveform files does not ask.
  folder_.Write("wave.usr", "old");
  // Counted before the dialog runs, since the sink still holds the messages of the two runs above.
  const size_t messages = sink_.Messages().size();
  std::string directory = folder_.path();
  std::string plain;
  TypeNames({"wave.usr"});
  ShowSaveFileDialog(nullptr, directory, plain, 10141, "Save Waveform", true);
  EXPECT_EQ(plain, folder_.Path("wave.usr"));
  EXPECT_EQ(sink_.Messages().size(), messages);
}

// A missing file keeps the dialog open after its message. The returned kind follows the chosen
// file, not the filter: all documents are offered, and "part7.MDL" gives kFileModelData.
TEST_F(FileDialogsTest, TheLoadDialogRefusesAMissingFileAndGivesTheKindOfTheChosenOne) {
  folder_.Write("part7.MDL", "");
  std::string name;
  TypeNames({"nothing.cir", "part7.MDL"}, "file_dialog_load");
  EXPECT_EQ(RunLoadFileDialog(nullptr, name, kFilterAllDocuments), kFileModelData);
  EXPECT_EQ(still_open_, (std::vector<bool>{true, false}));
  EXPECT_EQ(Texts(), std::vector<std::string>{folder_.Path("nothing.cir") +
                                              "\nFile not found.\nPlease verify the correct file name was given.\n"});
  EXPECT_EQ(sink_.Messages()[0].caption, "Open");
  EXPECT_EQ(name, folder_.Path("part7.MDL"));

  // Esc: -1 and an empty name.
  SetModalDialogTestHook([](QDialog& dialog) { dialog.reject(); });
  // The name still holds the path from the run above, so this also shows that cancelling empties
  // it.
  EXPECT_EQ(RunLoadFileDialog(nullptr, name, kFilterAllDocuments), -1);
  EXPECT_EQ(name, "");
}

// Both files exist, so "a.txt" is refused for its extension alone. The name "a" becomes "a.CIR"
// while the disk has "a.cir"; since the extension warning is the only message, the file counted as
// found despite the different case.
TEST_F(FileDialogsTest, ThePlainOpenDialogWantsOneOfItsFiltersExtensions) {
  folder_.Write("a.txt", "");
  folder_.Write("a.cir", "");
  std::string directory = folder_.path() + "/";
  std::string name;
  TypeNames({"a.txt", "a"}, "file_dialog_plain_open");
  ShowOpenFileDialog(nullptr, directory, name, 10137, "Open", false);
  EXPECT_EQ(Texts(), std::vector<std::string>{"File name must have an 'CIR', 'MAC', 'CKT', 'LIB' or 'STM' extension.\n"});
  // A name without extension takes the filter's first; the file is found in any case.
  EXPECT_EQ(name, folder_.Path("a.CIR"));
}

// The same hook serves both runs: it types three names at once, each in quotes, which is how Qt's
// file dialog takes several files in one field.
TEST_F(FileDialogsTest, DeleteAsksThenDeletesAndNamesEveryFileItCouldNotDelete) {
  const std::string a = folder_.Write("a.cir", "");
  const std::string b = folder_.Write("b.ckt", "");
  const std::string c = folder_.Write("c.lbr", "");
  SetModalDialogTestHook([&](QDialog& dialog) {
    EXPECT_TRUE(SaveScreenshot(dialog, "file_dialog_delete"));
    // All files shown, as the user picks them from the list of types.
    auto& chooser = static_cast<QFileDialog&>(dialog);
    for (const QString& filter : chooser.nameFilters()) {
      if (filter.startsWith("All Files")) chooser.selectNameFilter(filter);
    }
    EXPECT_TRUE(TypeFileDialogName(dialog, NameField(dialog), "\"a.cir\" \"b.ckt\" \"c.lbr\""))
        << "the name field never had the focus";
    dialog.accept();
  });
  // No keeps every file.
  sink_.ScriptReplies({kButtonNo});
  DeleteFileCommand(nullptr, {});
  EXPECT_EQ(Texts(), std::vector<std::string>{"Are you sure you want to delete these file(s)?\n"});
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"a.cir", "b.ckt", "c.lbr"}));

  // Yes deletes them; one removed meanwhile is reported by name.
  class RemoveThenYes : public RecordingMessageSink {
   public:
    explicit RemoveThenYes(std::string path) : path_(std::move(path)) {}
    // Removes the file while the question is on show, so it is gone by the time the command tries
    // to delete it. The later report of failures comes through here too; removing a missing file
    // then just returns false. The base class is called only to record the message, and its reply
    // is ignored.
    int Show(const MessageSpec& message) override {
      std::filesystem::remove(path_);
      RecordingMessageSink::Show(message);
      return kButtonYes;
    }

   private:
    std::string path_;
  } sink(b);
  ProgramMessageRoutes().sink = &sink;
  DeleteFileCommand(nullptr, {});
  EXPECT_TRUE(folder_.Names().empty());
  // The first message is the question, the second the report. The check stops the test here if the
  // report is missing, because the next line reads the second message.
  ASSERT_EQ(sink.Messages().size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // The text after the parenthesis is left uncompared.
  EXPECT_EQ(sink.Messages()[1].text.rfind("These files could not be deleted:\n" + b + " (", 0), 0u)
      << sink.Messages()[1].text;
}

// A schematic window that shows the name of its file.
class NameView : public CIODraw {
 public:
  NameView() {
    kind = kWindowSchematic;
    backgroundSlot = 15;
  }
  // The title is the path given to NameFrame, so a screenshot shows which file a preview belongs
  // to.
  void OnDraw(DrawContext& context) override {
    context.SetTextColorIndex(0);
    context.DrawTextInRect(GetFrameTitle(), QRect(8, 8, 400, 40), kDrawTextNoPrefix);
    context.SelectPenIndex(9);
    context.DrawLineClipped(20, 60, 220, 60);
  }
};

class NameFrame : public CIOFrame {
 public:
  // The view is a member of the frame and points back to it, so the two live and die together. The
  // frame itself is created with new and handed to the main window by the caller.
  explicit NameFrame(const std::string& path) {
    kind = kWindowSchematic;
    view = &name_view;
    name_view.frame = this;
    name_view.fileFrame = this;
    SetView(&name_view);
    SetTitle(path);
  }
  NameView name_view;
};

// Each file plays one part: a.cir can be previewed, b.cir is refused by the host, c.ckt is no
// schematic, and d.cir already has a window. The hook selects them in turn and checks which
// preview is alive after each.
TEST_F(FileDialogsTest, TheLoadDialogPreviewsEachSelectedSchematicAndClosesThePreviewUnsaved) {
  InitProgramColors();
  UiApplication app;
  MdiMainFrame main;
  app.SetMainWindow(&main);
  main.resize(640, 480);
  main.show();
  for (const char* file : {"a.cir", "b.cir", "c.ckt", "d.cir"}) folder_.Write(file, "");
  auto* open_already = new NameFrame(folder_.Path("d.cir"));
  main.CreateDocumentFrame(open_already);
  open_already->show();

  // The document host opens the previews.
  struct PreviewHost final : TestDocumentHost {
    // A replaceable function, so that the test can supply a lambda that captures its own local
    // variables.
    std::function<CIOFrame*(const std::string&)> open;
    CIOFrame* OpenSchematicPreview(const std::string& path) override { return open(path); }
  } host;
  std::vector<std::string> opened;
  // Guarded pointers turn null when their frame is deleted, which is how the test sees that a
  // preview has gone.
  std::vector<QPointer<NameFrame>> previews;
  host.open = [&](const std::string& path) -> CIOFrame* {
    // Recorded before the refusal below, so a failed attempt appears in the list as well.
    opened.push_back(path);
    if (path == folder_.Path("b.cir")) return nullptr;  // cannot be opened: no preview
    auto* frame = new NameFrame(path);
    main.CreateDocumentFrame(frame);
    previews.emplace_back(frame);
    return frame;
  };
  // The host is a local variable, so it is taken out again before the test ends.
  SetDocumentHost(&host);
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto& chooser = static_cast<QFileDialog&>(dialog);
    // Emits the signal the dialog sends when its current file changes. Frames closed with a
    // deferred deletion would otherwise stay until the event loop runs again, so those deletions
    // are carried out at once.
    auto select = [&](const char* file) {
      emit chooser.currentChanged(QString::fromStdString(folder_.Path(file)));
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    select("a.cir");
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(previews[0]->isMaximized());
    EXPECT_EQ(GetTopDocumentFrame(), previews[0].data());
    // An ordinary modified window would ask about saving when it closes. The empty message list at
    // the end shows that a preview does not.
    previews[0]->name_view.MarkModified();
    EXPECT_TRUE(SaveScreenshot(main, "file_dialog_load_preview"));
    EXPECT_TRUE(SaveScreenshot(dialog, "file_dialog_load_with_preview"));

    select("c.ckt");  // not a schematic: the preview stays
    EXPECT_FALSE(previews[0].isNull());
    select("b.cir");  // the old preview goes unsaved; the new file cannot be opened
    EXPECT_TRUE(previews[0].isNull());
    select("d.cir");  // open already: its window comes forward, no preview
    EXPECT_EQ(main.MdiClient().activeSubWindow(), open_already);
    select("a.cir");
    // The first preview of a.cir was deleted when b.cir was selected, so coming back to it builds
    // a second frame.
    EXPECT_EQ(previews.size(), 2u);
    dialog.reject();
  });
  std::string name;
  EXPECT_EQ(RunLoadFileDialog(&main, name, kFilterAllDocuments), -1);
  // Closing the dialog may leave the last preview's deletion pending; it is carried out before the
  // pointers are checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // c.ckt and d.cir are absent because selecting them did not ask the host for a preview.
  EXPECT_EQ(opened, (std::vector<std::string>{folder_.Path("a.cir"), folder_.Path("b.cir"), folder_.Path("a.cir")}));
  ASSERT_EQ(previews.size(), 2u);
  EXPECT_TRUE(previews[1].isNull()) << "the preview closes with the dialog";
  EXPECT_TRUE(sink_.Messages().empty()) << "closing a preview asks nothing";
  // The remaining frame is the window of d.cir, which was open before the dialog.
  EXPECT_EQ(main.ChildFrames().size(), 1u);
  SetDocumentHost(nullptr);
  delete open_already;
  app.SetMainWindow(nullptr);
}

}  // namespace

/*
 * Checks how FindOpenDocument turns a name into a path and finds the window that shows it. The
 * fixture builds a main window with an MDI area, and Open adds document frames titled with paths
 * in a temporary folder, which is also the data directory. Each search returns a frame or null and
 * fills in a path and an error code. The tests then look at its side effects: the active window,
 * the recent-file list and the messages recorded.
 */
#include "framework/ui/open_documents.h"

#include <fstream>

#include <QApplication>
#include <QMdiArea>
#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/last_error.h"
#include "core/last_used.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/file_document.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"
#include "tests/support/temporary_folder.h"
#include "tests/ui_support/test_application.h"

namespace {

class DocView : public CIODraw {
 public:
  explicit DocView(int window_kind) { kind = window_kind; }
};

// The view is a member, so it lives as long as its frame. Frame and view point at each other and
// carry the same kind.
class FileFrame : public CIOFrame {
 public:
  explicit FileFrame(int window_kind) : file_view(window_kind) {
    kind = window_kind;
    view = &file_view;
    file_view.frame = this;
    file_view.fileFrame = this;
    SetView(&file_view);
  }
  DocView file_view;
};

class OpenDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
    SetDataDirectory(folder_.path() + "/");
    app_.SetMainWindow(&main_);
    main_.resize(640, 480);
    main_.show();
  }
  void TearDown() override {
    // Open creates the frames with new; they are deleted here while the main window still exists.
    for (MdiChildFrame* frame : main_.ChildFrames()) delete frame;
    // main_ is declared after app_ and so is destroyed first; app_ must not keep a pointer to it.
    app_.SetMainWindow(nullptr);
    ResetMessageRoutes();
    ResetProgramState();
  }

  // Only the title ties the frame to a file. Nothing is written to disk, so a search that succeeds
  // has matched a window and not a file.
  FileFrame& Open(int window_kind, const std::string& name) {
    auto* frame = new FileFrame(window_kind);
    frame->SetTitle(folder_.Path(name));
    main_.CreateDocumentFrame(frame);
    frame->show();
    return *frame;
  }

  TemporaryFolder folder_;
  RecordingMessageSink sink_;
  // Members are built in declaration order, and this one must stay ahead of main_ because Qt needs
  // its application object before any widget.
  QApplication& application_ = TestApplication();
  UiApplication app_;
  MdiMainFrame main_;
};

TEST_F(OpenDocumentsTest, TheWindowOfAnOpenFileIsFoundWhateverTheCaseAndBroughtForward) {
  FileFrame& amp = Open(kWindowSchematic, "amp.cir");
  FileFrame& other = Open(kWindowTextCircuit, "filter.ckt");
  Open(kWindowModelLibrary, "parts.lbr");
  // Another window is made active first, so that the search visibly has to bring amp forward.
  main_.MdiClient().setActiveSubWindow(&other);

  std::string path;
  int error = -1;
  // A bare name is completed with the schematic extension in the data directory.
  EXPECT_EQ(FindOpenDocument(path, "AMP", 0, kWindowSchematic, error), &amp);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(main_.MdiClient().activeSubWindow(), &amp);
  EXPECT_EQ(RecentFileList().Text(0), path);

  // A full path is taken as given and stays off the recent-file list.
  EXPECT_EQ(FindOpenDocument(path, folder_.Path("FILTER.CKT"), kFindNameIsFullPath, kWindowTextCircuit, error), &other);
  EXPECT_NE(RecentFileList().Text(0), path);

  // Only circuit and text windows count; an existing file that no window shows is no error.
  std::ofstream(folder_.Path("parts.lbr")) << "*\n";
  EXPECT_EQ(FindOpenDocument(path, folder_.Path("parts.lbr"), kFindNameIsFullPath, kWindowTextCircuit, error),
            nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(sink_.Messages().empty());
}

// A reported failure comes back as kErrorReported, which tells the caller that the user has
// already seen it. With kFindSilent the error is some other nonzero code and the message count
// stays at 1.
TEST_F(OpenDocumentsTest, AMissingFileIsReportedOnceUnlessSilent) {
  std::string path;
  int error = 0;
  EXPECT_EQ(FindOpenDocument(path, "", 0, kWindowSchematic, error), nullptr);
  EXPECT_EQ(error, kErrorReported);
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_EQ(sink_.Messages()[0].message_id, kErrorFileNotFound);

  EXPECT_EQ(FindOpenDocument(path, "nothing", kFindSilent, kWindowSchematic, error), nullptr);
  EXPECT_NE(error, 0);
  EXPECT_NE(error, kErrorReported);
  EXPECT_EQ(sink_.Messages().size(), 1u);
  // The name kept for the error is the completed one, with the schematic extension added to
  // "nothing".
  EXPECT_EQ(LastErrorText(), "nothing.CIR");
}

TEST_F(OpenDocumentsTest, ALookAmongTheDefinitionFilesFindsAWindowWithoutBringingItForward) {
  FileFrame& include = Open(kWindowTextCircuit, "models.inc");
  FileFrame& front = Open(kWindowTextCircuit, "front.ckt");
  main_.MdiClient().setActiveSubWindow(&front);
  std::string path;
  int error = -1;
  // With kFindLookInDefinitions the window is found as usual, but neither the active window nor
  // the recent-file list changes.
  EXPECT_EQ(FindOpenDocument(path, folder_.Path("models.inc"), kFindNameIsFullPath | kFindLookInDefinitions,
                             kWindowTextCircuit, error),
            &include);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(main_.MdiClient().activeSubWindow(), &front) << "a look does not activate";
  EXPECT_NE(RecentFileList().Text(0), path);
}

}  // namespace

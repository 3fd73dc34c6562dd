/*
 * Checks how the state reported by the document host decides which mode commands a view offers and
 * whether a frame may close. The fixture installs a host whose answers are plain flags; a test
 * sets the flags, then queries the view or tries to close the frame. The answers are asked for
 * anew each time, so changing a flag between two calls is enough.
 */
#include "framework/ui/document_window.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "framework/ui/document_host.h"
#include "platform/ui/mdi_main_frame.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/test_document_host.h"

namespace {

class ModeView : public CDraw {
 public:
  void MarkModified() override {}
  bool HasPlotData() const override { return has_data; }
  bool has_data = true;
};

class ModeFrame : public CMDIFrame {
 public:
  ModeFrame() {
    view = &mode_view;
    mode_view.frame = this;
    SetView(&mode_view);
  }
  ModeView mode_view;
};

class StateHostDocumentWindow : public TestDocumentHost {
 public:
  bool AnalysisSetUp() const override { return set_up; }
  bool PathDelayViewOpen() const override { return path_view; }
  bool RunInProgress() const override { return running; }
  bool ProbeModeOn() const override { return probe; }
  bool set_up = false, path_view = false, running = false, probe = false;
};

class DocumentWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetDocumentHost(&host_);
  }
  void TearDown() override { ResetProgramState(); }

  // Creates the application before a test body builds its first widget.
  QApplication& application_ = TestApplication();
  StateHostDocumentWindow host_;
};

TEST_F(DocumentWindowTest, ModeCommandsFollowTheAnalysisAndThePathDelayView) {
  ModeView view;
  // Line is not offered here, yet the probing row of the table expects it enabled, while Info,
  // which is offered, is disabled there. With an analysis set up, this list alone does not decide.
  view.SetOfferedCommands({kModeSelect, kModeWire, kModeInfo, kModeHelp});
  auto enabled = [&](int id) { return QueryCommandState(view, id).enabled; };
  struct Case {
    const char* what;
    int kind;
    bool set_up, path_view, running, probe, has_data;
    bool select, wire, info, line;
  };
  // After the window kind come the flags set_up, path_view, running, probe and has_data, then the
  // expected state of Select, Wire, Info and Line. An open path-delay view or a run in progress
  // disables all four. A set-up analysis without a probe, or a plot without data, leaves only
  // Select.
  const Case cases[] = {
      {"idle schematic: its tool bar's modes", kWindowSchematic, false, false, false, false, true, true, true, true,
       false},
      {"path-delay view open", kWindowSchematic, false, true, false, false, true, false, false, false, false},
      {"analysis set up, no probe", kWindowSchematic, true, false, false, false, true, true, false, false, false},
      {"analysis set up, probing", kWindowSchematic, true, false, false, true, true, true, true, false, true},
      {"text window while set up", kWindowTextCircuit, true, false, false, true, true, true, false, false, false},
      {"run in progress", kWindowPlot2D, false, false, true, false, true, false, false, false, false},
      {"plot without data", kWindowPlot2D, false, false, false, false, false, true, false, false, false},
      {"plot with data", kWindowPlot2D, false, false, false, false, true, true, true, true, false},
  };
  // One view and one host serve all rows, so each round writes every flag; otherwise a value from
  // the row before would leak into the next.
  for (const Case& c : cases) {
    view.kind = c.kind;
    host_.set_up = c.set_up;
    host_.path_view = c.path_view;
    host_.running = c.running;
    host_.probe = c.probe;
    view.has_data = c.has_data;
    EXPECT_EQ(enabled(kModeSelect), c.select) << c.what;
    EXPECT_EQ(enabled(kModeWire), c.wire) << c.what;
    EXPECT_EQ(enabled(kModeInfo), c.info) << c.what;
    EXPECT_EQ(enabled(kModeLine), c.line) << c.what;
  }
}

TEST_F(DocumentWindowTest, AFrameStaysOpenWhileThePathDelayViewIsOpen) {
  MdiMainFrame main;
  main.show();
  auto* frame = new ModeFrame;
  main.CreateDocumentFrame(frame);
  frame->show();
  host_.path_view = true;
  // close() returns false when the frame declines the close event, and the frame then stays on
  // screen.
  EXPECT_FALSE(frame->close());
  EXPECT_TRUE(frame->isVisible());
  host_.path_view = false;
  // The same frame closes once the flag is down, so the earlier refusal left nothing behind that
  // blocks it.
  EXPECT_TRUE(frame->close());
}

}  // namespace

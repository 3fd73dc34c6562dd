/*
 * Exercises document frames inside a real MDI main window: which frame counts as the top one, how
 * placements are read and applied, and how frames are fitted to the client area. The fixture
 * registers and shows the main window first. Open then adds a frame, gives it a rectangle and
 * processes events, so that activation and geometry have settled before a test looks at them. Each
 * view paints a box in its own colour slot, so a test can tell from a pixel that the view has
 * drawn.
 */
#include "framework/ui/document_frames.h"

#include <QApplication>
#include <QMdiArea>
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/document_host.h"
#include "framework/ui/document_window.h"
#include "framework/ui/draw_context.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/test_document_host.h"

namespace {

// A view that draws a box of its own colour slot.
class BoxView : public CDraw {
 public:
  explicit BoxView(int slot) : slot_(slot) { backgroundSlot = 15; }
  void MarkModified() override {}
  // The box is filled from (10, 10) to (110, 70), so the pixel at (50, 40) read by the last test
  // lies well inside it.
  void OnDraw(DrawContext& context) override {
    context.SelectPenIndex(0);
    context.SelectBrushIndex(slot_);
    context.DrawLineClipped(10, 10, 110, 70, true);
  }

 private:
  int slot_;
};

class BoxFrame : public CMDIFrame {
 public:
  // The view is a member of the frame and each points to the other, so both pointers stay valid
  // for as long as the frame lives.
  explicit BoxFrame(int slot) : box_view(slot) {
    kind = kWindowPlot2D;
    view = &box_view;
    box_view.frame = this;
    SetView(&box_view);
  }
  BoxView box_view;
};

class ProbeHost : public TestDocumentHost {
 public:
  bool ProbeShowing() const override { return probe; }
  bool probe = false;
};

class DocumentFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    InitProgramColors();
    app_.SetMainWindow(&main_);
    main_.resize(640, 480);
    main_.show();
  }
  void TearDown() override {
    // Open allocates the frames with new. They are deleted while the main window is still
    // registered and the program state is still in place.
    for (MdiChildFrame* frame : main_.ChildFrames()) delete frame;
    app_.SetMainWindow(nullptr);
    ResetProgramState();
  }

  BoxFrame& Open(int slot, const QRect& rect) {
    auto* frame = new BoxFrame(slot);
    main_.CreateDocumentFrame(frame);
    // Set after the frame has joined the client area, so the rectangle is in client coordinates
    // and replaces the one chosen on creation.
    frame->setGeometry(rect);
    frame->show();
    QApplication::processEvents();
    return *frame;
  }

  // Members are built in the order of their declaration. This one comes first because main_ is a
  // widget and needs the application.
  QApplication& application_ = TestApplication();
  UiApplication app_;
  MdiMainFrame main_;
};

TEST_F(DocumentFramesTest, TheTopFrameFollowsActivationAndAProbeKeepsTheActiveOne) {
  EXPECT_EQ(GetTopDocumentFrame(), nullptr);
  BoxFrame& a = Open(9, QRect(0, 0, 200, 150));
  BoxFrame& b = Open(12, QRect(40, 40, 200, 150));
  EXPECT_EQ(GetTopDocumentFrame(), &b);
  EXPECT_EQ(GetTopDocumentView(), &b.box_view);
  ActivateDocumentFrame(a);
  EXPECT_EQ(GetTopDocumentFrame(), &a);
  EXPECT_EQ(FindFrameByWindow(&b), &b);
  EXPECT_EQ(FindFrameByWindow(&main_), nullptr);

  // A minimised frame comes back when activated.
  b.showMinimized();
  ActivateDocumentFrame(b);
  EXPECT_FALSE(b.isMinimized());
  EXPECT_EQ(GetTopDocumentFrame(), &b);

  // While a probe shows, the active frame is the top one, and showing one maximised fits it to
  // the client area instead.
  ProbeHost host;
  host.probe = true;
  SetDocumentHost(&host);
  main_.MdiClient().setActiveSubWindow(&a);
  EXPECT_EQ(GetTopDocumentFrame(), &a);
  // The return value is the show command really used, so kShowNormal tells the caller that the
  // frame was fitted and not maximised.
  EXPECT_EQ(ShowFrameMaximized(a), kShowNormal);
  EXPECT_FALSE(a.isMaximized());
  EXPECT_EQ(a.geometry(), main_.MdiClient().viewport()->rect());
  // host is a local variable, so its address must be withdrawn before the test returns.
  SetDocumentHost(nullptr);
}

TEST_F(DocumentFramesTest, APlacementIsKeptAndAppliedInsideTheClientArea) {
  BoxFrame& a = Open(9, QRect(30, 20, 220, 160));
  WindowPlacement place = a.GetPlacement();
  EXPECT_EQ(place.length, kWindowPlacementLength);
  EXPECT_EQ(place.show_command, kShowNormal);
  EXPECT_EQ(place.normal.left, 30);
  // The right edge is one past the last pixel: 30 + 220 = 250, where QRect::right() would give
  // 249. The bottom edge below follows the same rule, 20 + 160 = 180.
  EXPECT_EQ(place.normal.right, 250);

  // Maximised, the frame keeps its restored rectangle.
  a.ShowMaximized();
  EXPECT_TRUE(a.isMaximized());
  place = a.GetPlacement();
  EXPECT_EQ(place.show_command, kShowMaximized);
  EXPECT_EQ(place.normal.top, 20);
  EXPECT_EQ(place.normal.bottom, 180);

  // A new frame among maximised ones takes the top frame's placement.
  BoxFrame& b = Open(12, QRect(0, 0, 100, 100));
  a.showMaximized();
  main_.MdiClient().setActiveSubWindow(&a);
  a.raise();
  // b was opened as a plain 100 by 100 window, yet its placement reports the state of the
  // maximised frame on top.
  EXPECT_EQ(b.GetPlacement().show_command, kShowMaximized);

  // A rectangle reaching beyond the client area is moved into it.
  const QSize client = main_.MdiClient().viewport()->size();
  WindowPlacement outside;
  outside.length = kWindowPlacementLength;
  outside.show_command = kShowNormal;
  // The rectangle is 200 wide and starts 50 pixels before the right edge, so it sticks out by 150.
  // It is moved left until the edges meet, at x = width - 200, and keeps its size.
  outside.normal = IntRect{client.width() - 50, 10, client.width() + 150, 110};
  b.AdjustForFrameEdges(outside);
  EXPECT_FALSE(b.isMaximized());
  EXPECT_EQ(b.geometry(), QRect(client.width() - 200, 10, 200, 100));
  EXPECT_EQ(main_.MdiClient().activeSubWindow(), &b);

  // A placement without length shows the frame maximised.
  b.AdjustForFrameEdges(WindowPlacement{});
  EXPECT_TRUE(b.isMaximized());
}

TEST_F(DocumentFramesTest, FramesAreFittedToTheClientAreaOrItsRightHalf) {
  BoxFrame& a = Open(9, QRect(0, 0, 200, 150));
  BoxFrame& b = Open(35, QRect(10, 10, 200, 150));
  const QRect client = main_.MdiClient().viewport()->rect();
  a.showMinimized();
  // The frame gets half the width and also half the height, so it ends up in the upper right
  // quarter. A minimised frame is restored first.
  FitFrameToRightHalf(a);
  EXPECT_FALSE(a.isMinimized());
  EXPECT_EQ(a.geometry(), QRect(client.width() / 2, 0, client.width() / 2, client.height() / 2));
  FitFrameToMDIClient(b);
  EXPECT_EQ(b.geometry(), client);

  // One frame maximised on top: the other's view sees another frame zoomed, its own does not.
  ShowFrameMaximized(b);
  EXPECT_TRUE(OtherFrameIsZoomed(a.box_view));
  EXPECT_FALSE(OtherFrameIsZoomed(b.box_view));
  ShowDocumentFrame(b, kShowNormal);
  FitFrameToRightHalf(b);
  // b takes the left half by hand, so that the two frames do not overlap in the screenshot.
  b.setGeometry(0, 0, client.width() / 2, client.height());
  a.box_view.InvalidateAll();
  b.box_view.InvalidateAll();
  QApplication::processEvents();
  EXPECT_FALSE(OtherFrameIsZoomed(a.box_view));
  EXPECT_EQ(a.box_view.Image().pixelColor(50, 40), ColorSlotColor(9));
  EXPECT_TRUE(SaveScreenshot(main_, "document_frames_side_by_side"));
}

}  // namespace

/*
 * Checks which cursor a view ends up with as its mode, the mouse position, the host's state and
 * the busy count change. SetMode and SetToolCursor choose the view's own cursor, while the busy
 * cursor is an application-wide override above it, so the two can be examined separately. The
 * program's cursor pictures have to be loaded before they are compared, which the fixture does for
 * each test.
 */
#include "framework/ui/cursors.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "framework/ui/document_host.h"
#include "framework/ui/document_window.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/test_document_host.h"

namespace {

// A view with a splitter: the vertical one at x 100, the horizontal one at y 80, both where they
// cross; nothing lies below y 150.
class SplitView : public CDraw {
 public:
  SplitView() { kind = kWindowSchematic; }
  void MarkModified() override {}
  // The crossing is tested first, because a point there also satisfies both single tests. A result
  // of 0 means that no splitter is hit.
  int SplitterHitTest(const QPoint& point) const override {
    const bool on_vertical = point.x() == 100;
    const bool on_horizontal = point.y() == 80;
    if (on_vertical && on_horizontal) return kSplitterBoth;
    if (on_vertical) return kSplitterVertical;
    if (on_horizontal) return kSplitterHorizontal;
    return 0;
  }
  bool PointInPane(const QPoint& point) const override { return point.y() < 150; }
};

class StateHost : public TestDocumentHost {
 public:
  bool ProbeRunInProgress() const override { return probe_run; }
  bool AnalysisSetUp() const override { return set_up; }
  bool ComponentCursorOn() const override { return component_cursor; }
  bool probe_run = false;
  bool set_up = false;
  bool component_cursor = false;
};

class CursorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    LoadCursors();
    SetDocumentHost(&host_);
  }
  // Override cursors belong to the application and outlast a test, so one that stopped while busy
  // would otherwise pass its wait cursor on to the next.
  void TearDown() override {
    while (GetWaitCursorCount() > 0) EndBusyCursor();
    ResetProgramState();
  }

  // Picture cursors all report the same bitmap shape, so they are compared as whole cursors; Shape
  // is for the standard ones.
  bool Shows(int cursor_id) const { return view_.cursor() == *CursorOf(cursor_id); }
  Qt::CursorShape Shape() const { return view_.cursor().shape(); }

  QApplication& application_ = TestApplication();
  StateHost host_;
  SplitView view_;
};

TEST_F(CursorsTest, EachModeShowsItsOwnCursor) {
  // Line, pie, point tag and polygon modes share the drawing cursor, so the cursor alone does not
  // reveal the mode.
  const struct {
    int mode;
    int cursor;
  } cases[] = {{kModeSelect, kCursorSelect},     {kModeComponent, kCursorComponent}, {kModeText, kCursorText},
               {kModeWire, kCursorWire},         {kModeHelp, kCursorHelp},           {kModeColor, kCursorColor},
               {kModeLine, kCursorDrawing},      {kModePie, kCursorDrawing},         {kModeInfo, kCursorInfo},
               {kModePointTag, kCursorDrawing},  {kModePolygon, kCursorDrawing}};
  for (const auto& c : cases) {
    view_.SetMode(c.mode);
    EXPECT_TRUE(Shows(c.cursor)) << c.mode;
  }
  // Every cursor of the set is the program's own picture.
  for (int id : {kCursorHelp, kCursorText, kCursorComponent, kCursorSelect, kCursorColor, kCursorWire, kCursorArrow,
                 kCursorInfo, kCursorDrawing, kCursorPartEditor, kCursorMove}) {
    ASSERT_NE(CursorOf(id), nullptr) << id;
    EXPECT_FALSE(CursorOf(id)->pixmap().isNull()) << id;
  }
  // Scale and flag modes get the system's arrow, which is not the same cursor as the program's own
  // arrow picture.
  view_.SetMode(kModeScale);
  EXPECT_EQ(Shape(), Qt::ArrowCursor);
  view_.SetMode(kModeFlag);
  EXPECT_EQ(Shape(), Qt::ArrowCursor);

  // The component-cursor preference hides the mouse cursor while components are placed.
  host_.component_cursor = true;
  // The cursor is chosen when the mode is set, so the mode is set again after a change in the
  // host.
  view_.SetMode(kModeComponent);
  EXPECT_EQ(Shape(), Qt::BlankCursor);

  // Library windows keep the arrow; circuit windows wait while a probed run goes on.
  host_.probe_run = true;
  view_.SetMode(kModeWire);
  EXPECT_EQ(Shape(), Qt::WaitCursor);
  // The probed run is still in progress, so the different result comes from the window kind alone.
  view_.kind = kWindowModelLibrary;
  view_.SetMode(kModeWire);
  EXPECT_EQ(Shape(), Qt::ArrowCursor);
}

TEST_F(CursorsTest, TheBusyCursorIsNeverReplaced) {
  view_.SetMode(kModeWire);
  BeginBusyCursor();
  BeginBusyCursor();
  view_.SetMode(kModeText);
  SetArrowCursor(view_);
  // The point is the splitter crossing, which would give the move cursor if the view were not
  // busy.
  SetToolCursor(view_, false, QPoint(100, 80));
  EXPECT_TRUE(Shows(kCursorWire));
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Two begins need two ends, so the override is still in place after this one.
  EndBusyCursor();
  EXPECT_NE(QApplication::overrideCursor(), nullptr) << "the busy cursor nests";
  EndBusyCursor();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // With the busy count back at zero, the same call that had no effect above now changes the
  // cursor.
  SetArrowCursor(view_);
  EXPECT_TRUE(Shows(kCursorArrow));
}

TEST_F(CursorsTest, TheToolCursorFollowsSplittersPanesAndTheSelectKeys) {
  view_.SetMode(kModeWire);
  SetToolCursor(view_, false, QPoint(100, 80));
  EXPECT_TRUE(Shows(kCursorMove));
  SetToolCursor(view_, false, QPoint(100, 20));
  EXPECT_EQ(Shape(), Qt::SizeHorCursor);
  SetToolCursor(view_, false, QPoint(20, 80));
  EXPECT_EQ(Shape(), Qt::SizeVerCursor);
  // This point is on neither splitter and lies below y 150, where the view has no pane.
  SetToolCursor(view_, false, QPoint(20, 200));
  EXPECT_EQ(Shape(), Qt::ArrowCursor) << "no pane";
  // The select cursor is forced for this call alone; the view stays in wire mode, as the next call
  // shows.
  SetToolCursor(view_, true, QPoint(20, 20));
  EXPECT_TRUE(Shows(kCursorSelect)) << "Shift or Ctrl force the select mode";
  SetToolCursor(view_, false, QPoint(20, 20));
  EXPECT_TRUE(Shows(kCursorWire));
  host_.set_up = true;
  // Nothing but the host's switch differs from the call before, so the arrow is due to the
  // analysis.
  SetToolCursor(view_, false, QPoint(20, 20));
  EXPECT_EQ(Shape(), Qt::ArrowCursor) << "an analysis is set up";
}

}  // namespace

/*
 * Checks the cross hair by comparing a view's image with a copy taken before any was drawn.
 * Tracking asks the view for the pane under the mouse and the nearest grid point, then draws lines
 * confined to that pane. Suspensions are counted in the view's own state, whereas the block set
 * for a dialog is program-wide. An image equal to the clean copy shows that the lines are gone
 * without damage to the drawing below.
 */
#include "framework/ui/cross_hair.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "framework/color_slots.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/dialog_host.h"
#include "framework/ui/document_window.h"
#include "framework/ui/draw_context.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

// A schematic-like view with two panes side by side (split at x 150) and a grid of 10.
class PaneView : public CDraw {
 public:
  PaneView() {
    kind = kWindowSchematic;
    backgroundSlot = 15;
    cross_hair.enabled = true;
    resize(300, 200);
  }
  void MarkModified() override {}
  void OnDraw(DrawContext& context) override {
    context.SelectPenIndex(9);
    context.DrawLineClipped(20, 20, 120, 20);
    context.SelectPenIndex(0);
    context.DrawLineClipped(150, 0, 150, 200);
  }
  CrossHairState* CrossHair() override { return &cross_hair; }
  // Points outside the view or on the split column belong to no pane and leave the output
  // rectangle untouched. Callers that need just the index may pass null.
  int PaneFromPoint(const QPoint& point, QRect* pane) const override {
    if (!rect().contains(point) || point.x() == 150) return -1;
    const int index = point.x() < 150 ? 0 : 1;
    if (pane != nullptr) *pane = index == 0 ? QRect(0, 0, 150, 200) : QRect(151, 0, 149, 200);
    return index;
  }
  // Adding 5 before the integer division rounds to the nearest multiple of 10: 43 becomes 40 and
  // 58 becomes 60.
  QPoint SnapToGrid(const QPoint& point) const override {
    return QPoint((point.x() + 5) / 10 * 10, (point.y() + 5) / 10 * 10);
  }

  CrossHairState cross_hair;
};

class CrossHairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    InitProgramColors();
    view_.show();
    view_.activateWindow();
    view_.setFocus();
    // Showing and focusing take effect through events, so they are processed before the reference
    // picture is taken.
    QApplication::processEvents();
    view_.InvalidateAll();
    // The copy is separate from the view's image, so later drawing cannot alter it.
    clean_ = view_.Image().copy();
  }
  void TearDown() override { ResetProgramState(); }

  QApplication& application_ = TestApplication();
  PaneView view_;
  QImage clean_;
};

TEST_F(CrossHairTest, TheCrossHairFollowsTheMouseOnTheGridAndErasesWithoutATrace) {
  ASSERT_TRUE(view_.hasFocus());
  TrackCrossHair(view_, QPoint(43, 58));
  EXPECT_EQ(CrossHairView(), &view_);
  EXPECT_EQ(view_.cross_hair.point, QPoint(40, 60));
  EXPECT_EQ(view_.cross_hair.pane, QRect(0, 0, 150, 200));
  // The lines cross the left pane only, in the XOR of the window colour on white.
  const QImage& image = view_.Image();
  // With the cross hair at (40, 60), the first sample lies on the horizontal line and the second
  // on the vertical one; the third shares the row but lies in the other pane.
  EXPECT_NE(image.pixelColor(5, 60), clean_.pixelColor(5, 60));
  EXPECT_NE(image.pixelColor(40, 190), clean_.pixelColor(40, 190));
  EXPECT_EQ(image.pixelColor(200, 60), clean_.pixelColor(200, 60));
  EXPECT_TRUE(SaveScreenshot(view_.Image(), "cross_hair_view"));

  // Moving it leaves nothing behind at the old place; a redraw keeps it.
  TrackCrossHair(view_, QPoint(200, 100));
  EXPECT_EQ(image.pixelColor(5, 60), clean_.pixelColor(5, 60));
  EXPECT_EQ(view_.cross_hair.pane, QRect(151, 0, 149, 200));
  view_.InvalidateAll();
  EXPECT_NE(view_.Image().pixelColor(160, 100), clean_.pixelColor(160, 100));
  HideCrossHair(view_);
  EXPECT_EQ(view_.Image(), clean_);
  EXPECT_EQ(CrossHairView(), nullptr);

  // On the splitter, or with the option off, nothing is drawn.
  TrackCrossHair(view_, QPoint(150, 100));
  view_.cross_hair.enabled = false;
  TrackCrossHair(view_, QPoint(40, 40));
  EXPECT_EQ(view_.Image(), clean_);
}

TEST_F(CrossHairTest, SuspensionsNestAndADialogBlocksTheCrossHairUntilItCloses) {
  TrackCrossHair(view_, QPoint(40, 40));
  SuspendCrossHair(view_, true);
  SuspendCrossHair(view_, true);
  EXPECT_EQ(view_.Image(), clean_) << "hidden at the first level";
  TrackCrossHair(view_, QPoint(60, 60));
  EXPECT_EQ(view_.Image(), clean_);
  // Two suspensions need two resumes: the depth goes from 2 to 1 here, and tracking draws again
  // once it is 0.
  ResumeCrossHair(view_);
  TrackCrossHair(view_, QPoint(60, 60));
  EXPECT_EQ(view_.Image(), clean_) << "one level still suspends it";
  ResumeCrossHair(view_);
  TrackCrossHair(view_, QPoint(60, 60));
  EXPECT_NE(view_.Image(), clean_);

  SuspendCrossHair(view_, true);
  SuspendCrossHair(view_, false);
  SuspendCrossHair(view_, false);
  // Three suspensions are dropped at once, whatever their depth, so no matching number of resumes
  // is needed.
  ResumeCrossHairFully(view_);
  EXPECT_EQ(view_.cross_hair.suspendCount, 0);
  TrackCrossHair(view_, QPoint(60, 60));
  EXPECT_NE(view_.Image(), clean_);

  HideCrossHairForDialog();
  EXPECT_EQ(view_.Image(), clean_);
  EXPECT_TRUE(CrossHairBlocked());
  TrackCrossHair(view_, QPoint(80, 80));
  EXPECT_EQ(view_.Image(), clean_);
  // Refreshing the schematic lifts the dialog's block; the cross hair then returns with the next
  // tracked mouse move.
  RefreshActiveSchematic();
  EXPECT_FALSE(CrossHairBlocked());
  TrackCrossHair(view_, QPoint(80, 80));
  EXPECT_NE(view_.Image(), clean_);
}

}  // namespace

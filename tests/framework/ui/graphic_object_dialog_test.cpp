/*
 * Tests graphic objects in two ways: by drawing, hitting and moving each kind on an image, and by
 * editing them in the properties dialog. Drawing is checked by counting pixels that are no longer
 * white, which needs no reference images. The dialog tests work through a hook that sets controls
 * and presses OK, while a recording host notes the order in which the editor calls it. An accepted
 * edit also changes the style remembered for the next object of that kind, so the fixture resets
 * the program state around every test.
 */
#include "framework/ui/graphic_object_dialog.h"

#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "framework/color_slots.h"
#include "framework/graphic_hit_test.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

// Notes each call by name, so a test can compare the whole sequence, or check that nothing was
// called. The window kind can be set by the test because the dialog's choices depend on it.
class RecordingHost : public GraphicObjectHost {
 public:
  int windowKind = 1;
  std::vector<std::string> calls;
  int WindowKind() const override { return windowKind; }
  void SaveUndoObject(const GraphicObject&) override { calls.push_back("undo"); }
  void EraseObject(const GraphicObject&) override { calls.push_back("erase"); }
  void Redraw() override { calls.push_back("redraw"); }
  void MarkChanged() override { calls.push_back("changed"); }
};

class GraphicObjectDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ResetProgramState();
    InitProgramColors();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
  }
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    ResetMessageRoutes();
    ResetProgramState();
  }
  RecordingMessageSink sink_;
};

// Builds an object with settings that suit its kind: lines, measures and tags get a filled arrow,
// and texts, measures and tags get a label. A polygon becomes a triangle over its rectangle; {0,
// 0, 50, 30} gives the points (0, 30), (50, 30) and (25, 0).
GraphicObject Make(int kind, IntRect rect) {
  GraphicObject object;
  object.style = GraphicKindBits(kind) | (kind == kGraphicLine || IsMeasureOrTag(kind) ? kLineEndFilledArrow : 0);
  object.rect = rect;
  object.attributes = {2, 0, 12, 74, kFillSolid, 1};
  if (GetGraphicStyleFlags(object.style) || kind == kGraphicPie) object.attributes.fillColor = 14;
  if (kind == kGraphicPolygon) {
    object.polygon.points = {{double(rect.left), 0, double(rect.bottom), 0},
                             {double(rect.right), 0, double(rect.bottom), 0},
                             {double((rect.left + rect.right) / 2), 0, double(rect.top), 0}};
  }
  object.text = kind == kGraphicText || IsMeasureOrTag(kind) ? "1.25m" : "";
  object.font = FontSpec{-11, 0, 0, 0};
  return object;
}

QRect Pixels(const GraphicObject& object) {
  QRect r;
  // Sets the corners directly, so right and bottom stay as they are in the object. Building the
  // rectangle from a width and height would put them one pixel short.
  r.setCoords(object.rect.left, object.rect.top, object.rect.right, object.rect.bottom);
  return r;
}

int Ink(const QImage& image, const QRect& area) {
  int count = 0;
  // Brings a reversed rectangle into normal order and cuts it to the image, because reading a
  // pixel outside an image is not valid.
  const QRect inside = area.normalized().intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) count += image.pixel(x, y) != qRgb(255, 255, 255);
  }
  return count;
}


}  // namespace

TEST_F(GraphicObjectDialogTest, EveryKindIsDrawnHitAtItsHandlesAndMoved) {
  const int kinds[] = {kGraphicLine, kGraphicEllipse, kGraphicRectangle, kGraphicDiamond,
                       kGraphicArc,  kGraphicPie,     kGraphicVerticalMeasure, kGraphicTag,
                       kGraphicHorizontalMeasure, kGraphicPolygon, kGraphicText};
  QImage sheet(4 * 110, 3 * 90, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  DrawContext sheet_context(sheet);
  int cell = 0;
  for (int kind : kinds) {
    // Lays the kinds out four to a row in cells of 110 by 90 pixels with a margin of 10. Cell 5 is
    // in column 1 of row 1, so it starts at x 120, y 100.
    const int x = (cell % 4) * 110 + 10;
    const int y = (cell / 4) * 90 + 10;
    ++cell;
    IntRect rect{x, y, x + 80, y + 60};
    // A measure is a straight line, so its rectangle has no width, or no height for the horizontal
    // one below.
    if (kind == kGraphicVerticalMeasure) rect = {x + 40, y, x + 40, y + 60};
    if (kind == kGraphicHorizontalMeasure) rect = {x, y + 30, x + 80, y + 30};
    GraphicObject object = Make(kind, rect);
    DrawGraphicObject(sheet_context, object, Pixels(object));
    DrawGraphicHandles(sheet_context, object, Pixels(object));

    // Drawn: ink within its box; moved: the ink follows.
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    GraphicObject local = Make(kind, {20, 20, 100, 80});
    if (kind == kGraphicVerticalMeasure) local.rect = {60, 20, 60, 80};
    if (kind == kGraphicHorizontalMeasure) local.rect = {20, 50, 100, 50};
    {
      // The inner block ends the context, and with it the painting, before the pixels are counted.
      DrawContext context(image);
      DrawGraphicObject(context, local, Pixels(local));
    }
    // The margins leave room for handles, arrows and the label. For the rectangle from 20, 20 to
    // 100, 80 the box reaches to 140, 86, so the area checked below, which starts at 150, 100,
    // must stay white.
    const QRect box = Pixels(local).adjusted(-6, -14, 40, 6);
    EXPECT_GT(Ink(image, box), 0) << kind;
    EXPECT_EQ(Ink(image, QRect(150, 100, 50, 50)), 0) << kind;

    // Handles: the start corner of every kind but a diamond (its top middle) and a vertical
    // measure (its ends); texts have none.
    int handle = 0;
    std::vector<GraphicObject*> list{&local};
    // One pixel off the exact corner, to show that a handle is an area and not a single point.
    const IntPoint corner{local.rect.left + 1, local.rect.top - 1};
    GraphicObject* hit = HitTestPlotObjects(list, corner, 0, true, &handle);
    if (kind == kGraphicText) {
      EXPECT_EQ(hit, nullptr);
    } else if (kind == kGraphicDiamond || kind == kGraphicPolygon) {
      // For these two kinds only the hit is checked, not which handle it was.
      EXPECT_EQ(hit, &local) << kind;
    } else {
      EXPECT_EQ(hit, &local) << kind;
      EXPECT_EQ(handle, kHandleTopLeft) << kind;
    }
    EXPECT_EQ(HitTestPlotObjects(list, {local.rect.right, local.rect.bottom}, 0, true, &handle), kind == kGraphicText ? nullptr : &local) << kind;

    MoveGraphicObject(local, 80, 60);
    if (kind == kGraphicPolygon) {
      // The polygon's points are shifted here by the same distance as the rectangle, so that its
      // drawing and its box stay together.
      for (PolygonPoint& p : local.polygon.points) {
        p.x += 80;
        p.y += 60;
      }
    }
    image.fill(Qt::white);
    {
      DrawContext context(image);
      DrawGraphicObject(context, local, Pixels(local));
    }
    // The moved box starts at 100, 80, or at 94, 66 with its margins. Ink in this corner would
    // therefore be left from the old place or drawn by an object that did not move.
    EXPECT_EQ(Ink(image, QRect(0, 0, 90, 70)), 0) << kind;
    EXPECT_GT(Ink(image, Pixels(local).adjusted(-6, -14, 40, 6)), 0) << kind;
    // With handles off, only the shape itself can be hit. The ellipse, arc, pie and diamond do not
    // reach the corner of their box, so they are missed there; the other kinds are hit, texts
    // included.
    EXPECT_EQ(HitTestPlotObjects(list, {local.rect.right, local.rect.bottom}, 0, false, nullptr) != nullptr,
              kind != kGraphicEllipse && kind != kGraphicArc && kind != kGraphicPie && kind != kGraphicDiamond)
        << kind;
  }
  // Ends the painter that is still active on the sheet before the sheet is saved.
  sheet_context.Painter().end();
  EXPECT_TRUE(SaveScreenshot(sheet, "graphic_objects"));
}

TEST_F(GraphicObjectDialogTest, RectangleWithRoundCornersIsRememberedForTheNextOne) {
  RecordingHost host;
  GraphicObject rect = Make(kGraphicRectangle, {0, 0, 50, 30});
  SetModalDialogTestHook([](QDialog& shown) {
    auto& dialog = dynamic_cast<CEditElementDlg&>(shown);
    EXPECT_EQ(shown.windowTitle(), "Rectangle");
    ClickControl(shown, kEditRoundCorners);
    // The list starts at width 1, so index 4 means a line width of 5. In the fill list below,
    // index 3 gives pattern 2.
    qobject_cast<QComboBox*>(FindControl(shown, kEditWeight))->setCurrentIndex(4);
    qobject_cast<QComboBox*>(FindControl(shown, kEditFillPattern))->setCurrentIndex(3);
    dialog.FillGrid().Swatch(kNoColorSwatch)->click();
    dialog.LineGrid().Swatch(9)->click();
    EXPECT_TRUE(SaveScreenshot(shown, "graphic_dialog_rectangle"));
    dialog.OnOK();
  });
  ASSERT_TRUE(EditGraphicObject(host, rect));
  // The old state goes to undo and is erased first; the redraw and the change mark follow.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"undo", "erase", "redraw", "changed"}));
  EXPECT_EQ(rect.style, GraphicKindBits(kGraphicRectangle) | kGraphicRoundCorners);
  EXPECT_EQ(rect.attributes.lineWidth, 5);
  EXPECT_EQ(rect.attributes.fillPattern, 2);
  EXPECT_EQ(rect.attributes.fillColor, kNoFillColor);
  EXPECT_EQ(rect.attributes.lineColor, 9);
  // Given only the bare kind, the mapping adds the round corners, which shows that the edit was
  // remembered for the next rectangle.
  EXPECT_EQ(MapGraphicKind(GraphicKindBits(kGraphicRectangle)), rect.style);
  DrawAttributes next;
  ApplyGraphicObjectStyle(next, kGraphicRectangle, 3);
  EXPECT_EQ(next.lineColor, 9);
  EXPECT_EQ(next.lineWidth, 5);
  EXPECT_EQ(next.fillColor, kNoFillColor);

  // Unchanged: nothing is applied.
  host.calls.clear();
  SetModalDialogTestHook([](QDialog& shown) { dynamic_cast<CEditElementDlg&>(shown).OnOK(); });
  // OK without a change counts as no edit: the result is false, and the host gets no undo step and
  // no change mark.
  EXPECT_FALSE(EditGraphicObject(host, rect));
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(GraphicObjectDialogTest, LineEndsAndTheFillColourOfLinesIsNotRemembered) {
  RecordingHost host;
  GraphicObject tag = Make(kGraphicTag, {0, 0, 50, 30});
  SetModalDialogTestHook([](QDialog& shown) {
    EXPECT_EQ(shown.windowTitle(), "Tag");
    EXPECT_EQ(FindControl(shown, kFillColorGridId), nullptr);
    // A tag consists of lines, so its line colours do not include the choice of no colour.
    EXPECT_EQ(FindControl(shown, kLineColorGridId + kNoColorSwatch), nullptr);
    qobject_cast<QComboBox*>(FindControl(shown, kEditLineEnd))->setCurrentIndex(2);
    ClickControl(shown, kEditLock);
    EXPECT_TRUE(SaveScreenshot(shown, "graphic_dialog_tag"));
    dynamic_cast<CEditElementDlg&>(shown).OnOK();
  });
  ASSERT_TRUE(EditGraphicObject(host, tag));
  // The open arrow replaces the filled one from Make instead of being added to it, and the lock is
  // set beside it.
  EXPECT_EQ(tag.style, GraphicKindBits(kGraphicTag) | kLineEndOpenArrow | kGraphicLocked);
  EXPECT_EQ(GraphicStyleTable[kGraphicTag].fillColor, kNoFillColor);
}

TEST_F(GraphicObjectDialogTest, PolygonPointsRowsScrollingAndBadValues) {
  RecordingHost host;
  GraphicObject polygon = Make(kGraphicPolygon, {0, 0, 50, 30});
  polygon.polygon.background = 1;
  SetModalDialogTestHook([this](QDialog& shown) {
    auto& dialog = dynamic_cast<CEditElementDlg&>(shown);
    // A polygon needs at least three points, so removing one from a triangle has no effect.
    ClickControl(shown, kEditPointRemove + 0);  // three points stay
    EXPECT_EQ(dialog.points.size(), 3u);
    EXPECT_TRUE(FindControl(shown, kEditPointX + 3)->isHidden());
    // Row 1 is the right corner of the triangle, so its x starts as 50. The bad text "1+" brings
    // one message and puts 50 back.
    auto* x = qobject_cast<QLineEdit*>(FindControl(shown, kEditPointX + 1));
    x->setText("1+");
    dialog.OnPointFieldDone(1, false);
    ASSERT_EQ(sink_.Messages().size(), 1u);
    EXPECT_NE(sink_.Messages()[0].text.find("'1+' is not a number, MIN or MAX"), std::string::npos);
    EXPECT_EQ(x->text(), "50");
    // The word is accepted in small letters and shown in capitals. It sets the point's mode, so
    // the point follows the maximum instead of a number.
    x->setText("max");
    dialog.OnPointFieldDone(1, false);
    EXPECT_EQ(x->text(), "MAX");
    EXPECT_EQ(dialog.points[1].xMode, kPointMax);
    // Three points and seven more make ten. The dialog shows nine rows, so the scroll bar can move
    // by one.
    for (int n = 0; n < 7; ++n) ClickControl(shown, kEditPointAdd + 0);
    EXPECT_EQ(dialog.points.size(), 10u);
    auto* scroll = qobject_cast<QScrollBar*>(FindControl(shown, kEditPointScroll));
    EXPECT_FALSE(scroll->isHidden());
    EXPECT_EQ(scroll->maximum(), 1);
    scroll->setValue(1);
    EXPECT_EQ(x->text(), "0");  // row 1 now shows point 2
    EXPECT_TRUE(SaveScreenshot(shown, "graphic_dialog_polygon"));
    // Scrolled by one, row 8 is point 9, the last. Nine points are left, which fit the rows, so
    // the scroll bar disappears.
    ClickControl(shown, kEditPointRemove + 8);
    EXPECT_TRUE(scroll->isHidden());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(FindControl(shown, kEditBackground))->isEnabled());
    dialog.OnOK();
  });
  // Set before the dialog opens, as the hook above runs only inside the edit call. This window
  // kind disables the background choice, and OK then clears the background that was set to 1.
  host.windowKind = kWindowKindNoBackgroundB;
  ASSERT_TRUE(EditGraphicObject(host, polygon));
  EXPECT_EQ(polygon.polygon.points.size(), 9u);
  // The new points went in after point 0, so the point with MAX moved from index 1 to 8.
  EXPECT_EQ(polygon.polygon.points[8].xMode, kPointMax);
  EXPECT_EQ(polygon.polygon.background, 0);
}

/*
 * Tests drawing through colour slots by reading pixels back from images in memory, and with it the
 * palette edit cycle, the mapping of slots for printers and the mode switching of a view. Drawing
 * goes through a DrawContext, either straight onto a test image or through a view's OnDraw into
 * the image the view hands out. Tests that own the image end the painter before they read it.
 * Palette, slots and coordinate limit are global, so they are reset or overridden for each test.
 */
#include "framework/ui/draw_context.h"

#include <gtest/gtest.h>

#include <QImage>

#include "core/program_state.h"
#include "core/scoped_override.h"
#include "framework/color_slots.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/document_window.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

// A view that draws a few shapes of colour slots, as a document view does.
class ShapesView : public CDraw {
 public:
  void MarkModified() override {}
  // The box of slot 35 covers (20, 30) to (80, 90), so (50, 60) shows its fill and (5, 5) only the
  // background. With kNoColor as the brush, the second box is an outline.
  void OnDraw(DrawContext& context) override {
    context.SelectPenIndex(12);
    context.DrawLineClipped(10, 10, 150, 10);
    context.SelectBrushIndex(35);
    context.DrawLineClipped(20, 30, 80, 90, true);
    context.SelectPenIndex(9);
    context.SelectBrushIndex(kNoColor);
    context.DrawLineClipped(100, 30, 180, 90, true);
    context.SetTextColorIndex(0);
    context.DrawTextInRect("Slots 12, 35, 9", QRect(10, 100, 180, 30), kDrawTextNoPrefix);
  }
};

class DrawContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ResetProgramState();
    InitProgramColors();
  }
  void TearDown() override { ResetProgramState(); }

  // The format has no alpha channel, so comparing two images compares colours only.
  static QImage WhiteImage() {
    QImage image(200, 140, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
  }
};

TEST_F(DrawContextTest, XorDrawingTwiceLeavesTheImageAsItWas) {
  QImage image = WhiteImage();
  {
    // The block ends this context before the copy is taken and before the next context opens,
    // since a QImage takes only one active painter at a time.
    DrawContext context(image);
    context.SelectPenIndex(12);
    context.SelectBrushIndex(20);
    context.DrawLineClipped(5, 5, 60, 40);
  }
  const QImage before = image.copy();
  DrawContext context(image);
  // The return value is the mode that was in force before, which lets a caller put it back.
  EXPECT_EQ(context.SetDrawMode(kDrawModeXorPen), kDrawModeCopyPen);
  context.SelectPenIndex(9);
  // The lines cross, for example at (30, 20), where XOR cancels within a single pass. The second
  // pass still restores the image, because each pixel is then changed an even number of times in
  // total.
  auto draw_rubber_band = [&] {
    context.DrawLineClipped(0, 20, 199, 20);
    context.DrawLineClipped(30, 0, 30, 139);
    context.DrawLineClipped(40, 50, 140, 120, true);
    context.DrawLineClipped(150, 10, 190, 130);
  };
  draw_rubber_band();
  context.Painter().end();
  EXPECT_NE(image, before);
  // XOR of red on white is cyan where the band crosses white.
  EXPECT_EQ(image.pixelColor(100, 20), QColor(0, 255, 255));
  context.Attach(&image);
  // Attaching begins a new painter, so the mode and the pen have to be chosen again.
  context.SetDrawMode(kDrawModeXorPen);
  context.SelectPenIndex(9);
  draw_rubber_band();
  context.Painter().end();
  EXPECT_EQ(image, before);
}

TEST_F(DrawContextTest, SixteenBitCoordinatesClipLinesToTheirRange) {
  ScopedOverride<bool> limit(SixteenBitCoordinates, true);
  QImage image = WhiteImage();
  DrawContext context(image);
  context.SelectPenIndex(0);
  // From (-100, 50) to (100, 50): drawn from x = 0.
  context.DrawLineClipped(-100, 50, 100, 50);
  // Wholly beyond 32767 in x: nothing.
  context.DrawLineClipped(40000, 60, 50000, 60);
  context.Painter().end();
  EXPECT_EQ(image.pixelColor(0, 50), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(99, 50), QColor(Qt::black));
  // The end point is not drawn: a line to x = 100 stops at pixel 99.
  EXPECT_EQ(image.pixelColor(100, 50), QColor(Qt::white));
  int black_in_row_60 = 0;
  // The whole row is searched, so a piece of the line clipped to a wrong place would be found
  // wherever it lands.
  for (int x = 0; x < image.width(); ++x) black_in_row_60 += image.pixelColor(x, 60) == QColor(Qt::black);
  EXPECT_EQ(black_in_row_60, 0);
}

TEST_F(DrawContextTest, AViewDrawsWithTheNewColourOfAPaletteSlotAfterThePaletteChanges) {
  ShapesView view;
  view.resize(200, 140);
  view.backgroundSlot = 15;
  view.InvalidateAll();
  // The filled rectangle of slot 35 (default orange).
  EXPECT_EQ(view.Image().pixelColor(50, 60), QColor(0xFE, 0x79, 0x00));
  EXPECT_EQ(view.Image().pixelColor(5, 5), QColor(Qt::white));
  EXPECT_TRUE(SaveScreenshot(view.Image(), "draw_context_view"));

  std::array<uint32_t, kPaletteSize> saved{};
  SavePaletteForEdit(saved);
  // Changes only the palette being edited. Drawing keeps the old colour, even after InvalidateAll,
  // until CommitPaletteEdits; the view must then be invalidated once more to show the new one.
  SetPaletteEntry(35, RgbValue(0x10, 0x80, 0x20));
  view.InvalidateAll();
  EXPECT_EQ(view.Image().pixelColor(50, 60), QColor(0xFE, 0x79, 0x00)) << "unchanged until OK";
  CommitPaletteEdits();
  view.InvalidateAll();
  EXPECT_EQ(view.Image().pixelColor(50, 60), QColor(0x10, 0x80, 0x20));
}

TEST_F(DrawContextTest, MonochromePrintersPrintEveryColourButNoneInBlack) {
  QImage page = WhiteImage();
  DrawContext screen(page);
  int slot = 35;
  EXPECT_FALSE(MapPrintColorSlot(screen, slot, false));
  EXPECT_EQ(slot, 35);
  // The page can carry only one active painter, so this one ends before the printer context opens.
  screen.Painter().end();

  DrawContext printer(page);
  printer.SetPrinter(true);
  EXPECT_TRUE(MapPrintColorSlot(printer, slot, false));
  EXPECT_EQ(slot, 0);
  slot = kNoColor;
  // The slot is passed by reference and stays kNoColor, yet the call returns true. The result
  // therefore does not tell whether the slot was changed.
  EXPECT_TRUE(MapPrintColorSlot(printer, slot, false));
  EXPECT_EQ(slot, kNoColor);
  SetColorSlot(kFirstSystemSlot, 0);  // a black window background
  slot = 12;
  EXPECT_TRUE(MapPrintColorSlot(printer, slot, true));
  // On a black window background slot 12 becomes 15, the white slot, where the earlier call turned
  // 35 into 0.
  EXPECT_EQ(slot, 15);
}

TEST_F(DrawContextTest, ModesRememberThePreviousOneAndSpaceTogglesBackToIt) {
  ShapesView view;
  view.SetOfferedCommands({kModeSelect, kModeWire, kModeText});
  EXPECT_EQ(view.mode, kModeSelect);
  view.ToggleSelectMode();
  EXPECT_EQ(view.mode, kModeSelect) << "no earlier mode";
  view.SetMode(kModeWire);
  EXPECT_EQ(view.previousMode, 0) << "select is never the previous mode";
  view.SetMode(kModeSelect);
  EXPECT_EQ(view.previousMode, kModeWire);
  // From Select the toggle goes to previousMode, and from Wire it goes back to Select, so two
  // toggles end where they began. With previousMode still 0 it does nothing, as checked above.
  view.ToggleSelectMode();
  EXPECT_EQ(view.mode, kModeWire);
  view.ToggleSelectMode();
  EXPECT_EQ(view.mode, kModeSelect);

  // A mode command the window does not offer is disabled; the current one is checked.
  EXPECT_TRUE(QueryCommandState(view, kModeWire).enabled);
  EXPECT_FALSE(QueryCommandState(view, kModeLine).enabled);
  EXPECT_TRUE(QueryCommandState(view, kModeSelect).checked);
  EXPECT_TRUE(ExecuteCommand(view, kModeText));
  EXPECT_EQ(view.mode, kModeText);
  // A command that is not offered is refused when executed too, not just shown as disabled, and
  // the mode stays Text.
  EXPECT_FALSE(ExecuteCommand(view, kModeLine));
  EXPECT_EQ(view.mode, kModeText);
}

}  // namespace

/*
 * Tests the pickers for line pattern, hatch, line end and colour, together with the pens made from
 * them. Combos are filled with a wanted value and read back, then painted into an image where
 * inked pixels are compared. The colour grid is attached to a page with an element list: the
 * selected row decides which entry of the caller's colour array a swatch press changes. The colour
 * dialog runs modally under a hook, and its choice reaches the caller's variable only on OK.
 */
#include "framework/ui/style_pickers.h"

#include <string>
#include <vector>

#include <QImage>
#include <QListWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "framework/color_slots.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

class StylePickersTest : public ::testing::Test {
 protected:
  // The colour slots are set up after the reset, so each test starts from the same colours.
  void SetUp() override {
    TestApplication();
    ResetProgramState();
    InitProgramColors();
  }
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    ResetProgramState();
  }
};

// A page with an element list and a grid placeholder.
struct GridPage {
  QWidget page;
  // Owned by page through the Qt parent, so it is not deleted here.
  QListWidget* list;
  // first_id must be the id of the first swatch the grid will make, since that swatch takes over
  // the placeholder's id.
  explicit GridPage(int first_id) {
    auto* layout = new QVBoxLayout(&page);
    list = new QListWidget(&page);
    SetControlId(*list, 500);
    layout->addWidget(list);
    auto* placeholder = new QWidget(&page);
    SetControlId(*placeholder, first_id);
    layout->addWidget(placeholder);
  }
};

// Any difference from the background counts as one pixel, however faint, so the result compares
// coverage and not darkness.
int CountInkPixels(const QImage& image, QRgb background) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) != background;
  }
  return count;
}

}  // namespace

TEST_F(StylePickersTest, CombosFillSelectAndDrawTheirPictures) {
  CPattern pattern;
  FillLinePatternCombo(pattern, 3);
  EXPECT_EQ(pattern.count(), 5);
  EXPECT_EQ(GetComboItemData(pattern), 3);
  // 9 is not a known pattern and falls back to 0, whereas -1 below is kept as it is.
  FillLinePatternCombo(pattern, 9);
  EXPECT_EQ(GetComboItemData(pattern), 0);
  FillLinePatternCombo(pattern, -1);
  EXPECT_EQ(GetComboItemData(pattern), -1);

  CHatchPattern hatch;
  FillHatchCombo(hatch, 10);
  EXPECT_EQ(hatch.currentIndex(), 0);
  EXPECT_EQ(GetComboItemData(hatch), 10);
  // Position and value differ in this combo: value 10 sits at index 0, and value 4 at index 5. An
  // unknown value such as 7 selects 10 again.
  FillHatchCombo(hatch, 4);
  EXPECT_EQ(hatch.currentIndex(), 5);
  EXPECT_EQ(GetComboItemData(hatch), 4);
  FillHatchCombo(hatch, 7);
  EXPECT_EQ(GetComboItemData(hatch), 10);

  CLinePattern ends;
  FillLineEndCombo(ends, 2);
  EXPECT_EQ(GetComboItemData(ends), 2);
  FillLineEndCombo(ends, 5);
  EXPECT_EQ(GetComboItemData(ends), 0);

  // Every item of the three combos as pictures, one row each; a dotted line has fewer inked
  // pixels than a solid one, and an arrow head more.
  QImage strip(7 * 60, 3 * 16, QImage::Format_RGB32);
  strip.fill(Qt::white);
  QPainter painter(&strip);
  std::vector<std::vector<int>> ink(3);
  // This order fixes the rows of ink below: 0 for patterns, 1 for line ends, 2 for hatches.
  const StyleCombo* combos[3] = {&pattern, &ends, &hatch};
  FillLinePatternCombo(pattern, 0);
  for (int row = 0; row < 3; ++row) {
    for (int item = 0; item < combos[row]->count(); ++item) {
      const QRect cell(item * 60, row * 16, 58, 14);
      combos[row]->DrawItem(painter, cell, item, false, false);
      // The background is read from the cell's own corner after drawing, so a backdrop painted by
      // the item is not counted as ink.
      ink[row].push_back(CountInkPixels(strip.copy(cell), strip.pixel(cell.topLeft())));
    }
  }
  painter.end();
  EXPECT_TRUE(SaveScreenshot(strip, "style_combo_items"));
  EXPECT_GT(ink[0][0], ink[0][2]);      // solid over dot
  EXPECT_GT(ink[1][1], ink[1][0]);      // filled arrow over plain
  EXPECT_GT(ink[1][1], ink[1][2]);      // filled arrow over open
  EXPECT_GT(ink[2][0], ink[2][1]);      // solid fill over hatch
}

TEST_F(StylePickersTest, StylePensAreGeometricOnlyWhenWideAndPatterned) {
  QImage image(10, 10, QImage::Format_RGB32);
  DrawContext context(image);
  // Pattern 1 at width 3 gets the square cap. Either condition alone is not enough: pattern 1 at
  // width 1 and pattern 0 at width 4 both keep the flat cap.
  const QPen wide = CreateStylePen(context, 1, 3, 12);
  EXPECT_EQ(wide.capStyle(), Qt::SquareCap);
  EXPECT_EQ(wide.style(), Qt::DashLine);
  EXPECT_EQ(wide.width(), 3);
  const QPen thin = CreateStylePen(context, 1, 1, 12);
  EXPECT_EQ(thin.capStyle(), Qt::FlatCap);
  EXPECT_EQ(thin.style(), Qt::DashLine);
  EXPECT_EQ(CreateStylePen(context, 0, 4, 12).capStyle(), Qt::FlatCap);
  EXPECT_EQ(thin.color(), ColorSlotColor(12));

  // Contrast: white text on black, anything else on white.
  EXPECT_EQ(ContrastTextColors(context, 15).color(), ColorSlotColor(0));
  EXPECT_EQ(ContrastTextColors(context, 4).color(), ColorSlotColor(15));
}

TEST_F(StylePickersTest, GridWithListSwatchPressesAndNoColor) {
  GridPage page(kFillColorGridId + 16);
  const std::vector<std::string> names{"Header", "Wires", "Parts"};
  // Two colours serve three names, because "Header" has none: row 1 uses colors[0] and row 2 uses
  // colors[1].
  int32_t colors[2] = {20, 33};  // one leading entry without colour
  ColorChoice grid;
  // Zero means success. The test stops here otherwise, because the lines below use the swatches
  // that Attach creates.
  ASSERT_EQ(grid.Attach(page.page, 500, &names, 2, colors, kFillColorGridId, 1, true, nullptr, 16, 1), 0);
  page.page.show();
  // A grid with first index 16 has swatches 16-63 only, the first one taking the placeholder's id.
  EXPECT_EQ(grid.Swatch(15), nullptr);
  ASSERT_NE(grid.Swatch(16), nullptr);
  EXPECT_EQ(ControlIdOf(*grid.Swatch(16)), kFillColorGridId + 16);
  EXPECT_NE(FindControl(page.page, kFillColorGridId + 63), nullptr);
  EXPECT_EQ(page.list->count(), 3);
  // The selection starts at the first element with a colour, not at row 0, so the first press
  // below lands in colors[0].
  EXPECT_EQ(grid.CurrentElement(), 1);
  EXPECT_EQ(grid.GetColor(0), -1);
  EXPECT_EQ(grid.GetColor(1), 20);

  grid.Swatch(40)->click();
  EXPECT_EQ(colors[0], 40);
  grid.Swatch(kNoColorSwatch)->click();  // stores 74, the former swatch is repainted
  EXPECT_EQ(colors[0], kNoFillColor);
  EXPECT_EQ(grid.SwatchOfColor(kNoFillColor), grid.Swatch(kNoColorSwatch));
  // Renders the page at once, so the current marks checked next come after a fresh paint.
  page.page.grab();
  EXPECT_TRUE(grid.Swatch(kNoColorSwatch)->ShownCurrent());
  EXPECT_FALSE(grid.Swatch(40)->ShownCurrent());
  EXPECT_TRUE(SaveScreenshot(page.page, "color_grid_with_list"));

  // The leading entry has no colour: presses change nothing.
  page.list->setCurrentRow(0);
  grid.Swatch(50)->click();
  EXPECT_EQ(colors[0], kNoFillColor);
  EXPECT_EQ(colors[1], 33);
  // A disabled grid takes no colour.
  page.list->setCurrentRow(2);
  grid.Enable(false);
  grid.Swatch(50)->click();
  EXPECT_EQ(colors[1], 33);
  grid.Enable(true);
  // The same press that did nothing while the grid was disabled now stores 50 in colors[1], so
  // only Enable made the difference.
  grid.Swatch(50)->click();
  EXPECT_EQ(colors[1], 50);

  // With no list selection nothing is drawn.
  page.list->setCurrentRow(-1);
  EXPECT_EQ(grid.CurrentElement(), -1);
  // Without a current element there is no entry to write to, so the press leaves the 50 in place.
  grid.Swatch(20)->click();
  EXPECT_EQ(colors[1], 50);
}

TEST_F(StylePickersTest, ColorDialogKeepsTheUpperBytesAndCancelChangesNothing) {
  // Only the low byte is the slot: choosing 42, which is 0x2A, replaces 05 and leaves 0x123456
  // above it, giving 0x1234562A.
  int32_t color = 0x12345605;
  SetModalDialogTestHook([](QDialog& shown) {
    // A cast to a reference throws if some other dialog is shown, so the hook cannot carry on with
    // the wrong type.
    auto& dialog = dynamic_cast<CColorDlg&>(shown);
    EXPECT_EQ(dialog.Grid().Swatch(63) != nullptr, true);
    EXPECT_EQ(dialog.Grid().Swatch(kNoColorSwatch), nullptr);
    dialog.Grid().Swatch(42)->click();
    EXPECT_EQ(dialog.Choice(), 42);
    EXPECT_TRUE(SaveScreenshot(shown, "color_dialog"));
    dialog.OnOK();
  });
  EXPECT_TRUE(RunColorDialog(nullptr, color));
  EXPECT_EQ(color, 0x1234562A);

  SetModalDialogTestHook([](QDialog& shown) {
    // A swatch is pressed before cancelling, so there is a pending choice to discard; byte must
    // still be 9 and the call returns false.
    dynamic_cast<CColorDlg&>(shown).Grid().Swatch(7)->click();
    dynamic_cast<CColorDlg&>(shown).OnCancel();
  });
  uint8_t byte = 9;
  EXPECT_FALSE(RunColorDialogByte(nullptr, byte));
  EXPECT_EQ(byte, 9);
}

/*
 * Tests the font helpers that sit between font records and Qt: making fonts from records,
 * selecting them into a drawing context, measuring and aligning text, and running the font dialog.
 * The drawing tests paint on images held in memory, so they need no window. Measured widths depend
 * on the installed fonts, so most expected values are built from widths measured on the same
 * context instead of fixed numbers.
 */
#include "framework/ui/font_ui.h"

#include <QApplication>
#include <QFontDialog>
#include <QImage>
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "framework/ui/draw_context.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

class FontUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ResetProgramState();
  }
  // Removes the dialog hook, so that one test's dialog script cannot run in the next.
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    ResetProgramState();
  }
};

TEST_F(FontUiTest, FontsFromRecords) {
  CFont2 font;
  EXPECT_FALSE(font.IsCreated());
  // A negative height is the character height in pixels, so -20 gives a pixel size of 20.
  CreateFontFromSpec(font, FontSpec{-20, FontFaceIndex("DejaVu Sans"), kFontBold | kFontItalic, 0});
  EXPECT_TRUE(font.IsCreated());
  EXPECT_EQ(font.Font().pixelSize(), 20);
  EXPECT_TRUE(font.Font().bold());
  EXPECT_TRUE(font.Font().italic());
  // With the third argument set to 1, even an empty record gives a font of fixed pitch.
  CreateFontFromSpec(font, FontSpec{}, 1);
  EXPECT_TRUE(font.Font().fixedPitch());
}

TEST_F(FontUiTest, SelectingRecordsThatDifferOnlyInColourMakesOneFont) {
  QImage image(50, 50, QImage::Format_RGB32);
  DrawContext context(image);
  const QFont before = context.Painter().font();
  DCFont cache;
  // The two records differ only in the colour slot, 3 against 9, which is no part of a font, so
  // one font serves both. Adding bold afterwards needs a second font.
  cache.Select(context, FontSpec{-14, 0, 0, 3});
  cache.Select(context, FontSpec{-14, 0, 0, 9});
  EXPECT_EQ(cache.FontsCreated(), 1);
  EXPECT_EQ(context.Painter().font().pixelSize(), 14);
  cache.Select(context, FontSpec{-14, 0, kFontBold, 9});
  EXPECT_EQ(cache.FontsCreated(), 2);
  // Release puts back the font the context had before the first selection, so it must be called
  // while the context still exists.
  cache.Release(context);
  EXPECT_EQ(context.Painter().font(), before);
}

// Text widths are kept per font and device resolution: measuring the same texts again, in
// fonts and on images of other resolutions in turn, gives what the font's metrics on that
// device give each time.
TEST_F(FontUiTest, TextWidthsFollowTheFontAndTheDevicesResolution) {
  QImage screen(200, 50, QImage::Format_RGB32);
  QImage fine(200, 50, QImage::Format_RGB32);
  // Three times the dots per metre makes a font given in points about three times as large in
  // pixels on this image.
  fine.setDotsPerMeterX(fine.dotsPerMeterX() * 3);
  fine.setDotsPerMeterY(fine.dotsPerMeterY() * 3);
  QFont bold = QApplication::font();
  bold.setPixelSize(14);
  bold.setBold(true);
  QFont small = QApplication::font();
  // Set in points, so its pixel size follows the resolution; the bold font is set in pixels and
  // does not. Together they cover both ways a width can depend on the device.
  small.setPointSize(7);
  const std::string texts[] = {"0.200", "V(OUT)", "WWWW", "i"};
  // The first round measures each text, and the second asks for the same widths again, when kept
  // ones could be used.
  for (int round = 0; round < 2; ++round) {
    for (QImage* image : {&screen, &fine}) {
      for (const QFont& font : {bold, small}) {
        DrawContext context(*image);
        context.Painter().setFont(font);
        for (const std::string& text : texts) {
          EXPECT_EQ(context.TextWidth(text), context.Painter().fontMetrics().horizontalAdvance(QString::fromStdString(text)))
              << text << " round " << round << " dpi " << image->logicalDpiX() << " bold " << font.bold();
        }
      }
    }
  }
  // The texts do differ between the fonts and the resolutions, so a width kept for the wrong one
  // would show.
  DrawContext a(screen), b(fine);
  a.Painter().setFont(small);
  b.Painter().setFont(small);
  EXPECT_NE(a.TextWidth("WWWW"), b.TextWidth("WWWW"));
  b.Painter().setFont(bold);
  // If all letters were equally wide, mixing up two texts of the same length could go unnoticed.
  // This shows that "WWWW" is not simply four times "i".
  EXPECT_NE(b.TextWidth("WWWW"), b.Painter().fontMetrics().horizontalAdvance("i") * 4);
}

TEST_F(FontUiTest, MultiLineExtentsAndAlignedRectangles) {
  QImage image(200, 200, QImage::Format_RGB32);
  DrawContext context(image);
  DCFont cache;
  cache.Select(context, FontSpec{-12, 0, 0, 0});
  const int ab = context.TextWidth("ab");
  ASSERT_GT(ab, 0);
  EXPECT_EQ(context.TextWidth(""), 0);

  QRect rect(10, 10, 1, 1);
  // Two lines of height 10 give 20, and the bottom moves from 10 to 30. The right edge is the left
  // edge plus the widest line, "ab", plus 5 more; the single line below gets no such addition.
  EXPECT_EQ(context.MultiLineExtent("ab\r\nc", rect, 10), 20);
  EXPECT_EQ(rect.right(), 10 + ab + 5);
  EXPECT_EQ(rect.bottom(), 30);
  rect = QRect(10, 10, 1, 1);
  EXPECT_EQ(context.MultiLineExtent("ab\n", rect, 10), 10);  // an empty last part is no line
  EXPECT_EQ(rect.right(), 10 + ab);
  rect = QRect(10, 10, 1, 1);
  EXPECT_EQ(context.MultiLineExtent("", rect, 10), 0);
  EXPECT_EQ(rect.bottom(), 10);
  // A null text counts as empty and has no height.
  EXPECT_EQ(context.MultiLineExtent(nullptr, rect, 10), 0);

  const int h = context.LineHeight();
  struct Case {
    int flags;
    QRect expected;  // left, top, right, bottom
  };
  // The corners are given as points because a rotated text can run to the left or upwards, which
  // makes right smaller than left or bottom smaller than top. With 90 degrees, for example, the
  // top is 50 and the bottom is 50 - ab - 1.
  const Case cases[] = {
      {0, QRect(QPoint(50, 50 - h), QPoint(50 + ab + 1, 50))},
      {kFontRotated180, QRect(QPoint(49, 50 - h), QPoint(50 - ab, 50))},
      {kFontRotated90, QRect(QPoint(50, 50), QPoint(50 + h, 50 - ab - 1))},
      {kFontRotated270, QRect(QPoint(50, 50), QPoint(50 - h, 50 + ab + 1))},
  };
  for (const Case& c : cases) {
    QRect aligned(50, 50, 1, 1);
    context.AlignTextRect("ab", c.flags, aligned);
    EXPECT_EQ(aligned.left(), c.expected.left()) << c.flags;
    EXPECT_EQ(aligned.top(), c.expected.top()) << c.flags;
    EXPECT_EQ(aligned.right(), c.expected.right()) << c.flags;
    EXPECT_EQ(aligned.bottom(), c.expected.bottom()) << c.flags;
  }
  cache.Release(context);
}

TEST_F(FontUiTest, FontDialogKeepsColourAndRotationAndCancelKeepsTheRecord) {
  FontSpec spec{-16, FontFaceIndex("DejaVu Sans"), kFontRotated90, 11};
  SetModalDialogTestHook([](QDialog& shown) {
    // Casting to a reference throws if another kind of dialog appears, so the test cannot go on
    // with the wrong one.
    auto& dialog = dynamic_cast<QFontDialog&>(shown);
    QFont chosen = dialog.currentFont();
    chosen.setPointSize(200);  // beyond what the dialog offers
    dialog.setCurrentFont(chosen);
    EXPECT_TRUE(SaveScreenshot(shown, "font_dialog"));
    dialog.accept();
  });
  EXPECT_TRUE(ChooseFontForSpec(nullptr, spec));
  EXPECT_TRUE(spec.flags & kFontRotated90);
  EXPECT_EQ(spec.colorSlot, 11);
  // The 200 points asked for must not reach the record: the height stays within -96 to 72.
  EXPECT_GE(spec.height, -96);
  EXPECT_LE(spec.height, 72);

  const FontSpec kept = spec;
  SetModalDialogTestHook([](QDialog& shown) { shown.reject(); });
  EXPECT_FALSE(ChooseFontForSpec(nullptr, spec));
  // Compares the whole record with the copy, so a cancelled dialog may not change even one field.
  EXPECT_FALSE(FontSpec::Differs(kept, spec));
}

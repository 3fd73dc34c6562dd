/*
 * Tests the font page by loading a font record into it, changing its lists as a user would, and
 * comparing the record after OK or Cancel. The page works on the caller's record through a
 * pointer: edits reach it on OK, and Cancel restores the values it had when loaded.
 */
#include "framework/ui/font_page.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "framework/font_page_values.h"
#include "framework/ui/font_ui.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

class FontPageTest : public ::testing::Test {
 protected:
  // Takes the first scalable family that has two styles or more, since the tests switch styles. If
  // none is installed the name stays empty and each test stops at its first check.
  void SetUp() override {
    TestApplication();
    for (const QString& family : QFontDatabase::families()) {
      if (QFontDatabase::isScalable(family) && QFontDatabase::styles(family).size() >= 2) {
        face_ = family.toStdString();
        break;
      }
    }
  }
  FontSpec Record(uint8_t flags) const {
    FontSpec spec{-13, FontFaceIndex(face_), flags, 5};
    return spec;
  }
  std::string face_;
};

TEST_F(FontPageTest, AnEditChangesStyleSizeAndFaceButKeepsTheRotationAndColour) {
  ASSERT_FALSE(face_.empty()) << "no scalable font installed";
  CFontPage page;
  FontSpec bold = Record(kFontBold | kFontRotated90);
  page.SetFont(&bold);
  page.OnInitDialog();
  EXPECT_EQ(page.FaceList().currentText().toStdString(), face_);
  EXPECT_EQ(page.SizeList().count(), 16);  // a scalable face offers the standard sizes
  EXPECT_EQ(page.SizeList().currentText().toStdString(), HeightToPointText(-13, ScreenPixelsPerInch()));
  EXPECT_EQ(page.StyleList().currentData().toInt(), kStyleBold);

  // Italic instead of bold, and 12 points.
  const int italic = page.StyleList().findData(kStyleItalic);
  ASSERT_NE(italic, -1);
  page.StyleList().setCurrentIndex(italic);
  // Qt sends this signal only for a user's choice, not when code sets the index, so the test sends
  // it itself. The same holds for the end of editing in the size field below.
  emit page.StyleList().activated(italic);
  page.SizeList().setEditText("12");
  emit page.SizeList().lineEdit()->editingFinished();
  EXPECT_TRUE(page.IsModified());
  page.OnOK();
  // Only the style bits changed: bold gave way to italic, and the rotation bit stayed.
  EXPECT_EQ(bold.flags, kFontItalic | kFontRotated90);
  EXPECT_EQ(bold.colorSlot, 5);
  EXPECT_EQ(bold.height, PointTextToHeight("12", ScreenPixelsPerInch()));

  // A regular record loaded after a bold one shows Regular; a text that is no size changes
  // nothing.
  FontSpec regular = Record(0);
  page.SetFont(&regular);
  EXPECT_EQ(page.StyleList().currentData().toInt(), kStyleRegular);
  page.SizeList().setEditText("12 pt");
  emit page.SizeList().lineEdit()->editingFinished();
  page.OnOK();
  // "12 pt" is not a plain number, so OK leaves the height at its loaded value.
  EXPECT_EQ(regular.height, -13);
  EXPECT_TRUE(SaveScreenshot(page, "font_page"));

  // Cancel puts back the record as loaded.
  regular.height = -40;
  page.OnCancel();
  EXPECT_EQ(regular.height, -13);

  // Without a record the lists are disabled.
  page.SetFont(nullptr);
  EXPECT_FALSE(page.FaceList().isEnabled());
  EXPECT_EQ(page.SizeList().count(), 0);
}

TEST_F(FontPageTest, WithoutEffectsAnUnderlineIsDroppedOnOk) {
  ASSERT_FALSE(face_.empty());
  // The second argument turns the effects off. OK then removes the underline but keeps bold, as
  // that is part of the style.
  CFontPage page(kFontPageTemplate, false);
  FontSpec underlined = Record(kFontUnderline | kFontBold);
  page.SetFont(&underlined);
  page.OnInitDialog();
  page.OnOK();
  EXPECT_EQ(underlined.flags, kFontBold);
}

}  // namespace

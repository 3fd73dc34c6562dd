/*
 * Checks where attribute texts are placed around a component and how they stack. The fixture
 * installs text metrics with fixed sizes, so the expected offsets are plain arithmetic and do not
 * depend on real fonts. The last test takes those metrics away to check the built-in estimate.
 */
#include "circuit/attribute_layout.h"

#include <gtest/gtest.h>

#include "circuit/text_metrics.h"
#include "tests/circuit/schematic_fixture.h"

namespace {

// Every line 10 high, every character 2 wide.
class PinnedMetrics : public TextMetrics {
 public:
  int LineHeight(const FontSpec&) const override { return 10; }
  int TextWidth(const FontSpec&, std::string_view text) const override { return 2 * static_cast<int>(text.size()); }
};

class AttributeLayoutTest : public SchematicFixture {
 protected:
  void SetUp() override {
    SchematicFixture::SetUp();
    // The metrics are installed globally but belong to this fixture, so TearDown must uninstall
    // them before the object goes away.
    SetTextMetrics(&metrics_);
  }
  void TearDown() override {
    SetTextMetrics(nullptr);
    SchematicFixture::TearDown();
  }
  PinnedMetrics metrics_;
};

// The first attribute's offset by orientation, with the text box P1..P4 = 3, 5, 7, 11 and the
// text "R1" (width 4).
TEST_F(AttributeLayoutTest, FirstTextOffsetByOrientation) {
  Resistor().textBox = {3, 5, 7, 11};
  // Even orientations use P1 and P2, odd ones P3 and P4. A negative side also adds the text's own
  // size: orientation 2 gives x = -(3 + 4) = -7 and y = -(5 + 10) = -15.
  const GridPoint expected[8] = {{3, 5}, {7, 11}, {-7, -15}, {-11, -21}, {3, -15}, {7, -21}, {-7, 5}, {-11, 11}};
  for (int orientation = 0; orientation < 8; ++orientation) {
    SchematicItem& r = Place(Resistor(), 0, 0, "R1", 0, orientation);
    LayoutAttributeTexts(r);
    EXPECT_EQ(r.attributes.head->xOffset, expected[orientation].x) << orientation;
    EXPECT_EQ(r.attributes.head->yOffset, expected[orientation].y) << orientation;
  }
}

TEST_F(AttributeLayoutTest, TextsStackOneLineApartAndEmptyTextsTakeNoLine) {
  Resistor().textBox = {0, 0, 0, 0};
  SchematicItem& r = Place(Resistor(), 0, 0, "R1");
  ComponentAttribute* hidden = SetAttribute(circuit_, r, kAttrModel, "");
  ComponentAttribute* value = SetAttribute(circuit_, r, kAttrValue, "1k");
  ComponentAttribute* both = SetAttribute(circuit_, r, kAttrFreq, "2");
  both->displayFlags = kAttributeShowName | kAttributeShowValue;
  // A stale offset, so that the 0 expected below proves the layout writes to empty texts too.
  hidden->yOffset = 99;
  LayoutAttributeTexts(r);
  EXPECT_EQ(hidden->yOffset, 0);
  // "R1" fills the first line of 10, so the value starts at 10 and not at 20, although the empty
  // model text comes before it.
  EXPECT_EQ(value->yOffset, 10);
  EXPECT_EQ(both->yOffset, 20);
}

TEST_F(AttributeLayoutTest, WithoutInstalledMetricsAFixedCellEstimateServes) {
  SetTextMetrics(nullptr);
  FontSpec font;
  font.height = -12;
  EXPECT_EQ(CurrentTextMetrics().LineHeight(font), 12);
  // Three characters at 6 each, half the height of 12.
  EXPECT_EQ(CurrentTextMetrics().TextWidth(font, "abc"), 18);
}

}  // namespace

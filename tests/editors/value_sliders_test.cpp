#include "editors/components/value_sliders.h"

#include <gtest/gtest.h>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "core/error_codes.h"
#include "editors/components/dynamic_dc.h"
#include "engine/analysis_limits.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {

TEST(ValueSliderTest, StepIsAFiftiethOfTheRangeBroughtDownToAPowerOfTen) {
  struct Case {
    double range;
    double step;
  };
  for (const Case& c : {Case{1000, 10}, Case{0.5, 0.01}, Case{7, 0.1}, Case{-7, -0.1}, Case{0, 0}, Case{50, 1},
                        Case{1e-6, 1e-8}}) {
    EXPECT_DOUBLE_EQ(SliderStep(c.range), c.step) << c.range;
  }
}

TEST(ValueSliderTest, RangeRepairExchangesWidensAndOpensAnEmptyRange) {
  struct Case {
    double min, max, value;
    double repaired_min, repaired_max;
    bool min_changed, max_changed;
  };
  const Case cases[] = {
      {0, 1000, 250, 0, 1000, false, false},
      {5, 5, 5, 5, 6, false, true},         // an empty range opens upward
      {0, 1, 2, 0, 2, false, true},         // a value past the top widens it
      {0, 1, -3, -3, 1, true, false},       // and past the bottom
      {10, 2, 5, 2, 10, true, true},        // bounds the wrong way round
  };
  for (const Case& c : cases) {
    const SliderRange r = RepairSliderRange(c.min, c.max, c.value);
    EXPECT_EQ(r.min, c.repaired_min) << c.min << " " << c.max << " " << c.value;
    EXPECT_EQ(r.max, c.repaired_max) << c.min << " " << c.max << " " << c.value;
    EXPECT_EQ(r.minChanged, c.min_changed);
    EXPECT_EQ(r.maxChanged, c.max_changed);
  }
}

TEST(ValueSliderTest, KnobAndClicksMapTheTrackOntoTheRange) {
  const SliderRange range = RepairSliderRange(0, 1000, 250);
  EXPECT_EQ(SliderKnobPosition(range), 12);
  // A click 12 units from the left end of the 48-unit track: 250, on a step of 10.
  EXPECT_DOUBLE_EQ(SliderValueAt(range, 12.0 / kSliderLength, false), 250.0);
  EXPECT_DOUBLE_EQ(SliderValueAt(range, 12.0 / kSliderLength, true), 750.0);
  EXPECT_DOUBLE_EQ(SliderValueAt(range, 0.1234, false), 120.0);  // down onto the step
  EXPECT_DOUBLE_EQ(SliderValueAt(range, 1.5, false), 1000.0);    // limited to the range
  EXPECT_DOUBLE_EQ(SliderValueAt(range, -1.0, false), 0.0);
}

TEST(ValueSliderTest, KeysStepWithinTheRange) {
  EXPECT_DOUBLE_EQ(SteppedSliderValue(RepairSliderRange(0, 1000, 250), true), 260.0);
  EXPECT_DOUBLE_EQ(SteppedSliderValue(RepairSliderRange(0, 1000, 255), false), 245.0);  // not onto a step
  EXPECT_DOUBLE_EQ(SteppedSliderValue(RepairSliderRange(0, 1000, 1000), true), 1000.0);
  EXPECT_DOUBLE_EQ(SteppedSliderValue(RepairSliderRange(0, 1000, 0), false), 0.0);
}

TEST(ValueSliderTest, ScaleRunsBackwardsForTheTurnedOrientations) {
  for (int o = 0; o < 8; ++o) {
    EXPECT_EQ(SliderScaleReversed(true, o), o == 1 || o == 2 || o == 4 || o == 5) << o;
    EXPECT_EQ(SliderScaleReversed(false, o), o == 2 || o == 3 || o == 5 || o == 6) << o;
  }
}

// A 10 V source over a 1k resistor and a resistor with a slider from 0 to 2k: the divider's
// node follows the slider, recomputed at once as Dynamic DC does after each change.
class DynamicDcTest : public SchematicCircuitTest {
 protected:
  void SetUp() override {
    SchematicCircuitTest::SetUp();
    V("V1", 1, 0, "10");
    R("R1", 1, 2, "1k");
    lower_ = &R("R2", 2, 0, "1k");
    SetAttribute(circuit_, *lower_, kAttrSliderMin, "0");
    SetAttribute(circuit_, *lower_, kAttrSliderMax, "2k");
    inputs_.limits[kTransientTimeRange] = "1m";
  }
  double DividerVoltage() { return circuit_.nodes.labels[static_cast<size_t>(Node(2))].value; }

  SchematicItem* lower_ = nullptr;
};

TEST_F(DynamicDcTest, DividerFollowsTheSlider) {
  struct Case {
    double fraction;
    const char* value;
    double volts;
  };
  const Case cases[] = {{0.5, "1000", 5.0}, {0.25, "500", 10.0 / 3.0}, {1.0, "2000", 20.0 / 3.0}, {0.0, "0", 0.0}};
  for (const Case& c : cases) {
    SliderRange range;
    ASSERT_TRUE(ReadSliderRange(circuit_, *lower_, range));
    SetSliderValue(circuit_, *lower_, SliderValueAt(range, c.fraction, false));
    EXPECT_EQ(GetAttributeValue(lower_, kAttrValue), c.value);
    ASSERT_EQ(ComputeDynamicDcOperatingPoint(circuit_, inputs_), kOk) << LastMessageText();
    EXPECT_NEAR(DividerVoltage(), c.volts, 1e-6) << c.value;
  }
  // The up key: one step of 10 ohms (2k / 50 = 40, down to a power of ten).
  SliderRange range;
  ASSERT_TRUE(ReadSliderRange(circuit_, *lower_, range));
  ASSERT_TRUE(SetSliderValue(circuit_, *lower_, SteppedSliderValue(range, true)));
  ASSERT_EQ(ComputeDynamicDcOperatingPoint(circuit_, inputs_), kOk) << LastMessageText();
  EXPECT_NEAR(DividerVoltage(), 10.0 * 10.0 / 1010.0, 1e-6);
}

TEST_F(DynamicDcTest, BadValueIsReportedAndLeftAsTyped) {
  ASSERT_EQ(ComputeDynamicDcOperatingPoint(circuit_, inputs_), kOk) << LastMessageText();
  SetAttribute(circuit_, *lower_, kAttrValue, "1k(");
  EXPECT_NE(ComputeDynamicDcOperatingPoint(circuit_, inputs_), kOk);
  EXPECT_FALSE(sink_.Messages().empty());
  EXPECT_EQ(GetAttributeValue(lower_, kAttrValue), "1k(");
  // Mended, the next change computes again.
  SetAttribute(circuit_, *lower_, kAttrValue, "3k");
  ASSERT_EQ(ComputeDynamicDcOperatingPoint(circuit_, inputs_), kOk) << LastMessageText();
  EXPECT_NEAR(DividerVoltage(), 7.5, 1e-6);
}

}  // namespace

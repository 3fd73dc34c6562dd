// The display parts: each placed seven-segment display and digital LED leaves a record with its
// part and the digital nodes of its pins, whose states it shows during a run.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/error_codes.h"
#include "models/display_devices.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {

using PartBuildersDisplaysTest = SchematicCircuitTest;

constexpr int kDigitalLedCode = 125;
constexpr int kSevenSegmentCode = 127;

TEST_F(PartBuildersDisplaysTest, DisplaysKeepTheirPartsAndNodes) {
  V("V1", 1, 0, "DC 1");
  R("R1", 1, 0, "1K");
  const SchematicItem& led = Part(kDigitalLedCode, "LED1", {20});
  const SchematicItem& display = Part(kSevenSegmentCode, "DISP1", {11, 12, 13, 14, 15, 16, 20});
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  const DigitalLed* led_record = FindDigitalLed(&led);
  ASSERT_NE(led_record, nullptr);
  const SevenSegmentDisplay* display_record = FindSevenSegmentDisplay(&display);
  ASSERT_NE(display_record, nullptr);
  // The LED and segment G share a digital node; the segments have seven nodes of their own.
  EXPECT_GT(led_record->node, 0);
  EXPECT_EQ(display_record->segmentNodes[6], led_record->node);
  for (int a = 0; a < 6; ++a) {
    EXPECT_GT(display_record->segmentNodes[static_cast<size_t>(a)], 0);
    for (int b = a + 1; b < 7; ++b) {
      EXPECT_NE(display_record->segmentNodes[static_cast<size_t>(a)], display_record->segmentNodes[static_cast<size_t>(b)]);
    }
  }
  EXPECT_EQ(CircuitBuild(circuit_).digitalNodeCount, 7);
  // Parts without a display record find none.
  EXPECT_EQ(FindDigitalLed(&display), nullptr);
  EXPECT_EQ(FindSevenSegmentDisplay(nullptr), nullptr);
  // A run gives their nodes digital states, which the displays show: nothing drives them, so
  // every segment and the LED show the unknown level (X, 4).
  ASSERT_EQ(OperatingPoint(), kOk) << LastMessageText();
  EXPECT_EQ(DigitalLedState(*led_record) & 7, 4);
  for (const int state : SevenSegmentStates(*display_record)) EXPECT_EQ(state & 7, 4);
}

}  // namespace

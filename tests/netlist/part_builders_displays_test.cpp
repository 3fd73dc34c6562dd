// The display parts: each placed seven-segment display and digital LED leaves a record with its
// part and the digital nodes of its pins, whose states it shows during a run.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/error_codes.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "models/display_devices.h"
#include "platform/system/locations.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {

using PartBuildersDisplaysTest = SchematicCircuitTest;

constexpr int kDigitalLedCode = 125;
constexpr int kSevenSegmentCode = 127;
constexpr int kDigitalSwitchCode = 128;
constexpr int kDigitalStateCode = 130;

TEST_F(PartBuildersDisplaysTest, DisplaysKeepTheirPartsAndNodes) {
  V("V1", 1, 0, "DC 1");
  R("R1", 1, 0, "1K");
  const SchematicItem& led = Part(kDigitalLedCode, "LED1", {20});
  const SchematicItem& display = Part(kSevenSegmentCode, "DISP1", {11, 12, 13, 14, 15, 16, 20});
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  const DigitalLed* led_record = FindDigitalLed(run_, &led);
  ASSERT_NE(led_record, nullptr);
  const SevenSegmentRecord* display_record = FindSevenSegmentDisplay(run_, &display);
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
  EXPECT_EQ(FindDigitalLed(run_, &display), nullptr);
  EXPECT_EQ(FindSevenSegmentDisplay(run_, nullptr), nullptr);
  // A run gives their nodes digital states, which the displays show: nothing drives them, so
  // every segment and the LED show the unknown level (X, 4).
  ASSERT_EQ(OperatingPoint(), kOk) << LastMessageText();
  EXPECT_EQ(DigitalLedState(run_, *led_record) & 7, 4);
  for (const int state : SevenSegmentStates(run_, *display_record)) EXPECT_EQ(state & 7, 4);
}

// A DIGITAL STATE drives its VALUE and a DIGITAL SWITCH its position from the start of the run;
// the LEDs on their nodes show them.
TEST_F(PartBuildersDisplaysTest, StatesAndSwitchesDriveTheLedsOnTheirNodes) {
  SetProgramDataDirectory(QNTR_DATA_DIR);  // the I/O model comes from the default library
  struct Case {
    int code;
    const char* value;
    uint16_t style;
    int level;
  } cases[] = {
      {kDigitalStateCode, "1", 0, 3}, {kDigitalStateCode, "0", 0, 0}, {kDigitalStateCode, "X", 0, 4},
      {kDigitalSwitchCode, nullptr, 1, 3}, {kDigitalSwitchCode, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << (c.value != nullptr ? c.value : "") << " style " << c.style);
    ClearSchematic();
    V("V1", 1, 0, "DC 1");
    R("R1", 1, 0, "1K");
    SchematicItem& source = Part(c.code, "S1", {20}, c.value);
    source.style = c.style;
    SetAttribute(circuit_, source, kAttrIoModel, "IO_DEFAULT");
    const SchematicItem& led = Part(kDigitalLedCode, "LED1", {20});
    ASSERT_EQ(Build(), kOk) << LastMessageText();
    ASSERT_EQ(OperatingPoint(), kOk) << LastMessageText();
    const DigitalLed* record = FindDigitalLed(run_, &led);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(DigitalLedState(run_, *record) & 7, c.level);
  }
  SetProgramDataDirectory("");
}

}  // namespace

/*
 * Checks which x closes a switch with two limits, and that a time-controlled switch across a 1 V
 * source follows state.time from one operating point to the next.
 */
#include "models/schematic_switch.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "models/controlled_switch.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {

struct LimitCase {
  double first, second, x;
  bool on;
};

// Rising limits are on over the closed range and falling limits are off strictly between them, so
// 1.5 is off for 2, 1; equal limits are off even at x = 1.
const LimitCase kLimitCases[] = {
    {1.0, 2.0, 1.0, true},  {1.0, 2.0, 2.0, true},  {1.0, 2.0, 2.5, false},
    {2.0, 1.0, 1.0, true},  {2.0, 1.0, 2.0, true},  {2.0, 1.0, 1.5, false},
    {1.0, 1.0, 1.0, false}, {1.0, 1.0, 0.0, false},
};

TEST(SchematicSwitchOnTest, LimitsDecide) {
  for (const LimitCase& c : kLimitCases) {
    EXPECT_EQ(SchematicSwitchOn(c.first, c.second, c.x), c.on)
        << c.first << " " << c.second << " " << c.x;
  }
}

using SchematicSwitchTest = AnalogCircuitTest;

TEST_F(SchematicSwitchTest, TimeSwitchUsesThePresentTime) {
  AddVoltageSource(1, 0, 1.0);
  SwitchDevice& sw = Add<SwitchDevice>(kSwitchList);
  sw.plusNode = 1;
  sw.controlKind = kSwitchByTime;
  sw.firstLimit = 1e-3;
  sw.secondLimit = 2e-3;
  sw.onConductance = 1.0;
  sw.offConductance = 1e-9;
  ASSERT_EQ(Build(1), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_EQ(sw.state, kSwitchOff);
  // Entry 2 is the source's branch current, here -1 V x 1e-9.
  EXPECT_NEAR(state.solution[2], -1e-9, 1e-15);
  state.time = 1.5e-3;
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_EQ(sw.state, kSwitchOn);
  EXPECT_NEAR(state.solution[2], -1.0, 1e-9);
  EXPECT_DOUBLE_EQ(sw.resistance, 1.0);
}

}  // namespace

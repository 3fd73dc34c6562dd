#include "models/controlled_switch.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/error_codes.h"
#include "engine/non_convergence.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {

struct ThresholdCase {
  const char* name;
  double von, voff, x;
  int state;
};

// Exactly at VON the switch is on, exactly at VOFF it is off, in either orientation.
const ThresholdCase kThresholdCases[] = {
    {"AtVonIsOn", 1.0, 0.0, 1.0, kSwitchOn},
    {"AtVoffIsOff", 1.0, 0.0, 0.0, kSwitchOff},
    {"BeyondVonIsOn", 1.0, 0.0, 3.0, kSwitchOn},
    {"BetweenMovesSmoothly", 1.0, 0.0, 0.5, kSwitchBetween},
    {"ReversedAtVonIsOn", 0.0, 1.0, 0.0, kSwitchOn},
    {"ReversedAtVoffIsOff", 0.0, 1.0, 1.0, kSwitchOff},
    {"EqualThresholdsNeverBetween", 0.5, 0.5, 0.5, kSwitchOn},
};

class SwitchThresholds : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(SwitchThresholds, StateAtControlValue) {
  const ThresholdCase& c = GetParam();
  ControlledSwitch sw;
  sw.ron = 1.0;
  sw.roff = 1e6;
  sw.on = c.von;
  sw.off = c.voff;
  int state = 0;
  const double r = SwitchResistance(sw, c.x, state);
  EXPECT_EQ(state, c.state);
  // Half way the resistance is the geometric mean of RON and ROFF.
  const double expected = state == kSwitchOn ? 1.0 : (state == kSwitchOff ? 1e6 : 1e3);
  EXPECT_NEAR(r, expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, SwitchThresholds, ::testing::ValuesIn(kThresholdCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ControlledSwitchTest = AnalogCircuitTest;

TEST_F(ControlledSwitchTest, VoltageSwitchClosesADivider) {
  AddVoltageSource(1, 0, 10.0);
  AddVoltageSource(3, 0, 5.0);  // the control
  AddResistor(1, 2, 1000.0);
  ControlledSwitch& sw = Add<ControlledSwitch>(kVoltageSwitchList);
  sw.plusNode = 2;
  sw.controlPlus = 3;
  sw.on = 2.0;
  sw.off = 1.0;
  sw.ron = 1000.0;
  ASSERT_EQ(Build(3), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_EQ(sw.state, kSwitchOn);
  EXPECT_NEAR(V(2), 5.0, 1e-8);
}

// A switch that opens when it is closed and closes when it is open never settles: each load
// records it, and the iteration gives up at its limit.
TEST_F(ControlledSwitchTest, SwitchThatKeepsTogglingFailsToConverge) {
  ControlledSwitch& sw = AddSelfTogglingSwitchCircuit();
  ASSERT_EQ(Build(2), kOk);
  EXPECT_EQ(OperatingPoint(), kErrorFailedToConverge);
  EXPECT_EQ(state.rejectFlag, 1);
  ASSERT_EQ(state.nonConvergenceEntries, 1);
  EXPECT_EQ(state.nonConvergence[0].code, kNonConvergenceSwitch);
  EXPECT_EQ(state.nonConvergence[0].device, &sw);
}

}  // namespace

namespace {

using CurrentSwitchTest = AnalogCircuitTest;

// A W switch controlled by the current of a voltage source: 2 mA through the source closes it.
TEST_F(CurrentSwitchTest, ControlledByASourceCurrent) {
  TimeSource& sense = AddVoltageSource(1, 0, 2.0);
  AddResistor(1, 0, 1000.0);
  AddVoltageSource(2, 0, 1.0);
  ControlledSwitch& sw = Add<ControlledSwitch>(kCurrentSwitchList);
  sw.plusNode = 2;
  sw.minusNode = 3;
  sw.on = -1e-3;  // the sense branch carries -2 mA (out of its plus terminal)
  sw.off = 0.0;
  sw.ron = 1000.0;
  AddResistor(3, 0, 1000.0);
  ASSERT_EQ(Build(3), kOk);
  sw.controlBranch = sense.branchRow;
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_EQ(sw.state, kSwitchOn);
  EXPECT_NEAR(V(3), 0.5, 1e-8);
}

}  // namespace

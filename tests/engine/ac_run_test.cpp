/*
 * Tests the stepping of AC frequencies and the reading of the limits texts that set it up. The
 * stepper tests fill the settings directly and alternate NextAcFrequency with AcceptAcPoint,
 * because the answer to each point decides whether the stepper moves on or tries again closer. The
 * limits tests send texts through ReadAcFrequencyRange and check either the settings that come out
 * or the message reported. Their fixture keeps one run, one set of inputs and one message sink for
 * a whole test, so the reads in a table share state.
 */
#include "engine/ac_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "engine/analysis_limits.h"
#include "engine/recording_run_status.h"
#include "engine/run_inputs.h"
#include "engine/run_control.h"
#include "engine/run_context.h"

namespace {

std::vector<double> Frequencies(const AcSettings& settings) {
  AcFrequencySteps steps;
  steps.SetUpAcStepping(settings);
  std::vector<double> out;
  double f = 0.0;
  // The cap turns a stepper that never finishes into a wrong point count instead of a hanging
  // test.
  while (out.size() < 100000 && steps.NextAcFrequency(f)) {
    out.push_back(f);
    steps.AcceptAcPoint(false, 0.0, 0.0);
  }
  return out;
}

// The high frequency comes before the low one, as in texts like "3k,1k". The list and maxChange
// stay at their defaults, and tests that depend on them set them afterwards.
AcSettings Settings(uint32_t method, double high, double low, int points) {
  AcSettings s;
  s.method = method;
  s.high = high;
  s.low = low;
  s.points = points;
  return s;
}

TEST(AcFrequencyStepsTest, LinearAndLogLandOnEveryPointAndEndExactlyOnTheHighFrequency) {
  struct Case {
    uint32_t method;
    double high, low;
    int points;
    std::vector<double> expected;
  };
  // The point count includes both ends: three linear points from 1000 to 3000 are (3000 - 1000) /
  // 2 = 1000 apart, and three log points from 10 to 1000 differ by a factor of (1000 / 10)^(1/2) =
  // 10. Steps of 0.1 have no exact binary form, so that row would show an end point lost or
  // repeated through rounding.
  const Case cases[] = {
      {kAcStepLinear, 3e3, 1e3, 3, {1e3, 2e3, 3e3}},
      {kAcStepLog, 1e3, 10.0, 3, {10.0, 100.0, 1e3}},
      {kAcStepLinear, 1.0, 0.0, 11, {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
      {kAcStepLog, 1e6, 1.0, 7, {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6}},
      // Equal ends: one point, whatever the count.
      {kAcStepLinear, 5e3, 5e3, 4, {5e3}},
      {kAcStepLog, 5e3, 5e3, 4, {5e3}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = Frequencies(Settings(c.method, c.high, c.low, c.points));
    ASSERT_EQ(got.size(), c.expected.size()) << c.method << " " << c.high;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9 * c.high) << i;
    // Inner points may carry rounding, but the last one must equal the high frequency to the bit.
    EXPECT_EQ(got.back(), c.high);
  }
}

TEST(AcFrequencyStepsTest, ListRunsInTheOrderGiven) {
  AcSettings s = Settings(kAcStepList, 0.0, 0.0, 3);
  // The values go down and then up while high and low are both 0, so sorting the list or limiting
  // it to the range would fail here.
  s.list = {300.0, 10.0, 2e3};
  EXPECT_EQ(Frequencies(s), (std::vector<double>{300.0, 10.0, 2e3}));
}

TEST(AcFrequencyStepsTest, AutoDoublesOnAFlatResponseAndHalvesAtASharpTurn) {
  AcSettings s = Settings(kAcStepAuto, 1e6, 0.0, 1);
  s.maxChange = 0.01;
  AcFrequencySteps steps;
  steps.SetUpAcStepping(s);
  double f = 0.0;
  ASSERT_TRUE(steps.NextAcFrequency(f));
  EXPECT_EQ(f, 0.0);
  const double first = steps.AutoStep();
  // The first step is maxChange times the range: 0.01 * 1e6 = 10 kHz.
  EXPECT_DOUBLE_EQ(first, 0.01 * 1e6);
  EXPECT_TRUE(steps.AcceptAcPoint(false, 0.0, 0.0));
  double previous = f;
  for (int i = 1; i <= 4; ++i) {
    ASSERT_TRUE(steps.NextAcFrequency(f));
    // The gaps are 10, 20, 40 and 80 kHz: the first step is taken as it stands and each later one
    // is doubled, as y stays at 0.5.
    EXPECT_DOUBLE_EQ(f - previous, first * std::pow(2.0, i - 1)) << i;
    EXPECT_TRUE(steps.AcceptAcPoint(true, 0.1 * i, 0.5));
    previous = f;
  }
  // A jump of the whole plot height at a steep angle is computed again with half the step.
  const double step = steps.AutoStep();
  ASSERT_TRUE(steps.NextAcFrequency(f));
  EXPECT_FALSE(steps.AcceptAcPoint(true, 0.5, 0.5 + 0.9));
  EXPECT_DOUBLE_EQ(steps.AutoStep(), 0.5 * step);
  ASSERT_TRUE(steps.NextAcFrequency(f));
  // The retry is measured from the last accepted frequency, not from the refused one, which is why
  // previous is left alone after the refusal.
  EXPECT_DOUBLE_EQ(f, previous + 0.5 * step);
}

TEST(AcFrequencyStepsTest, AutoHalvesAtMostTwentyTimesInARow) {
  AcSettings s = Settings(kAcStepAuto, 1e6, 1.0, 1);
  s.maxChange = 0.01;
  AcFrequencySteps steps;
  steps.SetUpAcStepping(s);
  double f = 0.0;
  double y = 0.0;
  // Two accepted points after the first before a turn may cut the step.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(steps.NextAcFrequency(f));
    ASSERT_TRUE(steps.AcceptAcPoint(true, 0.01 * i, y));
  }
  // Each try offers the same full-height jump, so only the limit on halvings can end the refusals:
  // the try after the twentieth is accepted although the curve is no flatter. Without that limit a
  // true step in the response would shrink the step without end.
  int rejected = 0;
  while (steps.NextAcFrequency(f) && !steps.AcceptAcPoint(true, 0.5, 1.0)) ++rejected;
  EXPECT_EQ(rejected, 20);
}

class AcLimitsTest : public ::testing::Test {
 protected:
  // The sink and status go in after the resets, so that these cannot undo them. Both are members
  // of the fixture, so TearDown must detach them before they are destroyed, or the program-wide
  // pointers would outlive them.
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink;
    SetRunStatus(&status);
  }
  void TearDown() override {
    SetRunStatus(nullptr);
    ResetMessageRoutes();
    ResetProgramState();
  }
  int Read(uint32_t method, const char* range, const char* points, AcSettings& settings) {
    // A run with this flag set reads its limits as 0, so an error from one table row would spoil
    // the next without this reset.
    run.control.fatalError = 0;
    inputs.options = method;
    inputs.limits[kAcFrequencyRange] = range;
    inputs.limits[kAcPoints] = points;
    return ReadAcFrequencyRange(run, inputs, settings);
  }
  RecordingMessageSink sink;
  RecordingRunStatus status;
  RunContext run;
  RunInputs inputs;
};

TEST_F(AcLimitsTest, RangesAndPointCountsAsARunUsesThem) {
  struct Case {
    uint32_t method;
    const char* range;
    const char* points;
    double high, low;
    int count;
    uint32_t used;
  };
  // A count of 0 takes a default that depends on the method, 51 for linear and 10 for log. A
  // single value sets both ends to 2000 and cuts the count of 10 to 1.
  const Case cases[] = {
      {kAcStepLinear, "3k,1k", "3", 3e3, 1e3, 3, kAcStepLinear},
      {kAcStepLinear, "3k,1k", "0", 3e3, 1e3, 51, kAcStepLinear},
      {kAcStepLog, "1MEG,10", "0", 1e6, 10.0, 10, kAcStepLog},
      {kAcStepLog, "1MEG,10", "61", 1e6, 10.0, 61, kAcStepLog},
      // One value: that frequency alone, by the Auto method.
      {kAcStepLog, "2k", "10", 2e3, 2e3, 1, kAcStepAuto},
  };
  for (const Case& c : cases) {
    AcSettings s;
    ASSERT_EQ(Read(c.method, c.range, c.points, s), kOk) << c.range;
    EXPECT_EQ(s.high, c.high);
    EXPECT_EQ(s.low, c.low);
    EXPECT_EQ(s.points, c.count);
    EXPECT_EQ(s.method, c.used);
  }
  EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(AcLimitsTest, RangesThatCannotBeSteppedAreReportedNeverDivided) {
  struct Case {
    uint32_t method;
    const char* range;
    const char* points;
    const char* shown;
  };
  // The refused ranges would break the step formulas: a log ratio of 1000 / 0, or a linear step
  // divided by 1 - 1 = 0 intervals. In "1k,10k" the second value is the low frequency, so it lies
  // above the high one.
  const Case cases[] = {
      {kAcStepLog, "1k,0", "10", "non-zero when using log stepping"},
      {kAcStepLinear, "1k,10k", "10", "below its low frequency"},
      {kAcStepLog, "1k,10k", "10", "below its low frequency"},
      {kAcStepLinear, "10k,1k", "1", "Number of Points of 1"},
      // A list item that is no number.
      {kAcStepList, "1k,2k)", "1", ""},
  };
  for (const Case& c : cases) {
    // The sink still holds the messages of earlier rows, so this row's first message is the one at
    // this index.
    const size_t before = sink.Messages().size();
    AcSettings s;
    EXPECT_EQ(Read(c.method, c.range, c.points, s), kErrorReported) << c.range;
    ASSERT_GT(sink.Messages().size(), before) << c.range;
    EXPECT_NE(sink.Messages()[before].text.find(c.shown), std::string::npos) << sink.Messages()[before].text;
  }
}

TEST_F(AcLimitsTest, AListTakesEveryValueInOrder) {
  AcSettings s;
  ASSERT_EQ(Read(kAcStepList, "1k, 20, 3MEG", "", s), kOk);
  EXPECT_EQ(s.list, (std::vector<double>{1e3, 20.0, 3e6}));
  EXPECT_EQ(s.high, 3e6);
  // The low frequency is the smallest value, here the middle item, while the list itself keeps its
  // order.
  EXPECT_EQ(s.low, 20.0);
}

}  // namespace

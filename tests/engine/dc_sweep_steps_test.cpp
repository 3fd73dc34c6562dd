/*
 * Checks the stepping of a single sweep variable on its own, with no circuit and no run. The
 * helper Values walks the sequence a sweep depends on: SetupSweepStep settles the step,
 * PrepareSweepStep checks it before the run, InitSweepValue sets the start, and
 * StepToNextSweepValue is then called until it returns false. Other tests call the setup, counting
 * and normalising functions directly to pin down default steps, error numbers and signs.
 */
#include "engine/dc_sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "engine/analysis_limits.h"

namespace {

// The arguments come in the order of a range text, end before start: Variable(kDcSweepLinear, 10,
// 0, 1) runs up from 0 to 10.
DcSweepVariable Variable(int method, double end, double start, double step) {
  DcSweepVariable v;
  v.method = method;
  v.end = end;
  v.start = start;
  v.nominalStep = step;
  return v;
}

// Every value the sweep takes, as a run takes them (at most `limit`).
std::vector<double> Values(DcSweepVariable v, bool first_variable = true, size_t limit = 100000) {
  std::vector<double> values;
  // A refused setup gives an empty vector, so a caller's size check fails instead of the stepping
  // running on bad limits.
  if (SetupSweepStep(v, first_variable) != kOk || PrepareSweepStep(v) != kOk) return values;
  InitSweepValue(v);
  // `done` is the number of values already taken; the call with 0 yields the start itself. The
  // limit is tested first, so a sweep that is cut short takes no extra step.
  for (int done = 0; values.size() < limit && StepToNextSweepValue(v, done); ++done) values.push_back(v.value);
  return values;
}

TEST(DcSweepStepsTest, LinearAndLogSweepsRunFromTheStartTowardsTheEnd) {
  struct Case {
    const char* what;
    DcSweepVariable variable;
    std::vector<double> values;
  };
  // In "10,0,3" the step after 9 would reach 12 and is cut to 10, so the end is a point even off
  // the grid. In the last case 1e20 + 1 equals 1e20 in a double, and the sweep must stop after one
  // point rather than repeat it.
  const Case cases[] = {
      {"10,0,1", Variable(kDcSweepLinear, 10, 0, 1), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"0,10,1 runs down", Variable(kDcSweepLinear, 0, 10, 1), {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {"a negative step points the right way", Variable(kDcSweepLinear, 10, 0, -2.5), {0, 2.5, 5, 7.5, 10}},
      {"the last step is cut at the end", Variable(kDcSweepLinear, 10, 0, 3), {0, 3, 6, 9, 10}},
      {"a step past the range", Variable(kDcSweepLinear, 10, 0, 100), {0, 10}},
      {"equal ends give one point", Variable(kDcSweepLinear, 5, 5, 1), {5}},
      {"equal ends with step 0", Variable(kDcSweepLinear, 5, 5, 0), {5}},
      {"Log 1000,1,10", Variable(kDcSweepLogarithmic, 1000, 1, 10), {1, 10, 100, 1000}},
      {"Log runs down", Variable(kDcSweepLogarithmic, 1, 1000, 10), {1000, 100, 10, 1}},
      {"a ratio below 1 is taken as its inverse", Variable(kDcSweepLogarithmic, 1000, 1, 0.1), {1, 10, 100, 1000}},
      {"negative Log ranges", Variable(kDcSweepLogarithmic, -100, -1, 10), {-1, -10, -100}},
      {"Log with equal ends", Variable(kDcSweepLogarithmic, 7, 7, 10), {7}},
      {"a step too small to move the value", Variable(kDcSweepLinear, 2e20, 1e20, 1), {1e20}},
  };
  for (const Case& c : cases) {
    const std::vector<double> values = Values(c.variable);
    ASSERT_EQ(values.size(), c.values.size()) << c.what;
    // The tolerance is relative, so an expected 0 must be met exactly, as at the end of the sweep
    // from 10 down to 0.
    for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 1e-9 * std::fabs(c.values[i])) << c.what << " " << i;
  }
}

TEST(DcSweepStepsTest, AZeroStepTakesTheDefaultOfEachVariable) {
  // Variable 1: 2% of the range (51 points); variable 2: 10% (11 points); Log: ten ratios.
  EXPECT_EQ(Values(Variable(kDcSweepLinear, 10, 0, 0), true).size(), 51u);
  EXPECT_EQ(Values(Variable(kDcSweepLinear, 10, 0, 0), false).size(), 11u);
  const std::vector<double> log = Values(Variable(kDcSweepLogarithmic, 1000, 1, 0));
  ASSERT_EQ(log.size(), 11u);
  // Ten equal ratios span 1 to 1000, so each is 1000^(1/10), about 1.995.
  EXPECT_NEAR(log[1], std::pow(1000.0, 0.1), 1e-12);
  EXPECT_NEAR(log.back(), 1000.0, 1e-9);
  DcSweepVariable v = Variable(kDcSweepLinear, 10, 0, 0);
  ASSERT_EQ(SetupSweepStep(v, true), kOk);
  CountSweepPoints(v);
  EXPECT_EQ(v.count, 51);
}

TEST(DcSweepStepsTest, AListTakesItsValuesInOrderAndAutoStartsSmall) {
  DcSweepVariable list = Variable(kDcSweepList, 0, 0, 0);
  // The count is set by hand because no range text is evaluated here. The repeated 2 must stay a
  // point of its own.
  list.list = {3, 1, 2, 2};
  list.count = 4;
  EXPECT_EQ(Values(list), (std::vector<double>{3, 1, 2, 2}));
  // Without anything that adapts it, an automatic step stays at a hundredth of the nominal.
  const std::vector<double> automatic = Values(Variable(kDcSweepAuto, 1, 0, 0.5), true, 3);
  EXPECT_EQ(automatic, (std::vector<double>{0, 0.005, 0.01}));
}

TEST(DcSweepStepsTest, LogRangesAreCheckedWithTheirMessages) {
  struct Case {
    double end, start, step;
    int message;
  };
  // Either end at 0 gives 13587, ends of opposite sign 13585, and a ratio of 1 or a negative one
  // 13586; a ratio of 1 would never leave the start.
  for (const Case& c : {Case{10, 0, 2, 13587}, Case{0, 10, 2, 13587}, Case{10, -1, 2, 13585}, Case{10, 1, 1, 13586},
                        Case{10, 1, -2, 13586}, Case{10, 1, 2, kOk}}) {
    DcSweepVariable v = Variable(kDcSweepLogarithmic, c.end, c.start, c.step);
    EXPECT_EQ(SetupSweepStep(v, true), c.message) << c.end << "," << c.start << "," << c.step;
  }
  // A start of 0 is refused before a run even when the step check passed.
  DcSweepVariable zero = Variable(kDcSweepLogarithmic, 10, 0, 2);
  zero.nominalStep = 2;
  // SetupSweepStep is not called for this variable, so the refusal comes from PrepareSweepStep
  // alone.
  EXPECT_EQ(PrepareSweepStep(zero), 13587);
}

TEST(DcSweepStepsTest, StepsAreNormalisedToTheRange) {
  struct Case {
    double from, to, step;
    bool log;
    double normalised;
  };
  // Here the start comes first, unlike in Variable. A linear step takes the direction's sign and
  // is held to the range: -30 over 0 to 10 becomes 10. A log ratio is inverted for a falling range
  // and held to to/from, so 10 over 1 to 5 becomes 5; a negative ratio comes back unchanged.
  for (const Case& c : {Case{0, 10, 3, false, 3}, Case{10, 0, 3, false, -3}, Case{0, 10, -30, false, 10},
                        Case{1, 1000, 10, true, 10}, Case{1000, 1, 10, true, 0.1}, Case{1, 5, 10, true, 5},
                        Case{1, 1000, -1, true, -1}}) {
    EXPECT_NEAR(NormalizeStepValue(c.from, c.to, c.step, c.log), c.normalised, 1e-12)
        << c.from << " " << c.to << " " << c.step << " " << c.log;
  }
}

}  // namespace

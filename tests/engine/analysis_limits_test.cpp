/*
 * Checks how limits texts become numbers, from single expressions to whole fields with their
 * defaults. The error flag belongs to a RunContext: one unreadable field makes that run read its
 * later limits as 0, while other runs and plain text evaluation are unaffected. The field test
 * binds inputs and results to its run first, so that the stop of plotting caused by an error shows
 * in the recorded results.
 */
#include "engine/analysis_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/current_run.h"
#include "engine/recording_run_results.h"
#include "engine/run_inputs.h"
#include "engine/run_control.h"
#include "engine/run_context.h"

namespace {

TEST(AnalysisLimits, ExpressionsGiveUpToThreeValues) {
  struct Case {
    const char* text;
    int parts;  // outputs asked: 1, 2 or 3
    double first, second, third;
    int count;
  };
  // Commas inside parentheses do not separate values: "max(1,2),3m" gives 2 and 0.003. The count
  // is of values actually written, not of positions: "10,,2" puts 0 in the second output and 2 in
  // the third, yet counts 2.
  const Case cases[] = {
      {"10,0,.5", 3, 10.0, 0.0, 0.5, 3},
      {"1u", 2, 1e-6, 0.0, 0.0, 1},
      {"2*PI", 1, 2 * std::numbers::pi, 0.0, 0.0, 1},
      {"max(1,2),3m", 2, 2.0, 3e-3, 0.0, 2},
      {"1E8,1Meg", 2, 1e8, 1e6, 0.0, 2},
      {"10,,2", 3, 10.0, 0.0, 2.0, 2},
  };
  for (const Case& c : cases) {
    const RunContext run;
    // Starting at -1 shows that an output asked for but absent from the text is set to 0, not left
    // as it was.
    double a = -1, b = -1, d = -1;
    int count = -1;
    ASSERT_EQ(EvaluateLimitsExpression(run, c.text, &a, c.parts > 1 ? &b : nullptr, c.parts > 2 ? &d : nullptr, &count), 0)
        << c.text;
    EXPECT_NEAR(a, c.first, 1e-12 * std::abs(c.first)) << c.text;
    if (c.parts > 1) {
      EXPECT_DOUBLE_EQ(b, c.second) << c.text;
    }
    if (c.parts > 2) {
      EXPECT_DOUBLE_EQ(d, c.third) << c.text;
    }
    EXPECT_EQ(count, c.count) << c.text;
  }
}

// A run that reported an error reads every limits text as 0; the text itself (what a SPICE
// statement is written from) keeps its values whatever run is current on the thread.
TEST(AnalysisLimits, OnlyTheRunThatReportedAnErrorReadsItsLimitsAsZero) {
  RunContext failed;
  failed.control.fatalError = 1;
  const ScopedRunContext current(failed);
  double a = -1, b = -1, d = -1;
  int count = -1;
  // The return value is 0 just as after a good reading; the zero outputs and the count of 0 make
  // the difference.
  EXPECT_EQ(EvaluateLimitsExpression(failed, "10,0,.5", &a, &b, &d, &count), 0);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(EvaluateLimitsText("10,0,.5", &a, &b, &d, &count), 0);
  EXPECT_EQ(a, 10.0);
  EXPECT_EQ(d, 0.5);
  EXPECT_EQ(count, 3);
}

TEST(AnalysisLimits, AnUnreadableFieldIsReportedOnceAndCountsFallBackToFive) {
  const RunContext other_run;
  RunContext run;
  const RunInputs inputs;
  RecordingRunResults results;
  const CurrentRunScope in_run(run, inputs, results);
  LimitsFieldTexts texts{};
  EXPECT_TRUE(FillDefaultLimitsFields(kKindTransient, texts));
  EXPECT_EQ(texts[kTransientTimeRange], "1u");
  EXPECT_EQ(texts[kTransientPoints], "51");
  // The first call filled the empty fields, so this one finds nothing to do and returns false.
  EXPECT_FALSE(FillDefaultLimitsFields(kKindTransient, texts));
  EXPECT_EQ(EvaluateLimitsCount(run, kKindTransient, texts, kTransientPoints), 51);
  texts[kTransientPoints] = "-3";
  // Falling back to 5 does not mark the run as failed; if it did, the bad time range below would
  // read as 0 and return 0 instead of an error.
  EXPECT_EQ(EvaluateLimitsCount(run, kKindTransient, texts, kTransientPoints), 5);
  texts[kTransientTimeRange] = "1u+";
  double tmax = 0, tmin = 0;
  EXPECT_NE(EvaluateLimitsField(run, kKindTransient, texts, kTransientTimeRange, &tmax, &tmin, nullptr, nullptr), 0);
  EXPECT_EQ(run.control.fatalError, 1);
  EXPECT_EQ(other_run.control.fatalError, 0);
  EXPECT_TRUE(results.PlottingStopped());
  // Later evaluations of the same run give 0 silently.
  texts[kTransientTimeRange] = "3";
  EXPECT_EQ(EvaluateLimitsField(run, kKindTransient, texts, kTransientTimeRange, &tmax, &tmin, nullptr, nullptr), 0);
  // The text now says 3, but fatalError is still 1 from the earlier field, so the run keeps
  // reading 0 until the flag is cleared.
  EXPECT_EQ(tmax, 0.0);
}

TEST(AnalysisLimits, KindsHaveTheirFieldsAndPointsField) {
  EXPECT_EQ(LimitsFieldTable(kKindTransient).size(), 4u);
  EXPECT_EQ(LimitsFieldTable(kKindAc).size(), 6u);
  EXPECT_EQ(LimitsFieldTable(kKindDc).size(), 7u);
  EXPECT_EQ(LimitsPointsField(kKindAc), 1);
  EXPECT_STREQ(LimitsFieldTable(kKindDc)[kDcVariable1Range].defaultText, "10,0,.5");
  EXPECT_EQ(LimitsDialogTemplate(kKindDc, false), 16067);
  EXPECT_EQ(LimitsDialogTemplate(kKindTransient, true), 16068);
  // The mode is packed into the options word: 2 shifted up by kLimitsStateVariablesShift must come
  // back as kStateVariablesLeave.
  EXPECT_EQ(StateVariablesMode(2u << kLimitsStateVariablesShift), kStateVariablesLeave);
}

}  // namespace

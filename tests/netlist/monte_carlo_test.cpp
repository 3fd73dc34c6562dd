/*
 * Checks Monte Carlo through the state kept in build_.monteCarlo: the table of Gauss values, the
 * run count, the compiled report expression and the values drawn around a nominal. A draw needs
 * two calls before it: CountAnalysisRuns settles the number of runs, then InitMonteCarlo makes the
 * state active and fills the table. After that MonteCarloValue turns a number from 0 to 1, stored
 * in the state or freshly drawn, into a value. The draws here use nominal 100 and tolerance 10, so
 * the expected results can be worked out by hand.
 */
#include "netlist/monte_carlo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/number_parse.h"
#include "core/random_generator.h"
#include "engine/run_control.h"
#include "engine/simulation_options.h"
#include "tests/netlist/model_statement_fixture.h"

namespace {

class MonteCarloTest : public ModelStatementTest {
 protected:
  void SetUp() override {
    ModelStatementTest::SetUp();
    ResetRunControl(run_);
    // Fixed so that the Gauss results can be written out: one sigma is 10 / 2.58, about 3.876, and
    // the furthest value lies 3 * 10 / 2.58, about 11.628, from the nominal.
    run_.options.SD = 2.58;
  }
  void TearDown() override {
    ResetRunControl(run_);
    ModelStatementTest::TearDown();
  }

  // Monte Carlo on for `runs` runs with the distribution, activated as the first temperature does.
  void Activate(uint32_t distribution, int runs = 5) {
    options_.options = kMonteCarloOn | distribution;
    options_.runs = std::to_string(runs);
    // A failed ASSERT in this helper returns from the helper alone; the calling test still goes
    // on.
    ASSERT_EQ(CountAnalysisRuns(build_.monteCarlo, run_, options_, 0, false, false, 1, nullptr), kOk);
    ASSERT_EQ(InitMonteCarlo(build_.monteCarlo, options_, false, true, nullptr), kOk);
    ASSERT_TRUE(build_.monteCarlo.active);
  }

  // Both calls in Activate may change these: the count writes a corrected number back to the runs
  // text, and the initialisation can clear the Monte Carlo bit.
  MonteCarloOptions options_;
};

TEST_F(MonteCarloTest, GaussTableHoldsTheNormalDensityFromMinusThreeToThree) {
  ASSERT_EQ(BuildGaussTable(build_.monteCarlo), kOk);
  const std::vector<double>& table = build_.monteCarlo.gaussTable;
  ASSERT_EQ(table.size(), static_cast<size_t>(kGaussTableLimit));
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
  // The stored values carry an offset of 10, so z = -3 is held as 7; the offset comes off before
  // the comparison.
  const auto copies_near = [&](double z) {
    return std::count_if(table.begin(), table.end(), [&](double s) { return std::fabs(s - 10 - z) < 0.01; });
  };
  // A value is repeated according to its density. At z = 3 the density is about 1/90 of that at 0,
  // which against 48 copies gives about half a copy; one is still held, so both ends can be drawn.
  EXPECT_EQ(copies_near(0.0), 48);
  EXPECT_EQ(copies_near(-3.0), 1);
  EXPECT_EQ(copies_near(3.0), 1);
  EXPECT_NEAR(table.front(), 7.0, 1e-9);
  EXPECT_NEAR(table.back(), 13.0, 1e-9);
  // Built twice, the table is the same (it starts again from empty).
  const std::vector<double> first = table;
  ASSERT_EQ(BuildGaussTable(build_.monteCarlo), kOk);
  EXPECT_EQ(build_.monteCarlo.gaussTable, first);
}

TEST_F(MonteCarloTest, EachDistributionDrawsFromTheRunsNumbers) {
  Activate(kMonteCarloUniform);
  MonteCarloState& state = build_.monteCarlo;
  struct Case {
    int distribution;
    double u;
    double expected;
  };
  // Uniform maps u to 90 + 20 * u, so 0.75 gives 105. Worst case takes the upper end up to and
  // including 0.5, and 0.7 gives the lower one.
  const Case cases[] = {
      {kMonteCarloUniform, 0.0, 90.0},    {kMonteCarloUniform, 1.0, 110.0},  {kMonteCarloUniform, 0.75, 105.0},
      {kMonteCarloWorstCase, 0.7, 90.0},  {kMonteCarloWorstCase, 0.5, 110.0}, {kMonteCarloWorstCase, 0.0, 110.0},
      // Gauss: the first and last stored values are z = -3 and 3; the tolerance is SD sigmas.
      {kMonteCarloGauss, 0.0, 100.0 - 3 * 10 / 2.58}, {kMonteCarloGauss, 1.0, 100.0 + 3 * 10 / 2.58},
      // Distribution 0 takes the analysis's (Uniform here).
      {0, 1.0, 110.0},
  };
  for (const Case& c : cases) {
    // Both arrays get the same number at entry 4, so either value of the last argument must give
    // the same result.
    state.lot[4] = c.u;
    state.dev[4] = c.u;
    // The neighbouring lot entry differs unless u is 0.5, so a read one place off would show.
    state.lot[5] = 1 - c.u;
    EXPECT_NEAR(MonteCarloValue(build_.monteCarlo, run_.options.SD, 100, 10, c.distribution, 4, false), c.expected, 1e-9)
        << c.distribution << " " << c.u;
    EXPECT_NEAR(MonteCarloValue(build_.monteCarlo, run_.options.SD, 100, 10, c.distribution, 4, true), c.expected, 1e-9)
        << c.distribution << " " << c.u;
  }
}

TEST_F(MonteCarloTest, FreshValuesStayWithinTheirBoundsAndRepeatWithTheSeed) {
  Activate(kMonteCarloGauss);
  const double gauss_bound = 3 * 10 / 2.58 + 1e-9;
  const auto draw = [this](int distribution) {
    std::vector<double> values;
    for (int i = 0; i < 2000; ++i) {
      // Index -1 reads no stored entry: the number comes from the random generator, which is why
      // the seed decides the result.
      values.push_back(MonteCarloValue(build_.monteCarlo, run_.options.SD, 100, 10, distribution, -1, false));
    }
    return values;
  };
  for (const int distribution : {kMonteCarloGauss, kMonteCarloUniform, kMonteCarloWorstCase}) {
    SeedRandom(1234);
    const std::vector<double> values = draw(distribution);
    // Seeding again restarts the sequence, so the second 2000 values must equal the first exactly,
    // without a tolerance.
    SeedRandom(1234);
    EXPECT_EQ(draw(distribution), values) << distribution;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    if (distribution == kMonteCarloGauss) {
      EXPECT_GE(*low, 100 - gauss_bound);
      EXPECT_LE(*high, 100 + gauss_bound);
      // Most values lie within one sigma (10 / 2.58).
      const auto inside = std::count_if(values.begin(), values.end(), [](double v) { return std::fabs(v - 100) < 3.876; });
      // About 68% of a normal distribution, some 1365 of 2000, lies within one sigma; 1200 leaves
      // room for chance.
      EXPECT_GT(inside, 1200);
    } else if (distribution == kMonteCarloUniform) {
      EXPECT_GE(*low, 90.0);
      EXPECT_LE(*high, 110.0);
      // The lowest 0.5 of a range 20 wide should receive about 50 of the 2000 draws, so both ends
      // must be approached.
      EXPECT_LT(*low, 90.5);
      EXPECT_GT(*high, 109.5);
    } else {
      EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](double v) { return v == 90.0 || v == 110.0; }));
      EXPECT_EQ(*low, 90.0);
      EXPECT_EQ(*high, 110.0);
    }
  }
}

TEST_F(MonteCarloTest, RunCountFollowsTheOptionsAndWritesTheLimitBack) {
  struct Case {
    uint32_t options;
    const char* runs;
    bool probe;
    bool stepping;
    int expected;
    const char* text_after;
  };
  // A count outside 1 to 30000 is brought to the nearer limit and the text is rewritten: "45000"
  // becomes "30000". Text that is no number counts as 1. When Monte Carlo is off, probing or
  // stepping, the text stays as it was.
  const Case cases[] = {
      {kMonteCarloOn | kMonteCarloGauss, "10", false, false, 10, "10"},
      {kMonteCarloOn | kMonteCarloGauss, "0", false, false, 1, "1"},
      {kMonteCarloOn | kMonteCarloGauss, "many", false, false, 1, "1"},
      {kMonteCarloOn | kMonteCarloGauss, "-4", false, false, 1, "1"},
      {kMonteCarloOn | kMonteCarloGauss, "30000", false, false, 30000, "30000"},
      {kMonteCarloOn | kMonteCarloGauss, "45000", false, false, 30000, "30000"},
      {kMonteCarloGauss, "10", false, false, 1, "10"},                    // off
      {kMonteCarloOn | kMonteCarloGauss, "10", true, false, 1, "10"},     // probe mode
      {kMonteCarloOn | kMonteCarloGauss, "10", false, true, 7, "10"},     // stepping's count stays
  };
  for (const Case& c : cases) {
    // Made anew for each case, because the call may rewrite the runs text.
    MonteCarloOptions options{c.options, c.runs, ""};
    EXPECT_EQ(CountAnalysisRuns(build_.monteCarlo, run_, options, 0, c.probe, c.stepping, 7, nullptr), kOk) << c.runs;
    EXPECT_EQ(build_.monteCarlo.runCount, c.expected) << c.runs;
    EXPECT_EQ(options.runs, c.text_after) << c.runs;
  }
  // Correcting a count is silent: no case above shows a message.
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(MonteCarloTest, ReportWhenIsCompiledForTheRunningKind) {
  MonteCarloOptions options{kMonteCarloOn | kMonteCarloGauss, "5", "2 > - -1"};
  ASSERT_EQ(CountAnalysisRuns(build_.monteCarlo, run_, options, 1, false, false, 1, nullptr), kOk);
  EXPECT_FALSE(build_.monteCarlo.reportWhen.ops.empty());
  EXPECT_EQ(run_.control.fatalError, 0);
  EXPECT_TRUE(sink_.Messages().empty());
  // Freed here so that the empty expression expected at the end cannot be confused with this
  // compiled one.
  FreeMonteCarloReportExpr(build_.monteCarlo);
  EXPECT_TRUE(build_.monteCarlo.reportWhen.ops.empty());

  // With one run the expression is not needed and not compiled.
  options.reportWhen = "2 >";
  options.runs = "1";
  EXPECT_EQ(CountAnalysisRuns(build_.monteCarlo, run_, options, 1, false, false, 1, nullptr), kOk);
  EXPECT_TRUE(sink_.Messages().empty());

  options.runs = "5";
  // The same incomplete text that one run ignored is now compiled. It fails with a single message,
  // sets the fatal error and leaves no operations behind.
  EXPECT_EQ(CountAnalysisRuns(build_.monteCarlo, run_, options, 1, false, false, 1, nullptr), kErrorReported);
  EXPECT_EQ(run_.control.fatalError, 1);
  EXPECT_EQ(sink_.Messages().size(), 1u);
  EXPECT_TRUE(build_.monteCarlo.reportWhen.ops.empty());
}

TEST_F(MonteCarloTest, SteppingSwitchesMonteCarloOffWithAWarning) {
  struct Case {
    uint32_t options;
    const char* runs;
    bool stepping;
    bool first_temperature;
    bool active;
    bool warned;
  };
  const Case cases[] = {
      {kMonteCarloOn | kMonteCarloUniform, "5", false, true, true, false},
      {kMonteCarloOn | kMonteCarloUniform, "5", true, true, false, true},
      {kMonteCarloOn | kMonteCarloUniform, "5", true, false, false, false},  // warned at the first only
      {kMonteCarloOn | kMonteCarloUniform, "1", true, true, false, false},   // one run: nothing to warn of
      {kMonteCarloUniform, "5", false, true, false, false},
  };
  for (const Case& c : cases) {
    MonteCarloOptions options{c.options, c.runs, ""};
    // CountAnalysisRuns is not called in this test, so the run count is set by hand from the same
    // text.
    build_.monteCarlo.runCount = ParseInt(c.runs);
    // Messages pile up over the cases, so each case looks at the increase.
    const size_t before = sink_.Messages().size();
    EXPECT_EQ(InitMonteCarlo(build_.monteCarlo, options, c.stepping, c.first_temperature, nullptr), kOk);
    EXPECT_EQ(build_.monteCarlo.active, c.active) << c.runs << c.stepping;
    EXPECT_EQ(sink_.Messages().size() - before, c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(sink_.Messages().back().message_id, kErrorMonteCarloOffWhileStepping);
      EXPECT_EQ(sink_.Messages().back().caption_kind, "Warning");
      // The bit is cleared in the caller's options, so Monte Carlo also stays off for whatever
      // reads them next.
      EXPECT_EQ(options.options & kMonteCarloOn, 0u);
    }
    EXPECT_EQ(build_.monteCarlo.gaussTable.size(), c.active ? static_cast<size_t>(kGaussTableLimit) : 0u);
    // Each case must start without a table, or an inactive one could find the table of the case
    // before.
    FreeMonteCarloTable(build_.monteCarlo);
  }
}

TEST_F(MonteCarloTest, AWordWithoutDistributionDrawsGauss) {
  options_.options = kMonteCarloOn;
  options_.runs = "3";
  ASSERT_EQ(CountAnalysisRuns(build_.monteCarlo, run_, options_, 0, false, false, 1, nullptr), kOk);
  ASSERT_EQ(InitMonteCarlo(build_.monteCarlo, options_, false, true, nullptr), kOk);
  // Neither the options nor the draw names a distribution, so Gauss applies; 1.0 picks the last
  // table value, z = 3, giving about 111.628.
  build_.monteCarlo.lot[0] = 1.0;
  EXPECT_NEAR(MonteCarloValue(build_.monteCarlo, run_.options.SD, 100, 10, 0, 0, false), 100 + 3 * 10 / 2.58, 1e-9);
}

}  // namespace

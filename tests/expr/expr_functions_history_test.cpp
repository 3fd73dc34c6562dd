#include "expr/expr_functions_history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/last_error.h"
#include "core/program_state.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_functions.h"
#include "tests/expr/expr_test_support.h"

namespace {

// One analysis run over an expression, point by point, as the runs and the plot view drive it:
// a reset at the first point, the evaluation, and a commit after each accepted point.
class HistoryRun {
 public:
  HistoryRun(const std::string& text, int kind) : kind_(kind) {
    const uint32_t mask = (kind == 1 ? kExprInAc : kExprInTransient) | kExprInPlotLimits;
    EXPECT_EQ(CompileQuietly(text, expr_, mask), kOk) << text << ": " << LastErrorText();
    ThreadExprContext().values.runningAnalysisKind = kind;
  }

  // The value at the next accepted point with X = x; `repeats` extra evaluations at the point
  // (Newton iterations) must not change it.
  double At(double x, int repeats = 0) {
    (kind_ == 1 ? ThreadExprContext().values.frequency : ThreadExprContext().values.time) = x;
    if (first_) UpdateExpressionHistory(expr_, kHistoryReset);
    first_ = false;
    Complex value;
    for (int i = 0; i <= repeats; ++i) EXPECT_EQ(EvaluateExpression(expr_, &value), kOk);
    UpdateExpressionHistory(expr_, kHistoryCommit);
    return value.re;
  }

  void Restart() { first_ = true; }

 private:
  CRPNHeader expr_;
  int kind_;
  bool first_ = true;
};

class ExprHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallExprFunctionHooks();
    ResetProgramState();
    ThreadExprContext().values.tMin = 0;
    ThreadExprContext().values.tMax = 1;
    ThreadExprContext().values.fMin = 100;
    ThreadExprContext().values.fMax = 10000;
  }
  void TearDown() override { ResetProgramState(); }
};

TEST_F(ExprHistoryTest, IntegralsAndMeansFollowTheAcceptedPoints) {
  struct Case {
    const char* text;
    std::vector<double> times;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"SUM(1, T)", {0, 0.1, 0.25, 0.7}, {0, 0.1, 0.25, 0.7}},
      {"SDT(2)", {0, 0.1, 0.25}, {0, 0.2, 0.5}},
      {"AVG(3)", {0, 1e-3, 2e-3, 0.5}, {0, 3, 3, 3}},
      {"RMS(-2)", {0, 1e-3, 0.5}, {0, 2, 2}},
      {"RMS(T)", {0, 0.5, 1}, {0, 0.5, std::sqrt(0.625)}},
      // A start inside the run: the first point past it covers only the start to X.
      {"AVG(3, 0.15)", {0, 0.1, 0.2, 0.3}, {0, 0, 3, 3}},
      {"SUM(T, T, 0.15)", {0, 0.1, 0.2}, {0, 0, 0.015}},
      {"DEL(T*T)", {0.5, 1}, {0.25 - 1, 0.75}},  // the first point differs from 1 + 0j
      {"DDT(T*T)", {0, 0.5, 1}, {1, 0.5, 1.5}},
  };
  for (const Case& c : cases) {
    HistoryRun run(c.text, 0);
    for (size_t i = 0; i < c.times.size(); ++i) {
      EXPECT_NEAR(run.At(c.times[i], 2), c.values[i], 1e-12) << c.text << " at " << c.times[i];
    }
  }
}

TEST_F(ExprHistoryTest, ANewRunStartsAgain) {
  HistoryRun run("SUM(1, T)", 0);
  run.At(0);
  EXPECT_NEAR(run.At(0.4), 0.4, 1e-12);
  run.Restart();
  EXPECT_EQ(run.At(0), 0);
  EXPECT_NEAR(run.At(0.1), 0.1, 1e-12);
}

TEST_F(ExprHistoryTest, PhaseStaysContinuousAcrossMinus180) {
  // The phase of e^(jF) is F radians; F here stands in for a phase that turns with frequency.
  HistoryRun run("PH(EXP(J*F))", 1);
  const double degree = std::numbers::pi / 180;
  EXPECT_NEAR(run.At(-179 * degree), -179, 1e-9);
  EXPECT_NEAR(run.At(179 * degree), -181, 1e-9);
  EXPECT_NEAR(run.At(170 * degree), -190, 1e-9);
  run.Restart();
  EXPECT_NEAR(run.At(179 * degree), 179, 1e-9);  // no unwrapping at the first point of a run
}

TEST_F(ExprHistoryTest, GroupDelayOfADelayLine) {
  HistoryRun run("GD(EXP(-J*2*PI*F*1m))", 1);
  run.At(100);
  for (double frequency = 200; frequency <= 3000; frequency += 100) {
    EXPECT_NEAR(run.At(frequency, 1), 1e-3, 1e-12) << frequency;
  }
}

TEST(GroupDelayValueTest, ImplausibleDelaysAreExtrapolated) {
  // Previous points: 1 ms at 100 Hz, 2 ms at 200 Hz.
  const GroupDelayHistory history{0, 200, 2e-3, 1e-3, 100, 2};
  struct Case {
    double phase;  // degrees at 300 Hz
    int points;
    double delay;
  };
  const Case cases[] = {
      {-1.08, 2, 3e-5},             // 30 us: below 0.2 of the previous delay and below it: kept
      {-72, 2, 2e-3},               // 2 ms: plausible
      {36, 2, 3e-3},                // negative: extrapolated to 3 ms
      {-540, 2, 3e-3},              // 15 ms, more than 5 times the previous: extrapolated
      {36, 1, -1e-3},               // the first points are taken as they come
  };
  for (const Case& c : cases) {
    GroupDelayHistory h = history;
    h.points = c.points;
    EXPECT_NEAR(GroupDelayValue(c.phase, 300, h), c.delay, 1e-12) << c.phase;
  }
  EXPECT_EQ(GroupDelayValue(10, 200, history), 1e-50);  // no frequency change
}

}  // namespace

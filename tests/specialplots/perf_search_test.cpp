/*
 * Checks the performance functions against small waveforms whose answers can be worked out by
 * hand, then the function table and the expression operations that run the same measurements.
 * Points are built for a shape, stored as a graph in an AnalysisData, and searched by a PerfSearch
 * whose view is set to that data. Evaluate returns a status and leaves the measured value and the
 * marked points in result, so the status has to be checked before the value means anything. The
 * last test takes another path: it binds the data as the stored waveform source and measures
 * through EvaluateExpression.
 */
#include "specialplots/perf_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "expr/expr_classes.h"
#include "expr/expr_compiler.h"
#include "expr/expr_evaluator.h"
#include "expr/expr_parse_request.h"
#include "expr/expr_opcodes.h"
#include "plots/analysis_data.h"
#include "plots/stored_waveform_binding.h"
#include "specialplots/perf_function_table.h"
#include "tests/specialplots/synthetic_waveforms.h"

namespace {

// A triangle of period 6 sampled at whole X: 0 1 2 3 2 1 0 1 2 3 ... 0 (19 points), crests at
// X = 3, 9, 15 and troughs at 6, 12 (the ends lack a neighbourhood).
PointList Triangle() {
  std::vector<double> y;
  // The remainder of i by 6 is the place within the period, and its distance from 3 is taken off
  // the crest height: i = 8 gives 2, distance 1, so Y = 2.
  for (int i = 0; i <= 18; ++i) y.push_back(3 - std::abs(i % 6 - 3));
  return SamplesOf(y);
}

// 0 until X = 5, rising linearly to 1 at X = 15, then 1 (X = 0..20).
PointList RampStep(bool falling) {
  std::vector<double> y;
  for (int i = 0; i <= 20; ++i) {
    // The 10 % and 90 % levels fall on samples: X = 6 gives 0.1 and X = 14 gives 0.9, hence the
    // expected time of 8. The falling form mirrors the same values and so takes 8 as well.
    const double v = std::clamp((i - 5) / 10.0, 0.0, 1.0);
    y.push_back(falling ? 1 - v : v);
  }
  return SamplesOf(y);
}

// Digital states with full strength: the letter's level code and the strength bits.
constexpr double S0 = 504, SR = 505, SF = 506, S1 = 507;
// A clock: low, rising for two samples, high, falling, low, rising, high twice, falling, low.
PointList DigitalClock() { return SamplesOf({S0, SR, SR, S1, SF, S0, SR, S1, S1, SF, S0}); }

enum WaveShape { kTriangle, kStepUp, kStepDown, kRamp, kEarlyMaximum, kPlateau, kFallOnce, kFallAndRise, kConstant,
             kLogSweep, kClock };

// Only the logarithmic sweep and the clock change the graph's flags; the other shapes keep the
// defaults of SyntheticGraph. Each shape has a single run, and a test that needs more adds them to
// runs.
SyntheticGraph MakeShape(WaveShape shape) {
  SyntheticGraph graph;
  switch (shape) {
    case kTriangle: graph.runs = {Triangle()}; break;
    case kStepUp: graph.runs = {RampStep(false)}; break;
    case kStepDown: graph.runs = {RampStep(true)}; break;
    case kRamp: graph.runs = {SamplesOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}; break;
    // The largest value is the third point; a smaller real crest follows at X = 6.
    case kEarlyMaximum: graph.runs = {SamplesOf({0, 1, 2, 1, 0, 0.5, 1, 0.5, 0, -1})}; break;
    // The equal samples at X = 3 and 4 leave no sample above both of its neighbours, so the crest
    // search has to fall back to the highest value.
    case kPlateau: graph.runs = {SamplesOf({0, 1, 2, 3, 3, 2, 1, 0})}; break;
    // Level 2 is crossed once, at X = 1.5, so nothing ends the pulse. The next shape crosses back
    // at 3.5, which gives its width of 2.
    case kFallOnce: graph.runs = {SamplesOf({3, 3, 1, 1, 1})}; break;
    case kFallAndRise: graph.runs = {SamplesOf({3, 3, 1, 1, 3, 3})}; break;
    case kConstant: graph.runs = {SamplesOf({0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1})}; break;
    case kLogSweep:
      // Level 0.5 lies halfway between the samples at 10 and 100. In decades that is 10 to the
      // power 1.5, about 31.6; on a linear axis it would be 55, so the cleared flag decides the
      // answer.
      graph.runs = {PointsOf({1, 10, 100, 1000, 10000}, {0, 0, 1, 1, 1})};
      graph.xLinear = false;
      break;
    case kClock:
      // The clock is in state 1 at X = 3, 7 and 8. The cycle of 4 runs from 3 to 7, the first high
      // pulse from 3 to the fall at 4, and the third sample in state R is X = 6, one before high.
      graph.runs = {DigitalClock()};
      graph.digital = true;
      break;
  }
  return graph;
}

// The measurement does not exist.
constexpr double kFails = -1e300;

// One measurement and its answer. args lists only what the row needs, and expected is compared
// with kFails for exact equality, so a measurement that must fail has to use that constant.
struct PerfCase {
  const char* what;
  WaveShape shape;
  int function;
  std::vector<double> args;
  double expected;  // or kFails
};

// Where a function counts occurrences, the first argument says which one to take and the levels
// follow. The ramp rows show the fallback: without a crest, occurrence 1 gives the largest value
// and occurrence 2 fails. For the triangle's width at level 2, Y rises through 2 at X = 2 and
// falls through it at X = 4. A new function needs a row here, or EveryFunctionIsCovered fails.
const PerfCase kPerfCases[] = {
    {"rise time of a linear step, 10 to 90 %", kStepUp, kPerfRiseTime, {1, 0.1, 0.9}, 8},
    {"second rise does not exist", kStepUp, kPerfRiseTime, {2, 0.1, 0.9}, kFails},
    {"fall time of a linear step", kStepDown, kPerfFallTime, {1, 0.1, 0.9}, 8},
    {"first crest", kTriangle, kPerfPeakX, {1}, 3},
    {"second crest", kTriangle, kPerfPeakX, {2}, 9},
    {"third crest", kTriangle, kPerfPeakX, {3}, 15},
    {"no fourth crest", kTriangle, kPerfPeakX, {4}, kFails},
    {"crest height", kTriangle, kPerfPeakY, {2}, 3},
    {"first trough", kTriangle, kPerfValleyX, {1}, 6},
    {"trough depth", kTriangle, kPerfValleyY, {2}, 0},
    {"no third trough", kTriangle, kPerfValleyX, {3}, kFails},
    {"crest to trough", kTriangle, kPerfPeakValley, {1}, 3},
    {"period about the mean", kTriangle, kPerfPeriod, {1}, 6},
    {"frequency", kTriangle, kPerfFrequency, {2}, 1.0 / 6},
    {"positive pulse width at 2", kTriangle, kPerfWidth, {1, 2}, 2},
    {"highest point's X, the first of equals", kTriangle, kPerfHighX, {}, 3},
    {"highest Y", kTriangle, kPerfHighY, {}, 3},
    {"lowest point's X", kTriangle, kPerfLowX, {}, 0},
    {"lowest Y", kTriangle, kPerfLowY, {}, 0},
    {"first crossing of 1.5", kTriangle, kPerfXLevel, {1, 1.5}, 1.5},
    {"second crossing of 1.5 (falling)", kTriangle, kPerfXLevel, {2, 1.5}, 4.5},
    {"Y at X 2.5", kTriangle, kPerfYLevel, {1, 2.5}, 2.5},
    {"Y at X 4.5", kTriangle, kPerfYLevel, {1, 4.5}, 1.5},
    {"X from Y 1 to Y 2", kTriangle, kPerfXDelta, {1, 1, 2}, 1},
    {"X delta is signed", kTriangle, kPerfXDelta, {1, 2, 1}, -1},
    {"Y delta is never negative", kTriangle, kPerfYDelta, {1, 3, 1}, 2},
    {"X extent of the band 1..2", kTriangle, kPerfXRange, {1, 1, 2}, 1},
    {"Y extent of the band X 1..2", kTriangle, kPerfYRange, {1, 1, 2}, 1},
    {"slope at a crest", kTriangle, kPerfSlope, {1, 2.5}, 0},
    {"slope on a flank", kTriangle, kPerfSlope, {1, 1.5}, 1},
    {"ramp: no crest, largest value instead", kRamp, kPerfPeakY, {1}, 10},
    {"ramp: no second crest", kRamp, kPerfPeakY, {2}, kFails},
    {"ramp: no trough, smallest value's X", kRamp, kPerfValleyX, {1}, 0},
    {"maximum at the third point is no crest", kEarlyMaximum, kPerfPeakX, {1}, 6},
    {"plateau is no crest: highest value instead", kPlateau, kPerfPeakX, {1}, 3},
    {"plateau: the first of the equal highest", kPlateau, kPerfHighX, {}, 3},
    {"single fall: no pulse either way", kFallOnce, kPerfWidth, {1, 2}, kFails},
    {"fall and rise: negative pulse", kFallAndRise, kPerfWidth, {1, 2}, 2},
    {"constant: no frequency", kConstant, kPerfFrequency, {1}, kFails},
    {"logarithmic X interpolates in decades", kLogSweep, kPerfXLevel, {1, 0.5}, std::sqrt(1000.0)},
    {"clock: first rise lasts two samples", kClock, kPerfRiseTime, {1}, 2},
    {"clock: rise from the third sample in state R", kClock, kPerfRiseTime, {3}, 1},
    {"clock: fall", kClock, kPerfFallTime, {1}, 1},
    {"clock: first full cycle, N unused", kClock, kPerfPeriod, {3}, 4},
    {"clock: frequency", kClock, kPerfFrequency, {1}, 0.25},
    {"clock: high pulse ends at the fall", kClock, kPerfWidth, {1}, 1},
    {"clock: highest mapped level", kClock, kPerfHighY, {}, 100},
    {"clock: lowest mapped level", kClock, kPerfLowY, {}, 0},
    {"clock: first sample in state 1", kClock, kPerfXLevel, {1, S1}, 3},
    {"clock: state held before X 4.5", kClock, kPerfYLevel, {1, 4.5}, SF},
    {"clock: X delta as rise time", kClock, kPerfXDelta, {1, 1, 2}, 2},
    {"clock: Y delta does not exist", kClock, kPerfYDelta, {1, 1, 2}, kFails},
    {"clock: Y range does not exist", kClock, kPerfYRange, {1, 1, 2}, kFails},
};

TEST(PerfSearchTest, EveryFunctionMeasuresSyntheticWaveformsExactly) {
  for (const PerfCase& c : kPerfCases) {
    SCOPED_TRACE(c.what);
    // Data and search are made anew for each row, so a value left by one measurement cannot pass
    // for the next one's.
    AnalysisData data;
    StoreSyntheticGraphs(data, {MakeShape(c.shape)});
    PerfSearch search;
    search.view = &data;
    std::vector<double> args = c.args;
    // Evaluate takes three numbers whatever the function, so missing arguments become 0.
    args.resize(3, 0.0);
    const int result = search.Evaluate(c.function, args[0], args[1], args[2]);
    if (c.expected == kFails) {
      EXPECT_EQ(result, kErrorReported);
    } else {
      // A failed ASSERT leaves the whole test, so the rows after it are not run.
      ASSERT_EQ(result, kOk);
      // The tolerance is absolute up to 1 and relative above it: 1e-12 for the frequency 0.25,
      // 1e-10 for the clock's level 100.
      EXPECT_NEAR(search.result.value, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected)));
    }
  }
}

TEST(PerfSearchTest, EveryFunctionIsCovered) {
  std::vector<bool> covered(kPerfFunctionCount);
  // The function number is the index, so it must lie in 0 to kPerfFunctionCount - 1. A row counts
  // as cover whether it expects a value or a failure.
  for (const PerfCase& c : kPerfCases) covered[static_cast<size_t>(c.function)] = true;
  for (int row = 0; row < kPerfFunctionCount; ++row) EXPECT_TRUE(covered[static_cast<size_t>(row)]) << row;
}

TEST(PerfSearchTest, MarkedPointsAreTheInterpolatedCrossings) {
  AnalysisData data;
  StoreSyntheticGraphs(data, {MakeShape(kStepUp)});
  PerfSearch search;
  search.view = &data;
  ASSERT_EQ(search.Evaluate(kPerfRiseTime, 1, 0.1, 0.9), kOk);
  EXPECT_DOUBLE_EQ(search.result.x1, 6);
  EXPECT_DOUBLE_EQ(search.result.y1, 0.1);
  EXPECT_DOUBLE_EQ(search.result.x2, 14);
  EXPECT_DOUBLE_EQ(search.result.y2, 0.9);
  EXPECT_EQ(search.result.index1, 6);
  EXPECT_EQ(search.result.index2, 14);

  // This point lies between samples: the ramp at 7.5 is (7.5 - 5) / 10 = 0.25, while its
  // neighbours are 0.2 and 0.3.
  ASSERT_EQ(search.Evaluate(kPerfYLevel, 1, 7.5, 0), kOk);
  EXPECT_DOUBLE_EQ(search.result.x1, 7.5);  // the X level
  EXPECT_DOUBLE_EQ(search.result.y1, 0.25);
}

TEST(PerfSearchTest, EachRunIsSearchedAlone) {
  // Two runs of the triangle, the second scaled by 2: the crest of each run is its own.
  SyntheticGraph graph = MakeShape(kTriangle);
  PointList doubled = Triangle();
  for (auto& point : doubled) point.second *= 2;
  graph.runs.push_back(doubled);
  AnalysisData data;
  StoreSyntheticGraphs(data, {graph});
  PerfSearch search;
  search.view = &data;
  for (int run : {0, 1}) {
    search.run = run;
    ASSERT_EQ(search.Evaluate(kPerfPeakY, 3, 0, 0), kOk);
    EXPECT_EQ(search.result.value, 3.0 * (run + 1));
    // The third crest is point 15 of its run and a run has 19 points, so the second run's crest
    // has index 34.
    EXPECT_EQ(search.result.index1, 15 + 19 * run);  // point indexes run on across runs
  }
  search.run = 2;  // no such run
  EXPECT_EQ(search.Evaluate(kPerfPeakY, 2, 0, 0), kErrorReported);
  EXPECT_EQ(search.Evaluate(kPerfRiseTime, 1, 1, 2), kErrorReported);
}

TEST(PerfSearchTest, ConditionZeroEverywhereFailsEverySearchButExtremes) {
  CRPNHeader zero;
  ExprParse request;
  // The compiled form goes into zero, whose address the search is given below, so zero is declared
  // first and outlives the search.
  InitExprParse(request, "0", &zero, kExprInTransient, 2112, ThreadExprContext());
  request.quiet = 1;
  ASSERT_EQ(CompileExpression(request), kOk);
  AnalysisData data;
  StoreSyntheticGraphs(data, {MakeShape(kTriangle)});
  PerfSearch search;
  search.view = &data;
  search.condition = &zero;
  for (int row : {kPerfRiseTime, kPerfPeakValley, kPerfPeriod, kPerfWidth, kPerfXLevel, kPerfYLevel, kPerfXDelta}) {
    EXPECT_EQ(search.Evaluate(row, 1, 1, 2), kErrorReported) << row;
  }
  // A value that cannot be the answer shows that the 0 below was written by Evaluate and not left
  // from before.
  search.result.value = 99;
  EXPECT_EQ(search.Evaluate(kPerfHighY, 1, 0, 0), kOk);
  EXPECT_EQ(search.result.value, 0);
}

// Row numbers outside 0 to 20 return kOk without measuring, so the status alone does not tell a
// caller that result is fresh.
TEST(PerfSearchTest, RowOutsideTheTableLeavesTheResult) {
  AnalysisData data;
  StoreSyntheticGraphs(data, {MakeShape(kTriangle)});
  PerfSearch search;
  search.view = &data;
  search.result.value = 42;
  EXPECT_EQ(search.Evaluate(21, 1, 1, 2), kOk);
  EXPECT_EQ(search.Evaluate(-1, 1, 1, 2), kOk);
  EXPECT_EQ(search.result.value, 42);
}

TEST(PerfFunctionTableTest, RowsAndNames) {
  const auto& table = PerfFunctionTable();
  ASSERT_EQ(PerfFunctionCount(), 21);
  EXPECT_STREQ(table[0].name, "Rise_Time");
  // The five are the waveform, the condition, the occurrence and the two levels.
  EXPECT_EQ(table[0].callArgCount, 5);
  EXPECT_STREQ(table[20].name, "Slope");
  EXPECT_EQ(table[20].argDefaults[1], 1);
  EXPECT_EQ(table[10].argLabels[0], nullptr);
  EXPECT_EQ(PerfFunctionArgCount(kPerfHighY), 2);
  EXPECT_EQ(PerfFunctionArgCount(21), 0);
  // Every row's argument count is the waveform, the condition and one per label.
  for (const PerfFunctionInfo& row : table) {
    // Labels fill the row from the front and a null ends them, so counting stops at the first null
    // or after four.
    int labels = 0;
    while (labels < 4 && row.argLabels[static_cast<size_t>(labels)] != nullptr) ++labels;
    EXPECT_EQ(row.callArgCount, labels + 2) << row.name;
  }
  const struct {
    const char* text;
    int row;
  } names[] = {{"rise_time", kPerfRiseTime}, {"SLOPE", kPerfSlope}, {"Peak", kPerfPeakY}, {"low", kPerfLowY},
               {"High", kPerfHighY}, {"Valley", kPerfValleyY}, {"Peaks", -1}, {"", -1}};
  // Letter case is ignored but the whole name must match: "Peaks" is not taken for "Peak", and an
  // empty name finds nothing.
  for (const auto& n : names) EXPECT_EQ(FindPerfFunction(n.text), n.row) << n.text;
}

ExprOp PushOp(int opcode, ExprOperand operand) {
  ExprOp op;
  op.opcode = static_cast<int16_t>(opcode);
  op.pushesValue = 1;
  op.operand = operand;
  return op;
}

TEST(PerfExpressionTest, PerformanceOpsMeasureTheLastRunOfTheBoundPlotData) {
  // The compiled form of Rise_Time(<graph 1's Y>,<condition>,1,0.1,0.9) and of the condition
  // "Y of graph 0 at the point > 0.5": the first graph is the triangle, the second the step.
  AnalysisData data;
  StoreSyntheticGraphs(data, {MakeShape(kTriangle), MakeShape(kStepUp)});
  SetStoredWaveformSource(&data);
  CRPNHeader expr;
  // Operands come first and the function last. The condition is passed as an index into
  // subExpressions, not as a computed value, because it has to be evaluated at each point.
  expr.ops = {PushOp(kOpWaveformRef, ExprOperand::Index(WaveformNumber(1, 1))),
              PushOp(kOpSubExpression, ExprOperand::Index(0)), PushOp(kOpConstant, ExprOperand::Value(1)),
              PushOp(kOpConstant, ExprOperand::Value(0.1)), PushOp(kOpConstant, ExprOperand::Value(0.9)),
              PushOp(kOpPerformanceFirst + kPerfRiseTime, ExprOperand::Index(5))};
  expr.ops.back().pushesValue = 0;
  expr.subExpressions.resize(1);
  // A constant 1 lets every point take part, so the answer is the plain step's 8.
  expr.subExpressions[0].ops = {PushOp(kOpConstant, ExprOperand::Value(1))};
  Complex value;
  ASSERT_EQ(EvaluateExpression(expr, &value), kOk);
  EXPECT_NEAR(value.re, 8.0, 1e-12);

  // A condition over the stored triangle: only points where it is above 2 take part.
  CRPNHeader& condition = expr.subExpressions[0];
  condition.ops = {PushOp(kOpStoredWaveform, ExprOperand::Index(WaveformNumber(0, 1))),
                   PushOp(kOpConstant, ExprOperand::Value(2))};
  ExprOp greater;
  greater.opcode = kOpGreater;
  condition.ops.push_back(greater);
  // The opcode is changed while the function is still at index 5. The erase then removes the
  // occurrence and the two levels at indexes 2 to 4, which a highest-point search does not take,
  // and the function moves to index 2.
  expr.ops[5].opcode = kOpPerformanceFirst + kPerfHighX;
  expr.ops.erase(expr.ops.begin() + 2, expr.ops.begin() + 5);
  // The triangle is above 2 at X = 3, 9 and 15, where the step is 0, 0.4 and 1, so X = 15 wins.
  ASSERT_EQ(EvaluateExpression(expr, &value), kOk);
  EXPECT_EQ(value.re, 15.0);  // the step's highest point among those where the triangle is 3
  // The source was given the address of the local data, so it is unset before that goes out of
  // scope.
  SetStoredWaveformSource(nullptr);
}

}  // namespace

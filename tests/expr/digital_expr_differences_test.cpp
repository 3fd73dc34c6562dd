/*
 * Checks how short differences are removed from DIFD waveforms and how the remaining ones are
 * logged. ReportWaveformDifferences takes the tolerance from the graph's expression, edits the x
 * and y vectors in place, and passes a line per difference to the callback, if there is one. Each
 * graph keeps a reportCursor, so later calls go on from where the last one ended.
 */
#include "expr/digital_expr_differences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/expr_compiled.h"
#include "expr/expr_opcodes.h"

namespace {

constexpr double kNoDifference = 504;  // DIFD's '0': no difference
constexpr double kDifference = 507;  // DIFD's '1': a difference

// The Y expression of a DIFD graph with the tolerance before its DIFD op.
CRPNHeader DifdExpression(double tolerance) {
  CRPNHeader expr;
  ExprOp value, constant, difd;
  value.opcode = kOpDigitalNode;
  constant.opcode = kOpConstant;
  constant.operand = ExprOperand::Value(tolerance);
  difd.opcode = kOpDifd;
  // Postfix order: the two compared nodes, the tolerance, then the op that uses them.
  expr.ops = {value, value, constant, difd};
  return expr;
}

TEST(DigitalExprDifferencesTest, ShortDifferencesAreDroppedFromTheRun) {
  struct Case {
    double tolerance;
    std::vector<double> x_after;
    bool redraw;
  };
  // A run whose levels are 0 from 0, 1 from 2 (for 0.5), 0 from 2.5, 1 from 4 (for 3), 0 from 7.
  const Case cases[] = {
      {0, {0, 2, 2.5, 4, 6, 7, 8}, false},  // tolerance 0 keeps every point
      {1, {0, 2.5, 4, 6, 7, 8}, true},      // the short 1 at 2 goes
      {4, {0, 2.5, 7, 8}, true},            // and the 1 from 4 to 7 too
  };
  for (const Case& c : cases) {
    // The vectors are rebuilt for each case because the call removes points from them. With
    // tolerance 4, the 1 from 4 to 7 lasts 3, so its points at 4 and 6 both go; the 0 at 2.5 stays
    // although it lasts only 1.5.
    std::vector<double> x = {0, 2, 2.5, 4, 6, 7, 8};
    std::vector<double> y = {kNoDifference, kDifference, kNoDifference, kDifference, kDifference, kNoDifference, kNoDifference};
    const CRPNHeader expr = DifdExpression(c.tolerance);
    DifferenceGraph graph{true, &expr, "T", "DIFD(A,B)", &x, &y, 0, 0};
    EXPECT_EQ(DifferenceTolerance(expr), c.tolerance);
    EXPECT_EQ(ReportWaveformDifferences({&graph, 1}, "c.cir", nullptr), c.redraw) << c.tolerance;
    EXPECT_EQ(x, c.x_after) << c.tolerance;
    EXPECT_EQ(y.size(), x.size());
  }
}

TEST(DigitalExprDifferencesTest, TheFirstChangeOfARunIsKept) {
  std::vector<double> x = {0, 0.1, 0.2};
  std::vector<double> y = {kNoDifference, kDifference, kDifference};
  DifferenceGraph graph{true, nullptr, "T", "D", &x, &y, 0, 0};
  // The 1 starting at 0.1 spans just 0.1, far below the tolerance, but no change back follows it,
  // so nothing is dropped and the result is false.
  EXPECT_FALSE(CompactDigitalDifferences(graph, 1.0));
  EXPECT_EQ(x.size(), 3u);
}

TEST(DigitalExprDifferencesTest, TheBatchLogGetsAtMostTwentyLines) {
  std::vector<double> ax = {0, 1, 2}, ay = {0, 1, 1};          // analog DIFA: value 1
  std::vector<double> dx(30), dy(30, kDifference);                       // digital: 30 differences
  for (size_t i = 0; i < dx.size(); ++i) dx[i] = static_cast<double>(i);
  DifferenceGraph graphs[] = {{false, nullptr, "T", "DIFA(V(1),V(2))", &ax, &ay, 0, 1},
                              {true, nullptr, "T", "DIFD(A,B)", &dx, &dy, 0, 0}};
  std::vector<std::string> lines;
  ReportWaveformDifferences(graphs, "amp.cir", [&](const std::string& line) { lines.push_back(line); });
  // The limit covers all graphs of one call: 2 analog lines leave room for 18 of the 30 digital
  // ones.
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], "amp.cir At T = 1, DIFA(V(1),V(2)) generated an error.\n");
  EXPECT_EQ(lines[2], "amp.cir At T = 0, DIFD(A,B) generated an error.\n");
  EXPECT_EQ(graphs[0].reportCursor, 3u);
  // The cursor also passes the 12 differences that were not logged, so the next call does not
  // bring them up.
  EXPECT_EQ(graphs[1].reportCursor, 30u);

  lines.clear();  // nothing new since the cursors
  ReportWaveformDifferences(graphs, "amp.cir", [&](const std::string& line) { lines.push_back(line); });
  EXPECT_TRUE(lines.empty());
}

}  // namespace

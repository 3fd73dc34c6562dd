/*
 * Checks how empty waveform rows get default expressions and ranges from a circuit's nodes. Each
 * row test builds a node list and a few rows, runs SetDefaultPlotExpressions on them in place and
 * compares the rows afterwards; its return value tells whether anything changed. The later tests
 * exercise the pieces beneath it: the name lookup for one node, the search that steps from node to
 * node, and the X expression for each kind.
 */
#include "plots/default_plot_expressions.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/program_state.h"

namespace {

PlotNodeEntry Analog(const char* name, int node) { return {name, node, kPlotNodeAnalog, 1, 0}; }
PlotNodeEntry Digital(const char* name, int node) { return {name, node, kPlotNodeDigital, 1, 0}; }

// The nonzero plot group is what makes these rows active, and their empty Y expressions are what
// leaves them open to being filled.
AnalysisKindSetup ActiveRows(int count) {
  AnalysisKindSetup setup;
  setup.rows.resize(static_cast<size_t>(count));
  for (WaveformRow& row : setup.rows) row.plotGroup = '1';
  return setup;
}

// Keeps row order and includes empty texts, so one comparison also proves which rows were left
// unfilled.
std::vector<std::string> YExpressions(const AnalysisKindSetup& setup) {
  std::vector<std::string> texts;
  for (const WaveformRow& row : setup.rows) texts.push_back(row.yExpression);
  return texts;
}

class DefaultPlotExpressions : public testing::Test {
 protected:
  // Runs before each test of this fixture, so program state changed by one test can't affect the
  // next.
  void SetUp() override { ResetProgramState(); }
};

TEST_F(DefaultPlotExpressions, AcRowsTakeNamedNodesTwiceThenNumberedOnes) {
  // Node 3 has the name OUT, so it serves rows 0 and 1 as db and ph. Row 2 then falls back to
  // numbered nodes and starts at 1, passing over node 0.
  const std::vector<PlotNodeEntry> entries = {Analog("0", 0), Analog("1", 1), Analog("2", 2), Analog("3", 3),
                                              Analog("OUT", 3)};
  const PlotNodeNames names{entries, 3};
  AnalysisKindSetup setup = ActiveRows(3);
  EXPECT_TRUE(SetDefaultPlotExpressions(setup, kKindAc, names, false, false));
  EXPECT_EQ(YExpressions(setup), (std::vector<std::string>{"db(v(OUT))", "ph(v(OUT))", "db(v(1))"}));
  EXPECT_EQ(setup.rows[0].xExpression, "F");
  EXPECT_EQ(setup.rows[2].yRange, "Auto");
  EXPECT_EQ(setup.rows[1].yValueFormat.code, "3");
  EXPECT_EQ(setup.limits[kAcFrequencyRange], "1E8,1Meg");
  EXPECT_EQ(setup.limits[kAcNoiseInput], "NONE");
  EXPECT_FALSE(SetDefaultPlotExpressions(setup, kKindAc, names, false, false)) << "nothing left to fill";
}

TEST_F(DefaultPlotExpressions, TransientRowsGoOnToDigitalNodesThenLeaveTheGraphs) {
  // Node 1 is offered as IN only, never again as "1", so after row 0 the analog nodes are used up
  // and row 2 gets the digital CLK.
  const std::vector<PlotNodeEntry> entries = {Analog("1", 1), Analog("IN", 1), Digital("CLK", 2)};
  const PlotNodeNames names{entries, 2};
  AnalysisKindSetup setup = ActiveRows(5);
  setup.rows[1].yExpression = "i(R1)";
  // The output flag keeps this row active even after its plot group is cleared.
  setup.rows[4].options = kWaveformOutput;
  EXPECT_TRUE(SetDefaultPlotExpressions(setup, kKindTransient, names, false, false));
  EXPECT_EQ(YExpressions(setup), (std::vector<std::string>{"v(IN)", "i(R1)", "d(CLK)", "", ""}));
  EXPECT_EQ(setup.rows[2].xExpression, "T");
  // Row 3 found no node: it and the later rows still waiting leave the graphs, and the loop ends
  // there, so their X expressions stay empty.
  EXPECT_EQ(setup.rows[3].plotGroup, 0);
  EXPECT_EQ(setup.rows[4].plotGroup, 0);
  EXPECT_TRUE(IsActiveWaveformRow(setup.rows[4])) << "still printed";
  EXPECT_EQ(setup.rows[3].xExpression, "");
  EXPECT_EQ(setup.rows[4].xExpression, "");
}

TEST_F(DefaultPlotExpressions, InactiveRowsAndUserRangesAreLeftAloneUnlessForced) {
  const std::vector<PlotNodeEntry> entries = {Analog("A", 1)};
  const PlotNodeNames names{entries, 1};
  AnalysisKindSetup setup = ActiveRows(2);
  setup.rows[0].yRange = "5,-1";
  setup.rows[1].plotGroup = 0;  // neither plotted nor printed
  // Emptied so that a default written to this inactive row would show.
  setup.rows[1].xRange = "";
  SetDefaultPlotExpressions(setup, kKindDc, names, false, false);
  EXPECT_EQ(setup.rows[0].yExpression, "v(A)");
  EXPECT_EQ(setup.rows[0].xExpression, "DCINPUT1");
  EXPECT_EQ(setup.rows[0].yRange, "5,-1");
  EXPECT_EQ(setup.rows[0].xRange, "Auto");
  EXPECT_EQ(setup.rows[1].yExpression, "");
  EXPECT_EQ(setup.rows[1].xRange, "");

  // Auto Scale Ranges: ranges only, every range of an active row forced to Auto.
  setup.rows[0].xExpression = "";
  EXPECT_TRUE(SetDefaultPlotExpressions(setup, kKindDc, names, true, true));
  EXPECT_EQ(setup.rows[0].yRange, "Auto");
  EXPECT_EQ(setup.rows[0].xExpression, "") << "ranges only fills no expression";
  EXPECT_EQ(setup.rows[1].xRange, "");
  // Even a forced run reports no change once the ranges already read Auto.
  EXPECT_FALSE(SetDefaultPlotExpressions(setup, kKindDc, names, true, true));
}

TEST_F(DefaultPlotExpressions, NodeNamesComeFromTopLevelEntriesOfTheirKind) {
  // Node 2 has three analog entries, but the nested one, the one with 4 in its last field and the
  // plain number all fail as a name. Node 4 has two usable names as well as its number.
  const std::vector<PlotNodeEntry> entries = {
      Analog("2", 2), {"X1.INNER", 2, kPlotNodeAnalog, 2, 0}, {"HIDDEN", 2, kPlotNodeAnalog, 1, 4},
      Digital("D2", 2), Analog("MID", 4), Analog("4", 4), Analog("LAST", 4)};
  const PlotNodeNames names{entries, 4};
  EXPECT_EQ(DefaultPlotNodeName(names, 2, kPlotNodeAnalog, true), "");
  EXPECT_EQ(DefaultPlotNodeName(names, 2, kPlotNodeAnalog, false), "2");
  EXPECT_EQ(DefaultPlotNodeName(names, 2, kPlotNodeDigital, true), "D2");
  EXPECT_EQ(DefaultPlotNodeName(names, 4, kPlotNodeAnalog, true), "LAST") << "searched from the end";
  EXPECT_EQ(DefaultPlotNodeName(names, 4, kPlotNodeAnalog, false), "") << "a named node has no number";

  // The search object carries the position between calls, and the caller must advance counter
  // after each result. LAST comes first; with no named node left, the second call itself switches
  // to numbered ones and yields "2". Node 4 does not return as "4", so the third call is empty.
  DefaultNodeSearch search;
  EXPECT_EQ(NextDefaultPlotNode(search, 1, kPlotNodeAnalog, names), "LAST");
  ++search.counter;
  EXPECT_EQ(NextDefaultPlotNode(search, 1, kPlotNodeAnalog, names), "2");
  EXPECT_TRUE(search.numbered);
  ++search.counter;
  EXPECT_EQ(NextDefaultPlotNode(search, 1, kPlotNodeAnalog, names), "");
}

// The kind alone decides the X expression, so no rows or nodes are needed; the row tests above
// expect these same texts.
TEST(DefaultPlotExpressionsKinds, IndependentVariablePerKind) {
  EXPECT_EQ(DefaultXExpression(kKindTransient), "T");
  EXPECT_EQ(DefaultXExpression(kKindAc), "F");
  EXPECT_EQ(DefaultXExpression(kKindDc), "DCINPUT1");
}

}  // namespace

/*
 * Checks how waveform rows are merged, regrouped and appended for an analysis kind. The merge
 * tests build a setup by hand, let MergeWaveformRows change it in place and read back the rows
 * that remain. The last test adds rows through AnalysisSetupsTarget, which writes into the
 * AnalysisSetups it was built on, so results are read there by kind.
 */
#include "plots/analysis_setups_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

WaveformRow RowAnalysisSetupsTarget(const char* y, const char* yRange, char group, uint16_t options = 0) {
  WaveformRow row;
  row.yExpression = y;
  row.yRange = yRange;
  row.plotGroup = group;
  row.options = options;
  return row;
}

// Rows merge when their expressions are equal and each range is equal or empty in one of them;
// the first row keeps its place and takes what it lacks.
TEST(MergeWaveformRowsTest, RowsOfTheSameWaveformMerge) {
  AnalysisKindSetup setup;
  // The third and fifth rows fold into the first, which keeps group '1', gains range "5,0" and ORs
  // the options: 0x40 | 0x80 = 0xC0. Both V(2) rows stay, leaving three of five.
  setup.rows = {RowAnalysisSetupsTarget("V(1)", "", '1', 0x40), RowAnalysisSetupsTarget("V(2)", "5,0", '1'), RowAnalysisSetupsTarget("V(1)", "5,0", '2', 0x80),
                RowAnalysisSetupsTarget("V(2)", "1,0", '1'), RowAnalysisSetupsTarget("V(1)", "", 0)};
  MergeWaveformRows(setup, kKindTransient);
  ASSERT_EQ(setup.rows.size(), 3u);
  EXPECT_EQ(setup.rows[0].yExpression, "V(1)");
  EXPECT_EQ(setup.rows[0].yRange, "5,0");
  EXPECT_EQ(setup.rows[0].plotGroup, '1');
  EXPECT_EQ(setup.rows[0].options, 0xC0);
  EXPECT_EQ(setup.rows[2].yRange, "1,0");  // a different range is another waveform
}

TEST(MergeWaveformRowsTest, PrintGroupsBecomeGraphsOnlyWithoutPlotRows) {
  AnalysisKindSetup printed;
  printed.rows = {RowAnalysisSetupsTarget("V(1)", "", 'A'), RowAnalysisSetupsTarget("V(2)", "", 'B'), RowAnalysisSetupsTarget("V(3)", "", 'Z')};
  MergeWaveformRows(printed, kKindAc);
  EXPECT_EQ(printed.rows[0].plotGroup, '1');
  EXPECT_EQ(printed.rows[1].plotGroup, '2');
  EXPECT_EQ(printed.rows[2].plotGroup, '9');  // past the ninth print statement: the last graph
  for (const WaveformRow& row : printed.rows) EXPECT_EQ(row.options & 0xC0, 0x80);

  AnalysisKindSetup mixed;
  // A single row with a digit group stops the letter conversion, so the 'A' row ends with group 0
  // instead of becoming a graph.
  mixed.rows = {RowAnalysisSetupsTarget("V(1)", "", 'A'), RowAnalysisSetupsTarget("V(2)", "", '1')};
  MergeWaveformRows(mixed, kKindDc);
  EXPECT_EQ(mixed.rows[0].plotGroup, 0);
  EXPECT_EQ(mixed.rows[1].plotGroup, '1');
}

TEST(AnalysisSetupsTargetTest, OutputRowsAppendInOrder) {
  AnalysisSetups setups;
  AnalysisSetupsTarget target(setups);
  EXPECT_EQ(target.SetOutputRow(kKindAc, 0, "DB(V(2))", 'A', kStatementRowPrint), 0);
  // Index 5 is past the end, yet the row lands at position 1, directly after the first.
  EXPECT_EQ(target.SetOutputRow(kKindAc, 5, "PH(V(2))", 'A', 0), 0);
  ASSERT_EQ(target.RowCount(kKindAc), 2);
  EXPECT_EQ(setups.kinds[kKindAc].rows[0].options & 0xE0, kStatementRowPrint);
  EXPECT_EQ(setups.kinds[kKindAc].rows[1].yExpression, "PH(V(2))");
  EXPECT_EQ(target.SetOutputRow(kKindTransient, 0, "V(1)", '1', 0), 0);
  EXPECT_EQ(setups.kinds[kKindTransient].rows[0].options & 0xC0, 0xC0);
}

}  // namespace

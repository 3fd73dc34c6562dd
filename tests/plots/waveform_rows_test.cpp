/*
 * Checks the list of waveform rows that each analysis kind holds: resizing, deleting, copying and
 * clearing it, and filling rows from the defaults. The tests build their own setups and pass them
 * to free functions that change the rows in place. The default styles and formats are shared
 * program state instead, so the tests that check values taken from them reset that state first.
 * Bad indexes, a null destination and a failed allocation must leave the existing rows as they
 * were.
 */
#include "plots/waveform_rows.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "core/program_state.h"
#include "tests/core/allocation_limit.h"

namespace {

// The plot group is the character '1', not the number 1; a group of 0 is what a blank row has.
WaveformRow NamedRow(const std::string& y) {
  WaveformRow row;
  row.yExpression = y;
  row.xExpression = "T";
  row.plotGroup = '1';
  return row;
}

std::vector<std::string> YExpressionsWaveformRows(const AnalysisKindSetup& kind) {
  std::vector<std::string> texts;
  for (const WaveformRow& row : kind.rows) texts.push_back(row.yExpression);
  return texts;
}

TEST(WaveformRows, ResizeKeepsOldRowsAndInitialisesNewOnes) {
  AnalysisKindSetup kind;
  kind.rows = {NamedRow("v(1)"), NamedRow("v(2)")};
  ASSERT_EQ(ResizeWaveformRows(kind, 4), kOk);
  EXPECT_EQ(YExpressionsWaveformRows(kind), (std::vector<std::string>{"v(1)", "v(2)", "", ""}));
  // This reference points into the vector, so it may be used only until the next resize.
  const WaveformRow& fresh = kind.rows[3];
  EXPECT_EQ(fresh.style.lineWidth, 1);
  EXPECT_EQ(fresh.plotGroup, 0);
  EXPECT_EQ(fresh.options, 0);
  EXPECT_TRUE(fresh.xValueFormat.code.empty());
  EXPECT_EQ(fresh.xValueFormat.digits, 0);
  EXPECT_FALSE(IsActiveWaveformRow(fresh));

  // Shrinking drops rows from the end and keeps the leading ones.
  ASSERT_EQ(ResizeWaveformRows(kind, 1), kOk);
  EXPECT_EQ(YExpressionsWaveformRows(kind), (std::vector<std::string>{"v(1)"}));
  ASSERT_EQ(ResizeWaveformRows(kind, 0), kOk);
  EXPECT_TRUE(kind.rows.empty());
}

TEST(WaveformRows, AFailedGrowthChangesNothing) {
  AnalysisKindSetup kind;
  kind.rows = {NamedRow("v(1)")};
  {
    // The limit covers only this block, because the comparison after it has to allocate vectors of
    // its own.
    ScopedAllocationLimit limit(0);
    EXPECT_EQ(ResizeWaveformRows(kind, 5), kErrorOutOfMemory);
  }
  EXPECT_EQ(YExpressionsWaveformRows(kind), (std::vector<std::string>{"v(1)"}));
}

TEST(WaveformRows, DeleteMovesLaterRowsUpAndIgnoresBadIndexes) {
  AnalysisKindSetup kind;
  kind.rows = {NamedRow("a"), NamedRow("b"), NamedRow("c")};
  // Only the last row gets a colour and an option, so the checks after the deletion show that the
  // whole row moved up, not just its expression.
  kind.rows[2].style.lineColor = 7;
  kind.rows[2].options = kWaveformOutput;
  DeleteWaveformRow(kind, 1);
  EXPECT_EQ(YExpressionsWaveformRows(kind), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(kind.rows[1].style.lineColor, 7);
  EXPECT_EQ(kind.rows[1].options, kWaveformOutput);
  EXPECT_TRUE(kind.rows[1].xValueFormat.code.empty()) << "an empty format stays empty when moved";

  // Two rows are left, so -1 and 2 are the nearest indexes on either side of the valid 0 and 1.
  DeleteWaveformRow(kind, -1);
  DeleteWaveformRow(kind, 2);
  EXPECT_EQ(kind.rows.size(), 2u);
  DeleteWaveformRow(kind, 1);
  DeleteWaveformRow(kind, 0);
  EXPECT_TRUE(kind.rows.empty()) << "deleting the only row leaves no rows";
}

TEST(WaveformRows, CopyNormalisesFormatsAndCopyOntoItselfIsHarmless) {
  WaveformRow src = NamedRow("v(out)");
  src.xRange = "5,-1";
  src.slopeMethod = kSlopeDbPerDecade;
  src.style = {3, 4, 2, 0, 1, 1};
  // Writing the field directly leaves the code as it is. The copy then trims the blanks and lowers
  // 20 digits to 16, giving "16e", and sets the separate letter in upper case.
  src.yScaleFormat.code = " 20e ";  // set as a file might hold it
  WaveformRow dst;
  CopyWaveformRow(&dst, src);
  EXPECT_EQ(dst.yExpression, "v(out)");
  EXPECT_EQ(dst.xRange, "5,-1");
  EXPECT_EQ(dst.slopeMethod, kSlopeDbPerDecade);
  EXPECT_EQ(dst.style.linePattern, 1);
  EXPECT_EQ(dst.yScaleFormat.code, "16e");
  EXPECT_EQ(dst.yScaleFormat.letter, 'E');
  EXPECT_TRUE(dst.xScaleFormat.code.empty());

  // Source and destination are the same object here, so the copy must not clear the destination
  // before it has read the source.
  CopyWaveformRow(&src, src);
  EXPECT_EQ(src.yExpression, "v(out)");
  // A null destination is accepted and nothing is written; the test passes by getting past this
  // call.
  CopyWaveformRow(nullptr, src);
}

TEST(WaveformRows, ClearAndResetEmptyAllThreeKinds) {
  AnalysisSetups setups;
  ASSERT_EQ(ApplyNewCircuitWaveformRows(setups), kOk);
  // Gives each kind a limit to lose, so that the empty field checked below is the work of the
  // reset.
  for (AnalysisKindSetup& kind : setups.kinds) kind.limits[0] = "5";
  ClearWaveformRows(setups);
  ResetLimitsFields(setups);
  for (const AnalysisKindSetup& kind : setups.kinds) {
    EXPECT_TRUE(kind.rows.empty());
    EXPECT_EQ(kind.limits[0], "");
  }
}

TEST(WaveformRows, NewCircuitRowsPutAcMagnitudeAndPhaseInTwoGraphs) {
  ResetProgramState();
  AnalysisSetups setups;
  ASSERT_EQ(ApplyNewCircuitWaveformRows(setups), kOk);
  struct Expected {
    int kind;
    // One plot group per row, not a terminated string: a 0 means that the row starts in no graph.
    char groups[3];
    uint16_t options;
  };
  // AC has no linear X bit, unlike the other two kinds, and its second row goes to graph '2'.
  const Expected cases[] = {
      {kKindTransient, {'1', '1', 0}, kWaveformLinearX | kWaveformLinearY},
      {kKindAc, {'1', '2', 0}, kWaveformLinearY},
      {kKindDc, {'1', 0, 0}, kWaveformLinearX | kWaveformLinearY},
  };
  const int32_t colours[] = {12, 9, 2};
  for (const Expected& e : cases) {
    const AnalysisKindSetup& kind = setups.kinds[static_cast<size_t>(e.kind)];
    ASSERT_EQ(kind.rows.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(kind.rows[i].plotGroup, e.groups[i]) << e.kind << " row " << i;
      // The mask limits the comparison to the meaningful bits; other bits in the options are not
      // checked.
      EXPECT_EQ(kind.rows[i].options & kWaveformMeaningfulOptions, e.options) << e.kind << " row " << i;
      EXPECT_EQ(kind.rows[i].style.lineColor, colours[i]);
      EXPECT_EQ(kind.rows[i].style.textColor, colours[i]);
    }
  }
}

TEST(WaveformRows, DefaultStylesWrapEveryTenAndKeepTheMeaningfulOptionBits) {
  ResetProgramState();
  // This is a reference to the shared defaults, so the edits below stay in force until the program
  // state is reset.
  WaveformDefaults& defaults = CurrentWaveformDefaults();
  defaults.analysisStyles[3] = {5, 0xE0, 2, 99, 4, 1};  // a line colour slot with bits 0x20..0x80
  defaults.performanceStyles[3] = {6, 7, 3, 99, 2, 1};
  defaults.slopeMethod = kSlopeDbPerOctave;

  WaveformRow row;
  row.options = kWaveformLinearY;
  // There are ten style slots, so row 13 takes slot 13 - 10 = 3. The row's own option survives,
  // and the colour 0xE0 arrives with its high bits intact.
  SetWaveformDefaults(row, 13);
  EXPECT_EQ(row.options & kWaveformMeaningfulOptions, kWaveformLinearY);
  EXPECT_EQ(row.style.lineColor, 0xE0);
  // The slot holds 99 in this field, but a row always gets 0.
  EXPECT_EQ(row.style.reserved, 0);
  EXPECT_EQ(row.style.rainbow, 1);
  EXPECT_EQ(row.slopeMethod, kSlopeDbPerOctave);

  WaveformStyle style;
  // This call reads the performance table: the colour is 7, not 0xE0. It also clears the rainbow
  // setting, which is 1 in the slot.
  SetDefaultWaveformStyle(style, 3);
  EXPECT_EQ(style.lineColor, 7);
  EXPECT_EQ(style.lineWidth, 3);
  EXPECT_EQ(style.reserved, 0);
  EXPECT_EQ(style.rainbow, 0);

  // The reset brings back the built-in defaults, which also keeps the edits above from reaching
  // later tests.
  ResetProgramState();
  EXPECT_EQ(CurrentWaveformDefaults().analysisStyles[3].lineColor, 13);
  EXPECT_EQ(CurrentWaveformDefaults().slopeMethod, kSlopeNormal);
}

TEST(WaveformRows, OnlyEmptyFormatsAreFilledFromTheDefaults) {
  ResetProgramState();
  WaveformRow row;
  SetFormatCode(row.yValueFormat, "5E");
  // The result tells whether a format was filled in. The second call finds none empty and returns
  // false.
  EXPECT_TRUE(DefaultWaveformFormats(row));
  EXPECT_EQ(row.xValueFormat.code, "3");
  EXPECT_EQ(row.yValueFormat.code, "5E");
  EXPECT_EQ(row.xScaleFormat.code, "2");
  EXPECT_EQ(row.yScaleFormat.digits, 2);
  EXPECT_FALSE(DefaultWaveformFormats(row));
}

TEST(WaveformRows, GraphRangesGoBackIntoTheirSourceRow) {
  // A second value of zero is left out, and -0.0 compares equal to zero. Other values are written
  // with six significant digits.
  EXPECT_EQ(FormatRangePair(5, 0), "5");
  EXPECT_EQ(FormatRangePair(5, -0.0), "5");
  EXPECT_EQ(FormatRangePair(5, -1), "5,-1");
  EXPECT_EQ(FormatRangePair(1.23456789e-9, 1e-12), "1.23457e-09,1e-12");

  AnalysisKindSetup kind;
  kind.rows = {NamedRow("a"), NamedRow("b")};
  // The arguments after the setup are the row, the axis (0 for X, 1 for Y) and the text.
  SetRowRangeText(kind, 1, 1, "5,-1");
  SetRowRangeText(kind, 0, 0, "2");
  // Rows -1 and 2 do not exist, so both calls are ignored and the "9" must not turn up in either
  // row.
  SetRowRangeText(kind, -1, 0, "9");
  SetRowRangeText(kind, 2, 0, "9");
  EXPECT_EQ(kind.rows[1].yRange, "5,-1");
  EXPECT_EQ(kind.rows[1].xRange, "");
  EXPECT_EQ(kind.rows[0].xRange, "2");
}

}  // namespace

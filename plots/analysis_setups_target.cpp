/*
 * Collects the rows that analysis statements ask for in the setup of their analysis kind, then
 * settles them as a group. SetOutputRow appends or rewrites one row at a time; MergeRows then
 * folds matching rows together and decides plot groups and axis options. Both work on the
 * AnalysisSetups held by reference, so no copying back is needed. Merging belongs after the rows
 * are in, because it compares them with each other and replaces print letters.
 */
#include "plots/analysis_setups_target.h"

#include <algorithm>

#include "core/error_codes.h"
#include "core/format_code.h"
#include "engine/analysis_limits.h"
#include "plots/default_plot_expressions.h"

namespace {

// Two range texts agree when they are equal or one of them is empty.
bool RangesAgree(const std::string& a, const std::string& b) { return a.empty() || b.empty() || a == b; }

bool IsDigitGroup(char group) { return group >= '0' && group <= '9'; }
bool IsLetterGroup(char group) { return group >= 'A' && group <= 'Z'; }

// The earlier row wins: its group and ranges stay unless unset, while option bits from both rows
// are kept.
void MergeRowInto(WaveformRow& into, const WaveformRow& from) {
  into.options = static_cast<uint16_t>(into.options | from.options);
  if (into.plotGroup == 0) into.plotGroup = from.plotGroup;
  if (into.xRange.empty()) into.xRange = from.xRange;
  if (into.yRange.empty()) into.yRange = from.yRange;
}

}  // namespace

void MergeWaveformRows(AnalysisKindSetup& setup, int kind) {
  for (size_t i = 0; i < setup.rows.size(); ++i) {
    for (size_t j = i + 1; j < setup.rows.size();) {
      const WaveformRow& a = setup.rows[i];
      const WaveformRow& b = setup.rows[j];
      // Ranges filled by one merge count in the next comparison: with X ranges "", "0,1" and
      // "0,2", the first two rows merge to "0,1" and the third stays separate.
      if (a.xExpression == b.xExpression && a.yExpression == b.yExpression && RangesAgree(a.xRange, b.xRange) &&
          RangesAgree(a.yRange, b.yRange)) {
        // Merging must come before the deletion, since b refers to the row being deleted; j then
        // stays put to test the row that moves into its place.
        MergeRowInto(setup.rows[i], b);
        DeleteWaveformRow(setup, static_cast<int>(j));
      } else {
        ++j;
      }
    }
  }
  // Decided before the loop changes any group; otherwise the first letter turned into a digit
  // would cause the remaining print rows to be dropped.
  const bool plotted = std::any_of(setup.rows.begin(), setup.rows.end(),
                                   [](const WaveformRow& row) { return IsDigitGroup(row.plotGroup); });
  // Subtracting 16 maps 'A' (65) to '1' (49) and 'I' to '9'; 'J' would give ':' and is capped at
  // '9'.
  for (WaveformRow& row : setup.rows) {
    if (!IsLetterGroup(row.plotGroup)) continue;
    // Printed rows are plotted too when nothing else is: group "A" becomes graph "1"; the
    // tenth print statement and those after it share the last graph.
    row.plotGroup = plotted ? 0 : std::min<char>(static_cast<char>(row.plotGroup - 16), '9');
  }
  if (kind == kKindAc) {
    for (WaveformRow& row : setup.rows) {
      row.options = static_cast<uint16_t>((row.options & ~kWaveformLinearX) | kWaveformLinearY);
    }
  }
}

void EnsureDefaultWaveformRows(AnalysisKindSetup& setup, int kind) {
  if (!setup.rows.empty() || ResizeWaveformRows(setup, 3) != kOk) return;
  for (int i = 0; i < 3; ++i) {
    WaveformRow& row = setup.rows[static_cast<size_t>(i)];
    row.plotGroup = '1';
    row.options = kWaveformLinearY;
    if (kind != kKindAc) row.options |= kWaveformLinearX;
    SetWaveformDefaults(row, i);
  }
}

int AnalysisSetupsTarget::RowCount(int kind) const {
  return static_cast<int>(setups_.kinds[static_cast<size_t>(kind)].rows.size());
}

int AnalysisSetupsTarget::SetOutputRow(int kind, int index, const std::string& yExpression, char plotGroup,
                                       uint16_t options) {
  AnalysisKindSetup& setup = Kind(kind);
  const int count = static_cast<int>(setup.rows.size());
  // Rows are made in order; an index past the rows appends.
  index = std::clamp(index, 0, count);
  // With two rows, index 5 is clamped to 2 and appends, while -1 rewrites row 0. A failed resize
  // returns before any row is written.
  if (index == count) {
    if (const int error = ResizeWaveformRows(setup, count + 1); error != kOk) return error;
    if (kind != kKindAc) setup.rows.back().options = kWaveformLinearX | kWaveformLinearY;
  }
  // Taken only after the resize, because growing the list may move its rows.
  WaveformRow& row = setup.rows[static_cast<size_t>(index)];
  SetWaveformDefaults(row, index);
  row.yExpression = yExpression;
  row.plotGroup = plotGroup;
  row.options = static_cast<uint16_t>(row.options | options);
  return kOk;
}

void AnalysisSetupsTarget::MergeRows(int kind) {
  MergeWaveformRows(Kind(kind), kind);
  if (kind != kKindDc || dcSweepMethods[0] != kDcSweepLogarithmic) return;
  // The sweep's points are spread evenly over the decades: X is shown on a logarithmic axis.
  for (WaveformRow& row : Kind(kind).rows) {
    // Only rows plotted against the sweep variable qualify; an empty X counts because it later
    // defaults to that same expression.
    if (row.xExpression.empty() || row.xExpression == DefaultXExpression(kKindDc)) {
      row.options = static_cast<uint16_t>(row.options & ~kWaveformLinearX);
    }
  }
}

void AnalysisSetupsTarget::SetRowYRange(int kind, int index, const std::string& range) {
  SetRowRangeText(Kind(kind), index, 1, range);
}

void AnalysisSetupsTarget::SetRowValueFormats(int kind, const std::string& code) {
  for (WaveformRow& row : Kind(kind).rows) {
    SetFormatCode(row.xValueFormat, code);
    SetFormatCode(row.yValueFormat, code);
  }
}

void AnalysisSetupsTarget::SetTransferFunction(const std::string& output, const std::string& input) {
  // An empty output leaves the list as it is, but the input is replaced even by an empty text.
  if (!output.empty()) transferOutputs.Add(output);
  transferInput = input;
}

/*
 * Keeps the waveform rows of each analysis kind and the program-wide defaults they are filled
 * from. Rows are created and removed through the array functions, which report lack of memory as
 * an error code. The defaults live in one static object, read by the style and format functions
 * and put back by ResetWaveformDefaults. A new row has empty formats, and SetWaveformDefaults
 * leaves them so; DefaultWaveformFormats has to run before they are used.
 */
#include "plots/waveform_rows.h"

#include <cstdio>
#include <new>
#include <utility>

#include "core/error_codes.h"
#include "core/memory.h"
#include "core/program_state.h"

namespace {

WaveformDefaults& DefaultsStorage() {
  // Built on first use, so it is ready even when another static object asks for it during
  // start-up. A reset assigns into the same object, which keeps references to it valid.
  static WaveformDefaults defaults = BuiltInWaveformDefaults();
  return defaults;
}

void ResetWaveformDefaults() { DefaultsStorage() = BuiltInWaveformDefaults(); }

const ProgramStateJoin kWaveformRowsReset(ResetWaveformDefaults);

size_t StyleIndex(int i) {
  // The remainder keeps the sign of i in C++, so -3 gives -3 and is moved up to 7; 12 gives 2.
  const int index = i % 10;
  return static_cast<size_t>(index < 0 ? index + 10 : index);
}

// A copied format keeps its emptiness: an empty format means "the default", which
// DefaultWaveformFormats fills in later.
void CopyFormat(FormatCode& dst, const FormatCode& src) {
  if (src.code.empty()) {
    dst = EmptyFormatCode();
  } else {
    SetFormatCode(dst, src.code);
  }
}

bool FillFormat(FormatCode& format, const FormatCode& from) {
  if (!format.code.empty()) return false;
  format = from;
  return true;
}

}  // namespace

bool IsActiveWaveformRow(const WaveformRow& row) {
  // The test is on the character: the digit '0' counts as a group, the value 0 does not.
  return (row.options & kWaveformOutput) != 0 || (row.plotGroup >= '0' && row.plotGroup <= '9');
}

// A negative n counts as 0. Growing moves the rows to a new array, so references and pointers to
// rows taken earlier are no longer valid.
int ResizeWaveformRows(AnalysisKindSetup& kind, int n) {
  if (n < 0) n = 0;
  const size_t size = static_cast<size_t>(n);
  if (size <= kind.rows.size()) {
    kind.rows.resize(size);
    return kOk;
  }
  if (AllocationRefused()) return kErrorOutOfMemory;
  try {
    // A new array, so that a failure leaves the old rows as they were.
    std::vector<WaveformRow> grown;
    // Reserving comes before the first move: if it throws, no row has left the old array yet.
    grown.reserve(size);
    for (WaveformRow& row : kind.rows) grown.push_back(std::move(row));
    grown.resize(size);
    kind.rows = std::move(grown);
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return kOk;
}

void InitWaveformRow(WaveformRow& row) { row = WaveformRow{}; }

void FreeWaveformRowTexts(WaveformRow& row) {
  row.xExpression.clear();
  row.yExpression.clear();
  row.xRange.clear();
  row.yRange.clear();
}

// Copies field by field because the formats go through CopyFormat. A field added to WaveformRow
// must be added here too, or DeleteWaveformRow would leave its values at the old index.
void CopyWaveformRow(WaveformRow* dst, const WaveformRow& src) {
  if (dst == nullptr || dst == &src) return;
  dst->xExpression = src.xExpression;
  dst->yExpression = src.yExpression;
  dst->xRange = src.xRange;
  dst->yRange = src.yRange;
  dst->plotGroup = src.plotGroup;
  dst->options = src.options;
  CopyWaveformStyle(dst->style, src.style);
  CopyFormat(dst->xValueFormat, src.xValueFormat);
  CopyFormat(dst->yValueFormat, src.yValueFormat);
  CopyFormat(dst->xScaleFormat, src.xScaleFormat);
  CopyFormat(dst->yScaleFormat, src.yScaleFormat);
  dst->slopeMethod = src.slopeMethod;
}

void DeleteWaveformRow(AnalysisKindSetup& kind, int index) {
  if (index < 0 || static_cast<size_t>(index) >= kind.rows.size()) return;
  FreeWaveformRowTexts(kind.rows[static_cast<size_t>(index)]);
  // Each later row is copied one place down and the surplus last one dropped: deleting index 0 of
  // A, B, C gives B, C, C and then B, C.
  for (size_t i = static_cast<size_t>(index) + 1; i < kind.rows.size(); ++i) {
    CopyWaveformRow(&kind.rows[i - 1], kind.rows[i]);
  }
  kind.rows.pop_back();
}

void ClearWaveformRows(AnalysisSetups& setups) {
  for (AnalysisKindSetup& kind : setups.kinds) {
    kind.rows.clear();
    // clear() alone keeps the array's memory; this asks for it to be released.
    kind.rows.shrink_to_fit();
  }
}

void ResetLimitsFields(AnalysisSetups& setups) {
  for (AnalysisKindSetup& kind : setups.kinds) {
    for (std::string& field : kind.limits) field.clear();
  }
}

void CopyWaveformStyle(WaveformStyle& dst, const WaveformStyle& src) { dst = src; }

WaveformDefaults& CurrentWaveformDefaults() { return DefaultsStorage(); }

WaveformDefaults BuiltInWaveformDefaults() {
  constexpr std::array<int32_t, 5> kColours = {12, 9, 2, 13, 0};
  WaveformDefaults defaults;
  // The five colours repeat over ten styles, so style 5 has colour 12 again and style 6 colour 9.
  // Both tables start out equal.
  for (size_t i = 0; i < defaults.analysisStyles.size(); ++i) {
    WaveformStyle style;
    style.textColor = kColours[i % kColours.size()];
    style.lineColor = kColours[i % kColours.size()];
    defaults.analysisStyles[i] = style;
    defaults.performanceStyles[i] = style;
  }
  SetFormatCode(defaults.xValueFormat, "3");
  SetFormatCode(defaults.yValueFormat, "3");
  SetFormatCode(defaults.xScaleFormat, "2");
  SetFormatCode(defaults.yScaleFormat, "2");
  return defaults;
}

void SetWaveformDefaults(WaveformRow& row, int i) {
  const WaveformDefaults& defaults = CurrentWaveformDefaults();
  // The merge may add bits that carry no meaning; a colour slot of 32 or more must not switch
  // the row's output or axis kinds, so those bits stay as the caller set them.
  const uint32_t colour_bits = static_cast<uint32_t>(defaults.analysisStyles[StyleIndex(i)].lineColor) & 0xFFFFu;
  // Colour 45 (0x2D) loses bit 0x20 and merges as 0x0D, turning options 0xC0 into 0xCD. Bits are
  // only added, so those from an earlier call remain.
  row.options = static_cast<uint16_t>(row.options | (colour_bits & ~uint32_t{kWaveformMeaningfulOptions}));
  row.slopeMethod = defaults.slopeMethod;
  ApplyDefaultWaveformStyle(row, i);
}

void ApplyDefaultWaveformStyle(WaveformRow& row, int i) {
  CopyWaveformStyle(row.style, CurrentWaveformDefaults().analysisStyles[StyleIndex(i)]);
  row.style.reserved = 0;
}

void SetDefaultWaveformStyle(WaveformStyle& style, int i) {
  CopyWaveformStyle(style, CurrentWaveformDefaults().performanceStyles[StyleIndex(i)]);
  // The rainbow flag is cleared here as well, whereas ApplyDefaultWaveformStyle keeps the one from
  // the defaults.
  style.reserved = 0;
  style.rainbow = 0;
}

bool DefaultWaveformFormats(WaveformRow& row) {
  const WaveformDefaults& defaults = CurrentWaveformDefaults();
  bool filled = FillFormat(row.xValueFormat, defaults.xValueFormat);
  // The call stands before `|| filled` on purpose: the other way round, a format already filled
  // would short-circuit the rest and leave them empty.
  filled = FillFormat(row.yValueFormat, defaults.yValueFormat) || filled;
  filled = FillFormat(row.xScaleFormat, defaults.xScaleFormat) || filled;
  filled = FillFormat(row.yScaleFormat, defaults.yScaleFormat) || filled;
  return filled;
}

int ApplyNewCircuitWaveformRows(AnalysisSetups& setups) {
  // Graph groups of rows 0, 1 and 2 per kind (0: not plotted).
  constexpr std::array<std::array<char, 3>, kAnalysisKindCount> kGroups = {{
      {'1', '1', 0},  // transient
      {'1', '2', 0},  // AC: magnitude and phase in their own graphs
      {'1', 0, 0},    // DC
  }};
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    AnalysisKindSetup& setup = setups.kinds[static_cast<size_t>(kind)];
    // Emptying first makes all three rows fresh, since resizing alone would keep old ones. On an
    // error this kind stays empty, kinds before it already have their new rows, and the limits
    // fields are untouched.
    setup.rows.clear();
    if (const int error = ResizeWaveformRows(setup, 3); error != kOk) return error;
    for (int i = 0; i < 3; ++i) {
      WaveformRow& row = setup.rows[static_cast<size_t>(i)];
      row.plotGroup = kGroups[static_cast<size_t>(kind)][static_cast<size_t>(i)];
      // Set before SetWaveformDefaults, which only adds bits to the options; an assignment after
      // it would lose them.
      row.options = kWaveformLinearY;
      if (kind != kKindAc) row.options |= kWaveformLinearX;
      SetWaveformDefaults(row, i);
    }
  }
  ResetLimitsFields(setups);
  return kOk;
}

std::string FormatRangePair(double maximum, double minimum) {
  char text[64];
  // A minimum of zero is left out: 5 and 0 give "5", 5 and -5 give "5,-5". Six significant digits
  // remain, so 1.23456789 becomes "1.23457".
  if (minimum != 0.0) {
    std::snprintf(text, sizeof text, "%.6g,%.6g", maximum, minimum);
  } else {
    std::snprintf(text, sizeof text, "%.6g", maximum);
  }
  return text;
}

// An axis other than 0 selects the Y range. The text is copied before the assignment, so it may be
// a view of the very range it replaces.
void SetRowRangeText(AnalysisKindSetup& kind, int source_row, int axis, std::string_view text) {
  if (source_row < 0 || static_cast<size_t>(source_row) >= kind.rows.size()) return;
  WaveformRow& row = kind.rows[static_cast<size_t>(source_row)];
  (axis == 0 ? row.xRange : row.yRange) = std::string(text);
}

// The waveform rows of a circuit's analyses: one row per waveform to plot or print, with its X
// and Y expressions, ranges, graph group, style and number formats, kept per analysis kind
// beside the kind's limits field texts and option word. The plot view owns these records and
// saves them with the circuit; the runs read them, and the Analysis Limits dialog edits them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/format_code.h"
#include "engine/analysis_limits.h"
#include "engine/analysis_stepping.h"

// How one waveform is drawn: six words, copied as a block.
struct WaveformStyle {
  int32_t textColor = 0;    // colour slot of the waveform's label text
  int32_t lineColor = 0;    // colour slot of the waveform's line
  int32_t lineWidth = 1;    // pixels
  int32_t reserved = 0;     // always 0
  int32_t linePattern = 0;  // 0 solid, 1 Dash, 2 Dot, 3 DashDot, 4 DashDotDot
  int32_t rainbow = 0;      // 1: the runs of a stepped waveform get a sequence of colours
};

// Option bits of a row; the other bits carry no meaning.
constexpr uint16_t kWaveformOutput = 0x20;   // the values go to the numeric output file
constexpr uint16_t kWaveformLinearX = 0x40;  // X axis linear (clear: logarithmic)
constexpr uint16_t kWaveformLinearY = 0x80;  // Y axis linear (clear: logarithmic)
constexpr uint16_t kWaveformMeaningfulOptions = kWaveformOutput | kWaveformLinearX | kWaveformLinearY;

// Slope units of the cursor table.
constexpr int32_t kSlopeNormal = 0;
constexpr int32_t kSlopeDbPerOctave = 1;
constexpr int32_t kSlopeDbPerDecade = 2;

// An empty format: filled from the program's default formats before it is used.
inline FormatCode EmptyFormatCode() { return FormatCode{"", 0, 0}; }

struct WaveformRow {
  WaveformStyle style;
  std::string xExpression;
  std::string yExpression;
  std::string xRange;  // "Auto", or "<high>[,<low>]"
  std::string yRange;
  char plotGroup = 0;  // '1'..'9': the graph group; 0: not plotted
  uint16_t options = 0;
  FormatCode xValueFormat = EmptyFormatCode();
  FormatCode yValueFormat = EmptyFormatCode();
  FormatCode xScaleFormat = EmptyFormatCode();
  FormatCode yScaleFormat = EmptyFormatCode();
  int32_t slopeMethod = kSlopeNormal;
};

// Plotted (a digit as plot group) or printed (OUTPUT).
bool IsActiveWaveformRow(const WaveformRow& row);

// Temperature types of an analysis kind.
constexpr int kTemperatureLinear = 0;
constexpr int kTemperatureList = 1;

// What the plot view keeps of one analysis kind.
struct AnalysisKindSetup {
  std::vector<WaveformRow> rows;
  LimitsFieldTexts limits{};
  uint32_t options = 0;  // the limits' bits and the plot view's display bits
  int temperatureType = kTemperatureLinear;
  AnalysisStepping stepping;
  MonteCarloOptions monteCarlo;
};

// What the plot view keeps of all three analysis kinds, indexed by kind.
struct AnalysisSetups {
  std::array<AnalysisKindSetup, kAnalysisKindCount> kinds{};
  // The DC sweep methods of variables 1 and 2.
  std::array<int, 2> dcSweepMethods{kDcSweepLinear, kDcSweepNone};
};

// Row array operations.
// Makes the kind's rows exactly n long: shrinking drops the rows from n on, growing keeps the
// old rows and adds rows as InitWaveformRow makes them. 0, or 15002 with nothing changed when
// memory runs out (no message is shown).
int ResizeWaveformRows(AnalysisKindSetup& kind, int n);
// Empty texts, no plot group, options 0, colours 0, width 1, solid, no rainbow, empty formats,
// slope method Normal.
void InitWaveformRow(WaveformRow& row);
// Empties the four texts.
void FreeWaveformRowTexts(WaveformRow& row);
// Copies the texts, plot group, options, style, formats (normalised; an empty format stays
// empty) and slope method. A null destination or a copy onto itself does nothing.
void CopyWaveformRow(WaveformRow* dst, const WaveformRow& src);
// Removes row index, moving the later rows up one place; an index outside the rows changes
// nothing. Deleting the only row leaves no rows.
void DeleteWaveformRow(AnalysisKindSetup& kind, int index);
// Removes every row of the three kinds (a circuit read again or destroyed).
void ClearWaveformRows(AnalysisSetups& setups);
// Empties every limits field of the three kinds.
void ResetLimitsFields(AnalysisSetups& setups);
void CopyWaveformStyle(WaveformStyle& dst, const WaveformStyle& src);

// Program-wide defaults of waveforms, set by the preferences.
struct WaveformDefaults {
  std::array<WaveformStyle, 10> analysisStyles{};     // 2D waveforms 1 to 10
  std::array<WaveformStyle, 10> performanceStyles{};  // performance waveforms 1 to 10
  int32_t slopeMethod = kSlopeNormal;
  FormatCode xValueFormat;
  FormatCode yValueFormat;
  FormatCode xScaleFormat;
  FormatCode yScaleFormat;
};
// The defaults in use (the program's built-in ones after a reset).
WaveformDefaults& CurrentWaveformDefaults();
// The built-in defaults: line and text colours 12, 9, 2, 13, 0 repeated, width 1, solid, no
// rainbow; value formats "3", scale formats "2"; slope method Normal.
WaveformDefaults BuiltInWaveformDefaults();

// Gives row i the default slope method and default 2D style i mod 10. Low bits of the default
// line colour word are merged into the row's options; the OUTPUT, LINEARX and LINEARY bits are
// never set by that merge.
void SetWaveformDefaults(WaveformRow& row, int i);
// Copies default 2D style i mod 10 into the row's style (reserved word cleared).
void ApplyDefaultWaveformStyle(WaveformRow& row, int i);
// Copies default performance style i mod 10 (reserved word and rainbow flag cleared).
void SetDefaultWaveformStyle(WaveformStyle& style, int i);
// Fills each empty value and scale format from the defaults; true when anything was filled.
bool DefaultWaveformFormats(WaveformRow& row);

// A new circuit's rows: three per kind. Row 0 in group 1; row 1 in group 1 (transient), group 2
// (AC) or none (DC); row 2 in none; every row LINEARY, transient and DC rows also LINEARX; each
// row then gets the defaults of its index. All limits fields are emptied. 0 or 15002.
int ApplyNewCircuitWaveformRows(AnalysisSetups& setups);

// Graph ranges back into rows.
// The range text of an axis shown from `minimum` to `maximum`: "%.6g,%.6g" (maximum, minimum)
// when the minimum is not zero, else "%.6g" of the maximum alone.
std::string FormatRangePair(double maximum, double minimum);
// Replaces the X range (axis 0) or Y range (axis 1) of row `source_row`; a source row of -1,
// or one outside the rows, changes nothing.
void SetRowRangeText(AnalysisKindSetup& kind, int source_row, int axis, std::string_view text);

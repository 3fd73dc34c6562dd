// What one curve of a performance, 3D or Monte Carlo plot shows: the performance function
// measured on a waveform of the circuit's analysis plot, under a condition and with arguments;
// the step variable along its X (and, in 3D, Z) axis; the temperature, Monte Carlo case and step
// values held for the other step variables; and how the curve is drawn and scaled. The views
// and their property pages pass it around, and circuit files store it as keys.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/format_code.h"
#include "engine/analysis_stepping.h"
#include "plots/waveform_rows.h"
#include "specialplots/run_counting.h"

struct CRPNHeader;

// The longest condition text kept (the field holds 52 characters with its end).
constexpr size_t kPlotSpecBooleanLength = 51;

// Opcode of a read of a stored waveform inside a compiled condition.
constexpr int kStoredWaveformOpcode = 516;

// "Can't find expression '%s'.": a condition reads values no plotted waveform stores.
constexpr int kMessageExpressionNotFound = 13781;

// Which plot kind writes a spec's keys.
constexpr int kPlotSpecKeysPerformance = 19;
constexpr int kPlotSpecKeys3D = 8;
constexpr int kPlotSpecKeysMonteCarlo = 6;

constexpr int kAxisXData = 0;
constexpr int kAxisZData = 1;

// The plot groups a performance window offers; a curve's plotNum is one of 1 to this.
constexpr int kPlotGroupCount = 9;

struct PlotSpec {
  WaveformStyle style;
  int perfFunction = 0;
  int graphIndex = 0;      // the measured graph of the plot view; -1 when expression matches none
  std::string expression;  // the measured waveform's Y expression; empty: none
  std::string boolean = "1";
  std::array<double, 3> args{1, 1, 2};
  int plotNum = 1;  // curves of one number share one plot: 1 to kPlotGroupCount
  std::array<FormatCode, 2> valueFormat{};  // X, Y
  int hidden = 0;
  bool missing = false;  // its waveform or condition cannot be found or compiled
  int tempCase = 0;
  int monteCarloCase = 0;
  std::array<int, kStepEntryCount> steppingCase{};
  std::array<FormatCode, 2> scaleFormat{};
  std::array<double, 2> rangeMin{};
  std::array<double, 2> rangeMax{};
  std::array<int, 2> autoScale{1, 1};
  int xData = 0;
  int zData = 0;

  // The defaults of curve number `curve` over the grid's plot view (see plot_spec.cpp).
  void Init(int curve, const RunGrid& grid);
  // Function, graph, expression, condition, arguments, held cases, axis variables, auto scale,
  // plot number and hidden flag; style, formats, ranges and the missing flag stay.
  void CopyFrom(const PlotSpec& other);
  // The expression becomes the Y expression of graph graphIndex of the plot view.
  void GetWaveformText(const RunGrid& grid);
  // graphIndex becomes the first graph whose Y expression equals the expression (case
  // ignored); -1 when none or no expression.
  void FindGraph(const RunGrid& grid);
  // X range from the xData variable's values over the runs, Y range from the measured graph.
  void UpdateRanges(const RunGrid& grid);
  // Compiles the condition for the grid's analysis kind into `target` and binds it to the
  // stored waveforms. The compiler's code (it reported the error), or 15055 after 13781 when
  // the condition reads values that no plotted waveform stores.
  int CompileCondition(CRPNHeader& target, const RunGrid& grid) const;
  // "Name(expression)", or in full "Name(expression,condition,args...)" with one ",%g" per
  // argument label.
  std::string FormatPerformanceCall(bool full) const;
};

// The runs an axis variable walks while every other variable stays at its held step.
struct StepRange {
  int first = 0;
  int last = 0;
  int step = 1;
};
StepRange GetStepRange(const PlotSpec& spec, int axis, const RunGrid& grid);

// The label of a step variable: "Temperature", "Case", the stepping entry's name (with
// ".Param" unless it steps the value), the graph's X expression for its own X.
std::string StepVariableName(const RunGrid& grid, int code, int graph = 0);
// " :..." with the fixed values of the step variables on no axis (empty when none).
std::string StepSelectionText(const RunGrid& grid, const PlotSpec& spec, bool three_d);
// The title of a performance plot: "Blank" without curves, else the full call of the first
// curve " vs " its X variable, and its step selection.
std::string BuildTitle(const std::vector<PlotSpec>& specs, const RunGrid& grid);

// Replaces in the compiled expression each run of ops equal to a plotted graph's X or Y
// expression by the stored-waveform op; true when it still reads live simulation values.
bool BindStoredWaveforms(CRPNHeader& expr, int opcode, const RunGrid& grid);

// The circuit-file keys of a spec, in writing order, for the plot kind (kPlotSpecKeys...).
std::vector<std::pair<std::string, std::string>> PlotSpecKeys(const PlotSpec& spec, int which, bool version6);
// Reads one key (any order; unknown keys are passed over). True when the key was a spec's.
bool ReadPlotSpecKey(PlotSpec& spec, std::string_view key, std::string_view value);

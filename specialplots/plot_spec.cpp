/*
 * Keeps what one curve shows and derives from it a compiled condition, the run numbers to walk,
 * the labels and the circuit-file keys. A spec names its waveform by expression text, and the
 * graph index is looked up from that text, so the lookup must come before code that measures or
 * labels by index. Runs form one flat sequence, with temperature groups outermost and stepped
 * entries or Monte Carlo cases inside, and the held cases are offsets into it. The key writer
 * omits several default values, so the reader must start from a spec that already holds the
 * defaults.
 */
#include "specialplots/plot_spec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/key_value_parsers.h"
#include "core/line_pattern.h"
#include "core/number_parse.h"
#include "core/show_message.h"
#include "engine/run_context.h"
#include "expr/expr_collapse_signs.h"
#include "expr/expr_compiled.h"
#include "expr/expr_compiler.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_opcodes.h"
#include "expr/expr_parse_request.h"
#include "plots/analysis_data.h"
#include "plots/stored_waveform_binding.h"
#include "specialplots/perf_function_table.h"

namespace {

// Token kinds of a plot condition.
constexpr uint32_t kConditionTokenKinds = 2112;

bool HasView(const RunGrid& grid) { return grid.view != nullptr; }

// An analysis kind is current: its plot data are there with their graphs.
bool KindIsCurrent(const RunGrid& grid) { return HasView(grid) && grid.kind >= 0; }

// Gives null for a missing view and for an index outside the list, so the -1 of an unmatched
// expression can be passed straight in.
const PlotGraph* GraphOf(const RunGrid& grid, int index) {
  if (!HasView(grid) || index < 0 || static_cast<size_t>(index) >= grid.view->Graphs().size()) return nullptr;
  return &grid.view->Graphs()[static_cast<size_t>(index)];
}

// Keeps six significant digits for labels and titles: 1234567 becomes 1.23457e+06.
std::string FormatG(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Keeps 16 significant digits for values written to the circuit file, where the short label form
// would lose precision.
std::string FormatFull(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.16g", value);
  return text;
}

bool IsEntryCode(int code) { return code >= kStepVariableEntry && code < kStepVariableEntry + kStepEntryCount; }

// Ops that read a live value of the run (a node, a variable, a device or model field).
bool ReadsLiveValue(const ExprOp& op) {
  switch (op.opcode) {
    case kOpDigitalNode:
    case kOpValue:
    case kOpModelParam:
    case kOpComplexValue:
    case kOpAcNodeVoltage: return true;
    default: return false;
  }
}

// An argument key ("Arg %d", 0 to 2): the argument takes the value's number, unless it does
// not read as a finite value. False for any other key.
bool ReadPlotArg(PlotSpec& spec, std::string_view key, std::string_view value) {
  // The length test admits a single digit after the blank, so "Arg 2" sets args[2] while "Arg 12"
  // is not taken as an argument key.
  if (key.size() != 5 || !StartsWithNoCase(key, "Arg ") || key[4] < '0' || key[4] > '2') return false;
  const double parsed = ParseNumber(value);
  if (std::isfinite(parsed)) spec.args[static_cast<size_t>(key[4] - '0')] = parsed;
  return true;
}

}  // namespace

// Resets the whole spec first, so fields not set below hold their declared defaults. The axis
// choices depend on what the grid repeats: with entries 0 and 2 enabled and stepped independently,
// X becomes entry 0 and Z becomes entry 2. With a single repeated variable, both axes name the
// same one.
void PlotSpec::Init(int curve, const RunGrid& grid) {
  *this = PlotSpec();
  SetDefaultWaveformStyle(style, curve);
  style.reserved = 0;
  style.rainbow = 0;
  const WaveformDefaults& defaults = CurrentWaveformDefaults();
  valueFormat = {defaults.xValueFormat, defaults.yValueFormat};
  scaleFormat = {defaults.xScaleFormat, defaults.yScaleFormat};
  if (KindIsCurrent(grid)) {
    if (const PlotGraph* graph = GraphOf(grid, 0)) {
      expression = graph->yText;
      rangeMin[1] = graph->yMin;
      rangeMax[1] = graph->yMax;
    }
  }
  // Along X: the temperature list, else the Monte Carlo case, else the first enabled entry.
  if (grid.temperatureList) {
    xData = kStepVariableTemperature;
  } else if (grid.monteCarloOn) {
    xData = kStepVariableCase;
  } else if (!HasView(grid)) {
    xData = kStepVariableEntry;
  } else {
    for (int i = 0; i < kStepEntryCount; ++i) {
      if (grid.entryOn[static_cast<size_t>(i)]) {
        xData = kStepVariableEntry + i;
        break;
      }
    }
  }
  // Along Z: the last of the temperature list, the Monte Carlo case and the enabled entries
  // (the first entry under simultaneous stepping).
  if (grid.temperatureList) zData = kStepVariableTemperature;
  // Later assignments win here, so a Monte Carlo case replaces the temperature list and an enabled
  // entry replaces both.
  if (grid.monteCarloOn) zData = kStepVariableCase;
  if (KindIsCurrent(grid)) {
    for (int i = 0; i < kStepEntryCount; ++i) {
      if (!grid.entryOn[static_cast<size_t>(i)]) continue;
      zData = kStepVariableEntry + i;
      if (grid.simultaneous) break;
    }
  }
}

// The graph index travels with the expression, so the pair stays consistent as long as both specs
// refer to the same plot view.
void PlotSpec::CopyFrom(const PlotSpec& other) {
  perfFunction = other.perfFunction;
  graphIndex = other.graphIndex;
  expression = other.expression;
  boolean = other.boolean;
  args = other.args;
  tempCase = other.tempCase;
  monteCarloCase = other.monteCarloCase;
  steppingCase = other.steppingCase;
  xData = other.xData;
  zData = other.zData;
  autoScale = other.autoScale;
  plotNum = other.plotNum;
  hidden = other.hidden;
}

// An index without a graph leaves the old expression in place instead of clearing it.
void PlotSpec::GetWaveformText(const RunGrid& grid) {
  if (const PlotGraph* graph = GraphOf(grid, graphIndex)) expression = graph->yText;
}

void PlotSpec::FindGraph(const RunGrid& grid) {
  // Cleared before the early return, so a stale index cannot survive a missing view or an empty
  // expression.
  graphIndex = -1;
  if (!HasView(grid) || expression.empty()) return;
  const auto& graphs = grid.view->Graphs();
  for (size_t g = 0; g < graphs.size(); ++g) {
    if (EqualsNoCase(graphs[g].yText, expression)) {
      graphIndex = static_cast<int>(g);
      return;
    }
  }
}

// An unmatched expression (-1) takes its ranges from graph 0. A range for which the grid has no
// data keeps its previous numbers.
void PlotSpec::UpdateRanges(const RunGrid& grid) {
  if (!HasView(grid)) return;
  AxisDataRange(grid, xData, std::max(graphIndex, 0), rangeMin[0], rangeMax[0]);
  if (const PlotGraph* graph = GraphOf(grid, std::max(graphIndex, 0))) {
    rangeMin[1] = graph->yMin;
    rangeMax[1] = graph->yMax;
  }
}

int PlotSpec::CompileCondition(CRPNHeader& target, const RunGrid& grid) const {
  // Signs are collapsed in a copy, so the text the user typed stays unchanged for the file and for
  // the message below.
  std::string text = boolean;
  CollapseSigns(text);
  // The target may still hold an earlier compilation, which is released before the new one is
  // built into it.
  FreeCompiledExpr(target);
  ExprParse request;
  // The mask has one bit per analysis kind: kind 2 gives 4. Without a kind, bit 0 is used.
  const uint32_t mask = grid.kind >= 0 ? 1u << grid.kind : 1u;
  // The condition compiles in the plot view's run (the thread's own context without a view); it
  // is evaluated over the stored runs while the window builds its curves, and freed or
  // compiled afresh before the next build.
  ExprContext& context = grid.view != nullptr ? grid.view->Run().expr : ThreadExprContext();
  InitExprParse(request, text, &target, mask, kConditionTokenKinds, context);
  if (const int error = CompileExpression(request); error != kOk) return error;
  // A read still live after binding would not follow the stored run being measured, so the
  // compiled form is released and the condition is refused.
  if (BindStoredWaveforms(target, kStoredWaveformOpcode, grid)) {
    FreeCompiledExpr(target);
    ShowMessage("E", kMessageExpressionNotFound, boolean);
    return kErrorReported;
  }
  return kOk;
}

std::string PlotSpec::FormatPerformanceCall(bool full) const {
  const auto& table = PerfFunctionTable();
  // The function number is clamped before it indexes the table, so an out-of-range number shows
  // the nearest row's name.
  const PerfFunctionInfo& row = table[static_cast<size_t>(std::clamp(perfFunction, 0, kPerfFunctionCount - 1))];
  std::string text = std::string(row.name) + "(" + expression;
  if (full) {
    text += "," + boolean;
    // The arguments end at the first null label. With expression v(out), condition 1, arguments 1,
    // 1, 2 and two labels, the text after the name is "(v(out),1,1,1)".
    for (size_t k = 0; k < 3 && row.argLabels[k] != nullptr; ++k) text += "," + FormatG(args[k]);
  }
  return text + ")";
}

// Adds up the offsets of the held variables to get the first run, then takes the stride of the
// axis variable as the step. For example, entry 0 has 3 steps, entry 1 has 4, and X is entry 0
// with entry 1 held at step 2. The stride of entry 0 is 4, the first run is 2 and the last is (3 -
// 1) * 4 + 2 = 10, so runs 2, 6 and 10 are walked.
StepRange GetStepRange(const PlotSpec& spec, int axis, const RunGrid& grid) {
  const int code = axis == kAxisZData ? spec.zData : spec.xData;
  const int n = GetRunCount(grid);
  StepRange range;
  if (code == kStepVariableTemperature) {
    range.step = n;
    range.last = n * GetRunGroupCount(grid) - 1;
  } else if (grid.temperatureList) {
    // Skips the whole groups before the held temperature: with 12 runs per group, held case 2
    // starts at run 24.
    range.first = n * spec.tempCase;
  }
  if (grid.steppingOn) {
    int axis_entry = -1;
    for (int i = 0; i < kStepEntryCount; ++i) {
      if (!grid.entryOn[static_cast<size_t>(i)]) continue;
      // Entries stepped together share one position in the run sequence, so the first enabled
      // entry stands for them and the loop stops there. Its held step counts only when the axis is
      // not an entry.
      if (grid.simultaneous) {
        axis_entry = i;
        if (code < kStepVariableEntry) range.first += spec.steppingCase[static_cast<size_t>(i)];
        break;
      }
      if (code == kStepVariableEntry + i) {
        axis_entry = i;
      } else {
        range.first += GetRunCountProduct(grid, i) * spec.steppingCase[static_cast<size_t>(i)];
      }
    }
    if (code < kStepVariableEntry) {
      // One run is taken from each group, at the held position inside it. With 12 runs per group,
      // 3 groups and position 5, the runs are 5, 17 and 29.
      range.step = n;
      range.last = (GetRunGroupCount(grid) - 1) * n + range.first;
    } else if (axis_entry >= 0) {
      range.step = GetRunCountProduct(grid, axis_entry);
      const int steps = grid.simultaneous ? GetRunCountProduct(grid, -1) : grid.stepCount[static_cast<size_t>(axis_entry)];
      range.last = (steps - 1) * range.step + range.first;
    }
  } else if (grid.monteCarloOn) {
    if (code != kStepVariableCase) range.first += spec.monteCarloCase;
    range.last = range.first + grid.monteCarloRuns - 1;
    range.step = 1;
  }
  // An analysis that stopped early stores fewer runs than its settings promise. With no stored
  // runs, last becomes -1 and a walk starting at 0 visits nothing.
  range.last = std::min(range.last, grid.storedRuns - 1);
  return range;
}

// Returns an empty text for an unknown code, for an entry when no analysis kind is current, and
// for a missing graph.
std::string StepVariableName(const RunGrid& grid, int code, int graph) {
  if (code == kStepVariableTemperature) return "Temperature";
  if (code == kStepVariableCase) return "Case";
  if (code == kStepVariableOwnX) {
    const PlotGraph* g = GraphOf(grid, graph);
    return g != nullptr ? g->xText : "";
  }
  if (IsEntryCode(code) && KindIsCurrent(grid)) {
    const StepEntryTexts& entry =
        grid.view->Setups().kinds[static_cast<size_t>(grid.kind)].stepping.entries[static_cast<size_t>(code - kStepVariableEntry)];
    // The parameter is appended only when it tells something: a plain value or a symbolic entry is
    // known by its name alone.
    if (entry.param.empty() || EqualsNoCase(entry.param, "Value") || (entry.flags & kStepSymbolic) != 0) return entry.name;
    return entry.name + "." + entry.param;
  }
  return "";
}

std::string StepSelectionText(const RunGrid& grid, const PlotSpec& spec, bool three_d) {
  auto on_axis = [&](int code) { return spec.xData == code || (three_d && spec.zData == code); };
  // The value shown is that of the first run of the held step.
  auto run_value = [&](int code, int run) {
    // The clamp keeps the lookup inside the stored runs after an early stop. With none stored it
    // asks for run 0, for which RunAxisValue gives 0.
    return RunAxisValue(grid, code, std::clamp(run, 0, std::max(grid.storedRuns - 1, 0)));
  };
  std::string text;
  const int n = GetRunCount(grid);
  if (grid.temperatureList && !on_axis(kStepVariableTemperature)) {
    text += " Temperature = " + FormatG(run_value(kStepVariableTemperature, n * spec.tempCase));
  }
  if (grid.steppingOn) {
    for (int i = 0; i < kStepEntryCount; ++i) {
      if (!grid.entryOn[static_cast<size_t>(i)] || on_axis(kStepVariableEntry + i)) continue;
      // Converts the held step to a run of the first temperature group. Entries stepped together
      // advance by one run per step, independent ones by the product of the counts after them.
      const int stride = grid.simultaneous ? 1 : GetRunCountProduct(grid, i);
      const int run = stride * spec.steppingCase[static_cast<size_t>(i)];
      text += " " + StepVariableName(grid, kStepVariableEntry + i) + " = " +
              FormatG(run_value(kStepVariableEntry + i, run));
    }
  } else if (grid.monteCarloOn && !on_axis(kStepVariableCase)) {
    // Cases are held from 0 but shown from 1, so held case 0 reads "Case= 1".
    text += " Case= " + std::to_string(spec.monteCarloCase + 1);
  }
  // Each part starts with its own blank, so the pieces join as " : Temperature = 27".
  return text.empty() ? text : " :" + text;
}

std::string BuildTitle(const std::vector<PlotSpec>& specs, const RunGrid& grid) {
  if (specs.empty()) return "Blank";
  // Further curves do not appear in the title, even when they measure something else.
  const PlotSpec& first = specs.front();
  return first.FormatPerformanceCall(true) + " vs " + StepVariableName(grid, first.xData, std::max(first.graphIndex, 0)) +
         StepSelectionText(grid, first, false);
}

// Replaces what the plotted graphs can supply, then looks for live reads among the ops that
// remain; the order matters, since before binding a plotted waveform is itself a live read.
// Without a view nothing is replaced. The inner call with a span selects another overload and is
// not recursion.
bool BindStoredWaveforms(CRPNHeader& expr, int opcode, const RunGrid& grid) {
  if (HasView(grid)) {
    const auto& graphs = grid.view->Graphs();
    BindStoredWaveforms(expr, opcode, std::span<const PlotGraph>(graphs.data(), graphs.size()));
  }
  return std::any_of(expr.ops.begin(), expr.ops.end(), ReadsLiveValue);
}

// The writer and ReadPlotSpecKey must agree on names and on what an absent key means. Held cases
// of 0 are left out, for instance, so reading into a used spec would keep its old cases.
std::vector<std::pair<std::string, std::string>> PlotSpecKeys(const PlotSpec& spec, int which, bool version6) {
  std::vector<std::pair<std::string, std::string>> keys;
  const bool performance = which == kPlotSpecKeysPerformance;
  const bool with_axes = performance || which == kPlotSpecKeys3D;
  keys.emplace_back("Function", PerfFunctionTable()[static_cast<size_t>(std::clamp(spec.perfFunction, 0, kPerfFunctionCount - 1))].name);
  if (!spec.expression.empty()) keys.emplace_back("Expression", spec.expression);
  if (!spec.boolean.empty()) keys.emplace_back("Boolean", spec.boolean);
  for (int k = 0; k < 3; ++k) keys.emplace_back("Arg " + std::to_string(k), FormatFull(spec.args[static_cast<size_t>(k)]));
  if (performance) {
    // Without version6 there is a single colour key, written from the line colour, and the reader
    // applies it to both line and text.
    if (!version6) {
      if (spec.style.lineColor > 0) keys.emplace_back("Color", std::to_string(spec.style.lineColor));
    } else {
      if (spec.style.lineColor > 0) keys.emplace_back("Line Color", std::to_string(spec.style.lineColor));
      if (spec.style.textColor > 0) keys.emplace_back("Text Color", std::to_string(spec.style.textColor));
    }
    if (spec.style.lineWidth > 1) keys.emplace_back("LWdth", std::to_string(spec.style.lineWidth));
    if (version6 && spec.style.linePattern != 0) {
      if (const char* name = LinePatternName(spec.style.linePattern)) keys.emplace_back("Pattern", name);
    }
    if (spec.plotNum != 0) keys.emplace_back("PlotNum", std::to_string(spec.plotNum));
  }
  if (with_axes) {
    keys.emplace_back("XData", std::to_string(spec.xData));
    keys.emplace_back("ZData", std::to_string(spec.zData));
  }
  if (performance) {
    // The key carries the hidden field unchanged, so 1 under "Enable" stands for a hidden curve;
    // the reader stores it back the same way.
    keys.emplace_back("Enable", std::to_string(spec.hidden));
    for (int a = 0; a < 2; ++a) {
      const char axis = a == 0 ? 'X' : 'Y';
      const size_t i = static_cast<size_t>(a);
      keys.emplace_back(std::string("Auto Scale ") + axis, spec.autoScale[i] != 0 ? "Yes" : "No");
      keys.emplace_back(std::string("Range Min ") + axis, FormatFull(spec.rangeMin[i]));
      keys.emplace_back(std::string("Range Max ") + axis, FormatFull(spec.rangeMax[i]));
      keys.emplace_back(std::string("VFmt") + axis, spec.valueFormat[i].code);
      keys.emplace_back(std::string("SFmt") + axis, spec.scaleFormat[i].code);
    }
  }
  if (spec.tempCase != 0) keys.emplace_back("TempCase", std::to_string(spec.tempCase));
  if (spec.monteCarloCase != 0) keys.emplace_back("MCCase", std::to_string(spec.monteCarloCase));
  if (with_axes) {
    for (int i = 0; i < kStepEntryCount; ++i) {
      if (spec.steppingCase[static_cast<size_t>(i)] != 0) {
        keys.emplace_back("SteppingCase " + std::to_string(i), std::to_string(spec.steppingCase[static_cast<size_t>(i)]));
      }
    }
  }
  return keys;
}

// Matches names without regard to case and tests the fixed names before the per-axis ones, which
// are recognised by their last letter.
bool ReadPlotSpecKey(PlotSpec& spec, std::string_view key, std::string_view value) {
  auto is = [&](std::string_view name) { return EqualsNoCase(key, name); };
  auto integer = [&] { return static_cast<int>(ParseInt(value)); };
  // A number that does not read as a finite value leaves the field as it was.
  auto number = [&](double& field) {
    const double parsed = ParseNumber(value);
    if (std::isfinite(parsed)) field = parsed;
  };
  if (is("Function")) {
    // An unknown function name leaves the current function in place, yet the key still counts as
    // read.
    const int row = FindPerfFunction(value);
    if (row >= 0) spec.perfFunction = row;
  } else if (is("Expression")) {
    spec.expression = std::string(value);
  } else if (is("Boolean")) {
    // A blank condition reads as the default one (every run), as the writer leaves it out.
    spec.boolean = value.empty() ? PlotSpec{}.boolean : std::string(value.substr(0, kPlotSpecBooleanLength));
  } else if (ReadPlotArg(spec, key, value)) {
    // An argument, read.
  } else if (is("Color")) {
    spec.style.lineColor = spec.style.textColor = integer();
  } else if (is("Line Color")) {
    spec.style.lineColor = integer();
  } else if (is("Text Color")) {
    spec.style.textColor = integer();
  } else if (is("LWdth")) {
    spec.style.lineWidth = std::max(1, integer());
  } else if (is("Pattern")) {
    ParseLinePattern(spec.style.linePattern, value);
  } else if (is("PlotNum")) {
    // A group the window does not offer reads as the nearest one it shows the curve in; 0 would
    // not even be written back (the writer leaves it out, and an absent key reads as 1).
    spec.plotNum = std::clamp(integer(), 1, kPlotGroupCount);
  } else if (is("XData")) {
    spec.xData = integer();
  } else if (is("ZData")) {
    spec.zData = integer();
  } else if (is("Enable")) {
    spec.hidden = integer();
  } else if (is("TempCase")) {
    // Held cases are multiplied into run numbers, so a negative one is raised to 0 here.
    spec.tempCase = std::max(0, integer());
  } else if (is("MCCase")) {
    spec.monteCarloCase = std::max(0, integer());
  } else if (StartsWithNoCase(key, "SteppingCase ") && key.size() == 14 && key[13] >= '0' && key[13] <= '9') {
    spec.steppingCase[static_cast<size_t>(key[13] - '0')] = std::max(0, integer());
  } else if (key.size() >= 3) {
    // The per-axis keys end in X or Y.
    const char last = key.back();
    // The final letter picks the array slot and the rest picks the field: "Range Min Y" sets
    // rangeMin[1]. The stem keeps its trailing blank, which is why the names compared below end in
    // one.
    const int a = last == 'X' || last == 'x' ? 0 : last == 'Y' || last == 'y' ? 1 : -1;
    if (a < 0) return false;
    const size_t i = static_cast<size_t>(a);
    const std::string_view stem = key.substr(0, key.size() - 1);
    if (EqualsNoCase(stem, "Auto Scale ")) {
      spec.autoScale[i] = IsYes(value) ? 1 : 0;
    } else if (EqualsNoCase(stem, "Range Min ")) {
      number(spec.rangeMin[i]);
    } else if (EqualsNoCase(stem, "Range Max ")) {
      number(spec.rangeMax[i]);
    } else if (EqualsNoCase(stem, "VFmt")) {
      SetFormatCode(spec.valueFormat[i], value);
    } else if (EqualsNoCase(stem, "SFmt")) {
      SetFormatCode(spec.scaleFormat[i], value);
    } else {
      return false;
    }
  } else {
    return false;
  }
  // True means that the key was recognised, not that its value was usable.
  return true;
}

#include "plots/analysis_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/show_message.h"
#include "core/case_compare.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "engine/solution_name_binder.h"
#include "engine/value_list.h"
#include "expr/expr_classes.h"
#include "expr/expr_compiler.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_evaluator.h"
#include "expr/expr_opcodes.h"
#include "expr/expr_parse_request.h"
#include "models/engine_solution_view.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/defines.h"
#include "plots/dsp_waveforms.h"
#include "plots/open_analysis.h"
#include "plots/plot_expression_compare.h"
#include "plots/plot_expression_parse.h"
#include "plots/plot_scaling.h"
#include "plots/stored_waveform_binding.h"

namespace {

// Whether the compiled expression, or one it calls, takes a DB.
bool UsesDb(const CRPNHeader& expression) {
  for (const ExprOp& op : expression.ops) {
    if (op.opcode == kOpDb) return true;
  }
  return std::any_of(expression.subExpressions.begin(), expression.subExpressions.end(), UsesDb);
}

// The text without blanks outside double quotes.
std::string StripUnquotedBlanks(const std::string& text) {
  std::string out;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t')) continue;
    out.push_back(c);
  }
  return out;
}

// 'T' or 'F' when the text is that single variable.
char AxisMark(const std::string& text) {
  if (text.size() != 1) return 0;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return c == 'T' || c == 'F' ? c : 0;
}

bool IsDigitAnalysisData(char c) { return c >= '0' && c <= '9'; }

// Restarts (mode 1) or commits (mode 0) the history functions of the graphs' expressions; those
// without any are left alone.
void EvaluatePlotExpressions(std::vector<PlotGraph>& graphs, int mode) {
  for (PlotGraph& graph : graphs) {
    for (CRPNHeader* expr : {&graph.compiledX, &graph.compiledY}) {
      if ((expr->featureFlags & kExprFlagHistory) != 0) UpdateExpressionHistory(*expr, mode);
    }
  }
}

}  // namespace

AnalysisData::AnalysisData() = default;

AnalysisData::~AnalysisData() {
  if (StoredWaveformSource() == this) SetStoredWaveformSource(nullptr);
  run_data_.Close();
  ClearGraphs();
}

void AnalysisData::ClearGraphs() {
  store_.FreeDataStore();
  store_.CloseSpillFile();
  for (PlotGraph& graph : graphs_) {
    FreeCompiledExpr(graph.compiledX);
    FreeCompiledExpr(graph.compiledY);
  }
  graphs_.clear();
  plotted_count_ = 0;
}

// Before the first run: the graphs are built from the rows of the kind, the store is prepared
// and reset, and the run-data file is opened for the kind's run-data mode.
int AnalysisData::BeginAnalysis(int analysis_kind, EngineState& state) {
  ClearGraphs();
  run_data_.Close();
  kind_ = analysis_kind;
  state_ = &state;
  error_ = 0;
  setup_failed_ = false;
  run_counter_ = 0;
  point_index_ = -1;
  pending_ = false;
  waveform_binder_.reset();
  binder_.reset();
  view_ = std::make_unique<EngineSolutionView>(state);
  // The view reads the analysis's name tables; a copy would hold a large circuit's names twice.
  view_->ReadNamesFrom(&nodeNames, &partNames);
  binder_ = std::make_unique<ScopedSolutionNameBinder>(state.run.expr, *view_);
  waveform_binder_ = std::make_unique<ScopedPlotWaveformBinder>(state.run.expr, *this);
  ChooseRunDataMode(analysis_kind);
  int result = OpenRunDataFile(state);
  if (result == kOk) result = StartPlotting(analysis_kind, true);
  // A probe's replot is not drawn afresh before its run and checks no groups.
  if (result == kOk && !probe) result = CheckPlotGroups();
  if (result == kOk && analysis_kind == kKindAc && Retrieving() && NoiseUse() != 0) {
    // The file keeps no noise: an analysis that plots noise is simulated.
    run_data_.Close();
    run_data_mode_ = kRunDataNormal;
  }
  if (result == kOk) store_.ResetDataStore();
  return result;
}

void AnalysisData::ChooseRunDataMode(int analysis_kind) {
  const uint32_t options = Setups().kinds[static_cast<size_t>(analysis_kind)].options;
  run_data_mode_ = ::RunDataMode(options);
  if (run_data_mode_ == 3) run_data_mode_ = kRunDataNormal;
}

void AnalysisData::BeginRun(int analysis_kind, double temperature) {
  (void)analysis_kind;
  ++run_counter_;
  temperature_ = temperature;
  point_index_ = -1;
  RunRecord record;
  record.runNumber = run_counter_;
  record.temperature = temperature;
  record.stepValues = step_values_;
  step_values_ = {};
  if (store_.BeginRun(record) != kOk && error_ == 0) error_ = kErrorReported;
  for (PlotGraph& graph : graphs_) {
    graph.firstPoint = true;
    graph.skipped = false;
  }
  // The first point of each run restarts the history functions of the expressions.
  EvaluatePlotExpressions(graphs_, 1);
  for (PlotGraph& graph : graphs_) {
    if (graph.dsp != nullptr) graph.dsp->BeginRun(kind_);
  }
  // The imported waveforms are read for this run (its temperature and step values).
  if (ScanImportsForRun() != kOk) {
    if (error_ == 0) error_ = kErrorReported;
    Run().control.stopFlag = 1;
    Run().control.pendingKey = kEscapeKey;
  }
}

int AnalysisData::RecompileGraphs() {
  for (PlotGraph& graph : graphs_) {
    FreeCompiledExpr(graph.compiledX);
    FreeCompiledExpr(graph.compiledY);
    if (CompileGraphExpressions(graph, graph.sourceRow) != kOk) {
      if (error_ == 0) error_ = kErrorReported;
      return kErrorReported;
    }
  }
  return kOk;
}

// Both expressions of the row, expanded with the circuit's definitions, compiled into the graph.
// A text that names no definition is compiled as written (the expansion upper-cases it, and an
// imported file's name keeps its case); a curve is labelled with its expression as written.
int AnalysisData::CompileGraphExpressions(PlotGraph& graph, int row_index) {
  const WaveformRow& row = Setups().kinds[static_cast<size_t>(kind_)].rows[static_cast<size_t>(row_index)];
  std::string labels[2];
  std::string compiled[2];
  for (int axis = 0; axis < 2; ++axis) {
    const std::string& written = axis == 0 ? row.xExpression : row.yExpression;
    labels[axis] = StripUnquotedBlanks(written);
    compiled[axis] = labels[axis];
    if (definitions != nullptr) {
      std::string expanded;
      if (ExpandDefines(*definitions, 1, written, expanded) != kOk) {
        ReportRunError(Run(), kLocateWaveformRow, row_index, written, kErrorReported);
        return kErrorReported;
      }
      expanded = StripUnquotedBlanks(expanded);
      if (expanded != UpperCased(labels[axis])) compiled[axis] = expanded;
    }
    if (SetGraphExpression(graph, compiled[axis], axis, row_index) != kOk) {
      FreeCompiledExpr(graph.compiledX);
      FreeCompiledExpr(graph.compiledY);
      return kErrorReported;
    }
  }
  for (int axis = 0; axis < 2; ++axis) {
    std::string& label = axis == 0 ? graph.xText : graph.yText;
    if (label == compiled[axis]) label = labels[axis];
  }
  return kOk;
}

void AnalysisData::AcceptPoint(double x) {
  sweep_ = x;
  if (graphs_.empty() && run_data_mode_ != kRunDataSave) return;
  if (EvaluateWaveformsAtPoint() != kOk) return;
  if (run_data_mode_ == kRunDataSave) SaveRunDataPoint(x);
  PlotCurrentPoint();
  EvaluatePlotExpressions(graphs_, 0);
}

// After a run: the deferred run-data point is written, and every digital graph and every
// analog graph whose last point the display divisor held back stores its last point, so that
// every run ends at its true last point; the listener then draws what it has not drawn yet.
void AnalysisData::EndRun(int result) {
  if (run_data_mode_ == kRunDataSave) FlushRunDataPoint();
  if (point_index_ < 0) return;
  StoreSkippedPoints();
  if (pointListener != nullptr) pointListener->RunEnded();
  if (!probe) ReportDifferences();
  if (!probe && result == kOk) ComputeDspWaveforms();
}

int AnalysisData::EndAnalysis(int result) {
  waveform_binder_.reset();
  binder_.reset();
  CloseRunDataFile();
  // A run stopped by an error of the plot view's own ends with that error.
  if ((result == kOk || result == kErrorStoppedByUser) && error_ != 0) result = error_;
  // Out of memory: no partial data is drawn.
  if (result == kErrorOutOfMemory || setup_failed_) ClearGraphs();
  state_ = nullptr;
  return result;
}

int AnalysisData::CheckPlotGroups() {
  RunContext& run = Run();
  // An error reported before ends the run by itself.
  if (run.control.fatalError != 0) return kOk;
  for (int group = 1; group <= 9; ++group) {
    const PlotGraph* first = nullptr;
    for (const PlotGraph& graph : graphs_) {
      if ((graph.flags & kGraphPlot) == 0 || graph.plotGroup != group) continue;
      if (graph.positionInGroup == 0) {
        first = &graph;
        continue;
      }
      if (first == nullptr) continue;
      int message = 0;
      if (graph.xLinear != first->xLinear || graph.yLinear != first->yLinear) {
        message = kGroupLogLinearDiffers;
      } else if (!TokenListsEqual(graph.compiledX, first->compiledX)) {
        message = kGroupXExpressionDiffers;
      }
      if (message != 0) {
        ReportRunError(run, kLocateWaveformRow, graph.sourceRow, {}, message);
        setup_failed_ = true;
        return kErrorReported;
      }
    }
  }
  return kOk;
}

int AnalysisData::StartPlotting(int analysis_kind, bool prepare_store) {
  kind_ = analysis_kind;
  ClearGraphs();
  AnalysisKindSetup& setup = Setups().kinds[static_cast<size_t>(analysis_kind)];
  const size_t k = static_cast<size_t>(analysis_kind);
  if (displayDivisor[k] <= 0) displayDivisor[k] = 1;
  if (saveDivisor[k] <= 0) saveDivisor[k] = 1;
  some_row_prints_ = false;
  plotted_count_ = 0;
  setup_failed_ = false;
  std::vector<bool> plotted(setup.rows.size(), false);
  bool any_plotted = false;
  for (size_t j = 0; j < setup.rows.size(); ++j) {
    WaveformRow& row = setup.rows[j];
    if (row.plotGroup == '0') row.plotGroup = 0;
    plotted[j] = IsDigitAnalysisData(row.plotGroup);
    any_plotted = any_plotted || plotted[j];
    if ((row.options & kWaveformOutput) != 0) some_row_prints_ = true;
  }
  if (!any_plotted) {
    ReportRunError(Run(), kLocateNothing, 0, {}, kNoExpressionToPlot);
    setup_failed_ = true;
    return kErrorReported;
  }
  std::vector<bool> found(setup.rows.size(), false);
  std::vector<int> graph_of(setup.rows.size(), -1);
  int graph_index = -1;
  for (int pass = 1; pass <= 2 && !setup_failed_; ++pass) {
    for (size_t j = 0; j < setup.rows.size() && !setup_failed_; ++j) {
      const WaveformRow& row = setup.rows[j];
      const bool output = (row.options & kWaveformOutput) != 0;
      bool here = false;
      int result = kOk;
      if (plotted[j] && pass == 1) {
        ++plotted_count_;
        result = AddGraph(static_cast<int>(j), kGraphPlot, here, graph_index);
      }
      if (result == kOk && output && ((plotted[j] && pass == 1) || (!plotted[j] && pass == 2))) {
        bool again = here;
        result = AddGraph(static_cast<int>(j), kGraphOutput, again, graph_index);
        here = here || again;
      }
      if (result != kOk) {
        setup_failed_ = true;
        break;
      }
      if (here && !found[j]) {
        found[j] = true;
        PlotGraph& graph = graphs_[static_cast<size_t>(graph_index)];
        graph.xLinear = (row.options & kWaveformLinearX) != 0;
        graph.yLinear = (row.options & kWaveformLinearY) != 0;
        CopyWaveformStyle(graph.style, row.style);
        if (SetGraphRanges(graph, static_cast<int>(j)) != kOk) setup_failed_ = true;
      }
    }
  }
  if (setup_failed_) {
    ClearGraphs();
    return kErrorReported;
  }
  ShareAutoRanges(graphs_, ScaleContext(false));
  if (prepare_store) {
    std::vector<StoreGraphSpec> specs;
    for (const PlotGraph& graph : graphs_) {
      StoreGraphSpec spec;
      spec.xIsIndependent =
          UsesIndependentRow(analysis_kind, std::string(1, graph.axisMarkX), graph.xLinear, graph.digital);
      spec.yIsIndependent =
          UsesIndependentRow(analysis_kind, std::string(1, graph.axisMarkY), graph.yLinear, graph.digital);
      spec.complexParts = analysis_kind == kKindAc;
      specs.push_back(spec);
    }
    if (store_.PrepareDataStore(specs, 1) != kOk) {
      setup_failed_ = true;
      return kErrorReported;
    }
  }
  if (HasFftGraph()) displayDivisor[k] = saveDivisor[k] = 1;
  return kOk;
}

bool AnalysisData::HasFftGraph() const {
  return std::any_of(graphs_.begin(), graphs_.end(),
                     [](const PlotGraph& graph) { return (graph.compiledY.featureFlags & kExprFlagDsp) != 0; });
}

int AnalysisData::AdoptGraphs(std::vector<PlotGraph> graphs, int plotted, int analysis_kind) {
  ClearGraphs();
  kind_ = analysis_kind;
  graphs_ = std::move(graphs);
  plotted_count_ = plotted;
  ShareAutoRanges(graphs_, ScaleContext(false));
  std::vector<StoreGraphSpec> specs(graphs_.size());
  const int result = store_.PrepareDataStore(specs, 1);
  if (result == kOk) store_.ResetDataStore();
  return result;
}

// Makes the graph record of a row, or adds the flag to the one this pass made already.
int AnalysisData::AddGraph(int row_index, uint32_t flag, bool& found, int& graph_index) {
  if (found) {
    graphs_[static_cast<size_t>(graph_index)].flags |= flag;
    return kOk;
  }
  ++graph_index;
  try {
    graphs_.emplace_back();
  } catch (const std::bad_alloc&) {
    ShowMessage("E", kErrorOutOfMemory);
    return kErrorReported;
  }
  PlotGraph& graph = graphs_.back();
  graph.sourceRow = row_index;
  graph.flags |= flag;
  if (CompileGraphExpressions(graph, row_index) != kOk) return kErrorReported;
  const WaveformRow& row = Setups().kinds[static_cast<size_t>(kind_)].rows[static_cast<size_t>(row_index)];
  if (IsDigitAnalysisData(row.plotGroup)) graph.plotGroup = row.plotGroup - '0';
  // The row's number formats, its empty ones filled from the defaults.
  WaveformRow formats = row;
  DefaultWaveformFormats(formats);
  graph.valueFormat = {formats.xValueFormat, formats.yValueFormat};
  graph.scaleFormat = {formats.xScaleFormat, formats.yScaleFormat};
  graph.slopeMethod = row.slopeMethod;
  found = true;
  const bool history = ((graph.compiledX.featureFlags | graph.compiledY.featureFlags) & kExprFlagHistory) != 0;
  graph.leadingPoints = history ? graph.compiledY.historyDepth : 0;
  return kOk;
}

int AnalysisData::SetGraphExpression(PlotGraph& graph, const std::string& text, int axis, int row_index) {
  (axis == 0 ? graph.xText : graph.yText) = text;
  // A DC sweep's X axis is labelled with the first sweep variable it stands for: TEMP and
  // PARAM names as written, a source as I(name) or V(name).
  if (axis == 0 && kind_ == kKindDc && EqualsNoCase(text, "DCINPUT1")) {
    const std::string& name = Setups().kinds[kKindDc].limits[kDcVariable1Name];
    if (!name.empty()) {
      if (EqualsNoCase(name, "TEMP") || StartsWithNoCase(name, "PARAM ")) {
        graph.xText = name;
      } else {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))) == 'I' ? 'I' : 'V';
        graph.xText = std::string(1, letter) + "(" + name + ")";
      }
    }
  }
  CRPNHeader& target = axis == 0 ? graph.compiledX : graph.compiledY;
  ExprParse request;
  std::string compiled_text = text;
  if (ParseImportExpression(graph, compiled_text, axis, row_index) != kOk) return kErrorReported;
  InitExprParse(request, compiled_text, &target, (1u << kind_) | kPlotMask, kPlotExpressionClasses, Run().expr);
  request.quiet = 1;
  // Each name that stands for an import call reads its record's value.
  if (const auto records = graph.imports[static_cast<size_t>(axis)]; records != nullptr) {
    request.waveformRefValue = [records](int index) -> const double* {
      if (index < 0 || static_cast<size_t>(index) >= records->size()) return nullptr;
      return &(*records)[static_cast<size_t>(index)].result.re;
    };
  }
  if (axis == 1) {
    graph.dsp = std::make_shared<DspRecording>();
    request.vectorOwner = &graph.dsp->vectors;
  }
  const int compiled = CompileExpression(request);
  if (axis == 1 && (compiled != kOk || (target.featureFlags & kExprFlagDsp) == 0)) graph.dsp.reset();
  if (axis == 1) graph.yUsesDb = compiled == kOk && UsesDb(target);
  if (const int error = compiled; error != kOk) {
    ReportRunError(Run(), kLocateWaveformRow, row_index, text, error == kErrorPendingText ? kErrorPendingText : error);
    return kErrorReported;
  }
  (axis == 0 ? graph.axisMarkX : graph.axisMarkY) = AxisMark(text);
  const bool digital = (target.featureFlags & kExprFlagDigital) != 0 || ImportsDigitalQuantity(graph, axis);
  if (axis == 1) graph.digital = digital;
  if (digital && (axis == 0 || kind_ == kKindAc)) {
    ReportRunError(Run(), kLocateWaveformRow, row_index, text, axis == 0 ? kDigitalXExpression : kDigitalInAc);
    return kErrorReported;
  }
  return kOk;
}

// The scales of the graph from its row's range texts: "Auto", or "high[,low]".
int AnalysisData::SetGraphRanges(PlotGraph& graph, int row_index) {
  WaveformRow& row = Setups().kinds[static_cast<size_t>(kind_)].rows[static_cast<size_t>(row_index)];
  for (int axis = 0; axis < 2; ++axis) {
    if (axis == 1 && graph.digital) {
      row.yRange = "N/A";
      continue;
    }
    const std::string& text = axis == 0 ? row.xRange : row.yRange;
    bool& automatic = axis == 0 ? graph.xAuto : graph.yAuto;
    if (text.empty() || EqualsNoCase(text, "Auto")) {
      automatic = true;
      ResetPlotAxisRange(graph, axis, ScaleContext(false));
      continue;
    }
    double high = 0.0;
    double low = 0.0;
    if (const int error = ParseValuePair(text, high, low, Run().expr); error != kOk) {
      ReportRunError(Run(), kLocateWaveformRow, row_index, text, error);
      return kErrorReported;
    }
    const bool linear = axis == 0 ? graph.xLinear : graph.yLinear;
    if (high == low || (!linear && (high <= 0.0 || low <= 0.0))) {
      ReportRunError(Run(), kLocateWaveformRow, row_index, text, kIllegalRange);
      return kErrorReported;
    }
    automatic = false;
    graph.rangeMode[static_cast<size_t>(axis)] = kRangeSettled;
    (axis == 0 ? graph.xMax : graph.yMax) = high;
    (axis == 0 ? graph.xMin : graph.yMin) = low;
  }
  return kOk;
}

double AnalysisData::SweepValue() const { return sweep_; }

namespace {

// Where a value lies between the ends of an axis, as a fraction of its length.
double AxisFraction(double value, double low, double high, bool linear) {
  if (!linear) {
    value = std::log10(std::max(value, kLogFloor));
    low = std::log10(std::max(low, kLogFloor));
    high = std::log10(std::max(high, kLogFloor));
  }
  const double span = high - low;
  return span != 0.0 && std::isfinite(span) ? (value - low) / span : 0.0;
}

}  // namespace

bool AnalysisData::StepControlPoint(double& x, double& y) {
  for (PlotGraph& graph : graphs_) {
    if ((graph.flags & kGraphPlot) == 0 || graph.digital) continue;
    // An expression with history would take the point twice.
    if (((graph.compiledX.featureFlags | graph.compiledY.featureFlags) & (kExprFlagHistory | kExprFlagDsp)) != 0) {
      return false;
    }
    Complex xv{};
    Complex yv{};
    if (EvaluateExpression(graph.compiledX, &xv) != kOk || EvaluateExpression(graph.compiledY, &yv) != kOk) {
      ClearLastError();
      return false;
    }
    const double xs = xv.im != 0.0 ? std::hypot(xv.re, xv.im) : xv.re;
    const double ys = yv.im != 0.0 ? std::hypot(yv.re, yv.im) : yv.re;
    if (!std::isfinite(xs) || !std::isfinite(ys)) return false;
    x = graph.xAuto ? AxisFraction(xs, Run().expr.values.fMin, Run().expr.values.fMax, graph.xLinear)
                    : AxisFraction(xs, graph.xMin, graph.xMax, graph.xLinear);
    if (!graph.yAuto) {
      y = AxisFraction(ys, graph.yMin, graph.yMax, graph.yLinear);
    } else if (!graph.yLinear) {
      y = std::log10(std::max(ys, kLogFloor)) / 10.0;
    } else {
      const double low = std::min(graph.dataMinY, ys);
      const double high = std::max(graph.dataMaxY, ys);
      y = high > low ? (ys - low) / (high - low) : 0.0;
    }
    return true;
  }
  return false;
}

int AnalysisData::NoiseUse() const {
  constexpr uint32_t kNoiseFlag = 0x8000;
  // The flags of the independent variable, of constants and of the expression functions, which
  // go with noise as with anything else.
  constexpr uint32_t kNeutral[] = {0x0, 0x800, 0x1000, 0x2000, 0x1000000};
  bool noise = false;
  bool other = false;
  for (const PlotGraph& graph : graphs_) {
    for (const CRPNHeader* expr : {&graph.compiledX, &graph.compiledY}) {
      uint32_t mask = expr->featureFlags & 0xB7F7FFFFu & ~0x2000000u;
      if ((mask & kNoiseFlag) != 0) {
        noise = true;
        mask &= ~kNoiseFlag;
      }
      if (std::find(std::begin(kNeutral), std::end(kNeutral), mask) == std::end(kNeutral)) other = true;
    }
  }
  if (!noise) return 0;
  return other ? -1 : 1;
}

bool AnalysisData::FirstCurveValue(double& y, double& range) {
  if (graphs_.empty() || (graphs_.front().flags & kGraphPlot) == 0) return false;
  PlotGraph& graph = graphs_.front();
  Complex value{};
  if (EvaluateExpression(graph.compiledY, &value) != kOk) return false;
  y = graph.digital || value.im == 0.0 ? value.re : std::hypot(value.re, value.im);
  if (!graph.yAuto) {
    range = std::fabs(graph.yMax - graph.yMin);
  } else {
    range = graph.dataMaxY >= graph.dataMinY ? graph.dataMaxY - graph.dataMinY : 0.0;
  }
  return range > 0.0 && std::isfinite(y);
}

// Every graph at the current point, the X axis of all graphs first: the values are limited,
// and kept as the graph's current X and Y. An evaluation error is shown once and stops the run.
int AnalysisData::EvaluateWaveformsAtPoint() {
  ++point_index_;
  for (int axis = 0; axis < 2; ++axis) {
    for (PlotGraph& graph : graphs_) {
      CRPNHeader& expr = axis == 0 ? graph.compiledX : graph.compiledY;
      InterpolateImports(graph, axis);
      Complex value{};
      ExprVectorContext* vectors = nullptr;
      if (axis == 1 && graph.dsp != nullptr) {
        graph.dsp->NoteMainValue(kind_, SweepValue(), Run().expr.values);
        vectors = &graph.dsp->vectors;
      }
      if (const int error = EvaluateExpression(expr, &value, vectors); error != kOk) {
        if (error_ == 0) {
          ShowMessage("E", error);
          error_ = kErrorReported;
        }
        Run().control.stopFlag = 1;
        Run().control.pendingKey = kEscapeKey;
        return kErrorReported;
      }
      const char mark = axis == 0 ? graph.axisMarkX : 0;
      if (mark == 'F' && kind_ == kKindTransient) value = Complex{Run().expr.values.time, 0.0};
      if (mark == 'T' && kind_ == kKindAc) value = Complex{SweepValue(), 0.0};
      (axis == 0 ? graph.xValue : graph.yValue) = value;
      double used = value.re;
      if (!graph.digital && value.im != 0.0) used = std::hypot(value.re, value.im);
      if (!(axis == 1 && graph.digital)) {
        used = std::clamp(used, -kGraphValueLimit, kGraphValueLimit);
        const bool linear = axis == 0 ? graph.xLinear : graph.yLinear;
        if (!linear && !(used > 0.0)) used = kLogFloor;
      }
      (axis == 0 ? graph.currentX : graph.currentY) = used;
    }
  }
  return kOk;
}

void AnalysisData::PlotCurrentPoint() {
  for (size_t g = 0; g < graphs_.size(); ++g) {
    PlotGraph& graph = graphs_[g];
    graph.storedThisPoint = false;
    PlotPointIfDue(static_cast<int>(g));
    UpdateExtents(graph, store_.Graphs().empty() ? -1 : store_.Graphs()[g].newestIndex);
  }
}

// A graph that is to skip this point skips it; otherwise its point is stored (and drawn) when
// it is due.
void AnalysisData::PlotPointIfDue(int graph_index) {
  PlotGraph& graph = graphs_[static_cast<size_t>(graph_index)];
  if (graph.skipOnce) {
    graph.skipOnce = false;
  } else if (PointIsDue(graph)) {
    StoreGraphPoint(graph_index, false);
  }
}

// At the end of a run: the last point of every digital graph, and of every analog graph whose
// last point the display divisor held back, is stored (and drawn).
void AnalysisData::StoreSkippedPoints() {
  for (size_t g = 0; g < graphs_.size(); ++g) {
    const PlotGraph& graph = graphs_[g];
    if (graph.digital || graph.skipped) StoreGraphPoint(static_cast<int>(g), true);
  }
}

// A digital graph stores only changes of its state; an analog graph every point.
bool AnalysisData::PointIsDue(PlotGraph& graph) {
  if (!graph.digital) return true;
  const double y = graph.currentY;
  const uint32_t state = y <= 0.0 ? 0u : y >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(y);
  const bool due = graph.firstPoint || state != graph.lastDigitalState;
  graph.firstPoint = false;
  graph.lastDigitalState = state;
  return due;
}

void AnalysisData::StoreGraphPoint(int graph_index, bool force) {
  PlotGraph& graph = graphs_[static_cast<size_t>(graph_index)];
  if (store_.Graphs().size() <= static_cast<size_t>(graph_index)) return;
  const StoreGraph& stored = store_.Graphs()[static_cast<size_t>(graph_index)];
  // A digital point at the X of the last stored one replaces it.
  if (graph.digital && stored.newestIndex >= 0 && graph.currentX == graph.previousX &&
      store_.NewestRunOffset(graph_index) >= 0) {
    store_.TakeBackPoint(graph_index);
  }
  const int32_t divisor = displayDivisor[static_cast<size_t>(kind_)];
  if (!graph.digital && point_index_ > 0 && !force && divisor > 1 && point_index_ % divisor != 0) {
    graph.skipped = true;
    return;
  }
  graph.skipped = false;
  store_.AddRunPoint(graph_index);
  graph.previousX = graph.currentX;
  const int32_t index = stored.newestIndex;
  store_.SetValue(stored.rows[kStoreRowX], index, graph.currentX);
  store_.SetValue(stored.rows[kStoreRowY], index, graph.currentY);
  if (kind_ == kKindAc) {
    store_.SetValue(stored.rows[kStoreRowXReal], index, graph.xValue.re);
    store_.SetValue(stored.rows[kStoreRowXImaginary], index, graph.xValue.im);
    store_.SetValue(stored.rows[kStoreRowYReal], index, graph.yValue.re);
    store_.SetValue(stored.rows[kStoreRowYImaginary], index, graph.yValue.im);
  }
  graph.storedThisPoint = true;
  if ((!graph.digital && stored.rows[kStoreRowX] != 0) || (graph.compiledY.featureFlags & kExprFlagDsp) != 0) {
    store_.SetValue(0, index, SweepValue());
  }
  if (pointListener != nullptr) pointListener->PointStored(graph_index, force);
}

RunContext& AnalysisData::Run() const {
  if (state_ != nullptr) return state_->run;
  if (session_driver_ != nullptr && session_driver_->AnalysisOpen()) return session_driver_->Context();
  // Data with no analysis of their own open (the performance, Monte Carlo and filter plots, a plot
  // window between its analyses) read the analysis open in the program.
  if (RunContext* open = OpenAnalysisRun()) return *open;
  return ThreadRun();
}

void AnalysisData::ReportStoreOutOfMemory() { ReportOutOfMemoryInRun(Run()); }

PlotScaleContext AnalysisData::ScaleContext(bool write_rows) {
  PlotScaleContext context;
  const ExprEngineValues& values = Run().expr.values;
  context.analysisKind = kind_;
  context.tMin = values.tMin;
  context.tMax = values.tMax;
  context.fMin = values.fMin;
  context.fMax = values.fMax;
  context.sameYScales = sameYScales;
  context.tableRounding = PlotTableRounding;
  if (write_rows && kind_ >= 0 && kind_ < kAnalysisKindCount) context.rows = &Setups().kinds[static_cast<size_t>(kind_)];
  return context;
}

bool AnalysisData::AllGraphsHaveData() const {
  if (graphs_.empty()) return false;
  for (size_t g = 0; g < graphs_.size(); ++g) {
    if (!GraphShown(graphs_[g])) continue;
    if (g >= store_.Graphs().size() || store_.Graphs()[g].newestIndex < 0) return false;
  }
  return true;
}

void AnalysisData::UpdateExtents(PlotGraph& graph, int32_t newest) {
  if (point_index_ < graph.leadingPoints) return;
  if (graph.currentX > graph.dataMaxX) {
    graph.dataMaxX = graph.currentX;
    graph.indexMaxX = newest;
  }
  if (graph.currentX < graph.dataMinX) {
    graph.dataMinX = graph.currentX;
    graph.indexMinX = newest;
  }
  graph.dataMaxY = std::max(graph.dataMaxY, graph.currentY);
  graph.dataMinY = std::min(graph.dataMinY, graph.currentY);
}

double AnalysisData::StoredX(int graph, int32_t index) {
  if (graph < 0 || static_cast<size_t>(graph) >= store_.Graphs().size()) return 0.0;
  return store_.GetValue(store_.Graphs()[static_cast<size_t>(graph)].rows[kStoreRowX], index);
}

double AnalysisData::StoredY(int graph, int32_t index) {
  if (graph < 0 || static_cast<size_t>(graph) >= store_.Graphs().size()) return 0.0;
  return store_.GetValue(store_.Graphs()[static_cast<size_t>(graph)].rows[kStoreRowY], index);
}

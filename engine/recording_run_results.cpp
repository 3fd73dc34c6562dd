#include "engine/recording_run_results.h"

#include "core/real_complex_math.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "expr/expr_classes.h"
#include "expr/expr_compiler.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_evaluator.h"
#include "expr/expr_parse_request.h"

RecordingRunResults::~RecordingRunResults() {
  for (CRPNHeader& expr : waveform_exprs_) FreeCompiledExpr(expr);
}

void RecordingRunResults::ClearRecord() {
  runs_.clear();
  ended_inputs_.reset();
  erase_count_ = 0;
  plotting_stopped_ = false;
  limits_dialog_opened_ = 0;
  focused_field_.reset();
  focused_row_.reset();
  last_run_completed_ = true;
}

void RecordingRunResults::RecordWaveforms(std::vector<std::string> expressions) {
  for (CRPNHeader& expr : waveform_exprs_) FreeCompiledExpr(expr);
  waveform_exprs_.clear();
  waveform_texts_ = std::move(expressions);
}

const std::vector<double>& RecordingRunResults::Waveform(size_t run, size_t expression) const {
  return runs_.at(run).waveforms.at(expression);
}

int RecordingRunResults::BeginAnalysis(const AnalysisBegin& begin, AnalysisPlan& plan) {
  (void)plan;
  waveform_context_ = &begin.state.run.expr;
  return 0;
}

void RecordingRunResults::BeginRun(const RunBegin& begin) {
  RecordedRun run;
  run.analysisKind = begin.analysisKind;
  run.temperature = begin.temperature;
  run.stepValues = begin.stepValues;
  run.waveforms.resize(waveform_texts_.size());
  // The expressions are compiled afresh for each run, against the solution of this run.
  for (CRPNHeader& expr : waveform_exprs_) FreeCompiledExpr(expr);
  waveform_exprs_.assign(waveform_texts_.size(), CRPNHeader{});
  const int kind = begin.analysisKind;
  const uint32_t mask = kind >= 0 && kind < kAnalysisKindCount ? 1u << kind : kExprOutsideAnalysis;
  for (size_t i = 0; i < waveform_texts_.size() && run.waveformError == 0; ++i) {
    ExprParse request;
    InitExprParse(request, waveform_texts_[i], &waveform_exprs_[i], mask, kExprClassAnalog,
                  waveform_context_ != nullptr ? *waveform_context_ : ThreadExprContext());
    request.quiet = 1;
    run.waveformError = CompileExpression(request);
  }
  runs_.push_back(std::move(run));
}

void RecordingRunResults::AcceptPoint(double x, std::span<const double> values) {
  // A point outside a begun run still gets a run of its own, so that no point is lost.
  if (runs_.empty() || runs_.back().ended) runs_.emplace_back();
  RecordedRun& run = runs_.back();
  run.x.push_back(x);
  if (keep_solutions_) run.values.emplace_back(values.begin(), values.end());
  if (run.waveformError != 0 || run.waveforms.size() != waveform_exprs_.size()) return;
  for (size_t i = 0; i < waveform_exprs_.size(); ++i) {
    Complex value{};
    const int error = EvaluateExpression(waveform_exprs_[i], &value);
    if (error != 0) {
      run.waveformError = error;
      return;
    }
    run.waveforms[i].push_back(value.re);
  }
}

void RecordingRunResults::EndRun(int result) {
  if (runs_.empty() || runs_.back().ended) runs_.emplace_back();
  runs_.back().ended = true;
  runs_.back().result = result;
}

int RecordingRunResults::EndAnalysis(int result, const RunInputs& inputs) {
  ended_inputs_ = inputs;
  return result;
}

int RecordingRunResults::CircuitRebuilt(EngineState& state) {
  (void)state;
  return 0;
}

bool RecordingRunResults::StepControlPoint(double& x, double& y) {
  (void)x;
  (void)y;
  return false;
}

bool RecordingRunResults::FirstCurveValue(double& y, double& range) {
  (void)y;
  (void)range;
  return false;
}

MessageWindow* RecordingRunResults::RunErrorFound(const RunErrorDisplay& display) {
  ++erase_count_;
  MessageWindow* dialog = nullptr;
  if (display.stopPlotting) plotting_stopped_ = true;
  if (display.openLimitsDialog) {
    ++limits_dialog_opened_;
    dialog = limits_dialog_;
  }
  if (dialog != nullptr) {
    if (display.locatorKind == kLocateLimitsField) focused_field_ = display.locatorIndex;
    if (display.locatorKind == kLocateWaveformRow) focused_row_ = display.locatorIndex;
  }
  if (display.clearLastRunCompleted) last_run_completed_ = false;
  return dialog;
}

void RecordingRunResults::TogglePlotUpdates(RunDrawTarget*) { plot_updates_ = !plot_updates_; }

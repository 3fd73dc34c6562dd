/*
 * Records what a run reports and answers its questions from prepared data, such as queued keys, a
 * set clock and options per analysis. BeginRun opens a record and compiles the requested waveform
 * expressions, AcceptPoint adds a point and evaluates them, and EndRun closes the record with its
 * result. The compiled expressions belong to the host, which frees them before replacing them and
 * on destruction.
 */
#include "engine/recording_run_host.h"

#include "core/real_complex_math.h"
#include "expr/expr_classes.h"
#include "expr/expr_compiler.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_evaluator.h"
#include "expr/expr_parse_request.h"
#include "platform/system/clock.h"

RecordingRunHost::~RecordingRunHost() {
  for (CRPNHeader& expr : waveform_exprs_) FreeCompiledExpr(expr);
}

void RecordingRunHost::ScriptKeys(std::initializer_list<int> keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void RecordingRunHost::SetWindows(MessageWindow* main_window, MessageWindow* plot_window) {
  main_window_ = main_window;
  plot_window_ = plot_window;
}

// Queued keys, windows, options, limits texts, waveform texts and pending step values stay for the
// next run.
void RecordingRunHost::ClearRecord() {
  runs_.clear();
  status_prompts_.clear();
  status_texts_.clear();
  mode_text_shown_ = 0;
  progress_count_ = -1;
  progress_positions_.clear();
  key_reads_ = 0;
  erase_count_ = 0;
  plotting_stopped_ = false;
  limits_dialog_opened_ = 0;
  focused_field_.reset();
  focused_row_.reset();
  last_run_completed_ = true;
}

int RecordingRunHost::PollKeyPress() {
  ++key_reads_;
  if (keys_.empty()) return 0;
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

// The global qualifier keeps the fallback from calling this method again without end.
double RecordingRunHost::NowSeconds() { return clock_ ? *clock_ : ::NowSeconds(); }

void RecordingRunHost::SetAnalysisOptions(int analysis_kind, uint32_t options) {
  if (analysis_kind >= 0 && analysis_kind < kAnalysisKindCount) options_[static_cast<size_t>(analysis_kind)] = options;
}

LimitsFieldTexts& RecordingRunHost::LimitsFields(int analysis_kind) {
  if (analysis_kind < 0 || analysis_kind >= kAnalysisKindCount) {
    // The spare is emptied at each such call, so text written through an earlier reference does
    // not come back.
    no_limits_ = {};
    return no_limits_;
  }
  return limits_[static_cast<size_t>(analysis_kind)];
}

uint32_t RecordingRunHost::AnalysisOptions(int analysis_kind) const {
  if (analysis_kind < 0 || analysis_kind >= kAnalysisKindCount) return 0;
  return options_[static_cast<size_t>(analysis_kind)];
}

void RecordingRunHost::SetTemperatureIsList(int analysis_kind, bool is_list) {
  if (analysis_kind >= 0 && analysis_kind < kAnalysisKindCount) {
    temperature_lists_[static_cast<size_t>(analysis_kind)] = is_list;
  }
}

bool RecordingRunHost::TemperatureIsList(int analysis_kind) const {
  return analysis_kind >= 0 && analysis_kind < kAnalysisKindCount && temperature_lists_[static_cast<size_t>(analysis_kind)];
}

void RecordingRunHost::RecordWaveforms(std::vector<std::string> expressions) {
  for (CRPNHeader& expr : waveform_exprs_) FreeCompiledExpr(expr);
  waveform_exprs_.clear();
  waveform_texts_ = std::move(expressions);
}

const std::vector<double>& RecordingRunHost::Waveform(size_t run, size_t expression) const {
  return runs_.at(run).waveforms.at(expression);
}

void RecordingRunHost::BeginRun(int analysis_kind, double temperature) {
  RecordedRun run;
  run.analysisKind = analysis_kind;
  run.temperature = temperature;
  run.stepValues = step_values_;
  // Step values belong to one run; emptying them keeps the next run from inheriting them.
  step_values_ = {};
  run.waveforms.resize(waveform_texts_.size());
  // The expressions are compiled afresh for each run, against the solution of this run.
  for (CRPNHeader& expr : waveform_exprs_) FreeCompiledExpr(expr);
  // Every header is in place before compiling starts, since each request is given the address of
  // its element and growing the list could move it.
  waveform_exprs_.assign(waveform_texts_.size(), CRPNHeader{});
  // One bit per analysis kind: kind 2 gives 1u << 2 = 4.
  const uint32_t mask = analysis_kind >= 0 && analysis_kind < kAnalysisKindCount ? 1u << analysis_kind : kExprOutsideAnalysis;
  for (size_t i = 0; i < waveform_texts_.size() && run.waveformError == 0; ++i) {
    ExprParse request;
    InitExprParse(request, waveform_texts_[i], &waveform_exprs_[i], mask, kExprClassAnalog);
    request.quiet = 1;
    run.waveformError = CompileExpression(request);
  }
  runs_.push_back(std::move(run));
}

void RecordingRunHost::AcceptPoint(double x, std::span<const double> values) {
  // A point outside a begun run still gets a run of its own, so that no point is lost.
  if (runs_.empty() || runs_.back().ended) runs_.emplace_back();
  RecordedRun& run = runs_.back();
  run.x.push_back(x);
  run.values.emplace_back(values.begin(), values.end());
  // After an error the run still collects x and values, but no more waveform values. The size
  // check also leaves out a run opened without BeginRun while expressions exist.
  if (run.waveformError != 0 || run.waveforms.size() != waveform_exprs_.size()) return;
  for (size_t i = 0; i < waveform_exprs_.size(); ++i) {
    Complex value{};
    const int error = EvaluateExpression(waveform_exprs_[i], &value);
    if (error != 0) {
      // Columns already filled for this point keep their value: a first error at index 2 leaves
      // columns 0 and 1 one value longer than column 2.
      run.waveformError = error;
      return;
    }
    run.waveforms[i].push_back(value.re);
  }
}

void RecordingRunHost::EndRun(int result) {
  // A result without an open run gets a record of its own, so it does not overwrite that of the
  // last run.
  if (runs_.empty() || runs_.back().ended) runs_.emplace_back();
  runs_.back().ended = true;
  runs_.back().result = result;
}

void RecordingRunHost::TogglePlotUpdates(RunDrawTarget*) { plot_updates_ = !plot_updates_; }

MessageWindow* RecordingRunHost::OpenLimitsDialog() {
  ++limits_dialog_opened_;
  return limits_dialog_;
}

/*
 * Carries an analysis from begin to end by passing its steps to the recording base class, to
 * data_, and to the numeric output and session events when these are set. BeginAnalysis remembers
 * the kind and the engine state, which EndAnalysis needs because its own arguments carry neither.
 * Run inputs are written back to the setups at both ends. Output failures are shown here and
 * returned as kErrorReported, unless an earlier error already stands.
 */
#include "plots/analysis_run_results.h"

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/message_routes.h"
#include "core/show_message.h"
#include "engine/engine_state.h"
#include "engine/non_convergence.h"
#include "netlist/device_instance.h"
#include "plots/analysis_numeric_output.h"
#include "plots/analysis_run_inputs.h"
#include "plots/analysis_session.h"
#include "plots/stored_waveform_binding.h"

int AnalysisRunResults::BeginAnalysis(const AnalysisBegin& begin, AnalysisPlan& plan) {
  kind_ = begin.analysisKind;
  state_ = &begin.state;
  // The limits with their defaults filled are the ones the numeric output writes.
  KeepRunInputs(data_.Setups(), begin.analysisKind, begin.inputs);
  RecordingRunResults::BeginAnalysis(begin, plan);
  // Performance functions in the rows find the graphs compiled before them.
  SetStoredWaveformSource(&data_);
  int result = data_.BeginAnalysis(begin.analysisKind, begin.state);
  if (result == kOk && numeric_output_ != nullptr && !data_.probe) {
    if (const int error = numeric_output_->OpenNumericOutput(begin.analysisKind); error != kOk) {
      SetLastErrorText(numeric_output_->Path());
      ShowMessage("E", error);
      result = kErrorReported;
    }
  }
  if (result == kOk) {
    // The plan is filled only after a successful start. Noise use is asked for AC alone and is 0
    // for the other kinds.
    plan.acNoiseUse = begin.analysisKind == kKindAc ? data_.NoiseUse() : 0;
    // RunDataReplay is a private base, so the conversion has to be made inside the class. A null
    // replay means the data is not retrieving a stored run.
    plan.replay = data_.Retrieving() ? static_cast<RunDataReplay*>(this) : nullptr;
  }
  return result;
}

int AnalysisRunResults::EndAnalysis(int result, const RunInputs& inputs) {
  KeepRunInputs(data_.Setups(), kind_, inputs);
  result = RecordingRunResults::EndAnalysis(result, inputs);
  result = data_.EndAnalysis(result);
  // Cleared only while it still points at this data, so a source set by someone else in the
  // meantime stays in force.
  if (StoredWaveformSource() == &data_) SetStoredWaveformSource(nullptr);
  MessageLog* batch_log = ProgramMessageRoutes().batch_log;
  // Taken before the numeric output is ended, because the report is made only for an output that
  // is still open. With a batch log the lines go there and the output receives an empty list, so
  // they are written once.
  const std::vector<std::string> report = TakeNonConvergenceReport(batch_log == nullptr);
  if (batch_log != nullptr) {
    for (const std::string& line : report) batch_log->WriteLine(line + "\n");
  }
  if (numeric_output_ != nullptr) {
    if (const int error = numeric_output_->EndAnalysis(batch_log == nullptr ? report : std::vector<std::string>());
        error != kOk) {
      SetLastErrorText(numeric_output_->Path());
      ShowMessage("E", error);
      if (result == kOk) result = kErrorReported;
    }
  }
  return result;
}

namespace {

// The names the report gives: a device by its part's qualified name (empty when it has no part),
// a node by the circuit build's name (its number when the build named none).
class RunNonConvergenceNames : public NonConvergenceNames {
 public:
  RunNonConvergenceNames(const RunContext& run, const std::vector<std::string>* nodes)
      : instances_(run), nodes_(nodes) {}
  std::string DeviceName(const DeviceRecord* device) override {
    const DeviceInstance* instance = instances_.Find(device);
    return instance != nullptr ? instance->qualifiedName : std::string();
  }
  std::string NodeName(int node) override {
    // A number outside the table falls back to its digits: with five names, node 7 is reported as
    // "7".
    if (nodes_ != nullptr && node >= 0 && static_cast<size_t>(node) < nodes_->size()) {
      return (*nodes_)[static_cast<size_t>(node)];
    }
    return std::to_string(node);
  }

 private:
  DeviceInstanceIndex instances_;
  const std::vector<std::string>* nodes_;
};

}  // namespace

std::vector<std::string> AnalysisRunResults::TakeNonConvergenceReport(bool to_numeric_output) {
  // state_ is the pointer kept by BeginAnalysis, so the engine state must live until EndAnalysis
  // has run.
  if (state_ == nullptr || state_->timeLoopErrorReported == 0) return {};
  // Cleared before the early return below, so a failure that could not be written does not turn up
  // in a later report.
  state_->timeLoopErrorReported = 0;
  // Nowhere to write it: nothing.
  if (to_numeric_output && (numeric_output_ == nullptr || !numeric_output_->IsOpen())) return {};
  RunNonConvergenceNames names(state_->run, numeric_output_ != nullptr ? numeric_output_->AnalogNodeNames() : nullptr);
  return ReportNonConvergence(*state_, names, to_numeric_output);
}

int AnalysisRunResults::ReadRunDataPoint(EngineState& state, double& x, bool& end) {
  return data_.ReadRunDataPoint(state, x, end);
}

int AnalysisRunResults::CircuitRebuilt(EngineState& state) {
  (void)state;
  return data_.RecompileGraphs();
}

// Gives two entries per graph, X before Y, so two graphs yield X, Y, X, Y. The pointers lead into
// the graphs themselves and hold only while those graphs stay in place.
std::vector<const CRPNHeader*> AnalysisRunResults::GraphExpressions() const {
  std::vector<const CRPNHeader*> expressions;
  for (const PlotGraph& graph : data_.Graphs()) {
    expressions.push_back(&graph.compiledX);
    expressions.push_back(&graph.compiledY);
  }
  return expressions;
}

void AnalysisRunResults::BeginRun(const RunBegin& run) {
  RecordingRunResults::BeginRun(run);
  // The step values come with the run's start here, and data_ has them before its own BeginRun is
  // called.
  data_.SetRunStepValues(run.stepValues);
  data_.BeginRun(run.analysisKind, run.temperature);
  if (numeric_output_ != nullptr) numeric_output_->BeginRun(run.temperature);
}

void AnalysisRunResults::OperatingPointFound(const EngineState& state) {
  if (numeric_output_ != nullptr) numeric_output_->OperatingPointFound(state);
}

void AnalysisRunResults::AcceptPoint(double x, std::span<const double> values) {
  RecordingRunResults::AcceptPoint(x, values);
  data_.AcceptPoint(x);
  // Raised last, so a listener finds the point already passed to the recording and to data_.
  if (session_events_ != nullptr) session_events_->Point(x);
}

// The session hears of the end after data, numeric output and recording have all closed the run.
void AnalysisRunResults::EndRun(int result) {
  data_.EndRun(result);
  if (numeric_output_ != nullptr) numeric_output_->EndRun(result);
  RecordingRunResults::EndRun(result);
  if (session_events_ != nullptr) session_events_->RunEnded(result);
}

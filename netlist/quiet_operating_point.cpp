#include "netlist/quiet_operating_point.h"

#include <span>

#include "core/error_codes.h"
#include "engine/analysis_limits.h"
#include "engine/engine_state.h"
#include "engine/recording_run_results.h"
#include "engine/run_inputs.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "engine/solution_name_binder.h"
#include "circuit/circuit.h"
#include "circuit/grid_text.h"
#include "models/engine_solution_view.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_node_names.h"

namespace {
// The transient limits of an operating point alone: the time range only sets the time unit of
// the digital parts.
constexpr const char* kOperatingPointTimeRange = "1m";

// The names expressions bind to: the circuit's node names and its built parts.
void NameCircuit(const RunContext& run, Circuit& circuit, EngineSolutionView& view) {
  view.nodeNames.clear();
  view.partNames.clear();
  for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit))) {
    if (entry.net >= 0) view.nodeNames.emplace(entry.name, entry.net);
  }
  // A schematic's node without a node-name text is named by its number.
  const std::vector<std::string>& built = CircuitBuild(circuit).analogNodeNames;
  for (size_t net = 1; net < built.size(); ++net) {
    if (!built[net].empty()) view.nodeNames.emplace(built[net], static_cast<int>(net));
  }
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->IsNodeName() && text->node >= 0) view.nodeNames.emplace(text->text, text->node);
  }
  for (const DeviceRecord* d = run.deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
    const auto& instance = static_cast<const DeviceInstance&>(*d);
    if (instance.device != nullptr) view.partNames.emplace(instance.qualifiedName, instance.device);
  }
}

// The recording results that read their expressions at the operating point, which a run that
// computes the operating point only never hands on as an accepted point. The expressions are
// compiled at the start of each run, after any rebuild of the circuit, against its names then.
class OperatingPointValues final : public RecordingRunResults {
 public:
  OperatingPointValues(const RunContext& context, Circuit& circuit, EngineSolutionView& view)
      : context_(context), circuit_(circuit), view_(view) {}
  void BeginRun(const RunBegin& run) override {
    NameCircuit(context_, circuit_, view_);
    RecordingRunResults::BeginRun(run);
  }
  void OperatingPointFound(const EngineState& state) override {
    const std::span<const double> values(state.solution);
    AcceptPoint(0.0, values.size() > 1 ? values.subspan(1) : values);
  }

 private:
  const RunContext& context_;
  Circuit& circuit_;
  EngineSolutionView& view_;
};
}  // namespace

QuietOperatingPoint::QuietOperatingPoint(Circuit& circuit, RunStatus* status) : driver_(circuit, status) { driver_.QuietRun = true; }

QuietOperatingPoint::~QuietOperatingPoint() { driver_.EndAnalysis(true); }

int QuietOperatingPoint::BeginServiceRun() {
  if (built_) {
    driver_.EndAnalysis(true);
    built_ = false;
  }
  driver_.RunAnalysis(kKindTransient, false);
  if (driver_.BuildError != kOk) return driver_.BuildError;
  if (driver_.Engine() == nullptr) return kErrorReported;
  built_ = true;
  return kOk;
}

int QuietOperatingPoint::Solve(const std::vector<std::string>& expressions, std::vector<double>& values,
                               const std::optional<AnalysisStepping>& stepping) {
  values.assign(expressions.size(), 0.0);
  if (!built_) return kErrorReported;
  RunInputs inputs;
  inputs.options = kLimitsOperatingPoint | kLimitsOperatingPointOnly;
  inputs.limits[kTransientTimeRange] = kOperatingPointTimeRange;
  inputs.stepping = stepping;
  EngineSolutionView view(*driver_.Engine());
  const ScopedSolutionNameBinder binder(driver_.Context().expr, view);
  OperatingPointValues results(driver_.Context(), driver_.CircuitOf(), view);
  results.KeepSolutions(false);
  results.RecordWaveforms(expressions);
  const int result = driver_.RunSetUpAnalysis(inputs, results);
  if (result != kOk) return result;
  if (results.Runs().empty()) return kErrorReported;
  const RecordedRun& run = results.Runs().back();
  if (run.waveformError != kOk) return run.waveformError;
  for (size_t i = 0; i < expressions.size(); ++i) {
    if (run.waveforms[i].empty()) return kErrorReported;
    values[i] = run.waveforms[i].back();
  }
  return kOk;
}

#include "netlist/analysis_run_driver.h"

#include <string>

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "engine/ac_run.h"
#include "engine/digital_run.h"
#include "engine/analysis_limits.h"
#include "engine/analysis_runs.h"
#include "engine/dc_sweep_run.h"
#include "engine/device_list_table.h"
#include "engine/device_passes.h"
#include "engine/engine_state.h"
#include "engine/gmin_stepping.h"
#include "engine/newton_iteration.h"
#include "engine/run_control.h"
#include "engine/run_inputs.h"
#include "engine/run_status.h"
#include "engine/state_variable_numbering.h"
#include "netlist/definitions_context.h"
#include "engine/transient_run.h"
#include "expr/expr_engine_values.h"
#include "netlist/simulation_arrays.h"
#include "netlist/dc_sweep_targets.h"
#include "netlist/device_list_of_definition.h"
#include "netlist/netlist_build.h"
#include "netlist/noise_nodes.h"
#include "netlist/parameter_stepping_series.h"
#include "netlist/netlist_build_state.h"
#include "netlist/run_temperatures.h"
#include "platform/system/clock.h"

namespace {

// "Wait"
constexpr int kWaitStatusText = 17888;
// The temperature the models and devices are brought to when an analysis starts.
constexpr double kStartTemperature = 27.0;
// "The analysis of this kind cannot be run yet."
constexpr int kKindCannotRunYet = 13591;

// Shows a start's error by its code; a code whose particulars wait in the pending error shows
// them.
void ShowRunCode(const Circuit& circuit, int code) {
  if (code == kOk || code == kErrorReported || code == kErrorStoppedByUser) return;
  ShowMessage("dE", circuit.window, MessageIdForFailure(code));
}

// The engine state sized for the circuit the build just built, with its initial conditions and
// node sets.
void SizeEngineState(Circuit& circuit, const NetlistBuildState& build, EngineState& state) {
  const int nodes = CircuitBuild(circuit).analogNodeCount;
  const int unknowns = NumberStateVariables(state.run.deviceLists, nodes);
  state.SizeVectors(nodes, unknowns - nodes, CountIntegratedStates(state.run.deviceLists));
  state.digitalOnly = build.noAnalogNodes ? 1 : 0;
  state.nodeConditions = build.nodeConditions;
  state.nodeSetPresent = build.nodesetGiven ? 1 : 0;
  state.initialConditionsPresent = build.initialConditionsGiven ? 1 : 0;
  state.stateVariablesChanged = false;
}


}  // namespace

AnalysisRunDriver::AnalysisRunDriver(Circuit& circuit, RunStatus* status)
    : circuit_(circuit), status_(status), build_(std::make_unique<NetlistBuildState>()) {}

AnalysisRunDriver::~AnalysisRunDriver() {
  if (context_current_) UnbindThreadMessageBuild(*build_);
}

void AnalysisRunDriver::RunAnalysis(int kind, bool probe) {
  const ScopedRunContext in_context(context_);
  const ThreadMessageBuild in_build(*build_, &context_);
  const double start = NowSeconds();
  ProbeRequested = probe;
  errorPlace = ErrorLocation();
  StartAnalysis(kind);
  SetupSeconds = NowSeconds() - start;
  RunTimeSeconds = 0.0;
}

int AnalysisRunDriver::StartAnalysis(int kind) {
  const ScopedRunContext in_context(context_);
  // The analysis starts from the option and expression values as they stand (the thread's own
  // run's: the settings, and the values every run outside an analysis works with) in its own
  // context; the build is bound to the thread for its messages until the analysis ends.
  if (!context_current_) {
    context_.TakeValuesFrom(ThreadRun());
    // The analysis shows its texts and reads its keys on the status it was given, else on the
    // program's status bar as it stands now: its builds, its library searches and its runs use
    // it until it ends.
    context_.boundStatus = status_ != nullptr ? status_ : &ProgramRunStatus();
    build_->servedRun = &context_;
    BindThreadMessageBuild(*build_, &context_);
    context_current_ = true;
  }
  // An error that ended an earlier analysis must not fail this one before it starts.
  context_.control.fatalError = 0;
  const bool quiet = QuietRun;
  if (ProbeRequested) ProbeRun = true;
  SetRunningAnalysis(context_, kind, quiet ? quietAnalysisValue : static_cast<double>(kind));

  int result = BuildRunCircuit();
  const int* build_only = CircuitBuild(circuit_).BuildOnlyRequest;
  if (result == kOk && build_only != nullptr && *build_only != 0) {
    // The transfer-function and sensitivity dialogs want the circuit built, nothing more.
    return kOk;
  }
  if (result == kOk && releaseTextParts) ReleaseTextCircuitParts(*build_, context_, circuit_);
  if (result == kOk) {
    EngineState& state = *context_.engine;
    state.integrationOrder = 1;
    context_.expr.values.temp = kStartTemperature;
    result = UpdateRunTemperatures(*build_, state, kStartTemperature, /*preparing=*/true);
  }
  if (result == kOk && kind != kKindTransient && ProbeRun) {
    const int unknowns = NumberStateVariables(context_.deviceLists, context_.engine->nodeCount);
    context_.engine->stateVariableCount = unknowns;
  }
  if (result == kOk) result = PrepareKind(kind);

  if (result != kOk) {
    EndAnalysis(true);
    ShowRunCode(circuit_, result);
  }
  return result;
}

int AnalysisRunDriver::PrepareKind(int kind) {
  EngineState& state = *context_.engine;
  switch (kind) {
    case kKindTransient: {
      ResetDeviceTypeFlags(context_);
      state.NonConvergenceCount = 0;
      state.OperatingPointFlag = 1;
      const int result = InitAnalysisNumerics(state, true);
      ResetDeviceTypeFlags(context_);
      return result;
    }
    default:
      return kOk;
  }
}

int AnalysisRunDriver::BuildRunCircuit() {
  const ScopedRunContext in_context(context_);
  const ThreadMessageBuild in_build(*build_, &context_);
  RunStatus& status = context_.Status();
  const bool quiet = QuietRun;
  WindowsHidden = false;
  status.ShowStatusPrompt(StringText(kWaitStatusText));

  // The engine starts from its start state: DC operating point, nothing recorded.
  context_.engine = std::make_unique<EngineState>(context_);
  acMemory.ResetAcRunState();
  EngineState& state = *context_.engine;
  state.AnalysisPhase = kAnalysisDc;
  state.OperatingPointKind = kDcOperatingPoint;
  state.NonConvergenceCount = 0;
  state.UicFlag = 0;

  BuildError = PrepareSimulation(*build_, context_, circuit_, 1);
  if (BuildError == kOk) {
    SizeEngineState(circuit_, *build_, state);
  } else {
    NoteErrorPlace();
  }

  status.ShowStatusPrompt(std::string());
  if (!quiet) status.ShowModeText();
  if (BuildError != kOk || quiet) return BuildError;
  WindowsHidden = true;
  return kOk;
}

void AnalysisRunDriver::EndAnalysis(bool final) {
  {
    const ScopedRunContext in_context(context_);
    const ThreadMessageBuild in_build(*build_, &context_);
    EndAnalysisInContext(final);
  }
  if (context_current_) {
    UnbindThreadMessageBuild(*build_);
    context_.boundStatus = nullptr;
    build_->servedRun = nullptr;
    context_current_ = false;
  }
}

void AnalysisRunDriver::NoteErrorPlace() {
  errorPlace = ErrorLocation();
  // A schematic's part; the parts a text circuit's lines make live only as long as the build.
  if (circuit_.IsSchematic()) errorPlace.part = build_->errorPart;
  const NetlistErrorLocation& location = CircuitDefinitions(circuit_).errorLocation;
  if (!location.recorded || errorPlace.part != nullptr) return;
  if (location.item != nullptr) {
    if (const auto* line = dynamic_cast<const NetlistTextLine*>(location.item); line != nullptr) {
      if (line->fileName.empty()) {
        errorPlace.textLine = line->lineNumber;
      } else {
        errorPlace.fileName = line->fileName;
        errorPlace.fileLine = line->lineNumber;
      }
    }
  } else if (location.fileKind == 1) {
    errorPlace.textLine = location.line;
  } else if (!location.fileName.empty()) {
    errorPlace.fileName = location.fileName;
    errorPlace.fileLine = location.line;
  }
}

void AnalysisRunDriver::EndAnalysisInContext(bool final) {
  (void)final;
  // The run's device lists, matrix and vectors go.
  context_.digital.reset();
  if (context_.engine != nullptr) {
    FinishSimulationRun(*context_.engine);
    context_.engine.reset();
  } else {
    ClearAllDeviceLists(context_.deviceLists);
  }
  FinishSimulationRun(*build_, context_, circuit_);
  SetRunningAnalysis(context_, -1, -1.0);
  if (!QuietRun) ProbeRun = false;
}

void AnalysisRunDriver::InContext(const std::function<void()>& work) {
  const ScopedRunContext in_context(context_);
  const ThreadMessageBuild in_build(*build_, &context_);
  work();
}

int AnalysisRunDriver::RunSetUpAnalysis(const RunInputs& inputs, RunResults& results) {
  TransientLoop loop;
  return RunSetUpAnalysis(inputs, results, loop);
}

int AnalysisRunDriver::RebuildRunCircuit(EngineState& state) {
  const ScopedRunContext in_context(context_);
  const ThreadMessageBuild in_build(*build_, &context_);
  // The run loop's modes survive the rebuild.
  const int running = state.runningAnalysis;
  const int mode = state.AnalysisPhase;
  const int sub_mode = state.OperatingPointKind;
  FinishSimulationRun(state);
  FinishSimulationRun(*build_, context_, circuit_);
  acMemory.ResetAcRunState();
  // The analysis statements of a text circuit were read into the limits when the analysis
  // started; the runs go on with the limits as they are.
  AnalysisSettingsTarget* const settings = CircuitBuild(circuit_).analysisSettings;
  CircuitBuild(circuit_).analysisSettings = nullptr;
  BuildError = PrepareSimulation(*build_, context_, circuit_, 1);
  CircuitBuild(circuit_).analysisSettings = settings;
  if (BuildError != kOk) return BuildError;
  if (releaseTextParts) ReleaseTextCircuitParts(*build_, context_, circuit_);
  SizeEngineState(circuit_, *build_, state);
  int result = UpdateRunTemperatures(*build_, state, kStartTemperature, /*preparing=*/true);
  if (result != kOk) {
    ShowRunCode(circuit_, result);
    return kErrorReported;
  }
  if (RunningAnalysisKind(context_) == kKindTransient || RunningAnalysisKind(context_) == kKindDc) {
    state.AnalysisPhase = kAnalysisDc;
    state.OperatingPointKind = RunningAnalysisKind(context_) == kKindDc ? kDcSweep : kDcTransientOperatingPoint;
    result = InitAnalysisNumerics(state, true);
  }
  state.runningAnalysis = running;
  state.AnalysisPhase = mode;
  state.OperatingPointKind = sub_mode;
  return result;
}

int AnalysisRunDriver::RunSetUpAnalysis(const RunInputs& given_inputs, RunResults& results, TransientLoop& loop) {
  const ScopedRunContext in_context(context_);
  const ThreadMessageBuild in_build(*build_, &context_);
  if (context_.engine == nullptr || RunningAnalysisKind(context_) < 0) return kErrorReported;
  const double start = NowSeconds();
  RunInputs inputs = given_inputs;
  inputs.quiet = QuietRun;
  // The run's texts and keys: the status its inputs name, else the analysis's.
  if (inputs.status == nullptr) inputs.status = &context_.Status();
  // The program-wide settings the transient follows, read once as the run starts.
  inputs.gminStepping = GminSteppingPreference;
  inputs.dspPointLimit = DspPointLimit;
  // An error that ended the last run of this analysis (a bad waveform row, say) must not fail
  // this one silently before it starts.
  context_.control.fatalError = 0;
  // A .LOADOP statement of the circuit's text (the build noted it).
  inputs.loadOperatingPoint = inputs.loadOperatingPoint || CircuitDefinitions(circuit_).loadOpStatementGiven;
  // The CPU-time limit (CPTIME) counts from here, on the clock PollRunKeys reads.
  context_.control.startTime = inputs.status->NowSeconds();
  int result = kOk;
  NetlistRunSeries series(*build_, circuit_, [this](EngineState& state) { return RebuildRunCircuit(state); }, ProbeRun);
  if (RunningAnalysisKind(context_) == kKindTransient) {
    result = RunTransientAnalysis(*context_.engine, inputs, results, loop, series);
  } else if (RunningAnalysisKind(context_) == kKindAc) {
    const auto noise_nodes = [this](EngineState& state, const RunInputs& run_inputs, int& output_plus,
                                    int& output_minus, int& input_plus, int& input_minus) {
      return ResolveNoiseNodes(circuit_, state, run_inputs, output_plus, output_minus, input_plus, input_minus);
    };
    result = RunAcAnalysis(*context_.engine, inputs, results, acMemory, series, noise_nodes);
  } else if (RunningAnalysisKind(context_) == kKindDc) {
    // The sweep's counts in the loop's: points solved, points left out, iterations.
    NetlistDcSweepTargets targets(*build_, context_, circuit_,
                                  [&series](EngineState& state) { return series.RebuildCircuit(state); });
    DcSweepCounts counts;
    result = RunDcAnalysis(*context_.engine, inputs, results, &targets, counts, &series);
    loop.acceptedPoints = counts.acceptedPoints;
    loop.solvedPoints = counts.acceptedPoints + counts.failedPoints + counts.redonePoints;
    loop.rejections = counts.failedPoints + counts.redonePoints;
    loop.totalIterations = counts.totalIterations;
    loop.runs = counts.curves;
  } else {
    // No analysis of another kind can be set up.
    result = SetLastErrorFromId(kKindCannotRunYet);
  }
  runRebuilds = series.Rebuilds();
  RunTimeSeconds = NowSeconds() - start;
  return result;
}

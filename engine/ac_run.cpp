#include "engine/ac_run.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/resource_text.h"
#include "core/show_message.h"
#include "engine/ac_device_passes.h"
#include "engine/ac_stamps.h"
#include "engine/analysis_limits.h"
#include "engine/analysis_runs.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/mixed_operating_point.h"
#include "engine/newton_iteration.h"
#include "engine/noise_sources.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "engine/current_run.h"
#include "engine/run_inputs.h"
#include "engine/run_results.h"
#include "engine/run_status.h"
#include "engine/solve_underflow_guard.h"
#include "engine/sparse_matrix.h"
#include "engine/temperature_sweep.h"
#include "engine/transient_run.h"
#include "engine/value_list.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_functions_noise.h"
#include "expr/expr_math_fault.h"

namespace {

constexpr int kNoiseWithOtherExpressions = 13575;
constexpr int kLogNeedsNonZeroLimits = 13577;
constexpr int kRunningAcText = 13987;
constexpr int kOperatingPointFailed = 14191;
constexpr int kAnalysisCannotRunYet = 13591;
constexpr int kHighBelowLow = 30000;
constexpr int kOnePointForTwoFrequencies = 30001;
constexpr int kEmptyFrequencyList = 30002;

// The angular frequency of a frequency; a tiny one for 0 and below, so that no susceptance is
// exactly 0 and the first pass's structure holds.
double AngularFrequency(double f) { return f > 0.0 ? 2.0 * std::numbers::pi * f : 6.283185307179587e-6; }

// The temperature of a run whose limits give none.
constexpr double kDefaultTemperature = 27.0;

int ReportAcRangeError(RunContext& run, const LimitsFieldTexts& texts, int message) {
  ReportRunError(run, kLocateLimitsField, kAcFrequencyRange, texts[kAcFrequencyRange], message);
  return kErrorReported;
}

}  // namespace

int ReadAcFrequencyRange(RunContext& run, RunInputs& inputs, AcSettings& settings) {
  LimitsFieldTexts& texts = inputs.limits;
  FillDefaultLimitsFields(kKindAc, texts);
  settings = AcSettings();
  settings.method = inputs.options & kLimitsAcStepMask;
  if (settings.method == kAcStepList) {
    int count = 0;
    int error = 0;
    std::vector<double> list = ParseNumberList(texts[kAcFrequencyRange], count, error);
    if (error != kOk) {
      ReportRunError(run, kLocateLimitsField, kAcFrequencyRange, texts[kAcFrequencyRange], error);
      return kErrorReported;
    }
    list.resize(static_cast<size_t>(count));
    if (list.empty()) return ReportAcRangeError(run, texts, kEmptyFrequencyList);
    settings.list = std::move(list);
    settings.low = *std::min_element(settings.list.begin(), settings.list.end());
    settings.high = *std::max_element(settings.list.begin(), settings.list.end());
    settings.points = static_cast<int>(settings.list.size());
    return kOk;
  }
  double high = 0.0;
  double low = 0.0;
  int count = 0;
  if (EvaluateLimitsField(run, kKindAc, texts, kAcFrequencyRange, &high, &low, nullptr, &count) != kOk) {
    return kErrorReported;
  }
  if (run.control.fatalError != 0) return kErrorReported;
  if (count < 2) {
    // One value: that frequency alone.
    settings.high = settings.low = high;
    settings.method = kAcStepAuto;
    settings.points = 1;
  } else {
    settings.high = high;
    settings.low = low;
    if (settings.method == kAcStepLog && (high == 0.0 || low == 0.0)) {
      return ReportAcRangeError(run, texts, kLogNeedsNonZeroLimits);
    }
    if (high < low) return ReportAcRangeError(run, texts, kHighBelowLow);
    double points = 0.0;
    if (EvaluateLimitsValue(run, kKindAc, texts, kAcPoints, &points) != kOk) return kErrorReported;
    const double rounded = std::isfinite(points) ? std::round(std::clamp(points, -1e9, 1e9)) : 0.0;
    settings.points = static_cast<int>(rounded);
    if (settings.points < 1) settings.points = settings.method == kAcStepLog ? 10 : 51;
    if (settings.method == kAcStepLog && (high < 0.0) != (low < 0.0)) {
      return ReportAcRangeError(run, texts, kLogNeedsNonZeroLimits);
    }
    if (settings.points == 1 && high != low && settings.method != kAcStepAuto) {
      ReportRunError(run, kLocateLimitsField, kAcPoints, texts[kAcPoints], kOnePointForTwoFrequencies);
      return kErrorReported;
    }
  }
  double change = 0.0;
  if (EvaluateLimitsValue(run, kKindAc, texts, kAcMaxChange, &change) != kOk) return kErrorReported;
  settings.maxChange = change > 0.0 && std::isfinite(change) ? change / 100.0 : 1.0;
  return run.control.fatalError != 0 ? kErrorReported : kOk;
}

void AcFrequencySteps::SetUpAcStepping(const AcSettings& settings) {
  settings_ = settings;
  const double high = settings.high;
  const double low = settings.low;
  const double range = high - low;
  tolerance_ = std::fabs(high) / 1e10;
  growth_ = 0.4 * settings.maxChange;
  step_ = 0.0;
  switch (settings.method) {
    case kAcStepLinear:
      step_ = settings.points > 1 ? range / (settings.points - 1) : 0.0;
      break;
    case kAcStepLog:
      step_ = settings.points > 1 && low != 0.0 ? std::pow(high / low, 1.0 / (settings.points - 1)) : 1.0;
      break;
    default:
      break;
  }
  auto_step_ = settings.maxChange * (range != 0.0 ? range : high);
  if (low > 0.0 && 0.1 * low < auto_step_) auto_step_ = 0.1 * low;
  previous_ = current_ = last_accepted_ = low;
  started_ = done_ = false;
  list_index_ = 0;
  have_previous_ = false;
  previous_x_ = previous_y_ = previous_angle_ = 0.0;
  accepted_ = -2;
  cuts_ = 0;
}

bool AcFrequencySteps::NextAcFrequency(double& frequency) {
  if (done_) return false;
  if (settings_.method == kAcStepList) {
    if (list_index_ >= settings_.list.size()) return false;
    frequency = current_ = settings_.list[list_index_++];
    done_ = list_index_ >= settings_.list.size();
    return true;
  }
  if (!started_) {
    started_ = true;
    current_ = settings_.low;
  } else {
    double f = previous_;
    switch (settings_.method) {
      case kAcStepLinear: f += step_; break;
      case kAcStepLog: {
        double ratio = step_;
        for (const double near : settings_.refinement) {
          if (near == 0.0 || settings_.low == 0.0) continue;
          const double at = previous_ / near;
          if (at > 0.99 && at < 1.01) ratio = std::min(ratio, std::pow(settings_.high / settings_.low, 0.0002));
        }
        f *= ratio;
        break;
      }
      default: f += auto_step_; break;
    }
    // A step that makes no progress (a zero step, or one below the resolution of the
    // frequency) ends the range at its high end.
    if (!(f > previous_)) f = settings_.high;
    current_ = f;
  }
  if (current_ > settings_.high || std::fabs(current_ - settings_.high) <= tolerance_) current_ = settings_.high;
  done_ = current_ == settings_.high;
  frequency = current_;
  previous_ = current_;
  return true;
}

bool AcFrequencySteps::AcceptAcPoint(bool plotted, double x, double y) {
  if (settings_.method != kAcStepAuto) return true;
  if (!plotted) {
    x = previous_x_;
    y = previous_y_;
  }
  bool accept = true;
  double angle = 0.0;
  if (have_previous_) {
    const double rel_y = std::fabs(y - previous_y_);
    double dx = x - previous_x_;
    if (dx == 0.0) dx = 1.0;
    angle = std::atan((y - previous_y_) / dx) * 58.0;
    if (std::fabs(angle) < 0.01) angle = 0.0;
    const double rel_a = std::fabs(std::fabs(angle) - std::fabs(previous_angle_)) / 90.0;
    const double max_change = settings_.maxChange;
    if (rel_y < growth_ || rel_a < growth_ || accepted_ < 2) {
      auto_step_ *= 2.0;
      cuts_ = 0;
    } else if (rel_y > max_change && rel_a > max_change) {
      ++cuts_;
      if (cuts_ > 20) {
        cuts_ = 0;
      } else if (auto_step_ / (current_ + 1e-6) > 1e-10) {
        // Computed again from the previous point with half the step.
        accept = false;
        auto_step_ *= 0.5;
        previous_ = last_accepted_;
        done_ = false;
      }
    } else {
      cuts_ = 0;
    }
  }
  if (!accept) return false;
  previous_angle_ = angle;
  previous_x_ = x;
  previous_y_ = y;
  last_accepted_ = current_;
  have_previous_ = true;
  ++accepted_;
  return true;
}

namespace {

// What one AC analysis works with.
struct AcRunState {
  AcRunState(EngineState& engine, RunInputs& run_inputs, RunResults& run_results, AcRunMemory& remembered)
      : state(engine), inputs(run_inputs), results(run_results), memory(remembered) {}
  EngineState& state;
  RunInputs& inputs;  // the run's own copy
  RunResults& results;
  AcRunMemory& memory;
  AcSettings settings;
  bool noiseOn = false;
  int outputPlus = 0;
  int outputMinus = 0;
  int inputPlus = 0;
  int inputMinus = 0;
  // The run-data file whose saved points stand for the solves; null: the points are solved.
  RunDataReplay* replay = nullptr;
};

// The operating point at the run's temperature, unless the last one still holds.
int ComputeAcOperatingPoint(AcRunState& run, double celsius) {
  EngineState& state = run.state;
  AcRunMemory& memory = run.memory;
  const bool reusable = memory.operatingPointValid && memory.matrixValid &&
                        std::fabs(celsius - memory.operatingPointTemperature) <= 0.001 &&
                        memory.noiseFlag == (run.noiseOn ? 1 : 0) &&
                        (!run.noiseOn || (memory.noiseInputPlus == run.inputPlus &&
                                          memory.noiseInputMinus == run.inputMinus));
  if (reusable) return kOk;
  state.DestroyMatrix();
  memory.operatingPointValid = memory.matrixValid = false;
  const uint32_t options = run.inputs.options;
  const bool operating_point = (options & kLimitsOperatingPoint) != 0 ||
                               state.run.deviceLists[kLossyTransmissionLineList].items.count > 0;
  const bool zero_states = StateVariablesMode(options) == kStateVariablesZero;
  state.AnalysisPhase = kAnalysisDc;
  state.OperatingPointKind = kDcTransientOperatingPoint;
  int result = InitAnalysisNumerics(state, true);
  if (result != kOk) return result;
  if (zero_states) ClearStateVectors(state);
  state.step = 1000.0;
  TransientLoop loop;
  loop.settings.operatingPoint = true;
  loop.useInitialConditions = !operating_point;
  // A digital part starts from its initial states and its stimuli's first values, and settles
  // with the analog operating point as a transient run's start does.
  const bool mixed = CircuitHasDigitalPart(state.run);
  if (mixed && (result = PrepareDigitalOperatingPoints(state, loop.queue)) != kOk) return result;
  state.run.expr.values.realSolutionInUse = true;
  result = TransientTimeLoop(state, loop, run.results);
  if (result == kOk && mixed) {
    result = SettleMixedOperatingPoint(state, 0.0, [&] {
      state.AnalysisPhase = kAnalysisDc;
      state.OperatingPointKind = kDcTransientOperatingPoint;
      return TransientTimeLoop(state, loop, run.results);
    });
  }
  state.run.expr.values.realSolutionInUse = false;
  ++memory.operatingPoints;
  if (result != kOk) return result;
  memory.operatingPointValid = true;
  memory.operatingPointTemperature = celsius;
  return kOk;
}

// The complex matrix: its elements recorded by a first pass of the stamps at omega = 1000, in
// the orientation of the run's solves, then preordered.
int BuildAcMatrix(AcRunState& run) {
  EngineState& state = run.state;
  if (run.memory.matrixValid) return kOk;
  state.DestroyMatrix();
  BeginAcStamping(state);
  AcStampState& ac = state.ac;
  ac.transposed = run.noiseOn;
  ac.omega = 1000.0;
  ac.frequency = 1000.0 / (2.0 * std::numbers::pi);
  int result = state.EnsureMatrix();
  if (result == kOk) result = LoadAcDevices(state);
  if (result == kOk) result = state.Matrix()->Preorder();
  if (result != kOk) return result;
  run.memory.matrixValid = true;
  return kOk;
}

// Parts of the solution below the smallest normal double are what an underflow left of zeros:
// they become 0, so that the waveforms of the point (magnitudes, decibels) do not underflow in
// turn.
void FlushUnderflowedParts(std::vector<double>& values) {
  for (double& value : values) {
    if (std::fabs(value) < std::numeric_limits<double>::min()) value = 0.0;
  }
}

// Factors the point's complex matrix and solves it into the AC solution.
int SolveFactored(EngineState& state) {
  AcStampState& ac = state.ac;
  SparseMatrix& matrix = *state.Matrix();
  int result = kOk;
  {
    const TimedSection timed(state.timing.enabled, state.timing.factor);
    result = matrix.FactorComplex();
  }
  if (result != kOk) return result;
  {
    const TimedSection timed(state.timing.enabled, state.timing.solve);
    result = matrix.Solve(ac.rightHandSide, ac.solution);
  }
  ++state.solveCount;
  return result;
}

// The point's stamps, the complex factor and solve, the complex currents and the noise sources.
int SolveAcSystem(AcRunState& run) {
  EngineState& state = run.state;
  AcStampState& ac = state.ac;
  int result = LoadAcDevices(state);
  if (result != kOk) return result;
  result = SolveFactored(state);
  if (result != kOk) return result;
  FlushUnderflowedParts(ac.solution);
  result = ComputeAcDeviceCurrents(state);
  if (result == kOk) result = ComputeNoise(state);
  return result;
}

// Solves the point at frequency f: stamps, complex factor and solve, and the complex currents.
int SolveAcPoint(AcRunState& run, double f) {
  EngineState& state = run.state;
  AcStampState& ac = state.ac;
  ac.frequency = f;
  ac.omega = AngularFrequency(f);
  state.run.expr.values.frequency = f;
  state.run.expr.values.analysisX = f;
  // Far along a long chain the solution and the currents become small enough to underflow; they
  // are zeros, so an underflow of the point's stamps, solve and currents is not a math fault.
  int result = kOk;
  {
    const SolveUnderflowGuard underflow_guard;
    result = SolveAcSystem(run);
  }
  if (result == kOk) result = CheckMathError(run.state.run.expr);
  return result;
}

// A run replayed from the run-data file: each saved point puts its complex solution and the
// devices' complex currents back and is handed on as an accepted point, up to the last frequency
// (a stepped or temperature analysis saved its runs one after another) or the end of the file.
// Nothing is solved, so no operating point nor matrix is needed.
int ReplayAcPoints(AcRunState& run) {
  constexpr int kReplayPollPeriod = 16;
  EngineState& state = run.state;
  const double last = run.settings.high * (1.0 - 1e-9);
  state.run.expr.values.realSolution = state.solution.data();
  state.run.expr.values.complexSolution = state.ac.solution.data();
  state.run.expr.values.realSolutionInUse = false;
  while (true) {
    if (PollRunKeys(state.run, nullptr, kReplayPollPeriod) == kEscapeKey || state.run.control.stopFlag != 0) return kErrorStoppedByUser;
    double f = 0.0;
    bool end = false;
    if (const int error = run.replay->ReadRunDataPoint(state, f, end); error != kOk || end) return error;
    state.ac.frequency = f;
    state.ac.omega = AngularFrequency(f);
    state.run.expr.values.frequency = f;
    state.run.expr.values.analysisX = f;
    const std::span<const double> values(state.ac.solution);
    run.results.AcceptPoint(f, values.size() > 2 ? values.subspan(2) : values);
    ++run.memory.points;
    if (f >= last) return kOk;
  }
}

// After a failed run the matrix and the operating point are not trusted: the matrix goes, and
// the next run computes the operating point and the matrix again (the noise input nodes too).
void AbortAcRun(AcRunState& run) {
  run.state.DestroyMatrix();
  run.memory.operatingPointValid = run.memory.matrixValid = false;
  run.memory.noiseInputPlus = run.memory.noiseInputMinus = -2;
}

// One run at a temperature: operating point, matrix, and the frequency points.
int OneAcRun(AcRunState& run, double celsius, RunSeries& series, int run_index) {
  EngineState& state = run.state;
  RunResults& results = run.results;
  state.run.expr.values.temp = celsius;
  // A new temperature moves the models; the operating point is then computed again.
  bool rebuilt = false;
  if (const int result = series.PrepareNextRun(state, celsius, run_index, rebuilt); result != kOk) return result;
  if (rebuilt || series.RunsPerTemperature() > 1) {
    // Each run of a series changes values the operating point and the matrix depend on.
    run.memory.operatingPointValid = run.memory.matrixValid = false;
  }
  results.BeginRun({.analysisKind = kKindAc, .temperature = celsius, .stepValues = series.StepValues()});
  state.run.control.stopFlag = 0;
  if (run.replay != nullptr) {
    const int replayed = ReplayAcPoints(run);
    results.EndRun(replayed);
    return replayed;
  }
  // Value expressions read node voltages from the real solution while the operating point is
  // computed.
  state.run.expr.values.realSolution = state.solution.data();
  int result = ComputeAcOperatingPoint(run, celsius);
  if (result == kErrorFailedToConverge) {
    ShowMessage("E", kOperatingPointFailed);
    state.run.control.fatalError = 1;
    result = kErrorReported;
  }
  if (result == kOk && (run.inputs.options & kLimitsOperatingPoint) != 0) results.OperatingPointFound(state);
  AcStampState& ac = state.ac;
  if (result == kOk) {
    ac.noiseOn = run.noiseOn;
    ac.outputPlus = run.outputPlus;
    ac.outputMinus = run.outputMinus;
    ac.noiseInputPlus = run.inputPlus;
    ac.noiseInputMinus = run.inputMinus;
    run.memory.noiseFlag = run.noiseOn ? 1 : 0;
    run.memory.noiseInputPlus = run.inputPlus;
    run.memory.noiseInputMinus = run.inputMinus;
    result = BuildAcMatrix(run);
  }
  if (result == kOk) result = AllocNoiseSources(state);
  if (result == kOk) {
    state.run.expr.values.realSolution = state.solution.data();
    state.run.expr.values.complexSolution = ac.solution.data();
    state.run.expr.values.realSolutionInUse = false;
    if (!run.inputs.quiet) state.run.Status().ShowStatusPrompt(GetMessageText(kRunningAcText));
    AcFrequencySteps steps;
    steps.SetUpAcStepping(run.settings);
    // The stamps the frequency does not change are made at the first point and kept.
    if (state.Matrix() != nullptr) state.Matrix()->DiscardSavedValues();
    ac.keepFixedStamps = true;
    double f = 0.0;
    while (result == kOk && steps.NextAcFrequency(f)) {
      result = SolveAcPoint(run, f);
      if (result != kOk) break;
      ++run.memory.points;
      ExprNoiseData noise;
      if (run.noiseOn) {
        noise.sources = ac.noiseSources;
        noise.adjoint = ac.solution.data();
        noise.solution = ac.solution.data();
        noise.output = ac.excitation.data();
        noise.unknownCount = static_cast<int>(ac.solution.size()) - 2;
        noise.inputReference = ac.noiseInputGain;
        SetExprNoiseData(&noise);
      }
      double x = 0.0;
      double y = 0.0;
      const bool plotted = run.settings.method == kAcStepAuto && results.StepControlPoint(x, y);
      if (steps.AcceptAcPoint(plotted, x, y)) {
        const std::span<const double> values(ac.solution);
        results.AcceptPoint(f, values.size() > 2 ? values.subspan(2) : values);
      }
      SetExprNoiseData(nullptr);
      if (PollRunKeys(state.run, nullptr, 6) == kEscapeKey || state.run.control.stopFlag != 0) result = kErrorStoppedByUser;
    }
    ac.keepFixedStamps = false;
  }
  if (result != kOk && result != kErrorStoppedByUser) AbortAcRun(run);
  if (result != kOk && result != kErrorStoppedByUser && state.run.control.fatalError != 0) result = kErrorReported;
  results.EndRun(result);
  return result;
}

}  // namespace

int RunAcAnalysis(EngineState& state, const RunInputs& inputs, RunResults& results, AcRunMemory& memory,
                  RunTemperatureUpdate update, const AcNoiseNodeResolver& noise_nodes) {
  TemperatureRunSeries series(update);
  return RunAcAnalysis(state, inputs, results, memory, series, noise_nodes);
}

int RunAcAnalysis(EngineState& state, const RunInputs& inputs, RunResults& results, AcRunMemory& memory,
                  RunSeries& series, const AcNoiseNodeResolver& noise_nodes) {
  const EngineRunScope in_progress;
  // The run works on its own copy of its inputs, read once here.
  RunInputs run_inputs = inputs;
  const CurrentRunScope current(state.run, run_inputs, results);
  ClearMathError(state.run.expr);
  AcRunState run(state, run_inputs, results, memory);
  memory.points = 0;
  int result = ReadAcFrequencyRange(state.run, run_inputs, run.settings);
  TemperatureSweep temperatures;
  if (result == kOk) result = temperatures.Read(state.run, run_inputs, kKindAc, kAcTemperature);
  if (result != kOk) return result;
  state.runningAnalysis = kRunningAc;
  state.run.expr.values.fMin = run.settings.low;
  state.run.expr.values.fMax = run.settings.high;
  state.run.expr.values.analysisStart = run.settings.low;
  state.run.expr.values.analysisEnd = run.settings.high;
  result = series.BeginAnalysis(state, run_inputs, results, kKindAc);
  AnalysisPlan plan;
  if (result == kOk) {
    result = results.BeginAnalysis({.analysisKind = kKindAc, .state = state, .inputs = run_inputs}, plan);
  }
  const bool analysis_begun = result == kOk;
  if (result == kOk) run.replay = plan.replay;
  if (result == kOk) {
    const int noise_use = plan.acNoiseUse;
    if (noise_use < 0) {
      ReportRunError(state.run, kLocateNothing, 0, {}, kNoiseWithOtherExpressions);
      result = kErrorReported;
    } else if (noise_use > 0) {
      run.noiseOn = true;
      if (noise_nodes == nullptr) {
        // The noise texts are resolved by the netlist layer that knows the node and part names.
        result = SetLastErrorFromId(kAnalysisCannotRunYet);
      } else {
        result = noise_nodes(state, run_inputs, run.outputPlus, run.outputMinus, run.inputPlus, run.inputMinus);
      }
    }
  }
  double celsius = kDefaultTemperature;
  for (bool first = true; result == kOk && temperatures.NextSweepValue(celsius); first = false) {
    result = series.BeginTemperature(state, celsius, first);
    for (int index = 0; result == kOk && index < series.RunsPerTemperature(); ++index) {
      result = OneAcRun(run, celsius, series, index);
    }
    series.EndTemperature(state);
  }
  if (analysis_begun) result = results.EndAnalysis(result, run_inputs);
  result = series.EndAnalysis(state, result);
  if (result != kOk && result != kErrorStoppedByUser && state.run.control.fatalError != 0) result = kErrorReported;
  FreeNoiseSources(state);
  state.ac.noiseOn = false;
  state.ac.transposed = false;
  state.run.expr.values.complexSolution = nullptr;
  state.run.expr.values.realSolution = nullptr;
  state.run.control.pendingKey = 0;
  state.runningAnalysis = kRunningNone;
  return result;
}

#include "engine/dc_sweep_run.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/resource_text.h"
#include "core/show_message.h"
#include "engine/analysis_limits.h"
#include "engine/analysis_runs.h"
#include "engine/dc_sweep.h"
#include "engine/dc_sweep_targets.h"
#include "engine/dc_sweep_text.h"
#include "engine/engine_state.h"
#include "engine/mixed_operating_point.h"
#include "engine/newton_iteration.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "engine/current_run.h"
#include "engine/run_inputs.h"
#include "engine/run_results.h"
#include "engine/run_status.h"
#include "engine/run_series.h"
#include "engine/simulation_options.h"
#include "engine/source_stepping.h"
#include "engine/temperature_sweep.h"
#include "engine/time_event_queue.h"
#include "engine/transient_run.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_math_fault.h"

namespace {

constexpr int kRunningDcText = 13988;      // "Running DC Analysis."
constexpr int kFailedToConvergeAt = 14192;  // "%EFailed to converge at %g."
// The most times one point is solved again with a smaller automatic step.
constexpr int kMaxAutoRetries = 10;
constexpr double kDefaultTemperatureDcSweepRun = 27.0;
constexpr int kPollPeriod = 1;

// The variables and settings of one sweep.
struct DcSweep {
  DcSweepVariable first;
  DcSweepVariable second;
  bool secondUsed = false;
  bool temperatureSwept = false;
  bool nonSource = false;  // some variable is TEMP, a PARAM or a model parameter
  double maxChange = 0.05;
  int points = 51;
};

int ReportField(RunContext& run, int field, const std::string& text, int error) {
  if (error == kErrorReported || run.control.fatalError != 0) return kErrorReported;
  ReportRunError(run, kLocateLimitsField, field, text, error);
  return kErrorReported;
}

// Reads the name text of a variable and binds it.
int ResolveVariable(RunContext& run, DcSweepVariable& v, const LimitsFieldTexts& texts, int field, DcSweepTargets* targets) {
  const std::string& text = texts[static_cast<size_t>(field)];
  const SweepVariableText parsed = ParseSweepVariableText(text);
  int error = parsed.error;
  v.name = text;
  v.kind = parsed.kind;
  v.target = nullptr;
  if (error == kOk && parsed.kind != kSweepVariableTemperature) {
    if (targets == nullptr) {
      error = parsed.kind == kSweepVariableSource ? kErrorSourceNotFound : kErrorFormat;
    } else {
      error = targets->ResolveSweepVariable(parsed, v);
    }
  }
  return error == kOk ? kOk : ReportField(run, field, text, error);
}

// The variable's range and step: 0 or kErrorReported.
int ReadVariable(RunContext& run, DcSweepVariable& v, const LimitsFieldTexts& texts, int name_field, int range_field,
                 DcSweepTargets* targets, bool first_variable) {
  if (const int error = ResolveVariable(run, v, texts, name_field, targets); error != kOk) return error;
  if (EvaluateSweepRange(run, texts, range_field, v) != kOk) return kErrorReported;
  if (const int error = SetupSweepStep(v, first_variable); error != kOk) {
    return ReportField(run, range_field, texts[static_cast<size_t>(range_field)], error);
  }
  CountSweepPoints(v);
  return kOk;
}

// Reads the limits into the sweep: 0 or kErrorReported.
int ReadDcLimits(RunContext& run, RunInputs& inputs, DcSweep& sweep, DcSweepTargets* targets) {
  LimitsFieldTexts& texts = inputs.limits;
  FillDefaultLimitsFields(kKindDc, texts);
  sweep.first.method = inputs.dcSweepMethods[0];
  if (ReadVariable(run, sweep.first, texts, kDcVariable1Name, kDcVariable1Range, targets, true) != kOk) {
    return kErrorReported;
  }
  sweep.points = EvaluateLimitsCount(run, kKindDc, texts, kDcPoints);
  const int second_method = inputs.dcSweepMethods[1];
  sweep.secondUsed = second_method != kDcSweepNone;
  if (sweep.secondUsed) {
    sweep.second.method = second_method;
    if (ReadVariable(run, sweep.second, texts, kDcVariable2Name, kDcVariable2Range, targets, false) != kOk) {
      return kErrorReported;
    }
  } else {
    sweep.second = DcSweepVariable();
    sweep.second.step = sweep.second.nominalStep = 1.0;
  }
  sweep.temperatureSwept =
      sweep.first.kind == kSweepVariableTemperature || sweep.second.kind == kSweepVariableTemperature;
  sweep.nonSource = false;
  for (const DcSweepVariable* v : {&sweep.first, &sweep.second}) {
    if (v->kind == kSweepVariableTemperature || v->kind == kSweepVariableParam ||
        v->kind == kSweepVariableModelParameter) {
      sweep.nonSource = true;
    }
  }
  double max_change = 5.0;
  if (EvaluateLimitsValue(run, kKindDc, texts, kDcMaxChange, &max_change) != kOk) return kErrorReported;
  sweep.maxChange = max_change / 100.0;
  if (run.control.fatalError != 0) return kErrorReported;
  for (const auto& [v, field] : {std::pair{&sweep.first, kDcVariable1Range}, std::pair{&sweep.second, kDcVariable2Range}}) {
    if (v == &sweep.second && !sweep.secondUsed) continue;
    if (const int error = PrepareSweepStep(*v); error != kOk) {
      return ReportField(run, field, texts[static_cast<size_t>(field)], error);
    }
  }
  return kOk;
}

// The models and devices at the current values; a refusal is shown here.
int WriteSweepTargets(EngineState& state, DcSweep& sweep, DcSweepTargets& targets, double celsius) {
  const int error = targets.ApplySweepValues(state, sweep.first, sweep.second, celsius);
  if (error == kOk || error == kErrorReported) return error;
  ShowMessage("E", LastErrorId() == error && !LastErrorText().empty() ? kErrorPendingText : error);
  state.run.control.fatalError = 1;
  return kErrorReported;
}

// A failure of a run's start whose message is pending is shown here.
int ShowRunStartFailure(EngineState& state, int error) {
  if (error == kOk || error == kErrorReported || error == kErrorStoppedByUser) return error;
  ShowMessage("E", LastErrorId() == error && !LastErrorText().empty() ? kErrorPendingText : error);
  state.run.control.fatalError = 1;
  return kErrorReported;
}

// After the circuit was built again the sources the sweep sets are other records: they are
// found again, and their values as built are the ones to restore.
int RebindSources(RunContext& run, DcSweep& sweep, const LimitsFieldTexts& texts, DcSweepTargets* targets) {
  for (const auto& [v, field] : {std::pair{&sweep.first, kDcVariable1Name}, std::pair{&sweep.second, kDcVariable2Name}}) {
    if (v->kind != kSweepVariableSource || (v == &sweep.second && !sweep.secondUsed)) continue;
    if (const int error = ResolveVariable(run, *v, texts, field, targets); error != kOk) return error;
    if (v->target != nullptr) v->savedValue = *v->target;
  }
  return kOk;
}

// The temperature of the point: a swept temperature's value, else the run's.
double PointTemperature(const DcSweep& sweep, double run_celsius) {
  if (sweep.first.kind == kSweepVariableTemperature) return sweep.first.value;
  if (sweep.second.kind == kSweepVariableTemperature) return sweep.second.value;
  return run_celsius;
}

// Writes the current values into the sources they sweep and, when a variable is not a source,
// brings the models and devices to the current values.
int ApplyDcPoint(EngineState& state, DcSweep& sweep, DcSweepTargets* targets, double run_celsius) {
  for (DcSweepVariable* v : {&sweep.first, &sweep.second}) {
    if (v->kind == kSweepVariableSource && v->target != nullptr) *v->target = v->value;
  }
  if (!sweep.nonSource) return kOk;
  const double celsius = PointTemperature(sweep, run_celsius);
  state.run.expr.values.temp = celsius;
  if (targets == nullptr) return kOk;
  return WriteSweepTargets(state, sweep, *targets, celsius);
}

// Solves the point from the solution of the point before; source stepping from the start when
// that does not converge.
int SolvePoint(EngineState& state) {
  if (state.EngineInitMode != kLoadJunctionInit) state.EngineInitMode = kLoadPredictor;
  state.SourceStepFactor = 1.0;
  int result = NewtonIterate(state, nullptr, state.run.options.ITL2, state.run.expr.values.gmin);
  if (result == kErrorFailedToConverge || result == kErrorSingularMatrix) {
    ResetToInitialState(state);
    state.EngineInitMode = kLoadJunctionInit;
    result = SourceStepping(state, nullptr, state.run.options.ITL1);
  }
  return result;
}

// Back to the solution of the last accepted point.
void RestoreLastPoint(EngineState& state) {
  state.solution = state.newerTimePoint;
  state.previousIteration = state.newerTimePoint;
}

void OutputPoint(EngineState& state, RunResults& results, double x) {
  state.run.expr.values.dcInput1 = x;
  state.run.expr.values.analysisX = x;
  const std::span<const double> values(state.solution);
  results.AcceptPoint(x, values.size() > 1 ? values.subspan(1) : values);
}

// One curve: variable 1 through its range at the current value of variable 2 (in a replay, the
// saved points of the curve; `run_data_ended` is set at the end of the file). An automatic sweep
// measures the first plotted curve unless the plot view reads no keys (its run mode 3). Returns
// 0, 15056 when stopped, 14190 when its last point failed to converge, or an error.
int SweepCurve(EngineState& state, RunResults& results, const AnalysisPlan& plan, bool measure_curve,
               DcSweep& sweep, DcSweepTargets* targets, double run_celsius, DcSweepCounts& counts,
               bool* run_data_ended, TimeEventQueue& digital_queue) {
  DcSweepVariable& v = sweep.first;
  const bool automatic = v.method == kDcSweepAuto;
  InitSweepValue(v);
  const double min_step = std::fabs(v.step) / 1e9;
  state.EngineInitMode = kLoadJunctionInit;
  ResetToInitialState(state);
  int result = kOk;
  // A circuit with a digital part starts each curve from the digital initial states; along the
  // curve each point settles the digital part from the point before (so a threshold with
  // hysteresis switches where the sweep's direction says).
  const bool mixed = plan.replay == nullptr && CircuitHasDigitalPart(state.run);
  if (mixed && (result = PrepareDigitalOperatingPoints(state, digital_queue)) != kOk) return result;
  int solved = 0;   // values of the curve solved (redone ones too)
  int outputs = 0;  // points of the curve output
  int retries = 0;
  double previous = v.value;
  double y0 = 0.0;
  bool have_y0 = false;
  bool redo = false;
  double last_x = 0.0;         // the values of the last two points output
  double before_last_x = 0.0;
  // A redone point goes back to the value before it and steps again with the smaller step.
  while (redo || StepToNextSweepValue(v, solved)) {
    if (redo) {
      v.value = previous;
      AdvanceSweepValue(v);
      ClampSweepValue(v);
      redo = false;
    }
    if (plan.replay != nullptr) {
      // A replay: the saved point stands for the solution; its X is the value it was solved at.
      double x = 0.0;
      bool end = false;
      if ((result = plan.replay->ReadRunDataPoint(state, x, end)) != kOk || end) {
        *run_data_ended = end;
        break;
      }
      v.value = x;
      ++solved;
      OutputPoint(state, results, x);
      ++counts.acceptedPoints;
      if (PollRunKeys(state.run, nullptr, kPollPeriod) == kEscapeKey || state.run.control.stopFlag != 0) {
        result = kErrorStoppedByUser;
        break;
      }
      continue;
    }
    if ((result = ApplyDcPoint(state, sweep, targets, run_celsius)) != kOk) break;
    state.run.expr.values.dcInput1 = v.value;
    // The devices start from the line through the last two points (from the last point alone
    // until there are two).
    const double last_step = last_x - before_last_x;
    state.predictorFactor = outputs >= 2 && last_step != 0.0 ? (v.value - last_x) / last_step : 0.0;
    result = SolvePoint(state);
    if (result == kOk && mixed) result = SettleMixedOperatingPoint(state, v.value, [&] { return SolvePoint(state); });
    ++solved;
    if (result == kErrorFailedToConverge) {
      // Left out: the sweep goes on from the last good point.
      ++counts.failedPoints;
      RestoreLastPoint(state);
    } else if (result != kOk) {
      break;
    } else {
      counts.totalIterations += state.iterationCount;
      double y = 0.0;
      double range = 0.0;
      const bool measured = automatic && measure_curve && results.FirstCurveValue(y, range);
      if (measured && have_y0 && solved > 2) {
        double delta = y - y0;
        if (std::fabs(delta) < 1e-20) delta = std::copysign(1e-20, v.nominalStep);
        const double q = std::clamp(std::fabs(range * sweep.maxChange / delta + 1e-20), 0.01, 2.0);
        if (q < 0.8 && retries < kMaxAutoRetries && std::fabs(v.step) >= min_step) {
          v.step *= q;
          if (std::fabs(v.step) < min_step) v.step = std::copysign(min_step, v.nominalStep);
          RestoreLastPoint(state);
          ++retries;
          ++counts.redonePoints;
          redo = true;
        } else if (q > 1.2 && outputs > 2) {
          v.step *= q;
          if (std::fabs(v.step) > std::fabs(v.nominalStep)) v.step = v.nominalStep;
        }
      } else if (automatic && !measured && outputs > 2) {
        // Nothing to measure the change by: the step grows to the nominal one.
        v.step *= 2.0;
        if (std::fabs(v.step) > std::fabs(v.nominalStep)) v.step = v.nominalStep;
      }
      if (!redo) {
        retries = 0;
        before_last_x = last_x;
        last_x = v.value;
        SaveSolutionVectors(state);
        OutputPoint(state, results, v.value);
        ++outputs;
        ++counts.acceptedPoints;
        if (measured) {
          y0 = y;
          have_y0 = true;
        }
        state.step = v.step;
      }
    }
    if (!redo) previous = v.value;
    if (PollRunKeys(state.run, nullptr, kPollPeriod) == kEscapeKey || state.run.control.stopFlag != 0) {
      result = kErrorStoppedByUser;
      break;
    }
  }
  return result;
}

}  // namespace

int RunDcAnalysis(EngineState& state, const RunInputs& inputs, RunResults& results, DcSweepTargets* targets,
                  DcSweepCounts& counts) {
  return RunDcAnalysis(state, inputs, results, targets, counts, nullptr);
}

int RunDcAnalysis(EngineState& state, const RunInputs& inputs, RunResults& results, DcSweepTargets* targets,
                  DcSweepCounts& counts, RunSeries* series) {
  const EngineRunScope in_progress;
  // The run works on its own copy of its inputs, read once here.
  RunInputs run_inputs = inputs;
  const CurrentRunScope current(state.run, run_inputs, results);
  counts = DcSweepCounts();
  ClearMathError(state.run.expr);
  DcSweep sweep;
  int result = ReadDcLimits(state.run, run_inputs, sweep, targets);
  TemperatureSweep temperatures;
  if (result == kOk) {
    if (sweep.temperatureSwept) {
      temperatures.SetSingle(kDefaultTemperatureDcSweepRun);
    } else {
      result = temperatures.Read(state.run, run_inputs, kKindDc, kDcTemperature);
    }
  }
  if (result != kOk) return result;
  for (DcSweepVariable* v : {&sweep.first, &sweep.second}) {
    if (v->kind == kSweepVariableSource && v->target != nullptr) v->savedValue = *v->target;
  }
  state.runningAnalysis = kRunningDc;
  state.AnalysisPhase = kAnalysisDc;
  state.OperatingPointKind = kDcSweep;
  state.UicFlag = 0;
  state.integrationOrder = 1;
  state.time = 0.0;
  state.step = 1.0;
  if (series != nullptr) result = series->BeginAnalysis(state, run_inputs, results, kKindDc);
  if (result == kOk) result = InitAnalysisNumerics(state, true);
  state.OperatingPointKind = kDcSweep;
  state.AnalysisPhase = kAnalysisDc;
  const bool analysis_begun = result == kOk;
  AnalysisPlan plan;
  if (analysis_begun) {
    result = results.BeginAnalysis({.analysisKind = kKindDc, .state = state, .inputs = run_inputs}, plan);
  }
  if (result == kOk && !run_inputs.quiet) state.run.Status().ShowStatusPrompt(GetMessageText(kRunningDcText));
  const bool measure_curve = run_inputs.plotRunMode != kRunModeNoKeys;
  // The digital part's queue, which holds its stimuli's first values.
  TimeEventQueue digital_queue;
  state.run.control.stopFlag = 0;
  double celsius = kDefaultTemperatureDcSweepRun;
  bool run_data_ended = false;
  for (bool first = true; result == kOk && !run_data_ended && temperatures.NextSweepValue(celsius); first = false) {
    state.run.expr.values.temp = celsius;
    if (series != nullptr) result = series->BeginTemperature(state, celsius, first);
    const int runs = series != nullptr ? series->RunsPerTemperature() : 1;
    for (int run = 0; result == kOk && !run_data_ended && run < runs; ++run) {
      // The models and devices at the run's temperature (a swept one is applied at each point).
      if (series != nullptr) {
        bool rebuilt = false;
        result = ShowRunStartFailure(state, series->PrepareNextRun(state, celsius, run, rebuilt));
        if (rebuilt) {
          // The records the sweep wrote into are gone.
          sweep.first.target = sweep.second.target = nullptr;
        }
        if (result == kOk && rebuilt) {
          result = RebindSources(state.run, sweep, run_inputs.limits, targets);
          state.OperatingPointKind = kDcSweep;
          state.AnalysisPhase = kAnalysisDc;
        }
      } else if (targets != nullptr && !sweep.nonSource) {
        result = WriteSweepTargets(state, sweep, *targets, celsius);
      }
      if (result != kOk) break;
      if (sweep.secondUsed) InitSweepValue(sweep.second);
      for (int curve = 0; !run_data_ended && (result == kOk || result == kErrorFailedToConverge); ++curve) {
        if (sweep.secondUsed ? !StepToNextSweepValue(sweep.second, curve) : curve > 0) break;
        // A failed last point of a curve ends nothing but the curve; the message comes at the end.
        result = kOk;
        RunBegin begin{.analysisKind = kKindDc, .temperature = PointTemperature(sweep, celsius)};
        if (series != nullptr) begin.stepValues = series->StepValues();
        results.BeginRun(begin);
        result = SweepCurve(state, results, plan, measure_curve, sweep, targets, celsius, counts, &run_data_ended,
                            digital_queue);
        ++counts.curves;
        results.EndRun(result);
      }
    }
    if (series != nullptr) series->EndTemperature(state);
  }
  if (analysis_begun) result = results.EndAnalysis(result, run_inputs);
  // The circuit goes back to its own values, so that another run starts from them.
  for (const DcSweepVariable* v : {&sweep.first, &sweep.second}) {
    if (v->kind == kSweepVariableSource && v->target != nullptr) *v->target = v->savedValue;
  }
  if (sweep.nonSource && targets != nullptr) {
    DcSweepVariable none;
    DcSweepVariable none_second;
    if (const int restored = targets->ApplySweepValues(state, none, none_second, kDefaultTemperatureDcSweepRun);
        result == kOk) {
      result = restored;
    }
  }
  if (series != nullptr) result = series->EndAnalysis(state, result);
  if (result == kErrorFailedToConverge) {
    ShowMessage("E", kFailedToConvergeAt, sweep.first.value);
    result = kErrorReported;
  }
  if (result != kOk && result != kErrorStoppedByUser && state.run.control.fatalError != 0) result = kErrorReported;
  state.run.control.pendingKey = 0;
  state.runningAnalysis = kRunningNone;
  return result;
}

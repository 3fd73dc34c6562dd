#include "engine/transient_run.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "core/error_codes.h"
#include "core/resource_text.h"
#include "core/show_message.h"
#include "engine/analysis_limits.h"
#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "engine/device_passes.h"
#include "engine/engine_state.h"
#include "engine/integration.h"
#include "engine/newton_iteration.h"
#include "engine/run_control.h"
#include "engine/run_host.h"
#include "engine/simulation_options.h"
#include "engine/source_stepping.h"
#include "expr/expr_engine_values.h"

namespace {

constexpr int kIllegalTimeRange = 13545;
constexpr int kTimeStepTooSmall = 14000;
constexpr int kIterationBudgetExceeded = 14001;
constexpr int kRunningTransientText = 13986;

// Zeroes the solution and the iteration vector, as a fresh solve starts.
void ResetToInitialState(EngineState& state) {
  std::fill(state.solution.begin(), state.solution.end(), 0.0);
  std::fill(state.previousIteration.begin(), state.previousIteration.end(), 0.0);
}

// Takes the solution back to the last accepted point after a rejected one.
void RestoreAcceptedState(EngineState& state) {
  state.solution = state.newerTimePoint;
  state.previousIteration = state.newerTimePoint;
}

// The distance from time t to the first queued event.
double DistanceToFirstEvent(const TimeEventQueue& queue, double t) {
  return static_cast<double>(queue.First()->tick) * queue.base.unit - (t - queue.base.offset);
}

bool FitStep(TransientLoop& loop) {
  StepLanding landing{.time = loop.time,
                      .step = loop.step,
                      .minStep = loop.settings.minStep,
                      .maxStep = loop.settings.maxStep,
                      .referenceStep = loop.referenceStep,
                      .newestHistoryStep = &loop.history[0]};
  const bool landed = loop.queue.FitStepToNextEvent(landing);
  loop.step = landing.step;
  loop.referenceStep = landing.referenceStep;
  return landed;
}

// The finished test after a solved point.
bool RunFinished(const TransientLoop& loop) {
  const TimeBase& base = loop.queue.base;
  return loop.queue.Empty() || base.currentTick + 1 >= base.finalTick ||
         base.currentTick >= base.finalTick - base.startTick;
}

TruncationErrorInput ErrorInput(const TransientLoop& loop, int order) {
  return {.method = MethodInUse, .order = order, .stepHistory = loop.history, .options = &SimulationOptions};
}

TimestepStates TestedStates(const EngineState& state) {
  return {.charges = state.charges,
          .currents = state.chargeCurrents,
          .chargeStateCount = state.chargeStateCount,
          .bipolarCount = 0,
          .mosfetCount = 0};
}

bool HasIntegrationStates(const EngineState& state) { return !state.charges.empty(); }

void OutputPoint(const EngineState& state, double t, RunHost& host) {
  const std::span<const double> values(state.solution);
  host.AcceptPoint(t, values.size() > 1 ? values.subspan(1) : values);
}

// The largest step the device kinds' waveforms allow.
double SourceStepLimit(EngineState& state) {
  double limit = 1e30;
  for (int row = 0; row < kDeviceListCount; ++row) {
    const DeviceKindRow* kind = DeviceKindOf(row);
    DeviceList& list = DeviceLists[static_cast<size_t>(row)];
    if (kind == nullptr || kind->stepLimit == nullptr || list.items.head == nullptr) continue;
    limit = std::min(limit, kind->stepLimit(state, list));
  }
  return limit;
}

// Accepts the point just solved: the solution and the states become the newest history.
void AcceptPoint(EngineState& state, TransientLoop& loop) {
  loop.newStep = std::min(loop.newStep, loop.settings.maxStep);
  if (HasIntegrationStates(state)) {
    ShiftStateHistory(state.charges);
    ShiftStateHistory(state.chargeCurrents);
  }
  SaveSolutionVectors(state);
  std::copy_backward(loop.history.begin(), loop.history.end() - 1, loop.history.end());
  loop.history[0] = loop.newStep;
  loop.savedStep = loop.newStep;
  loop.acceptedTime = loop.time;
  loop.step = loop.newStep;
  ++loop.acceptedPoints;
}

// After a point that landed on an event: the order drops to 1, the events of the tick are
// consumed, and the next step restarts at a tenth of the way to the next breakpoint. Returns
// true when nothing is left to run.
bool LeaveEvent(TransientLoop& loop) {
  loop.order = 1;
  TimeEventQueue& queue = loop.queue;
  const uint32_t tick = queue.First() != nullptr ? queue.First()->tick : 0;
  while (!queue.Empty() && queue.First()->tick == tick) queue.Pop();
  if (queue.Empty() || queue.base.currentTick + 1 >= queue.base.finalTick) return true;
  if (queue.First()->digital == 0) {
    const double distance = DistanceToFirstEvent(queue, loop.time);
    const double nearest = std::min(distance, loop.referenceStep);
    const double candidate = std::min(loop.settings.maxStep, 0.1 * nearest);
    if (candidate < loop.step) loop.step = std::max(candidate, loop.settings.minStep);
  }
  if (loop.solvedPoints == 0) loop.step /= 10.0;
  ClampToMaxStep(loop.step, loop.settings.maxStep);
  loop.history[0] = loop.step;
  loop.savedStep = loop.step;
  return false;
}

// The step the truncation error allows after the point just solved, bounded by the growth
// factors of the load.
double EstimateStep(const EngineState& state, const TransientLoop& loop, int order) {
  double estimate = ComputeTimestepFromLte(ErrorInput(loop, order), TestedStates(state), loop.settings.maxStep);
  estimate = std::min(estimate, state.generalGrowthLimit * loop.step);
  estimate = std::min(estimate, state.adInterfaceGrowthBound * loop.step);
  return estimate;
}

}  // namespace

int ReadTransientLimits(RunHost& host, TransientSettings& settings) {
  LimitsFieldTexts& texts = host.LimitsFields(kKindTransient);
  FillDefaultLimitsFields(kKindTransient, texts);
  double tmax = 0.0;
  double tmin = 0.0;
  if (EvaluateLimitsField(kKindTransient, texts, kTransientTimeRange, &tmax, &tmin, nullptr, nullptr) != 0) {
    return kErrorReported;
  }
  if (!(tmax > 0.0) || tmin < 0.0 || tmin >= tmax) {
    ReportRunError(kLocateLimitsField, kTransientTimeRange, texts[kTransientTimeRange], kIllegalTimeRange);
    return kErrorReported;
  }
  settings.tmin = tmin;
  settings.tmax = tmax;
  const double span = tmax - tmin;
  double max_step = 0.0;
  if (EvaluateLimitsField(kKindTransient, texts, kTransientMaxStep, &max_step, nullptr, nullptr, nullptr) != 0) {
    return kErrorReported;
  }
  settings.maxStep = max_step > 0.0 ? max_step : span / 50.0;
  settings.printPoints = EvaluateLimitsCount(kKindTransient, texts, kTransientPoints);
  if (FatalRunError != 0) return kErrorReported;
  settings.printStep = span / (settings.printPoints - 1);
  const uint32_t options = host.AnalysisOptions(kKindTransient);
  settings.operatingPoint = (options & kLimitsOperatingPoint) != 0;
  settings.operatingPointOnly = (options & kLimitsOperatingPointOnly) != 0;
  return kOk;
}

int ScheduleRunBreakpoints(EngineState& state, TransientLoop& loop) {
  TimeEventQueue& queue = loop.queue;
  queue.Clear();
  queue.base.Set(loop.settings.tmin, loop.settings.tmax);
  queue.SetHintEnabled(true);
  int result = queue.ScheduleBreakpoint(0);
  if (result == kOk) result = queue.ScheduleBreakpoint(queue.base.finalTick);
  // The stop time itself, which lies before the final tick when the run starts after 0.
  if (result == kOk) result = queue.ScheduleBreakpoint(queue.base.finalTick - queue.base.startTick);
  const TransientTimes times{loop.settings.tmin, loop.settings.tmax, loop.settings.printStep};
  for (int row = 0; row < kDeviceListCount && result == kOk; ++row) {
    const DeviceKindRow* kind = DeviceKindOf(row);
    DeviceList& list = DeviceLists[static_cast<size_t>(row)];
    if (kind == nullptr || kind->breakpoints == nullptr || list.items.head == nullptr) continue;
    result = kind->breakpoints(state, list, times, queue);
  }
  queue.SetHintEnabled(false);
  return result;
}

int TransientOperatingPoint(EngineState& state, TransientLoop& loop) {
  state.analysisMode = kAnalysisDc;
  state.dcSubMode = kDcTransientOperatingPoint;
  state.useInitialConditions = loop.useInitialConditions ? 1 : 0;
  state.time = loop.settings.tmin;
  loop.queue.base.currentTick = 0;
  state.loadMode = kLoadJunctionInit;
  int result = NewtonIterate(state, nullptr, SimulationOptions.ITL1, ExprEngine.gmin);
  loop.totalIterations = state.iterationCount;
  if (result == kErrorFailedToConverge || result == kErrorSingularMatrix) {
    ResetToInitialState(state);
    state.loadMode = kLoadJunctionInit;
    result = SourceStepping(state, nullptr, SimulationOptions.ITL1);
  }
  if (result == kErrorFailedToConverge) {
    ShowMessage("E", kErrorFailedToConverge, state.time);
    FatalRunError = 1;
    return kErrorReported;
  }
  if (result != kOk) return result;
  if (loop.settings.operatingPoint) {
    // One more load so that the devices hold their operating-point values.
    state.loadMode = kLoadSmallSignal;
    result = LoadAllDevices(state);
  }
  return result;
}

int TransientTimePoints(EngineState& state, TransientLoop& loop, RunHost& host) {
  const TransientSettings& settings = loop.settings;
  TimeEventQueue& queue = loop.queue;
  const bool integrating = HasIntegrationStates(state);

  state.analysisMode = kAnalysisTransient;
  state.loadMode = kLoadSmallSignal;
  if (const int error = LoadAllDevices(state); error != kOk) return error;
  loop.order = 1;
  loop.step = settings.maxStep;
  state.loadMode = kLoadTransientInit;
  loop.history.fill(loop.step);
  queue.SetAtEvent(true);
  loop.referenceStep = settings.maxStep;
  loop.time = loop.acceptedTime = settings.tmin;
  loop.solvedPoints = loop.acceptedPoints = loop.rejections = loop.totalIterations = 0;
  loop.savedStep = loop.newStep = loop.step;

  bool retry = false;
  while (true) {
    if (!retry) {
      const bool finished = RunFinished(loop);
      if (loop.solvedPoints > 0 || !loop.useInitialConditions) OutputPoint(state, loop.time, host);
      AcceptPoint(state, loop);
      if (finished) return kOk;
      if (queue.AtEvent() && LeaveEvent(loop)) return kOk;
      if (!queue.Empty()) FitStep(loop);
    }
    retry = false;

    // The next time: from the accepted point, cut to land on the next event.
    if (loop.history[1] == 0.0) loop.history[1] = loop.step;
    loop.time = loop.acceptedTime;
    loop.history[0] = loop.step;
    loop.time += loop.step;
    if (!queue.AtEvent()) queue.base.currentTick = queue.base.TickOf(loop.time);
    state.time = loop.time;
    state.step = loop.step;

    if (SimulationOptions.ITL5 != 0 && loop.totalIterations >= SimulationOptions.ITL5) {
      ShowMessage("E", kIterationBudgetExceeded, SimulationOptions.ITL5);
      FatalRunError = 1;
      RunStopFlag = 1;
      return kErrorReported;
    }

    // Solve the point.
    int limit = 1;
    if (integrating) {
      if (!ComputeIntegrationCoefficients(MethodInUse, loop.order, loop.history, state.ag)) {
        return kErrorMatrixBadRequest;
      }
      state.integrationOrder = loop.order;
      state.integrationMethod = MethodInUse;
      if (state.loadMode != kLoadTransientInit) state.loadMode = kLoadPredictor;
      limit = loop.solvedPoints == 0 && loop.useInitialConditions ? SimulationOptions.ITL1 : SimulationOptions.ITL4;
    }
    if (const int error = NewtonIterate(state, nullptr, limit, ExprEngine.gmin); error != kOk) return error;
    state.loadMode = kLoadPredictor;

    // Accept or reject it.
    loop.newStep = loop.step;
    loop.totalIterations += state.iterationCount;
    ++loop.solvedPoints;
    if (integrating && loop.solvedPoints == 1) {
      SeedStateHistory(state.charges);
      SeedStateHistory(state.chargeCurrents);
    }
    bool rejected = false;
    if (state.rejectFlag != 0) {
      rejected = true;
      loop.order = 1;
      state.rejectFlag = 0;
      loop.step *= 0.125;
    } else if (!integrating) {
      if (loop.solvedPoints > 1) loop.newStep = std::max(loop.step, std::min(2.0 * loop.step, settings.maxStep));
    } else if (loop.solvedPoints > 1) {
      const double estimate = EstimateStep(state, loop, loop.order);
      if (loop.step * 0.9 > estimate) {
        rejected = true;
        loop.step = estimate;
      } else {
        loop.newStep = estimate;
        if (loop.order == 1) {
          // Try order 2; keep it when it lets the step grow by more than 5%.
          const double second = EstimateStep(state, loop, 2);
          if (loop.step * 1.05 < second) {
            loop.order = 2;
            loop.newStep = second;
          }
        }
      }
    }
    if (!rejected) continue;

    // A rejected point: back to the last accepted one with the smaller step.
    loop.time = loop.acceptedTime;
    loop.history[0] = loop.step;
    queue.SetAtEvent(false);
    ++loop.rejections;
    RestoreAcceptedState(state);
    FitStep(loop);
    loop.savedStep = loop.step;
    if (loop.step < settings.minStep) {
      loop.time = loop.acceptedTime + loop.savedStep;
      loop.acceptedTime = loop.time;
      ShowMessage("E", kTimeStepTooSmall);
      FatalRunError = 1;
      RunStopFlag = 1;
      return kErrorReported;
    }
    retry = true;
  }
}

int RunTransientAnalysis(EngineState& state, RunHost& host) {
  TransientLoop loop;
  return RunTransientAnalysis(state, host, loop);
}

int RunTransientAnalysis(EngineState& state, RunHost& host, TransientLoop& loop) {
  int result = ReadTransientLimits(host, loop.settings);
  if (result != kOk) return result;
  TransientSettings& settings = loop.settings;
  host.BeginRun(kKindTransient);
  state.runningAnalysis = kRunningTransient;
  state.analysisMode = kAnalysisDc;
  state.dcSubMode = kDcTransientOperatingPoint;
  result = InitAnalysisNumerics(state, true);
  if (result == kOk) {
    if (!HasIntegrationStates(state)) settings.maxStep = std::min(settings.maxStep, settings.printStep);
    settings.maxStep = std::min(settings.maxStep, SourceStepLimit(state));
    settings.minStep = 1e-18 * settings.maxStep;
    result = ScheduleRunBreakpoints(state, loop);
  }
  if (result == kOk) {
    loop.useInitialConditions = !settings.operatingPoint;
    ResetToInitialState(state);
    result = TransientOperatingPoint(state, loop);
  }
  if (result == kOk && !settings.operatingPointOnly) {
    if (!host.QuietRun()) host.ShowStatusPrompt(GetMessageText(kRunningTransientText));
    result = TransientTimePoints(state, loop, host);
  }
  if (result != kOk && result != kErrorStoppedByUser && FatalRunError != 0) result = kErrorReported;
  state.runningAnalysis = kRunningNone;
  host.EndRun(result);
  return result;
}

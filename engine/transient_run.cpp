#include "engine/transient_run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "core/error_codes.h"
#include "core/resource_text.h"
#include "core/show_message.h"
#include "core/program_state.h"
#include "engine/analysis_limits.h"
#include "engine/analysis_runs.h"
#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "engine/device_passes.h"
#include "engine/digital_run.h"
#include "engine/mixed_operating_point.h"
#include "engine/gmin_stepping.h"
#include "engine/engine_state.h"
#include "engine/integration.h"
#include "engine/newton_iteration.h"
#include "engine/node_conditions.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "engine/current_run.h"
#include "engine/run_inputs.h"
#include "engine/run_results.h"
#include "engine/run_status.h"
#include "engine/simulation_options.h"
#include "engine/source_stepping.h"
#include "engine/state_variables_source.h"
#include "engine/temperature_sweep.h"
#include "engine/transient_dsp_sampling.h"
#include "expr/expr_engine_values.h"
#include "engine/queue_breakpoint_target.h"
#include "expr/expr_functions_breakpoints.h"
#include "expr/expr_math_fault.h"

int DspPointLimit = kDefaultDspPointLimit;

namespace {

const ProgramStateJoin kTransientRunReset([] { DspPointLimit = kDefaultDspPointLimit; });

constexpr int kIllegalTimeRange = 13545;
constexpr int kDigitalNeedsZeroTmin = 13540;
constexpr int kTimeStepTooSmall = 14000;
constexpr int kIterationBudgetExceeded = 14001;
constexpr int kRunningTransientText = 13986;
constexpr int kNoStateVariablesToRead = 30990;

// What the loop's passes return for a failure they have shown themselves whose devices the end of
// the analysis lists (no convergence at the operating point, a step too small): TransientTimeLoop
// flags the list from it and passes it on as 15055. The value never leaves the loop: only its own
// passes return it, and the loop maps it back before returning.
constexpr int kReportedWithNonConvergenceList = -kErrorReported;

// The circuit's digital part, null when it has none.
DigitalRun* RunDigital(const EngineState& state) { return state.run.digital.get(); }

bool HasDigitalParts(const RunContext& run) {
  const std::array<DeviceList, kDeviceListCount>& lists = run.deviceLists;
  return run.digital != nullptr || lists[kAtoDInterfaceList].items.count > 0 ||
         lists[kDtoAInterfaceList].items.count > 0 || lists[kAdcList].items.count > 0 ||
         lists[kDacList].items.count > 0;
}

// Settles the digital changes queued at the tick of a point that landed on them; a tick that
// does not settle (a zero-delay loop oscillating) ends the run with the time it happened at.
int SettleDigitalTick(EngineState& state, const TimeEventQueue& queue, double time) {
  DigitalRun* digital = RunDigital(state);
  if (digital == nullptr || !queue.AtEvent() || queue.First() == nullptr || queue.First()->digital == 0) return kOk;
  const int result = digital->SettleTick(queue.First()->tick);
  if (result != kErrorFailedToConverge) return result;
  ShowMessage("E", kErrorFailedToConverge, time);
  state.run.control.fatalError = 1;
  return kErrorReported;
}

// The temperature of a run whose limits give none.
constexpr double kDefaultTemperatureTransientRun = 27.0;

// Takes the solution back to the last accepted point after a rejected one.
void RestoreAcceptedState(EngineState& state) {
  state.solution = state.newerTimePoint;
  state.previousIteration = state.newerTimePoint;
}

// The distance from time t to the first queued event.
double DistanceToFirstEvent(const TimeEventQueue& queue, double t) {
  return static_cast<double>(queue.First()->tick) * queue.base.unit - (t - queue.base.offset);
}

// Cuts the step to land on the first event, once the sources' corners near it are queued.
// Returns 0 or the queue's error.
int FitStep(TransientLoop& loop) {
  if (const int error = loop.queue.FeedCorners(); error != kOk) return error;
  StepLanding landing{.time = loop.time,
                      .step = loop.step,
                      .minStep = loop.settings.minStep,
                      .maxStep = loop.settings.maxStep,
                      .referenceStep = loop.referenceStep,
                      .newestHistoryStep = &loop.history[0]};
  loop.queue.FitStepToNextEvent(landing);
  loop.step = landing.step;
  loop.referenceStep = landing.referenceStep;
  return kOk;
}

// The finished test after a solved point.
bool RunFinished(const TransientLoop& loop) {
  const TimeBase& base = loop.queue.base;
  return loop.queue.Empty() || base.currentTick + 1 >= base.finalTick ||
         base.currentTick >= base.finalTick - base.startTick;
}

TruncationErrorInput ErrorInput(const EngineState& state, const TransientLoop& loop, int order) {
  return {.method = state.run.methodInUse, .order = order, .stepHistory = loop.history, .options = &state.run.options};
}

// The MOSFETs' gate charges are tested too; their states are the last of the vectors.
TimestepStates TestedStates(const EngineState& state) {
  const int mosfets = state.run.deviceLists[kMosfetList].items.count;
  const int mosfet_first = static_cast<int>(state.charges.size()) - kStateSlots * kMosfetStateCount * mosfets;
  return {.charges = state.charges,
          .currents = state.chargeCurrents,
          .chargeStateCount = state.chargeStateCount,
          .bipolarCount = 0,
          .mosfetCount = mosfet_first >= 0 ? mosfets : 0,
          .mosfetFirst = std::max(mosfet_first, 0)};
}

bool HasIntegrationStates(const EngineState& state) { return !state.charges.empty(); }

// Moves the progress bar to the run's progress in whole percent of its time span.
void UpdateRunProgress(const EngineState& state, double t, const TransientSettings& settings) {
  const ExprEngineValues& expr = state.run.expr.values;
  const double span = expr.tMax - expr.tMin;
  if (!settings.quiet && span > 0.0) {
    state.run.Status().SetProgressPosition(
        static_cast<int>(std::clamp((t - expr.tMin) / span, 0.0, 1.0) * 100.0));
  }
}

void OutputTransientPoint(const EngineState& state, double t, const TransientSettings& settings,
                          RunResults& results) {
  ExprEngineValues& expr = state.run.expr.values;
  expr.time = t;
  expr.dt = state.step;
  const std::span<const double> values(state.solution);
  results.AcceptPoint(t, values.size() > 1 ? values.subspan(1) : values);
  UpdateRunProgress(state, t, settings);
}

// The largest step the device kinds' waveforms allow.
double SourceStepLimit(EngineState& state) {
  double limit = 1e30;
  std::array<DeviceList, kDeviceListCount>& lists = state.run.deviceLists;
  for (int row = 0; row < kDeviceListCount; ++row) {
    DeviceList& list = lists[static_cast<size_t>(row)];
    if (list.items.head == nullptr) continue;
    const DeviceKindRow* kind = DeviceKindOf(row);
    if (kind == nullptr || kind->stepLimit == nullptr) continue;
    limit = std::min(limit, kind->stepLimit(state, list));
  }
  return limit;
}

// Hands the point just accepted to the kinds that remember past points (the transmission lines
// keep their histories and find the breakpoints of their delayed waves).
int AcceptDevicePoints(EngineState& state, TransientLoop& loop) {
  const AcceptedTimePoint point{.time = loop.time,
                                .step = state.step,
                                .start = loop.settings.tmin,
                                .stop = loop.settings.tmax,
                                .first = loop.solvedPoints == 0,
                                .queue = &loop.queue};
  std::array<DeviceList, kDeviceListCount>& lists = state.run.deviceLists;
  for (int row = 0; row < kDeviceListCount; ++row) {
    DeviceList& list = lists[static_cast<size_t>(row)];
    if (list.items.head == nullptr) continue;
    const DeviceKindRow* kind = DeviceKindOf(row);
    if (kind == nullptr || kind->accept == nullptr) continue;
    if (const int error = kind->accept(state, list, point); error != kOk) return error;
  }
  return kOk;
}

// Lowers the next step, after an accepted point, to what the kinds' own step controls allow.
int LimitStepByDevices(EngineState& state, double& step) {
  std::array<DeviceList, kDeviceListCount>& lists = state.run.deviceLists;
  for (int row = 0; row < kDeviceListCount; ++row) {
    DeviceList& list = lists[static_cast<size_t>(row)];
    if (list.items.head == nullptr) continue;
    const DeviceKindRow* kind = DeviceKindOf(row);
    if (kind == nullptr || kind->truncationStep == nullptr) continue;
    if (const int error = kind->truncationStep(state, list, step); error != kOk) return error;
  }
  return kOk;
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
// consumed, and the next step restarts at a tenth of the way to the next breakpoint. Sets
// `finished` when nothing is left to run. Returns 0 or the queue's error.
int LeaveEvent(TransientLoop& loop, bool& finished) {
  // The start of a run that goes on from saved state variables keeps their order and step.
  const bool keep_step = loop.continuesSavedState && loop.solvedPoints == 0;
  if (!keep_step) loop.order = 1;
  TimeEventQueue& queue = loop.queue;
  // The events of the landed tick; the digital ones the settle applied are gone already.
  const uint32_t tick = queue.base.currentTick;
  while (!queue.Empty() && queue.First()->tick <= tick) queue.PopTimeEvent();
  queue.SetAtEvent(false);
  if (const int error = queue.FeedCorners(); error != kOk) return error;
  finished = queue.Empty() || queue.base.currentTick + 1 >= queue.base.finalTick;
  if (finished || keep_step) return kOk;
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
  return kOk;
}

// The step the truncation error allows after the point just solved, bounded by the growth
// factors of the load.
double EstimateStep(const EngineState& state, const TransientLoop& loop, int order) {
  double estimate = ComputeTimestepFromLte(ErrorInput(state, loop, order), TestedStates(state), loop.settings.maxStep);
  estimate = std::min(estimate, state.generalGrowthLimit * loop.step);
  estimate = std::min(estimate, state.adInterfaceGrowthBound * loop.step);
  return estimate;
}

}  // namespace

bool TruncationErrorRejects(double step, double estimate) { return step * 0.9 > estimate; }

bool SecondOrderGrowsTheStep(double step, double second_order_estimate) {
  return step * 1.05 < second_order_estimate;
}

DspSampling ComputeDspSampling(double reltol, double tmin, double tmax, double max_step, int limit) {
  DspSampling sampling;
  // The smallest RELTOL (1e-50) asks for 2^56 samples, far past the limit, which holds then.
  const double least_wanted = std::pow(2.0, 6.0 + std::log10(1.0 / reltol)) + 0.01;
  const int least = least_wanted < static_cast<double>(limit) ? static_cast<int>(least_wanted) : limit;
  const double steps = max_step > 0.0 ? (tmax - tmin) / max_step : 0.0;
  const int by_step = steps >= static_cast<double>(limit) ? limit : static_cast<int>(steps);
  int count = std::max(least, std::min(by_step, limit));
  count = static_cast<int>(std::pow(2.0, std::ceil(std::log2(std::max(count, 1)))));
  count = std::min(std::max(count, 128), limit);
  sampling.count = count;
  sampling.interval = 2.0 * tmax / count;
  return sampling;
}

void ClearStateVectors(EngineState& state) {
  std::fill(state.charges.begin(), state.charges.end(), 0.0);
  std::fill(state.chargeCurrents.begin(), state.chargeCurrents.end(), 0.0);
}

void ResetToInitialState(EngineState& state) {
  std::fill(state.solution.begin(), state.solution.end(), 0.0);
  std::fill(state.previousIteration.begin(), state.previousIteration.end(), 0.0);
  // The state-variables mode Leave keeps the integration states of the run before.
  if (state.run.transientStateVariablesMode != kStateVariablesLeave) {
    ClearStateVectors(state);
    ResetDeviceRunState(state.run);
  }
}

namespace {

// The run options of the options word: the state-variables mode and the operating-point flags
// (Operating Point Only sets both, and so does a quiet run).
void ReadTransientRunOptions(const RunInputs& inputs, TransientSettings& settings) {
  const uint32_t options = inputs.options;
  settings.quiet = inputs.quiet;
  settings.stateVariablesMode = StateVariablesMode(options);
  settings.stateVariables = inputs.stateVariables;
  settings.loadOperatingPoint = inputs.loadOperatingPoint;
  settings.operatingPointOnly = (options & kLimitsOperatingPointOnly) != 0 || inputs.quiet;
  settings.operatingPoint = (options & kLimitsOperatingPoint) != 0 || settings.operatingPointOnly;
  settings.gminStepping = inputs.gminStepping;
}

}  // namespace

int ReadTransientLimits(RunContext& run, RunInputs& inputs, TransientSettings& settings) {
  LimitsFieldTexts& texts = inputs.limits;
  FillDefaultLimitsFields(kKindTransient, texts);
  ReadTransientRunOptions(inputs, settings);
  settings.laplace = run.deviceLists[kLaplaceFormulaSourceList].items.count > 0 ||
                     run.deviceLists[kLaplaceTableSourceList].items.count > 0;

  double tmax = 0.0;
  double tmin = 0.0;
  if (EvaluateLimitsField(run, kKindTransient, texts, kTransientTimeRange, &tmax, &tmin, nullptr, nullptr) != 0) {
    return kErrorReported;
  }
  const bool digital = HasDigitalParts(run);
  if (digital && tmin > 0.0) {
    ReportRunError(run, kLocateLimitsField, kTransientTimeRange, texts[kTransientTimeRange], kDigitalNeedsZeroTmin);
    return kErrorReported;
  }
  if (!(tmax > 0.0) || tmin < 0.0 || tmin >= tmax) {
    ReportRunError(run, kLocateLimitsField, kTransientTimeRange, texts[kTransientTimeRange], kIllegalTimeRange);
    return kErrorReported;
  }
  settings.tmin = tmin;
  settings.tmax = tmax;
  const double span = tmax - tmin;
  double max_step = 0.0;
  if (EvaluateLimitsField(run, kKindTransient, texts, kTransientMaxStep, &max_step, nullptr, nullptr, nullptr) != 0) {
    return kErrorReported;
  }
  settings.limitsMaxStep = max_step > 0.0 ? max_step : span / 50.0;
  const DspSampling sampling =
      ComputeDspSampling(run.options.RELTOL, tmin, tmax, settings.limitsMaxStep, inputs.dspPointLimit);
  settings.dspSampleCount = sampling.count;
  settings.dspSampleInterval = sampling.interval;
  if (settings.laplace) settings.limitsMaxStep = std::min(settings.limitsMaxStep, sampling.interval);
  settings.maxStep = settings.limitsMaxStep;
  settings.printPoints = EvaluateLimitsCount(run, kKindTransient, texts, kTransientPoints);
  if (run.control.fatalError != 0) return kErrorReported;
  settings.printStep = span / (settings.printPoints - 1);
  return kOk;
}

int BuildPulseBreakpoints(EngineState& state, TransientLoop& loop) {
  TimeEventQueue& queue = loop.queue;
  queue.Clear();
  queue.base.Set(loop.settings.tmin, loop.settings.tmax);
  queue.SetHintEnabled(true);
  int result = queue.ScheduleBreakpoint(0);
  if (result == kOk) result = queue.ScheduleBreakpoint(queue.base.finalTick);
  // The stop time itself, which lies before the final tick when the run starts after 0.
  if (result == kOk) result = queue.ScheduleBreakpoint(queue.base.finalTick - queue.base.startTick);
  const TransientTimes times{loop.settings.tmin, loop.settings.tmax, loop.settings.printStep};
  std::array<DeviceList, kDeviceListCount>& lists = state.run.deviceLists;
  for (int row = 0; row < kDeviceListCount && result == kOk; ++row) {
    DeviceList& list = lists[static_cast<size_t>(row)];
    if (list.items.head == nullptr) continue;
    const DeviceKindRow* kind = DeviceKindOf(row);
    if (kind == nullptr || kind->breakpoints == nullptr) continue;
    result = kind->breakpoints(state, list, times, queue);
  }
  // The sources' corners near the start go in before the stop times and digital changes that
  // the set-up queues next.
  if (result == kOk) result = queue.FeedCorners();
  queue.SetHintEnabled(false);
  return result;
}

namespace {

// The points the run's results ask for within the run's span: their stop times
// (RunResults::RunStopTimes) and the times where the STP and IMPULSE functions of the plotted
// expressions step (RunResults::GraphExpressions).
int ScheduleResultStopTimes(const RunContext& run, TransientLoop& loop, const RunResults& results) {
  TimeEventQueue& queue = loop.queue;
  const std::vector<double> times = results.RunStopTimes();
  const std::vector<const CRPNHeader*> expressions = results.GraphExpressions();
  if (times.empty() && expressions.empty()) return kOk;
  queue.SetHintEnabled(true);
  int result = kOk;
  for (const double time : times) {
    if (time <= loop.settings.tmin || time > loop.settings.tmax) continue;
    result = queue.ScheduleBreakpoint(queue.base.TickOf(time));
    if (result != kOk) break;
  }
  if (result == kOk && !expressions.empty()) {
    result = ScheduleAllExpressionBreakpoints(run.expr.values, expressions, QueueBreakpointTarget(queue));
  }
  queue.SetHintEnabled(false);
  return result;
}

// The operating-point pass of the loop.
int TransientOperatingPoint(EngineState& state, TransientLoop& loop) {
  state.AnalysisPhase = kAnalysisDc;
  state.OperatingPointKind = kDcTransientOperatingPoint;
  state.UicFlag = loop.useInitialConditions ? 1 : 0;
  state.time = loop.settings.tmin;
  state.run.expr.values.time = state.time;
  loop.queue.base.currentTick = 0;
  // No step has been taken at the operating point: the integration coefficients left by the last
  // run's final step would load every capacitor and inductor as a companion element.
  state.ag.fill(0.0);
  // Saved state variables are a solution to start from; without them, a run without operating
  // point starts from the initial conditions.
  if (loop.useInitialConditions && !loop.continuesSavedState) ApplyInitialConditions(state);
  state.EngineInitMode = loop.continuesSavedState || loop.settings.loadOperatingPoint ? kLoadFloat : kLoadJunctionInit;
  int result = NewtonIterate(state, nullptr, state.run.options.ITL1, state.run.expr.values.gmin);
  loop.totalIterations = state.iterationCount;
  if (result == kErrorFailedToConverge || result == kErrorSingularMatrix) {
    ResetToInitialState(state);
    state.EngineInitMode = kLoadJunctionInit;
    result = SourceStepping(state, nullptr, state.run.options.ITL1);
  }
  if ((result == kErrorFailedToConverge || result == kErrorSingularMatrix) && loop.settings.gminStepping) {
    result = GminStepping(state, state.run.expr.values.gmin, state.run.options.ITL1, loop.totalIterations);
  }
  if (result == kErrorFailedToConverge) {
    ShowMessage("E", kErrorFailedToConverge, state.time);
    state.run.control.fatalError = 1;
    return kReportedWithNonConvergenceList;
  }
  if (result != kOk) return result;
  if (loop.settings.operatingPoint) {
    // One more load so that the devices hold their operating-point values.
    state.EngineInitMode = kLoadSmallSignal;
    result = LoadAllDevices(state);
  }
  return result;
}

// The time-point pass of the loop.
int TransientTimePoints(EngineState& state, TransientLoop& loop, RunResults& results) {
  const TransientSettings& settings = loop.settings;
  TimeEventQueue& queue = loop.queue;
  // A circuit with analog nodes integrates (with or without charge states); a purely digital
  // one advances without integration, one iteration a point.
  const bool integrating = state.nodeCount > 0;

  state.AnalysisPhase = kAnalysisTransient;
  state.EngineInitMode = kLoadSmallSignal;
  if (const int error = LoadAllDevices(state); error != kOk) return error;
  // Without an operating point, a run that goes on from saved state variables starts from the
  // saved point itself: it is the run's first point, and its integration history is the saved
  // one, so the point is neither accepted again nor its history seeded.
  const bool resumes = loop.continuesSavedState && loop.useInitialConditions;
  if (loop.continuesSavedState) {
    loop.order = 2;
    loop.step = state.nextStep > 0.0 ? std::min(state.nextStep, settings.maxStep) : settings.maxStep;
    std::copy(state.stepHistory.begin(), state.stepHistory.end(), loop.history.begin());
    for (double& step : loop.history) {
      if (!(step > 0.0)) step = loop.step;
    }
    state.EngineInitMode = kLoadPredictor;
  } else {
    loop.order = 1;
    loop.step = settings.maxStep;
    state.EngineInitMode = kLoadTransientInit;
    loop.history.fill(loop.step);
  }
  queue.SetAtEvent(true);
  loop.referenceStep = settings.maxStep;
  loop.time = loop.acceptedTime = settings.tmin;
  loop.solvedPoints = loop.acceptedPoints = loop.rejections = loop.totalIterations = 0;
  loop.savedStep = loop.newStep = loop.step;

  bool retry = false;
  while (true) {
    if (!retry) {
      const bool finished = RunFinished(loop);
      // The A/D interfaces' changes belong to the point that crossed their thresholds.
      if (loop.solvedPoints > 0) {
        if (const int error = ExchangeWithDigital(state, &DeviceKindRow::toDigital); error != kOk) return error;
      }
      if (loop.solvedPoints > 0 || !loop.useInitialConditions || resumes) {
        OutputTransientPoint(state, loop.time, settings, results);
      }
      const TimedSection timed(state.timing.enabled, state.timing.stepControl);
      state.interfaceNextBreak = 1e30;
      if (const int error = AcceptDevicePoints(state, loop); error != kOk) return error;
      // A D/A interface that ramps bounds the next step.
      loop.newStep = std::min(loop.newStep, state.interfaceNextBreak);
      if (resumes && loop.solvedPoints == 0) {
        loop.acceptedTime = loop.time;
        loop.savedStep = loop.newStep = loop.step;
        ++loop.acceptedPoints;
      } else {
        AcceptPoint(state, loop);
      }
      if (DigitalRun* digital = RunDigital(state)) digital->AcceptPoint();
      if (finished) return kOk;
      if (queue.AtEvent()) {
        bool nothing_left = false;
        if (const int error = LeaveEvent(loop, nothing_left); error != kOk) return error;
        if (nothing_left) return kOk;
      }
      if (!queue.Empty()) {
        if (const int error = FitStep(loop); error != kOk) return error;
      }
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
    // The expressions' TIME is the point being solved, not the last accepted one.
    state.run.expr.values.time = loop.time;
    // The devices start the point from the line through the last two accepted points.
    state.predictorFactor = loop.step / loop.history[1];

    if (state.run.options.ITL5 != 0 && loop.totalIterations >= state.run.options.ITL5) {
      ShowMessage("E", kIterationBudgetExceeded, state.run.options.ITL5);
      state.run.control.fatalError = 1;
      state.run.control.stopFlag = 1;
      return kErrorReported;
    }

    // Solve the point.
    int limit = 1;
    if (integrating) {
      if (!ComputeIntegrationCoefficients(state.run.methodInUse, loop.order, loop.history, state.ag)) {
        return kErrorMatrixBadRequest;
      }
      state.integrationOrder = loop.order;
      state.integrationMethod = state.run.methodInUse;
      if (state.EngineInitMode != kLoadTransientInit) state.EngineInitMode = kLoadPredictor;
      limit = loop.solvedPoints == 0 && loop.useInitialConditions ? state.run.options.ITL1 : state.run.options.ITL4;
    }
    if (const int error = SettleDigitalTick(state, queue, loop.time); error != kOk) return error;
    // A circuit without analog nodes has nothing to solve between its digital ticks.
    if (integrating) {
      if (const int error = NewtonIterate(state, nullptr, limit, state.run.expr.values.gmin); error != kOk) return error;
    } else {
      state.iterationCount = 0;
      state.rejectFlag = 0;
    }
    state.EngineInitMode = kLoadPredictor;

    // Accept or reject it.
    const TimedSection timed(state.timing.enabled, state.timing.stepControl);
    loop.newStep = loop.step;
    loop.totalIterations += state.iterationCount;
    ++loop.solvedPoints;
    if (integrating && loop.solvedPoints == 1 && !resumes) {
      SeedStateHistory(state.charges);
      SeedStateHistory(state.chargeCurrents);
    }
    bool rejected = false;
    if (state.rejectFlag != 0) {
      rejected = true;
      loop.order = 1;
      state.rejectFlag = 0;
      loop.step *= 0.125;
    } else if (state.interfaceStepCut && !(loop.solvedPoints == 1 && loop.useInitialConditions) &&
               loop.step * state.interfaceCrossingFraction >= settings.minStep) {
      // An A/D interface's threshold lies well inside the step: retried to land just past it. Not
      // at the first point of a run without an operating point (its voltages jump there from the
      // initial conditions, whatever the step), nor below the minimum step (a jump that no step
      // resolves is taken as it is).
      rejected = true;
      loop.step *= state.interfaceCrossingFraction;
    } else if (!integrating) {
      if (loop.solvedPoints > 1) loop.newStep = std::max(loop.step, std::min(2.0 * loop.step, settings.maxStep));
    } else if (loop.solvedPoints > 1) {
      const double estimate = EstimateStep(state, loop, loop.order);
      if (TruncationErrorRejects(loop.step, estimate)) {
        rejected = true;
        loop.step = estimate;
      } else {
        loop.newStep = estimate;
        if (loop.order == 1) {
          const double second = EstimateStep(state, loop, 2);
          if (SecondOrderGrowsTheStep(loop.step, second)) {
            loop.order = 2;
            loop.newStep = second;
          }
        }
      }
    }
    if (!rejected) {
      if (const int error = LimitStepByDevices(state, loop.newStep); error != kOk) return error;
      continue;
    }

    // A rejected point: back to the last accepted one with the smaller step.
    loop.time = loop.acceptedTime;
    loop.history[0] = loop.step;
    queue.SetAtEvent(false);
    ++loop.rejections;
    RestoreAcceptedState(state);
    if (DigitalRun* digital = RunDigital(state)) digital->RejectPoint();
    if (const int error = FitStep(loop); error != kOk) return error;
    loop.savedStep = loop.step;
    if (loop.step < settings.minStep) {
      loop.time = loop.acceptedTime + loop.savedStep;
      loop.acceptedTime = loop.time;
      ShowMessage("E", kTimeStepTooSmall);
      state.run.control.fatalError = 1;
      state.run.control.stopFlag = 1;
      return kReportedWithNonConvergenceList;
    }
    retry = true;
  }
}

}  // namespace

int TransientTimeLoop(EngineState& state, TransientLoop& loop, RunResults& results) {
  const int result = state.AnalysisPhase == kAnalysisTransient ? TransientTimePoints(state, loop, results)
                                                              : TransientOperatingPoint(state, loop);
  // The failures the loop showed with its list for the report, and a solve that failed without a
  // message of the loop's own, leave the list to be written; any other end clears it.
  const bool listed = result == kReportedWithNonConvergenceList || result == kErrorFailedToConverge ||
                      result == kErrorSingularMatrix;
  state.timeLoopErrorReported = listed ? 1 : 0;
  return result == kReportedWithNonConvergenceList ? kErrorReported : result;
}

int RunTransientAnalysis(EngineState& state, const RunInputs& inputs, RunResults& results,
                         RunTemperatureUpdate update) {
  TransientLoop loop;
  return RunTransientAnalysis(state, inputs, results, loop, update);
}

namespace {

// The operating-point pass, retried once with a fresh matrix (its ordering made anew) when it
// did not converge or met a singular matrix.
// In Read mode, and for a circuit with a .LOADOP statement, the saved state variables after the
// reset: 0, or 15055 once the failure was shown.
int ReadSavedState(EngineState& state, TransientLoop& loop) {
  const TransientSettings& settings = loop.settings;
  const bool read_mode = settings.stateVariablesMode == kStateVariablesRead;
  loop.continuesSavedState = false;
  if (!read_mode && !settings.loadOperatingPoint) return kOk;
  if (settings.stateVariables == nullptr) {
    ShowMessage("E", kNoStateVariablesToRead);
    state.run.control.fatalError = 1;
    return kErrorReported;
  }
  const int result = settings.stateVariables->ReadStateVariables(state, &loop.queue, settings.maxStep);
  if (result != kOk) {
    state.run.control.fatalError = 1;
    return result;
  }
  loop.continuesSavedState = read_mode;
  return kOk;
}

int OperatingPointPass(EngineState& state, TransientLoop& loop, RunResults& results) {
  ResetToInitialState(state);
  if (const int error = ReadSavedState(state, loop); error != kOk) return error;
  int result = TransientTimeLoop(state, loop, results);
  if (result != kErrorFailedToConverge && result != kErrorSingularMatrix) return result;
  loop.operatingPointRetried = true;
  state.DestroyMatrix();
  state.AnalysisPhase = kAnalysisDc;
  state.OperatingPointKind = kDcTransientOperatingPoint;
  result = InitAnalysisNumerics(state, true);
  if (result != kOk) return result;
  ResetToInitialState(state);
  if (const int error = ReadSavedState(state, loop); error != kOk) return error;
  return TransientTimeLoop(state, loop, results);
}

// The digital operating point after the analog one (engine/mixed_operating_point.h): while a D/A
// interface changed its drive, the analog operating point is found again.
int MixedOperatingPoint(EngineState& state, TransientLoop& loop, RunResults& results) {
  return SettleMixedOperatingPoint(state, loop.settings.tmin, [&] {
    state.AnalysisPhase = kAnalysisDc;
    state.OperatingPointKind = kDcTransientOperatingPoint;
    return OperatingPointPass(state, loop, results);
  });
}

// A run replayed from the run-data file: each saved point is read into the engine state in
// place of a solution and handed on as an accepted point, up to the stop time (a stepped or
// temperature analysis saved its runs one after another) or the end of the file.
int ReplayRunDataPoints(EngineState& state, TransientLoop& loop, RunDataReplay& replay, RunResults& results) {
  // Replayed points come fast: the keys are read every few of them.
  constexpr int kReplayPollPeriod = 16;
  const TransientSettings& settings = loop.settings;
  const double last = settings.tmax - 1e-9 * (settings.tmax - settings.tmin);
  state.AnalysisPhase = kAnalysisTransient;
  loop.acceptedPoints = 0;
  double previous = settings.tmin;
  while (true) {
    if (PollRunKeys(state.run, nullptr, kReplayPollPeriod) == kEscapeKey) return kErrorStoppedByUser;
    double t = 0.0;
    bool end = false;
    if (const int error = replay.ReadRunDataPoint(state, t, end); error != kOk || end) return error;
    state.step = t - previous;
    state.time = t;
    previous = t;
    OutputTransientPoint(state, t, settings, results);
    ++loop.acceptedPoints;
    if (t >= last) return kOk;
  }
}

// One run at a temperature: the models and devices go to it, the breakpoints are queued, the
// operating point is found and, unless it is all that is wanted, the time points follow.
int OneRun(EngineState& state, RunResults& results, const AnalysisPlan& plan, TransientLoop& loop, double celsius,
           RunSeries& series, int run) {
  TransientSettings& settings = loop.settings;
  state.run.expr.values.temp = celsius;
  bool rebuilt = false;
  if (const int result = series.PrepareNextRun(state, celsius, run, rebuilt); result != kOk) return result;
  results.BeginRun({.analysisKind = kKindTransient, .temperature = celsius, .stepValues = series.StepValues()});
  loop.operatingPointRetried = false;
  // The Laplace and frequency-table sources make their impulse responses anew for each run.
  TransientDspSampling& sampling = state.run.dspSampling;
  sampling.count = settings.dspSampleCount;
  sampling.interval = settings.dspSampleInterval;
  sampling.stopTime = settings.tmax;
  sampling.stateVariablesMode = settings.stateVariablesMode;
  ++sampling.runSerial;
  // The breakpoint passes ready the waveforms for the run (the parameters a source left out
  // take their defaults from the run's times), and the step limits read them.
  int result = BuildPulseBreakpoints(state, loop);
  if (result == kOk) result = ScheduleResultStopTimes(state.run, loop, results);
  DigitalRun* digital = plan.replay == nullptr ? RunDigital(state) : nullptr;
  if (result == kOk && digital != nullptr) {
    digital->SetInitialStates(DigitalInitialStates(state));
    result = digital->PrepareRun(loop.queue, settings.tmin, settings.tmax,
                                 settings.stateVariablesMode != kStateVariablesLeave);
  }
  settings.maxStep = settings.limitsMaxStep;
  if (!HasIntegrationStates(state)) settings.maxStep = std::min(settings.maxStep, settings.printStep);
  settings.maxStep = std::min(settings.maxStep, SourceStepLimit(state));
  settings.minStep = 1e-18 * settings.maxStep;
  if (plan.replay != nullptr) {
    const int replayed = ReplayRunDataPoints(state, loop, *plan.replay, results);
    results.EndRun(replayed);
    return replayed;
  }
  if (result == kOk) {
    state.run.control.stopFlag = 0;
    // Every run of a series starts from an operating point of its own.
    state.OperatingPointFlag = 1;
    loop.useInitialConditions = !settings.operatingPoint;
    state.AnalysisPhase = kAnalysisDc;
    state.OperatingPointKind = kDcTransientOperatingPoint;
    result = OperatingPointPass(state, loop, results);
    if (result == kOk && digital != nullptr) result = MixedOperatingPoint(state, loop, results);
    if (result == kOk && settings.operatingPoint) results.OperatingPointFound(state);
  }
  if (result == kOk && !settings.operatingPointOnly) {
    RunStatus& status = state.run.Status();
    if (!settings.quiet) {
      status.ShowStatusPrompt(GetMessageText(kRunningTransientText));
      status.BeginProgress(100);
    }
    // The operating point is done: the time points load without its bypass, with the opamps'
    // slew limits, and show no iteration status.
    state.OperatingPointFlag = 0;
    state.AnalysisPhase = kAnalysisTransient;
    result = TransientTimeLoop(state, loop, results);
    // The step the run would go on with, for the next run that leaves or reads its state.
    state.nextStep = loop.step;
    std::copy(loop.history.begin(), loop.history.end(), state.stepHistory.begin());
    if (!settings.quiet) status.EndProgress();
  }
  if (result != kOk && result != kErrorStoppedByUser && state.run.control.fatalError != 0) result = kErrorReported;
  results.EndRun(result);
  return result;
}

}  // namespace

int RunTransientAnalysis(EngineState& state, const RunInputs& inputs, RunResults& results, TransientLoop& loop,
                         RunTemperatureUpdate update) {
  TemperatureRunSeries series(update);
  return RunTransientAnalysis(state, inputs, results, loop, series);
}

int RunTransientAnalysis(EngineState& state, const RunInputs& inputs, RunResults& results, TransientLoop& loop,
                         RunSeries& series) {
  const EngineRunScope in_progress;
  // The run works on its own copy of its inputs, read once here.
  RunInputs run_inputs = inputs;
  const CurrentRunScope current(state.run, run_inputs, results);
  // A floating-point fault that something before the run left behind is not the run's.
  ClearMathError(state.run.expr);
  int result = ReadTransientLimits(state.run, run_inputs, loop.settings);
  TemperatureSweep temperatures;
  if (result == kOk) result = temperatures.Read(state.run, run_inputs, kKindTransient, kTransientTemperature);
  if (result != kOk) return result;
  state.run.transientStateVariablesMode = loop.settings.stateVariablesMode;
  state.runningAnalysis = kRunningTransient;
  state.AnalysisPhase = kAnalysisDc;
  state.OperatingPointKind = kDcTransientOperatingPoint;
  state.pulsePeriodsAsked = false;
  state.run.expr.values.tMin = loop.settings.tmin;
  state.run.expr.values.tMax = loop.settings.tmax;
  result = series.BeginAnalysis(state, run_inputs, results, kKindTransient);
  if (result == kOk) result = InitAnalysisNumerics(state, true);
  const bool analysis_begun = result == kOk;
  AnalysisPlan plan;
  if (analysis_begun) {
    result = results.BeginAnalysis({.analysisKind = kKindTransient, .state = state, .inputs = run_inputs}, plan);
  }
  double celsius = kDefaultTemperatureTransientRun;
  loop.runs = 0;
  for (bool first = true; result == kOk && temperatures.NextSweepValue(celsius); first = false) {
    result = series.BeginTemperature(state, celsius, first);
    for (int run = 0; result == kOk && run < series.RunsPerTemperature(); ++run) {
      ++loop.runs;
      result = OneRun(state, results, plan, loop, celsius, series, run);
      if (state.run.control.stopFlag != 0 && result == kOk) result = kErrorStoppedByUser;
    }
    series.EndTemperature(state);
  }
  if (analysis_begun) result = results.EndAnalysis(result, run_inputs);
  result = series.EndAnalysis(state, result);
  if (result == kErrorFailedToConverge) {
    ShowMessage("E", kErrorFailedToConverge, state.time);
    result = kErrorReported;
  }
  if (result != kOk && result != kErrorStoppedByUser && state.run.control.fatalError != 0) result = kErrorReported;
  state.run.control.pendingKey = 0;
  state.run.transientStateVariablesMode = kStateVariablesZero;
  state.runningAnalysis = kRunningNone;
  return result;
}

#include "models/sampled_source.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/error_codes.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "engine/ac_stamps.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/non_convergence.h"
#include "engine/time_event_queue.h"
#include "expr/expr_evaluator.h"

namespace {

constexpr int kReasonSampledSource = 32;
// "%WThis run will take %g samples of at least one Sample and Hold source!..."
constexpr int kManySamplesId = 31040;
constexpr int kSampleQuestionStyle = 4;  // Yes and No

// The expression's real value; the evaluation's error code.
int EvaluateSampledExpression(CRPNHeader& expression, double& value) {
  Complex result{};
  const int error = EvaluateExpression(expression, &result);
  value = result.re;
  return error;
}

// Whether a periodic source samples at the present load: always in an operating point and
// before the run's first accepted point, else within RELTOL / 1000 of the stop time of a sample
// instant.
bool PeriodicSampleDue(const EngineState& state, const SampledSource& s) {
  if (state.AnalysisPhase != kAnalysisTransient || !s.pointAccepted) return true;
  if (!(s.period > 0.0)) return true;
  const double t = state.time;
  const double g = std::floor(t / s.period + 0.001);
  const double tolerance = state.reltol * 0.001 * s.stopTime;
  return std::fabs(t - g * s.period) < tolerance || std::fabs(t - (g + 1.0) * s.period) < tolerance;
}

}  // namespace

int SetupSampledSources(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<SampledSource*>(node);
    state.BeginDevice(s);
    if (const int error = ReserveBranchElements(state, s->branch, s->outPlus, s->outMinus); error != kOk) return error;
  }
  return kOk;
}

int LoadSampledSources(EngineState& state, DeviceList& list) {
  const std::vector<double>& x = state.solution;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<SampledSource*>(node);
    state.BeginDevice(s);
    // A new time point starts from the value held at the last accepted one, so that a sample
    // taken during a rejected step is not kept.
    if (state.AnalysisPhase == kAnalysisTransient && state.iterationCount == 0) s->heldValue = s->savedHeldValue;
    if (s->Triggered()) {
      double trigger = 0.0;
      if (const int error = EvaluateSampledExpression(*s->triggerExpression, trigger); error != kOk) return error;
      if (trigger != 0.0 && s->sampleExpression != nullptr) {
        if (const int error = EvaluateSampledExpression(*s->sampleExpression, s->heldValue); error != kOk) {
          return error;
        }
      }
    } else if (PeriodicSampleDue(state, *s) && s->sampleExpression != nullptr) {
      if (const int error = EvaluateSampledExpression(*s->sampleExpression, s->heldValue); error != kOk) return error;
      // The output has not converged until it holds the new sample.
      const double vout = x[static_cast<size_t>(s->outPlus)] - x[static_cast<size_t>(s->outMinus)];
      const double tolerance = state.reltol * 0.001 * std::max(std::fabs(s->heldValue), std::fabs(vout));
      if (state.iterationCount <= 1 || std::fabs(s->heldValue - vout) > tolerance) {
        ++state.NonConvergenceCount;
        RecordNonConvergence(state, s, kReasonSampledSource, s->heldValue);
      }
    }
    StampVoltageSourceBranch(state, s->branch, s->outPlus, s->outMinus, state.SourceStepFactor * s->heldValue);
    s->outputCurrent = x[static_cast<size_t>(s->branch)];
    s->generatedPower = -(x[static_cast<size_t>(s->outPlus)] - x[static_cast<size_t>(s->outMinus)]) * s->outputCurrent;
    state.powerGenerated += s->generatedPower;
  }
  return kOk;
}

int LoadSampledSourcesAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<SampledSource*>(node);
    if (const int error = AddAcBranch(state, s->branch, s->outPlus, s->outMinus); error != kOk) return error;
  }
  return kOk;
}

int SetSampledSourceBreakpoints(EngineState& state, DeviceList& list, const TransientTimes& times,
                                TimeEventQueue& queue) {
  const TimeBase& base = queue.base;
  bool asked = false;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<SampledSource*>(node);
    s->heldValue = s->savedHeldValue = 0.0;
    s->pointAccepted = false;
    s->stopTime = times.tmax;
    if (s->Triggered()) continue;
    if (!(s->period > 0.0)) s->period = times.tmax / 1000.0;
    // A period so short against the run that its instants would make millions of time points is
    // most likely a slip in the period or the time range: the user is asked first.
    const double samples = times.tmax / s->period;
    if (!asked && samples > kManySamples) {
      asked = true;
      if (ShowMessage("SE", kSampleQuestionStyle, kManySamplesId, samples) != kButtonYes) return kErrorStoppedByUser;
    }
    const double last_tick = static_cast<double>(base.finalTick) + 10.0;
    const double lead = s->period * state.reltol * 10.0;
    for (double k = std::ceil(times.tmin / s->period); k * s->period <= (1.0 + state.reltol) * times.tmax; k += 1.0) {
      if (k < 1.0) continue;
      const double u = k * s->period - times.tmin;
      const double before = std::ceil((u - lead) / base.unit);
      const double on = std::ceil(u / base.unit);
      if (on > last_tick) break;
      if (before > 0.0) {
        if (const int error = queue.ScheduleBreakpoint(static_cast<uint32_t>(before)); error != kOk) return error;
      }
      if (on > 0.0 && on <= static_cast<double>(UINT32_MAX)) {
        if (const int error = queue.ScheduleBreakpoint(static_cast<uint32_t>(on)); error != kOk) return error;
      }
    }
  }
  return kOk;
}

int SaveSampledSourceStates(EngineState&, DeviceList& list, const AcceptedTimePoint&) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<SampledSource*>(node);
    s->savedHeldValue = s->heldValue;
    s->pointAccepted = true;
  }
  return kOk;
}

void SampledSourceDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& s = static_cast<const SampledSource&>(device);
  sink.Join(s.outPlus, s.outMinus);
}

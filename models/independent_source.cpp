/*
 * Puts the value of each independent source into the equations of operating-point and transient
 * solves, and fits the time points of a transient run to the waveforms. Before such a run,
 * QueueIndependentSourceBreakpoints completes each waveform and gives the event queue a callback
 * into it. SetupSources has to run before LoadSources, as it reserves the branch elements that the
 * load stamps. Each load evaluates the waveform at the state's time, scales it and leaves the
 * resulting current and power in the device record.
 */
#include "models/independent_source.h"

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/time_event_queue.h"

#include <algorithm>
#include <utility>

int PrepareSourceWaveform(TimeSource& source, double stopTime) {
  if (source.wave.waveKind != kWavePwl) return kOk;
  return ExpandPwlRepeats(source.wave.pwl, stopTime, source.wave.owner);
}

int QueueWaveformCorners(const TransientTimes& times, TimeEventQueue& queue, std::function<double(double)> next_corner) {
  // A waveform whose corners never advance cannot hold the run for ever.
  constexpr long kMaxCornersPerSource = 1L << 24;
  return queue.AddCornerFeeder(std::move(next_corner), times.tmin, times.tmax, kMaxCornersPerSource);
}

int QueueIndependentSourceBreakpoints(EngineState&, DeviceList& list, const TransientTimes& times,
                                      TimeEventQueue& queue) {
  for (DeviceRecord* record = list.items.head; record != nullptr; record = record->next) {
    TimeSource& source = *static_cast<TimeSource*>(record);
    // Defaults and PWL expansion come before the feeder is registered, because its callback reads
    // the finished waveform.
    FillWaveformDefaults(source.wave, times.tmax, times.printStep);
    if (const int error = PrepareSourceWaveform(source, times.tmax); error != kOk) return error;
    // The capture refers to the list's own record, not to a copy, so the record must stay in place
    // while the queue can still call back.
    const auto next = [&source](double t) { return NextWaveformBreakpoint(source.wave, t); };
    if (const int error = QueueWaveformCorners(times, queue, next); error != kOk) return error;
  }
  return kOk;
}

double IndependentSourceStepLimit(EngineState&, DeviceList& list) {
  // An empty list returns this starting value unchanged.
  double limit = kNoSourceStepLimit;
  for (DeviceRecord* record = list.items.head; record != nullptr; record = record->next) {
    limit = std::min(limit, WaveformStepLimit(static_cast<TimeSource*>(record)->wave));
  }
  return limit;
}

int SourceWaveformValue(const TimeSource& source, const EngineState& state, double& value) {
  return WaveformValue(source.wave, state.time, state.runningAnalysis != kRunningTransient, value);
}

int SetupSources(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* source = static_cast<TimeSource*>(node);
    state.BeginDevice(source);
    // A current source acts on the right-hand side alone, so it has no matrix elements to reserve.
    if (!source->isVoltage) continue;
    if (const int error =
            ReserveBranchElements(state, source->branchRow, source->plusNode, source->minusNode);
        error != kOk) {
      return error;
    }
  }
  return kOk;
}

int LoadSources(EngineState& state, DeviceList& list) {
  const std::vector<double>& x = state.solution;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* source = static_cast<TimeSource*>(node);
    state.BeginDevice(source);
    if (const int error = SourceWaveformValue(*source, state, source->value); error != kOk) {
      return error;
    }
    // The record keeps the unscaled value; the factor applies to this load only. A 5 V source at a
    // factor of 0.2 is stamped as 1 V.
    const double value = source->value * state.SourceStepFactor;
    const double v =
        x[static_cast<size_t>(source->plusNode)] - x[static_cast<size_t>(source->minusNode)];
    if (source->isVoltage) {
      StampVoltageSourceBranch(state, source->branchRow, source->plusNode, source->minusNode,
                               value);
      // Current and voltage are read from the present solution, not from the value being stamped.
      // The minus sign counts delivered power as positive: v = 5 V with a branch current of -5 mA
      // gives +25 mW.
      source->current = x[static_cast<size_t>(source->branchRow)];
      source->power = -v * source->current;
    } else {
      // The current leaves the plus node, so a 2 mA source adds -0.002 to the plus row and +0.002
      // to the minus row.
      state.rightHandSide[static_cast<size_t>(source->plusNode)] -= value;
      state.rightHandSide[static_cast<size_t>(source->minusNode)] += value;
      source->current = value;
      source->power = -v * value;
    }
    state.powerGenerated += source->power;
  }
  return kOk;
}

NoiseInputTerminals IndependentSourceNoiseInput(const DeviceRecord& device) {
  const auto& v = static_cast<const TimeSource&>(device);
  return {v.plusNode, v.minusNode, false};
}

void IndependentSourceDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& v = static_cast<const TimeSource&>(device);
  sink.Join(v.plusNode, v.minusNode);
}

/*
 * Turns the levels of digital nodes into the gain of a voltage-controlled voltage source that
 * scales the reference voltage. A run first zeroes the codes, then takes them at once at the
 * operating point, and after each accepted point turns a changed code into a timed ramp. The loads
 * only read that stored transition through DacFraction and never look at the digital nodes
 * themselves. Codes stay doubled throughout, and DacFraction alone divides the doubling out.
 */
#include "models/dac_converter.h"

#include <algorithm>
#include <cstdint>

#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/digital_run.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/run_context.h"
#include "engine/time_event_queue.h"

namespace {

// Must agree with the number DependentSourceType gives for E, as both reach the same stamp
// routine.
constexpr int kVoltageControlledVoltageSource = 2;
constexpr int kHighLevel = 3;
constexpr int kUnknownLevel = 4;
// A ramp ends no sooner than this many ticks after it starts.
constexpr uint32_t kLeastSwitchingTicks = 10;

// The doubled code the digital nodes of the run's digital part give now.
int PresentInputSum(const DigitalRun* digital, const DacDevice& dac) {
  std::vector<int> levels;
  levels.reserve(dac.inputs.size());
  for (const int node : dac.inputs) {
    const uint16_t* state = digital != nullptr ? digital->NodeState(node) : nullptr;
    // Without a digital run or a node state the input counts as unknown, so the output sits near
    // mid-scale rather than at zero. The mask keeps only the low three bits, which hold the level.
    levels.push_back(state == nullptr ? kUnknownLevel : (*state & 7));
  }
  return DacInputSum(levels);
}

}  // namespace

// Doubling lets an unknown last input add its half weight as the integer 1. Levels {3, 4, 0} give
// 8 + 2 = 10, which DacFraction divides by 16 to get 0.625, midway between codes 4 and 6. Levels
// other than high and unknown add nothing.
int DacInputSum(const std::vector<int>& levels) {
  const int n = static_cast<int>(levels.size());
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    if (levels[static_cast<size_t>(i)] == kHighLevel) sum += 1 << (n - i);
    if (levels[static_cast<size_t>(i)] == kUnknownLevel) sum += 1 << (n - 1 - i);
  }
  return sum;
}

double DacFraction(const DacDevice& dac, double time, bool operating_point) {
  const double full = static_cast<double>(2 << dac.inputs.size());  // 2 x 2^n: the doubled codes
  double sum = dac.presentSum;
  // Once the switching time has passed the present code holds. The clamp keeps a time before the
  // start at the old code. With three inputs, a ramp from 0 to 10 gives 2.5 / 16 = 0.15625 after a
  // quarter of the switching time.
  if (!operating_point && time - dac.start < dac.switchingTime) {
    const double f = std::clamp((time - dac.start) / dac.switchingTime, 0.0, 1.0);
    sum = dac.oldSum + (dac.presentSum - dac.oldSum) * f;
  }
  return sum / full;
}

int SetupDacConverters(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* dac = static_cast<DacDevice*>(node);
    state.BeginDevice(dac);
    if (const int error = ReserveControlledSourceElements(state, kVoltageControlledVoltageSource, dac->branchRow,
                                                          dac->reference, dac->ground, dac->output, dac->ground);
        error != kOk) {
      return error;
    }
  }
  return kOk;
}

int LoadDacConverters(EngineState& state, DeviceList& list) {
  // Every phase except the transient uses the present code without a ramp.
  const bool operating_point = state.AnalysisPhase != kAnalysisTransient;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* dac = static_cast<DacDevice*>(node);
    state.BeginDevice(dac);
    StampControlledSource(state, kVoltageControlledVoltageSource, dac->branchRow, dac->reference, dac->ground,
                          dac->output, dac->ground, DacFraction(*dac, state.time, operating_point));
    dac->current = state.solution[static_cast<size_t>(dac->branchRow)];
  }
  return kOk;
}

int LoadDacConvertersAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* dac = static_cast<const DacDevice*>(node);
    const double gain = DacFraction(*dac, state.time, true);
    int result = AddAcBranch(state, dac->branchRow, dac->output, dac->ground);
    // The two gain terms make the row follow reference minus ground, so a ground node away from
    // zero volts is still accounted for.
    if (result == kOk) result = AddAcMatrixReal(state, dac->branchRow, dac->reference, -gain);
    if (result == kOk) result = AddAcMatrixReal(state, dac->branchRow, dac->ground, gain);
    if (result != kOk) return result;
  }
  return kOk;
}

int ResetDacDevices(EngineState&, DeviceList& list, const TransientTimes& times, TimeEventQueue&) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* dac = static_cast<DacDevice*>(node);
    // Equal sums make the ramp flat, so the fraction is 0 whatever the start time.
    dac->oldSum = dac->presentSum = 0;
    dac->start = times.tmin;
  }
  return kOk;
}

int DacOperatingPointCodes(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* dac = static_cast<DacDevice*>(node);
    const int sum = PresentInputSum(state.run.digital.get(), *dac);
    // The flag is only raised here, never cleared, so one changed DAC is enough to leave it set.
    if (sum != dac->presentSum) state.interfaceStateChanged = true;
    dac->oldSum = dac->presentSum = sum;
  }
  return kOk;
}

int EvaluateDacDevices(EngineState& state, DeviceList& list, const AcceptedTimePoint& point) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* dac = static_cast<DacDevice*>(node);
    const int sum = PresentInputSum(state.run.digital.get(), *dac);
    // An unchanged code must leave start alone, or a ramp in progress would begin again at every
    // accepted point.
    if (sum == dac->presentSum) continue;
    // At the first point the code is taken at once, with no ramp and no breakpoint.
    if (point.first) {
      dac->oldSum = dac->presentSum = sum;
      continue;
    }
    dac->oldSum = dac->presentSum;
    dac->presentSum = sum;
    dac->start = point.time;
    if (point.queue != nullptr) {
      // The end of the ramp is at least 10 ticks after its start, however short the switching.
      const TimeBase& base = point.queue->base;
      const uint32_t start = base.TickOf(point.time);
      // Saturates instead of wrapping: a start of 4294967290 plus 10 would come out as tick 4,
      // long before the ramp.
      const uint32_t least = start > UINT32_MAX - kLeastSwitchingTicks ? UINT32_MAX : start + kLeastSwitchingTicks;
      // A ramp from tick 1000 that ends at tick 1003 gets its breakpoint at 1010. Only the
      // breakpoint moves; DacFraction still ends the ramp after switchingTime.
      const uint32_t tick = std::max(base.TickOf(point.time + dac->switchingTime), least);
      if (const int error = point.queue->ScheduleBreakpoint(tick); error != kOk) return error;
    }
  }
  return kOk;
}

void DacConverterDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& dac = static_cast<const DacDevice&>(device);
  // The reference is only sensed, so it gains no DC path through the DAC.
  sink.Join(dac.output, dac.ground);
}

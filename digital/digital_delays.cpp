#include "digital/digital_delays.h"

#include "core/error_codes.h"
#include "digital/flip_flops.h"
#include "digital/primitive_codes.h"
#include "digital/text_primitive_output.h"
#include "engine/time_event_queue.h"
#include "models/model_type_table.h"

namespace {

constexpr uint8_t N = 18;  // no class: the first tick value

// Parameter indexes of the flip-flop triplets.
constexpr int kPresetClearLh = 0;   // TPPCQLH
constexpr int kPresetClearHl = 3;   // TPPCQHL
constexpr int kClockLh = 9;         // TPCLKQLH (edge), TPGQLH (gated)
constexpr int kClockHl = 12;        // TPCLKQHL, TPGQHL
constexpr int kDataLh = 15;         // TPDQLH (gated)
constexpr int kDataHl = 18;         // TPDQHL

int32_t TickAt(const DigitalDevice& device, size_t index) {
  if (device.ticks.empty()) return 0;
  return index < device.ticks.size() ? device.ticks[index] : device.ticks[0];
}

// 1 when a level counts as low (0, R, F): an X output is timed low-to-high from there.
bool LowLevelFlag(int level) { return level == 0 || level == kDigitalLevelRising || level == kDigitalLevelFalling; }

// The first parameter of the triplet that times a flip-flop's new level.
int FlipFlopTriplet(const DigitalDevice& device, int variant, int new_level, int present_level) {
  const bool gated = device.modelType == kModelGatedFlipFlopTiming;
  int lh = kClockLh, hl = kClockHl;
  if (variant == kVariantPreset || variant == kVariantClear) {
    lh = kPresetClearLh;
    hl = kPresetClearHl;
  } else if (gated && variant != kVariantClock) {
    lh = kDataLh;
    hl = kDataHl;
  }
  if (new_level == 3 || new_level == kDigitalLevelRising) return lh;
  if (new_level == 0 || new_level == kDigitalLevelFalling) return hl;
  return LowLevelFlag(present_level) ? lh : hl;
}

// Cancels the pending changes of an output for a worst-case change that cannot happen as
// scheduled: the queued events of the node and device no longer resolve anything.
void CancelPendingForWorstCase(DigitalEngine& engine, int32_t node, int32_t device) {
  if (!engine.settleDone) return;
  SetOutputLastEventTick(engine, device, node, 0);
  engine.Node(node).next = engine.Node(node).present;
  for (TimeEvent* e = engine.queue->MutableFirst(); e != nullptr; e = e->next) {
    if (e->digital != 0 && e->node == node && e->driver == device) e->node = 0;
  }
}

// Worst case: an ambiguous level from the minimum delay, the final level at the maximum.
int ScheduleWorstCase(DigitalEngine& engine, int64_t tick, int low, int high, int32_t node, int32_t device,
                      DigitalState value, int32_t min_delay, int32_t max_delay) {
  const int p = StateLevel(engine.Node(node).present);
  const int level = StateLevel(value);
  const int strength_bits = value & kStrengthMask;
  auto with_level = [&](int l) { return static_cast<DigitalState>(strength_bits | l); };
  auto first = [&](DigitalState v) { return ScheduleOutputChange(engine, tick + min_delay, low, high, node, device, v); };
  auto final_change = [&](DigitalState v) {
    return ScheduleOutputChange(engine, tick + max_delay, low, high, node, device, v);
  };
  int rc = kOk;
  switch (level) {
    case 0:
      if (p == kDigitalLevelRising || p == kLevelX) {
        CancelPendingForWorstCase(engine, node, device);
      } else {
        rc = first(with_level(kDigitalLevelFalling));
      }
      return rc != kOk ? rc : final_change(with_level(0));
    case 3:
      if (p == kDigitalLevelFalling || p == kLevelX) {
        CancelPendingForWorstCase(engine, node, device);
      } else {
        rc = first(with_level(kDigitalLevelRising));
      }
      return rc != kOk ? rc : final_change(with_level(3));
    case kDigitalLevelRising:
      if (p == kDigitalLevelFalling || p == kLevelX) {
        CancelPendingForWorstCase(engine, node, device);
        return first(with_level(kLevelX));
      }
      return first(with_level(kDigitalLevelRising));
    case kDigitalLevelFalling:
      if (p == kDigitalLevelRising || p == kLevelX) {
        CancelPendingForWorstCase(engine, node, device);
        return first(with_level(kLevelX));
      }
      return first(with_level(kDigitalLevelFalling));
    case kLevelX:
      rc = first(with_level(kLevelX));
      return rc != kOk ? rc : final_change(with_level(kLevelX));
    default:
      return first(value);
  }
}

// A PINDLY output's delay: the triplet the path's rule gave at this evaluation (0 when none).
int32_t DigitalDelayTable(DigitalEngine& engine, int32_t device, int32_t node, int column) {
  const DelayTriplet* triplet = PinDelayPathDelay(engine, device, node);
  if (triplet == nullptr) return 0;
  return column == 0 ? triplet->minimum : column == 1 ? triplet->typical : triplet->maximum;
}

// The delay of a gate, a tri-state gate, a delay line, a PLD or a device without a timing
// model: a delay line's DLY of the column; otherwise the table delay of the transition from the
// output's previous value to the new one.
int32_t DigitalDelay(DigitalEngine& engine, int64_t tick, int low, int high, int32_t node, int32_t device,
                     DigitalState value, int mode, int column) {
  const DigitalDevice& d = engine.Device(device);
  if (d.modelType == kModelDelayLineTiming) return TickAt(d, static_cast<size_t>(column));
  // A change still queued is where the output will be when this one starts: without inertial
  // cancellation a pulse shorter than the delay is timed from that level, so its second edge
  // gets the falling (rising) delay and the output comes back instead of staying put.
  DigitalState previous = OutputLastEventTick(engine, device, node) > tick ? OutputScheduledValue(engine, device, node)
                                                                          : OutputPresentValue(engine, device, node);
  if (engine.pathQuery) previous = static_cast<DigitalState>(DigitalInvertLevel[static_cast<size_t>(StateLevel(value))]);
  if (mode == kDelayWorstCase) previous = engine.Node(node).present;
  return DelayLookup(d, previous, value, low, high, column);
}

}  // namespace

//                                                                  0  R  F  1  X  Z  6  7
const std::array<std::array<uint8_t, 8>, 8> TransitionDelayClass = {{
    {N, 0, N, 0, 0, 6, N, N},          // 0
    {3, N, N, 0, 0, 9, N, N},          // R
    {3, N, N, 0, 0, 6, N, N},          // F
    {3, N, 3, N, 3, 9, N, N},          // 1
    {3, N, N, 0, N, 9, N, N},          // X
    {12, N, N, 15, 12, N, N, N},       // Z
    {0, 0, 0, 0, 0, 0, 0, 0},          // 6
    {0, 0, 0, 0, 0, 0, 0, 0},          // 7
}};

int32_t DelayLookup(const DigitalDevice& device, DigitalState previous, DigitalState value, int low, int high,
                    int column) {
  if (device.ticks.empty()) return 0;
  int new_level = StateLevel(value);
  int previous_level = StateLevel(previous);
  if (device.modelType == kModelTristateGateTiming) {
    const int drive = FinalLevelNonzero(value) ? high : low;
    if (drive == 0) new_level = kLevelZ;
    if (StateStrength(previous) == 0) previous_level = kLevelZ;
  }
  const int cls = TransitionDelayClass[static_cast<size_t>(previous_level)][static_cast<size_t>(new_level)];
  if (cls == N) return device.ticks[0];
  return TickAt(device, static_cast<size_t>(cls + column));
}

int ScheduleDelayedChange(DigitalEngine& engine, int64_t tick, int low, int high, int32_t node, int32_t device,
                          DigitalState value, int variant) {
  const DigitalDevice& d = engine.Device(device);
  int mode = d.delayMode;
  if (engine.pathQuery && mode == kDelayWorstCase) mode = kDelayMaximum;
  if (mode < kDelayMinimum || mode > kDelayWorstCase) return kOk;
  const int type = d.modelType;
  if (type == kModelRomTiming || type == kModelRamTiming || type == kModelDigitalIo) return kOk;
  const int present_level = StateLevel(engine.Node(node).present);
  // The delay of a column for this change.
  auto delay_of = [&](int column) -> int32_t {
    if (d.code == kPrimitivePinDelay) return DigitalDelayTable(engine, device, node, column);
    if (type == kModelEdgeFlipFlopTiming || type == kModelGatedFlipFlopTiming) {
      return TickAt(d, static_cast<size_t>(FlipFlopTriplet(d, variant, StateLevel(value), present_level) + column));
    }
    return DigitalDelay(engine, tick, low, high, node, device, value, mode, column);
  };
  if (mode == kDelayWorstCase) {
    return ScheduleWorstCase(engine, tick, low, high, node, device, value, delay_of(0), delay_of(2));
  }
  return ScheduleOutputChange(engine, tick + delay_of(mode - 1), low, high, node, device,
                              static_cast<DigitalState>(value & 0x1FF));
}

int32_t PathStageDelay(const DigitalDevice& device, int level) {
  int mode = device.delayMode;
  if (mode == kDelayWorstCase) mode = kDelayMaximum;
  if (mode < kDelayMinimum || mode > kDelayMaximum) return 0;
  const int column = mode - 1;
  const int type = device.modelType;
  if (type == kModelGateTiming || type == kModelTristateGateTiming || type == kNoModelType) {
    const int from = DigitalInvertLevel[static_cast<size_t>(level & 7)];
    return DelayLookup(device, MakeState(from, kFullStrength), MakeState(level, kFullStrength), kFullStrength,
                       kFullStrength, column);
  }
  if (type == kModelEdgeFlipFlopTiming || type == kModelGatedFlipFlopTiming) {
    const int from = DigitalInvertLevel[static_cast<size_t>(level & 7)];
    return TickAt(device, static_cast<size_t>(FlipFlopTriplet(device, kVariantClock, level, from) + column));
  }
  return 0;
}

/*
 * Evaluates the text primitives' records against the engine's node states and keeps what those
 * records carry from one evaluation to the next. An evaluation finds the device's record, copies
 * its pin levels into the locals, then walks the assignments or entries in their stored order. The
 * two output functions do this work at j = 0 and only read stored results for higher j, so j = 0
 * has to be asked for first. Evaluations write the current side of the pin histories, and
 * AcceptTextPrimitiveHistories copies it to the accepted side. ConvertTextPrimitiveTimes has to
 * run before the resets, because a reset can replace a converted limit.
 */
#include "digital/text_primitive_output.h"

#include <cmath>
#include <cstdlib>
#include <variant>

#include "digital/primitive_text.h"
#include "digital/timing_checks.h"

namespace {

// Gives null both for a device without a text primitive (negative index) and for a record of
// another kind, so callers need one test. The pointer leads into tables.textPrimitives itself, so
// what is written through it is still there at the next evaluation.
template <class Record>
Record* RecordOf(DigitalEngine& engine, int32_t device) {
  const int32_t index = engine.Device(device).textPrimitive;
  if (index < 0) return nullptr;
  return std::get_if<Record>(&engine.tables.textPrimitives[static_cast<size_t>(index)]);
}

const DigitalNodeState& PoolNode(const DigitalEngine& engine, int32_t pool_index) {
  // The sign of a pool entry is dropped: entries 7 and -7 both lead to node 7.
  const int32_t n = std::abs(engine.tables.pool[static_cast<size_t>(pool_index)]);
  return engine.tables.nodes[static_cast<size_t>(n)];
}

// The local level of a pin: its node's present level, or 5 when nothing drives it.
uint8_t LocalLevel(const DigitalNodeState& node) {
  return static_cast<uint8_t>(StateStrength(node.present) == 0 ? kLevelZ : StateLevel(node.present));
}

// Copies the levels of `count` pins from pool entry `first` into the locals.
void SnapshotInputLevels(const DigitalEngine& engine, std::vector<uint8_t>& locals, int32_t first, int32_t count) {
  // Stops at the shorter of count and the locals' size. Locals past the copied pins keep the
  // values of the last evaluation until an assignment writes them.
  for (int32_t k = 0; k < count && static_cast<size_t>(k) < locals.size(); ++k) {
    locals[static_cast<size_t>(k)] = LocalLevel(PoolNode(engine, first + k));
  }
}

// Each of the first `count` histories takes its pin's present state at the tick.
void RefreshPinHistories(const DigitalEngine& engine, std::vector<PinHistory>& histories, int32_t count,
                         int64_t tick, int32_t first) {
  for (int32_t k = 0; k < count && static_cast<size_t>(k) < histories.size(); ++k) {
    PinHistory& h = histories[static_cast<size_t>(k)];
    h.currentState = PoolNode(engine, first + k).present;
    h.currentTick = static_cast<int32_t>(tick);
    // Measured from the accepted state, not from the last pass, so repeated passes within one time
    // point give the same code for the same present state.
    h.currentTransition = TransitionCode(h.currentState, h.acceptedState);
  }
}

// The histories as the CHANGED tests of the expressions read them: the change being evaluated
// is the current transition; the last change is the current one when there is one, else the
// one of the last accepted point.
void RefreshChangeRecords(const std::vector<PinHistory>& histories, std::vector<PinChangeRecord>& changes) {
  for (size_t k = 0; k < histories.size() && k < changes.size(); ++k) {
    const PinHistory& h = histories[k];
    PinChangeRecord& c = changes[k];
    c.currentTime = h.currentTick;
    // Only code 3 is translated; the others pass through unchanged, including 4, which means no
    // change.
    c.pendingKind = h.currentTransition == 3 ? kPinChangeRising : h.currentTransition;
    const bool changed_now = h.currentTransition != 4;
    c.lastChangeTime = changed_now ? h.currentTick : h.acceptedTick;
    c.lastChangeKind = changed_now ? c.pendingKind : h.acceptedTransition;
  }
}

// Whether the primitives' checks and rules may run now.
bool ChecksAllowed(const DigitalEngine& engine) {
  // The warning count may reach digerrlimit and the checks still run: with a limit of 20 they run
  // at 20 warnings and stop at 21.
  return !engine.operatingPoint && engine.settleDone && engine.warningCount <= engine.options.digerrlimit &&
         !engine.options.noOutMsg;
}

// The value of a BOOLEAN assignment as a local.
uint8_t ConditionLocal(int result) { return static_cast<uint8_t>(result & 0xFF); }

// Converts a time to whole ticks, rounding down: 2.5 ns at a unit of 1 ns gives 2. The negated
// comparison sends NaN to 0 along with zero and negative times, and large values saturate at the
// int32 maximum because casting them would be undefined.
int32_t TickOf(double seconds, double unit) {
  const double ticks = std::trunc(seconds / unit);
  if (!(ticks > 0.0)) return 0;
  return ticks >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(ticks);
}

void ConvertEntryTimes(std::vector<TimingCheckEntry>& entries, const DigitalDelayScale& scale) {
  for (TimingCheckEntry& e : entries) {
    // Only the two delay rule kinds hold delays in their expressions; for the other kinds the ops
    // are left as they are.
    if (e.kind == kCheckPinDelay || e.kind == kCheckTristate) ConvertExprDelaysToTicks(e.ops, scale);
    // The seconds stay beside the ticks: the checks compare in ticks but print the limit from the
    // seconds. A time shorter than one tick becomes 0, which the setup and hold checks read as no
    // limit.
    for (CheckTime& t : e.times) t.ticks = static_cast<uint32_t>(TickOf(t.seconds, scale.timeUnit));
    e.minHigh.ticks = static_cast<uint32_t>(TickOf(e.minHigh.seconds, scale.timeUnit));
    e.minLow.ticks = static_cast<uint32_t>(TickOf(e.minLow.seconds, scale.timeUnit));
    e.minPeriod.ticks = static_cast<uint32_t>(TickOf(e.minPeriod.seconds, scale.timeUnit));
    e.maxPeriod.ticks = static_cast<uint32_t>(TickOf(e.maxPeriod.seconds, scale.timeUnit));
  }
}

// The per-kind state of the checks at the start of a run.
void ResetEntry(TimingCheckEntry& e, bool reports) {
  if (reports) e.reports = 0;
  // -1 matches no real level, so the first known level of the clock, and likewise of a data pin
  // below, is recorded as a change.
  e.clockLevel = -1;
  e.clockChange = 0;
  for (SetupHoldData& data : e.data) {
    data.lastLevel = -1;
    data.lastChange = 0;
    data.changeBefore = 0;
  }
  e.becameHigh = e.becameLow = 0;
  // Armed means that the next period outside the limit is reported; CheckPeriod disarms after a
  // report until a period is within the limit again.
  e.minFrequencyArmed = e.maxFrequencyArmed = 1;
  e.highSide = e.lowSide = 0;
  // Without a minimum frequency the longest allowed period has to be huge, since a limit of 0
  // ticks would make any measured period too long. This overwrites the converted value, so
  // converting the times again needs another reset.
  if (e.kind == kCheckFrequency && e.minFrequency <= 0.0) e.maxPeriod.ticks = 1000000000u;
}

void ResetPinHistories(const DigitalEngine& engine, std::vector<PinHistory>& histories, int32_t first, int64_t tick) {
  for (size_t k = 0; k < histories.size(); ++k) {
    PinHistory& h = histories[k];
    h.acceptedTick = h.currentTick = static_cast<int32_t>(tick);
    // Code 4 is no change, which agrees with the accepted and current states being set equal
    // below.
    h.acceptedTransition = h.currentTransition = 4;
    h.acceptedState = h.currentState = PoolNode(engine, first + static_cast<int32_t>(k)).present;
  }
}

void AcceptHistories(std::vector<PinHistory>& histories) {
  for (PinHistory& h : histories) {
    h.acceptedTick = h.currentTick;
    h.acceptedState = h.currentState;
    h.acceptedTransition = h.currentTransition;
  }
}

}  // namespace

int EvaluateLogicExpLevel(DigitalEngine& engine, int32_t device, int j, int output_count) {
  LogicExpPrimitive* record = RecordOf<LogicExpPrimitive>(engine, device);
  if (record == nullptr) return kLevelQuery;
  if (j == 0) {
    SnapshotInputLevels(engine, record->locals, engine.tables.First(device), record->inputCount);
    const DigitalPrimitiveState state{0, record->locals, {}};
    for (const LogicAssignment& a : record->assignments) {
      // Assignments run in stored order. The mask keeps the low three bits, so a local holds a
      // plain level from 0 to 7.
      record->locals[static_cast<size_t>(a.target)] = static_cast<uint8_t>(EvalLogicOps(state, a.ops) & 7);
    }
  }
  // Output locals follow the input locals in reverse order of j. With 3 inputs and 2 outputs, j =
  // 0 reads local 4 and j = 1 reads local 3.
  const int32_t at = record->inputCount + output_count - 1 - j;
  if (at < 0 || static_cast<size_t>(at) >= record->locals.size()) return kLevelQuery;
  return record->locals[static_cast<size_t>(at)] & 7;
}

int32_t PinDelayOutputNode(const DigitalEngine& engine, int32_t device, int j) {
  const DigitalTables& t = engine.tables;
  // The outputs are the last pool entries before the count index: with a count index of 20 and 3
  // outputs, j = 0 reads entry 17 and j = 2 reads entry 19.
  return t.pool[static_cast<size_t>(t.CountIndex(device) - t.OutputCount(device) + j)];
}

DigitalState EvaluatePinDelayOutput(DigitalEngine& engine, int32_t node, int32_t device, int j, int64_t tick,
                                    int& low, int& high) {
  PinDelayPrimitive* record = RecordOf<PinDelayPrimitive>(engine, device);
  if (record == nullptr) return kLevelQuery;
  const DigitalDevice& d = engine.Device(device);
  const int32_t f = engine.tables.First(device);
  const int32_t m = record->inputLikeCount;
  // The whole record is evaluated once here, for all paths together; calls with a higher j skip to
  // the end and return what this pass stored.
  if (j == 0) {
    RefreshPinHistories(engine, record->histories, m, tick, f);
    SnapshotInputLevels(engine, record->locals, f, m + record->pathCount);
    // Has to follow the history refresh, since the change records are derived from the current
    // transitions just computed.
    RefreshChangeRecords(record->histories, record->changes);
    // The state a BOOLEAN assignment sees as old: the accepted state of the triggering pin when
    // it is one of the input-side pins, else no change.
    DigitalState triggered = node > 0 ? engine.Node(node).present : kStrongUnknown;
    DigitalState triggered_old = triggered;
    for (int32_t k = 0; k < m; ++k) {
      if (std::abs(engine.tables.pool[static_cast<size_t>(f + k)]) == node) {
        triggered_old = static_cast<DigitalState>(record->histories[static_cast<size_t>(k)].acceptedState);
        break;
      }
    }
    for (TimingCheckEntry& e : record->entries) {
      if (e.reports > e.errorLimit) break;
      if (e.kind == kCheckBoolean) {
        int result = 0;
        // Built anew for each entry, after the earlier assignments have stored their results, so
        // an expression reads the locals as they stand at its place in the list.
        const DigitalPrimitiveState state{kCheckBoolean, record->locals, record->changes};
        EvalDigitalConditionAt(state, e.ops, static_cast<uint16_t>(triggered), static_cast<uint16_t>(triggered_old),
                               nullptr, result);
        record->locals[static_cast<size_t>(e.target)] = ConditionLocal(result);
        continue;
      }
      // Relies on the check kinds from kCheckSetupHold to kCheckGeneral being consecutive values;
      // a new kind placed between them would be sent to the timing checks too.
      if (e.kind >= kCheckSetupHold && e.kind <= kCheckGeneral) {
        if (ChecksAllowed(engine) && engine.acceptedPoints >= 1) {
          RunTimingCheckEntry(engine, e, DigitalPrimitiveState{e.kind, record->locals, record->changes}, f, node,
                              device, tick);
        }
        continue;
      }
      if (e.kind != kCheckPinDelay && e.kind != kCheckTristate) continue;
      // A negative enable pin means the rule has no enable and is always on. Otherwise the enable
      // must be exactly at level 0 or 3 as its mode asks; an unknown or changing level leaves the
      // outputs disabled.
      bool enabled = e.enablePin < 0;
      if (!enabled) {
        const int level = StateLevel(PoolNode(engine, f + e.enablePin).present);
        enabled = (e.enableMode == kEnableLow && level == 0) || (e.enableMode == kEnableHigh && level == 3);
      }
      for (const int32_t p : e.outputPins) {
        // Output pins are numbered after the m input-side pins, so subtracting m gives the path.
        // With m = 5, output pin 6 is path 1, whose input is pin 1 of the device.
        const int32_t x = p - m;
        if (x < 0 || x >= record->pathCount) continue;
        PinDelayPath& path = record->paths[static_cast<size_t>(x)];
        // A disabled path keeps its level but gets strength 0 on both sides, so it does not drive
        // its node.
        const uint8_t lo = enabled ? d.buildLow : 0;
        const uint8_t hi = enabled ? d.buildHigh : 0;
        const int v = StateLevel(PoolNode(engine, f + x).present);
        // The level decides which strength goes into the state: the high one if its final level is
        // nonzero, else the low one.
        const DigitalState state = MakeState(v, FinalLevelNonzero(v) ? hi : lo);
        if (engine.settleDone) {
          path.value = state;
          path.low = lo;
          path.high = hi;
        }
        PinHistory& h = record->histories[static_cast<size_t>(x)];
        // The history of the path's input pin now takes the state computed for the output, so the
        // delay rule compares output states. The change records were filled before this loop and
        // still describe the pin itself.
        h.currentState = state;
        h.currentTick = static_cast<int32_t>(tick);
        h.currentTransition = TransitionCode(state, h.acceptedState);
        // During the operating point the delay is left alone. Afterwards the rule writes
        // path.delay, which PinDelayPathDelay hands out.
        if (!engine.operatingPoint) {
          int result = 0;
          const DigitalPrimitiveState rule{e.kind, record->locals, record->changes};
          EvalDigitalConditionAt(rule, e.ops, static_cast<uint16_t>(state), static_cast<uint16_t>(h.acceptedState),
                                 &path.delay, result);
        }
      }
    }
  }
  // For an index out of range, low and high are left as the caller set them.
  if (j < 0 || j >= record->pathCount) return kLevelQuery;
  const PinDelayPath& path = record->paths[static_cast<size_t>(j)];
  low = path.low;
  high = path.high;
  return path.value;
}

void EvaluateConstraint(DigitalEngine& engine, int32_t node, int32_t device, int64_t tick) {
  ConstraintPrimitive* record = RecordOf<ConstraintPrimitive>(engine, device);
  // When checks are not allowed, the locals and histories are not refreshed either, so they still
  // describe the last pass that ran.
  if (record == nullptr || !ChecksAllowed(engine)) return;
  const int32_t f = engine.tables.First(device);
  SnapshotInputLevels(engine, record->locals, f, record->pinCount);
  RefreshPinHistories(engine, record->histories, record->pinCount, tick, f);
  RefreshChangeRecords(record->histories, record->changes);
  for (TimingCheckEntry& e : record->entries) {
    // An entry may still run when its reports equal the limit: with a limit of 5, the walk ends
    // here at 6 or more.
    if (e.reports > e.errorLimit) break;
    if (e.kind == kCheckBoolean) {
      int result = 0;
      EvalDigitalCondition(DigitalPrimitiveState{kCheckBoolean, record->locals, record->changes}, e.ops, result);
      record->locals[static_cast<size_t>(e.target)] = ConditionLocal(result);
    } else if (engine.acceptedPoints >= 1) {
      RunTimingCheckEntry(engine, e, DigitalPrimitiveState{e.kind, record->locals, record->changes}, f, node, device,
                          tick);
    }
  }
}

// The pointer leads into the record, so a later evaluation or reset changes what it shows. If
// several outputs drive the same node, the path with the lowest index is returned.
const DelayTriplet* PinDelayPathDelay(const DigitalEngine& engine, int32_t device, int32_t node) {
  const int32_t index = engine.tables.devices[static_cast<size_t>(device)].textPrimitive;
  if (index < 0) return nullptr;
  const auto* record = std::get_if<PinDelayPrimitive>(&engine.tables.textPrimitives[static_cast<size_t>(index)]);
  if (record == nullptr) return nullptr;
  for (int32_t x = 0; x < record->pathCount; ++x) {
    if (PinDelayOutputNode(engine, device, x) == node) return &record->paths[static_cast<size_t>(x)].delay;
  }
  return nullptr;
}

void ConvertTextPrimitiveTimes(DigitalEngine& engine, const DigitalDelayScale& scale) {
  for (DigitalTextPrimitive& primitive : engine.tables.textPrimitives) {
    if (auto* pin_delay = std::get_if<PinDelayPrimitive>(&primitive)) ConvertEntryTimes(pin_delay->entries, scale);
    if (auto* constraint = std::get_if<ConstraintPrimitive>(&primitive)) ConvertEntryTimes(constraint->entries, scale);
  }
}

void ResetPinDelayPrimitives(DigitalEngine& engine) {
  for (DigitalTextPrimitive& primitive : engine.tables.textPrimitives) {
    auto* pin_delay = std::get_if<PinDelayPrimitive>(&primitive);
    if (pin_delay == nullptr || pin_delay->entries.empty()) continue;
    // The report counts are kept here, unlike for CONSTRAINT, so the entries' error limits go on
    // counting across this reset.
    for (TimingCheckEntry& e : pin_delay->entries) ResetEntry(e, false);
    ResetPinHistories(engine, pin_delay->histories, engine.tables.First(pin_delay->device), engine.now);
    for (PinDelayPath& path : pin_delay->paths) path.delay = DelayTriplet{};
  }
}

void ResetConstraintPrimitives(DigitalEngine& engine) {
  for (DigitalTextPrimitive& primitive : engine.tables.textPrimitives) {
    auto* constraint = std::get_if<ConstraintPrimitive>(&primitive);
    if (constraint == nullptr) continue;
    for (TimingCheckEntry& e : constraint->entries) ResetEntry(e, true);
    ResetPinHistories(engine, constraint->histories, engine.tables.First(constraint->device), engine.now);
  }
}

void AcceptTextPrimitiveHistories(DigitalEngine& engine) {
  for (DigitalTextPrimitive& primitive : engine.tables.textPrimitives) {
    if (auto* pin_delay = std::get_if<PinDelayPrimitive>(&primitive)) AcceptHistories(pin_delay->histories);
    if (auto* constraint = std::get_if<ConstraintPrimitive>(&primitive)) AcceptHistories(constraint->histories);
  }
}

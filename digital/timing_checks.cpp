/*
 * Tests the timing limits of flip-flops, gates and the check entries of text primitives, and
 * appends a report to the engine's warnings for a violation. The flip-flop functions are given the
 * reference tick by their caller and share one violation test. The entry checks are reached
 * through RunTimingCheckEntry and measure from ticks kept in the entry itself, so an entry has to
 * see the changes of its pins in time order. In those ticks 0 means that nothing has been recorded
 * yet. Reports raise the engine's warning count, and entry reports also raise the entry's own
 * count, which the callers compare with their limits.
 */
#include "digital/timing_checks.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "digital/primitive_codes.h"

namespace {

// Parameters of the edge-triggered (UEFF) model that the checks read.
constexpr int kEdgePresetClearWidth = 6;   // TWPCL
// These values index the minimum column of a parameter, with the typical and maximum columns right
// behind it: TWCLKL takes 15, 16 and 17. The values therefore have to stay at least three apart.
constexpr int kEdgeClockLowWidth = 15;     // TWCLKL
constexpr int kEdgeClockHighWidth = 18;    // TWCLKH
constexpr int kEdgeDataSetup = 21;         // TSUDCLK
constexpr int kEdgePresetClearSetup = 24;  // TSUPCCLKH
constexpr int kEdgeDataHold = 27;          // THDCLK
// And of the gated (UGFF) model.
constexpr int kGatedPresetClearWidth = 6;  // TWPCL
// Indexes 21, 24 and 27 also occur in the edge-triggered list with other meanings, so a parameter
// has to go to the function of its own model: FlipFlopWidthCheck for edge-triggered,
// FlipFlopSetupHoldCheck for gated devices.
constexpr int kGatedGateWidth = 21;        // TWGH
constexpr int kGatedDataSetup = 24;        // TSUDG
constexpr int kGatedPresetClearSetup = 27; // TSUPCGH
constexpr int kGatedDataHold = 30;         // THDG

// Appends formatted text to the warnings. The attribute lets the compiler check the arguments
// against literal formats.
__attribute__((format(printf, 2, 3))) void Write(DigitalEngine& engine, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length the full text would have had, not what fitted, so a result of 512
  // or more is cut to the 511 characters in the buffer. A negative result, an encoding error,
  // appends nothing.
  if (n > 0) engine.warnings.append(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

double Seconds(const DigitalEngine& engine, int64_t ticks) { return static_cast<double>(ticks) * engine.tickUnit; }

void DigitalWarning(DigitalEngine& engine) { engine.warnings += "\nDigital Warning\n"; }

void DigitalWarningDevice(DigitalEngine& engine, int32_t device) {
  engine.warnings += "Device ";
  engine.warnings += engine.Device(device).name;
  engine.warnings += "\n";
}

void DigitalWarningNode(DigitalEngine& engine, int32_t node, const char* measured, int64_t ticks) {
  const std::vector<std::string>& names = engine.tables.nodeNames;
  // Node 0 and nodes without an entry in the name table are reported with an empty name. The name
  // is appended directly, so the buffer size in Write does not cut it.
  const std::string name = node > 0 && static_cast<size_t>(node) < names.size() ? names[static_cast<size_t>(node)] : "";
  engine.warnings += "Node " + name;
  Write(engine, ", measured %s was %g\n", measured, Seconds(engine, ticks));
}

// Closes an entry's report and does its counting, so each report has to end here exactly once. The
// flip-flop checks have no entry and raise the warning count themselves.
void FinishEntryReport(DigitalEngine& engine, TimingCheckEntry& entry) {
  ++engine.warningCount;
  ++entry.reports;
  if (!entry.message.empty()) engine.warnings += entry.message + "\n";
  engine.warnings += "\n";
}

const char* InputName(int input) {
  switch (input) {
    case kCheckInputJ: return "J input";
    case kCheckInputK: return "K input";
    case kCheckInputPreset: return "Preb input";
    case kCheckInputClear: return "Clrb input";
    case kCheckInputD: return "D input";
    case kCheckInputS: return "S input";
    case kCheckInputR: return "R input";
    default: return "Pin name error";
  }
}

// The required ticks of a check parameter by the device's delay mode: the typical column, the
// maximum, else the minimum. A worst-case run checks against the maximum, the strictest limit.
int64_t RequiredTicks(const DigitalDevice& device, int parameter) {
  int offset = 0;
  if (device.delayMode == kDelayTypical) offset = 1;
  if (device.delayMode == kDelayMaximum || device.delayMode == kDelayWorstCase) offset = 2;
  // A device without this parameter gives 0, which turns the check off in FlipFlopViolated. For
  // example, parameter 21 in typical mode reads index 22.
  const size_t at = static_cast<size_t>(parameter + offset);
  return at < device.ticks.size() ? device.ticks[at] : 0;
}

// The common part of the flip-flop checks: whether the check runs and is violated.
bool FlipFlopViolated(DigitalEngine& engine, int32_t device, int parameter, int64_t tick, int64_t reference,
                      int64_t& required, int64_t& measured) {
  // Nothing is checked before the first accepted point, during the operating point or before the
  // settle is done, when levels may still change.
  if (engine.acceptedPoints < 1 || !engine.settleDone || engine.operatingPoint) return false;
  required = RequiredTicks(engine.Device(device), parameter);
  if (required == 0) return false;
  // A reference later than the tick wraps to a huge unsigned value and so counts as no violation.
  // With a reference of 100 and 20 ticks required, tick 115 measures 15 and is violated, while
  // tick 120 measures exactly 20 and passes.
  measured = static_cast<uint32_t>(tick - reference);
  return measured < required;
}

// Any nonzero result counts as true. For the setup, hold, width and frequency checks this switches
// the check on; for the general check it is the violation itself.
bool ConditionHolds(const TimingCheckEntry& entry, const DigitalPrimitiveState& state) {
  int result = 0;
  EvalDigitalCondition(state, entry.ops, result);
  return result != 0;
}

int32_t CheckedPinNode(const DigitalEngine& engine, int32_t first, int32_t pin) {
  // Node 0 stands for a pin that is not given; callers compare with it before reading the node.
  if (pin < 0) return 0;
  return std::abs(engine.tables.pool[static_cast<size_t>(first + pin)]);
}

// What a SETUP_HOLD entry learns of a change of `node`: the clock's new level `c` and its tick, or
// a data pin's new level, the tick of its change and that of the change before.
void RecordSetupHoldChange(DigitalEngine& engine, TimingCheckEntry& entry, int32_t first, int32_t node,
                           int32_t clock, int c, uint32_t t) {
  if (node == clock) {
    // An unknown level or a repeat of the last one is ignored, so clockChange stays at the last
    // real change: level 0 at 100, unknown at 110 and 0 again at 115 keep 100.
    if (c != kLevelX && c != entry.clockLevel) {
      entry.clockLevel = c;
      entry.clockChange = t;
    }
    return;
  }
  for (SetupHoldData& data : entry.data) {
    // The loop goes on after a match, because several data pins may be connected to the same node
    // and each needs its own record.
    if (CheckedPinNode(engine, first, data.pin) != node) continue;
    const int level = StateLevel(engine.Node(node).present);
    if (level == kLevelX || level == data.lastLevel) continue;
    data.lastLevel = level;
    // The older tick has to be saved before it is overwritten. After changes at 100 and 140,
    // changeBefore is 100 and lastChange is 140; the setup check needs the older one when data and
    // clock change together.
    data.changeBefore = data.lastChange;
    data.lastChange = t;
  }
}

}  // namespace

// Handles the checks of the edge-triggered model, setup and hold as well as widths. The parameter
// selects both the limit and the wording. Returns 1 if a violation was reported and 0 if the limit
// was kept or the check did not apply.
int FlipFlopWidthCheck(DigitalEngine& engine, int32_t device, int parameter, int64_t tick, int64_t reference,
                       int input) {
  int64_t required = 0, measured = 0;
  if (!FlipFlopViolated(engine, device, parameter, tick, reference, required, measured)) return 0;
  ++engine.warningCount;
  DigitalWarning(engine);
  const char* name = InputName(input);
  const double now = Seconds(engine, tick), req = Seconds(engine, required), meas = Seconds(engine, measured);
  switch (parameter) {
    case kEdgePresetClearWidth:
      Write(engine, "%s width violation at t=%g\n", name, now);
      DigitalWarningDevice(engine, device);
      Write(engine, "Required %s width is %g\n", name, req);
      Write(engine, "Measured %s width is %g\n", name, meas);
      break;
    case kEdgeClockLowWidth:
      Write(engine, "Minimum clock width low violation at t=%g\n", now);
      DigitalWarningDevice(engine, device);
      Write(engine, "Required minimum clock low width is %g\n", req);
      Write(engine, "Measured minimum clock low width is %g\n", meas);
      break;
    case kEdgeClockHighWidth:
      Write(engine, "Minimum clock width high violation at t=%g\n", now);
      DigitalWarningDevice(engine, device);
      Write(engine, "Required minimum clock high width is %g\n", req);
      Write(engine, "Measured minimum clock high width is %g\n", meas);
      break;
    case kEdgeDataSetup:
      Write(engine, "%s setup time violation at t=%g\n", name, now);
      DigitalWarningDevice(engine, device);
      // For setup the reference is the tick of the data change and the present tick is the clock
      // edge.
      Write(engine, "%s changed at %g\n", name, Seconds(engine, reference));
      Write(engine, "Required %s setup time is %g\n", name, req);
      Write(engine, "Measured %s setup time is %g\n", name, meas);
      break;
    case kEdgePresetClearSetup:
      Write(engine, "%s setup violation at t=%g\n", name, now);
      DigitalWarningDevice(engine, device);
      Write(engine, "Required %s setup is %g\n", name, req);
      Write(engine, "Measured %s setup is %g\n", name, meas);
      break;
    case kEdgeDataHold:
      Write(engine, "%s hold violation at t=%g\n", name, now);
      DigitalWarningDevice(engine, device);
      // For hold the roles are swapped: the reference is the clock change, and the data input
      // changes at the present tick.
      Write(engine, "Clock changed at %g\n", Seconds(engine, reference));
      Write(engine, "%s changed at %g\n", name, now);
      Write(engine, "Required %s hold time is %g\n", name, req);
      Write(engine, "Measured %s hold time is %g\n", name, meas);
      break;
    default:
      break;
  }
  return 1;
}

// The counterpart of FlipFlopWidthCheck for the gated model, with the same return values. It
// covers the gate and preset or clear widths too.
int FlipFlopSetupHoldCheck(DigitalEngine& engine, int32_t device, int parameter, int64_t tick, int64_t reference,
                           int input) {
  int64_t required = 0, measured = 0;
  if (!FlipFlopViolated(engine, device, parameter, tick, reference, required, measured)) return 0;
  ++engine.warningCount;
  DigitalWarning(engine);
  // Input 0 is taken as preset, so in the preset and clear messages any other value than these two
  // is worded as clear.
  const bool preset = input == 0 || input == kCheckInputPreset;
  const double now = Seconds(engine, tick), req = Seconds(engine, required), meas = Seconds(engine, measured);
  switch (parameter) {
    case kGatedPresetClearWidth:
      Write(engine, preset ? "Preb width violation at t=%g\n" : "Clrb width violation at t=%g\n", now);
      DigitalWarningDevice(engine, device);
      Write(engine, preset ? "Required preb width is %g\n" : "Required clrb width is %g\n", req);
      Write(engine, preset ? "Measured preb width is %g\n" : "Measured clrb width is %g\n", meas);
      break;
    case kGatedGateWidth:
      Write(engine, "Gate width violation at t=%g\n", now);
      DigitalWarningDevice(engine, device);
      Write(engine, "Required gate width is %g\n", req);
      Write(engine, "Measured gate width is %g\n", meas);
      break;
    case kGatedDataSetup:
      Write(engine, "Data setup time violation at t=%g\n", now);
      DigitalWarningDevice(engine, device);
      Write(engine, "Required data setup time is %g\n", req);
      Write(engine, "Measured data setup time is %g\n", meas);
      break;
    case kGatedPresetClearSetup:
      Write(engine, preset ? "Preb setup violation at t=%g\n" : "Clrb setup violation at t=%g\n", now);
      DigitalWarningDevice(engine, device);
      Write(engine, preset ? "Required preb setup is %g\n" : "Required clrb setup is %g\n", req);
      Write(engine, preset ? "Measured preb setup is %g\n" : "Measured clrb setup is %g\n", meas);
      break;
    case kGatedDataHold:
      Write(engine, "Data hold violation at t=%g\n", now);
      DigitalWarningDevice(engine, device);
      Write(engine, "Clock changed at %g\n", Seconds(engine, reference));
      Write(engine, "%s changed at %g\n", InputName(input), now);
      Write(engine, "Required data hold time is %g\n", req);
      Write(engine, "Measured data hold time is %g\n", meas);
      break;
    default:
      break;
  }
  return 1;
}

// Runs when the clock or a data pin of the entry changes, and node tells which. A change of the
// clock to its active level tests setup, looking back at the data; a change of another node while
// the clock is active tests hold, looking back at the clock.
void CheckSetupHoldEntry(DigitalEngine& engine, TimingCheckEntry& entry, const DigitalPrimitiveState& state,
                         int32_t first, int32_t node, int32_t device, int64_t tick) {
  const bool condition = ConditionHolds(entry, state);
  const int32_t clock = CheckedPinNode(engine, first, entry.clockPin);
  // Without a clock node the level is unknown, which matches neither edge, so no check runs.
  const int c = clock > 0 ? DigitalFinalLevel(static_cast<uint16_t>(engine.Node(clock).present)) : kLevelX;
  const bool active = (entry.clockEdge == 1 && c == 3) || (entry.clockEdge == 0 && c == 0);
  const auto t = static_cast<uint32_t>(tick);
  if (condition && active) {
    if (node == clock) {
      // Setup: each data pin's last change before this clock edge.
      for (const SetupHoldData& data : entry.data) {
        // No change has been recorded for this pin since the reset, so there is no setup time to
        // measure.
        if (data.lastChange == 0) continue;
        const int32_t n = CheckedPinNode(engine, first, data.pin);
        // The level is taken from the node's previous state, not its present one, and decides
        // below whether the low or the high limit applies.
        const int b = DigitalFinalLevel(static_cast<uint16_t>(engine.Node(n).previous));
        if (b == kLevelX) continue;
        uint32_t d = t - data.lastChange;
        // Data that changes on the same tick as the clock gives 0. Without a general hold time the
        // time is measured from the change before: with data changes at 80 and 100 and a clock
        // edge at 100, d is 20. With a hold time d stays 0 and violates any setup limit that
        // applies.
        if (d == 0 && entry.times[kHoldTime].ticks == 0) d = t - data.changeBefore;
        struct Limit {
          int time;
          int level;  // the data level the limit applies to, -1 any
          const char* title;
          const char* minimum;
        };
        const Limit limits[] = {
            {kSetupTime, -1, "Setup time violation at t=%g\n", "Minimum setup time is %g\n"},
            {kSetupTimeLow, 0, "Setup time low violation at t=%g\n", "Minimum setup time low is %g\n"},
            {kSetupTimeHigh, 3, "Setup time high violation at t=%g\n", "Minimum setup time high is %g\n"},
        };
        for (const Limit& limit : limits) {
          const CheckTime& time = entry.times[static_cast<size_t>(limit.time)];
          // A limit of 0 ticks is not set, and a time equal to the limit passes. Limits are tested
          // one by one, so a pin at level 0 with d = 12, a general limit of 20 and a low limit of
          // 30 gives two reports.
          if (time.ticks == 0 || (limit.level >= 0 && b != limit.level) || d >= time.ticks) continue;
          DigitalWarning(engine);
          Write(engine, limit.title, Seconds(engine, tick));
          DigitalWarningDevice(engine, device);
          Write(engine, limit.minimum, time.seconds);
          DigitalWarningNode(engine, n, "setup time", d);
          FinishEntryReport(engine, entry);
        }
      }
    } else {
      // Hold: a data pin that changed while the clock is at its active level.
      for (const SetupHoldData& data : entry.data) {
        const int32_t n = CheckedPinNode(engine, first, data.pin);
        // Only the pins on the changed node are tested; the others did not move at this tick.
        if (n != node) continue;
        const int level = DigitalFinalLevel(static_cast<uint16_t>(engine.Node(n).present));
        if (level == kLevelX) continue;
        // Time since the last recorded clock change. With the clock changed at 100, data moving at
        // 108 gives 8, which violates a hold time of 10.
        const uint32_t d = t - entry.clockChange;
        struct Limit {
          int time;
          int level;
          const char* title;
          const char* minimum;
        };
        // The levels are the reverse of those for setup, because here the pin has already changed:
        // a pin now at 3 was low until this change, so the low hold time applies to it.
        const Limit limits[] = {
            {kHoldTime, -1, "*Hold time violation at t=%g\n", "Minimum hold time is %g\n"},
            {kHoldTimeLow, 3, "Hold time low violation at t=%g\n", "Minimum hold time low is %g\n"},
            {kHoldTimeHigh, 0, "Hold time high violation at t=%g\n", "Minimum hold time high is %g\n"},
        };
        for (const Limit& limit : limits) {
          const CheckTime& time = entry.times[static_cast<size_t>(limit.time)];
          if (time.ticks == 0 || (limit.level >= 0 && level != limit.level) || d >= time.ticks) continue;
          DigitalWarning(engine);
          Write(engine, limit.title, Seconds(engine, tick));
          DigitalWarningDevice(engine, device);
          Write(engine, limit.minimum, time.seconds);
          DigitalWarningNode(engine, n, "hold time", d);
          FinishEntryReport(engine, entry);
        }
      }
    }
  }
  // Done on each call, even if the condition is false or the clock is inactive, so that a later
  // check measures from the real last change and not from the last one that was tested.
  RecordSetupHoldChange(engine, entry, first, node, clock, c, t);
}

// Tests the length of a pulse when it ends: reaching high ends a low pulse, and reaching low ends
// a high one. The start ticks are kept in becameLow and becameHigh.
void CheckWidthEntry(DigitalEngine& engine, TimingCheckEntry& entry, const DigitalPrimitiveState& state,
                     int32_t first, int32_t node, int32_t device, int64_t tick) {
  const int32_t n = CheckedPinNode(engine, first, entry.nodePin);
  // The entry is run for changes of any pin of the device, so changes of other nodes are dropped
  // here.
  if (n == 0 || n != node) return;
  const DigitalState s = engine.Node(n).present;
  const int level = StateLevel(s);
  const int final_level = DigitalFinalLevel(static_cast<uint16_t>(s));
  if (final_level == kLevelX) return;
  const bool condition = ConditionHolds(entry, state);
  const auto t = static_cast<uint32_t>(tick);
  if (final_level == 3) {
    // 0 means that no start of a low pulse has been recorded, as after a reset, so the first rise
    // is not tested.
    if (condition && entry.becameLow != 0) {
      const uint32_t w = t - entry.becameLow;
      // A width of 0 comes from a second look at the same tick and is not a pulse. With low since
      // 100, high at 112 and a minimum of 15, w is 12 and is reported. A minimum of 0 cannot be
      // violated, since w is unsigned.
      if (w != 0 && w < entry.minLow.ticks) {
        DigitalWarning(engine);
        Write(engine, "Width low violation at t=%g\n", Seconds(engine, tick));
        DigitalWarningDevice(engine, device);
        Write(engine, "Minimum low width is %g\n", entry.minLow.seconds);
        DigitalWarningNode(engine, n, "width", w);
        FinishEntryReport(engine, entry);
      }
    }
    // Only a level that has arrived at 3 starts the high pulse, while one that is merely going
    // there already ends the low pulse above. It is stored even if the condition is false, so the
    // next width has a valid start.
    if (level == 3) entry.becameHigh = t;
    return;
  }
  if (condition && entry.becameHigh != 0) {
    const uint32_t w = t - entry.becameHigh;
    if (w != 0 && w < entry.minHigh.ticks) {
      DigitalWarning(engine);
      Write(engine, "Width high violation at t=%g\n", Seconds(engine, tick));
      DigitalWarningDevice(engine, device);
      Write(engine, "Minimum high width is %g\n", entry.minHigh.seconds);
      DigitalWarningNode(engine, n, "width", w);
      FinishEntryReport(engine, entry);
    }
  }
  // The same rule for the low side: the pulse starts once the level is exactly 0.
  if (level == 0) entry.becameLow = t;
}

namespace {

// Compares the time since last with both period limits. Too short a period is a maximum frequency
// violation, too long a one a minimum frequency violation. Only the first of several bad periods
// in a row is reported.
void CheckPeriod(DigitalEngine& engine, TimingCheckEntry& entry, int32_t device, uint32_t t, int32_t node,
                 uint32_t last) {
  // There is no period without an earlier tick, and a second call at the same tick is ignored.
  if (t <= last || last == 0) return;
  const uint32_t p = t - last;
  if (p < entry.minPeriod.ticks) {
    // With a minimum period of 20 and ticks at 100, 115, 130 and 150, the first period of 15 is
    // reported, the second is silent, and the period of 20 arms the report again.
    if (entry.maxFrequencyArmed != 0) {
      DigitalWarning(engine);
      Write(engine, "Maximum frequency violation at t=%g\n", Seconds(engine, t));
      DigitalWarningDevice(engine, device);
      Write(engine, "Minimum period is %g\n", entry.minPeriod.seconds);
      DigitalWarningNode(engine, node, "period", p);
      FinishEntryReport(engine, entry);
    }
    entry.maxFrequencyArmed = 0;
  } else {
    entry.maxFrequencyArmed = 1;
  }
  // A period equal to the maximum is within the limit. ResetEntry puts a very large value here
  // when the entry has no minimum frequency.
  if (p <= entry.maxPeriod.ticks) {
    entry.minFrequencyArmed = 1;
    return;
  }
  if (entry.minFrequencyArmed != 0) {
    DigitalWarning(engine);
    Write(engine, "Minimum frequency violation at t=%g\n", Seconds(engine, t));
    DigitalWarningDevice(engine, device);
    Write(engine, "Maximum period is %g\n", entry.maxPeriod.seconds);
    DigitalWarningNode(engine, node, "period", p);
    FinishEntryReport(engine, entry);
  }
  entry.minFrequencyArmed = 0;
}

}  // namespace

// Keeps one tick for the high and one for the low level and measures each against the last of its
// own kind: high at 100, low at 150 and high at 200 give a period of 100, not 50.
void CheckFreqEntry(DigitalEngine& engine, TimingCheckEntry& entry, const DigitalPrimitiveState& state,
                    int32_t first, int32_t node, int32_t device, int64_t tick) {
  const int32_t n = CheckedPinNode(engine, first, entry.nodePin);
  if (n == 0 || n != node) return;
  int v = StateLevel(engine.Node(n).present);
  // A pin on its way up still counts as low, and one on its way down as high, so a changing pin is
  // booked under the level it is leaving.
  if (v == kDigitalLevelRising) v = 0;
  if (v == kDigitalLevelFalling) v = 3;
  if (v == kLevelX) return;
  const bool condition = ConditionHolds(entry, state);
  // A reference on purpose: the assignment at the end stores the new tick in the entry.
  uint32_t& side = v == 3 ? entry.highSide : entry.lowSide;
  const auto t = static_cast<uint32_t>(tick);
  if (condition) CheckPeriod(engine, entry, device, t, n, side);
  // Has to come after CheckPeriod, which needs the old tick, and is done even if the condition is
  // false, so that the next period starts from this one.
  side = t;
}

// Here the condition is the violation. There is no pin filter and no arming, so each run in which
// the expression is nonzero gives another report.
void CheckGeneralEntry(DigitalEngine& engine, TimingCheckEntry& entry, const DigitalPrimitiveState& state,
                       int32_t device, int64_t tick) {
  if (!ConditionHolds(entry, state)) return;
  DigitalWarning(engine);
  Write(engine, "General violation at t=%g\n", Seconds(engine, tick));
  DigitalWarningDevice(engine, device);
  FinishEntryReport(engine, entry);
}

// Selects the check by the entry's kind; other kinds do nothing. The state has to hold locals and
// change records refreshed for this tick, because the conditions read them, and first is the pool
// index from which the entry's pin numbers count.
void RunTimingCheckEntry(DigitalEngine& engine, TimingCheckEntry& entry, const DigitalPrimitiveState& state,
                         int32_t first, int32_t node, int32_t device, int64_t tick) {
  switch (entry.kind) {
    case kCheckSetupHold: CheckSetupHoldEntry(engine, entry, state, first, node, device, tick); break;
    case kCheckWidth: CheckWidthEntry(engine, entry, state, first, node, device, tick); break;
    case kCheckFrequency: CheckFreqEntry(engine, entry, state, first, node, device, tick); break;
    case kCheckGeneral: CheckGeneralEntry(engine, entry, state, device, tick); break;
    default: break;
  }
}

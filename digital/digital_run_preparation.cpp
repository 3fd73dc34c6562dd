/*
 * Brings the digital engine to its starting point: it fixes the tick length, turns delays in
 * seconds into whole ticks, and writes starting states into the nodes and the output slots of the
 * devices. The tick length must be set before the timing is converted, because the conversion
 * divides by it. The state functions overwrite one another, so the later call wins; a full
 * InitDigitalNodeStates therefore belongs before the functions that set particular nodes or
 * flip-flops. Slots matter as much as nodes, since the resolution of a shared node reads the slots
 * of its other drivers.
 */
#include "digital/digital_run_preparation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "digital/primitive_codes.h"
#include "digital/text_primitive_output.h"
#include "engine/time_event_queue.h"
#include "expr/expr_digital_ops.h"
#include "models/model_type_table.h"

namespace {

// The first parameters of the triplets that are timing-check limits (converted without the
// default factors) of the flip-flop models.
bool IsCheckTriplet(int model_type, size_t first) {
  // `first` is the index of a triplet's first value, so it is a multiple of 3: index 6 means the
  // values 6 to 8. The set differs between the two flip-flop models, and other model types have no
  // such triplets.
  if (model_type == kModelEdgeFlipFlopTiming) {
    return first == 6 || first == 15 || first == 18 || first == 21 || first == 24 || first == 27;
  }
  if (model_type == kModelGatedFlipFlopTiming) {
    return first == 6 || first == 21 || first == 24 || first == 27 || first == 30;
  }
  return false;
}

// A gate driving a D/A interface: the interface's switching times of the gate's level, in
// ticks, come off its delays (never below 0). Level 1 takes them from the minimum, typical and
// maximum delays; levels 2 to 4 only from the minimum ones.
void SubtractInterfaceSwitching(DigitalDevice& device, double tick_unit) {
  const DtoADriving& dtoa = device.dtoa;
  if (!dtoa.drives) return;
  if (device.modelType != kModelGateTiming && device.modelType != kModelTristateGateTiming) return;
  auto ticks_of = [tick_unit](double seconds) {
    // Zero and negative times take nothing off; positive ones are cut to whole ticks.
    return seconds > 0.0 ? static_cast<int64_t>(std::trunc(seconds / tick_unit)) : int64_t{0};
  };
  const int64_t low_high = ticks_of(dtoa.switchLowHigh);
  const int64_t high_low = ticks_of(dtoa.switchHighLow);
  const size_t columns = dtoa.ioLevel == 1 ? 3 : 1;
  // TPLH (minimum, typical, maximum) and TPHL lead the ticks of both gate types.
  for (size_t k = 0; k < columns; ++k) {
    // Level 1 changes entries 0 to 2 and 3 to 5, the other levels entries 0 and 3 only. Entries
    // beyond the end of a shorter tick array are skipped.
    for (const auto& [at, by] : {std::pair{k, low_high}, std::pair{k + 3, high_low}}) {
      if (at >= device.ticks.size()) continue;
      int32_t& tick = device.ticks[at];
      // The difference is formed in 64 bits and then held at 0: a delay of 5 ticks less a
      // switching time of 8 gives 0.
      tick = static_cast<int32_t>(std::max<int64_t>(int64_t{tick} - by, 0));
    }
  }
}

}  // namespace

void SetDigitalTimeResolution(DigitalEngine& engine, double start_time, double stop_time) {
  // A stop time of 1 ms gives ticks of 1 ps; without a positive stop time a tick is 1 ns. The run
  // is 1e9 ticks long, and even twice that, the limit ScheduleOutputChange uses, fits the 32-bit
  // ticks of the queue.
  engine.tickUnit = stop_time > 0.0 ? stop_time / 1e9 : 1e-9;
  engine.origin = start_time;
  engine.tickLimit = 1000000000;
  engine.now = 0;
}

int64_t DigitalTickOf(const DigitalEngine& engine, double time) {
  const double ticks = std::trunc((time - engine.origin) / engine.tickUnit);
  // Times before the origin give tick 0, and so does a NaN, which fails the comparison. Very large
  // counts become INT64_MAX because converting them directly could overflow.
  if (!(ticks > 0.0)) return 0;
  return ticks >= 4e18 ? INT64_MAX : static_cast<int64_t>(ticks);
}

// Works in two passes: first the timing values of the devices, then the extra delay of each output
// from the load on its node. Tick arrays are rebuilt from the timing in seconds, so a repeated
// call does not subtract the interface switching twice.
void ConvertDigitalTimingToTicks(DigitalEngine& engine, const DigitalTimingScale& scale) {
  const DigitalDelayScale delay_scale{scale.minimumFactor, scale.maximumFactor, engine.tickUnit};
  DigitalTables& t = engine.tables;
  for (int32_t d = 1; d <= t.deviceCount; ++d) {
    DigitalDevice& device = engine.Device(d);
    device.ticks.assign(device.timing.size(), 0);
    // The interface models keep a tick array of zeros.
    if (device.modelType == kModelDigitalOutput || device.modelType == kModelDigitalInput) continue;
    // Only whole triplets are converted; one or two values left over at the end stay at 0 ticks.
    for (size_t i = 0; i + 2 < device.timing.size(); i += 3) {
      int ticks[3] = {0, 0, 0};
      const double* v = &device.timing[i];
      if (IsCheckTriplet(device.modelType, i)) {
        DelayTripletToSteps(ticks[0], ticks[1], ticks[2], v[0], v[1], v[2], delay_scale);
      } else {
        DefaultDelayTriplet(ticks[0], ticks[1], ticks[2], v[0], v[1], v[2], delay_scale);
      }
      for (int k = 0; k < 3; ++k) device.ticks[i + static_cast<size_t>(k)] = ticks[k];
    }
    SubtractInterfaceSwitching(device, engine.tickUnit);
  }
  // Extra output delays: the loads of the output and of every reader charged through the drive
  // resistance.
  for (int32_t d = 1; d <= t.deviceCount; ++d) {
    DigitalDevice& device = engine.Device(d);
    for (int i = 1; i <= t.OutputCount(d); ++i) {
      const int32_t n = t.OutputNode(d, i);
      if (n <= 0) continue;
      double load = device.outld;
      const int32_t first = t.readerFirst[static_cast<size_t>(n)];
      for (int32_t r = first; r < first + t.readerCount[static_cast<size_t>(n)]; ++r) {
        const int32_t reader = t.readers[static_cast<size_t>(r)];
        if (reader == 0) continue;
        const int code = engine.Device(reader).code;
        // These primitives add no input load to the node. Other readers add theirs once per entry
        // in the reader list.
        if (code == kPrimitiveLogicExp || code == kPrimitivePinDelay || code == kPrimitiveConstraint) continue;
        load += engine.Device(reader).inld;
      }
      DigitalOutputSlot& slot = t.outputs[static_cast<size_t>(device.outputBase - i)];
      // Charging through a resistance reaches half of the swing after R * C * ln 2. A load of 10
      // pF with 100 ohms gives about 0.693 ns, which is 693 ticks of 1 ps. ScheduleOutputChange
      // adds the result to delayed changes.
      slot.extraFall = static_cast<int32_t>(std::trunc(load * device.drvl * std::log(2.0) / engine.tickUnit));
      slot.extraRise = static_cast<int32_t>(std::trunc(load * device.drvh * std::log(2.0) / engine.tickUnit));
    }
  }
  ConvertTextPrimitiveTimes(engine, delay_scale);
}

void InitDigitalNodeStates(DigitalEngine& engine, bool full) {
  DigitalTables& t = engine.tables;
  if (full) {
    for (int32_t d = 1; d <= t.deviceCount; ++d) {
      DigitalDevice& device = engine.Device(d);
      DigitalState initial = kStrongUnknown;
      switch (device.code) {
        case kPrimitivePullDown: case kPrimitivePlor: case kPrimitivePlxor: case kPrimitivePlnand:
        case kPrimitivePlorc: case kPrimitivePlxorc: case kPrimitivePlnandc:
          initial = MakeState(0, device.low);
          break;
        case kPrimitivePullUp: case kPrimitivePland: case kPrimitivePlnor: case kPrimitivePlnxor:
        case kPrimitivePlandc: case kPrimitivePlnorc: case kPrimitivePlnxorc:
          initial = MakeState(3, device.high);
          break;
        default:
          break;
      }
      // A node with several drivers ends up with the starting value of the highest-numbered one;
      // strengths are weighed only when ResolveDigitalNode runs.
      for (int i = 1; i <= t.OutputCount(d); ++i) {
        const int32_t n = t.OutputNode(d, i);
        DigitalOutputSlot& slot = t.outputs[static_cast<size_t>(device.outputBase - i)];
        slot.present = slot.scheduled = initial;
        slot.lastTick = 0;
        if (n <= 0) continue;
        engine.Node(n).present = engine.Node(n).next = initial;
      }
    }
  }
  // The global nodes come after the device loop so that a device's starting value cannot replace
  // their fixed levels. They are forced without `full` too.
  if (t.hiNode > 0) engine.Node(t.hiNode).next = engine.Node(t.hiNode).previous = engine.Node(t.hiNode).present = kStrongOne;
  if (t.loNode > 0) engine.Node(t.loNode).next = engine.Node(t.loNode).present = kStrongZero;
  if (t.xNode > 0) engine.Node(t.xNode).next = engine.Node(t.xNode).present = kStrongUnknown;
}

void ApplyInitialNodeStates(DigitalEngine& engine, std::span<const DigitalInitialState> states) {
  for (const DigitalInitialState& entry : states) {
    if (entry.node <= 0 || entry.node > engine.tables.nodeCount) continue;
    // Three bits of the level are kept. Only the node states are written here; the output slots of
    // the node's drivers keep their values.
    const DigitalState state = MakeState(entry.level & 7, kFullStrength);
    DigitalNodeState& n = engine.Node(entry.node);
    n.previous = n.present = n.next = state;
  }
}

void ApplyTimeZeroDigitalEvents(DigitalEngine& engine) {
  if (engine.queue == nullptr) return;
  // The queue is in tick order, so the walk can stop at the first later tick. The events stay
  // queued, and of several on one node the last decides.
  for (const TimeEvent* e = engine.queue->First(); e != nullptr && e->tick == 0; e = e->next) {
    if (e->digital == 0 || e->node <= 0 || e->node > engine.tables.nodeCount) continue;
    // Setting all the strength bits gives full strength, whatever strength the event carried.
    const DigitalState state = static_cast<DigitalState>(e->newState | kStrengthMask);
    DigitalNodeState& n = engine.Node(e->node);
    n.previous = n.present = n.next = state;
    // Passing `initial` as true lets a pull device take the value as well.
    if (e->driver > 0) SetOutputValues(engine, e->driver, e->node, state, true);
  }
}

void InitFlipFlopStates(DigitalEngine& engine, bool full, int diginitstate) {
  DigitalTables& t = engine.tables;
  for (FlipFlopRecord& record : t.flipFlops) {
    const int32_t d = record.device;
    // Everything in the record but its device number returns to the defaults, with or without
    // `full`.
    record = FlipFlopRecord{.device = d};
    if (!full) continue;
    const DigitalDevice& device = engine.Device(d);
    const int q_level = diginitstate == 0 ? 0 : diginitstate == 1 ? 3 : kLevelX;
    const int qb_level = DigitalInvertLevel[static_cast<size_t>(q_level)];
    // The two outputs take opposite strengths. With low 30, high 40 and state 0, Q is level 0 at
    // strength 30 and QB is level 3, a one, at strength 40.
    const DigitalState q = MakeState(q_level, diginitstate == 0 ? device.low : device.high);
    const DigitalState qb = MakeState(qb_level, diginitstate == 0 ? device.high : device.low);
    const int32_t q_node = t.OutputNode(d, 1);
    const int32_t qb_node = t.OutputNode(d, 2);
    for (auto [node, state] : {std::pair{q_node, q}, std::pair{qb_node, qb}}) {
      if (node <= 0) continue;
      DigitalNodeState& n = engine.Node(node);
      n.previous = n.next = n.present = state;
      SetOutputValues(engine, d, node, state, true);
    }
  }
}

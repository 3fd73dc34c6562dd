/*
 * Drives the digital engine through an analysis and mirrors its present node states into shown_.
 * Build lays out the tables, a prepare call attaches the queue and loads stimuli and starting
 * states, and then settling, interface levels and ADC readings move the engine on until
 * AcceptPoint or RejectPoint closes the point. The methods work on the shared engine_, and shown_
 * follows through ShowStates or, for single writes, SetNodeStateOf. Build drops the queue pointer,
 * so a prepare call must come again after it: until then FlipSwitch returns 1 and times are not
 * converted to ticks.
 */
#include "digital/digital_simulation.h"

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "digital/adc_conversion.h"
#include "digital/primitive_codes.h"
#include "digital/text_primitive_output.h"
#include "engine/time_event_queue.h"

int DigitalSimulation::Build(int32_t node_count, const std::vector<DigitalDeviceSpec>& devices,
                             const DigitalBuildSettings& settings) {
  settings_ = settings;
  engine_.queue = nullptr;
  engine_.options = settings.run;
  engine_.eventLog.clear();
  engine_.stateLog.clear();
  engine_.changeList.clear();
  engine_.changeListAt.clear();
  engine_.stateLogAt.clear();
  const int result = BuildDigitalRunTables(engine_.tables, node_count, devices, settings.strengths);
  // These four must be set after the table build, which replaces the whole table object and would
  // reset them.
  engine_.tables.hiNode = settings.hiNode;
  engine_.tables.loNode = settings.loNode;
  engine_.tables.xNode = settings.xNode;
  engine_.tables.nodeNames = settings.nodeNames;
  // nodeCount may exceed the node_count argument, because each CONSTRAINT adds a private node: 10
  // nodes and 2 constraints give 12 nodes and 14 entries. Assigning just on a size change leaves
  // the buffer where it is, so pointers from NodeState survive a rebuild of equal size.
  const auto shown_size = static_cast<size_t>(engine_.tables.nodeCount) + 2;
  if (shown_.size() != shown_size) shown_.assign(shown_size, 0);
  ShowStates(true);
  return result;
}

const uint16_t* DigitalSimulation::NodeState(int node) const {
  if (node < 1 || node > engine_.tables.nodeCount) return nullptr;
  return &shown_[static_cast<size_t>(node)];
}

int DigitalSimulation::PrepareRun(TimeEventQueue& queue, double start_time, double stop_time, bool full) {
  return Prepare(queue, start_time, stop_time, full, false);
}

int DigitalSimulation::PrepareOperatingPoints(TimeEventQueue& queue) { return Prepare(queue, 0.0, 0.0, true, true); }

// Resets the logs, warnings and node states, then fills the queue. The tick resolution is set
// before the device timing is converted, since the conversion to ticks depends on it. A stimulus
// that fails to expand ends the preparation at once, with the later steps not done and shown_ not
// refreshed.
int DigitalSimulation::Prepare(TimeEventQueue& queue, double start_time, double stop_time, bool full,
                               bool first_values_only) {
  engine_.queue = &queue;
  engine_.eventLog.clear();
  engine_.stateLog.clear();
  ClearChangeList(engine_);
  SetDigitalTimeResolution(engine_, start_time, stop_time);
  engine_.warningCount = 0;
  engine_.warnings.clear();
  ConvertDigitalTimingToTicks(engine_, settings_.scale);
  InitDigitalNodeStates(engine_, full);
  InitFlipFlopStates(engine_, full, settings_.initialState);
  ResetAdcDevices(engine_);
  for (StimulusGenerator& stimulus : stimuli_) {
    if (const int result = ExpandStimulus(engine_, stimulus, stop_time, first_values_only); result != kOk) return result;
  }
  // A transient run starts from the circuit's initial states; the operating points of the other
  // analyses take them in their loads.
  if (!first_values_only) ApplyInitialNodeStates(engine_, initialStates_);
  ApplyTimeZeroDigitalEvents(engine_);
  ShowStates(true);
  return kOk;
}

// The operating point flag and phase hold just for the settle and are put back even when it fails,
// as the result is returned last. The settled states are then committed and saved as the snapshot
// from which the time loop starts, with the accepted point count back at zero.
int DigitalSimulation::SettleOperatingPoint() {
  engine_.operatingPoint = true;
  engine_.phase = kDigitalPhaseOther;
  const int result = DigitalOperatingPointSettle(engine_);
  engine_.operatingPoint = false;
  engine_.phase = kDigitalPhaseTimeLoop;
  engine_.acceptedPoints = 0;
  ResetPinDelayPrimitives(engine_);
  ResetConstraintPrimitives(engine_);
  CommitDigitalChanges(engine_);
  SaveDigitalSnapshot(engine_);
  ShowStates(true);
  return result;
}

int DigitalSimulation::SettleTick(uint32_t tick) {
  engine_.now = tick;
  const int result = DigitalSettle(engine_, tick);
  ShowStates(false);
  return result;
}

void DigitalSimulation::AcceptPoint() {
  CommitDigitalChanges(engine_);
  AcceptTextPrimitiveHistories(engine_);
  ++engine_.acceptedPoints;
}

// Convert requests raised during the rejected point are dropped with it. The full refresh at the
// end does not depend on which nodes the state log still names after the undo.
void DigitalSimulation::RejectPoint() {
  UndoDigitalChanges(engine_);
  ClearAdcConvertRequests(engine_);
  CommitDigitalChanges(engine_);
  ShowStates(true);
}

// An array value other than kNextStates or kPreviousStates selects the present states. A node out
// of range reads as 0.
uint16_t DigitalSimulation::NodeStateOf(int array, int node) const {
  if (node < 1 || node > engine_.tables.nodeCount) return 0;
  const DigitalNodeState& entry = engine_.tables.nodes[static_cast<size_t>(node)];
  const DigitalState value = array == kNextStates       ? entry.next
                             : array == kPreviousStates ? entry.previous
                                                        : entry.present;
  return static_cast<uint16_t>(value);
}

// Writes the working state together with its saved copy, so that the snapshot agrees with the new
// value. A present state also goes straight to shown_, since nothing is logged here for ShowStates
// to find.
void DigitalSimulation::SetNodeStateOf(int array, int node, uint16_t state) {
  if (node < 1 || node > engine_.tables.nodeCount) return;
  DigitalNodeState& entry = engine_.Node(node);
  const auto value = static_cast<DigitalState>(state);
  if (array == kNextStates) {
    entry.next = entry.savedNext = value;
  } else if (array == kPreviousStates) {
    entry.previous = entry.savedPrevious = value;
  } else {
    entry.present = entry.savedPresent = entry.display = value;
    if (static_cast<size_t>(node) < shown_.size()) shown_[static_cast<size_t>(node)] = state;
  }
}

int DigitalSimulation::ApplyInterfaceLevels(std::span<const InterfaceLevel> levels, double time,
                                            bool operating_point) {
  if (levels.empty()) return kOk;
  DigitalTables& t = engine_.tables;
  if (operating_point) {
    for (const InterfaceLevel& entry : levels) {
      if (entry.node < 1 || entry.node > t.nodeCount) continue;
      DigitalNodeState& n = engine_.Node(entry.node);
      // At an operating point the level replaces all three states, so no edge is left between
      // them, and no device is evaluated here. Level 3 at strength 63 gives 504 + 3 = 507, the
      // strong one.
      n.present = n.next = n.previous = MakeState(entry.level, kFullStrength);
    }
    ShowStates(true);
    return kOk;
  }
  // Without a queue the time cannot be converted, and the engine's current tick stands.
  const int64_t tick = engine_.queue != nullptr ? static_cast<int64_t>(engine_.queue->base.TickOf(time)) : engine_.now;
  engine_.now = tick;
  ClearChangeList(engine_);
  if (engine_.changeListAt.size() < t.nodes.size()) engine_.changeListAt.resize(t.nodes.size(), 0);
  if (engine_.stateLogAt.size() < t.nodes.size()) engine_.stateLogAt.resize(t.nodes.size(), 0);
  for (const InterfaceLevel& entry : levels) {
    if (entry.node < 1 || entry.node > t.nodeCount) continue;
    DigitalNodeState& n = engine_.Node(entry.node);
    const DigitalState state = MakeState(entry.level, kFullStrength);
    // Logged like a settle's change, so that the shown state follows.
    engine_.stateLog.push_back({entry.node, 0, state, n.present, n.next, tick});
    // Both index arrays hold positions plus one, taken after the push, which leaves 0 to mean that
    // the node is not listed.
    engine_.stateLogAt[static_cast<size_t>(entry.node)] = engine_.stateLog.size();
    // The previous state keeps the old value until the evaluation below has returned. The log
    // entry above had to be made first, as it records the states being overwritten.
    n.present = n.next = state;
    size_t& listed_at = engine_.changeListAt[static_cast<size_t>(entry.node)];
    // A node given twice in levels is logged twice but listed once, and its last level wins.
    if (listed_at == 0) {
      engine_.changeList.push_back(entry.node);
      listed_at = engine_.changeList.size();
    }
  }
  const int result = EvaluateChangedNodes(engine_, tick);
  for (const int32_t node : engine_.changeList) {
    if (node > 0) engine_.Node(node).previous = engine_.Node(node).present;
  }
  ShowStates(false);
  return result;
}

int DigitalSimulation::ConvertAdcs(std::span<const AdcReading> readings, double time, bool operating_point) {
  if (readings.empty()) return kOk;
  const int32_t devices = engine_.tables.deviceCount;
  if (operating_point) {
    for (const AdcReading& reading : readings) {
      if (reading.device >= 1 && reading.device <= devices) SetAdcOperatingPointStates(engine_, reading.device);
    }
    ShowStates(true);
    return kOk;
  }
  engine_.now = engine_.queue != nullptr ? static_cast<int64_t>(engine_.queue->base.TickOf(time)) : engine_.now;
  for (const AdcReading& reading : readings) {
    if (reading.device < 1 || reading.device > devices) continue;
    // The first failing conversion ends the loop; readings before it have already been converted.
    if (const int result = ConvertAdc(engine_, reading.device, reading.input, reading.range); result != kOk) return result;
  }
  return kOk;
}

// Returns 1 when nothing can be scheduled: no queue, no matching part, a tick at or past the final
// tick or beyond the tick limit, or no output node. The first matching part decides.
int DigitalSimulation::FlipSwitch(std::string_view part_name, bool high, double time) {
  DigitalTables& t = engine_.tables;
  if (engine_.queue == nullptr) return 1;
  for (int32_t d = 1; d <= t.deviceCount; ++d) {
    const DigitalDevice& device = engine_.Device(d);
    // A switch is built as a one-bit stimulus of its part's name.
    if (device.code != kPrimitiveStim || !EqualsNoCase(device.name, part_name) || t.OutputCount(d) < 1) continue;
    const uint32_t tick = engine_.queue->base.TickOf(time);
    if (tick >= engine_.queue->base.finalTick || static_cast<int64_t>(tick) > engine_.tickLimit) return 1;
    const int32_t node = t.OutputNode(d, 1);
    if (node <= 0) return 1;
    const int level = high ? 3 : 0;  // the levels of "1" and "0"
    // The strength comes from the device's side for that level: high with strength 63 gives 507,
    // low with strength 63 gives 504.
    const DigitalState state = MakeState(level, high ? device.high : device.low);
    return engine_.queue->ScheduleTimeEvent(tick, device.low, device.high, true, node, d, state);
  }
  return 1;
}

void DigitalSimulation::AddWarning(const std::string& block) {
  engine_.warnings += block;
  ++engine_.warningCount;
}

// Hands over the collected text and leaves it empty, but keeps warningCount, which goes back to
// zero in Prepare.
std::string DigitalSimulation::TakeWarnings() {
  std::string text;
  text.swap(engine_.warnings);
  return text;
}

void DigitalSimulation::ShowStates(bool all) {
  const DigitalTables& t = engine_.tables;
  if (all) {
    for (int32_t n = 1; n <= t.nodeCount && static_cast<size_t>(n) < shown_.size(); ++n) {
      shown_[static_cast<size_t>(n)] = static_cast<uint16_t>(t.nodes[static_cast<size_t>(n)].present);
    }
    return;
  }
  for (const DigitalStateLogEntry& entry : engine_.stateLog) {
    const auto n = static_cast<size_t>(entry.node);
    // The state is read from the node table rather than the log entry, so a node logged several
    // times shows its final value. The bounds also drop node 0 and negative numbers, which become
    // huge as size_t.
    if (n > 0 && n < shown_.size()) shown_[n] = static_cast<uint16_t>(t.nodes[n].present);
  }
}

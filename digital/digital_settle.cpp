// The event settle of one digital tick, the scheduling of delayed changes, and the undo of the
// changes of a rejected analog step.
#include <algorithm>
#include <cstdlib>

#include "core/error_codes.h"
#include "digital/adc_conversion.h"
#include "digital/digital_delays.h"
#include "digital/digital_engine.h"
#include "digital/flip_flops.h"
#include "digital/primitive_codes.h"
#include "digital/primitive_output.h"
#include "digital/text_primitive_output.h"
#include "engine/time_event_queue.h"
#include "models/model_type_table.h"

namespace {

// A value whose transition contradicts the pending state of the node becomes X without
// strength: R while the node is going to F, 1 or X; F while it is going to 0, R or X.
DigitalState AdjustForPendingState(DigitalState value, DigitalState next) {
  // The pending state decides whether a transition still makes sense: R on a node already heading
  // for 1 becomes X. That X has no strength bits, which the strength tests in CancelInertially
  // depend on. Other values keep their low nine bits.
  const int level = StateLevel(value);
  const int pending = StateLevel(next);
  if (level == kDigitalLevelRising && (pending == kDigitalLevelFalling || pending == 3 || pending == kLevelX)) {
    return kLevelX;
  }
  if (level == kDigitalLevelFalling && (pending == 0 || pending == kDigitalLevelRising || pending == kLevelX)) {
    return kLevelX;
  }
  return static_cast<DigitalState>(value & 0x1FF);
}

// Devices without a timing model count as gates, so they are evaluated through
// EvaluatePrimitiveOutput too.
bool IsGateLikeModel(int model_type) {
  return model_type == kModelGateTiming || model_type == kModelTristateGateTiming ||
         model_type == kModelDelayLineTiming || model_type == kModelProgrammableLogicTiming ||
         model_type == kNoModelType;
}

// Takes the node's next and previous states and the device's strengths as they are now, so it must
// be called before the change it records is made.
void LogEvent(DigitalEngine& engine, int16_t kind, int64_t tick, int32_t node, int32_t device, DigitalState state) {
  const DigitalNodeState& n = engine.Node(node);
  const DigitalDevice& d = engine.Device(device);
  engine.eventLog.push_back({tick, node, device, kind, state, n.next, n.previous, d.low, d.high});
}

// The tick of the first queued change of node by device, or 0.
int64_t FirstQueuedTick(const DigitalEngine& engine, int32_t node, int32_t device) {
  // The queue is ordered by tick, so the first match is the earliest. Callers store the result as
  // the output's last event tick, where 0 means that nothing is pending.
  for (const TimeEvent* e = engine.queue->First(); e != nullptr; e = e->next) {
    if (e->digital != 0 && e->node == node && e->driver == device) return e->tick;
  }
  return 0;
}

// Cancels the pending changes of an output when inertial cancellation is on and a new value
// arrives before the last scheduled change has fired. Returns the value to schedule.
DigitalState CancelInertially(DigitalEngine& engine, int32_t node, int32_t device, DigitalState value,
                              int64_t tick) {
  DigitalNodeState& n = engine.Node(node);
  DigitalDevice& d = engine.Device(device);
  const bool worst = d.delayMode == kDelayWorstCase;
  // A value equal to the pending one cancels nothing, except that in worst-case mode an X always
  // goes on to the tests below.
  if (!(engine.outputChanged || (worst && StateLevel(value) == kLevelX))) return value;
  // At or after the tick of the last scheduled change there is nothing left to cancel.
  if (!(tick < OutputLastEventTick(engine, device, node))) return value;
  // An X does not remove pending changes. It turns the earliest one into X at its own tick and
  // strength, so the uncertainty begins where the output could first have moved.
  if (StateLevel(value) == kLevelX) {
    for (TimeEvent* e = engine.queue->MutableFirst(); e != nullptr; e = e->next) {
      if (e->digital != 0 && e->node == node && e->driver == device) {
        e->newState = (e->newState & kStrengthMask) | kLevelX;
        n.next = static_cast<DigitalState>(e->newState);
        SetOutputValues(engine, device, node, n.next, false);
        break;
      }
    }
    return value;
  }
  // On a shared node the node's states mix several drivers, so the comparison uses this output's
  // own values instead.
  const DigitalState p = engine.sharedNode ? OutputPresentValue(engine, device, node) : n.present;
  const DigitalState s = engine.sharedNode ? OutputScheduledValue(engine, device, node) : n.next;
  const int level = StateLevel(value);
  const bool glitch = !worst && ((level == kDigitalLevelFalling && StateLevel(p) != 3) ||
                                 (level == kDigitalLevelRising && StateLevel(p) == 0));
  // Typical case: the output is 0, a change to 1 is queued for tick 50, and a 0 with strength
  // arrives at tick 20. The final levels differ, so the queued 1 is dropped and the short pulse
  // never appears.
  const bool cancel = StateLevel(p) == kLevelX ||
                      (DigitalFinalLevel(static_cast<uint16_t>(value)) != DigitalFinalLevel(static_cast<uint16_t>(s)) &&
                       StateStrength(value) != 0) ||
                      glitch || (StateStrength(value) == 0 && StateStrength(p) == 0);
  if (!cancel) return value;
  // The pending changes are about to go, so the node is heading for its present state again. The
  // value is then checked once more against that state instead of the cancelled one.
  n.next = n.present;
  value = AdjustForPendingState(value, n.next);
  if (engine.sharedNode) SetOutputScheduledValue(engine, device, node, p);
  // Remove the pending changes; when the new level is the present one, the first later change
  // back to the present state stays queued.
  const bool keep_return = StateLevel(value) == StateLevel(p);
  const TimeEvent* kept = nullptr;
  for (TimeEvent* e = engine.queue->MutableFirst(); e != nullptr;) {
    // The successor is read first because Remove takes e out of the queue.
    TimeEvent* following = e->next;
    if (e->digital != 0 && e->node == node && e->driver == device) {
      if (keep_return && e->newState == n.present) {
        kept = e;
        break;
      }
      // A cancelled change is logged like an applied one, with its own tick and strengths, so that
      // UndoDigitalChanges queues it again if the step is rejected.
      engine.eventLog.push_back({e->tick, node, device, kEventApplied, static_cast<DigitalState>(e->newState),
                                 n.next, n.previous, e->attribute1, e->attribute2});
      engine.queue->Remove(e);
    }
    e = following;
  }
  // If a change back to the present state was kept, the pending state and the last event tick
  // follow it. Otherwise nothing is pending any more and the tick returns to 0.
  if (kept != nullptr) {
    n.next = static_cast<DigitalState>(kept->newState);
    SetOutputScheduledValue(engine, device, node, n.next);
    SetOutputLastEventTick(engine, device, node, kept->tick);
  } else {
    n.next = n.present;
    SetOutputLastEventTick(engine, device, node, 0);
  }
  return value;
}

}  // namespace

// Either applies a change at once or queues it. Callers must have set `settleDone` correctly:
// while it is false, an immediate change reaches only the present state and a delayed one is not
// queued at all.
int ScheduleOutputChange(DigitalEngine& engine, int64_t tick, int low, int high, int32_t node, int32_t device,
                         DigitalState value) {
  // The load delay is added only to changes that already lie in the future, so zero-delay devices
  // stay without delay. At now = 100, a rise due at 110 with extraRise 3 moves to 113.
  if (tick > engine.now && !engine.pathQuery) {
    const DigitalOutputSlot* slot = FindOutputSlot(engine, device, node);
    if (slot != nullptr) tick += FinalLevelNonzero(value) ? slot->extraRise : slot->extraFall;
  }
  // A path query changes no node and queues nothing.
  if (engine.pathQuery) return kOk;
  DigitalNodeState& n = engine.Node(node);
  if (tick <= engine.now && engine.phase == kDigitalPhaseTimeLoop) {
    // Saved before the resolution, which overwrites the present state and the device's strengths;
    // the undo needs the old ones.
    const DigitalEventLogEntry before{tick, node, device, kEventImmediate, n.present, n.next, n.previous,
                                      engine.Device(device).low, engine.Device(device).high};
    ResolveDigitalNode(engine, low, high, node, device, value, tick);
    // During the settle passes `next` keeps its old value. DigitalSettle later compares it with
    // the present state to find the nodes that really changed.
    if (engine.settleDone) {
      engine.eventLog.push_back(before);
      n.next = value;
      SetOutputScheduledValue(engine, device, node, value);
    }
    return kOk;
  }
  if (engine.settleDone && (value != n.next || engine.outputChanged)) {
    if (tick > engine.tickLimit * 2) return kOk;  // beyond the end of the run
    // Logged before `next` is overwritten, with the present state as the state to return to.
    LogEvent(engine, kEventScheduled, tick, node, device, n.present);
    const int rc = engine.queue->ScheduleTimeEvent(static_cast<uint32_t>(tick), static_cast<uint8_t>(low),
                                                   static_cast<uint8_t>(high), true, node, device, value);
    if (rc != kOk) return rc;
    n.next = value;
    SetOutputScheduledValue(engine, device, node, value);
    SetOutputLastEventTick(engine, device, node, tick);
  }
  return kOk;
}

// Evaluates the outputs of one device after a change on one of its inputs. At the operating point
// the results go straight to the nodes; in the time loop they are checked against pending changes
// and handed to ScheduleDelayedChange with their delay variant.
int EvaluateDigitalDevice(DigitalEngine& engine, int32_t node, int32_t device, int64_t tick) {
  (void)node;
  DigitalTables& t = engine.tables;
  DigitalDevice& d = engine.Device(device);
  // An ADC only notes its convert edge: the analog run converts at the point it accepts.
  if (d.modelType == kModelAdcTiming) {
    NoteAdcConvertEdge(engine, device);
    return kOk;
  }
  const int c = t.OutputCount(device);
  int first_variant = kVariantNoChange;
  for (int i = 1; i <= c; ++i) {
    // A pin-delay primitive numbers its outputs in pin order.
    const int32_t out = d.code == kPrimitivePinDelay ? PinDelayOutputNode(engine, device, i - 1) : t.OutputNode(device, i);
    if (out <= 0) continue;
    // These two fields pass the output being worked on to the functions called from here;
    // CancelInertially reads sharedNode.
    engine.sharedNode = t.driverCount[static_cast<size_t>(out)] > 1;
    engine.currentOutput = i;
    int low = d.buildLow, high = d.buildHigh;
    int variant = kVariantOperatingPoint;
    DigitalState value = 0;
    if (IsGateLikeModel(d.modelType)) {
      value = EvaluatePrimitiveOutput(engine, d.modelType, node, device, d.code, i - 1, c, tick, low, high);
    } else if (IsFlipFlopModelType(d.modelType)) {
      if (i == 1) {
        value = EvaluateFlipFlop(engine, node, device, 1, variant, tick, low, high);
        first_variant = variant;
      } else {
        value = EvaluateFlipFlop(engine, node, device, 2, variant, tick, low, high);
        // The second output takes the variant found for the first, so both follow the same cause
        // of change. Output 1 must therefore be evaluated first.
        variant = first_variant;
      }
    } else {
      continue;  // converters and memories schedule nothing here
    }
    if (engine.operatingPoint) {
      ResolveDigitalNode(engine, low, high, out, device, value, tick);
      if (variant != kVariantNoChange) engine.Node(out).next = value;
      if (d.code == kPrimitiveConstraint) break;
      continue;
    }
    if (variant == kVariantNoChange) continue;
    DigitalNodeState& n = engine.Node(out);
    value = AdjustForPendingState(value, n.next);
    // On a shared node another driver may have set `next`, so the output counts as unchanged only
    // if both its own scheduled value and the node's next state equal the new value.
    if (engine.sharedNode) {
      engine.outputChanged = !(OutputScheduledValue(engine, device, out) == value && n.next == value);
    } else {
      engine.outputChanged = value != n.next;
    }
    // Nothing is queued during the settle passes, so cancellation waits until they are done. Delay
    // lines are left out: they pass short pulses on.
    if (engine.options.inertialCancellation && engine.settleDone && d.modelType != kModelDelayLineTiming) {
      value = CancelInertially(engine, out, device, value, tick);
    }
    // Only skipped once settled. During the passes `next` may lag behind: with next 0 and present
    // already 1, a new 0 equals `next` but must still bring the present state back.
    if (engine.settleDone && !engine.outputChanged) continue;
    const int rc = ScheduleDelayedChange(engine, tick, low, high, out, device, value, variant);
    if (rc != kOk) return rc;
    if (d.code == kPrimitiveConstraint) break;
  }
  return kOk;
}

int EvaluateChangedNodes(DigitalEngine& engine, int64_t tick) {
  DigitalTables& t = engine.tables;
  // A ring of zero-delay devices appends its nodes again and again within one walk; past ITL1
  // changes of every node the tick is taken as not settling.
  const size_t limit = static_cast<size_t>(std::max(engine.options.itl1, 1)) * static_cast<size_t>(t.nodeCount + 1) +
                       engine.changeList.size();
  // The list grows while it is walked, since evaluated devices append the nodes they change. The
  // index is an engine field because ResolveDigitalNode uses it to decide whether a node must be
  // appended again. With ITL1 100, 9 nodes and 5 entries at the start, the limit is 100 * 10 + 5 =
  // 1005 entries.
  for (engine.evaluating = 0; engine.evaluating < engine.changeList.size(); ++engine.evaluating) {
    if (engine.changeList.size() > limit) return kErrorFailedToConverge;
    const int32_t n = engine.changeList[engine.evaluating];
    // Entries of 0 were struck out by DigitalSettle.
    if (n <= 0) continue;
    const int32_t first = t.readerFirst[static_cast<size_t>(n)];
    const int32_t count = t.readerCount[static_cast<size_t>(n)];
    for (int32_t r = first; r < first + count; ++r) {
      const int32_t reader = t.readers[static_cast<size_t>(r)];
      if (reader == 0) continue;
      const int rc = EvaluateDigitalDevice(engine, n, reader, tick);
      if (rc != kOk) return rc;
    }
  }
  return kOk;
}

int EvaluateAllDigitalDevices(DigitalEngine& engine) {
  DigitalTables& t = engine.tables;
  // Reaches the devices through the nodes they read, so one with three inputs is evaluated three
  // times in a pass, and one that reads no node is not evaluated here.
  for (int32_t n = 1; n <= t.nodeCount; ++n) {
    const int32_t first = t.readerFirst[static_cast<size_t>(n)];
    const int32_t count = t.readerCount[static_cast<size_t>(n)];
    for (int32_t r = first; r < first + count; ++r) {
      const int32_t reader = t.readers[static_cast<size_t>(r)];
      if (reader == 0) continue;
      const int rc = EvaluateDigitalDevice(engine, n, reader, 0);
      if (rc != kOk) return rc;
    }
  }
  return kOk;
}

void ClearChangeList(DigitalEngine& engine) {
  // The stored positions must be reset while the list still names its nodes. A stale position
  // would make ResolveDigitalNode take a node as listed and leave its readers unevaluated.
  for (const int32_t n : engine.changeList) {
    if (n > 0 && static_cast<size_t>(n) < engine.changeListAt.size()) engine.changeListAt[static_cast<size_t>(n)] = 0;
  }
  engine.changeList.clear();
  engine.evaluating = 0;
}

// Works in two rounds. The first applies the queued changes of the tick and repeats zero-delay
// evaluation until no node moves. The second takes those events off the queue and evaluates the
// changed nodes once more with `settleDone` set, which is when delayed changes are queued and
// immediate ones logged.
int DigitalSettle(DigitalEngine& engine, int64_t tick) {
  ClearChangeList(engine);
  for (const TimeEvent* e = engine.queue->First(); e != nullptr && e->tick == tick; e = e->next) {
    if (e->node > 0) {
      ResolveDigitalNode(engine, e->attribute1, e->attribute2, e->node, e->driver,
                         static_cast<DigitalState>(e->newState), tick);
    }
  }
  // Entries before this index come from queued events and stay in the list whatever the passes do.
  const size_t from_queue = engine.changeList.size();
  engine.settleDone = false;
  int passes = 0;
  do {
    engine.settled = true;
    // With ITL1 10, ten passes are allowed and the eleventh fails. `settleDone` is set again on
    // the error exits too, so that later scheduling is not suppressed.
    if (++passes > engine.options.itl1) {
      engine.settleDone = true;
      return kErrorFailedToConverge;
    }
    const int rc = EvaluateChangedNodes(engine, tick);
    if (rc != kOk) {
      engine.settleDone = true;
      return rc;
    }
  } while (!engine.settled);
  engine.settleDone = true;
  for (size_t at = from_queue; at < engine.changeList.size(); ++at) {
    const int32_t n = engine.changeList[at];
    // A node that changed and came back to its pending state did not really move, so its readers
    // need no second evaluation. Its stored position is cleared only if it points at this entry,
    // which is why the test is against at + 1.
    if (n > 0 && engine.Node(n).next == engine.Node(n).present) {
      engine.changeList[at] = 0;
      if (engine.changeListAt[static_cast<size_t>(n)] == at + 1) engine.changeListAt[static_cast<size_t>(n)] = 0;
    }
  }
  while (engine.queue->First() != nullptr && engine.queue->First()->tick == tick) {
    const TimeEvent* e = engine.queue->First();
    if (e->node > 0) {
      // Resolved again because the passes may have changed the node since the first round.
      ResolveDigitalNode(engine, e->attribute1, e->attribute2, e->node, e->driver,
                         static_cast<DigitalState>(e->newState), tick);
    }
    const DigitalNodeState& n = engine.Node(e->node > 0 ? e->node : 0);
    // The log entry must be written before Remove, since e belongs to the queue. It lets the undo
    // put the event back.
    engine.eventLog.push_back({tick, e->node, e->driver, kEventApplied, static_cast<DigitalState>(e->newState), n.next,
                               n.previous, e->attribute1, e->attribute2});
    engine.queue->Remove(engine.queue->MutableFirst());
  }
  const int rc = EvaluateChangedNodes(engine, tick);
  // `previous` keeps the state from before this tick through the whole walk, and moves up to the
  // present state only afterwards, even when the walk failed.
  for (const int32_t n : engine.changeList) {
    if (n > 0) engine.Node(n).previous = engine.Node(n).present;
  }
  return rc;
}

int DigitalOperatingPointSettle(DigitalEngine& engine) {
  int passes = 0;
  do {
    engine.settled = true;
    // At most ITL1 passes are made; a limit of 0 fails at once.
    if (passes++ >= engine.options.itl1) return kErrorFailedToConverge;
    const int rc = EvaluateAllDigitalDevices(engine);
    if (rc != kOk) return rc;
  } while (!engine.settled);
  // With the three states equal, the time loop starts without pending changes or apparent edges.
  for (int32_t n = 1; n <= engine.tables.nodeCount; ++n) {
    DigitalNodeState& node = engine.Node(n);
    node.previous = node.present;
    node.next = node.present;
  }
  return kOk;
}

// Takes the logged changes back, from the newest to the oldest, so that a node changed several
// times ends with its earliest saved state. The event log restores the queue and the pending
// states, then the state log restores the present states. The logs themselves are not emptied
// here.
void UndoDigitalChanges(DigitalEngine& engine) {
  auto refresh_last_tick = [&](int32_t node, int32_t device) {
    // The last event tick is worked out anew from the queue, because removing or returning an
    // event changes what is pending.
    if (node > 0 && device > 0) SetOutputLastEventTick(engine, device, node, FirstQueuedTick(engine, node, device));
  };
  for (auto it = engine.eventLog.rbegin(); it != engine.eventLog.rend(); ++it) {
    const DigitalEventLogEntry& e = *it;
    DigitalNodeState& n = engine.Node(e.node > 0 ? e.node : 0);
    switch (e.kind) {
      case kEventScheduled: {
        n.present = e.state;
        n.next = e.nextBefore;
        n.previous = e.previousBefore;
        // The change may have snapped onto a neighbouring event of the queue.
        constexpr int64_t window = kTickMergeWindow;
        // An exact tick match could miss such an event, so the first one of the same node and
        // device within the window on either side is removed.
        for (TimeEvent* q = engine.queue->MutableFirst(); q != nullptr; q = q->next) {
          const int64_t distance = static_cast<int64_t>(q->tick) - e.tick;
          if (q->digital != 0 && q->node == e.node && q->driver == e.device && distance >= -window &&
              distance <= window) {
            engine.queue->Remove(q);
            break;
          }
        }
        break;
      }
      case kEventApplied:
        // The event returns with its own tick, value and strengths. The present state it had
        // changed is restored by the state log below.
        engine.queue->ScheduleTimeEvent(static_cast<uint32_t>(e.tick), e.low, e.high, e.node > 0, e.node, e.device,
                                        e.state);
        n.next = e.nextBefore;
        n.previous = e.previousBefore;
        break;
      default:
        n.present = e.state;
        n.next = e.nextBefore;
        break;
    }
    refresh_last_tick(e.node, e.device);
  }
  for (auto it = engine.stateLog.rbegin(); it != engine.stateLog.rend(); ++it) {
    DigitalNodeState& n = engine.Node(it->node);
    n.present = it->presentBefore;
    n.next = it->nextBefore;
    refresh_last_tick(it->node, it->device);
  }
  // Entries without a node wrote their saved states into node 0, which is cleared again here.
  if (engine.tables.nodes.size() > 0) engine.tables.nodes[0] = DigitalNodeState{};
}

// Makes the changes since the last commit final: once the logs are empty, UndoDigitalChanges has
// nothing to take back. The stored log positions are reset first, because ResolveDigitalNode would
// otherwise index the emptied log with them.
void CommitDigitalChanges(DigitalEngine& engine) {
  for (const DigitalStateLogEntry& e : engine.stateLog) {
    if (static_cast<size_t>(e.node) < engine.stateLogAt.size()) engine.stateLogAt[static_cast<size_t>(e.node)] = 0;
  }
  engine.eventLog.clear();
  engine.stateLog.clear();
}

// Keeps one copy of the node states, device strengths, output slots and flip-flop records; a
// second save replaces the first. The event queue and the two logs are not part of it.
void SaveDigitalSnapshot(DigitalEngine& engine) {
  for (DigitalNodeState& n : engine.tables.nodes) {
    n.savedPresent = n.present;
    n.savedNext = n.next;
    n.savedPrevious = n.previous;
  }
  for (DigitalDevice& d : engine.tables.devices) {
    d.savedLow = d.low;
    d.savedHigh = d.high;
  }
  engine.tables.savedOutputs = engine.tables.outputs;
  engine.tables.savedFlipFlops = engine.tables.flipFlops;
}

void RestoreDigitalSnapshot(DigitalEngine& engine) {
  for (DigitalNodeState& n : engine.tables.nodes) {
    n.present = n.savedPresent;
    n.next = n.savedNext;
    n.previous = n.savedPrevious;
  }
  for (DigitalDevice& d : engine.tables.devices) {
    d.low = d.savedLow;
    d.high = d.savedHigh;
  }
  // Saved outputs of another size do not belong to the present tables, for instance when no
  // snapshot has been taken, and the current ones are then kept. The same holds for the flip-flop
  // records below.
  if (engine.tables.savedOutputs.size() == engine.tables.outputs.size()) {
    engine.tables.outputs = engine.tables.savedOutputs;
  }
  if (engine.tables.savedFlipFlops.size() == engine.tables.flipFlops.size()) {
    engine.tables.flipFlops = engine.tables.savedFlipFlops;
  }
}

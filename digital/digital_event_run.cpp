#include "digital/digital_event_run.h"

#include "core/error_codes.h"
#include "digital/text_primitive_output.h"
#include "engine/time_event_queue.h"

int RunDigitalEvents(DigitalEngine& engine, int64_t stop_tick, std::vector<DigitalChange>* changes,
                     int64_t* settled_ticks) {
  engine.operatingPoint = true;
  engine.phase = kDigitalPhaseOther;
  int rc = DigitalOperatingPointSettle(engine);
  engine.operatingPoint = false;
  if (rc != kOk) return rc;
  engine.phase = kDigitalPhaseTimeLoop;
  // The settled operating point is the run's first accepted point.
  engine.acceptedPoints = 1;
  ResetPinDelayPrimitives(engine);
  ResetConstraintPrimitives(engine);
  CommitDigitalChanges(engine);
  SaveDigitalSnapshot(engine);
  // Analog breakpoints have no place here: they are dropped as they come.
  std::vector<uint8_t> reported(static_cast<size_t>(engine.tables.nodeCount) + 2, 0);
  int64_t count = 0;
  while (const TimeEvent* first = engine.queue->First()) {
    if (static_cast<int64_t>(first->tick) > stop_tick) break;
    if (first->digital == 0) {
      engine.queue->PopTimeEvent();
      continue;
    }
    engine.now = first->tick;
    rc = DigitalSettle(engine, engine.now);
    ++count;
    if (rc != kOk) break;
    if (changes != nullptr) {
      // The state log holds every change of the tick; a node is reported once, in the order of
      // its first change, with its state at the end of the settle when that differs from its
      // state before the tick.
      for (const DigitalStateLogEntry& entry : engine.stateLog) {
        if (reported[static_cast<size_t>(entry.node)] != 0) continue;
        reported[static_cast<size_t>(entry.node)] = 1;
        const DigitalState after = engine.Node(entry.node).present;
        if (after != entry.presentBefore) changes->push_back({engine.now, entry.node, after});
      }
      for (const DigitalStateLogEntry& entry : engine.stateLog) reported[static_cast<size_t>(entry.node)] = 0;
    }
    CommitDigitalChanges(engine);
    AcceptTextPrimitiveHistories(engine);
    ++engine.acceptedPoints;
  }
  if (settled_ticks != nullptr) *settled_ticks = count;
  return rc;
}

// The digital engine of one run: its flat tables, the run-wide values of the event settle
// (present tick, phase, the settle flags), the change list and the two logs that let a
// rejected analog step be undone. Digital changes are queued as digital entries of the run's
// time event queue, which the analog time loop shares.
//
// The operations follow a run: the preparation (digital/digital_run_preparation.h), the
// operating-point settle, then at every digital event tick DigitalSettle, and at every accepted
// or rejected analog point CommitDigitalChanges or UndoDigitalChanges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "digital/digital_tables.h"

class TimeEventQueue;

// One change the settle made, so that it can be undone.
struct DigitalEventLogEntry {
  int64_t tick = 0;
  int32_t node = 0;
  int32_t device = 0;
  int16_t kind = 0;  // kEventScheduled, kEventApplied or kEventImmediate
  DigitalState state = 0;  // applied: the event's state; else the present state before
  DigitalState nextBefore = 0;
  DigitalState previousBefore = 0;
  uint8_t low = 0, high = 0;
};
constexpr int16_t kEventScheduled = 0;  // a change put into the queue
constexpr int16_t kEventApplied = 1;    // a queue entry applied and removed by the settle
constexpr int16_t kEventImmediate = 2;  // a zero-delay change applied at once

// One change of a node's present state during the transient.
struct DigitalStateLogEntry {
  int32_t node = 0;
  int32_t device = 0;
  DigitalState newState = 0;
  DigitalState presentBefore = 0;
  DigitalState nextBefore = 0;
  int64_t tick = 0;
};

// Phases of the analog run that the settle tells apart.
constexpr int kDigitalPhaseOther = 0;
constexpr int kDigitalPhaseTimeLoop = 2;

// Settings the run reads from the simulation options.
struct DigitalRunOptions {
  int itl1 = 100;             // settle passes before "failed to converge"
  double digovrdrv = 3.0;     // strength margin a driver needs to override another
  bool inertialCancellation = false;
  int defaultDelayMode = kDelayTypical;  // DIGMNTYMX
  double mintypMinFactor = 0.5;   // DIGMNTYMX... delay scale for missing minimum values
  double mintypMaxFactor = 1.5;
  int32_t digerrlimit = 10000;  // digital warnings after which the primitives' checks stop
  bool noOutMsg = false;        // NOOUTMSG: the primitives' checks are off
};

struct DigitalEngine {
  DigitalTables tables;
  TimeEventQueue* queue = nullptr;
  DigitalRunOptions options;

  double tickUnit = 1e-9;  // seconds per tick
  double origin = 0.0;     // the time of tick 0
  int64_t tickLimit = 1000000000;
  int64_t now = 0;         // the tick of the present time point
  int phase = kDigitalPhaseOther;
  bool operatingPoint = false;
  bool settleDone = true;   // cleared only inside DigitalSettle's fixed-point loop
  bool settled = true;      // cleared by ResolveDigitalNode when a present state changes
  bool pathQuery = false;
  int64_t acceptedPoints = 0;  // time points accepted since the operating point
  int32_t warningCount = 0;    // digital warnings written in this run
  std::string warnings;        // their text, until the numeric output takes it

  // The output being evaluated (read by the delay routines).
  int currentOutput = 0;
  bool outputChanged = false;
  bool sharedNode = false;

  std::vector<int32_t> changeList;  // nodes whose present state changed in this settle
  size_t evaluating = 0;            // the change-list position being evaluated
  std::vector<DigitalEventLogEntry> eventLog;
  std::vector<DigitalStateLogEntry> stateLog;
  // Per node: 1 + the index of its last entry in the change list and in the state log (0 none),
  // so that a settle with thousands of changes looks each one up at once.
  std::vector<size_t> changeListAt;
  std::vector<size_t> stateLogAt;

  DigitalNodeState& Node(int32_t n) { return tables.nodes[static_cast<size_t>(n)]; }
  DigitalDevice& Device(int32_t d) { return tables.devices[static_cast<size_t>(d)]; }
  bool Empty() const { return tables.deviceCount == 0; }
};

// --- Resolution (digital/digital_resolution.cpp) ---

// The per-output slot of the last output of device d on node n, or null.
DigitalOutputSlot* FindOutputSlot(DigitalEngine& engine, int32_t device, int32_t node);
DigitalState OutputPresentValue(DigitalEngine& engine, int32_t device, int32_t node);
DigitalState OutputScheduledValue(DigitalEngine& engine, int32_t device, int32_t node);
int64_t OutputLastEventTick(DigitalEngine& engine, int32_t device, int32_t node);
// Writes every output of the device on the node; `initial` writes pull-ups and pull-downs too.
void SetOutputPresentValue(DigitalEngine& engine, int32_t device, int32_t node, DigitalState value, bool initial);
void SetOutputScheduledValue(DigitalEngine& engine, int32_t device, int32_t node, DigitalState value);
void SetOutputLastEventTick(DigitalEngine& engine, int32_t device, int32_t node, int64_t tick);
void SetOutputValues(DigitalEngine& engine, int32_t device, int32_t node, DigitalState value, bool initial);

// The strength device drives node with: its high strength when the final level of its present
// output on the node is high or unknown, else its low strength.
int DriverStrength(DigitalEngine& engine, int32_t node, int32_t device);

// Resolves node when device drives value with the given strengths: the strongest driver wins
// unless the runner-up comes within DIGOVRDRV of it with another level (then X). Records and
// applies a change of the present state; returns the resolved state (0 for node 0).
DigitalState ResolveDigitalNode(DigitalEngine& engine, int low, int high, int32_t node, int32_t device,
                                DigitalState value, int64_t tick);

// --- Settle, scheduling and undo (digital/digital_settle.cpp) ---

// Applies the queued changes of tick t and re-evaluates the readers of every changed node until
// nothing changes at t. Returns 0, 14190 (more than ITL1 passes) or an evaluator's error.
int DigitalSettle(DigitalEngine& engine, int64_t tick);
// Evaluates every reader of the nodes of the change list (which may grow meanwhile).
int EvaluateChangedNodes(DigitalEngine& engine, int64_t tick);
// Evaluates every device over all nodes (the operating point, at tick 0).
int EvaluateAllDigitalDevices(DigitalEngine& engine);
// Evaluates each output of device that drives a node and schedules its change.
int EvaluateDigitalDevice(DigitalEngine& engine, int32_t node, int32_t device, int64_t tick);
// Queues (or, at the present tick of the time loop, applies) a change of node to value.
int ScheduleOutputChange(DigitalEngine& engine, int64_t tick, int low, int high, int32_t node, int32_t device,
                         DigitalState value);
// The operating point: evaluation passes over all devices until one changes nothing (at most
// ITL1: then 14190); previous and next states take the present ones.
int DigitalOperatingPointSettle(DigitalEngine& engine);
// Restores the tables and the queue as they were before the logged changes (logs kept).
void UndoDigitalChanges(DigitalEngine& engine);
// Forgets the logs (an accepted point).
void CommitDigitalChanges(DigitalEngine& engine);
// Empties the change list.
void ClearChangeList(DigitalEngine& engine);
// Saves (or restores) the present, next and previous states and the working strengths.
void SaveDigitalSnapshot(DigitalEngine& engine);
void RestoreDigitalSnapshot(DigitalEngine& engine);

// The digital part of a transient run as the analog time loop sees it: the circuit's digital
// nodes with their present states, and the steps of a run that the loop takes it through. The
// digital engine (digital/digital_simulation.h) implements it; the netlist build makes one when
// the circuit has digital parts and keeps it in the run context (engine/run_context.h).
//
// The changes of a digital tick are queued in the run's time event queue as digital events: the
// loop lands a point on each, settles the tick there, and accepts or rejects the point; a
// rejected point takes the digital changes made since the last accepted one back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TimeEventQueue;

// A level an A/D interface reads on its analog node, for the digital node it drives: the level
// code of the state letters "0RF1XZ?" (0 low, 3 high, 4 unknown).
struct InterfaceLevel {
  int node = 0;
  int level = 0;
};

// What an ADC reads at a point: its digital device, and the voltages of its input and of its
// reference pin, both measured from its ground pin.
struct AdcReading {
  int device = 0;
  double input = 0.0;
  double range = 0.0;
};

// A digital node's initial state (.IC D(node)=state): its level code, taken at full strength.
struct DigitalInitialState {
  int node = 0;
  int level = 0;
};

class DigitalRun {
 public:
  virtual ~DigitalRun() = default;

  // The digital nodes are 1..NodeCount().
  virtual int NodeCount() const = 0;
  // The present state of a digital node (the 16-bit state code), at an address that stays the
  // same for the whole analysis; null for a node outside 1..NodeCount().
  virtual const uint16_t* NodeState(int node) const = 0;

  // Before each transient run: the length of a tick from the run's times, the devices' delays in
  // ticks, the initial states (`full` clear keeps the states the previous run ended with) and the
  // changes queued at tick 0. The queue is the run's, seeded with its breakpoints.
  virtual int PrepareRun(TimeEventQueue& queue, double start_time, double stop_time, bool full) = 0;
  // The circuit's digital initial states, which each transient run's preparation gives their
  // nodes after resetting the states and before applying the changes queued at tick 0 (a
  // stimulus's value at tick 0 wins). Kept until the next call.
  virtual void SetInitialStates(std::vector<DigitalInitialState> states) { (void)states; }
  // Before the operating points of an AC or DC sweep analysis: the initial states, and each
  // stimulus's first value (queued at tick 0 and applied as an initial state; nothing later is
  // queued). The queue is the analysis's.
  virtual int PrepareOperatingPoints(TimeEventQueue& queue) = 0;
  // The operating point: every device evaluated until nothing changes. 0 or 14190.
  virtual int SettleOperatingPoint() = 0;
  // Applies the changes queued at the tick and settles it. 0, 14190 (it did not settle) or an
  // error of the queue.
  virtual int SettleTick(uint32_t tick) = 0;
  // The point just solved is accepted (its changes are kept) or rejected (they are undone).
  virtual void AcceptPoint() = 0;
  virtual void RejectPoint() = 0;

  // The three node-state arrays the state variables keep (kPresentStates, kNextStates,
  // kPreviousStates): a node's entry, and setting it (the state shown and the snapshot of the
  // last accepted point follow, so that a rejected step does not take the new value back).
  // Nodes outside 1..NodeCount() read 0 and are not set.
  virtual uint16_t NodeStateOf(int array, int node) const = 0;
  virtual void SetNodeStateOf(int array, int node, uint16_t state) = 0;
  // The A/D interfaces' readings: each node takes its level at full strength. At an accepted
  // point of the time loop (at `time`) the devices reading the nodes are evaluated at the point's
  // tick, so their changes go out no earlier than their delays (nothing comes back through an
  // interface at the same tick); during the operating point the states are only set, for the
  // settle that follows. 0, 14190 (the tick did not settle) or an evaluator's error.
  virtual int ApplyInterfaceLevels(std::span<const InterfaceLevel> levels, double time, bool operating_point) = 0;

  // The ADCs' readings at an accepted point of the time loop (at `time`): each ADC whose convert
  // pin rose since the last point converts, and its outputs change after its delays (never at
  // the point's own tick). During the operating point every ADC's status, over-range and (with a
  // data delay) data pins only take their start states. 0, or an error of the queue.
  virtual int ConvertAdcs(std::span<const AdcReading> readings, double time, bool operating_point) = 0;

  // A DIGITAL SWITCH of the part's name (built as a one-bit stimulus) flipped during a run: its
  // node goes high (or low) at the first tick at or after `time`, driven with the switch's own
  // strengths. 0, 1 when the run has no such part or the time lies past the run's end, or an
  // error of the queue.
  virtual int FlipSwitch(std::string_view part_name, bool high, double time) {
    (void)part_name;
    (void)high;
    (void)time;
    return 1;
  }

  // A "Digital Warning" block of a device outside the digital engine (an A/D interface whose
  // input lies outside every state): counted and written with the timing checks' blocks.
  virtual void AddWarning(const std::string& block) = 0;

  // The "Digital Warning" blocks of the timing checks written since the last call, for the run's
  // numeric output; the run's count of them.
  virtual std::string TakeWarnings() = 0;
  virtual int WarningCount() const = 0;
};

constexpr int kPresentStates = 0;
constexpr int kNextStates = 1;
constexpr int kPreviousStates = 2;

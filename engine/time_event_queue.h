// The time event queue of a transient run: one list of events ordered by integer tick. The analog
// side queues its breakpoints here (source corners, sample instants, the start and end of the
// run); the digital engine queues every scheduled change of a digital node. The time loop never
// steps over a queued event: it shortens its step so that a solved point falls on the first one.
// Ticks are integers so that analog breakpoints and digital events compare exactly.
//
// A source's waveform corners are fed to the queue as the run reaches them rather than all at
// set-up: a fast pulse over a long run has millions of corners, and the queue holds only the
// next few of each source.
//
// Tick k stands for the time offset + k * unit, where the offset is the run's start time and the
// unit is its stop time / 1e9. A time converts to a tick rounding up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#include "core/item_list.h"

// The tick of the run's stop time.
constexpr uint32_t kFinalTick = 1000000000u;
// Unkeyed events closer than this to a queued event are dropped; keyed events snap onto it.
constexpr uint32_t kTickMergeWindow = 10;

// The time base of a run: tick k is offset + k * unit.
struct TimeBase {
  double offset = 0.0;  // the run's start time
  double unit = 1e-9;   // the run's stop time / 1e9
  uint32_t finalTick = kFinalTick;
  uint32_t startTick = 0;    // the start time in ticks, truncated
  uint32_t currentTick = 0;  // the tick of the point being solved

  // Sets the base for a run from start_time to stop_time (the stop time must be positive).
  void Set(double start_time, double stop_time);
  // The tick of a time, rounded up (0 for times at or before the offset; ticks saturate at
  // UINT32_MAX).
  uint32_t TickOf(double time) const;
  // The time of a tick.
  double TimeOf(uint32_t tick) const { return offset + static_cast<double>(tick) * unit; }
};

// One queued event. The analog breakpoints have node 0; a keyed event carries a digital node,
// the key of its driving output and the state the node takes.
struct TimeEvent : ItemNode<TimeEvent> {
  uint32_t tick = 0;
  int32_t node = 0;
  int32_t driver = 0;
  int32_t newState = 0;
  uint8_t digital = 0;  // 1 when the tick carries digital work
  uint8_t attribute1 = 0;
  uint8_t attribute2 = 0;
  // The node and driver the queue's index holds a keyed event under (the digital engine may
  // clear `node` of a cancelled change).
  int32_t indexedNode = 0;
  int32_t indexedDriver = 0;
};

// What FitStepToNextEvent reads and writes of the time loop.
struct StepLanding {
  double time = 0.0;          // the time of the last accepted point
  double step = 0.0;          // the planned step, cut to land on the event
  double minStep = 0.0;       // the run's minimum time step
  double maxStep = 0.0;       // the run's maximum time step
  double referenceStep = 0.0; // set to the step before the cut when the step lands
  double* newestHistoryStep = nullptr;  // the step history's newest entry (set to the cut step
                                        // when the event is analog); may be null
};

class TimeEventQueue {
 public:
  TimeEventQueue() = default;
  ~TimeEventQueue() { Clear(); }
  TimeEventQueue(const TimeEventQueue&) = delete;
  TimeEventQueue& operator=(const TimeEventQueue&) = delete;

  // Inserts or merges an event. A keyed event (keyed = true) carries node, driver and new
  // state and is never dropped, though it may snap onto a neighbour within the merge window;
  // an unkeyed event near another one is dropped unless it is at the start tick. Returns 0, or
  // kErrorOutOfMemory with the queue unchanged.
  int ScheduleTimeEvent(uint32_t tick, uint8_t attribute1, uint8_t attribute2, bool keyed, int32_t node,
                        int32_t driver, int32_t new_state);
  // An unkeyed analog breakpoint at a tick.
  int ScheduleBreakpoint(uint32_t tick) { return ScheduleTimeEvent(tick, 0, 0, false, 0, 0, 0); }
  // Removes the first event and clears the at-event flag.
  void PopTimeEvent();
  // Empties the queue, forgets the corner feeders and frees the queue's memory.
  void Clear();

  // Adds a source's corners from `from` (excluded) up to `until`: `next_corner` gives the first
  // corner strictly after a time, and is called as the run goes on, so what it reads must live
  // until the queue is cleared. Each corner is queued as an unkeyed breakpoint at its tick
  // (truncated, so that a landing never comes after its corner) once FeedCorners finds it near
  // the first event. At most `most_corners` are queued: a waveform whose corners never advance
  // cannot hold the run for ever. Returns 0, or kErrorOutOfMemory.
  int AddCornerFeeder(std::function<double(double)> next_corner, double from, double until, long most_corners);
  // Queues the corners near the first event or near the earliest corner not yet queued, so that
  // the first event, and every merge between corners, is what a queue given every corner at
  // set-up would have (an event queued later by another device may now merge the other way,
  // within the merge window). The time loop calls it before it reads the first event. Returns
  // 0, or kErrorOutOfMemory with the corner left to feed.
  int FeedCorners();

  // Shortens landing.step to reach the first event exactly when the step (first lowered to the
  // maximum step) times 1.01 goes beyond it and the event is further away than the minimum step.
  // On a landing the current tick becomes the event's and the at-event flag is set. Returns
  // whether the step landed.
  bool FitStepToNextEvent(StepLanding& landing);

  // Bulk seeding. Insertion finds its place through the tick index whatever the order of the
  // ticks, so this only marks the seeding (kept for its callers).
  void SetHintEnabled(bool enabled) { hint_enabled_ = enabled; }

  const TimeEvent* First() const { return events_.head; }
  // The digital engine edits and removes its own queued changes (cancelled or undone ones).
  TimeEvent* MutableFirst() { return events_.head; }
  // Unlinks and frees one queued event (one of this queue's).
  void Remove(TimeEvent* event);
  bool Empty() const { return events_.head == nullptr; }
  int Count() const { return events_.count; }
  bool AtEvent() const { return at_event_; }
  void SetAtEvent(bool at_event) { at_event_ = at_event; }

  TimeBase base;

 private:
  // The events of one tick, which stand together in the list.
  struct TickRun {
    TimeEvent* first = nullptr;
    TimeEvent* last = nullptr;
  };
  struct DriverKey {
    uint32_t tick;
    int32_t node;
    int32_t driver;
    bool operator==(const DriverKey&) const = default;
  };
  struct DriverKeyHash {
    size_t operator()(const DriverKey& key) const noexcept {
      uint64_t h = key.tick;
      h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(key.node);
      h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(key.driver);
      return static_cast<size_t>(h ^ (h >> 29));
    }
  };

  // One source's corners still to queue.
  struct CornerFeeder {
    std::function<double(double)> nextCorner;
    double corner = 0.0;  // the next corner
    double until = 0.0;   // the last time a corner may have
    uint32_t tick = 0;    // the next corner's tick
    long left = 0;        // the corners it may still queue
  };
  using RunIndex = std::pmr::map<uint32_t, TickRun>;
  using KeyedIndex = std::pmr::unordered_map<DriverKey, TimeEvent*, DriverKeyHash>;

  // Links a new event after `before` (at the head when null) and indexes it.
  void Link(TimeEvent* event, TimeEvent* before);
  // Queues a feeder's next corner and moves it on to the one after. Returns 0 or the queue's
  // error.
  int QueueNextCorner(CornerFeeder& feeder);
  // A corner's tick, truncated.
  uint32_t CornerTick(double corner) const { return static_cast<uint32_t>((corner - base.offset) / base.unit); }
  // A new event from the pool, or null when memory runs out; and its return to the pool.
  TimeEvent* NewEvent();
  void FreeEvent(TimeEvent* event);

  // The events and the nodes of their indexes come from the pool, which keeps what a pop frees
  // for the next insertion: once a run is under way its queue allocates nothing.
  std::pmr::unsynchronized_pool_resource pool_;
  // The list in tick order, and its index: the run of each tick, and each keyed event by its
  // tick, node and driver. Insertions cost a logarithm of the ticks queued, not a walk of the
  // events before them (a clock edge of a large circuit queues thousands at one tick).
  ItemList<TimeEvent> events_;
  RunIndex runs_{&pool_};
  KeyedIndex keyed_{&pool_};
  std::vector<CornerFeeder> feeders_;
  bool hint_enabled_ = false;
  bool at_event_ = false;
};

// Lowers the step to the maximum step when it is larger.
inline void ClampToMaxStep(double& step, double max_step) {
  if (step > max_step) step = max_step;
}

// The times of a transient run that the breakpoint passes of the device kinds read.
struct TransientTimes {
  double tmin = 0.0;
  double tmax = 0.0;
  double printStep = 0.0;
};

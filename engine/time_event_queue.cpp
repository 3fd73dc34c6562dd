#include "engine/time_event_queue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <new>
#include <utility>

#include "core/error_codes.h"
#include "core/memory.h"

namespace {

// The distance of two ticks, without the wrap of unsigned subtraction.
int64_t TickDistance(uint32_t a, uint32_t b) { return std::llabs(static_cast<int64_t>(a) - static_cast<int64_t>(b)); }

}  // namespace

void TimeBase::Set(double start_time, double stop_time) {
  offset = start_time;
  unit = stop_time / 1e9;
  finalTick = kFinalTick;
  startTick = unit > 0.0 ? static_cast<uint32_t>(std::min(start_time / unit, 4294967295.0)) : 0;
  currentTick = 0;
}

uint32_t TimeBase::TickOf(double time) const {
  const double ticks = std::ceil((time - offset) / unit);
  if (!(ticks > 0.0)) return 0;
  if (ticks >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(ticks);
}

int TimeEventQueue::ScheduleTimeEvent(uint32_t tick, uint8_t attribute1, uint8_t attribute2, bool keyed,
                                      int32_t node, int32_t driver, int32_t new_state) {
  if (static_cast<uint64_t>(tick) > 2ull * base.finalTick) return kOk;
  // The same change of the same output at the same tick takes the new state.
  if (keyed && (node != 0 || driver != 0)) {
    const auto same = keyed_.find({tick, node, driver});
    if (same != keyed_.end() && same->second->node == node && same->second->driver == driver) {
      same->second->newState = new_state;
      return kOk;
    }
  }
  // The neighbours: the last event at or before the tick, and the first one after it.
  const auto later = runs_.upper_bound(tick);
  TimeEvent* before = later == runs_.begin() ? nullptr : std::prev(later)->second.last;
  TimeEvent* after = later == runs_.end() ? nullptr : later->second.first;
  if (!keyed && tick != base.startTick &&
      ((before != nullptr && TickDistance(before->tick, tick) <= kTickMergeWindow) ||
       (after != nullptr && TickDistance(after->tick, tick) <= kTickMergeWindow))) {
    return kOk;
  }
  if (keyed && (node == 0 && driver == 0) && before != nullptr && before->tick == tick) {
    for (TimeEvent* e = runs_.find(tick)->second.first; e != after; e = e->next) {
      if (e->node == 0 && e->driver == 0) {
        e->newState = new_state;
        return kOk;
      }
    }
  }
  if (keyed && before != nullptr) {
    if (TickDistance(before->tick, tick) <= kTickMergeWindow) {
      tick = before->tick;
      before->digital = 1;
    } else if (after != nullptr && TickDistance(after->tick, tick) <= kTickMergeWindow) {
      tick = after->tick;
      after->digital = 1;
    }
  }
  TimeEvent* event = nullptr;
  if (keyed && before != nullptr && before->node == node && before->driver == driver &&
      TickDistance(before->tick, tick) <= kTickMergeWindow) {
    event = before;
  } else {
    if (AllocationRefused()) return kErrorOutOfMemory;
    event = NewEvent();
    if (event == nullptr) return kErrorOutOfMemory;
    event->tick = tick;
    if (keyed) {
      event->indexedNode = node;
      event->indexedDriver = driver;
    }
    try {
      Link(event, before);
    } catch (const std::bad_alloc&) {
      FreeEvent(event);
      return kErrorOutOfMemory;
    }
  }
  event->tick = tick;
  event->attribute1 = attribute1;
  event->attribute2 = attribute2;
  if (keyed) {
    event->digital = 1;
    event->node = node;
    event->driver = driver;
    event->newState = new_state;
  }
  return kOk;
}

void TimeEventQueue::Link(TimeEvent* event, TimeEvent* before) {
  // The index first: when it cannot grow, nothing has changed.
  const auto [run, made] = runs_.try_emplace(event->tick);
  if (event->indexedNode != 0 || event->indexedDriver != 0) {
    try {
      keyed_.try_emplace({event->tick, event->indexedNode, event->indexedDriver}, event);
    } catch (const std::bad_alloc&) {
      if (made) runs_.erase(run);
      throw;
    }
  }
  TimeEvent* after = before != nullptr ? before->next : events_.head;
  event->next = after;
  if (before == nullptr) {
    events_.head = event;
  } else {
    before->next = event;
  }
  if (after == nullptr) events_.tail = event;
  ++events_.count;
  TickRun& ticks = run->second;
  if (ticks.first == nullptr) {
    ticks.first = ticks.last = event;
  } else if (ticks.last == before) {
    ticks.last = event;
  } else if (ticks.first == after) {
    ticks.first = event;
  }
}

void TimeEventQueue::PopTimeEvent() {
  if (events_.head != nullptr) Remove(events_.head);
  at_event_ = false;
}

void TimeEventQueue::Remove(TimeEvent* event) {
  if (event == nullptr) return;
  const auto run = runs_.find(event->tick);
  if (run == runs_.end()) return;
  // The event before it: the last of the tick before, or one of its own tick's.
  TimeEvent* previous = nullptr;
  if (run->second.first != event) {
    previous = run->second.first;
    while (previous != nullptr && previous->next != event) previous = previous->next;
    if (previous == nullptr) return;
  } else if (run != runs_.begin()) {
    previous = std::prev(run)->second.last;
  }
  if (previous == nullptr) {
    events_.head = event->next;
  } else {
    previous->next = event->next;
  }
  if (events_.tail == event) events_.tail = previous;
  --events_.count;
  if (run->second.first == event && run->second.last == event) {
    runs_.erase(run);
  } else if (run->second.first == event) {
    run->second.first = event->next;
  } else if (run->second.last == event) {
    run->second.last = previous;
  }
  if (event->indexedNode != 0 || event->indexedDriver != 0) {
    const auto indexed = keyed_.find({event->tick, event->indexedNode, event->indexedDriver});
    if (indexed != keyed_.end() && indexed->second == event) keyed_.erase(indexed);
  }
  FreeEvent(event);
}

TimeEvent* TimeEventQueue::NewEvent() {
  try {
    return new (pool_.allocate(sizeof(TimeEvent), alignof(TimeEvent))) TimeEvent();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void TimeEventQueue::FreeEvent(TimeEvent* event) {
  event->tag = -1;
  event->~TimeEvent();
  pool_.deallocate(event, sizeof(TimeEvent), alignof(TimeEvent));
}

void TimeEventQueue::Clear() {
  // The events live in the pool and go with it.
  events_.Init();
  runs_.clear();
  // A cleared unordered map keeps its buckets: swapped out, the map hands them back to the pool.
  KeyedIndex(&pool_).swap(keyed_);
  feeders_.clear();
  pool_.release();
  at_event_ = false;
}

int TimeEventQueue::AddCornerFeeder(std::function<double(double)> next_corner, double from, double until,
                                    long most_corners) {
  const double corner = next_corner(from);
  if (most_corners <= 0 || !(corner > from) || corner > until) return kOk;
  try {
    feeders_.push_back({.nextCorner = std::move(next_corner),
                        .corner = corner,
                        .until = until,
                        .tick = CornerTick(corner),
                        .left = most_corners});
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return kOk;
}

int TimeEventQueue::FeedCorners() {
  // A corner the merge drops may have been the earliest: the feed goes on until it has queued
  // everything near the earliest that is left.
  for (bool fed = true; fed;) {
    fed = false;
    // The earliest of the first event and the corners still to queue.
    uint64_t first = events_.head != nullptr ? events_.head->tick : UINT64_MAX;
    for (const CornerFeeder& feeder : feeders_) {
      if (feeder.left > 0) first = std::min<uint64_t>(first, feeder.tick);
    }
    if (first == UINT64_MAX) return kOk;
    // Each feeder reaches one merge window further than the feeder added after it: two corners
    // of different sources within the window of each other are queued in the order of their
    // sources, so the merge keeps the corner it kept when every corner was queued at set-up.
    uint64_t reach = first + uint64_t{kTickMergeWindow} * feeders_.size();
    for (CornerFeeder& feeder : feeders_) {
      for (; feeder.left > 0 && feeder.tick <= reach; fed = true) {
        if (const int error = QueueNextCorner(feeder); error != kOk) return error;
      }
      reach -= kTickMergeWindow;
    }
  }
  return kOk;
}

int TimeEventQueue::QueueNextCorner(CornerFeeder& feeder) {
  if (const int error = ScheduleBreakpoint(feeder.tick); error != kOk) return error;
  if (--feeder.left == 0) return kOk;
  const double next = feeder.nextCorner(feeder.corner);
  if (next > feeder.corner && next <= feeder.until) {
    feeder.corner = next;
    feeder.tick = CornerTick(next);
  } else {
    feeder.left = 0;
  }
  return kOk;
}

bool TimeEventQueue::FitStepToNextEvent(StepLanding& landing) {
  const TimeEvent* first = events_.head;
  if (first == nullptr) return false;
  ClampToMaxStep(landing.step, landing.maxStep);
  const double distance = static_cast<double>(first->tick) * base.unit - (landing.time - base.offset);
  if (!(landing.step * 1.01 > distance && distance > landing.minStep)) return false;
  landing.referenceStep = landing.step;
  landing.step = distance;
  base.currentTick = first->tick;
  at_event_ = true;
  if (first->digital == 0 && landing.newestHistoryStep != nullptr) *landing.newestHistoryStep = distance;
  return true;
}

#include "engine/time_event_queue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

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
  if (static_cast<uint64_t>(tick) > 2ull * base.finalTick) {
    hint_ = nullptr;
    return kOk;
  }
  TimeEvent* met = events_.head;
  if (hint_enabled_ && hint_ != nullptr && tick > hint_->tick) met = hint_;
  TimeEvent* before = nullptr;
  for (; met != nullptr; met = met->next) {
    if (!keyed && tick != base.startTick && TickDistance(met->tick, tick) <= kTickMergeWindow) {
      hint_ = before;
      return kOk;
    }
    if (tick < met->tick) break;
    if (keyed && tick == met->tick && node == met->node && driver == met->driver) {
      met->newState = new_state;
      return kOk;
    }
    before = met;
  }
  TimeEvent* after = before != nullptr ? before->next : events_.head;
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
    event = new (std::nothrow) TimeEvent();
    if (event == nullptr) return kErrorOutOfMemory;
    event->next = after;
    if (before == nullptr) {
      events_.head = event;
    } else {
      before->next = event;
    }
    if (after == nullptr) events_.tail = event;
    ++events_.count;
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
  hint_ = before;
  return kOk;
}

void TimeEventQueue::PopTimeEvent() {
  if (events_.head != nullptr) {
    if (hint_ == events_.head) hint_ = nullptr;
    events_.Delete(events_.head);
  }
  at_event_ = false;
}

void TimeEventQueue::Remove(TimeEvent* event) {
  if (event == nullptr) return;
  if (hint_ == event) hint_ = nullptr;
  events_.Delete(event);
}

void TimeEventQueue::Clear() {
  events_.FreeAll();
  hint_ = nullptr;
  at_event_ = false;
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

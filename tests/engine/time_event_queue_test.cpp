#include "engine/time_event_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "core/error_codes.h"
#include "core/memory.h"

namespace {

std::vector<uint32_t> Ticks(const TimeEventQueue& queue) {
  std::vector<uint32_t> ticks;
  for (const TimeEvent* e = queue.First(); e != nullptr; e = e->next) ticks.push_back(e->tick);
  return ticks;
}

// A source's corners for a feeder: the first of `corners` (sorted) after a time.
std::function<double(double)> CornersAt(std::vector<double> corners) {
  return [corners = std::move(corners)](double t) {
    const auto after = std::upper_bound(corners.begin(), corners.end(), t);
    return after == corners.end() ? 1e300 : *after;
  };
}

TEST(TimeEventQueue, UnkeyedEventsNearAQueuedOneAreDropped) {
  TimeEventQueue queue;
  EXPECT_EQ(queue.ScheduleBreakpoint(500), 0);
  EXPECT_EQ(queue.ScheduleBreakpoint(505), 0);
  EXPECT_EQ(queue.ScheduleBreakpoint(515), 0);
  EXPECT_EQ(queue.ScheduleBreakpoint(490), 0);  // within 10 below 500
  EXPECT_EQ(queue.ScheduleBreakpoint(489), 0);
  EXPECT_EQ(Ticks(queue), (std::vector<uint32_t>{489, 500, 515}));
}

TEST(TimeEventQueue, TheStartTickIsNeverDroppedForBeingNear) {
  TimeEventQueue queue;
  queue.base.startTick = 3;
  queue.ScheduleBreakpoint(0);
  queue.ScheduleBreakpoint(3);
  queue.ScheduleBreakpoint(8);
  EXPECT_EQ(Ticks(queue), (std::vector<uint32_t>{0, 3}));
}

TEST(TimeEventQueue, KeyedEventSnapsOntoANeighbourAndFlagsIt) {
  TimeEventQueue queue;
  queue.ScheduleBreakpoint(500);
  queue.ScheduleBreakpoint(600);
  ASSERT_EQ(queue.ScheduleTimeEvent(503, 63, 63, true, 7, 2, 1), 0);
  const TimeEvent* first = queue.First();
  EXPECT_EQ(first->tick, 500u);
  EXPECT_EQ(first->digital, 1);
  EXPECT_EQ(first->node, 0);
  const TimeEvent* keyed = first->next;
  EXPECT_EQ(keyed->tick, 500u);
  EXPECT_EQ(keyed->node, 7);
  EXPECT_EQ(keyed->driver, 2);
  EXPECT_EQ(keyed->attribute1, 63);
  EXPECT_EQ(keyed->digital, 1);
  // Nothing near before it: snaps forward onto the event after.
  ASSERT_EQ(queue.ScheduleTimeEvent(595, 0, 0, true, 8, 1, 0), 0);
  EXPECT_EQ(Ticks(queue), (std::vector<uint32_t>{500, 500, 600, 600}));
  EXPECT_EQ(keyed->next->next->digital, 1);
}

TEST(TimeEventQueue, SameKeyAtTheSameTickKeepsTheLaterState) {
  TimeEventQueue queue;
  queue.ScheduleTimeEvent(100, 0, 0, true, 4, 9, 1);
  queue.ScheduleTimeEvent(100, 0, 0, true, 4, 9, 2);
  ASSERT_EQ(queue.Count(), 1);
  EXPECT_EQ(queue.First()->newState, 2);
  // Same key a few ticks later reuses the node; another key at the tick goes after it.
  queue.ScheduleTimeEvent(104, 1, 1, true, 4, 9, 3);
  queue.ScheduleTimeEvent(100, 0, 0, true, 5, 9, 0);
  ASSERT_EQ(queue.Count(), 2);
  EXPECT_EQ(queue.First()->newState, 3);
  EXPECT_EQ(queue.First()->attribute1, 1);
  EXPECT_EQ(queue.First()->next->node, 5);
}

TEST(TimeEventQueue, EventsBeyondTwiceTheFinalTickAreIgnored) {
  TimeEventQueue queue;
  EXPECT_EQ(queue.ScheduleBreakpoint(2000000001u), 0);
  EXPECT_EQ(queue.ScheduleTimeEvent(2000000001u, 0, 0, true, 1, 1, 1), 0);
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.ScheduleBreakpoint(2000000000u), 0);
  EXPECT_EQ(queue.Count(), 1);
}

TEST(TimeEventQueue, HintedSeedingKeepsOrderAndPopClearsTheLanding) {
  TimeEventQueue queue;
  queue.SetHintEnabled(true);
  for (uint32_t t = 0; t < 100000; t += 20) queue.ScheduleBreakpoint(t);
  queue.ScheduleBreakpoint(30);  // below the last insertion: placed by the index all the same
  queue.SetHintEnabled(false);
  std::vector<uint32_t> ticks = Ticks(queue);
  ASSERT_EQ(ticks.size(), 5000u);
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_LT(ticks[i - 1], ticks[i]);
  queue.SetAtEvent(true);
  queue.PopTimeEvent();
  EXPECT_FALSE(queue.AtEvent());
  EXPECT_EQ(queue.First()->tick, 20u);
  queue.Clear();
  EXPECT_TRUE(queue.Empty());
}

// Thousands of changes at one tick (a clock edge of a large circuit): each keeps its place, one
// can be replaced, removed from the middle or popped, and the index follows every change.
TEST(TimeEventQueue, ManyChangesAtOneTickStayInOrderThroughRemovals) {
  TimeEventQueue queue;
  queue.ScheduleBreakpoint(0);
  queue.ScheduleBreakpoint(5000);
  for (int32_t n = 1; n <= 3000; ++n) ASSERT_EQ(queue.ScheduleTimeEvent(2000, 63, 63, true, n, n, 1), 0);
  ASSERT_EQ(queue.Count(), 3002);
  ASSERT_EQ(queue.ScheduleTimeEvent(2000, 63, 63, true, 1500, 1500, 3), 0);  // replaces its own change
  ASSERT_EQ(queue.Count(), 3002);
  TimeEvent* middle = queue.MutableFirst();
  while (middle->node != 1500) middle = middle->next;
  EXPECT_EQ(middle->newState, 3);
  queue.Remove(middle);
  ASSERT_EQ(queue.ScheduleTimeEvent(2000, 63, 63, true, 1500, 1500, 4), 0);  // comes again, last of its tick
  std::vector<int32_t> nodes;
  for (const TimeEvent* e = queue.First(); e != nullptr; e = e->next) nodes.push_back(e->node);
  ASSERT_EQ(nodes.size(), 3002u);
  EXPECT_EQ(nodes[1], 1);
  EXPECT_EQ(nodes[1499], 1499);
  EXPECT_EQ(nodes[1500], 1501);
  EXPECT_EQ(nodes[3000], 1500);
  EXPECT_EQ(queue.First()->next->tick, 2000u);
  // Popping the whole tick leaves the breakpoint after it, which a new change snaps onto.
  queue.PopTimeEvent();
  while (queue.First()->tick == 2000) queue.PopTimeEvent();
  EXPECT_EQ(Ticks(queue), (std::vector<uint32_t>{5000}));
  ASSERT_EQ(queue.ScheduleTimeEvent(5003, 0, 0, true, 7, 7, 1), 0);
  EXPECT_EQ(Ticks(queue), (std::vector<uint32_t>{5000, 5000}));
  queue.Remove(queue.MutableFirst()->next);
  queue.PopTimeEvent();
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.ScheduleBreakpoint(5000), 0);
  EXPECT_EQ(queue.Count(), 1);
}

TEST(TimeEventQueue, AStepLandsOnAnEventUpToOnePercentBeyondIt) {
  struct Case {
    double eventAhead;
    bool lands;
  };
  for (Case c : {Case{1.005e-9, true}, Case{1.02e-9, false}, Case{0.5e-9, true}}) {
    TimeEventQueue queue;
    queue.base.Set(0.0, 1e-6);  // 1e-15 s a tick
    const uint32_t tick = queue.base.TickOf(c.eventAhead + 2e-9);
    queue.ScheduleBreakpoint(tick);
    double newest = 1e-9;
    StepLanding landing{.time = 2e-9, .step = 1e-9, .minStep = 1e-14, .maxStep = 1e-8, .referenceStep = 0.0,
                        .newestHistoryStep = &newest};
    EXPECT_EQ(queue.FitStepToNextEvent(landing), c.lands) << c.eventAhead;
    if (c.lands) {
      EXPECT_NEAR(landing.step, c.eventAhead, 2e-15);  // within a tick
      EXPECT_EQ(landing.referenceStep, 1e-9);
      EXPECT_EQ(newest, landing.step);
      EXPECT_EQ(queue.base.currentTick, tick);
      EXPECT_TRUE(queue.AtEvent());
    } else {
      EXPECT_EQ(landing.step, 1e-9);
      EXPECT_FALSE(queue.AtEvent());
    }
  }
}

// Corners fed as the run reaches them land where corners all queued at set-up land, however
// the sources' corners crowd each other: in these cases, feeding once a call or with one reach
// for every source lands elsewhere.
TEST(TimeEventQueue, FedCornersLandWhereCornersQueuedAtSetUpLand) {
  const std::vector<std::vector<double>> cases[] = {
      {{13, 24, 38, 81, 93, 111}, {96}, {92, 93, 115}, {55, 65, 107, 117, 120}},
      {{37, 39}, {51, 64, 65, 109, 113}, {5, 32, 62, 96, 110}, {23, 47, 54, 86}},
      {{22, 51, 75, 83}, {2, 26, 30, 70, 99}, {30, 45, 52, 66, 109}, {35, 46, 59, 85, 117}},
  };
  for (const auto& sources : cases) {
    TimeEventQueue fed;
    TimeEventQueue seeded;
    for (TimeEventQueue* queue : {&fed, &seeded}) {
      queue->base.Set(0.0, 1e9);  // a tick a second
      queue->ScheduleBreakpoint(0);
      queue->ScheduleBreakpoint(kFinalTick);
    }
    for (const std::vector<double>& corners : sources) {
      ASSERT_EQ(fed.AddCornerFeeder(CornersAt(corners), 0.0, 1e9, 1L << 24), 0);
      for (const double corner : corners) seeded.ScheduleBreakpoint(static_cast<uint32_t>(corner));
    }
    std::vector<uint32_t> landings;
    ASSERT_EQ(fed.FeedCorners(), 0);
    while (!fed.Empty()) {
      landings.push_back(fed.First()->tick);
      fed.PopTimeEvent();
      ASSERT_EQ(fed.FeedCorners(), 0);
    }
    EXPECT_EQ(landings, Ticks(seeded)) << sources.size() << " sources";
  }
}

TEST(TimeEventQueue, AFedSourceHoldsOnlyItsNextCornerInTheQueue) {
  TimeEventQueue queue;
  queue.base.Set(0.0, 1e9);
  queue.ScheduleBreakpoint(0);
  queue.ScheduleBreakpoint(kFinalTick);
  // A corner every 50 ticks up to tick 5,000,000.
  const auto every_50 = [](double t) { return (std::floor(t / 50.0) + 1.0) * 50.0; };
  ASSERT_EQ(queue.AddCornerFeeder(every_50, 0.0, 5e6, 1L << 24), 0);
  ASSERT_EQ(queue.FeedCorners(), 0);
  int landings = 0;
  int most_queued = 0;
  while (!queue.Empty()) {
    most_queued = std::max(most_queued, queue.Count());
    ++landings;
    queue.PopTimeEvent();
    ASSERT_EQ(queue.FeedCorners(), 0);
  }
  EXPECT_EQ(landings, 100002);
  EXPECT_EQ(most_queued, 2);
}

TEST(TimeEventQueue, AFeedThatRunsOutOfMemoryKeepsItsCornerForTheNextFeed) {
  TimeEventQueue queue;
  queue.base.Set(0.0, 1e9);
  ASSERT_EQ(queue.AddCornerFeeder(CornersAt({50, 80}), 0.0, 1e9, 1L << 24), 0);
  LimitAllocationsForTest(0);
  EXPECT_EQ(queue.FeedCorners(), kErrorOutOfMemory);
  LimitAllocationsForTest(-1);
  EXPECT_TRUE(queue.Empty());
  ASSERT_EQ(queue.FeedCorners(), 0);
  EXPECT_EQ(Ticks(queue), (std::vector<uint32_t>{50}));
}

TEST(TimeEventQueue, TimesRoundUpToTicks) {
  TimeBase base;
  base.Set(1e-6, 1e-3);
  EXPECT_EQ(base.startTick, 1000000u);
  EXPECT_EQ(base.TickOf(1e-6), 0u);
  EXPECT_EQ(base.TickOf(1e-6 + 1.5e-12), 2u);
  EXPECT_DOUBLE_EQ(base.TimeOf(1000), 1e-6 + 1e-9);
}

}  // namespace

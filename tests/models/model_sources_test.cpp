#include "models/model_sources.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/error_codes.h"
#include "core/message_buttons.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "engine/time_event_queue.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;

// A pulse source on node 1 and a sine source on node 2, each loaded by 1k; the sine source drives
// node 2 through a series resistance RS from its inner node 3 when `rs` is not 0.
class ModelSourcesTest : public AnalogCircuitTest {
 protected:
  // VZERO VONE P1 P2 P3 P4 P5: 0 to 5 V, rising 1u to 2u, falling 4u to 5u, every 10u.
  std::array<double, kMaxWaveParams> pul = {0, 5, 1e-6, 2e-6, 4e-6, 5e-6, 10e-6};
  // F A DC PH RS RP TAU.
  std::array<double, kMaxWaveParams> sin = {1e3, 2, 1, kPi / 2, 0, 0, 0};
  PulseSource* pulse = nullptr;
  SineSource* sine = nullptr;

  void MakeCircuit(double rs = 0.0) {
    sin[4] = rs;
    pulse = &Add<PulseSource>(kPulseSourceList);
    pulse->plusNode = 1;
    pulse->model = pul.data();
    AddResistor(1, 0, 1000);
    sine = &Add<SineSource>(kSineSourceList);
    sine->plusNode = 2;
    sine->innerPlusNode = rs != 0 ? 3 : 2;
    sine->model = sin.data();
    AddResistor(2, 0, 1000);
    if (rs != 0) AddResistor(2, 3, rs);
    ASSERT_EQ(Build(rs != 0 ? 3 : 2), kOk);
  }
  void SolveAt(double time) {
    state.time = time;
    state.runningAnalysis = kRunningTransient;
    ASSERT_EQ(OperatingPoint(), kOk) << LastErrorText();
  }
};

TEST_F(ModelSourcesTest, PulseEdgesAndPeriodAtChosenTimes) {
  MakeCircuit();
  struct Case {
    double time;
    double volts;
  };
  // Corners take the earlier piece: the end of the rise is already high, the end of the fall low.
  const Case cases[] = {{0, 0},       {0.5e-6, 0}, {1e-6, 0},      {1.5e-6, 2.5},  {2e-6, 5},
                        {3e-6, 5},    {4e-6, 5},   {4.25e-6, 3.75}, {5e-6, 0},     {7e-6, 0},
                        {11.5e-6, 2.5}, {23e-6, 5}, {34.5e-6, 2.5}, {-1e-6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    SolveAt(c.time);
    EXPECT_NEAR(V(1), c.volts, 1e-9);
    EXPECT_NEAR(pulse->value, c.volts, 1e-12);
    // The source delivers what the load takes.
    EXPECT_NEAR(pulse->power, c.volts * c.volts / 1000, 1e-9);
  }
}

TEST_F(ModelSourcesTest, PulseWithoutPeriodStaysLow) {
  pul[6] = 0;
  MakeCircuit();
  SolveAt(3e-6);
  EXPECT_NEAR(V(1), 0.0, 1e-12);
}

TEST_F(ModelSourcesTest, SineWithPhaseInRadiansAndPeriodicDamping) {
  // Damping restarts every RP = 2m with TAU = 1m.
  sin[5] = 2e-3;
  sin[6] = 1e-3;
  MakeCircuit();
  for (const double t : {0.0, 0.1e-3, 0.25e-3, 1.3e-3, 2.5e-3, 3.7e-3}) {
    SCOPED_TRACE(t);
    SolveAt(t);
    const double damping = std::exp(-(t - 2e-3 * std::floor(t / 2e-3)) / 1e-3);
    EXPECT_NEAR(V(2), 1 + 2 * damping * std::sin(2 * kPi * 1e3 * t + kPi / 2), 1e-9);
  }
  // Before the run's start only the offset.
  SolveAt(-1e-3);
  EXPECT_NEAR(V(2), 1.0, 1e-9);
}

TEST_F(ModelSourcesTest, SineWithoutDampingPeriodIsUndamped) {
  sin[6] = 1e-3;  // TAU alone does not damp
  MakeCircuit();
  SolveAt(0.3e-3);
  EXPECT_NEAR(V(2), 1 + 2 * std::sin(2 * kPi * 0.3 + kPi / 2), 1e-9);
}

TEST_F(ModelSourcesTest, SeriesResistanceDividesWithTheLoad) {
  MakeCircuit(250.0);
  SolveAt(0.1e-3);
  const double value = 1 + 2 * std::sin(2 * kPi * 0.1 + kPi / 2);
  EXPECT_NEAR(V(3), value, 1e-9);
  EXPECT_NEAR(V(2), value * 1000 / 1250, 1e-9);
}

TEST_F(ModelSourcesTest, SourceSteppingScalesBothSources) {
  MakeCircuit();
  state.SourceStepFactor = 0.5;
  SolveAt(3e-6);
  EXPECT_NEAR(V(1), 2.5, 1e-9);
  EXPECT_NEAR(V(2), 0.5 * (1 + 2 * std::sin(2 * kPi * 3e-3 + kPi / 2)), 1e-9);
}

TEST_F(ModelSourcesTest, StepLimitIsATenthOfTheShortestSinePeriod) {
  MakeCircuit();
  SineSource& fast = Add<SineSource>(kSineSourceList);
  std::array<double, kMaxWaveParams> fast_model = sin;
  fast_model[0] = 4e3;
  fast.model = fast_model.data();
  EXPECT_DOUBLE_EQ(SineSourceStepLimit(state, run.deviceLists[kSineSourceList]), 0.1 / 4e3);
  fast_model[0] = 0;  // no frequency, no limit
  EXPECT_DOUBLE_EQ(SineSourceStepLimit(state, run.deviceLists[kSineSourceList]), 0.1 / 1e3);
}

TEST_F(ModelSourcesTest, PulseCornersOfEveryPeriodAreQueued) {
  MakeCircuit();
  TimeEventQueue queue;
  queue.base.Set(0.0, 25e-6);
  ASSERT_EQ(QueuePulseSourceBreakpoints(state, run.deviceLists[kPulseSourceList], TransientTimes{0.0, 25e-6, 1e-6},
                                        queue),
            kOk);
  // The pass queues nothing yet: the corners are fed as the run reaches them.
  EXPECT_TRUE(queue.Empty());
  std::vector<double> times;
  while (queue.FeedCorners() == kOk && !queue.Empty()) {
    times.push_back(queue.base.TimeOf(queue.First()->tick));
    queue.PopTimeEvent();
  }
  const std::vector<double> expected = {1e-6, 2e-6, 4e-6, 5e-6, 11e-6, 12e-6, 14e-6, 15e-6, 21e-6, 22e-6, 24e-6, 25e-6};
  ASSERT_EQ(times.size(), expected.size());
  for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 25e-6 * 1e-9) << i;
}

// A pulse of many periods over the run asks the user once in an analysis: the runs of a series
// after the first (the question answered) queue their corners without asking again.
TEST_F(ModelSourcesTest, ManyPulsePeriodsAreAskedAboutOnceInAnAnalysis) {
  pul[6] = 1e-12;  // 1e7 periods in 10 us
  MakeCircuit();
  RecordingMessageSink sink;
  ResetMessageRoutes();
  ProgramMessageRoutes().sink = &sink;
  sink.ScriptReplies({kButtonYes});
  const TransientTimes times{0.0, 10e-6, 1e-6};
  for (int pass = 0; pass < 3; ++pass) {
    TimeEventQueue queue;
    queue.base.Set(0.0, 10e-6);
    EXPECT_EQ(QueuePulseSourceBreakpoints(state, run.deviceLists[kPulseSourceList], times, queue), kOk) << pass;
  }
  ASSERT_EQ(sink.Messages().size(), 1U);
  EXPECT_EQ(sink.Messages()[0].message_id, 13544);
  // A new analysis asks again; "No" stops it.
  state.pulsePeriodsAsked = false;
  sink.ScriptReplies({kButtonNo});
  TimeEventQueue queue;
  queue.base.Set(0.0, 10e-6);
  EXPECT_EQ(QueuePulseSourceBreakpoints(state, run.deviceLists[kPulseSourceList], times, queue), kErrorStoppedByUser);
  EXPECT_EQ(sink.Messages().size(), 2U);
  ResetMessageRoutes();
}

}  // namespace

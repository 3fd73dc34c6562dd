#include "engine/transient_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "engine/analysis_runs.h"
#include "engine/device_kinds.h"
#include "engine/engine_state.h"
#include "engine/solution_name_binder.h"
#include "engine/sparse_matrix.h"
#include "models/device_kind_table.h"
#include "models/engine_solution_view.h"
#include "tests/models/analog_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

// One waveform of a recorded run: the times and one unknown's values.
struct Waveform {
  std::vector<double> t;
  std::vector<double> v;

  // Linear interpolation between the accepted points around time x.
  double At(double x) const {
    if (x <= t.front()) return v.front();
    for (size_t i = 1; i < t.size(); ++i) {
      if (t[i] >= x) {
        const double f = (x - t[i - 1]) / (t[i] - t[i - 1]);
        return v[i - 1] + f * (v[i] - v[i - 1]);
      }
    }
    return v.back();
  }
};

class TransientRunTest : public AnalogCircuitTest {
 protected:
  void SetUp() override {
    AnalogCircuitTest::SetUp();
    run.options.RELTOL = 1e-5;
    run.options.VNTOL = 1e-9;
    run.options.ABSTOL = 1e-14;
    // A quiet run stops at the operating point; these runs go on through time.
    inputs.quiet = false;
  }

  // A pulse source at node 1 (its seven parameters) driving 1 kOhm into 1 uF at node 2.
  void AddPulsedRc(const std::array<double, 7>& pulse) {
    TimeSource& v = AddVoltageSource(1, 0, 0.0);
    v.wave.waveKind = kWavePulse;
    std::copy(pulse.begin(), pulse.end(), v.wave.params.begin());
    v.wave.lastGivenParam = 6;
    AddResistor(1, 2, 1000.0);
    AddCapacitor(2, 0, 1e-6);
  }
  // Time constants of 1 ns and 1 ms driven by one fast edge at 0.5 ms: three nodes.
  void AddStiffEdgeCircuit() {
    AddPulsedRc({0.0, 1.0, 0.5e-3, 1e-9, 1e-9, 10e-3, 20e-3});
    AddResistor(1, 3, 1.0);
    AddCapacitor(3, 0, 1e-9);
  }

  // Sizes the state for the nodes and runs the transient analysis with the limits.
  int Run(int node_count, const std::string& time_range, const std::string& max_step, bool operating_point) {
    const int unknowns = NumberStateVariables(run.deviceLists, node_count);
    state.SizeVectors(node_count, unknowns - node_count, states_);
    LimitsFieldTexts& limits = inputs.limits;
    limits[kTransientTimeRange] = time_range;
    limits[kTransientMaxStep] = max_step;
    inputs.options = operating_point ? kLimitsOperatingPoint : 0;
    return RunTransientAnalysis(state, inputs, results, loop);
  }

  TransientLoop loop;

  // The recorded waveform of unknown `node` (node voltages from 1, then branch currents).
  Waveform Recorded(int node) const {
    Waveform w;
    const RecordedRun& run = results.Runs().back();
    for (size_t i = 0; i < run.x.size(); ++i) {
      w.t.push_back(run.x[i]);
      w.v.push_back(run.values[i][static_cast<size_t>(node - 1)]);
    }
    return w;
  }
};

TEST_F(TransientRunTest, RcStepResponseFollowsItsClosedFormAndNgspice) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 2, 1000.0);
  AddCapacitor(2, 0, 1e-6);
  ASSERT_EQ(Run(2, "5m", "20u", false), 0);
  const Waveform v2 = Recorded(2);
  ASSERT_GT(v2.t.size(), 20u);
  EXPECT_NEAR(v2.t.back(), 5e-3, 1e-15);
  for (size_t i = 0; i < v2.t.size(); ++i) {
    EXPECT_NEAR(v2.v[i], 1.0 - std::exp(-v2.t[i] / 1e-3), 5e-4) << "t=" << v2.t[i];
  }

  const auto reference = NgspicePrintedRows(
      "rc step\nV1 1 0 DC 1\nR1 1 2 1k\nC1 2 0 1u\n"
      ".options reltol=1e-5 abstol=1e-14 vntol=1e-9 interp\n.tran 100u 5m 0 20u uic\n.print tran v(2)\n.end\n");
  if (reference.empty()) {
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
    GTEST_SKIP() << "ngspice not available";
  }
  for (const auto& [t, v] : reference) EXPECT_NEAR(v2.At(t), v, 5e-4) << "t=" << t;
}

TEST_F(TransientRunTest, RlcRingFollowsItsClosedFormAndNgspice) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 2, 10.0);
  AddInductor(2, 3, 1e-3);
  AddCapacitor(3, 0, 1e-6);
  ASSERT_EQ(Run(3, "1m", "1u", false), 0);
  const Waveform vc = Recorded(3);
  const double alpha = 10.0 / (2 * 1e-3);
  const double wd = std::sqrt(1.0 / (1e-3 * 1e-6) - alpha * alpha);
  for (size_t i = 0; i < vc.t.size(); ++i) {
    const double t = vc.t[i];
    const double expected = 1.0 - std::exp(-alpha * t) * (std::cos(wd * t) + alpha / wd * std::sin(wd * t));
    EXPECT_NEAR(vc.v[i], expected, 1e-3) << "t=" << t;
  }
  const auto reference = NgspicePrintedRows(
      "rlc ring\nV1 1 0 DC 1\nR1 1 2 10\nL1 2 3 1m\nC1 3 0 1u\n"
      ".options reltol=1e-5 abstol=1e-14 vntol=1e-9 interp\n.tran 10u 1m 0 1u uic\n.print tran v(3)\n.end\n");
  if (reference.empty()) {
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
    GTEST_SKIP() << "ngspice not available";
  }
  for (const auto& [t, v] : reference) EXPECT_NEAR(vc.At(t), v, 1e-3) << "t=" << t;
}

TEST_F(TransientRunTest, AnEmptyOrReversedTimeRangeIsIllegal) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 0, 1000.0);
  inputs.quiet = false;
  for (const char* range : {"1m,1m", "1m,2m", "0", "-1"}) {
    ResetRunControl(run);
    EXPECT_EQ(Run(1, range, "", true), kErrorReported) << range;
    EXPECT_EQ(run.control.fatalError, 1) << range;
  }
}

TEST_F(TransientRunTest, PointsThatNeverConvergeAreRetriedUntilTheStepIsTooSmall) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 2, 1000.0);
  AddCapacitor(2, 0, 1e-6);
  run.options.ITL4 = 1;  // no time point can converge in one iteration
  EXPECT_EQ(Run(2, "5m", "10u", true), kErrorReported);
  EXPECT_EQ(run.control.fatalError, 1);
  // Each retry cuts the step by eight: 18 of them take the first step below the minimum step.
  EXPECT_EQ(loop.rejections, 18);
  // Only the operating point was accepted.
  ASSERT_FALSE(results.Runs().empty());
  EXPECT_EQ(results.Runs().back().x.size(), 1u);
  EXPECT_EQ(results.Runs().back().result, kErrorReported);
  // The failure is flagged for the end of the analysis's report; the next run's passes begin by
  // clearing it, and a run that converges leaves it clear.
  EXPECT_EQ(state.timeLoopErrorReported, 1);
  run.options.ITL4 = 10;
  ResetRunControl(run);
  EXPECT_EQ(Run(2, "5m", "10u", true), kOk);
  EXPECT_EQ(state.timeLoopErrorReported, 0);
}

// A switch that toggles at every load has no operating point at any source level: the run ends
// at its operating point with the failure shown, and the failure is flagged for the report.
TEST_F(TransientRunTest, AnOperatingPointThatNeverConvergesEndsTheRunWithItsListFlagged) {
  AddSelfTogglingSwitchCircuit();
  EXPECT_EQ(Run(2, "5m", "10u", true), kErrorReported);
  EXPECT_EQ(run.control.fatalError, 1);
  EXPECT_EQ(state.timeLoopErrorReported, 1);
}

TEST_F(TransientRunTest, EscStopsTheRun) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 2, 1000.0);
  AddCapacitor(2, 0, 1e-6);
  inputs.quiet = false;
  status.ScriptKeys({0, 0, 0, 0, kEscapeKey});
  EXPECT_EQ(Run(2, "5m", "10u", true), kErrorStoppedByUser);
  ASSERT_FALSE(results.Runs().empty());
  EXPECT_TRUE(results.Runs().back().ended);
  EXPECT_LT(results.Runs().back().x.back(), 5e-3);
}

// Breakpoints that a test kind queues: the corners of a made-up waveform.
constexpr double kCorners[] = {0.3e-3, 0.7e-3, 1.234567e-3, 1.234567e-3 + 1.5e-11};

int QueueTestCorners(EngineState&, DeviceList&, const TransientTimes&, TimeEventQueue& queue) {
  for (const double t : kCorners) {
    if (const int error = queue.ScheduleBreakpoint(queue.base.TickOf(t)); error != 0) return error;
  }
  return 0;
}

// A linear circuit loads the same matrix at every iteration of a time step, and a resistive one
// at every step: such a factorization takes the factors of the one before. A capacitor's
// conductance goes with the step, so a step of a new length is factored anew.
TEST_F(TransientRunTest, AnUnchangedMatrixKeepsItsFactorsAndANewStepIsFactoredAnew) {
  for (const bool capacitor : {false, true}) {
    SCOPED_TRACE(capacitor ? "RC" : "resistive divider");
    StartOver();
    TimeSource& v = AddVoltageSource(1, 0, 0.0);
    v.wave.waveKind = kWavePulse;
    const std::array<double, 7> pulse{0.0, 1.0, 0.5e-3, 1e-6, 1e-6, 1e-3, 3e-3};
    std::copy(pulse.begin(), pulse.end(), v.wave.params.begin());
    v.wave.lastGivenParam = 6;
    AddResistor(1, 2, 1000.0);
    if (capacitor) {
      AddCapacitor(2, 0, 1e-6);
    } else {
      AddResistor(2, 0, 1000.0);
    }
    ASSERT_EQ(Run(2, "3m", "100u", true), 0);
    // One factorization for each solution.
    const long factorizations = state.solveCount;
    const long reused = static_cast<long>(state.Matrix()->ReusedFactorizations());
    const std::vector<double>& x = results.Runs().back().x;
    ASSERT_GT(x.size(), 40u);
    if (!capacitor) {
      // A few factorizations at the start (the ordering and the first refactorizations), and
      // none more however many points follow.
      EXPECT_LE(factorizations - reused, 3) << factorizations << " factorizations";
      continue;
    }
    long new_steps = 0;
    for (size_t i = 2; i < x.size(); ++i) {
      const double step = x[i] - x[i - 1];
      const double last = x[i - 1] - x[i - 2];
      if (std::abs(step - last) > 1e-9 * last) ++new_steps;
    }
    EXPECT_GT(new_steps, 10);
    EXPECT_GE(factorizations - reused, new_steps);
    EXPECT_GT(reused, 0);
  }
}

TEST_F(TransientRunTest, StepsLandExactlyOnBreakpointsAndRestartSmall) {
  std::array<DeviceKindRow, kDeviceListCount> table = DeviceKindTable;
  table[kIndependentSourceList].breakpoints = QueueTestCorners;
  InstallDeviceKinds(table);
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 2, 1000.0);
  AddCapacitor(2, 0, 1e-6);
  const int result = Run(2, "2m", "50u", true);
  InstallModelDeviceKinds();
  ASSERT_EQ(result, 0);
  const std::vector<double>& x = results.Runs().back().x;
  TimeBase base;
  base.Set(0.0, 2e-3);
  for (const double corner : kCorners) {
    const double landing = base.TimeOf(base.TickOf(corner));
    auto at = std::find_if(x.begin(), x.end(), [&](double t) { return std::abs(t - landing) < 1e-18; });
    if (corner == kCorners[3]) {
      // Within the merge window of the corner before it: dropped from the queue.
      EXPECT_EQ(at, x.end());
      continue;
    }
    ASSERT_NE(at, x.end()) << corner;
    ASSERT_NE(at + 1, x.end());
    // The next step is at most a tenth of the way to the next corner or of the largest step.
    EXPECT_LE(*(at + 1) - *at, 5e-6 * 1.0001) << corner;
  }
  // Times only ever go forward.
  for (size_t i = 1; i < x.size(); ++i) EXPECT_GT(x[i], x[i - 1]);
  EXPECT_NEAR(x.back(), 2e-3, 1e-15);
}

bool Landed(const std::vector<double>& x, double tmax, double corner) {
  TimeBase base;
  base.Set(0.0, tmax);
  const double landing = base.TimeOf(static_cast<uint32_t>(corner / base.unit));
  return std::any_of(x.begin(), x.end(), [&](double t) { return std::abs(t - landing) < 1e-18; });
}

TEST_F(TransientRunTest, PulseEdgesAreLandedAndRejectedStepsRecover) {
  AddPulsedRc({0.0, 1.0, 0.5e-3, 1e-6, 1e-6, 1e-3, 3e-3});
  ASSERT_EQ(Run(2, "3m", "100u", true), 0);
  const std::vector<double>& x = results.Runs().back().x;
  for (const double corner : {0.5e-3, 0.501e-3, 1.501e-3, 1.502e-3}) EXPECT_TRUE(Landed(x, 3e-3, corner)) << corner;
  EXPECT_GT(loop.rejections, 0);
  const Waveform v2 = Recorded(2);
  EXPECT_NEAR(v2.At(0.4e-3), 0.0, 1e-9);
  const double tau = 1e-3;
  // After the 1 us ramp the RC charges from (nearly) zero.
  for (double t : {0.8e-3, 1.0e-3, 1.4e-3}) {
    EXPECT_NEAR(v2.At(t), 1.0 - std::exp(-(t - 0.5005e-3) / tau), 2e-3) << t;
  }

  const auto reference = NgspicePrintedRows(
      "rc pulse\nV1 1 0 PULSE(0 1 0.5m 1u 1u 1m 3m)\nR1 1 2 1k\nC1 2 0 1u\n"
      ".options reltol=1e-5 abstol=1e-14 vntol=1e-9\n.tran 50u 3m 0 100u\n.print tran v(2)\n.end\n");
  if (reference.empty()) {
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
    GTEST_SKIP() << "ngspice not available";
  }
  for (const auto& [t, value] : reference) EXPECT_NEAR(v2.At(t), value, 2e-3) << "t=" << t;
}

// Every corner of every source queued at set-up, as the queue was seeded before the corners were
// fed to it as the run goes on.
int QueueEveryCornerAtSetUp(EngineState&, DeviceList& list, const TransientTimes& times, TimeEventQueue& queue) {
  for (DeviceRecord* record = list.items.head; record != nullptr; record = record->next) {
    SourceWaveform& wave = static_cast<TimeSource*>(record)->wave;
    FillWaveformDefaults(wave, times.tmax, times.printStep);
    for (double t = times.tmin, corner = NextWaveformBreakpoint(wave, t); corner > t && corner <= times.tmax;
         t = corner, corner = NextWaveformBreakpoint(wave, t)) {
      const auto tick = static_cast<uint32_t>((corner - queue.base.offset) / queue.base.unit);
      if (const int error = queue.ScheduleBreakpoint(tick); error != 0) return error;
    }
  }
  return 0;
}

TEST_F(TransientRunTest, FedCornersGiveTheTimePointsOfCornersQueuedAtSetUp) {
  TimeSource& v1 = AddVoltageSource(1, 0, 0.0);
  v1.wave.waveKind = kWavePulse;
  v1.wave.params = {0.0, 1.0, 0.1e-3, 10e-6, 10e-6, 0.2e-3, 0.5e-3};
  v1.wave.lastGivenParam = 6;
  // Its first corner is 15 ps (5 ticks) after the first corner of V1, which the merge keeps.
  TimeSource& v2 = AddVoltageSource(3, 0, 0.0);
  v2.wave.waveKind = kWavePulse;
  v2.wave.params = {0.0, 2.0, 0.1e-3 + 15e-12, 5e-6, 5e-6, 0.1e-3, 0.3e-3};
  v2.wave.lastGivenParam = 6;
  AddResistor(1, 2, 1000.0);
  AddResistor(3, 2, 2000.0);
  AddCapacitor(2, 0, 0.1e-6);
  ASSERT_EQ(Run(3, "3m", "50u", true), 0);
  const std::vector<double> fed = results.Runs().back().x;
  std::array<DeviceKindRow, kDeviceListCount> table = DeviceKindTable;
  table[kIndependentSourceList].breakpoints = QueueEveryCornerAtSetUp;
  InstallDeviceKinds(table);
  const int result = Run(3, "3m", "50u", true);
  InstallModelDeviceKinds();
  ASSERT_EQ(result, 0);
  EXPECT_EQ(fed, results.Runs().back().x);
  EXPECT_GT(fed.size(), 100u);
}

TEST_F(TransientRunTest, AFastPulseOverALongRunQueuesOnlyItsFirstCornerAtSetUp) {
  TimeSource& v = AddVoltageSource(1, 0, 0.0);
  v.wave.waveKind = kWavePulse;
  v.wave.params = {0.0, 1.0, 5e-9, 1e-9, 1e-9, 18e-9, 40e-9};  // 2.5 million periods in 100 ms
  v.wave.lastGivenParam = 6;
  AddResistor(1, 0, 1000.0);
  loop.settings.tmin = 0.0;
  loop.settings.tmax = 0.1;
  loop.settings.printStep = 1e-3;
  ASSERT_EQ(BuildPulseBreakpoints(state, loop), 0);
  // The start and the stop; the first corner (5 ns, tick 50) comes in once the run leaves the start.
  EXPECT_EQ(loop.queue.Count(), 2);
  loop.queue.PopTimeEvent();
  ASSERT_EQ(loop.queue.FeedCorners(), 0);
  EXPECT_EQ(loop.queue.First()->tick, 50u);
  EXPECT_EQ(loop.queue.Count(), 2);
}

TEST_F(TransientRunTest, PwlCornersAreLandedExactly) {
  TimeSource& v = AddVoltageSource(1, 0, 0.0);
  v.wave.waveKind = kWavePwl;
  for (const auto& [t, value] : {std::pair{0.0, "0"}, {1e-3, "1"}, {1.3e-3, "1"}, {2e-3, "-1"}}) {
    v.wave.pwl.pwlEntries.push_back({.kind = kPwlPoint, .time = t, .valueText = value, .repeatCount = 0});
  }
  AddResistor(1, 2, 1000.0);
  AddCapacitor(2, 0, 1e-9);
  ASSERT_EQ(Run(2, "3m", "", true), 0);
  const std::vector<double>& x = results.Runs().back().x;
  for (const double corner : {1e-3, 1.3e-3, 2e-3}) EXPECT_TRUE(Landed(x, 3e-3, corner)) << corner;
  const Waveform v1 = Recorded(1);
  // Corners truncate to their tick, so a landing may come up to one tick (1e-12 s) early.
  EXPECT_NEAR(v1.At(1.3e-3), 1.0, 1e-8);
  EXPECT_NEAR(v1.At(2.5e-3), -1.0, 1e-9);
}

}  // namespace

namespace {

TEST_F(TransientRunTest, ASineWithoutFrequencyLimitsTheStepByItsDefaultFrequency) {
  // SIN 0 1: the frequency defaults to 1 / stop time, and the step to a tenth of its period.
  TimeSource& v = AddVoltageSource(1, 0, 0.0);
  v.wave.waveKind = kWaveSin;
  v.wave.params = {0, 1, 0, 0, 0, 0, 0};
  v.wave.lastGivenParam = 1;
  AddResistor(1, 2, 1000.0);
  AddCapacitor(2, 0, 1e-9);
  ASSERT_EQ(Run(2, "1m", "1m", true), 0);
  EXPECT_DOUBLE_EQ(loop.settings.maxStep, 0.1 * 1e-3);
  const std::vector<double>& x = results.Runs().back().x;
  for (size_t i = 1; i < x.size(); ++i) EXPECT_LE(x[i] - x[i - 1], 1e-4 * (1 + 1e-9)) << x[i];
}

TEST_F(TransientRunTest, RlStepResponseFollowsItsClosedFormThroughNamedWaveforms) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 2, 100.0);
  InductorInstance& l1 = AddInductor(2, 0, 10e-3);
  EngineSolutionView view(state);
  view.nodeNames = {{"OUT", 2}};
  view.partNames = {{"L1", &l1}};
  const ScopedSolutionNameBinder binder(state.run.expr, view);
  results.RecordWaveforms({"V(OUT)", "I(L1)"});
  ASSERT_EQ(Run(2, "500u", "1u", false), 0);
  const RecordedRun& run = results.Runs().back();
  ASSERT_EQ(run.waveformError, 0);
  const double tau = 10e-3 / 100.0;
  ASSERT_EQ(run.waveforms[1].size(), run.x.size());
  for (size_t i = 0; i < run.x.size(); ++i) {
    const double decay = std::exp(-run.x[i] / tau);
    EXPECT_NEAR(run.waveforms[0][i], decay, 1e-3) << "t=" << run.x[i];
    EXPECT_NEAR(run.waveforms[1][i], (1.0 - decay) / 100.0, 1e-5) << "t=" << run.x[i];
  }
}

TEST_F(TransientRunTest, LcTankRingsWithItsPeriod) {
  AddVoltageSource(1, 0, 1.0);
  AddInductor(1, 2, 1e-3);
  AddCapacitor(2, 0, 1e-6);
  ASSERT_EQ(Run(2, "1m", "1u", false), 0);
  const Waveform vc = Recorded(2);
  // Upward crossings of the mean (1 V), interpolated between the points around them.
  std::vector<double> crossings;
  for (size_t i = 1; i < vc.t.size(); ++i) {
    if (vc.v[i - 1] < 1.0 && vc.v[i] >= 1.0) {
      const double f = (1.0 - vc.v[i - 1]) / (vc.v[i] - vc.v[i - 1]);
      crossings.push_back(vc.t[i - 1] + f * (vc.t[i] - vc.t[i - 1]));
    }
  }
  ASSERT_GE(crossings.size(), 4u);
  const double period = 2.0 * M_PI * std::sqrt(1e-3 * 1e-6);
  const double measured = (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
  EXPECT_NEAR(measured, period, period * 1e-3);
  // No damping: the swing stays 0 to 2 V.
  EXPECT_NEAR(*std::max_element(vc.v.begin(), vc.v.end()), 2.0, 1e-3);
}

TEST_F(TransientRunTest, StiffCircuitRejectsStepsAtTheEdgeAndRecovers) {
  AddStiffEdgeCircuit();
  ASSERT_EQ(Run(3, "2m", "", true), 0);
  EXPECT_GT(loop.rejections, 0);
  const std::vector<double>& x = results.Runs().back().x;
  EXPECT_NEAR(x.back(), 2e-3, 1e-15);
  // Fine steps at the edge, and steps back near the largest step well after it.
  double smallest_after_edge = 1.0;
  double largest_late = 0.0;
  for (size_t i = 1; i < x.size(); ++i) {
    EXPECT_GT(x[i], x[i - 1]);
    if (x[i - 1] >= 0.5e-3 && x[i] <= 0.51e-3) smallest_after_edge = std::min(smallest_after_edge, x[i] - x[i - 1]);
    if (x[i - 1] >= 1.5e-3) largest_late = std::max(largest_late, x[i] - x[i - 1]);
  }
  EXPECT_LT(smallest_after_edge, 1e-9);
  EXPECT_GT(largest_late, 1000.0 * smallest_after_edge);
  const Waveform v2 = Recorded(2);
  const Waveform v3 = Recorded(3);
  EXPECT_NEAR(v3.At(0.6e-3), 1.0, 1e-6);
  for (double t : {0.8e-3, 1.2e-3, 2e-3}) {
    EXPECT_NEAR(v2.At(t), 1.0 - std::exp(-(t - 0.5e-3) / 1e-3), 2e-3) << t;
  }
}

// What the devices saw at each predictor load: the point's time and step, and the factor of the
// line through the last two accepted points.
struct PredictorLoad {
  double time;
  double step;
  double factor;
};
std::vector<PredictorLoad> predictor_loads;

int RecordPredictorLoads(EngineState& state, DeviceList& list) {
  if (state.EngineInitMode == kLoadPredictor) predictor_loads.push_back({state.time, state.step, state.predictorFactor});
  return DeviceKindTable[kResistorList].load(state, list);
}

// The predictor of every new time point extrapolates along the last accepted step: its factor is
// the new step over that step, through rejections (a rejected point is retried from the same
// accepted point with a smaller step) and the small steps after the edges, whatever a DC sweep
// left behind.
TEST_F(TransientRunTest, ThePredictorFactorIsTheStepOverTheLastAcceptedStep) {
  std::array<DeviceKindRow, kDeviceListCount> table = DeviceKindTable;
  table[kResistorList].load = RecordPredictorLoads;
  InstallDeviceKinds(table);
  predictor_loads.clear();
  AddStiffEdgeCircuit();
  state.predictorFactor = 7.0;
  const int result = Run(3, "2m", "", true);
  InstallModelDeviceKinds();
  ASSERT_EQ(result, 0);
  ASSERT_GT(loop.rejections, 0);
  const std::vector<double>& x = results.Runs().back().x;
  ASSERT_GT(predictor_loads.size(), x.size() / 2);
  for (const PredictorLoad& load : predictor_loads) {
    // The accepted point the step starts from, and the step that reached it.
    const double from = load.time - load.step;
    const auto at = std::min_element(x.begin(), x.end(), [&](double a, double b) {
      return std::abs(a - from) < std::abs(b - from);
    });
    ASSERT_NE(at, x.begin());
    ASSERT_NEAR(*at, from, 1e-12 * load.time) << load.time;
    const double last_step = *at - *(at - 1);
    ASSERT_NEAR(load.factor, load.step / last_step, 1e-5 * load.step / last_step) << load.time;
  }
}

// The temperatures the runs were brought to, in order.
std::vector<double> updated_temperatures;

int RecordTemperature(EngineState&, double celsius) {
  // The run is in progress while its models and devices are brought to its temperature.
  if (!EngineRunInProgress()) return 1;
  updated_temperatures.push_back(celsius);
  return 0;
}

TEST_F(TransientRunTest, EachTemperatureOfTheFieldGetsARunAfterItsUpdate) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 2, 1000.0);
  AddCapacitor(2, 0, 1e-6);
  const int unknowns = NumberStateVariables(run.deviceLists, 2);
  state.SizeVectors(2, unknowns - 2, states_);
  LimitsFieldTexts& limits = inputs.limits;
  limits[kTransientTimeRange] = "1m";
  struct Case {
    const char* field;
    bool list;
    std::vector<double> temperatures;
  };
  for (const Case& c : {Case{"", false, {27.0}}, Case{"100,0,50", false, {0.0, 50.0, 100.0}},
                        Case{"100,0,30", false, {0.0, 30.0, 60.0, 90.0}}, Case{"50,80", false, {80.0}},
                        Case{"0,27,-40", true, {0.0, 27.0, -40.0}}}) {
    limits[kTransientTemperature] = c.field;
    inputs.temperatureIsList = c.list;
    status.ClearRecord();
    results.ClearRecord();
    updated_temperatures.clear();
    ASSERT_EQ(RunTransientAnalysis(state, inputs, results, loop, &RecordTemperature), 0) << c.field;
    EXPECT_EQ(updated_temperatures, c.temperatures) << c.field;
    std::vector<double> run_temperatures;
    for (const RecordedRun& run : results.Runs()) {
      run_temperatures.push_back(run.temperature);
      EXPECT_TRUE(run.ended);
      EXPECT_NEAR(run.x.back(), 1e-3, 1e-15);
    }
    EXPECT_EQ(run_temperatures, c.temperatures) << c.field;
    EXPECT_EQ(loop.runs, static_cast<int>(c.temperatures.size()));
  }
  EXPECT_FALSE(EngineRunInProgress());
}

TEST_F(TransientRunTest, TemperaturesBeyondTenThousandDegreesAreIllegal) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 0, 1000.0);
  for (const auto& [field, ok] : {std::pair{"10000", true}, {"-10000", true}, {"10000.5", false}, {"-1e5", false}}) {
    ResetRunControl(run);
    inputs.limits[kTransientTemperature] = field;
    EXPECT_EQ(Run(1, "1m", "", true), ok ? kOk : kErrorReported) << field;
    EXPECT_EQ(run.control.fatalError, ok ? 0 : 1) << field;
  }
}

TEST_F(TransientRunTest, AQuietRunComputesTheOperatingPointOnly) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 2, 1000.0);
  AddCapacitor(2, 0, 1e-6);
  inputs.quiet = true;
  ASSERT_EQ(Run(2, "5m", "", true), 0);
  EXPECT_TRUE(results.Runs().back().x.empty());
  EXPECT_NEAR(state.solution[2], 1.0, 1e-8);
}

// The run reads its inputs once, into its own copy: the caller's texts stay as they were, and the
// end of the analysis hands back the limits as the run filled them.
TEST_F(TransientRunTest, TheRunWorksOnItsOwnCopyOfItsInputsAndHandsBackWhatItFilledIn) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 0, 1000.0);
  ASSERT_EQ(Run(1, "1m", "", true), kOk);
  EXPECT_EQ(inputs.limits[kTransientMaxStep], "");
  EXPECT_EQ(inputs.limits[kTransientPoints], "");
  ASSERT_TRUE(results.EndedInputs().has_value());
  const LimitsFieldTexts& used = results.EndedInputs()->limits;
  EXPECT_EQ(used[kTransientTimeRange], "1m");
  EXPECT_EQ(used[kTransientMaxStep], "0");
  EXPECT_EQ(used[kTransientPoints], "51");
}

// A converged point is rejected when its step exceeds the step its truncation error allows by
// more than a tenth of itself, and order 2 is taken when it grows the step by more than 5%.
TEST(TimeStepRules, RejectionAndOrderFollowTheirMargins) {
  struct Case {
    double step, estimate;
    bool rejected, second_order;
  };
  const Case cases[] = {
      {1.0, 2.0, false, true},     // room to grow
      {1.0, 1.0, false, false},    // exactly the step: kept, order 2 gains nothing
      {1.0, 1.04, false, false},   // less than 5% growth stays at order 1
      {1.0, 1.06, false, true},
      {1.0, 0.91, false, false},   // up to a tenth too large is accepted
      {1.0, 0.9, false, false},    // the margin itself
      {1.0, 0.89, true, false},
      {1.0, 0.5, true, false},
      {2e-9, 1.7e-9, true, false},  // the margins are relative to the step
      {2e-9, 1.9e-9, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TruncationErrorRejects(c.step, c.estimate), c.rejected) << c.step << " " << c.estimate;
    EXPECT_EQ(SecondOrderGrowsTheStep(c.step, c.estimate), c.second_order) << c.step << " " << c.estimate;
  }
}

TEST(DspSampling, CountFollowsTheToleranceTheStepsAndTheLimit) {
  struct Case {
    double reltol;
    double steps;  // span / maximum step
    int limit;
    int count;
  };
  for (const Case& c : {Case{1e-3, 50, 262144, 512}, Case{1e-3, 1000, 262144, 1024}, Case{1e-3, 1e8, 262144, 262144},
                        Case{1e-1, 10, 262144, 128}, Case{1e-3, 1000, 300, 300}, Case{1e-4, 10, 262144, 1024},
                        Case{1e-50, 10, 262144, 262144}}) {
    const DspSampling sampling = ComputeDspSampling(c.reltol, 0.0, 1.0, 1.0 / c.steps, c.limit);
    EXPECT_EQ(sampling.count, c.count) << c.reltol << " " << c.steps;
    EXPECT_DOUBLE_EQ(sampling.interval, 2.0 / c.count);
  }
}

}  // namespace

TEST_F(TransientRunTest, ARunReportsItsProgressInWholePercentOfItsTimeSpan) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 2, 1000.0);
  AddCapacitor(2, 0, 1e-6);
  ASSERT_EQ(Run(2, "5m", "20u", false), 0);
  // The indicator came and went; the positions climb from the start to 100 and never fall.
  EXPECT_EQ(status.ProgressCount(), -1);
  const std::vector<int>& positions = status.ProgressPositions();
  ASSERT_GT(positions.size(), 20u);
  EXPECT_LE(positions.front(), 1);
  EXPECT_EQ(positions.back(), 100);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));

  // A quiet run shows no progress.
  status.ClearRecord();
  results.ClearRecord();
  status.BeginProgress(7);
  inputs.quiet = true;
  ASSERT_EQ(Run(2, "5m", "20u", false), 0);
  EXPECT_EQ(status.ProgressCount(), 7);
  EXPECT_TRUE(status.ProgressPositions().empty());
}

// A run whose inputs name a status (a run on a worker thread, a quiet tool's) shows its prompt and
// progress there; the program's status sees none of them.
TEST_F(TransientRunTest, ARunShowsItsTextsOnTheStatusItsInputsName) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 2, 1000.0);
  AddCapacitor(2, 0, 1e-6);
  RecordingRunStatus own;
  inputs.status = &own;
  ASSERT_EQ(Run(2, "5m", "20u", false), 0);
  const std::vector<std::string>& prompts = own.StatusPrompts();
  EXPECT_NE(std::find(prompts.begin(), prompts.end(), "Running Transient Analysis."), prompts.end());
  ASSERT_GT(own.ProgressPositions().size(), 20u);
  EXPECT_EQ(own.ProgressPositions().back(), 100);
  EXPECT_EQ(own.ProgressCount(), -1);
  EXPECT_TRUE(status.StatusPrompts().empty());
  EXPECT_TRUE(status.ProgressPositions().empty());
}

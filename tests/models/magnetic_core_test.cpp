#include "models/magnetic_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "engine/transient_run.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {


constexpr double kMu0 = 1.2566370614359173e-6;

// Run results that also sample the core's applied field and magnetisation at every accepted point.
class CoreProbeResults : public RecordingRunResults {
 public:
  const MagneticCore* core = nullptr;
  std::vector<double> h;
  std::vector<double> m;

  void AcceptPoint(double x, std::span<const double> values) override {
    RecordingRunResults::AcceptPoint(x, values);
    h.push_back(core->appliedField);
    m.push_back(core->magnetization);
  }
};

class MagneticCoreTest : public AnalogCircuitTest {
 protected:
  // AREA 1 cm^2, PATH 10 cm; an anhysteretic curve without runaway (ALPHA MS / 3A below 1).
  std::vector<double> model_ = {1.0, 10.0, 0.0, 4e5, 100.0, 0.1, 50.0, 1e-4};

  // A winding of `turns` on a core of the model, between the nodes.
  InductorInstance& AddWinding(int a, int b, double turns) {
    InductorInstance& l = AddInductor(a, b, turns);
    l.turns = turns;
    if (core_ == nullptr) {
      core_ = &Add<MagneticCore>(kMutualInductanceList);
      core_->model = model_.data();
    }
    l.core = core_;
    return l;
  }
  MutualInductance& AddOneWindingCoupling(InductorInstance& l) {
    MutualInductance& k = Add<MutualInductance>(kInductorCouplingList);
    k.inductor1 = &l;
    k.couplingFactor = 1.0;
    return k;
  }

  // Man = MS L((H + ALPHA Man) / A) by plain fixed-point iteration, for H > 0.
  double Anhysteretic(double h) const {
    double man = 0.0;
    for (int i = 0; i < 200; ++i) {
      const double x = (h + model_[core_slot::kAlpha] * man) / model_[core_slot::kA];
      man = model_[core_slot::kMs] * (1.0 / std::tanh(x) - 1.0 / x);
    }
    return man;
  }

  MagneticCore* core_ = nullptr;
};

// A winding of 100 turns driven by a 50 Hz sine current of 2 A peak (H peak 2000 A/m): over the
// second cycle the core traces a loop whose coercive field is the size of the pinning K,
// symmetric about the origin, and whose tips reach the anhysteretic curve near saturation. The
// winding voltage is the derivative of its flux N mu0 M A.
TEST_F(MagneticCoreTest, SineDriveTracesAHysteresisLoop) {
  run.options.RELTOL = 1e-4;
  TimeSource& drive = AddCurrentSource(0, 1, 0.0);
  drive.wave.waveKind = kWaveSin;
  drive.wave.params = {0.0, 2.0, 50.0, 0.0, 0.0, 0.0};
  drive.wave.lastGivenParam = 2;
  InductorInstance& winding = AddWinding(1, 0, 100.0);
  AddOneWindingCoupling(winding);

  const int unknowns = NumberStateVariables(run.deviceLists, 1);
  state.SizeVectors(1, unknowns - 1, states_);
  CoreProbeResults probe;
  probe.core = core_;
  LimitsFieldTexts& limits = inputs.limits;
  limits[kTransientTimeRange] = "40m";
  limits[kTransientMaxStep] = "20u";
  inputs.options = kLimitsOperatingPoint;
  ASSERT_EQ(RunTransientAnalysis(state, inputs, probe), kOk);
  const RecordedRun& run = probe.Runs().back();
  ASSERT_EQ(run.x.size(), probe.m.size());
  ASSERT_GT(run.x.size(), 1000u);

  // The second cycle, from its trough at 15 ms on.
  double hc_rising = 0.0, hc_falling = 0.0, mr_rising = 0.0, mr_falling = 0.0;
  double m_top = 0.0, h_top = 0.0;
  for (size_t i = 1; i < run.x.size(); ++i) {
    if (run.x[i - 1] < 12.5e-3) continue;
    const double h0 = probe.h[i - 1], h1 = probe.h[i], m0 = probe.m[i - 1], m1 = probe.m[i];
    if ((m0 < 0.0) != (m1 < 0.0)) {
      const double hc = h0 + (h1 - h0) * (0.0 - m0) / (m1 - m0);
      (m1 > m0 ? hc_rising : hc_falling) = hc;
    }
    if ((h0 < 0.0) != (h1 < 0.0)) {
      const double mr = m0 + (m1 - m0) * (0.0 - h0) / (h1 - h0);
      (h1 > h0 ? mr_rising : mr_falling) = mr;
    }
    if (h1 > h_top) {
      h_top = h1;
      m_top = m1;
    }
  }
  const double k = model_[core_slot::kK];
  EXPECT_GT(hc_rising, 0.5 * k);
  EXPECT_LT(hc_rising, 1.5 * k);
  EXPECT_NEAR(hc_falling, -hc_rising, 0.05 * hc_rising);
  // Remanence: rising through H = 0 the core is still magnetised downwards, falling upwards.
  EXPECT_LT(mr_rising, 0.0);
  EXPECT_NEAR(mr_falling, -mr_rising, 0.05 * mr_falling);
  // The tip: H at the drive's peak, M on the anhysteretic curve, near MS.
  EXPECT_NEAR(h_top, 100.0 * 2.0 / 0.1, 1.0);
  const double man_top = Anhysteretic(h_top);
  EXPECT_GT(man_top, 0.9 * model_[core_slot::kMs]);
  EXPECT_NEAR(m_top, man_top, 0.02 * model_[core_slot::kMs]);

  // The winding voltage integrates to the flux change over the rising half cycle.
  double flux_integral = 0.0;
  size_t first = 0, last = 0;
  for (size_t i = 1; i < run.x.size(); ++i) {
    if (run.x[i] <= 25e-3 || run.x[i] > 35e-3) continue;
    if (first == 0) first = i - 1;
    last = i;
    flux_integral += 0.5 * (run.values[i][0] + run.values[i - 1][0]) * (run.x[i] - run.x[i - 1]);
  }
  const double flux_change = 100.0 * kMu0 * (probe.m[last] - probe.m[first]) * 1e-4;
  EXPECT_NEAR(flux_integral, flux_change, 0.02 * std::fabs(flux_change));
}

// A gap in the path: the material's field Hw settles where the gap's share of the ampere-turns
// carries M (M = (H - Hw) PATH / GAP), so the same current magnetises the core far less.
TEST_F(MagneticCoreTest, AGapSharesTheFieldWithTheCore) {
  model_[core_slot::kGap] = 0.1;
  AddCurrentSource(0, 1, 0.5);
  InductorInstance& winding = AddWinding(1, 0, 100.0);
  AddOneWindingCoupling(winding);
  ASSERT_EQ(Build(1), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  const double h = 100.0 * 0.5 / 0.1;
  EXPECT_NEAR(core_->appliedField, h, 1e-9 * h);
  const double m = core_->magnetization;
  EXPECT_NEAR(m, (h - core_->coreField) * model_[core_slot::kPath] / model_[core_slot::kGap], 1e-3 * m);
  EXPECT_GT(m, 0.0);
  EXPECT_LT(m, 0.5 * Anhysteretic(h));
}

// Two windings on one core: the applied field is the sum of their ampere-turns, and each
// winding's inductance scales with its turns squared.
TEST_F(MagneticCoreTest, WindingsAddTheirAmpereTurns) {
  AddCurrentSource(0, 1, 0.2);
  AddCurrentSource(0, 2, -0.1);
  InductorInstance& primary = AddWinding(1, 0, 100.0);
  InductorInstance& secondary = AddWinding(2, 0, 50.0);
  AddCoupling(primary, secondary, 1.0);
  ASSERT_EQ(Build(2), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_NEAR(core_->appliedField, (100.0 * 0.2 - 50.0 * 0.1) / 0.1, 1e-9);
  EXPECT_NEAR(primary.inductance / secondary.inductance, 4.0, 1e-12);
  EXPECT_NEAR(primary.flux / secondary.flux, 2.0, 1e-12);
}

TEST_F(MagneticCoreTest, StatesSaveAndRestoreFivePerCore) {
  MagneticCore& a = Add<MagneticCore>(kMutualInductanceList);
  MagneticCore& b = Add<MagneticCore>(kMutualInductanceList);
  a.anhystereticM = 1.0;
  a.acceptedAppliedField = 2.0;
  a.acceptedCoreField = 3.0;
  a.acceptedM = 4.0;
  a.slopeMemory = 5.0;
  b.acceptedM = 9.0;
  DeviceList& cores = run.deviceLists[kMutualInductanceList];
  std::vector<double> saved;
  EXPECT_EQ(SaveRestoreCoreStates(cores, saved, 2), 10);
  EXPECT_TRUE(saved.empty());
  EXPECT_EQ(SaveRestoreCoreStates(cores, saved, 0), 10);
  EXPECT_EQ(saved, (std::vector<double>{1, 2, 3, 4, 5, 0, 0, 0, 9, 0}));
  SetCoreStates(cores, kCoreClear);
  EXPECT_EQ(a.acceptedM, 0.0);
  bool ok = false;
  SaveRestoreCoreStates(cores, saved, 1, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(a.acceptedCoreField, 3.0);
  EXPECT_EQ(b.acceptedM, 9.0);
  std::vector<double> short_list = {1.0, 2.0};
  SaveRestoreCoreStates(cores, short_list, 1, &ok);
  EXPECT_FALSE(ok);
}

// A rejected point goes back to the accepted one: the magnetisation it computed is forgotten,
// and the retry's irreversible change starts from the accepted state.
TEST_F(MagneticCoreTest, ARetryStartsFromTheAcceptedPoint) {
  TimeSource& drive = AddCurrentSource(0, 1, 0.2);
  InductorInstance& winding = AddWinding(1, 0, 100.0);
  AddOneWindingCoupling(winding);
  ASSERT_EQ(Build(1), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  const double accepted = core_->magnetization;
  // A later point (the operating point is accepted) with a larger current, then a retry at an
  // earlier time with the first current again.
  state.time = 1e-3;
  drive.wave.dcValue = 1.0;
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_EQ(core_->acceptedM, accepted);
  EXPECT_GT(core_->magnetization, accepted);
  state.time = 0.5e-3;
  drive.wave.dcValue = 0.2;
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_EQ(core_->acceptedM, accepted);
  EXPECT_NEAR(core_->magnetization, accepted, 1e-9 * accepted);
}

TEST(CoreModelTest, ValuesThatMakeNoCoreAreRefused) {
  std::vector<double> good = {1.0, 10.0, 0.0, 4e5, 100.0, 0.1, 50.0, 1e-4};
  EXPECT_EQ(CheckCoreModel(good.data()), kOk);
  for (const int row : {core_slot::kArea, core_slot::kPath, core_slot::kMs, core_slot::kA, core_slot::kK, core_slot::kC, core_slot::kGap}) {
    std::vector<double> bad = good;
    bad[static_cast<size_t>(row)] = -1.0;
    EXPECT_EQ(CheckCoreModel(bad.data()), kCoreModelValuesMessage) << row;
  }
}

TEST(LangevinTest, BothFormsMeetAtTheSeriesLimit) {
  const Langevin below = LangevinFunction(0.00999999);
  const Langevin above = LangevinFunction(0.01);
  EXPECT_NEAR(below.value, above.value, 1e-7);
  EXPECT_NEAR(below.slope, above.slope, 1e-4);
  // Far out the argument of coth is clamped but 1/x is not.
  EXPECT_DOUBLE_EQ(LangevinFunction(1000.0).value, 1.0 - 1e-3);
  EXPECT_DOUBLE_EQ(LangevinFunction(-1000.0).value, -1.0 + 1e-3);
}

}  // namespace

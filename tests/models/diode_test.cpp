/*
 * Exercises the diode model from its parameters up to whole circuits: preparation and temperature
 * update, single loads at a forced junction voltage, operating points and a transient rectifier. A
 * single-load test builds the circuit, sets the voltages and the load mode, calls LoadAllDevices
 * and reads back what the device stored or stamped. Expected values come from equations written
 * out here or, where available, from ngspice. Devices keep a pointer into their model array, so
 * the array must outlive them.
 */
#include "models/diode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "core/error_codes.h"
#include "engine/device_passes.h"
#include "engine/non_convergence.h"
#include "engine/simulation_options.h"
#include "engine/transient_run.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"
#include "tests/models/analog_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {


// A diode model's value array: the table's defaults with the given parameters changed, prepared
// and brought to temperature `t` as a run with the GMIN does.
std::vector<double> DiodeModelOfRun(double gmin, const std::map<int, double>& given, double t) {
  // Slots behind the table's rows hold derived values, such as the thermal voltage, and stay zero
  // until the calls below fill them.
  std::vector<double> values(diode_slot::kCount, 0.0);
  for (size_t row = 0; row < kDiodeParams.size(); ++row) values[row] = kDiodeParams[row].defaultValue;
  for (const auto& [row, value] : given) values[static_cast<size_t>(row)] = value;
  ModelPrepOptions options;
  // GMIN enters the breakdown fit, so it must be the one the loads use.
  options.gmin = gmin;
  PrepareDiodeModel(values, options);
  UpdateDiodeModelTemperature(values, t, options);
  return values;
}

class DiodeTest : public AnalogCircuitTest {
 protected:
  void SetUp() override {
    AnalogCircuitTest::SetUp();
    run.expr.values.gmin = 1e-12;
  }
  // The diode model as the test's run prepares it.
  std::vector<double> DiodeModel(const std::map<int, double>& given, double t = 27.0) const {
    return DiodeModelOfRun(run.expr.values.gmin, given, t);
  }
  // An internal node below zero means no series resistance: the junction then sits at the outer
  // anode. The device keeps only a pointer into model, so the caller's vector must outlive it and
  // must not be resized.
  DiodeDevice& AddDiode(int anode, int cathode, const std::vector<double>& model,
                        int internal = -1) {
    DiodeDevice& d = Add<DiodeDevice>(kDiodeList);
    d.anodeNode = anode;
    d.cathodeNode = cathode;
    d.internalAnodeNode = internal < 0 ? anode : internal;
    d.model = model.data();
    d.index = run.deviceLists[kDiodeList].items.count;
    d.stateIndex = 4 * states_++;
    return d;
  }
  void CompareWithNgspice(double t) {
    run.options.RELTOL = 1e-9;
    run.options.VNTOL = 1e-12;
    run.options.ABSTOL = 1e-18;
    AddVoltageSource(1, 0, 5.0);
    AddResistor(1, 2, 1000.0);
    model_ = DiodeModel({{diode_slot::kIs, 1e-14}, {diode_slot::kN, 1.5}, {diode_slot::kRs, 10.0}, {diode_slot::kCjo, 1e-12}}, t);
    AddDiode(2, 0, model_, 3);
    ASSERT_EQ(Build(3), kOk);
    ASSERT_EQ(OperatingPoint(), kOk);
    const auto ref = NgspiceOperatingPoint(
        "V1 1 0 5\nR1 1 2 1k\nD1 2 0 DX\n.model DX D(IS=1e-14 N=1.5 RS=10 CJO=1p)\n", {"v(2)"},
        t);
    ASSERT_TRUE(ref.has_value());
    // ngspice takes k/q as 8.6173303e-5, 2.9e-5 relative above the 1.3806226e-23 / 1.6021918e-19
    // used here: the junction voltage (about 1.04 V) moves by 3e-5 V for that alone.
    EXPECT_NEAR(V(2), ref->at("v(2)"), 5e-5) << t;
  }
  std::vector<double> model_;
  // One float-mode load with the junction at v, its last accepted voltage already v (so nothing
  // is limited).
  void LoadAt(DiodeDevice& d, double v) {
    state.EngineInitMode = kLoadFloat;
    // Only the anode side is written, so the cathode has to be ground.
    state.solution[static_cast<size_t>(d.internalAnodeNode)] = v;
    d.vd = v;
    ASSERT_EQ(LoadAllDevices(state), kOk);
  }
};

struct CurrentCase {
  const char* what;
  std::map<int, double> given;
  double v;
};

// Expected junction current and conductance by the diode equations, written out independently.
void ExpectedCurrent(const std::vector<double>& m, double v, double gmin, double& id, double& gd) {
  const double vt = m[diode_slot::kVt];
  const double vte = m[diode_slot::kN] * vt;
  const double is = m[diode_slot::kIs];
  const double bv = m[diode_slot::kBv];
  if (m[diode_slot::kLevel] == 1.0) {
    // At 27 degrees with N = 1 the limit is -5 * 0.02586 = -0.129 V; below it the exponential
    // gives way to a flat reverse current.
    if (v >= -5 * vte) {
      id = is * (std::exp(v / vte) - 1) + gmin * v;
      gd = is * std::exp(v / vte) / vte + gmin;
    } else if (bv == 0 || v >= -bv) {
      // The conductance is the chord through the origin, so id comes to -IS + gmin * v: at -30 V
      // and 27 degrees that is -1e-14 - 3e-11 A.
      gd = -is / v + gmin;
      id = gd * v;
    } else {
      // bv is the value fitted by the preparation, not the one given, and the slope uses VT
      // without N.
      const double e = std::exp(-(bv + v) / vt);
      id = -is * e + gmin * v;
      gd = is * e / vt + gmin;
    }
    return;
  }
  double inrm = is * (std::exp(v / vte) - 1);
  double gnrm = is * std::exp(v / vte) / vte;
  const double ikf = m[diode_slot::kIkf];
  if (ikf > 0) {
    // High injection: k falls from 1 to 0.707 when the current reaches IKF. The conductance is the
    // product rule on inrm * k and needs the unscaled inrm, so it is set before inrm.
    const double k = std::sqrt(ikf / (std::fabs(inrm) + ikf));
    gnrm = gnrm * k - 0.5 * inrm * gnrm * k * k * k / ikf;
    inrm *= k;
  }
  id = inrm + gmin * v;
  gd = gnrm + gmin;
  if (m[diode_slot::kIsr] > 0) {
    const double w = 1 - v / m[diode_slot::kVj];
    // The 0.005 keeps s above zero at v = VJ, where w vanishes and the division by s below would
    // fail.
    const double s = w * w + 0.005;
    const double kgen = std::pow(s, m[diode_slot::kM] / 2);
    const double e2 = std::exp(v / (m[diode_slot::kNr] * vt));
    id += kgen * m[diode_slot::kIsr] * (e2 - 1);
    gd += kgen * m[diode_slot::kIsr] * e2 / (m[diode_slot::kNr] * vt) - m[diode_slot::kIsr] * (e2 - 1) * m[diode_slot::kM] * w * kgen / (m[diode_slot::kVj] * s);
  }
  // Added without a voltage threshold. At v = -BV it is IBV; 0.1 V beyond, with NBV = 1.5 at 27
  // degrees, it is exp(0.1 / 0.0388), about 13 times as much.
  if (bv != 0) {
    const double e3 = m[diode_slot::kIbv] * std::exp(-(bv + v) / (m[diode_slot::kNbv] * vt));
    id -= e3;
    gd += e3 / (m[diode_slot::kNbv] * vt);
  }
}

// The voltages pick out the branches: -0.05 V is still above -5 vte, -30 V without BV lies on the
// flat reverse part, and -5.3 V lies beyond a BV of 5 V.
const CurrentCase kCurrentCases[] = {
    {"level 1 forward", {{diode_slot::kN, 1.2}}, 0.65},
    {"level 1 reverse", {}, -0.05},
    {"level 1 beyond -5 vte without BV", {}, -30.0},
    {"level 1 breakdown", {{diode_slot::kBv, 5.0}, {diode_slot::kIbv, 1e-6}}, -5.3},
    {"level 2 plain", {{diode_slot::kLevel, 2.0}}, 0.6},
    {"level 2 high injection", {{diode_slot::kLevel, 2.0}, {diode_slot::kIkf, 1e-3}}, 0.75},
    {"level 2 recombination", {{diode_slot::kLevel, 2.0}, {diode_slot::kIsr, 1e-10}, {diode_slot::kNr, 2.0}}, 0.4},
    {"level 2 breakdown", {{diode_slot::kLevel, 2.0}, {diode_slot::kBv, 6.0}, {diode_slot::kIbv, 1e-4}, {diode_slot::kNbv, 1.5}}, -6.1},
};

TEST_F(DiodeTest, CurrentAndConductanceFollowTheDiodeEquations) {
  // Every case on a node of its own, at both temperatures, in one circuit.
  std::vector<std::vector<double>> models;
  std::vector<DiodeDevice*> diodes;
  std::vector<double> voltages;
  std::vector<double> temperatures;
  for (const double t : {27.0, 100.0}) {
    for (const CurrentCase& c : kCurrentCases) {
      models.push_back(DiodeModel(c.given, t));
      voltages.push_back(c.v);
      temperatures.push_back(t);
    }
  }
  const int count = static_cast<int>(models.size());
  // Devices are added once models has stopped growing, because they point into its entries. Node 0
  // is ground, so case i gets node i + 1.
  for (int i = 0; i < count; ++i) {
    diodes.push_back(&AddDiode(i + 1, 0, models[static_cast<size_t>(i)]));
    AddResistor(i + 1, 0, 1e6);
  }
  ASSERT_EQ(Build(count), kOk);
  state.EngineInitMode = kLoadFloat;
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<size_t>(i);
    state.solution[at + 1] = voltages[at];
    // A stored voltage equal to the solution leaves the limiter no step to cut, so the voltage
    // asked for is the one evaluated.
    diodes[at]->vd = voltages[at];
  }
  ASSERT_EQ(LoadAllDevices(state), kOk);
  const size_t cases = std::size(kCurrentCases);
  for (size_t i = 0; i < models.size(); ++i) {
    double id = 0;
    double gd = 0;
    ExpectedCurrent(models[i], voltages[i], run.expr.values.gmin, id, gd);
    // models holds the case list once per temperature, so entries 8 to 15 are the same eight cases
    // at 100 degrees.
    const char* what = kCurrentCases[i % cases].what;
    EXPECT_NEAR(diodes[i]->id, id, 1e-12 * std::fabs(id)) << what << " at " << temperatures[i];
    EXPECT_NEAR(diodes[i]->gd, gd, 1e-12 * std::fabs(gd)) << what << " at " << temperatures[i];
  }
}

TEST_F(DiodeTest, LargeForwardVoltageIsClampedNotOverflowed) {
  const std::vector<double> model = DiodeModel({});
  DiodeDevice& d = AddDiode(1, 0, model);
  ASSERT_EQ(Build(1), kOk);
  LoadAt(d, 100.0);
  EXPECT_TRUE(std::isfinite(d.id));
  // The exponent is held at 350: unclamped it would be 100 / 0.02586, about 3866, far past the 709
  // or so at which exp overflows a double. The result is near 1e138 A, but finite.
  EXPECT_NEAR(d.id, 1e-14 * (std::exp(350.0) - 1) + 1e-12 * 100.0, 1e-12 * d.id);
}

TEST_F(DiodeTest, JunctionLimitingPullsALargeStepBackAndCountsIt) {
  const std::vector<double> model = DiodeModel({});
  DiodeDevice& d = AddDiode(1, 0, model);
  ASSERT_EQ(Build(1), kOk);
  state.EngineInitMode = kLoadFloat;
  state.NonConvergenceCount = 0;
  d.vd = 0.0;
  state.solution[1] = 2.0;
  ASSERT_EQ(LoadAllDevices(state), kOk);
  const double vt = model[diode_slot::kVt];
  // From a stored voltage of zero, a step to 2 V is cut to 0.02586 * ln(77.3), about 0.112 V, and
  // the cut voltage is written back to vd.
  EXPECT_DOUBLE_EQ(d.vd, vt * std::log(2.0 / vt));
  EXPECT_EQ(state.NonConvergenceCount, 1);
  EXPECT_EQ(state.nonConvergence[0].code, kNonConvergenceDiodeJunction);
  // From a forward voltage the step becomes logarithmic.
  d.vd = 0.6;
  state.solution[1] = 1.0;
  ASSERT_EQ(LoadAllDevices(state), kOk);
  EXPECT_DOUBLE_EQ(d.vd, 0.6 + vt * std::log(1.0 + 0.4 / vt));
}

TEST_F(DiodeTest, JunctionInitialisationStartsAtTheCriticalVoltageOrZeroWhenOff) {
  const std::vector<double> model = DiodeModel({});
  DiodeDevice& on = AddDiode(1, 0, model);
  DiodeDevice& off = AddDiode(2, 0, model);
  off.off = 1;
  AddResistor(1, 0, 1.0);
  AddResistor(2, 0, 1.0);
  ASSERT_EQ(Build(2), kOk);
  // In this mode the starting voltage comes from the model or the off flag, not from the solution.
  state.EngineInitMode = kLoadJunctionInit;
  state.NonConvergenceCount = 0;
  ASSERT_EQ(LoadAllDevices(state), kOk);
  EXPECT_EQ(on.vd, model[diode_slot::kVcrit]);
  EXPECT_EQ(off.vd, 0.0);
  // Nothing is limited in this mode, so both count as not converged.
  EXPECT_EQ(state.NonConvergenceCount, 2);
}

TEST_F(DiodeTest, UnmovedDiodeIsBypassed) {
  const std::vector<double> model = DiodeModel({});
  DiodeDevice& d = AddDiode(1, 0, model);
  AddResistor(1, 0, 1.0);
  ASSERT_EQ(Build(1), kOk);
  LoadAt(d, 0.6);
  const double id = d.id;
  // The solution still holds the 0.6 V of the last load, so the diode has not moved and may reuse
  // its stored values.
  state.BypassAllowed = 1;
  state.NonConvergenceCount = 0;
  d.id = id * 1.0000001;  // a stored value that a fresh evaluation would replace
  ASSERT_EQ(LoadAllDevices(state), kOk);
  EXPECT_EQ(d.id, id * 1.0000001);
  EXPECT_EQ(state.NonConvergenceCount, 0);
  // A bypassed diode must still stamp: the right-hand side gets the current source of its
  // linearised model, built from the stored id and gd.
  EXPECT_NEAR(state.rightHandSide[1], -(d.id - d.gd * 0.6), 1e-18);
}

TEST_F(DiodeTest, SeriesResistanceAddsFourElements) {
  const std::vector<double> plain = DiodeModel({});
  const std::vector<double> with_rs = DiodeModel({{diode_slot::kRs, 10.0}});
  AddDiode(1, 0, plain);
  AddDiode(1, 0, with_rs, 2);
  AddResistor(1, 0, 1.0);
  ASSERT_EQ(Build(2), kOk);
  // Four for the plain diode, eight for the second (its junction and its resistance) and four for
  // the resistor; entries to ground count too.
  EXPECT_EQ(state.ElementCount(), 4u + 8u + 4u);
}

TEST_F(DiodeTest, SmallSignalLoadSetsTheCapacitanceAndStampsNothing) {
  const std::vector<double> model = DiodeModel({{diode_slot::kCjo, 2e-12}, {diode_slot::kTt, 1e-9}});
  DiodeDevice& d = AddDiode(1, 0, model);
  AddResistor(1, 0, 1.0);
  ASSERT_EQ(Build(1), kOk);
  d.vd = -1.0;
  state.EngineInitMode = kLoadSmallSignal;
  ASSERT_EQ(LoadAllDevices(state), kOk) << LastErrorText();
  // Below -5 vte the junction conducts -IS, so its conductance is IS / 1 V.
  const double gd = 1e-14 + run.expr.values.gmin;
  // The depletion part is CJO / sqrt(1 + 1 V / VJ) with VJ = 1 V, about 1.41 pF. The diffusion
  // part TT * gd is only about 1e-21 F, but the 1e-24 tolerance still sees it.
  EXPECT_NEAR(d.junctionCap, 2e-12 / std::sqrt(2.0) + 1e-9 * gd, 1e-24);
  EXPECT_EQ(state.rightHandSide[1], 0.0);
}

TEST_F(DiodeTest, ForwardBiasedDiodeOperatingPoint) {
  AddVoltageSource(1, 0, 5.0);
  AddResistor(1, 2, 1000.0);
  const std::vector<double> model = DiodeModel({});
  DiodeDevice& d = AddDiode(2, 0, model);
  ASSERT_EQ(Build(2), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  // The current of the last evaluation, one Newton step before the solution.
  EXPECT_NEAR((5.0 - V(2)) / 1000.0, d.id, 1e-3 * d.id);
  // About 4.3 mA at IS = 1e-14 puts the junction near 0.02586 * ln(4.3e11), or 0.69 V.
  EXPECT_GT(V(2), 0.6);
  EXPECT_LT(V(2), 0.75);
}

// Temperature dependence of IS, VJ and CJO by the SPICE3 junction equations.
TEST(DiodeTemperatureTest, SaturationCurrentPotentialAndCapacitance) {
  const double is0 = 1e-14;
  const double vj0 = 0.8;
  const double cj0 = 1e-12;
  const double m = 0.4;
  for (const double t : {27.0, 100.0}) {
    std::vector<double> values(diode_slot::kCount, 0.0);
    for (size_t row = 0; row < kDiodeParams.size(); ++row) values[row] = kDiodeParams[row].defaultValue;
    values[diode_slot::kIs] = is0;
    values[diode_slot::kVj] = vj0;
    values[diode_slot::kCjo] = cj0;
    values[diode_slot::kM] = m;
    ModelPrepOptions options;
    PrepareDiodeModel(values, options);
    UpdateDiodeModelTemperature(values, t, options);

    const double k = 1.3806226e-23;
    const double q = 1.6021918e-19;
    const double tnom = 300.15;
    const double tk = t + 273.15;
    const double vt = k * tk / q;
    const double ratio = tk / tnom;
    const double expected_is = is0 * std::pow(ratio, 3.0) * std::exp((ratio - 1) * 1.11 / vt);
    auto eg = [](double x) { return 1.16 - 7.02e-4 * x * x / (x + 1108); };
    // eg(300.15) is 1.1150877, so this is zero at 300.15 K and VJ stays at 0.8 V at 27 degrees.
    auto pbfact = [&](double x) {
      return -3 * (k / q) * x * std::log(x / 300.15) + eg(x) - 1.1150877 * x / 300.15;
    };
    // VJ and CJO go first from TNOM to the 300.15 K reference and then to tk. Here TNOM is the
    // reference, so pbo is vj0 and c_ref is cj0.
    const double pbo = (vj0 - pbfact(tnom)) / (tnom / 300.15);
    const double expected_vj = pbfact(tk) + tk / 300.15 * pbo;
    const double c_ref = cj0 / (1 + m * (4e-4 * (tnom - 300.15) - (vj0 - pbo) / pbo));
    const double expected_cj = c_ref * (1 + m * (4e-4 * (tk - 300.15) - (expected_vj - pbo) / pbo));
    EXPECT_NEAR(values[diode_slot::kIs], expected_is, 1e-12 * expected_is) << t;
    EXPECT_NEAR(values[diode_slot::kVj], expected_vj, 1e-12) << t;
    EXPECT_NEAR(values[diode_slot::kCjo], expected_cj, 1e-24) << t;
    EXPECT_DOUBLE_EQ(values[diode_slot::kVt], vt);
    // After the update this slot holds a voltage, FC * VJ, and no longer the bare coefficient.
    EXPECT_DOUBLE_EQ(values[diode_slot::kFc], 0.5 * expected_vj);
  }
  // At 27 degrees nothing moves; at 100 the saturation current grows by orders of magnitude.
}

TEST(DiodeModelTest, BreakdownFitAndGradingClamp) {
  std::vector<double> values(diode_slot::kCount, 0.0);
  for (size_t row = 0; row < kDiodeParams.size(); ++row) values[row] = kDiodeParams[row].defaultValue;
  values[diode_slot::kBv] = 10.0;
  values[diode_slot::kM] = 1.0;
  ModelPrepOptions options;
  PrepareDiodeModel(values, options);
  EXPECT_EQ(values[diode_slot::kM], 0.999);
  const double vt = ThermalVoltage(27.0);
  const double x = values[diode_slot::kBv];
  EXPECT_NE(x, 10.0);
  // The fitted x makes the reverse current at the given 10 V equal IBV = 1e-10 A. Without the gmin
  // term x would be 10 - 0.02586 * ln(1e4), about 9.76 V.
  EXPECT_LE(std::fabs(1e-14 * std::exp((10.0 - x) / vt) + options.gmin * x - 1e-10),
            options.reltol * 1e-10 + options.abstol);
  // Level 2 keeps the BV it was given.
  values.assign(diode_slot::kCount, 0.0);
  for (size_t row = 0; row < kDiodeParams.size(); ++row) values[row] = kDiodeParams[row].defaultValue;
  values[diode_slot::kLevel] = 2.0;
  values[diode_slot::kBv] = 10.0;
  PrepareDiodeModel(values, options);
  EXPECT_EQ(values[diode_slot::kBv], 10.0);
}

}  // namespace

namespace {


// The same diode circuit here and in ngspice, at two temperatures: a 5 V source through 1 kOhm
// into a diode with a series resistance.
TEST_F(DiodeTest, OperatingPointAgreesWithNgspiceAt27) {
  REQUIRE_NGSPICE();
  CompareWithNgspice(27.0);
}

TEST_F(DiodeTest, OperatingPointAgreesWithNgspiceAt100) {
  REQUIRE_NGSPICE();
  CompareWithNgspice(100.0);
}

}  // namespace

namespace {


// A full-wave bridge: a floating 10 V, 50 Hz source (held near ground by two 1 MOhm resistors)
// feeds a 1 kOhm load through four diodes. The load voltage is never below zero, peaks two diode
// drops below the source in both half cycles, and follows ngspice's waveform.
TEST_F(DiodeTest, BridgeRectifierTransient) {
  run.options.RELTOL = 1e-5;
  run.options.VNTOL = 1e-9;
  run.options.ABSTOL = 1e-14;
  model_ = DiodeModel({{diode_slot::kIs, 1e-14}, {diode_slot::kCjo, 5e-12}, {diode_slot::kTt, 1e-8}});
  TimeSource& source = AddVoltageSource(1, 2, 0.0);
  source.wave.waveKind = kWaveSin;
  source.wave.params = {0.0, 10.0, 50.0, 0.0, 0.0, 0.0};
  source.wave.lastGivenParam = 2;
  AddResistor(1, 0, 1e6);
  AddResistor(2, 0, 1e6);
  // The first two diodes lead from the source's ends to the load, the other two from ground back
  // to them; one of each pair carries the load current in a half cycle.
  AddDiode(1, 3, model_);
  AddDiode(2, 3, model_);
  AddDiode(0, 1, model_);
  AddDiode(0, 2, model_);
  AddResistor(3, 0, 1000.0);
  // Stands where other tests call Build. The numbering needs the complete device lists; the
  // unknowns beyond the three node voltages are passed separately.
  const int unknowns = NumberStateVariables(run.deviceLists, 3);
  state.SizeVectors(3, unknowns - 3, states_);
  LimitsFieldTexts& limits = inputs.limits;
  // One full period at 50 Hz. Steps of at most 20 us make about 1000 points or more, so the check
  // for more than 500 has room.
  limits[kTransientTimeRange] = "20m";
  limits[kTransientMaxStep] = "20u";
  inputs.options = kLimitsOperatingPoint;
  ASSERT_EQ(RunTransientAnalysis(state, inputs, results), kOk);
  const RecordedRun& run = results.Runs().back();
  ASSERT_GT(run.x.size(), 500u);
  // Linear interpolation of node 3, which is entry 2 of a point, since the run need not have a
  // point at t. It relies on ascending times and returns the end values outside the range.
  auto load_at = [&](double t) {
    const auto after = std::lower_bound(run.x.begin(), run.x.end(), t);
    if (after == run.x.begin()) return run.values.front()[2];
    if (after == run.x.end()) return run.values.back()[2];
    const size_t i = static_cast<size_t>(after - run.x.begin());
    const double f = (t - run.x[i - 1]) / (run.x[i] - run.x[i - 1]);
    return run.values[i - 1][2] + f * (run.values[i][2] - run.values[i - 1][2]);
  };
  // Only the junction capacitances' displacement current flows backwards through the load.
  for (const std::vector<double>& point : run.values) EXPECT_GT(point[2], -1e-4);
  // A quarter and three quarters of the 20 ms period. Two drops of 0.6 to 0.8 V leave 8.4 to 8.8
  // V.
  for (const double peak : {5e-3, 15e-3}) {
    EXPECT_GT(load_at(peak), 10.0 - 2 * 0.8) << peak;
    EXPECT_LT(load_at(peak), 10.0 - 2 * 0.6) << peak;
  }
  const auto reference = NgspicePrintedRows(
      "bridge\nV1 1 2 SIN(0 10 50)\nR1 1 0 1meg\nR2 2 0 1meg\nD1 1 3 DM\nD2 2 3 DM\nD3 0 1 DM\n"
      "D4 0 2 DM\nRL 3 0 1k\n.model DM D(IS=1e-14 CJO=5p TT=10n)\n"
      ".options reltol=1e-5 abstol=1e-14 vntol=1e-9 interp\n.tran 100u 20m 0 20u\n.print tran v(3)\n.end\n");
  // By now the checks that need no reference have run; without ngspice the rest is skipped, or
  // fails where ngspice is required.
  if (reference.empty()) {
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
    GTEST_SKIP() << "ngspice not available";
  }
  ASSERT_GT(reference.size(), 150u);
  for (const auto& [t, v] : reference) EXPECT_NEAR(load_at(t), v, 2e-3) << "t=" << t;
}

}  // namespace

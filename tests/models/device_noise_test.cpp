// The noise sources of the built device kinds, collected by ComputeNoise on circuits at their
// operating points and checked against the thermal, shot and flicker formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/integration.h"
#include "engine/noise_sources.h"
#include "expr/expr_functions_noise.h"
#include "models/bipolar_transistor.h"
#include "models/diode.h"
#include "models/fet_temperature.h"
#include "models/jfet.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "models/mosfet.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {

// Four times Boltzmann's constant, with k = 1.3806226e-23 J/K. Many checks below hold to 1e-9
// relative, so another rounding of k, some 2e-5 away, would fail them.
constexpr double kFourK = 5.5224904e-23;
constexpr double kTwoQ = 3.2043836e-19;
// The 27 degrees that SetUp gives the run, in kelvin: 27 + 273.15.
constexpr double kRoomKelvin = 300.15;

// Builds an array of count slots: the table's defaults, zeros behind them, then the given values
// by row. Nothing checks bounds, so count must be at least N and the given rows must lie below
// count.
template <size_t N>
std::vector<double> ModelValues(const std::array<ModelParamInfo, N>& params, size_t count,
                                const std::map<int, double>& given) {
  std::vector<double> values(count, 0.0);
  for (size_t row = 0; row < params.size(); ++row) values[row] = params[row].defaultValue;
  for (const auto& [row, value] : given) values[static_cast<size_t>(row)] = value;
  return values;
}

// Circuits at 27 degrees, with tolerances tight enough that the operating point's currents can go
// straight into the noise formulas.
class DeviceNoiseTest : public AnalogCircuitTest {
 protected:
  void SetUp() override {
    AnalogCircuitTest::SetUp();
    run.expr.values.gmin = 1e-12;
    run.expr.values.temp = 27.0;
    run.options.RELTOL = 1e-9;
    run.options.ABSTOL = 1e-18;
  }
  // The table at frequency f of the circuit's operating point.
  const std::vector<NoiseSourceTerm>& Collect(double f) {
    // Collection needs noiseOn set and the table allocated first. The returned reference is the
    // state's own table, so read it before collecting or starting over again.
    state.ac.noiseOn = true;
    state.ac.frequency = f;
    EXPECT_EQ(AllocNoiseSources(state), kOk);
    EXPECT_EQ(ComputeNoise(state), kOk);
    return state.ac.noiseSources;
  }
  // The density of the source between a and b (either order); -1 when there is none.
  static double DensityBetween(const std::vector<NoiseSourceTerm>& table, int a, int b) {
    // The first match wins, so a second source on the same node pair would go unseen; several
    // tests check the table's size as well. A density of 0 is a real answer, hence -1 for none.
    for (const NoiseSourceTerm& s : table) {
      if ((s.nodeA == a && s.nodeB == b) || (s.nodeA == b && s.nodeB == a)) return s.density;
    }
    return -1.0;
  }
};

TEST_F(DeviceNoiseTest, ResistorThermalNoiseByModel) {
  struct Case {
    const char* what;
    std::map<int, double> model;  // empty: no model
    bool circuitPart;
    double expected;  // A/sqrt(Hz); -1 for no source
  };
  // Rows of kResistorParams. NM scales the density itself, not its square: NM=2 doubles it.
  // T_ABS=100 replaces the run's temperature, giving 373.15 K, while T_REL_GLOBAL=10 adds to it,
  // giving 310.15 K.
  constexpr int kNm = 4, kTAbs = 6, kTRelGlobal = 7;
  const double plain = std::sqrt(kFourK * kRoomKelvin / 1000.0);
  const std::vector<Case> cases = {
      {"no model", {}, true, plain},
      {"NM=0", {{kNm, 0.0}}, true, -1.0},
      {"NM=2", {{kNm, 2.0}}, true, 2.0 * plain},
      {"T_ABS=100", {{kTAbs, 100.0}}, true, std::sqrt(kFourK * 373.15 / 1000.0)},
      {"T_REL_GLOBAL=10", {{kTRelGlobal, 10.0}}, true, std::sqrt(kFourK * 310.15 / 1000.0)},
      {"added by the build", {}, false, -1.0},
  };
  EXPECT_NEAR(plain, 4.07e-12, 0.01e-12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    // The device keeps only a pointer to these values, so the vector must live until the noise has
    // been collected.
    std::vector<double> model = ModelValues(kResistorParams, kResistorParams.size(), c.model);
    AddVoltageSource(1, 0, 1.0);
    ResistorDevice& r = AddResistor(1, 2, 1000.0);
    r.circuitPart = c.circuitPart;
    if (!c.model.empty()) {
      r.hasModel = true;
      r.modelValues = model.data();
    }
    // Closes the current path from node 2 to ground. Marked as not part of the circuit, it adds no
    // source of its own to the table.
    AddResistor(2, 0, 1e-3).circuitPart = false;
    ASSERT_EQ(Build(2), kOk);
    ASSERT_EQ(OperatingPoint(), kOk);
    const auto& table = Collect(1e3);
    const double density = DensityBetween(table, 1, 2);
    if (c.expected < 0) {
      EXPECT_TRUE(table.empty());
    } else {
      EXPECT_NEAR(density, c.expected, 1e-6 * c.expected);
      EXPECT_EQ(table.size(), 1u);
    }
  }
}

// The output noise of a resistor to ground is sqrt(4 k T R): the adjoint system (the resistor's
// transposed stamp with a unit current at the output) gives the transfer impedance R.
TEST_F(DeviceNoiseTest, ResistorOutputNoiseIsFourKTR) {
  const double r = 4700.0;
  AddResistor(1, 0, r);
  AddCurrentSource(0, 1, 1e-3);
  ASSERT_EQ(Build(1), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  const auto& table = Collect(1e4);
  ASSERT_EQ(table.size(), 1u);
  BeginAcStamping(state);
  state.Matrix()->Clear();
  // Set before the pass begins, so that it applies to the stamps that follow. The cleared matrix
  // holds just this conductance to ground, whose transpose equals itself.
  state.ac.transposed = true;
  BeginAcPass(state);
  ASSERT_EQ(AddAcConductance(state, 1, 0, 1.0 / r), kOk);
  ASSERT_EQ(EndAcPass(state), kOk);
  // One ampere into node 1 across 1/4700 S gives 4700 V, so the solution is the transfer impedance
  // from a noise current at node 1 to the output.
  AddAcExcitation(state, 1, 1.0, 0.0);
  ASSERT_EQ(state.Matrix()->FactorComplex(), kOk);
  ASSERT_EQ(state.Matrix()->Solve(state.ac.rightHandSide, state.ac.solution), kOk);
  ExprNoiseData data;
  data.sources = table;
  data.adjoint = state.ac.solution.data();
  // The current density sqrt(4kT/R) times the impedance R is sqrt(4kTR), about 8.83 nV/sqrt(Hz)
  // for 4700 Ohm.
  const double expected = std::sqrt(kFourK * kRoomKelvin * r);
  EXPECT_NEAR(NoiseValue(data, false), expected, 1e-9 * expected);
}

TEST_F(DeviceNoiseTest, DiodeShotFlickerAndSeriesResistance) {
  using namespace diode_slot;
  struct Case {
    const char* what;
    double volts;
    double rs, kf, af, f;
  };
  for (const Case& c : {Case{"shot and RS", 5.0, 10.0, 0.0, 1.0, 1e3}, Case{"no current", 0.0, 10.0, 0.0, 1.0, 1e3},
                        Case{"flicker at 0 Hz", 5.0, 0.0, 1e-14, 1.0, 0.0},
                        Case{"flicker with AF", 5.0, 0.0, 1e-12, 1.5, 100.0}}) {
    SCOPED_TRACE(c.what);
    StartOver();
    std::vector<double> model =
        ModelValues(kDiodeParams, kCount, {{kIs, 1e-14}, {kRs, c.rs}, {kKf, c.kf}, {kAf, c.af}});
    ModelPrepOptions options;
    PrepareDiodeModel(model, options);
    UpdateDiodeModelTemperature(model, 27.0, options);
    AddVoltageSource(1, 0, c.volts);
    // Left out of the noise so that the table holds the diode's sources alone.
    AddResistor(1, 2, 1000.0).circuitPart = false;
    DiodeDevice& d = Add<DiodeDevice>(kDiodeList);
    d.anodeNode = 2;
    // With RS the junction sits behind an internal node 3; without it the internal anode is the
    // outer one and no thermal source exists.
    d.internalAnodeNode = c.rs != 0.0 ? 3 : 2;
    d.cathodeNode = 0;
    d.model = model.data();
    // states_ counts groups of four state slots, and a diode takes one group.
    d.stateIndex = 4 * states_++;
    ASSERT_EQ(Build(c.rs != 0.0 ? 3 : 2), kOk);
    ASSERT_EQ(OperatingPoint(), kOk);
    const double id = std::fabs(d.idCopy);
    const auto& table = Collect(c.f);
    // Flicker noise divides by f, so a request for 0 Hz is expected to be evaluated at 1e-6 Hz.
    const double f = c.f > 0.0 ? c.f : 1e-6;
    // Shot and flicker noise add as powers under one root. In the last case, at about 4.3 mA,
    // flicker gives 1e-12 * id^1.5 / 100, near 2.8e-18 A^2/Hz, against a shot noise near 1.4e-21.
    const double junction = std::sqrt(kTwoQ * id + c.kf * std::pow(id, c.af) / f);
    EXPECT_NEAR(DensityBetween(table, d.internalAnodeNode, 0), junction, 1e-9 * junction + 1e-30);
    if (c.volts == 0.0) {
      EXPECT_LT(junction, 1e-20);
    }
    if (c.rs != 0.0) {
      const double thermal = std::sqrt(kFourK * kRoomKelvin / c.rs);
      EXPECT_NEAR(DensityBetween(table, 2, 3), thermal, 1e-9 * thermal);
    } else {
      EXPECT_EQ(table.size(), 1u);
    }
    if (c.volts != 0.0) {
      EXPECT_GT(id, 1e-3);
    }
  }
}

TEST_F(DeviceNoiseTest, BipolarResistancesShotAndFlicker) {
  using namespace bjt_slot;
  std::vector<double> model = ModelValues(kBipolarParams, kCount,
                                          {{kIs, 1e-15}, {kBf, 100.0}, {kRb, 200.0}, {kRc, 20.0}, {kRe, 4.0},
                                           {kKf, 1e-15}, {kAf, 1.2}});
  ModelPrepOptions options;
  PrepareBipolarModel(model, options, false);
  UpdateBipolarModelTemps(model, 27.0, options);
  AddVoltageSource(1, 0, 5.0);
  // Driving the base with a current fixes ib at 10 uA whatever the gain is, which the check on ib
  // below relies on.
  AddCurrentSource(0, 2, 10e-6);
  BjtDevice& q = Add<BjtDevice>(kBipolarTransistorList);
  q.collectorNode = 1;
  q.baseNode = 2;
  q.emitterNode = 0;
  q.collectorPrime = 3;
  q.basePrime = 4;
  q.emitterPrime = 5;
  // An area of 2 doubles the conductances, hence the 2.0 / 200.0 below: RB = 200 Ohm acts as 100
  // Ohm.
  q.area = 2.0;
  q.model = model.data();
  q.stateIndex = 4 * states_;
  states_ += 5;
  ScaleBipolarDevice(q);
  ASSERT_EQ(Build(5), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  const double f = 1e3;
  const auto& table = Collect(f);
  ASSERT_EQ(table.size(), 5u);
  auto thermal = [](double g) { return std::sqrt(kFourK * kRoomKelvin * g); };
  EXPECT_NEAR(DensityBetween(table, 2, 4), thermal(2.0 / 200.0), 1e-20);
  EXPECT_NEAR(DensityBetween(table, 1, 3), thermal(2.0 / 20.0), 1e-20);
  EXPECT_NEAR(DensityBetween(table, 0, 5), thermal(2.0 / 4.0), 1e-20);
  const double ic = std::fabs(q.cc), ib = std::fabs(q.cb);
  EXPECT_NEAR(ib, 10e-6, 1e-9);
  EXPECT_NEAR(DensityBetween(table, 3, 5), std::sqrt(kTwoQ * ic), 1e-9 * std::sqrt(kTwoQ * ic));
  // Flicker noise goes with the base current, not the collector's. At 10 uA, ib^1.2 is 1e-6, so at
  // 1 kHz flicker gives 1e-24 A^2/Hz beside a shot noise of 3.2e-24; neither part hides the other.
  const double base = std::sqrt(kTwoQ * ib + 1e-15 * std::pow(ib, 1.2) / f);
  EXPECT_NEAR(DensityBetween(table, 4, 5), base, 1e-9 * base);
}

TEST_F(DeviceNoiseTest, FetChannelNoise) {
  // A JFET: sqrt(KF |Id|^AF / f + (8k/3) T |gm|) in the channel, RD and RS thermal.
  using namespace jfet_slot;
  std::vector<double> jmodel = ModelValues(kJfetParams, kCount,
                                           {{kVto, -2.0}, {kBeta, 1e-3}, {kRd, 50.0}, {kRs, 25.0}, {kKf, 1e-16},
                                            {kAf, 1.0}});
  ModelPrepOptions options;
  PrepareJfetModel(jmodel, options, false);
  UpdateJfetModelTemps(jmodel, 27.0, options);
  AddVoltageSource(1, 0, 5.0);
  AddVoltageSource(2, 0, -0.5);
  JfetDevice& j = Add<JfetDevice>(kJfetList);
  j.drainNode = 1;
  j.gateNode = 2;
  j.sourceNode = 0;
  j.drainPrime = 3;
  j.sourcePrime = 4;
  j.model = jmodel.data();
  j.stateIndex = 4 * states_;
  states_ += 2;
  // A MOSFET: RD thermal, and (8k/3) T |gm| + KF |Id|^AF / (COX Leff^2 f) in the channel.
  using mos_slot::kKp, mos_slot::kTox, mos_slot::kLambda;
  std::vector<double> mmodel = ModelValues(kMosfetParams, mos_slot::kCount,
                                           {{mos_slot::kVto, 0.8}, {kKp, 50e-6}, {kLambda, 0.02}, {kTox, 2e-8},
                                            {mos_slot::kRd, 30.0}, {mos_slot::kKf, 1e-26}, {mos_slot::kAf, 1.0}});
  ASSERT_EQ(PrepareMosModel(mmodel, 27.0, 1.0, options, false), 0);
  UpdateMosModelTemperature(mmodel, 27.0, options);
  AddVoltageSource(5, 0, 3.0);
  MosfetDevice& m = Add<MosfetDevice>(kMosfetList);
  m.drainNode = 1;
  m.gateNode = 5;
  m.sourceNode = 0;
  m.bulkNode = 0;
  // The drain alone has a resistance and so an internal node of its own. The channel's noise
  // source therefore lies between node 6 and ground.
  m.drainPrimeNode = 6;
  m.gatePrimeNode = 5;
  m.sourcePrimeNode = 0;
  m.bulkPrimeNode = 0;
  m.model = mmodel.data();
  m.level = 1;
  m.w = 10e-6;
  m.l = 2e-6;
  m.wGiven = m.lGiven = 1;
  states_ += kMosfetStateCount;
  ASSERT_EQ(UpdateMos123InstanceTemps(state, run.deviceLists[kMosfetList]), kOk);
  ASSERT_EQ(Build(6), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  const double f = 1e4;
  const auto& table = Collect(f);
  const double eight_kt3 = 2.0 * kFourK / 3.0 * kRoomKelvin;

  EXPECT_GT(j.gm, 1e-4);
  const double jchannel = std::sqrt(1e-16 * std::fabs(j.idCopy) / f + eight_kt3 * j.gm);
  EXPECT_NEAR(DensityBetween(table, 3, 4), jchannel, 1e-9 * jchannel);
  EXPECT_NEAR(DensityBetween(table, 1, 3), std::sqrt(kFourK * kRoomKelvin / 50.0), 1e-20);
  EXPECT_NEAR(DensityBetween(table, 0, 4), std::sqrt(kFourK * kRoomKelvin / 25.0), 1e-20);

  EXPECT_GT(m.gm, 1e-5);
  const double cox = kEpsOxide / 2e-8;
  // Flicker noise scales with 1 / (COX Leff^2), so the device's effective length enters, not the
  // drawn 2 um.
  const double mchannel =
      std::sqrt(eight_kt3 * m.gm + 1e-26 / (cox * m.leff * m.leff) * std::fabs(m.idCopy) / f);
  EXPECT_NEAR(DensityBetween(table, 6, 0), mchannel, 1e-9 * mchannel);
  EXPECT_NEAR(DensityBetween(table, 1, 6), std::sqrt(kFourK * kRoomKelvin / 30.0), 1e-20);
  // JFET: two resistances and the channel; MOSFET: the drain resistance and the channel (its
  // other terminals have no resistance).
  EXPECT_EQ(table.size(), 5u);
}

TEST_F(DeviceNoiseTest, NothingIsCollectedWhileNoiseIsOff) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 0, 1000.0);
  ASSERT_EQ(Build(1), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  // With the flag off ComputeNoise still reports success; it just collects nothing.
  state.ac.noiseOn = false;
  EXPECT_EQ(ComputeNoise(state), kOk);
  EXPECT_TRUE(state.ac.noiseSources.empty());
}

}  // namespace

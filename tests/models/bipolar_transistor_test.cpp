#include "models/bipolar_transistor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "engine/device_passes.h"
#include "engine/simulation_options.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "tests/models/analog_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {


// A bipolar model's value array with the given parameters, prepared for a run at temperature t.
std::vector<double> BipolarModel(const std::map<int, double>& given, double t = 27.0) {
  std::vector<double> values(bjt_slot::kCount, 0.0);
  for (size_t row = 0; row < kBipolarParams.size(); ++row) {
    values[row] = kBipolarParams[row].defaultValue;
  }
  for (const auto& [row, value] : given) values[static_cast<size_t>(row)] = value;
  ModelPrepOptions options;
  PrepareBipolarModel(values, options, false);
  UpdateBipolarModelTemps(values, t, options);
  return values;
}

class BipolarTransistorTest : public AnalogCircuitTest {
 protected:
  void SetUp() override {
    AnalogCircuitTest::SetUp();
    run.expr.values.gmin = 1e-12;
  }
  // Internal nodes equal the external ones unless given.
  BjtDevice& AddBjt(int c, int b, int e, const std::vector<double>& model, int cp = -1,
                    int bp = -1, int ep = -1) {
    BjtDevice& q = Add<BjtDevice>(kBipolarTransistorList);
    q.collectorNode = c;
    q.baseNode = b;
    q.emitterNode = e;
    q.collectorPrime = cp < 0 ? c : cp;
    q.basePrime = bp < 0 ? b : bp;
    q.emitterPrime = ep < 0 ? e : ep;
    q.model = model.data();
    q.index = run.deviceLists[kBipolarTransistorList].items.count;
    q.stateIndex = 4 * states_;
    states_ += 5;
    ScaleBipolarDevice(q);
    return q;
  }
};

TEST_F(BipolarTransistorTest, SeriesResistancesAddSixElements) {
  const std::vector<double> plain = BipolarModel({});
  const std::vector<double> resistive = BipolarModel({{bjt_slot::kRe, 1.0}, {bjt_slot::kRc, 2.0}});
  AddBjt(1, 2, 0, plain);
  AddBjt(1, 2, 0, resistive, 3, 2, 4);
  AddResistor(1, 0, 1.0);
  AddResistor(2, 0, 1.0);
  ASSERT_EQ(Build(4), kOk);
  EXPECT_EQ(state.ElementCount(), 17u + 23u + 8u);
}

TEST_F(BipolarTransistorTest, TemperaturePassScalesByArea) {
  const std::vector<double> model = BipolarModel({{bjt_slot::kIs, 2e-15}, {bjt_slot::kRe, 4.0}, {bjt_slot::kIkf, 0.5}});
  BjtDevice& q = AddBjt(1, 2, 0, model, 1, 2, 3);
  q.area = 2.0;
  ASSERT_EQ(DeviceKindOf(kBipolarTransistorList)->temperature(state, run.deviceLists[kBipolarTransistorList]),
            kOk);
  EXPECT_DOUBLE_EQ(q.csat, 4e-15);
  EXPECT_DOUBLE_EQ(q.gepr, 0.5);
  EXPECT_DOUBLE_EQ(q.oik, 1.0);
  EXPECT_DOUBLE_EQ(q.vtNF, ThermalVoltage(27.0));
}

// A base held only by the junctions and 1 MOhm to ground: GMIN lies across each junction
// (base-collector, and collector-substrate without ISS), so the base rises to GMIN x VBC x 1 MOhm
// whatever the reverse gain BR is, and the collector carries both GMIN currents. ngspice 42:
// v(b) = 5.000990e-06 V, i(vc) = -1.00011e-11 A.
TEST_F(BipolarTransistorTest, GminLiesAcrossTheJunctionsOfAWeaklyDrivenBase) {
  const std::vector<double> model =
      BipolarModel({{bjt_slot::kIs, 1e-16}, {bjt_slot::kBf, 50.0}, {bjt_slot::kBr, 0.1}});
  BjtDevice& q = AddBjt(1, 2, 0, model);
  AddVoltageSource(1, 0, 5.0);
  AddResistor(2, 0, 1e6);
  ASSERT_EQ(Build(2), kOk);
  run.options.RELTOL = 1e-9;
  run.options.VNTOL = 1e-12;
  run.options.ABSTOL = 1e-18;
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_NEAR(V(2), 5.000990e-06, 1e-3 * 5.000990e-06);
  EXPECT_NEAR(q.cc - q.csub, 1.00011e-11, 2e-3 * 1.00011e-11);
}

TEST_F(BipolarTransistorTest, ForwardActiveCurrentsFollowGummelPoon) {
  // VBE = 0.65 V, VCE = 5 V: the collector current is IS e^(VBE/vt) (1 + VCE... ) / qb.
  const std::vector<double> model = BipolarModel({{bjt_slot::kIs, 1e-15}, {bjt_slot::kBf, 120.0}, {bjt_slot::kVaf, 50.0}});
  BjtDevice& q = AddBjt(1, 2, 0, model);
  AddVoltageSource(1, 0, 5.0);
  AddVoltageSource(2, 0, 0.65);
  ASSERT_EQ(Build(2), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  const double vt = ThermalVoltage(27.0);
  const double vbc = 0.65 - 5.0;
  // The ideal junction currents; GMIN lies across each junction beside its leakage, so the base
  // carries it undivided by the gain (BR is 1 here).
  const double cbe = 1e-15 * (std::exp(0.65 / vt) - 1);
  const double cbc = -1e-15;  // below -5 vt: -IS / vbc times vbc
  const double gmin = 1e-12;
  const double qb = 1.0 / (1.0 - vbc / 50.0);
  const double cc = (cbe - cbc) / qb - cbc - gmin * vbc;
  EXPECT_NEAR(q.cc, cc, 1e-9 * cc);
  EXPECT_NEAR(q.cb, cbe / 120.0 + gmin * 0.65 + cbc + gmin * vbc, 1e-9 * q.cb);
  EXPECT_EQ(q.condition, kBjtConditionLinear);
}


class CommonEmitterTest : public BipolarTransistorTest {
 protected:
  // ISE follows the temperature without SPICE3's division by the XTB factor of BF, so ngspice
  // agrees away from 27 degrees only for XTB = 0.
  void Compare(double t, double xtb) {
    run.options.RELTOL = 1e-9;
    run.options.VNTOL = 1e-12;
    run.options.ABSTOL = 1e-18;
    AddVoltageSource(1, 0, 12.0);
    AddResistor(1, 2, 47000.0);
    AddResistor(2, 0, 10000.0);
    AddResistor(1, 3, 4700.0);
    AddResistor(4, 0, 1000.0);
    model_ = BipolarModel({{bjt_slot::kIs, 1e-14},
                           {bjt_slot::kBf, 150.0},
                           {bjt_slot::kVaf, 80.0},
                           {bjt_slot::kIkf, 0.1},
                           {bjt_slot::kIse, 1e-13},
                           {bjt_slot::kNe, 1.5},
                           {bjt_slot::kBr, 3.0},
                           {bjt_slot::kRb, 100.0},
                           {bjt_slot::kRc, 1.0},
                           {bjt_slot::kRe, 0.5},
                           {bjt_slot::kCje, 10e-12},
                           {bjt_slot::kXti, 3.0},
                           {bjt_slot::kXtb, xtb}},
                          t);
    AddBjt(3, 2, 4, model_, 5, 6, 7);
    ASSERT_EQ(Build(7), kOk);
    ASSERT_EQ(OperatingPoint(), kOk);
    const auto ref = NgspiceOperatingPoint(
        "V1 1 0 12\nR1 1 2 47k\nR2 2 0 10k\nRC 1 3 4.7k\nRE 4 0 1k\nQ1 3 2 4 QN\n"
        ".model QN NPN(IS=1e-14 BF=150 VAF=80 IKF=0.1 ISE=1e-13 NE=1.5 BR=3 RB=100 RC=1 RE=0.5 "
        "CJE=10p XTI=3 XTB=" + std::to_string(xtb) + ")\n",
        {"v(2)", "v(3)", "v(4)"}, t);
    ASSERT_TRUE(ref.has_value());
    // ngspice's k/q is 2.9e-5 relative above the one used here: the junction voltages move by
    // about 2e-5 V, the collector by RC/RE times that.
    EXPECT_NEAR(V(2), ref->at("v(2)"), 5e-5) << t;
    EXPECT_NEAR(V(4), ref->at("v(4)"), 5e-5) << t;
    EXPECT_NEAR(V(3), ref->at("v(3)"), 3e-4) << t;
  }
  std::vector<double> model_;
};

TEST_F(CommonEmitterTest, BiasPointAgreesWithNgspiceAt27) {
  REQUIRE_NGSPICE();
  Compare(27.0, 1.5);
}

TEST_F(CommonEmitterTest, BiasPointAgreesWithNgspiceAt100) {
  REQUIRE_NGSPICE();
  Compare(100.0, 0.0);
}

TEST(BipolarModelTest, TemperatureScalesCurrentsAndGains) {
  const std::vector<double> model = BipolarModel(
      {{bjt_slot::kIs, 1e-15}, {bjt_slot::kIse, 1e-13}, {bjt_slot::kNe, 2.0}, {bjt_slot::kBf, 100.0}, {bjt_slot::kXtb, 1.5}, {bjt_slot::kXti, 3.0}}, 100.0);
  const double vt = ThermalVoltage(100.0);
  const double ratio = (100.0 + 273.15) / 300.15;
  EXPECT_NEAR(model[bjt_slot::kIs], 1e-15 * std::pow(ratio, 3.0) * std::exp((ratio - 1) * 1.11 / vt),
              1e-12 * model[bjt_slot::kIs]);
  EXPECT_NEAR(model[bjt_slot::kIse],
              1e-13 * std::pow(ratio, 1.5) * std::exp((ratio - 1) * 1.11 / (2.0 * vt)),
              1e-12 * model[bjt_slot::kIse]);
  EXPECT_NEAR(model[bjt_slot::kBf], 100.0 * std::pow(ratio, 1.5), 1e-12);
  EXPECT_DOUBLE_EQ(model[bjt_slot::kVt], vt);
}

TEST(BipolarModelTest, PreparationKeepsWrittenValuesOnlyWhilePreparing) {
  std::vector<double> values(bjt_slot::kCount, 0.0);
  for (size_t row = 0; row < kBipolarParams.size(); ++row) {
    values[row] = kBipolarParams[row].defaultValue;
  }
  values[bjt_slot::kVaf] = 100.0;
  std::vector<double> copy = values;
  ModelPrepOptions options;
  PrepareBipolarModel(values, options, false);
  EXPECT_EQ(values[bjt_slot::kVaf], 0.01);
  PrepareBipolarModel(copy, options, true);
  EXPECT_EQ(copy[bjt_slot::kVaf], 100.0);
}

}  // namespace

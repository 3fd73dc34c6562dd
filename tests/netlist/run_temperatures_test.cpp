/*
 * Checks what a run update at a given temperature leaves in parts and models, by comparing stored
 * values with hand-worked formulas or with an ngspice operating point. A test parses .MODEL text
 * into a model object, adds device records straight to the run's lists, points them at the model's
 * value array, calls the update and reads the results back from the same records. No circuit is
 * built and no matrix is solved here. Parts hold bare pointers into the models' values, so parts
 * are cleared before the models they use are freed.
 */
#include "netlist/run_temperatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"
#include "models/bipolar_transistor.h"
#include "models/capacitor.h"
#include "models/diode.h"
#include "models/inductor.h"
#include "models/magnetic_core.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "models/opamp.h"
#include "models/opamp_model_check.h"
#include "models/resistor.h"
#include "tests/netlist/model_statement_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

// Supplies the device lists and engine state that the update works on, on top of the statement
// parsing of the base fixture. state_ is constructed from run_, a base class member, so run_
// already exists by then.
class RunTemperaturesTest : public ModelStatementTest {
 protected:
  void SetUp() override {
    ModelStatementTest::SetUp();
    ClearAllDeviceLists(run_.deviceLists);
    InitDeviceLists(run_.deviceLists);
  }
  void TearDown() override {
    ClearAllDeviceLists(run_.deviceLists);
    ModelStatementTest::TearDown();
  }

  // The model object of a statement given as text.
  SimModel& Model(const std::string& text) {
    // EXPECT_ is used because gtest's fatal ASSERT_ forms compile only in functions returning
    // void, and this one returns a reference. The last message shown is added to explain a failed
    // parse.
    EXPECT_EQ(Parse(text), kOk) << text << (sink_.Messages().empty() ? "" : sink_.Messages().back().text);
    // The statement just parsed is the last in the list, so its index is the size less one.
    SimModel* model = ModelFor(static_cast<int>(defs_.modelStatements.size()) - 1);
    EXPECT_NE(model, nullptr) << text;
    return *model;
  }

  // The cast is unchecked: Record has to be the type that the given row's list creates.
  template <class Record>
  Record& Add(DeviceListRow row) {
    return *static_cast<Record*>(ListAddNew(run_.deviceLists[row], 0));
  }

  // Adds a 1000 ohm resistor. With a model, the part points into the model's own value vector, so
  // that vector must neither be freed nor resized while the part is in use.
  ResistorDevice& AddResistor(SimModel* model = nullptr) {
    ResistorDevice& r = Add<ResistorDevice>(kResistorList);
    r.nominalValue = r.value = 1000.0;
    if (model != nullptr) r.modelValues = model->values.data();
    return r;
  }

  int Update(double celsius, bool preparing = false) {
    return UpdateRunTemperatures(build_, state_, celsius, preparing);
  }

  EngineState state_{run_};
};

// The temperature factors of resistors, by the part's and the model's coefficients.
TEST_F(RunTemperaturesTest, ResistorFactorsFollowTheCoefficients) {
  // With dT the temperature less 27 (or less T_MEASURED), the polynomial is 1 + TC1*dT + TC2*dT^2.
  // At 17 degrees dT is -10, so 0.01 and 1e-4 give 1 - 0.1 + 0.01 = 0.91. TCE is a percentage per
  // degree: TCE=1 at 37 gives 1.01^10. T_MEASURED=50 makes dT -23 at 27 degrees, hence 1 - 0.046.
  struct Case {
    const char* model;  // null: no model
    double tc1;         // the part's TC1; NaN when not given
    double tc2;
    double temperature;
    double factor;
  };
  // NaN marks a coefficient that is not given, because 0 would be a legitimate value to give.
  const double nan = std::nan("");
  const Case cases[] = {
      {nullptr, 0.01, nan, 37.0, 1.1},
      {nullptr, 0.01, 1e-4, 17.0, 1.0 - 0.1 + 0.01},
      {nullptr, nan, nan, 100.0, 1.0},
      {".MODEL RT1 RES (TCE=1)", nan, nan, 37.0, std::pow(1.01, 10.0)},
      {".MODEL RT2 RES (TCE=1)", 0.001, nan, 37.0, 1.01},  // the polynomial wins
      {".MODEL RT3 RES (TC1=0.002 TC2=1e-5)", nan, nan, 77.0, 1.0 + 0.1 + 0.025},
      {".MODEL RT4 RES (TC1=0.002 T_MEASURED=50)", nan, nan, 27.0, 1.0 - 0.046},
  };
  for (const Case& c : cases) {
    ClearAllDeviceLists(run_.deviceLists);
    ResistorDevice& r = AddResistor(c.model != nullptr ? &Model(c.model) : nullptr);
    // The flag, not the value, says whether the part has its own coefficient. An absent one is
    // stored as 0 so that the NaN marker stays out of the arithmetic.
    r.tc1Given = std::isnan(c.tc1) ? 0 : 1;
    r.tc1 = r.tc1Given != 0 ? c.tc1 : 0.0;
    r.tc2Given = std::isnan(c.tc2) ? 0 : 1;
    r.tc2 = r.tc2Given != 0 ? c.tc2 : 0.0;
    ASSERT_EQ(Update(c.temperature), kOk);
    EXPECT_NEAR(r.temperatureFactor, c.factor, 1e-12) << (c.model ? c.model : "no model");
  }
}

TEST_F(RunTemperaturesTest, CapacitorsAndInductorsTakeTheirModelsCoefficientsAndLinearity) {
  CapacitorDevice& plain = Add<CapacitorDevice>(kCapacitorList);
  // At 47 degrees this coefficient would give 1 + 0.5 * 20 = 11 if it counted; the update has to
  // reset it to 0 instead.
  plain.tc1 = 0.5;
  plain.tc1Given = 1;
  CapacitorDevice& modelled = Add<CapacitorDevice>(kCapacitorList);
  SimModel& cap = Model(".MODEL CM CAP (C=2 VC1=0.1 TC1=0.01)");
  modelled.modelValues = cap.values.data();
  InductorInstance& one_coefficient = Add<InductorInstance>(kInductorList);
  SimModel& ind1 = Model(".MODEL LM1 IND (IL1=0.1)");
  one_coefficient.modelValues = ind1.values.data();
  InductorInstance& both = Add<InductorInstance>(kInductorList);
  SimModel& ind2 = Model(".MODEL LM2 IND (IL1=0.1 IL2=0.01 TC2=1e-4)");
  both.modelValues = ind2.values.data();

  ASSERT_EQ(Update(47.0), kOk);
  EXPECT_EQ(plain.temperatureFactor, 1.0);  // without a model a capacitor has no coefficients
  EXPECT_EQ(plain.tc1, 0.0);
  // 20 degrees above nominal with TC1=0.01 from the model: 1 + 0.01 * 20.
  EXPECT_DOUBLE_EQ(modelled.temperatureFactor, 1.2);
  EXPECT_TRUE(modelled.nonlinear);
  EXPECT_EQ(modelled.vc2, 0.0);
  EXPECT_EQ(modelled.modelCapacitance, 2.0);
  // IL1 alone leaves an inductor linear, whereas VC1 alone is enough to make the capacitor above
  // nonlinear. The inductor turns nonlinear in the case that also has IL2.
  EXPECT_EQ(one_coefficient.isLinear, 1);
  EXPECT_EQ(both.isLinear, 0);
  EXPECT_DOUBLE_EQ(both.il2, 0.01);
  EXPECT_DOUBLE_EQ(both.temperatureFactor, 1.0 + 1e-4 * 400.0);
}

// Which temperature a model runs at: T_ABS, T_REL_GLOBAL, or T_REL_LOCAL above an AKO base.
TEST_F(RunTemperaturesTest, DeviceTemperatureRules) {
  struct Case {
    std::vector<const char*> statements;  // the last one is the resistor's model
    double tdev;
  };
  // In the third case 5 is added to the base's 40. In the fourth, MID has no temperature of its
  // own and passes on TOP's 60, giving 60 - 5 = 55. In the last no base has a T_ABS, so
  // T_REL_LOCAL has no effect and the run's 27 stands.
  const Case cases[] = {
      {{".MODEL A RES (TC1=1 T_ABS=50)"}, 50.0},
      {{".MODEL A RES (TC1=1 T_REL_GLOBAL=10)"}, 37.0},
      {{".MODEL BASE RES (T_ABS=40)", ".MODEL A AKO:BASE RES (TC1=1 T_REL_LOCAL=5)"}, 45.0},
      {{".MODEL TOP RES (T_ABS=60)", ".MODEL MID AKO:TOP RES (TC2=0)",
        ".MODEL A AKO:MID RES (TC1=1 T_REL_LOCAL=-5)"},
       55.0},
      {{".MODEL BASE RES (TC2=0)", ".MODEL A AKO:BASE RES (TC1=1 T_REL_LOCAL=5)"}, 27.0},
  };
  for (const Case& c : cases) {
    // The cases reuse the names A and BASE, so models and statements are emptied each time. The
    // parts go first, as they point into the model values. Emptying the statements also makes the
    // index passed to ModelFor start from 0 again.
    ClearAllDeviceLists(run_.deviceLists);
    FreeAllModelObjects(build_);
    defs_.modelStatements.clear();
    for (const char* text : c.statements) ASSERT_EQ(Parse(text), kOk) << text;
    SimModel* model = ModelFor(static_cast<int>(c.statements.size()) - 1);
    ASSERT_NE(model, nullptr);
    ResistorDevice& r = AddResistor(model);
    ASSERT_EQ(Update(27.0), kOk);
    // TC1 = 1 and T_MEASURED = TNOM = 27: the factor is 1 + Tdev - 27.
    EXPECT_DOUBLE_EQ(r.temperatureFactor - 1.0 + 27.0, c.tdev) << c.statements.back();
  }
}

// A diode and a transistor model brought to 80 degrees by the run update hold the SPICE3
// junction values: IS with its band-gap factor, the junction potential and capacitance, the
// bipolar reciprocal forms.
TEST_F(RunTemperaturesTest, JunctionModelsFollowTheTemperatureEquations) {
  SimModel& d = Model(".MODEL DHOT D (IS=1e-14 N=1.5 EG=1.11 XTI=3 CJO=2p VJ=0.8 M=0.4 TRS1=0.01 RS=2)");
  SimModel& q = Model(".MODEL QT NPN (IS=1e-15 BF=100 XTB=1.5 VAF=50 RE=2)");
  ASSERT_EQ(Update(80.0), kOk);
  using namespace diode_slot;
  const double t = 80.0 + 273.15;
  const double tm = 27.0 + 273.15;
  const double vt = ThermalVoltage(80.0);
  const double ratio = t / tm;
  // The emission coefficient N divides both the exponent XTI (3 / 1.5 = 2) and the band-gap term.
  EXPECT_NEAR(d.values[kIs], 1e-14 * std::pow(ratio, 3.0 / 1.5) * std::exp((ratio - 1.0) * 1.11 / (1.5 * vt)),
              1e-12 * d.values[kIs]);
  auto eg = [](double k) { return 1.16 - 7.02e-4 * k * k / (k + 1108.0); };
  auto pbfact = [&](double k) {
    return -3.0 * (kBoltzmann / kElectronCharge) * k * std::log(k / 300.15) + eg(k) - 1.1150877 * k / 300.15;
  };
  // The given VJ is first taken back to the 300.15 K reference, then on to the run temperature. As
  // tm is itself 300.15 K, pbfact(tm) is almost 0 and pbo stays close to 0.8; the change comes
  // from the second step.
  const double pbo = (0.8 - pbfact(tm)) / (tm / 300.15);
  const double vj = pbfact(t) + t / 300.15 * pbo;
  EXPECT_NEAR(d.values[kVj], vj, 1e-12);
  // The first factor undoes the nominal temperature's effect on CJO and the second applies that of
  // 80 degrees. With tm at the reference, the first is practically 1.
  const double cjo = 2e-12 / (1.0 + 0.4 * (4e-4 * (tm - 300.15) - (0.8 - pbo) / pbo)) *
                     (1.0 + 0.4 * (4e-4 * (t - 300.15) - (vj - pbo) / pbo));
  EXPECT_NEAR(d.values[kCjo], cjo, 1e-12 * cjo);
  // TRS1=0.01 over 53 degrees scales RS by 1.53.
  EXPECT_NEAR(d.values[kRs], 2.0 * 1.53, 1e-12);
  EXPECT_DOUBLE_EQ(d.values[kTdev], 80.0);
  // The critical voltage is expected from the IS already moved to 80 degrees, not from the written
  // 1e-14.
  EXPECT_DOUBLE_EQ(d.values[kVcrit], JunctionCriticalVoltage(1.5 * vt, d.values[kIs]));

  EXPECT_NEAR(q.values[bjt_slot::kBf], 100.0 * std::pow(ratio, 1.5), 1e-9);
  EXPECT_DOUBLE_EQ(q.values[bjt_slot::kVaf], 1.0 / 50.0);
  EXPECT_DOUBLE_EQ(q.values[bjt_slot::kRe], 0.5);
}

// An update with preparing set leaves VAF at 100, while an ordinary one stores 1/100 = 0.01 and
// turns RC=4 into 0.25. The inversion happens in place, so the nominal values have to be restored
// between updates; inverting 0.01 again would give 100.
TEST_F(RunTemperaturesTest, ThePreparationPassKeepsTheWrittenResistancesAndVoltages) {
  SimModel& q = Model(".MODEL QP NPN (VAF=100 RC=4)");
  ASSERT_EQ(Update(27.0, true), kOk);
  EXPECT_EQ(q.values[bjt_slot::kVaf], 100.0);
  RestoreNominalModelValues(build_);
  ASSERT_EQ(Update(27.0), kOk);
  EXPECT_DOUBLE_EQ(q.values[bjt_slot::kVaf], 0.01);
  EXPECT_DOUBLE_EQ(q.values[bjt_slot::kRc], 0.25);
  // A second run from the restored values gives the same, not the reciprocal of the reciprocal.
  RestoreNominalModelValues(build_);
  ASSERT_EQ(Update(27.0), kOk);
  EXPECT_DOUBLE_EQ(q.values[bjt_slot::kVaf], 0.01);
}

// A bad opamp or core model is refused with its message before the run, naming the part or the
// model; a good one sets up its elements.
TEST_F(RunTemperaturesTest, BadOpampAndCoreModelsAreRefused) {
  struct Case {
    const char* statement;
    int message;
    const char* named;
  };
  const Case cases[] = {
      {".MODEL OA OPA (LEVEL=3 TYPE=5)", kOpampTypeMessage, "U7"},
      {".MODEL OA OPA (LEVEL=3 GBW=0)", kOpampGainBandwidthZeroMessage, "U7"},
      {".MODEL OA OPA (LEVEL=3 SRN=0)", kOpampSlewRateZeroMessage, "U7"},
      {".MODEL OA OPA (LEVEL=3 ROUTDC=75)", 15018, "U7"},
      {".MODEL CR CORE (PATH=0)", kCoreModelValuesMessage, "CR"},
      {".MODEL CR CORE (K=-1)", kCoreModelValuesMessage, "CR"},
  };
  for (const Case& c : cases) {
    ClearAllDeviceLists(run_.deviceLists);
    FreeAllModelObjects(build_);
    defs_.modelStatements.clear();
    // Without this, text left by the preceding case could satisfy the check on the name.
    ClearLastError();
    SimModel& model = Model(c.statement);
    // A core model is checked without any part using it, and its message names the model. An opamp
    // model is checked through a part, so one is added with the name to look for.
    if (model.modelType == kModelOpamp) {
      OpampDevice& op = Add<OpampDevice>(kOpampList);
      op.model = model.values.data();
      op.partName = "U7";
    }
    EXPECT_EQ(Update(27.0), c.message) << c.statement;
    EXPECT_NE(LastErrorText().find(c.named), std::string::npos) << LastErrorText();
  }
}

TEST_F(RunTemperaturesTest, OpampLevelsSetUpTheirElements) {
  SimModel& one = Model(".MODEL O1 OPA (LEVEL=1 A=1e5 ROUTAC=50 ROUTDC=150)");
  SimModel& two = Model(".MODEL O2 OPA (LEVEL=2 A=1e5 ROUTAC=50 ROUTDC=150 GBW=1e6 PM=60)");
  OpampDevice& op1 = Add<OpampDevice>(kOpampList);
  op1.model = one.values.data();
  OpampDevice& op2 = Add<OpampDevice>(kOpampList);
  op2.model = two.values.data();
  CapacitorDevice& c1 = Add<CapacitorDevice>(kCapacitorList);
  CapacitorDevice& c2 = Add<CapacitorDevice>(kCapacitorList);
  ResistorDevice& r1 = AddResistor();
  // The level 2 opamp reaches its capacitors and resistor through these pointers, and the update
  // writes their values. The level 1 opamp is given none and is checked by its stageGm alone.
  op2.elements[kOpampC1] = &c1;
  op2.elements[kOpampCe] = &c2;
  op2.elements[kOpampRe1] = &r1;
  ASSERT_EQ(Update(27.0), kOk);
  // 200 is ROUTAC + ROUTDC, so level 1 has 1e5 / 200 = 500.
  EXPECT_DOUBLE_EQ(op1.stageGm, 1e5 / 200.0);
  // Level 2 takes the cube root of the gain, about 46.4. The exponent is cut to 13 digits on
  // purpose: an exact 1/3 would differ by more than EXPECT_DOUBLE_EQ's few units in the last
  // place.
  EXPECT_DOUBLE_EQ(op2.stageGm, std::pow(1e5, 0.3333333333333) / 200.0);
  EXPECT_DOUBLE_EQ(c1.value, 1e5 / (2 * M_PI * 1e6 * 200.0));
  // The second pole follows from the phase margin: 180 degrees less almost 90 for the first pole
  // less PM=60 leaves about 30, and 1e6 / tan(30) is roughly 1.73 MHz. The long constant converts
  // degrees to radians.
  const double f2 = 1e6 / std::tan(M_PI - std::atan(1e5) - 60.0 / 57.29577951308232);
  EXPECT_DOUBLE_EQ(c2.value, 1.0 / (2 * M_PI * f2 * 200.0));
  // The update replaces the 1000 ohms that AddResistor set.
  EXPECT_EQ(r1.value, 200.0);
}

// The same resistors in ngspice at 60 degrees: the linear and quadratic coefficients of the part
// and of the model, and the model's exponential coefficient.
TEST_F(RunTemperaturesTest, ResistorFactorsAgreeWithNgspice) {
  REQUIRE_NGSPICE();
  ResistorDevice& part = AddResistor();
  part.tc1 = 0.003;
  part.tc1Given = 1;
  part.tc2 = 2e-5;
  part.tc2Given = 1;
  ResistorDevice& polynomial = AddResistor(&Model(".MODEL RP RES (TC1=-0.001 TC2=3e-5)"));
  ResistorDevice& exponential = AddResistor(&Model(".MODEL RE RES (TCE=0.7)"));
  ASSERT_EQ(Update(60.0), kOk);
  // Each source drives 1 mA into a 1k resistor, so the node would be at 1 V without any
  // temperature effect and its voltage equals the factor. At 60 degrees dT is 33, and the part's
  // factor is 1 + 0.099 + 0.02178 = 1.12078.
  const auto ref = NgspiceOperatingPoint(
      "I1 0 1 1m\nR1 1 0 1k tc1=0.003 tc2=2e-5\nI2 0 2 1m\nR2 2 0 RP 1k\nI3 0 3 1m\nR3 3 0 RE 1k\n"
      ".model RP R(tc1=-0.001 tc2=3e-5)\n.model RE R(tce=0.7)\n",
      {"v(1)", "v(2)", "v(3)"}, 60.0);
  ASSERT_TRUE(ref.has_value());
  EXPECT_NEAR(part.temperatureFactor, ref->at("v(1)"), 1e-6);
  EXPECT_NEAR(polynomial.temperatureFactor, ref->at("v(2)"), 1e-6);
  EXPECT_NEAR(exponential.temperatureFactor, ref->at("v(3)"), 1e-6);
}

}  // namespace

// The level-3 opamp macro: how its elements are wired for each input type, the models it
// refuses, and its operating points and gains against hand-computed values and against ngspice
// running the same macro written as a subcircuit of SPICE elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "models/bipolar_transistor.h"
#include "models/diode.h"
#include "models/independent_source.h"
#include "models/jfet.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"
#include "models/opamp.h"
#include "models/opamp_model_check.h"
#include "models/poly_source.h"
#include "models/resistor.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_state.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"
#include "engine/run_context.h"

namespace {

constexpr int kOpampCode = 19;
constexpr double kVcc = 15.0;
constexpr double kVee = -15.0;

std::string Num(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// The macro as SPICE elements, a subcircuit with the pins plus, minus, VEE, output, VCC; the
// values are the model check's at 27 degrees.
std::string MacroSubcircuit(std::span<const double> model, int type) {
  std::array<double, 25> v{};
  EXPECT_EQ(CheckOpampModel(model, v, 27.0, 1e-16, 1e-12, "U1"), kOk);
  using namespace opamp_slot;
  const bool npn = type == 1;
  std::string t = ".SUBCKT OPMACRO 1 2 3 4 5\n";
  if (type == 1) t += "IEE 10 3 " + Num(v[2]) + "\n";
  if (type == 2) t += "IEE 5 10 " + Num(std::fabs(v[2])) + "\n";
  if (type == 3) t += "ISS 5 10 " + Num(std::fabs(v[2])) + "\n";
  t += "VS1 11 0 0\nVC 5 16 " + Num(v[3]) + "\nVE 17 3 " + Num(v[4]) + "\n";
  t += "VLP 19 0 " + Num(std::fabs(v[5])) + "\nVLN 0 20 " + Num(std::fabs(v[6])) + "\nVS2 13 15 0\n";
  t += "F1 13 14 POLY(5) VS1 VC VE VLP VLN 0 " + Num(v[7]) + " " + Num(v[8]) + " " + Num(v[9]) + " " +
       Num(v[9]) + " " + Num(v[8]) + "\n";
  t += "E1 14 0 POLY(2) 5 0 3 0 0 0.5 0.5\nH1 18 0 VS2 1000\n";
  t += "GCM 0 12 10 0 " + Num(v[10]) + "\nGA 12 0 6 7 " + Num(v[11]) + "\n";
  t += "C1 6 7 " + Num(v[12]) + "\nCE 10 14 " + Num(v[14]) + "\nC2 12 13 " + Num(v[13]) + "\n";
  const char* load = npn ? "5" : "3";
  t += std::string("RC1 ") + load + " 6 " + Num(v[15]) + "\nRC2 " + load + " 7 " + Num(v[16]) + "\n";
  t += "RE1 8 10 " + Num(v[17]) + "\nRE2 9 10 " + Num(v[18]) + "\nRE 10 14 " + Num(v[19]) + "\n";
  t += "RP 5 3 " + Num(v[20]) + "\nR2 12 11 " + Num(v[21]) + "\nRO2 13 14 " + Num(v[0]) + "\n";
  t += "ROUTAC 15 4 " + Num(v[22]) + "\n";
  t += "D5 3 5 D\nD3 4 16 D\nD4 17 4 D\nD1 18 19 D\nD2 20 18 D\n.MODEL D D\n";
  if (type == 3) {
    const double ibias = std::fabs(model[kIbias]);
    const double ioff = std::fabs(model[kIoff]);
    t += "J1 6 2 8 J1\nJ2 7 1 9 J2\n";
    t += ".MODEL J1 PJF (BETA=" + Num(v[23]) + " IS=" + Num((ibias + ioff / 2.0) / 2.0) + ")\n";
    t += ".MODEL J2 PJF (BETA=" + Num(v[24]) + " IS=" + Num((ibias - ioff / 2.0) / 2.0) +
         " VTO=" + Num(-2.0 + model[kVoff]) + ")\n";
  } else {
    const char* kind = npn ? "NPN" : "PNP";
    t += "Q1 6 2 8 QINN\nQ2 7 1 9 QINP\n";
    t += std::string(".MODEL QINN ") + kind + " (BF=" + Num(v[23]) + ")\n";
    t += std::string(".MODEL QINP ") + kind + " (BF=" + Num(v[24]) + " IS=" + Num(v[1]) + ")\n";
  }
  return t + ".ENDS\n";
}

class OpampMacroTest : public SchematicCircuitTest {
 protected:
  // An opamp: plus input, minus input, VEE, output, VCC.
  SchematicItem& Op(const char* name, int plus, int minus, int vee, int out, int vcc) {
    return Part(kOpampCode, name, {plus, minus, vee, out, vcc}, nullptr, "OA");
  }
  const OpampDevice& FirstOpamp() const { return *static_cast<const OpampDevice*>(run_.deviceLists[kOpampList].items.head); }
  std::span<const double> OpampModel() const { return {FirstOpamp().model, kOpampParams.size()}; }
  void Rails() {
    V("VCC", 5, 0, "DC 15");
    V("VEE", 4, 0, "DC -15");
  }
  void TightTolerances() {
    run_.options.RELTOL = 1e-9;
    run_.options.VNTOL = 1e-12;
    run_.options.ABSTOL = 1e-18;
  }
  static std::string ModelLine(int type, const std::string& extra = std::string()) {
    return ".MODEL OA OPA (LEVEL=3 TYPE=" + std::to_string(type) + extra + ")\n";
  }
  int Count(DeviceListRow row) const { return run_.deviceLists[row].items.count; }
};

const TimeSource& Source(const DeviceRecord* d) { return *static_cast<const TimeSource*>(d); }
const ::ResistorDevice& Res(const DeviceRecord* d) { return *static_cast<const ::ResistorDevice*>(d); }

TEST_F(OpampMacroTest, EachInputTypeWiresItsRailsAndInputPair) {
  for (const int type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    ClearSchematic();
    Rails();
    Op("U1", 1, 2, 4, 3, 5);
    R("RIN", 1, 0, "1K");
    R("RF", 2, 3, "1K");
    circuit_.textArea = ModelLine(type);
    const int own_nodes = 5;
    ASSERT_EQ(Build(), kOk) << FirstMessage();
    const OpampDevice& op = FirstOpamp();
    const auto& e = op.elements;
    EXPECT_EQ(CircuitBuild(circuit_).analogNodeCount, own_nodes + 15);
    const int vcc = Node(5);
    const int vee = Node(4);
    const int tail_rail = type == 1 ? vee : vcc;
    const int load_rail = type == 1 ? vcc : vee;
    const TimeSource& tail = Source(e[kOpampTailSource]);
    EXPECT_FALSE(tail.isVoltage);
    EXPECT_EQ(tail.minusNode, tail_rail);
    EXPECT_EQ(tail.wave.dcValue > 0.0, type == 1);
    EXPECT_EQ(Res(e[kOpampRc1]).plusNode, load_rail);
    EXPECT_EQ(Res(e[kOpampRc2]).plusNode, load_rail);
    EXPECT_EQ(Res(e[kOpampRoutAc]).minusNode, Node(3));
    EXPECT_DOUBLE_EQ(Res(e[kOpampRo2]).value, 50.0);  // ROUTDC - ROUTAC
    // 7 sources, 5 POLY sources, 9 resistors besides the circuit's own, 5 diodes on one model.
    EXPECT_EQ(Count(kIndependentSourceList), 2 + 7);
    EXPECT_EQ(Count(kPolynomialSourceList), 5);
    EXPECT_EQ(Count(kResistorList), 2 + 9);
    EXPECT_EQ(Count(kDiodeList), 5);
    EXPECT_EQ(Count(kBipolarTransistorList), type == 3 ? 0 : 2);
    EXPECT_EQ(Count(kJfetList), type == 3 ? 2 : 0);
    if (type == 3) {
      const auto& j1 = *static_cast<const JfetDevice*>(e[kOpampJ1]);
      EXPECT_EQ(j1.gateNode, Node(2));
      EXPECT_EQ(j1.typeSign, -1.0);
      EXPECT_EQ(static_cast<const JfetDevice*>(e[kOpampJ2])->gateNode, Node(1));
    } else {
      const auto& q1 = *static_cast<const BjtDevice*>(e[kOpampQ1]);
      const auto& q2 = *static_cast<const BjtDevice*>(e[kOpampQ2]);
      EXPECT_EQ(q1.baseNode, Node(2));
      EXPECT_EQ(q2.baseNode, Node(1));
      EXPECT_EQ(q1.typeSign, type == 1 ? 1.0 : -1.0);
      EXPECT_NE(q1.model, q2.model);
    }
    // F1 reads the branch currents of VS1 (its owner), VC, VE, VLP and VLN in that order.
    const auto& f1 = *static_cast<const PolySource*>(e[kOpampF1]);
    const std::array<const DeviceRecord*, 5> controls = {f1.deviceWords[0], e[kOpampVc], e[kOpampVe],
                                                         e[kOpampVlp], e[kOpampVln]};
    for (int i = 1; i <= 5; ++i) {
      const int row = Source(controls[static_cast<size_t>(i) - 1]).branchRow;
      EXPECT_GT(row, CircuitBuild(circuit_).analogNodeCount) << i;
      EXPECT_EQ(f1.inputs[static_cast<size_t>(i)].ctrlPlus, row) << i;
    }
    EXPECT_NE(FindPartInstance(run_, *circuit_.items.head), nullptr);
  }
}

TEST_F(OpampMacroTest, ModelsThatMakeNoWorkingMacroAreRefusedForThePart) {
  struct Case {
    const char* extra;
    int id;
  };
  const Case cases[] = {
      {" IBIAS=1E-9 IOFF=2E-9", 15016},
      {" ROUTDC=75", 15018},
      {" VCC=12 VPS=13", 15028},
      {" PD=1E-6", 15050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    ClearSchematic();
    Rails();
    SchematicItem& op = Op("U1", 1, 2, 4, 3, 5);
    R("RIN", 1, 0, "1K");
    R("RF", 2, 3, "1K");
    circuit_.textArea = ModelLine(1, c.extra);
    EXPECT_NE(Build(), kOk);
    EXPECT_EQ(NewMessageIds(), (std::vector<int>{c.id}));
    EXPECT_NE(LastMessageText().find("'U1'"), std::string::npos) << LastMessageText();
    EXPECT_EQ(FindPartInstance(run_, op), nullptr);
  }
}

TEST_F(OpampMacroTest, RailsOnOneNodeMakeNoDiode) {
  V("VCC", 5, 0, "DC 15");
  Op("U1", 1, 2, 5, 3, 5);
  R("RIN", 1, 0, "1K");
  R("RF", 2, 3, "1K");
  circuit_.textArea = ModelLine(1);
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  EXPECT_EQ(Count(kDiodeList), 0);
  for (const int slot : {kOpampD3, kOpampD4, kOpampD5}) EXPECT_EQ(FirstOpamp().elements[static_cast<size_t>(slot)], nullptr);
  EXPECT_EQ(Count(kBipolarTransistorList), 2);
}

// The voltage follower: the plus input at VIN, the output tied to the minus input. The loop
// balances the collector currents, so the input pair's saturation currents, (1 + VOFF/vt) apart,
// put the output vt ln(1 + VOFF/vt) from the input: above it for NPN inputs, below for PNP
// inputs.
TEST_F(OpampMacroTest, FollowerOffsetMatchesHandAndNgspice) {
  constexpr double kVin = 0.5;
  const double vt = ThermalVoltage(27.0);
  const double offset = vt * std::log1p(1e-3 / vt);
  for (const int type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    ClearSchematic();
    Rails();
    V("VIN", 1, 0, "DC 0.5");
    Op("U1", 1, 3, 4, 3, 5);
    R("RL", 3, 0, "10K");
    circuit_.textArea = ModelLine(type);
    ASSERT_EQ(Build(), kOk) << FirstMessage();
    TightTolerances();
    ASSERT_EQ(OperatingPoint(), kOk) << LastMessageText();
    if (type != 3) {
      EXPECT_NEAR(V(3) - kVin, type == 1 ? offset : -offset, 20e-6);
    }
    EXPECT_NEAR(V(3), kVin, 2e-3);
    const std::string deck = MacroSubcircuit(OpampModel(), type) +
                             "VCC 5 0 DC 15\nVEE 4 0 DC -15\nVIN 1 0 DC 0.5\nXU1 1 3 4 3 5 OPMACRO\n"
                             "RL 3 0 10K\n";
    const auto op = NgspiceOperatingPoint(deck, {"v(3)"}, 27.0);
    if (!op) {
      if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
      continue;
    }
    EXPECT_NEAR(V(3), op->at("v(3)"), 1e-7);
  }
}

// The inverting amplifier (gain -10) of the default NPN-input opamp: the open-loop gain seen
// between two inputs is the model's A, and the input bias currents are IBIAS +- IOFF/2 (the
// minus input, driving the first device, draws the larger one).
TEST_F(OpampMacroTest, InvertingAmplifierGainAndBiasCurrentsMatchHandAndNgspice) {
  struct Point {
    double out = 0.0;
    double minus = 0.0;
    double plus = 0.0;
  };
  std::vector<Point> points;
  for (const double vin : {-0.2, 0.3}) {
    SCOPED_TRACE(vin);
    ClearSchematic();
    Rails();
    V("VIN", 1, 0, ("DC " + std::to_string(vin)).c_str());
    R("RI", 1, 2, "1K");
    R("RF", 2, 3, "10K");
    R("RG", 6, 0, "1K");
    R("RL", 3, 0, "2K");
    Op("U1", 6, 2, 4, 3, 5);
    circuit_.textArea = ModelLine(1);
    ASSERT_EQ(Build(), kOk) << FirstMessage();
    TightTolerances();
    ASSERT_EQ(OperatingPoint(), kOk) << LastMessageText();
    points.push_back({V(3), V(2), V(6)});
    const double minus_current = (vin - V(2)) / 1e3 + (V(3) - V(2)) / 10e3;
    const double plus_current = -V(6) / 1e3;
    EXPECT_NEAR(minus_current, 100.5e-9, 0.5e-9);
    EXPECT_NEAR(plus_current, 99.5e-9, 0.5e-9);
    EXPECT_NEAR(minus_current / plus_current, 100.5 / 99.5, 1e-3);
    const std::string deck = MacroSubcircuit(OpampModel(), 1) + "VCC 5 0 DC 15\nVEE 4 0 DC -15\nVIN 1 0 DC " +
                             Num(vin) + "\nRI 1 2 1K\nRF 2 3 10K\nRG 6 0 1K\nRL 3 0 2K\nXU1 6 2 4 3 5 OPMACRO\n";
    const auto op = NgspiceOperatingPoint(deck, {"v(3)", "v(2)", "v(6)"}, 27.0);
    if (!op) {
      if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
      continue;
    }
    // ngspice's Boltzmann constant and charge give a thermal voltage 2.7e-5 larger, and the input
    // offset (about 0.9 mV here, times the noise gain 11 at the output) grows with it.
    EXPECT_NEAR(V(3), op->at("v(3)"), 1e-6);
    EXPECT_NEAR(V(2), op->at("v(2)"), 1e-7);
    EXPECT_NEAR(V(6), op->at("v(6)"), 1e-9);
  }
  ASSERT_EQ(points.size(), 2u);
  const double gain = (points[1].out - points[0].out) / 0.5;
  EXPECT_NEAR(gain, -10.0, 1e-3);
  // The output stage's ROUTDC (RO2 + ROUTAC) in series with the load RL || RF (RF ends at the
  // virtual ground) divides the model's A.
  const double open_loop = (points[1].out - points[0].out) /
                           ((points[1].plus - points[1].minus) - (points[0].plus - points[0].minus));
  const double load = 1.0 / (1.0 / 2e3 + 1.0 / 10e3);
  EXPECT_NEAR(open_loop, 200000.0 * load / (load + 125.0), 0.01 * 200000.0);
}

// A follower given a 4 V step slews at the model's SRP (0.5 V/us rising): the tail current 2 IC
// charges C2, with IC = C2 SRP / 2. Its output follows ngspice running the same macro.
TEST_F(OpampMacroTest, FollowerSlewsAtSrpAndFollowsNgspice) {
  Rails();
  V("VIN", 1, 0, "PULSE 0 4 1U 1N 1N 30U 60U");
  Op("U1", 1, 3, 4, 3, 5);
  R("RL", 3, 0, "10K");
  circuit_.textArea = ModelLine(1);
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  run_.options.RELTOL = 1e-4;
  ASSERT_EQ(Transient("20u", "0.02u"), kOk) << LastMessageText();
  const auto output = Waveform(3);
  // From 1 V to 3 V on the ramp.
  const double slope = (At(output, 5e-6) - At(output, 3e-6)) / 2e-6;
  EXPECT_NEAR(slope, 0.5e6, 0.02 * 0.5e6);
  EXPECT_NEAR(At(output, 19e-6), 4.0, 2e-3);
  NGSPICE_ROWS(reference, "* slew rate\n" + MacroSubcircuit(OpampModel(), 1) +
                              "VCC 5 0 DC 15\nVEE 4 0 DC -15\nVIN 1 0 PULSE(0 4 1U 1N 1N 30U 60U)\n"
                              "XU1 1 3 4 3 5 OPMACRO\nRL 3 0 10K\n.OPTIONS RELTOL=1E-4\n"
                              ".TRAN 0.02U 20U 0 0.02U\n.PRINT TRAN V(3)\n.END\n");
  ASSERT_GT(reference.size(), 100u);
  double worst = 0.0;
  for (const auto& [t, v] : reference) worst = std::max(worst, std::fabs(At(output, t) - v));
  EXPECT_LT(worst, 0.02) << "largest difference " << worst << " V";
}

}  // namespace

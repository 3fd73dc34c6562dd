// Opamps built from schematic parts and run on the engine: what each level builds, the operating
// points and DC gains against hand-computed values, and the same circuits written with ngspice's
// controlled sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "models/capacitor.h"
#include "models/opamp.h"
#include "models/resistor.h"
#include "netlist/netlist_build_state.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

constexpr int kOpampCodePartBuildersOpamp = 19;

#define NGSPICE_OP_OR_SKIP(var, elements, names)                           \
  const auto var = NgspiceOperatingPoint(elements, names, 27.0);           \
  if (!var) {                                                              \
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison"; \
    GTEST_SKIP() << "ngspice not available";                               \
  }

class OpampTest : public SchematicCircuitTest {
 protected:
  // An opamp: plus input, minus input, VEE, output, VCC.
  SchematicItem& Op(const char* name, int plus, int minus, int vee, int out, int vcc, const char* model) {
    return Part(kOpampCodePartBuildersOpamp, name, {plus, minus, vee, out, vcc}, nullptr, model);
  }
  const OpampDevice& FirstOpamp() const { return *static_cast<const OpampDevice*>(run_.deviceLists[kOpampList].items.head); }
  void TightTolerances() {
    run_.options.RELTOL = 1e-9;
    run_.options.VNTOL = 1e-12;
    run_.options.ABSTOL = 1e-18;
  }
  // The open-loop circuit: plus input at `vd`, minus input grounded, output unloaded, rails at
  // +-15 V. The output voltage, or NaN on a failure.
  double OpenLoopOutput(const std::string& model_line, double vd) {
    ClearSchematic();
    V("VCC", 5, 0, "DC 15");
    V("VEE", 4, 0, "DC -15");
    V("VD", 1, 0, ("DC " + std::to_string(vd)).c_str());
    Op("U1", 1, 0, 4, 3, 5, "OA");
    circuit_.textArea = model_line;
    if (const int error = Build(); error != kOk) {
      ADD_FAILURE() << "build " << error << ": " << LastMessageText();
      return std::nan("");
    }
    TightTolerances();
    if (const int error = OperatingPoint(); error != kOk) {
      ADD_FAILURE() << "operating point " << error << ": " << LastMessageText();
      return std::nan("");
    }
    return V(3);
  }
};

TEST_F(OpampTest, LevelOneBuildsOneStageIntoTheOutputResistor) {
  V("VCC", 5, 0, "DC 15");
  V("VEE", 4, 0, "DC -15");
  Op("U1", 1, 2, 4, 3, 5, "OA");
  R("RIN", 1, 0, "1K");
  R("RM", 2, 0, "1K");
  R("RL", 3, 0, "10K");
  circuit_.textArea = ".MODEL OA OPA (LEVEL=1)\n";
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  const OpampDevice& op = FirstOpamp();
  EXPECT_DOUBLE_EQ(op.stageGm, 1000.0);  // A 200000 over 75 + 125 ohms
  ASSERT_NE(op.elements[kOpampRc1], nullptr);
  const auto& r = *static_cast<const ::ResistorDevice*>(op.elements[kOpampRc1]);
  EXPECT_DOUBLE_EQ(r.value, 200.0);
  EXPECT_EQ(r.plusNode, Node(3));
  EXPECT_EQ(r.minusNode, 0);
  EXPECT_EQ(op.plusInput, Node(1));
  EXPECT_EQ(op.minusInput, Node(2));
  EXPECT_EQ(op.outputNode, Node(3));
  for (size_t slot = 0; slot < op.elements.size(); ++slot) {
    if (slot != kOpampRc1) {
      EXPECT_EQ(op.elements[slot], nullptr) << slot;
    }
  }
}

TEST_F(OpampTest, LevelTwoBuildsThreeStagesWithTwoPoles) {
  V("VCC", 5, 0, "DC 15");
  V("VEE", 4, 0, "DC -15");
  Op("U1", 1, 0, 4, 3, 5, "OA");
  R("RIN", 1, 0, "1K");
  circuit_.textArea = ".MODEL OA OPA (LEVEL=2)\n";
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  const OpampDevice& op = FirstOpamp();
  // f1 = GBW / A = 5 Hz; the second pole leaves the 60 degree phase margin at GBW.
  const auto& c1 = *static_cast<const CapacitorDevice*>(op.elements[kOpampC1]);
  const auto& c2 = *static_cast<const CapacitorDevice*>(op.elements[kOpampCe]);
  EXPECT_NEAR(c1.value, 1.0 / (2.0 * std::numbers::pi * 5.0 * 200.0), 1e-12);
  EXPECT_NEAR(c1.value, 1.5915e-4, 1e-8);
  EXPECT_NEAR(c2.value, 4.5945e-10, 1e-13);
  EXPECT_NEAR(op.stageGm, 0.29240, 1e-5);
  EXPECT_NEAR(std::pow(op.stageGm * 200.0, 3.0), 200000.0, 1e-6);
  // The internal nodes are the two node numbers after the circuit's own.
  const int named = CircuitBuild(circuit_).analogNodeCount;
  EXPECT_EQ(op.stageNode1, named - 1);
  EXPECT_EQ(op.stageNode2, named);
  EXPECT_EQ(c1.plusNode, op.stageNode1);
  EXPECT_EQ(c2.plusNode, op.stageNode2);
  for (const int slot : {kOpampRc1, kOpampRc2, kOpampRe1}) {
    ASSERT_NE(op.elements[static_cast<size_t>(slot)], nullptr);
    EXPECT_DOUBLE_EQ(static_cast<const ::ResistorDevice*>(op.elements[static_cast<size_t>(slot)])->value, 200.0);
  }
  EXPECT_EQ(static_cast<const ::ResistorDevice*>(op.elements[kOpampRe1])->plusNode, Node(3));
  EXPECT_EQ(op.compensation, &c1);
}

TEST_F(OpampTest, OpenLoopGainOfEachLevelIsA) {
  struct Case {
    const char* model;
    double a;
  };
  // A level-2 circuit first and last: a smaller circuit follows a larger one.
  const Case cases[] = {
      {".MODEL OA OPA (LEVEL=2)\n", 200000.0},
      {".MODEL OA OPA (LEVEL=1)\n", 200000.0},
      {".MODEL OA OPA (LEVEL=1 A=5000 ROUTAC=10 ROUTDC=40)\n", 5000.0},
      {".MODEL OA OPA (LEVEL=1 ROUTAC=10 ROUTDC=40)\n", 200000.0},
      {".MODEL OA OPA (LEVEL=2)\n", 200000.0},
      {".MODEL OA OPA (LEVEL=2 A=1E6 GBW=10MEG PM=45)\n", 1e6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    for (const double vd : {-20e-6, 1e-6, 30e-6}) {
      EXPECT_NEAR(OpenLoopOutput(c.model, vd), c.a * vd, 1e-9 * std::fabs(c.a * vd)) << FirstMessage();
    }
  }
}

// The inverting amplifier: VIN at node 1, RI from 1 to the minus input 2, RF from 2 to the output
// 3, the load RL at the output; the plus input grounded. With the opamp's output a current
// G (v+ - v-) into the output resistance Ro (levels 1 and 2 alike at DC, with G Ro = A), the
// nodal equations are
//   (v2 - vin) / RI + (v2 - v3) / RF = 0
//   (v3 - v2) / RF + v3 / Ro + v3 / RL = -G v2
double InvertingOutput(double vin, double ri, double rf, double rl, double a, double ro) {
  const double g = a / ro;
  // a11 v2 + a12 v3 = b1; a21 v2 + a22 v3 = 0
  const double a11 = 1.0 / ri + 1.0 / rf;
  const double a12 = -1.0 / rf;
  const double b1 = vin / ri;
  const double a21 = -1.0 / rf + g;
  const double a22 = 1.0 / rf + 1.0 / ro + 1.0 / rl;
  return -a21 * b1 / (a11 * a22 - a12 * a21);
}

// The non-inverting amplifier of a level-2 opamp at DC: each stage multiplies by k = G R, the
// last drives R and the divider RF, RG; with A = k^3 and beta = RG / (RG + RF):
//   (A / R)(vin - beta vout) = vout / R + (1 - beta) vout / RF
double NonInvertingOutput(double vin, double rg, double rf, double a, double r) {
  const double beta = rg / (rg + rf);
  return (a / r) * vin / (a * beta / r + 1.0 / r + (1.0 - beta) / rf);
}

TEST_F(OpampTest, LevelOneInvertingAmplifierMatchesHandAndNgspice) {
  constexpr double kRi = 1e3;
  constexpr double kRf = 10e3;
  constexpr double kRl = 2e3;
  constexpr double kA = 2000.0;  // a small gain shows the loop's error plainly
  std::vector<double> outputs;
  for (const double vin : {0.1, 0.5, -0.3}) {
    SCOPED_TRACE(vin);
    ClearSchematic();
    V("VCC", 5, 0, "DC 15");
    V("VEE", 4, 0, "DC -15");
    V("VIN", 1, 0, ("DC " + std::to_string(vin)).c_str());
    R("RI", 1, 2, "1K");
    R("RF", 2, 3, "10K");
    R("RL", 3, 0, "2K");
    Op("U1", 0, 2, 4, 3, 5, "OA");
    circuit_.textArea = ".MODEL OA OPA (LEVEL=1 A=2000 ROUTAC=50 ROUTDC=50)\n";
    ASSERT_EQ(Build(), kOk) << FirstMessage();
    TightTolerances();
    ASSERT_EQ(OperatingPoint(), kOk);
    const double expected = InvertingOutput(vin, kRi, kRf, kRl, kA, 100.0);
    EXPECT_NEAR(V(3), expected, 1e-9 * std::fabs(expected));
    EXPECT_NEAR(expected / vin, -10.0 / (1.0 + 11.0 / kA), 0.01);  // close to the ideal -10
    outputs.push_back(V(3));
    // The same opamp in ngspice: a VCCS into the output resistance.
    const std::string vin_text = std::to_string(vin);
    const auto op = NgspiceOperatingPoint("VIN 1 0 DC " + vin_text +
                                              "\nRI 1 2 1K\nRF 2 3 10K\nRL 3 0 2K\n"
                                              "GU1 0 3 0 2 20\nRO 3 0 100\n",
                                          {"v(3)"}, 27.0);
    if (!op) {
      if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
      continue;
    }
    EXPECT_NEAR(V(3), op->at("v(3)"), 1e-9 * std::fabs(op->at("v(3)")) + 1e-12);
  }
  // The DC gain is the slope between the points.
  EXPECT_NEAR((outputs[1] - outputs[0]) / 0.4, InvertingOutput(1.0, kRi, kRf, kRl, kA, 100.0), 1e-6);
}

TEST_F(OpampTest, LevelTwoNonInvertingAmplifierMatchesNgspice) {
  // Gain 1 + RF / RG with the default model; in ngspice the three stages are VCCS into 200 ohm
  // resistors (the pole capacitors are open at DC).
  V("VCC", 5, 0, "DC 15");
  V("VEE", 4, 0, "DC -15");
  V("VIN", 1, 0, "DC 0.25");
  R("RG", 2, 0, "1K");
  R("RF", 2, 3, "4K");
  Op("U1", 1, 2, 4, 3, 5, "OA");
  circuit_.textArea = ".MODEL OA OPA (LEVEL=2)\n";
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  TightTolerances();
  ASSERT_EQ(OperatingPoint(), kOk);
  const double a = 200000.0;
  const double expected = NonInvertingOutput(0.25, 1e3, 4e3, a, 200.0);
  EXPECT_NEAR(V(3), expected, 1e-9 * expected);
  EXPECT_NEAR(expected, 1.25, 1.25 * 6.0 / a);  // close to the ideal gain of 5
  const double g = std::cbrt(a) / 200.0;
  const std::string gm = std::to_string(g);
  const std::vector<std::string> names = {"v(3)", "v(2)"};
  NGSPICE_OP_OR_SKIP(op,
                     "VIN 1 0 DC 0.25\nRG 2 0 1K\nRF 2 3 4K\n"
                     "G1 0 11 1 2 " + gm + "\nR1 11 0 200\nC1 11 0 159.15U\n"
                     "G2 0 12 11 0 " + gm + "\nR2 12 0 200\nC2 12 0 459.45P\n"
                     "G3 0 3 12 0 " + gm + "\nR3 3 0 200\n",
                     names);
  EXPECT_NEAR(V(3), op->at("v(3)"), 1e-9 * std::fabs(op->at("v(3)")));
  EXPECT_NEAR(V(2), op->at("v(2)"), 1e-9 * std::fabs(op->at("v(2)")));
}

TEST_F(OpampTest, LevelsOtherThanOneToThreeBuildNothing) {
  for (const char* level : {"4", "0"}) {
    ClearSchematic();
    V("VCC", 5, 0, "DC 15");
    V("VEE", 4, 0, "DC -15");
    Op("U1", 1, 0, 4, 3, 5, "OA");
    R("RIN", 1, 0, "1K");
    R("RL", 3, 0, "1K");
    circuit_.textArea = std::string(".MODEL OA OPA (LEVEL=") + level + ")\n";
    ASSERT_EQ(Build(), kOk) << FirstMessage();
    const OpampDevice& op = FirstOpamp();
    EXPECT_EQ(op.stageGm, 0.0);
    for (const DeviceRecord* element : op.elements) EXPECT_EQ(element, nullptr);
    EXPECT_EQ(run_.deviceLists[kResistorList].items.count, 2);
  }
}

TEST_F(OpampTest, MissingModelFailsTheBuild) {
  V("VCC", 5, 0, "DC 15");
  V("VEE", 4, 0, "DC -15");
  Op("U1", 1, 0, 4, 3, 5, "NOSUCH");
  R("RIN", 1, 0, "1K");
  EXPECT_NE(Build(), kOk);
  EXPECT_FALSE(NewMessageIds().empty());
}

// A level-2 follower driven by a fast 1 V step slews: its output climbs at the slew rate
// (0.5 V/us here) instead of following its 1 MHz bandwidth, in about 160 ns.
TEST_F(OpampTest, LevelTwoFollowerSlewsInATransient) {
  V("VCC", 5, 0, "DC 15");
  V("VEE", 4, 0, "DC -15");
  V("VIN", 1, 0, "PULSE(0 1 1U 1N 1N 10U 20U)");
  Op("U1", 1, 3, 4, 3, 5, "OA");
  R("RL", 3, 0, "10K");
  circuit_.textArea = ".MODEL OA OPA (LEVEL=2 SRP=500K SRN=500K)\n";
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  ASSERT_EQ(Transient("4u", "10n"), kOk) << LastMessageText();
  const std::vector<std::pair<double, double>> out = Waveform(3);
  EXPECT_NEAR(At(out, 1e-6), 0.0, 1e-3);
  // Half-way up one microsecond after the edge, and all the way two microseconds after it.
  EXPECT_NEAR(At(out, 2e-6), 0.45, 0.1);
  EXPECT_NEAR(At(out, 4e-6), 1.0, 1e-3);
  double steepest = 0.0;
  for (size_t i = 1; i < out.size(); ++i) {
    steepest = std::max(steepest, (out[i].second - out[i - 1].second) / (out[i].first - out[i - 1].first));
  }
  EXPECT_LT(steepest, 0.55e6);
  EXPECT_GT(steepest, 0.45e6);
}

}  // namespace

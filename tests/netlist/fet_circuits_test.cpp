// Field-effect transistor circuits built from schematic parts and run on the engine: CMOS
// inverters of levels 1 to 3, a JFET amplifier and a GaAsFET stage, their operating points
// against closed forms and ngspice, and a level-1 ring oscillator's period against ngspice.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/error_codes.h"
#include "engine/device_passes.h"
#include "engine/sparse_matrix.h"
#include "models/jfet.h"
#include "models/mosfet.h"
#include "tests/netlist/run_measures.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

class FetCircuitsTest : public SchematicCircuitTest {
 public:
  // The inverter of the example decks at one input voltage: v(3), or a failure.
  void RunInverter(const std::string& models, double vin, double& out) {
    ClearSchematic();
    const std::string source = "DC " + std::to_string(vin);
    V("VDD", 1, 0, "DC 5");
    V("VIN", 2, 0, source.c_str());
    const bool level2 = models.find("N2 ") != std::string::npos;
    M("MP", 3, 2, 1, 1, level2 ? "P2" : "P3", "L=1U W=5U", true);
    M("MN", 3, 2, 0, 0, level2 ? "N2" : "N3", "L=1U W=2U", false);
    circuit_.textArea = models;
    ASSERT_EQ(Build(), kOk) << FirstMessage();
    TightTolerances();
    ASSERT_EQ(OperatingPoint(), kOk) << LastMessageText();
    out = V(3);
  }

 protected:
  SchematicItem& M(const char* name, int d, int g, int s, int b, const char* model, const char* value, bool p) {
    return Part(p ? 8 : 9, name, {d, g, s, b}, value, model);
  }
  // An N-channel JFET: drain, gate, source.
  SchematicItem& J(const char* name, int d, int g, int s, const char* model, const char* value = nullptr) {
    return Part(25, name, {d, g, s}, value, model);
  }
  SchematicItem& B(const char* name, int d, int g, int s, const char* model, const char* value = nullptr) {
    return Part(48, name, {d, g, s}, value, model);
  }
  // A ring of level-1 inverters (the example decks' devices) from `supply`, kicked at node 1,
  // built with the models' text.
  void BuildKickedRing(int stages, int supply, const char* models) {
    V("VDD", supply, 0, "DC 5");
    I("IKICK", 0, 1, "PULSE 0 100U 0 0.1N 0.1N 1N 1");
    for (int in = 1; in <= stages; ++in) {
      const int out = in == stages ? 1 : in + 1;
      M(("MP" + std::to_string(in)).c_str(), out, in, supply, supply, "PM", "L=1U W=5U", true);
      M(("MN" + std::to_string(in)).c_str(), out, in, 0, 0, "NM", "L=1U W=2U", false);
    }
    circuit_.textArea = models;
    ASSERT_EQ(Build(), kOk) << FirstMessage();
  }
  // One load pass at the solution in place: the bits of every matrix element and of the
  // right-hand side, and with `powers` of the power sums.
  std::vector<uint64_t> LoadBits(bool powers) {
    EXPECT_EQ(LoadAllDevices(state_), kOk);
    const int unknowns = static_cast<int>(state_.solution.size()) - 1;
    std::vector<uint64_t> bits;
    for (int row = 1; row <= unknowns; ++row) {
      for (int column = 1; column <= unknowns; ++column) {
        if (const double* element = state_.Matrix()->GetElement(row, column)) {
          bits.push_back(std::bit_cast<uint64_t>(*element));
        }
      }
    }
    for (const double value : state_.rightHandSide) bits.push_back(std::bit_cast<uint64_t>(value));
    if (powers) {
      bits.push_back(std::bit_cast<uint64_t>(state_.powerDissipated));
      bits.push_back(std::bit_cast<uint64_t>(state_.powerStored));
    }
    return bits;
  }
  // How many MOSFETs kept `what` from their last load.
  int MosfetsKeeping(int what) const {
    int count = 0;
    for (DeviceRecord* node = run_.deviceLists[kMosfetList].items.head; node != nullptr; node = node->next) {
      count += static_cast<MosfetDevice*>(node)->loadKept == what ? 1 : 0;
    }
    return count;
  }
  // Drops what every MOSFET kept, so that its next held load is worked out afresh.
  void ForgetKeptLoads() {
    for (DeviceRecord* node = run_.deviceLists[kMosfetList].items.head; node != nullptr; node = node->next) {
      static_cast<MosfetDevice*>(node)->loadKept = kMosfetKeptNothing;
    }
  }
  void TightTolerances() {
    run_.options.RELTOL = 1e-9;
    run_.options.VNTOL = 1e-12;
    run_.options.ABSTOL = 1e-18;
  }
};

#define NGSPICE_OP(var, elements, names)                                   \
  const auto var = NgspiceOperatingPoint(elements, names, 27.0);           \
  if (!var) {                                                              \
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison"; \
    GTEST_SKIP() << "ngspice not available";                               \
  }

// ngspice's printed transient rows of a deck, or a skip where ngspice is missing.
#define NGSPICE_ROWS_OF(var, deck)                                            \
  const auto var = NgspicePrintedRows(deck);                                  \
  if (var.empty()) {                                                          \
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison"; \
    GTEST_SKIP() << "ngspice not available";                                  \
  }

std::string ReadExample(const std::string& name) {
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/examples/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr const char* kLevel1Models =
    ".MODEL NM NMOS (LEVEL=1 VTO=0.8 KP=100U GAMMA=0.4 PHI=0.65 LAMBDA=0.02 TOX=20N CGSO=0.3N CGDO=0.3N)\n"
    ".MODEL PM PMOS (LEVEL=1 VTO=-0.8 KP=40U GAMMA=0.5 PHI=0.65 LAMBDA=0.03 TOX=20N CGSO=0.3N CGDO=0.3N)\n";

TEST_F(FetCircuitsTest, CmosInverterOperatingPointsFollowNgspice) {
  for (const double vin : {0.0, 1.0, 2.0, 2.3, 2.6, 3.5, 5.0}) {
    SCOPED_TRACE(testing::Message() << "vin=" << vin);
    ClearSchematic();
    const std::string source = "DC " + std::to_string(vin);
    V("VDD", 1, 0, "DC 5");
    V("VIN", 2, 0, source.c_str());
    M("MP", 3, 2, 1, 1, "PM", "L=1U W=5U", true);
    M("MN", 3, 2, 0, 0, "NM", "L=1U W=2U", false);
    circuit_.textArea = kLevel1Models;
    ASSERT_EQ(Build(), kOk) << FirstMessage();
    TightTolerances();
    ASSERT_EQ(OperatingPoint(), kOk);
    if (vin == 0.0) {
      EXPECT_NEAR(V(3), 5.0, 1e-6);
    } else if (vin == 5.0) {
      EXPECT_NEAR(V(3), 0.0, 1e-6);
    }
    NGSPICE_OP(op,
               "VDD 1 0 DC 5\nVIN 2 0 " + source + "\nMP 3 2 1 1 PM L=1U W=5U\nMN 3 2 0 0 NM L=1U W=2U\n" +
                   kLevel1Models,
               {"v(3)"});
    // Near the rails the output is set by junction leakage, where ngspice's reverse-biased bulk
    // junction current (-IS plus GMIN) differs from the linear one here (IS/vt plus GMIN): a few
    // nanovolts.
    EXPECT_NEAR(V(3), op->at("v(3)"), 1e-6 * std::fabs(op->at("v(3)")) + 1e-8);
  }
}

// The example deck's elements and models with the input at `vin`, and its .MODEL lines.
std::string InverterDeckAt(const std::string& deck, double vin) {
  std::string elements = deck.substr(deck.find('\n') + 1);
  elements = elements.substr(0, elements.find(".OP"));
  const size_t at = elements.find("VIN 2 0 DC ");
  const size_t end = elements.find('\n', at);
  return elements.replace(at, end - at, "VIN 2 0 DC " + std::to_string(vin));
}

std::string ModelLines(const std::string& deck) {
  std::string models;
  std::istringstream lines(deck);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".MODEL", 0) == 0) models += line + "\n";
  }
  return models;
}

// Levels 2 and 3 follow the published equations; ngspice's own versions of them differ in small
// details (level 2: its conductances are the published partial slopes, here the slopes of the
// current itself, which moves no converged point), so their operating points agree within 1e-3.
void CompareInverterWithNgspice(FetCircuitsTest& test, const char* example, const std::vector<double>& inputs);

TEST_F(FetCircuitsTest, Level2InverterOperatingPointsFollowNgspice) {
  CompareInverterWithNgspice(*this, "cmos_inverter_level2.ckt", {0.5, 1.5, 2.2, 2.5, 3.5, 4.5});
}

// The level-2 inverter switching a load: its output follows ngspice's within 1 % of the swing
// at every printed point (the gate charges are the Meyer ones of both; the step control differs).
TEST_F(FetCircuitsTest, Level2InverterTransientFollowsNgspice) {
  const std::string deck = ReadExample("cmos_inverter_level2.ckt");
  ASSERT_FALSE(deck.empty());
  const std::string models = ModelLines(deck);
  V("VDD", 1, 0, "DC 5");
  V("VIN", 2, 0, "PULSE 0 5 1N 0.5N 0.5N 4N 10N");
  M("MP", 3, 2, 1, 1, "P2", "L=1U W=5U", true);
  M("MN", 3, 2, 0, 0, "N2", "L=1U W=2U", false);
  C("CL", 3, 0, "50F");
  circuit_.textArea = models;
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  run_.options.RELTOL = 1e-4;
  ASSERT_EQ(Transient("20n", "0.02n"), kOk) << LastMessageText();
  const auto output = Waveform(3);
  NGSPICE_ROWS_OF(reference,
                  "* level-2 inverter\nVDD 1 0 DC 5\nVIN 2 0 PULSE(0 5 1N 0.5N 0.5N 4N 10N)\n"
                  "MP 3 2 1 1 P2 L=1U W=5U\nMN 3 2 0 0 N2 L=1U W=2U\nCL 3 0 50F\n" +
                      models + ".OPTIONS RELTOL=1E-4\n.TRAN 0.02N 20N 0 0.02N\n.PRINT TRAN V(3)\n.END\n");
  ASSERT_GT(reference.size(), 100u);
  double worst = 0.0;
  for (const auto& [t, v] : reference) worst = std::max(worst, std::fabs(At(output, t) - v));
  EXPECT_LT(worst, 0.05) << "largest difference " << worst << " V";
  // It does switch: low while the input is high, high again after.
  EXPECT_LT(At(output, 4e-9), 0.5);
  EXPECT_GT(At(output, 9e-9), 4.5);
}

TEST_F(FetCircuitsTest, Level3InverterOperatingPointsFollowNgspice) {
  CompareInverterWithNgspice(*this, "cmos_inverter_level3.ckt", {0.5, 1.5, 2.2, 2.5, 3.5});
}

TEST_F(FetCircuitsTest, UnknownMosLevelIsRefused) {
  V("VDD", 1, 0, "DC 5");
  M("MN", 1, 1, 0, 0, "NX", "L=1U W=2U", false);
  circuit_.textArea = ".MODEL NX NMOS (LEVEL=7 VTO=0.8)";
  EXPECT_NE(Build(), kOk);
  EXPECT_NE(FirstMessage().find("LEVEL must be"), std::string::npos) << FirstMessage();
  EXPECT_EQ(run_.deviceLists[kMosfetList].items.count, 0);
}

TEST_F(FetCircuitsTest, MosfetSeriesResistancesMakeInternalNodes) {
  V("VDD", 1, 0, "DC 5");
  M("MN", 1, 1, 0, 0, "NR", "L=1U W=2U NRS=0", false);
  circuit_.textArea = ".MODEL NR NMOS (RSH=10 RG=5)";
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  // The drain gets a node (RSH times the default NRD of 1), the source none (NRS=0), the gate one.
  EXPECT_EQ(CircuitBuild(circuit_).analogNodeCount, 1 + 2);
}

TEST_F(FetCircuitsTest, JfetAmplifierOperatingPointFollowsNgspice) {
  const std::string deck = ReadExample("jfet_amplifier.ckt");
  ASSERT_FALSE(deck.empty());
  V("VDD", 1, 0, "DC 15");
  V("VIN", 2, 0, "DC 0 SIN 0 10M 1K");
  C("C1", 2, 3, "1U");
  R("RG", 3, 0, "1MEG");
  R("RD", 1, 4, "2.2K");
  R("RS", 5, 0, "470");
  C("CS", 5, 0, "100U");
  J("J1", 4, 3, 5, "JN");
  circuit_.textArea = ".MODEL JN NJF (VTO=-2 BETA=1.3M LAMBDA=0.01 RD=10 RS=10 IS=1E-14 CGS=2P CGD=1P)";
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  TightTolerances();
  ASSERT_EQ(OperatingPoint(), kOk);
  // The source voltage sets the gate-source bias: a square law with its own drop.
  EXPECT_GT(V(5), 0.5);
  EXPECT_LT(V(4), 15.0);
  std::string elements = deck.substr(deck.find('\n') + 1);
  elements = elements.substr(0, elements.find(".TRAN"));
  NGSPICE_OP(op, elements, (std::vector<std::string>{"v(3)", "v(4)", "v(5)"}));
  for (const auto& [name, node] : {std::pair<const char*, int>{"v(4)", 4}, {"v(5)", 5}}) {
    EXPECT_NEAR(V(node), op->at(name), 1e-6 * std::fabs(op->at(name))) << name;
  }
}

TEST_F(FetCircuitsTest, GaasfetStageOperatingPoint) {
  V("VDD", 1, 0, "DC 3");
  V("VG", 2, 0, "DC -0.5");
  R("RD", 1, 3, "100");
  B("B1", 3, 2, 0, "GX");
  circuit_.textArea = ".MODEL GX GASFET (LEVEL=1 VTO=-1.5 BETA=20M ALPHA=3 LAMBDA=0.05)";
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  TightTolerances();
  ASSERT_EQ(OperatingPoint(), kOk);
  // Curtice: id = beta (1 + lambda vds) vgst^2 tanh(alpha vds), and the load line.
  const double vds = V(3);
  const double id = 20e-3 * (1.0 + 0.05 * vds) * 1.0 * std::tanh(3.0 * vds);
  EXPECT_NEAR((3.0 - vds) / 100.0, id, 1e-9);
  EXPECT_GT(vds, 0.1);
  EXPECT_LT(vds, 3.0);
}

void CompareInverterWithNgspice(FetCircuitsTest& test, const char* example, const std::vector<double>& inputs) {
  const std::string deck = ReadExample(example);
  ASSERT_FALSE(deck.empty());
  for (const double vin : inputs) {
    SCOPED_TRACE(testing::Message() << example << " vin=" << vin);
    double out = 0.0;
    test.RunInverter(ModelLines(deck), vin, out);
    const auto op = NgspiceOperatingPoint(InverterDeckAt(deck, vin), {"v(3)"}, 27.0);
    if (!op) {
      if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
      GTEST_SKIP() << "ngspice not available";
    }
    // Near the rails (an output of a few tenths of a microvolt) the reverse-biased bulk
    // junction leakage decides the last digits, where ngspice's (-IS plus GMIN) differs from the
    // linear one here (IS/vt plus GMIN): hence the 10 nV floor.
    EXPECT_NEAR(out, op->at("v(3)"), 1e-3 * std::fabs(op->at("v(3)")) + 1e-8);
  }
}

TEST_F(FetCircuitsTest, Level1RingOscillatorPeriodFollowsNgspice) {
  const std::string deck = ReadExample("cmos_ring_oscillator.ckt");
  ASSERT_FALSE(deck.empty());
  constexpr int kStages = 5;
  V("VDD", 100, 0, "DC 5");
  I("IKICK", 0, 1, "PULSE 0 100U 0 0.1N 0.1N 1N 1");
  for (int i = 0; i < kStages; ++i) {
    const int in = i + 1;
    const int out = i + 1 == kStages ? 1 : i + 2;
    const std::string p = "MP" + std::to_string(in);
    const std::string n = "MN" + std::to_string(in);
    M(p.c_str(), out, in, 100, 100, "PM", "L=1U W=5U", true);
    M(n.c_str(), out, in, 0, 0, "NM", "L=1U W=2U", false);
  }
  circuit_.textArea = kLevel1Models;
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  run_.options.RELTOL = 1e-4;
  ASSERT_EQ(Transient("20n", "0.01n"), kOk);
  const double period = MeanPeriod(RisingCrossings(Waveform(3), 2.5), 20);
  ASSERT_GT(period, 0.0);
  NGSPICE_ROWS_OF(reference, deck);
  std::vector<std::pair<double, double>> rows(reference.begin(), reference.end());
  const double expected = MeanPeriod(RisingCrossings(rows, 2.5), 20);
  ASSERT_GT(expected, 0.0);
  EXPECT_NEAR(period, expected, 0.01 * expected);
}

// A ring of 21 stages started from zero node voltages (.TRAN ... UIC): the kick starts it and
// its period follows ngspice's on the same deck. (A ring's own operating point, the metastable
// point with every node at the inverter's threshold, is beyond the operating-point iteration of
// ngspice as well for rings this long: runs of long rings start from zero.)
TEST_F(FetCircuitsTest, LongRingFromZeroVoltagesFollowsNgspice) {
  constexpr int kStages = 21;
  constexpr int kSupply = 100;
  std::string deck = "* 21-stage ring\nVDD 100 0 DC 5\nIKICK 0 1 PULSE(0 100U 0 0.1N 0.1N 1N 1)\n";
  V("VDD", kSupply, 0, "DC 5");
  I("IKICK", 0, 1, "PULSE 0 100U 0 0.1N 0.1N 1N 1");
  for (int in = 1; in <= kStages; ++in) {
    const int out = in == kStages ? 1 : in + 1;
    const std::string p = "MP" + std::to_string(in);
    const std::string n = "MN" + std::to_string(in);
    M(p.c_str(), out, in, kSupply, kSupply, "PM", "L=1U W=5U", true);
    M(n.c_str(), out, in, 0, 0, "NM", "L=1U W=2U", false);
    deck += p + " " + std::to_string(out) + " " + std::to_string(in) + " 100 100 PM L=1U W=5U\n";
    deck += n + " " + std::to_string(out) + " " + std::to_string(in) + " 0 0 NM L=1U W=2U\n";
  }
  deck += kLevel1Models;
  deck += ".OPTIONS RELTOL=1E-4\n.TRAN 0.02N 40N UIC\n.PRINT TRAN V(3)\n.END\n";
  circuit_.textArea = kLevel1Models;
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  run_.options.RELTOL = 1e-4;
  ASSERT_EQ(TransientFromZero("40n", "0.02n"), kOk) << LastMessageText();
  const double period = MeanPeriod(RisingCrossings(Waveform(3), 2.5), 3);
  ASSERT_GT(period, 0.0);
  NGSPICE_ROWS_OF(reference, deck);
  std::vector<std::pair<double, double>> rows(reference.begin(), reference.end());
  const double expected = MeanPeriod(RisingCrossings(rows, 2.5), 3);
  ASSERT_GT(expected, 0.0);
  EXPECT_NEAR(period, expected, 0.01 * expected);
}

// The 17-stage ring of level-2 inverters of the MCNC 1.25 um process, drain and source
// resistances from RSH: its operating point is the metastable one, every node at the inverters'
// threshold, which ngspice's Newton iteration finds in 14 iterations (1.296046 V). The pivots
// chosen at the first load, where every transistor sits at its starting guess, would be
// kept for the real operating conditions; the solve after the junction-initialisation load
// chooses them anew, and the iteration converges without source or Gmin stepping.
TEST_F(FetCircuitsTest, SeventeenStageLevel2RingFindsItsMetastableOperatingPoint) {
  constexpr int kStages = 17;
  constexpr int kSupply = 100;
  V("VDD", kSupply, 0, "DC 3");
  for (int in = 1; in <= kStages; ++in) {
    const int out = in == kStages ? 1 : in + 1;
    M(("MP" + std::to_string(in)).c_str(), out, in, kSupply, kSupply, "PENH",
      "L=1.25U W=5U AD=5P PD=6U AS=5P PS=6U", true);
    M(("MN" + std::to_string(in)).c_str(), out, in, 0, 0, "NENH", "L=1.25U W=5U AD=5P PD=6U AS=5P PS=6U", false);
  }
  C("C1", kStages, 0, "0.1P");
  circuit_.textArea =
      ".MODEL NENH NMOS (LEVEL=2 LD=0 TOX=225E-10 NSUB=1.066E16 VTO=0.62249 KP=6.32664E-05 GAMMA=0.639243\n"
      "+ PHI=0.31 UO=1215.74 UEXP=4.612355E-2 UCRIT=174667 DELTA=0 VMAX=177269 XJ=0.9U LAMBDA=0\n"
      "+ NFS=4.55168E12 NEFF=4.6883 NSS=3E10 TPG=1 RSH=60 CGSO=2.89E-10 CGDO=2.89E-10 CJ=3.27E-4 MJ=1.067\n"
      "+ CJSW=1.74E-10 MJSW=0.195 JS=0)\n"
      ".MODEL PENH PMOS (LEVEL=2 LD=0.03U TOX=225E-10 NSUB=6.575441E16 VTO=-0.63025 KP=2.63544E-05\n"
      "+ GAMMA=0.618101 PHI=0.541111 UO=361.941 UEXP=8.886957E-2 UCRIT=637449 DELTA=0 VMAX=63253.3\n"
      "+ XJ=0.112799U LAMBDA=0 NFS=1.668437E11 NEFF=0.64354 NSS=3E10 TPG=-1 RSH=150 CGSO=3.35E-10\n"
      "+ CGDO=3.35E-10 CJ=4.75E-4 MJ=0.341 CJSW=2.23E-10 MJSW=0.307 JS=0)\n";
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  ASSERT_EQ(OperatingPoint(), kOk) << LastMessageText();
  for (int node = 1; node <= kStages; ++node) EXPECT_NEAR(V(node), 1.296046, 2e-6) << node;
}

// Each MOSFET keeps its voltages at the last two accepted time points, which its predictor
// extrapolates at a new point: at the end of a three-stage ring's run from zero, every device
// holds the voltages of the run's last two points.
TEST_F(FetCircuitsTest, MosfetsKeepTheirVoltagesOfTheLastTwoAcceptedPoints) {
  constexpr int kStages = 3;
  BuildKickedRing(kStages, 100, kLevel1Models);
  run_.options.RELTOL = 1e-6;
  run_.options.VNTOL = 1e-9;
  ASSERT_EQ(TransientFromZero("3.37n", "0.1n"), kOk) << LastMessageText();
  const RecordedRun& run = results_.Runs().back();
  ASSERT_GE(run.x.size(), 3u);
  const size_t last = run.x.size() - 1;
  // A node's voltage at an accepted point (its inner nodes are its terminals here).
  auto voltage = [&](size_t point, int node) {
    return node == 0 ? 0.0 : run.values[point][static_cast<size_t>(node - 1)];
  };
  int devices = 0;
  for (DeviceRecord* record = run_.deviceLists[kMosfetList].items.head; record != nullptr; record = record->next) {
    const auto& d = static_cast<const MosfetDevice&>(*record);
    const double t = d.typeSign;
    for (const auto& [point, vgs, vds] : {std::tuple{last, d.lastVgs, d.lastVds},
                                          std::tuple{last - 1, d.earlierVgs, d.earlierVds}}) {
      const double vs = voltage(point, d.sourcePrimeNode);
      EXPECT_NEAR(vgs, t * (voltage(point, d.gatePrimeNode) - vs), 1e-4) << devices;
      EXPECT_NEAR(vds, t * (voltage(point, d.drainPrimeNode) - vs), 1e-4) << devices;
    }
    ++devices;
  }
  EXPECT_EQ(devices, 2 * kStages);
}

// A transistor whose voltages have settled is held by the bypass: its load adds the values of its
// stored state. Right after an evaluation, or held again in the same time point, it adds the
// sums and parts the last load kept, which are what working out the held state afresh adds, bit
// for bit; what a load of another time point (other integration coefficients) kept is not used.
TEST_F(FetCircuitsTest, AMosfetHeldAgainLoadsWhatItsStoredStateGives) {
  BuildKickedRing(3, 100, kLevel1Models);
  ASSERT_EQ(TransientFromZero("2n", "0.1n"), kOk) << LastMessageText();
  DeviceList& mosfets = run_.deviceLists[kMosfetList];
  auto load = [&] { return LoadBits(true); };
  auto held = [this] { return MosfetsKeeping(kMosfetKeptHeld); };
  auto forget = [this] { ForgetKeptLoads(); };
  // An iteration at the last solution of the run evaluates every device there; the next ones
  // find their voltages settled: held right after the evaluation, held again, and held with
  // nothing kept (worked out afresh).
  state_.EngineInitMode = kLoadFloat;
  load();
  const std::vector<uint64_t> held_state = load();
  ASSERT_EQ(held(), 6);
  EXPECT_EQ(load(), held_state);
  forget();
  EXPECT_EQ(load(), held_state);
  // A new point with a step half as long, predicted flat from this solution as the accepted one.
  for (DeviceRecord* node = mosfets.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    d->lastVbs = d->earlierVbs = d->vbs;
    d->lastVgs = d->earlierVgs = d->vgs;
    d->lastVds = d->earlierVds = d->vds;
  }
  for (double& coefficient : state_.ag) coefficient *= 2.0;
  state_.predictorFactor = 0.0;
  state_.EngineInitMode = kLoadPredictor;
  EXPECT_EQ(LoadAllDevices(state_), kOk);
  state_.EngineInitMode = kLoadFloat;
  const std::vector<uint64_t> next = load();
  ASSERT_EQ(held(), 6);
  EXPECT_NE(next, held_state);
  EXPECT_EQ(load(), next);
  forget();
  EXPECT_EQ(load(), next);
}

// A DC sweep point starts with a predictor load that evaluates every device; the iterations after
// it hold the devices whose voltages settled, adding what the evaluation or the last held load
// kept: the bits a held load worked out afresh gives. A sweep point that moved the input gives
// other bits, held alike.
TEST_F(FetCircuitsTest, AMosfetHeldInADcSweepPointLoadsWhatItsStoredStateGives) {
  V("VDD", 1, 0, "DC 5");
  V("VIN", 2, 0, "DC 1.5");
  M("MP1", 3, 2, 1, 1, "PM", "L=1U W=5U", true);
  M("MN1", 3, 2, 0, 0, "NM", "L=1U W=2U", false);
  M("MP2", 4, 3, 1, 1, "PM", "L=1U W=5U", true);
  M("MN2", 4, 3, 0, 0, "NM", "L=1U W=2U", false);
  circuit_.textArea = kLevel1Models;
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  ASSERT_EQ(OperatingPoint(), kOk) << LastMessageText();
  auto load = [&] { return LoadBits(false); };
  auto count_kept = [this](int what) { return MosfetsKeeping(what); };
  auto forget = [this] { ForgetKeptLoads(); };
  state_.AnalysisPhase = kAnalysisDc;
  state_.OperatingPointKind = kDcSweep;
  auto sweep_point = [&](double shift) {
    // The point's predictor, flat from the solution in place with every node but ground moved
    // by `shift`; the iterations then find the devices at the voltages it evaluated.
    for (size_t node = 1; node < state_.solution.size(); ++node) state_.solution[node] += shift;
    state_.newerTimePoint = state_.olderTimePoint = state_.solution;
    state_.predictorFactor = 0.0;
    state_.EngineInitMode = kLoadPredictor;
    load();
    EXPECT_EQ(count_kept(kMosfetKeptEvaluation), 4);
    state_.EngineInitMode = kLoadFloat;
    const std::vector<uint64_t> held_state = load();
    EXPECT_EQ(count_kept(kMosfetKeptHeld), 4);
    EXPECT_EQ(load(), held_state);
    forget();
    EXPECT_EQ(load(), held_state);
    return held_state;
  };
  const std::vector<uint64_t> first = sweep_point(0.0);
  EXPECT_NE(sweep_point(1e-3), first);
}

// A transistor without resistances whose terminals follow a pattern of the load's fixed stamp
// plans (source and bulk on ground, source tied to the bulk, four separate terminals) adds the
// bits the general plan adds, evaluated and held; one with series resistances keeps the general
// plan.
TEST_F(FetCircuitsTest, AMosfetsFixedStampPlanAddsWhatTheGeneralPlanAdds) {
  V("VDD", 1, 0, "DC 5");
  V("VIN", 2, 0, "PULSE 0 5 0.2N 0.2N 0.2N 1N 3N");
  V("VBB", 6, 0, "DC -1");
  M("MP1", 3, 2, 1, 1, "PM", "L=1U W=5U", true);
  M("MN1", 3, 2, 0, 0, "NM", "L=1U W=2U", false);
  M("MN2", 4, 3, 5, 6, "NM", "L=1U W=2U", false);
  R("RS2", 5, 0, "1K");
  M("MP2", 4, 3, 1, 1, "PM", "L=1U W=5U", true);
  M("MN3", 4, 2, 0, 0, "NR", "L=1U W=2U", false);
  circuit_.textArea = std::string(kLevel1Models) +
                      ".MODEL NR NMOS (LEVEL=1 VTO=0.8 KP=100U GAMMA=0.4 TOX=20N RD=50 RS=40 CGSO=0.3N CBD=2F)\n";
  // The same circuit built and run twice; after the second run the devices add through the
  // general plan. At the run's last solution moved a little every device evaluates, and then is
  // held.
  auto loads_after_run = [&](bool general) {
    EXPECT_EQ(Build(), kOk) << FirstMessage();
    EXPECT_EQ(TransientFromZero("1.5n", "0.1n"), kOk) << LastMessageText();
    std::vector<int> plans;
    for (DeviceRecord* node = run_.deviceLists[kMosfetList].items.head; node != nullptr; node = node->next) {
      auto* d = static_cast<MosfetDevice*>(node);
      plans.push_back(d->stamp.fixedPlan);
      if (general) d->stamp.fixedPlan = 0;
    }
    for (size_t node = 1; node < state_.solution.size(); ++node) state_.solution[node] += 1e-3 * static_cast<double>(node);
    state_.EngineInitMode = kLoadFloat;
    std::vector<uint64_t> bits = LoadBits(true);
    EXPECT_EQ(MosfetsKeeping(kMosfetKeptEvaluation), 5);
    const std::vector<uint64_t> held = LoadBits(true);
    EXPECT_EQ(MosfetsKeeping(kMosfetKeptHeld), 5);
    bits.insert(bits.end(), held.begin(), held.end());
    return std::make_pair(plans, bits);
  };
  const auto fixed = loads_after_run(false);
  const auto general = loads_after_run(true);
  EXPECT_EQ(fixed.first, (std::vector<int>{2, 1, 3, 2, 0}));
  EXPECT_EQ(fixed.second, general.second);
}

// In a ring of 401 stages the elimination's fill-in along the chain shrinks below the smallest
// normal double: the factor's underflow is no math fault, and the run goes on.
TEST_F(FetCircuitsTest, RingOf401StagesRunsThroughTheFactorsUnderflow) {
  BuildKickedRing(401, 1000, kLevel1Models);
  ASSERT_EQ(TransientFromZero("2n", "0.1n"), kOk) << LastMessageText();
  // The kick has pulled the first stage's input up (3.6 V at 0.5 ns, as ngspice has it); the
  // run reached its end. (When the last stage takes node 1 back down depends on the race of all
  // 401 stages from zero, which perturbations of a picosiemens already move.)
  EXPECT_GT(At(Waveform(1), 0.5e-9), 3.5);
  EXPECT_NEAR(Waveform(1).back().first, 2e-9, 1e-15);
}

}  // namespace

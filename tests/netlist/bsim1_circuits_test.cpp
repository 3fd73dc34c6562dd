// BSIM1 circuits from SPICE text run through the analysis driver and compared with ngspice on the
// same decks and model cards (tests/models/data/bsim1_cards.lib, whose length and width terms of
// VFB, PHI, K1 and K2 ngspice reads as LVFB, WVFB and so on): inverters' transfer curves, a ring
// oscillator's period, a common-source amplifier's gain, and the devices' messages.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/text_format.h"
#include "engine/ac_run.h"
#include "engine/analysis_runs.h"
#include "engine/engine_state.h"
#include "engine/recording_run_results.h"
#include "engine/run_inputs.h"
#include "expr/expr_functions_noise.h"
#include "netlist/model_statement.h"
#include "netlist/netlist_build_state.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

#define REQUIRE_NGSPICE_BSIM1()                                              \
  if (!NgspiceAvailable()) {                                                 \
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison"; \
    GTEST_SKIP() << "ngspice not available";                                 \
  }

// The complex value of a netlist node at each point of the last run.
std::vector<std::complex<double>> B1Values(const RecordedRun& run, int unknown) {
  std::vector<std::complex<double>> out;
  for (const std::vector<double>& values : run.values) {
    const size_t at = 2 * static_cast<size_t>(unknown - 1);
    out.emplace_back(unknown <= 0 ? 0.0 : values[at], unknown <= 0 ? 0.0 : values[at + 1]);
  }
  return out;
}

// The model cards as the library file holds them, for the program.
std::string B1Cards() {
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/tests/models/data/bsim1_cards.lib");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The same cards in ngspice's names of the length and width terms.
std::string B1NgspiceCards() {
  std::string text = B1Cards();
  for (const char* base : {"vfb", "phi", "k1", "k2"}) {
    for (const char side : {'l', 'w'}) {
      const std::string ours = std::string(" ") + base + side + "=";
      const std::string theirs = std::string(" ") + side + base + "=";
      for (size_t at = text.find(ours); at != std::string::npos; at = text.find(ours, at + 1)) {
        text.replace(at, ours.size(), theirs);
      }
    }
  }
  return text;
}

class Bsim1CircuitTest : public TextCircuitTest {
 protected:
  void TearDown() override {
    SetRunningAnalysis(-1, -1.0);
    TextCircuitTest::TearDown();
  }
  int BuildAc(const std::string& text) {
    if (driver_ != nullptr) driver_->EndAnalysis(true);
    circuit_.textArea = text;
    driver_ = std::make_unique<AnalysisRunDriver>(circuit_);
    driver_->RunAnalysis(kKindAc, false);
    return driver_->buildError;
  }
  ScopedOverride<std::function<int(Circuit&, const std::string&)>> ac_commands_{
      DotCommandDispatcher(), [](Circuit& circuit, const std::string& line) {
        return StartsWithDotKeyword(line, ".AC") || StartsWithDotKeyword(line, ".NOISE")
                   ? 0
                   : ReadModelAndSkipAnalysisStatements(circuit, line);
      }};
};


// Resistor-load inverters of each channel follow ngspice's transfer curves. (ngspice finds no
// operating point for a CMOS pair of these cards, so each channel drives its own resistor.)
TEST_F(Bsim1CircuitTest, InverterTransferCurvesFollowNgspice) {
  REQUIRE_NGSPICE_BSIM1();
  const char* const stages[] = {"RL vdd out 20K\nMN out in 0 0 b1n W=10U L=2U\n",
                                "RL out 0 20K\nMP out in vdd vdd b1p W=20U L=3U\n"};
  for (const char* stage : stages) {
    SCOPED_TRACE(stage);
    const std::string head = std::string("inverter\nVDD vdd 0 DC 5\n") + stage;
    const auto reference = NgspicePrintedColumns(head + "VIN in 0 DC 0\n" + B1NgspiceCards() +
                                                 ".OPTIONS RELTOL=1E-6\n.DC VIN 0 5 0.25\n.PRINT DC V(out)\n.END\n");
    ASSERT_EQ(reference.size(), 21u);
    for (const auto& row : reference) {
      SCOPED_TRACE(testing::Message() << "vin=" << row[0]);
      ASSERT_EQ(BuildText(head + StrSprintf("VIN in 0 DC %.4f\n", row[0]) + B1Cards() + ".END\n"), kOk)
          << LastMessageText();
      RunOptions().RELTOL = 1e-9;
      RunOptions().VNTOL = 1e-12;
      RunOptions().ABSTOL = 1e-18;
      ASSERT_EQ(RunOperatingPoint(), kOk) << LastMessageText();
      EXPECT_NEAR(NodeVoltage("out"), row[1], 1e-4 * 5.0);
    }
  }
}

// The times the waveform rises through `level` (linear between points).
std::vector<double> B1RisingCrossings(const std::vector<std::pair<double, double>>& w, double level) {
  std::vector<double> times;
  for (size_t i = 1; i < w.size(); ++i) {
    if (w[i - 1].second < level && w[i].second >= level) {
      const double f = (level - w[i - 1].second) / (w[i].second - w[i - 1].second);
      times.push_back(w[i - 1].first + f * (w[i].first - w[i - 1].first));
    }
  }
  return times;
}

// The mean period over the crossings after the first two (the start-up).
double B1MeanPeriod(const std::vector<double>& crossings) {
  if (crossings.size() < 5) return 0.0;
  return (crossings.back() - crossings[2]) / static_cast<double>(crossings.size() - 3);
}

// A ring of N-channel stages with resistor loads, kicked by a current pulse.
std::string B1RingOscillator(int stages) {
  std::string text;
  for (int k = 1; k <= stages; ++k) {
    const int in = k, out = k % stages + 1;
    text += StrSprintf("RL%d vdd %d 20K\n", k, out);
    text += StrSprintf("MN%d %d %d 0 0 b1n W=10U L=2U AD=30P AS=30P PD=16U PS=16U\n", k, out, in);
    text += StrSprintf("CL%d %d 0 50F\n", k, out);
  }
  return "VDD vdd 0 DC 5\nIKICK 0 1 PULSE(0 200U 0 0.2N 0.2N 1N 1)\n" + text;
}

// A ring oscillator of five stages: its period is ngspice's within 1 %.
TEST_F(Bsim1CircuitTest, RingOscillatorPeriodFollowsNgspice) {
  REQUIRE_NGSPICE_BSIM1();
  const std::string ring = "ring\n" + B1RingOscillator(5);
  const auto reference = NgspicePrintedRows(ring + B1NgspiceCards() + ".TRAN 10P 60N\n.PRINT TRAN V(1)\n.END\n");
  ASSERT_GT(reference.size(), 100u);
  const double expected = B1MeanPeriod(B1RisingCrossings(reference, 2.0));
  ASSERT_GT(expected, 0.0);
  ASSERT_EQ(BuildText(ring + B1Cards() + ".END\n"), kOk) << LastMessageText();
  ASSERT_EQ(RunTransient("60N", "10P"), kOk) << LastMessageText();
  const double period = B1MeanPeriod(B1RisingCrossings(NodeWaveform("1"), 2.0));
  EXPECT_NEAR(period, expected, 0.01 * expected);
  RecordProperty("period_ns", std::to_string(period * 1e9));
}

// A common-source stage with a resistor load: the gain over frequency within 0.1 dB.
constexpr const char* kB1Amplifier =
    "VDD vdd 0 DC 5\nVIN in 0 DC 1.5 AC 1\nRG in g 1K\nRD vdd d 10K\nCL d 0 0.2P\n"
    "M1 d g 0 0 b1n W=10U L=2U AD=20P AS=20P PD=24U PS=24U\n";

TEST_F(Bsim1CircuitTest, AmplifierGainFollowsNgspice) {
  REQUIRE_NGSPICE_BSIM1();
  const std::string amplifier = std::string("amplifier\n") + kB1Amplifier;
  const auto gain = NgspicePrintedColumns(amplifier + B1NgspiceCards() + ".AC DEC 5 1K 10G\n.PRINT AC VM(d) VP(d)\n.END\n");
  ASSERT_GT(gain.size(), 20u);
  std::vector<double> frequencies;
  std::string list;
  for (const auto& row : gain) {
    frequencies.push_back(row[0]);
    list += (list.empty() ? "" : ",") + StrSprintf("%.17g", row[0]);
  }
  ASSERT_EQ(BuildAc(amplifier + B1Cards() + ".END\n"), kOk) << LastMessageText();
  inputs_.options = kAcStepList | kLimitsOperatingPoint;
  inputs_.limits[kAcFrequencyRange] = list;
  ASSERT_EQ(driver_->RunSetUpAnalysis(inputs_, results_), kOk) << LastMessageText();
  const auto v = B1Values(results_.Runs().back(), NetOf("d"));
  ASSERT_EQ(v.size(), gain.size());
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_NEAR(20.0 * std::log10(std::abs(v[i])), 20.0 * std::log10(gain[i][1]), 0.1) << frequencies[i];
  }
}

// A device whose model's DW leaves no width stops the run with the width message; a BSIM2 model
// (LEVEL 5) is refused by the builder with its own message.
TEST_F(Bsim1CircuitTest, RefusedDevicesStopWithTheirMessages) {
  ASSERT_EQ(BuildText("narrow\nVD d 0 DC 1\nM1 d d 0 0 QW W=2U L=2U\n.MODEL QW NMOS (LEVEL=4 TOX=0.02 DW=3 VDD=5)\n.END\n"),
            kOk);
  EXPECT_NE(RunOperatingPoint(), kOk);
  EXPECT_NE(LastMessageText().find("The effective channel width is -1e-06. It must be positive."), std::string::npos)
      << LastMessageText();

  const int built = BuildText("bsim2\nVD d 0 DC 1\nM1 d d 0 0 Q5 W=2U L=2U\n.MODEL Q5 NMOS (LEVEL=5)\n.END\n");
  EXPECT_NE(built == kOk ? RunOperatingPoint() : built, kOk);
  EXPECT_NE(LastMessageText().find("MOSFETs with BSIM2 models (LEVEL 5) cannot be simulated yet."), std::string::npos)
      << LastMessageText();
}

}  // namespace

// BSIM3 circuits from SPICE text run through the analysis driver and compared with ngspice on the
// same decks and model cards (tests/models/data/bsim3_cards.lib): a CMOS inverter's transfer
// curve, a ring oscillator's period, and a common-source amplifier's gain and output noise.
#include <gtest/gtest.h>

#include <algorithm>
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

#define REQUIRE_NGSPICE_BSIM3()                                              \
  if (!NgspiceAvailable()) {                                                 \
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison"; \
    GTEST_SKIP() << "ngspice not available";                                 \
  }

// The complex value of a netlist node at each point of the last run.
std::vector<std::complex<double>> B3Values(const RecordedRun& run, int unknown) {
  std::vector<std::complex<double>> out;
  for (const std::vector<double>& values : run.values) {
    const size_t at = 2 * static_cast<size_t>(unknown - 1);
    out.emplace_back(unknown <= 0 ? 0.0 : values[at], unknown <= 0 ? 0.0 : values[at + 1]);
  }
  return out;
}

// The model cards as the library file holds them.
std::string B3Cards() {
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/tests/models/data/bsim3_cards.lib");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Bsim3CircuitTest : public TextCircuitTest {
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

// The output of a CMOS inverter follows ngspice's over the whole transfer curve.
TEST_F(Bsim3CircuitTest, InverterTransferCurveFollowsNgspice) {
  REQUIRE_NGSPICE_BSIM3();
  const std::string cards = B3Cards();
  for (double vin = 0.0; vin <= 3.31; vin += 0.15) {
    SCOPED_TRACE(testing::Message() << "vin=" << vin);
    const std::string elements = StrSprintf(
        "VDD vdd 0 DC 3.3\nVIN in 0 DC %.4f\nMP out in vdd vdd b3p W=8U L=0.6U\nMN out in 0 0 b3n W=4U L=0.5U\n", vin);
    const auto op = NgspiceOperatingPoint(elements + cards, {"v(out)"}, 27.0);
    ASSERT_TRUE(op.has_value());
    ASSERT_EQ(BuildText("inverter\n" + elements + cards + ".END\n"), kOk) << LastMessageText();
    RunOptions().RELTOL = 1e-9;
    RunOptions().VNTOL = 1e-12;
    RunOptions().ABSTOL = 1e-18;
    ASSERT_EQ(RunOperatingPoint(), kOk) << LastMessageText();
    EXPECT_NEAR(NodeVoltage("out"), op->at("v(out)"), 1e-4 * 3.3);
  }
}

// The times the waveform rises through `level` (linear between points).
std::vector<double> B3RisingCrossings(const std::vector<std::pair<double, double>>& w, double level) {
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
double B3MeanPeriod(const std::vector<double>& crossings) {
  if (crossings.size() < 5) return 0.0;
  return (crossings.back() - crossings[2]) / static_cast<double>(crossings.size() - 3);
}

std::string B3RingOscillator(int stages) {
  std::string text;
  for (int k = 1; k <= stages; ++k) {
    const int in = k, out = k % stages + 1;
    text += StrSprintf("MP%d %d %d vdd vdd b3p W=4U L=0.6U AD=4P AS=4P PD=10U PS=10U\n", k, out, in);
    text += StrSprintf("MN%d %d %d 0 0 b3n W=2U L=0.5U AD=2P AS=2P PD=6U PS=6U\n", k, out, in);
  }
  return "VDD vdd 0 DC 3.3\nIKICK 0 1 PULSE(0 200U 0 0.1N 0.1N 0.3N 1)\n" + text;
}

// A ring oscillator of five stages: its period is ngspice's within 1 %.
TEST_F(Bsim3CircuitTest, RingOscillatorPeriodFollowsNgspice) {
  REQUIRE_NGSPICE_BSIM3();
  const std::string deck = "ring\n" + B3RingOscillator(5) + B3Cards();
  const auto reference = NgspicePrintedRows(deck + ".TRAN 2P 12N\n.PRINT TRAN V(1)\n.END\n");
  ASSERT_GT(reference.size(), 100u);
  const double expected = B3MeanPeriod(B3RisingCrossings(reference, 1.65));
  ASSERT_GT(expected, 0.0);
  ASSERT_EQ(BuildText(deck + ".END\n"), kOk) << LastMessageText();
  ASSERT_EQ(RunTransient("12N", "5P"), kOk) << LastMessageText();
  const double period = B3MeanPeriod(B3RisingCrossings(NodeWaveform("1"), 1.65));
  EXPECT_NEAR(period, expected, 0.01 * expected);
  RecordProperty("period_ns", std::to_string(period * 1e9));
}

// A common-source stage with a resistor load: the gain over frequency and the output noise.
constexpr const char* kB3Amplifier =
    "VDD vdd 0 DC 3.3\nVIN in 0 DC 0.9 AC 1\nRG in g 1K\nRD vdd d 4K\nCL d 0 0.2P\n"
    "M1 d g 0 0 b3n W=10U L=0.5U AD=10P AS=10P PD=22U PS=22U\n";

// Run results that keep the output noise of each accepted point.
class Bsim3NoiseResults : public RecordingRunResults {
 public:
  int BeginAnalysis(const AnalysisBegin& begin, AnalysisPlan& plan) override {
    plan.acNoiseUse = 1;
    return RecordingRunResults::BeginAnalysis(begin, plan);
  }
  void AcceptPoint(double x, std::span<const double> values) override {
    RecordingRunResults::AcceptPoint(x, values);
    ExprNoiseData data;
    data.sources = engine->ac.noiseSources;
    data.adjoint = engine->ac.solution.data();
    outputNoise.push_back(NoiseValue(data, false));
  }
  const EngineState* engine = nullptr;
  std::vector<double> outputNoise;
};

TEST_F(Bsim3CircuitTest, AmplifierGainAndNoiseFollowNgspice) {
  REQUIRE_NGSPICE_BSIM3();
  const std::string deck = std::string("amplifier\n") + kB3Amplifier + B3Cards();
  const auto gain = NgspicePrintedColumns(deck + ".AC DEC 5 1K 10G\n.PRINT AC VM(d) VP(d)\n.END\n");
  ASSERT_GT(gain.size(), 20u);
  std::vector<double> frequencies;
  std::string list;
  for (const auto& row : gain) {
    frequencies.push_back(row[0]);
    list += (list.empty() ? "" : ",") + StrSprintf("%.17g", row[0]);
  }
  ASSERT_EQ(BuildAc(deck + ".END\n"), kOk) << LastMessageText();
  inputs_.options = kAcStepList | kLimitsOperatingPoint;
  inputs_.limits[kAcFrequencyRange] = list;
  ASSERT_EQ(driver_->RunSetUpAnalysis(inputs_, results_), kOk) << LastMessageText();
  const auto v = B3Values(results_.Runs().back(), NetOf("d"));
  ASSERT_EQ(v.size(), gain.size());
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_NEAR(std::abs(v[i]), gain[i][1], 1e-3 * gain[i][1]) << frequencies[i];
  }

  const auto noise_ref = NgspicePrintedColumns(deck + ".NOISE V(d) VIN DEC 5 1K 10G\n.PRINT NOISE ONOISE_SPECTRUM\n.END\n");
  ASSERT_GT(noise_ref.size(), 20u);
  list.clear();
  for (const auto& row : noise_ref) list += (list.empty() ? "" : ",") + StrSprintf("%.17g", row[0]);
  Bsim3NoiseResults noise;
  ASSERT_EQ(BuildAc(deck + ".END\n"), kOk) << LastMessageText();
  noise.engine = driver_->Engine();
  inputs_.options = kAcStepList | kLimitsOperatingPoint;
  inputs_.limits[kAcFrequencyRange] = list;
  inputs_.limits[kAcNoiseInput] = "VIN";
  inputs_.limits[kAcNoiseOutput] = "d";
  ASSERT_EQ(driver_->RunSetUpAnalysis(inputs_, noise), kOk) << LastMessageText();
  ASSERT_EQ(noise.outputNoise.size(), noise_ref.size());
  for (size_t i = 0; i < noise_ref.size(); ++i) {
    EXPECT_NEAR(noise.outputNoise[i], noise_ref[i][1], 0.01 * noise_ref[i][1]) << noise_ref[i][0];
  }
}

// A card that gives K1 without K2 runs with K2 = -0.0186 and leaves one warning per device in the
// run's model warning list, naming the model; a card of NQSMOD 1 stops with its message.
TEST_F(Bsim3CircuitTest, K1WithoutK2IsAWarningAndNqsStops) {
  const std::string deck =
      "k1 only\nVDD d 0 DC 1\nVG g 0 DC 1.2\nM1 d g 0 0 QK W=2U L=1U\nM2 d g 0 0 QK W=3U L=1U\n"
      ".MODEL QK NMOS (LEVEL=8 K1=0.6)\n.END\n";
  ASSERT_EQ(BuildText(deck), kOk) << LastMessageText();
  ASSERT_EQ(RunOperatingPoint(), kOk) << LastMessageText();
  std::vector<std::string> texts;
  for (const ModelWarning& w : ModelWarnings(CircuitDefinitions(circuit_))) texts.push_back(w.text);
  const std::string expected = "%Wk2 should be specified with k1 in model 'QK'.\n";
  // (each temperature update of the run lists them again)
  EXPECT_GE(std::count(texts.begin(), texts.end(), expected), 2);

  ASSERT_EQ(BuildText("nqs\nVDD d 0 DC 1\nM1 d d 0 0 QN W=2U L=1U\n.MODEL QN NMOS (LEVEL=49 NQSMOD=1)\n.END\n"), kOk);
  EXPECT_NE(RunOperatingPoint(), kOk);
  EXPECT_NE(LastMessageText().find("NQSMOD"), std::string::npos) << LastMessageText();
}

}  // namespace

// AC analyses of whole circuits, built by the netlist build and run on the engine: closed forms
// of small circuits and ngspice on the text circuits of the examples folder.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/text_format.h"
#include "engine/ac_run.h"
#include "engine/analysis_runs.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/recording_run_results.h"
#include "engine/recording_run_status.h"
#include "engine/run_inputs.h"
#include "engine/solution_name_binder.h"
#include "expr/expr_functions_noise.h"
#include "models/engine_solution_view.h"
#include "models/independent_source.h"
#include "netlist/device_instance.h"
#include "tests/netlist/run_measures.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

using Phasor = std::complex<double>;
constexpr double kPi = std::numbers::pi;

constexpr int kPulseSourceCode = 13;
constexpr int kSineSourceCode = 17;

// The complex value of a netlist node (or branch row) at each point of the last run.
std::vector<Phasor> Values(const RecordedRun& run, int unknown) {
  std::vector<Phasor> out;
  for (const std::vector<double>& values : run.values) {
    const size_t at = 2 * static_cast<size_t>(unknown - 1);
    out.emplace_back(unknown <= 0 ? 0.0 : values[at], unknown <= 0 ? 0.0 : values[at + 1]);
  }
  return out;
}

double Db(Phasor v) { return 20.0 * std::log10(std::abs(v)); }

// The difference of two phases in radians, brought into (-pi, pi].
double PhaseDifference(double a, double b) {
  double d = std::fmod(a - b, 2 * kPi);
  if (d > kPi) d -= 2 * kPi;
  if (d <= -kPi) d += 2 * kPi;
  return d;
}

class AcSchematicTest : public SchematicCircuitTest {
 protected:
  void TearDown() override {
    SetRunningAnalysis(run_, -1, -1.0);
    SchematicCircuitTest::TearDown();
  }
  // The AC analysis of the built circuit (after the operating point that readies the engine).
  int Ac(uint32_t method, const char* range, const char* points) {
    // The first run readies the engine as a run start does (sized, models at temperature).
    if (!prepared_) {
      if (const int op = OperatingPoint(); op != kOk) return op;
      prepared_ = true;
    }
    SetRunningAnalysis(run_, kKindAc, kKindAc);
    inputs_.options = method | kLimitsOperatingPoint;
    inputs_.limits[kAcFrequencyRange] = range;
    inputs_.limits[kAcPoints] = points;
    return RunAcAnalysis(state_, inputs_, results_, memory_);
  }
  std::vector<Phasor> NodeValues(int described) const { return Values(results_.Runs().back(), Node(described)); }
  const std::vector<double>& Frequencies() const { return results_.Runs().back().x; }

  AcRunMemory memory_;
  bool prepared_ = false;
};

TEST_F(AcSchematicTest, RcLowPassFollowsItsClosedFormInGainAndPhase) {
  V("V1", 1, 0, "DC 0 AC 1");
  R("R1", 1, 2, "1K");
  C("C1", 2, 0, "1U");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(Ac(kAcStepLog, "1MEG,1", "25"), kOk) << LastMessageText();
  const std::vector<double>& f = Frequencies();
  ASSERT_EQ(f.size(), 25u);
  EXPECT_DOUBLE_EQ(f.front(), 1.0);
  EXPECT_EQ(f.back(), 1e6);
  const std::vector<Phasor> out = NodeValues(2);
  for (size_t i = 0; i < f.size(); ++i) {
    const double wrc = 2 * kPi * f[i] * 1e3 * 1e-6;
    EXPECT_NEAR(Db(out[i]), -10 * std::log10(1 + wrc * wrc), 1e-9) << f[i];
    EXPECT_NEAR(std::arg(out[i]), -std::atan(wrc), 1e-9) << f[i];
  }
  // The corner: -3 dB and -45 degrees.
  ASSERT_EQ(Ac(kAcStepList, "159.15494309189535", ""), kOk);
  EXPECT_NEAR(Db(NodeValues(2)[0]), -10 * std::log10(2.0), 1e-9);
  EXPECT_NEAR(std::arg(NodeValues(2)[0]), -kPi / 4, 1e-9);
}

TEST_F(AcSchematicTest, ModelSourcesExciteTheirBranchWithOneVoltAtEveryFrequency) {
  for (const int code : {kSineSourceCode, kPulseSourceCode}) {
    ClearSchematic();
    prepared_ = false;
    memory_.ResetAcRunState();
    state_.DestroyMatrix();
    Part(code, "VS", {1, 0}, nullptr, code == kSineSourceCode ? "SX" : "PX");
    R("R1", 1, 2, "1K");
    C("C1", 2, 0, "1U");
    circuit_.textArea = ".MODEL SX SIN(F=1K A=3 RS=0)\n.MODEL PX PUL(VZERO=0 VONE=5)";
    ASSERT_EQ(Build(), kOk) << LastMessageText();
    ASSERT_EQ(Ac(kAcStepLog, "100K,10", "5"), kOk) << LastMessageText();
    for (const Phasor v : NodeValues(1)) {
      EXPECT_NEAR(v.real(), 1.0, 1e-12) << code;
      EXPECT_NEAR(v.imag(), 0.0, 1e-12) << code;
    }
  }
}

TEST_F(AcSchematicTest, CurrentSourcePhasorEntersAtItsNodesWithItsPhase) {
  // MAG 1 PH 90 from node 1 through the source to node 2.
  I("I1", 1, 2, "DC 0 AC 1 90");
  R("R1", 1, 0, "2");
  R("R2", 2, 0, "3");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(Ac(kAcStepList, "1K", ""), kOk) << LastMessageText();
  const std::vector<double>& rhs = state_.ac.rightHandSide;
  const size_t plus = 2 * static_cast<size_t>(Node(1));
  const size_t minus = 2 * static_cast<size_t>(Node(2));
  EXPECT_NEAR(rhs[plus], 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(rhs[plus + 1], -1.0);
  EXPECT_NEAR(rhs[minus], 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(rhs[minus + 1], 1.0);
  EXPECT_NEAR(std::abs(NodeValues(1)[0] - Phasor(0, -2)), 0.0, 1e-12);
  EXPECT_NEAR(std::abs(NodeValues(2)[0] - Phasor(0, 3)), 0.0, 1e-12);
}

TEST_F(AcSchematicTest, ParallelTankPeaksAtItsResonance) {
  // Driven by 1 A into node 1: |V| = R exactly at f0 = 1 / (2 pi sqrt(L C)).
  I("I1", 0, 1, "DC 0 AC 1");
  R("R1", 1, 0, "1K");
  L("L1", 1, 0, "1M");
  C("C1", 1, 0, "1U");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  const double f0 = 1.0 / (2 * kPi * std::sqrt(1e-3 * 1e-6));
  const std::vector<double> at = {f0 / 3, f0 / 1.1, f0, f0 * 1.1, f0 * 3};
  std::string list;
  for (const double f : at) list += (list.empty() ? "" : ",") + StrSprintf("%.17g", f);
  ASSERT_EQ(Ac(kAcStepList, list.c_str(), ""), kOk) << LastMessageText();
  const std::vector<Phasor> v = NodeValues(1);
  ASSERT_EQ(v.size(), at.size());
  for (size_t i = 0; i < at.size(); ++i) {
    const double w = 2 * kPi * at[i];
    const Phasor z = 1.0 / Phasor(1e-3, w * 1e-6 - 1.0 / (w * 1e-3));
    EXPECT_NEAR(std::abs(v[i] - z), 0.0, 1e-9 * std::abs(z)) << at[i];
  }
  EXPECT_NEAR(std::abs(v[2]), 1e3, 1e-6);
  EXPECT_NEAR(std::arg(v[2]), 0.0, 1e-9);
}

TEST_F(AcSchematicTest, ResistiveCircuitsWithControlledSourcesGiveTheirOperatingPointAtEveryFrequency) {
  // E, G, F and H (pins: output plus, output minus, control plus, control minus) driven by the
  // same 1 V as DC and as AC: without reactances every phasor is the operating point's value.
  V("V1", 1, 0, "DC 1 AC 1");
  R("R1", 1, 0, "1K");
  Part(28, "E1", {2, 0, 1, 0}, "3");
  R("R2", 2, 0, "1K");
  Part(26, "G1", {0, 3, 2, 0}, "1M");
  R("R3", 3, 0, "2K");
  Part(27, "F1", {0, 4, 3, 5}, "2");
  R("R5", 5, 0, "1K");
  R("R4", 4, 0, "1K");
  Part(29, "H1", {6, 0, 4, 7}, "500");
  R("R7", 7, 0, "100");
  R("R6", 6, 0, "1K");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(OperatingPoint(), kOk) << LastMessageText();
  std::vector<double> dc;
  for (int node = 1; node <= 7; ++node) dc.push_back(V(node));
  // The sources do something: every node but the sense ones is driven.
  for (const int node : {1, 2, 3, 4, 6}) EXPECT_GT(std::fabs(dc[static_cast<size_t>(node - 1)]), 1e-3) << node;
  ASSERT_EQ(Ac(kAcStepList, "10,1K,1MEG", ""), kOk) << LastMessageText();
  for (int node = 1; node <= 7; ++node) {
    const std::vector<Phasor> v = NodeValues(node);
    ASSERT_EQ(v.size(), 3u);
    for (const Phasor p : v) {
      EXPECT_NEAR(p.real(), dc[static_cast<size_t>(node - 1)], 1e-6) << node;
      EXPECT_NEAR(p.imag(), 0.0, 1e-12) << node;
    }
  }
}

TEST_F(AcSchematicTest, AnUnchangedOperatingPointIsReusedAndATemperatureChangeRecomputesIt) {
  V("V1", 1, 0, "DC 1 AC 1");
  R("R1", 1, 2, "1K");
  C("C1", 2, 0, "1U");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(Ac(kAcStepLog, "1K,10", "3"), kOk);
  EXPECT_EQ(memory_.operatingPoints, 1);
  ASSERT_EQ(Ac(kAcStepLog, "1K,10", "5"), kOk);
  EXPECT_EQ(memory_.operatingPoints, 1);
  inputs_.limits[kAcTemperature] = "27.002";
  ASSERT_EQ(RunAcAnalysis(state_, inputs_, results_, memory_), kOk);
  EXPECT_EQ(memory_.operatingPoints, 2);
  EXPECT_EQ(memory_.points, 5);
}

TEST_F(AcSchematicTest, EscStopsTheRunAfterThePointItCameAt) {
  V("V1", 1, 0, "DC 0 AC 1");
  R("R1", 1, 0, "1K");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  status_.ScriptKeys({0, kEscapeKey});
  ASSERT_EQ(Ac(kAcStepLinear, "100,1", "100"), kErrorStoppedByUser);
  EXPECT_LT(results_.Runs().back().x.size(), 100u);
  EXPECT_GE(results_.Runs().back().x.size(), 1u);
}

// The text circuits of the examples folder, built and run as the program runs them, against
// ngspice on the same file.
class AcTextTest : public TextCircuitTest {
 protected:
  void TearDown() override {
    SetRunningAnalysis(run_, -1, -1.0);
    TextCircuitTest::TearDown();
  }
  int RunList(const std::vector<double>& frequencies) {
    std::string list;
    for (const double f : frequencies) list += (list.empty() ? "" : ",") + StrSprintf("%.17g", f);
    inputs_.options = kAcStepList | kLimitsOperatingPoint;
    inputs_.limits[kAcFrequencyRange] = list;
    return driver_->RunSetUpAnalysis(inputs_, results_);
  }
  // RunList with the circuit's parts named, so that recorded waveforms can read their currents.
  int RunListNamingParts(const std::vector<double>& frequencies) {
    EngineSolutionView view(*driver_->Engine());
    for (const DeviceRecord* d = TextRun().deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
      const auto& instance = static_cast<const DeviceInstance&>(*d);
      if (instance.device != nullptr) view.partNames.emplace(instance.qualifiedName, instance.device);
    }
    const ScopedSolutionNameBinder binder(driver_->Engine()->run.expr, view);
    return RunList(frequencies);
  }
  std::vector<Phasor> NodePhasors(const std::string& name) const { return Values(results_.Runs().back(), NetOf(name)); }

  // .AC lines are the analysis the test gives itself; every other statement as the fixture reads it.
  ScopedOverride<DotCommandDispatch> ac_commands_{
      DotCommandDispatcher(), [](NetlistBuildState& build, Circuit& circuit, const std::string& line) {
        return StartsWithDotKeyword(line, ".AC") ? 0 : ReadModelAndSkipAnalysisStatements(build, circuit, line);
      }};
};

// The file with its .PRINT line replaced by one that prints the node's gain and phase.
std::string WithPrint(const std::string& text, const std::string& node) {
  std::istringstream in(text);
  std::string out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(".PRINT", 0) == 0) line = ".PRINT AC VDB(" + node + ") VP(" + node + ")";
    out += line + "\n";
  }
  return out;
}

TEST_F(AcTextTest, ExampleCircuitsMatchNgspiceWithinATenthOfADecibel) {
  REQUIRE_NGSPICE();
  struct Case {
    const char* file;
    std::vector<std::string> nodes;
  };
  const Case cases[] = {
      {"rc_filter_ac.ckt", {"OUT"}},
      {"rlc_coupled_ac.ckt", {"2", "3", "4"}},
      {"bjt_ce_stage_ac.ckt", {"2"}},
      {"bjt_diff_pair_ac.ckt", {"C1", "C2"}},
      {"mosfet_amp_ac.ckt", {"D", "S"}},
  };
  for (const Case& c : cases) {
    const std::string text = ExampleText(c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    for (const std::string& node : c.nodes) {
      const auto reference = NgspicePrintedColumns(WithPrint(text, node));
      ASSERT_GT(reference.size(), 10u) << c.file << " " << node;
      std::vector<double> frequencies;
      for (const std::vector<double>& row : reference) frequencies.push_back(row[0]);
      ASSERT_EQ(BuildAc(text), kOk) << c.file << ": " << LastMessageText();
      ASSERT_EQ(RunList(frequencies), kOk) << c.file << ": " << LastMessageText();
      const std::vector<Phasor> v = NodePhasors(node);
      ASSERT_EQ(v.size(), reference.size());
      for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(Db(v[i]), reference[i][1], 0.1) << c.file << " V(" << node << ") at " << frequencies[i];
        EXPECT_NEAR(PhaseDifference(std::arg(v[i]), reference[i][2]), 0.0, 0.01)
            << c.file << " V(" << node << ") at " << frequencies[i];
      }
    }
  }
}

// Far along a long ladder the response and the capacitor currents fall below the smallest
// double: they are zeros, not a math fault that stops the run.
TEST_F(AcTextTest, ALongLadderWhoseFarEndUnderflowsStillRuns) {
  std::string text = "RC ladder\nV1 N0 0 DC 0 AC 1\n";
  constexpr int kSections = 1000;
  for (int k = 1; k <= kSections; ++k) {
    text += StrSprintf("R%d N%d N%d 1K\nC%d N%d 0 1P\n", k, k - 1, k, k, k);
  }
  text += ".END\n";
  ASSERT_EQ(BuildAc(text), kOk) << LastMessageText();
  // A plot of the last capacitor's current has the currents worked out at every point.
  results_.RecordWaveforms({StrSprintf("IM(I(C%d))", kSections)});
  ASSERT_EQ(RunListNamingParts({1.0, 1e9}), kOk) << LastMessageText();
  const std::vector<Phasor> far_end = NodePhasors(StrSprintf("N%d", kSections));
  ASSERT_EQ(far_end.size(), 2u);
  EXPECT_LT(std::abs(far_end[1]), 1e-300);
  EXPECT_EQ(results_.Runs().back().waveformError, 0);
  EXPECT_EQ(results_.Waveform(results_.Runs().size() - 1, 0).size(), 2u);
}

// A capacitor's complex current, which the run works out only for a graph that reads one, is
// j omega C times its voltage at every point.
TEST_F(AcTextTest, ACapacitorsCurrentIsWorkedOutWhenAGraphReadsIt) {
  ASSERT_EQ(BuildAc("RC\nV1 IN 0 DC 0 AC 1\nR1 IN OUT 1K\nC1 OUT 0 1N\nC2 IN 0 1N\n.END\n"), kOk)
      << LastMessageText();
  results_.RecordWaveforms({"RE(I(C1))", "IM(I(C1))"});
  const std::vector<double> frequencies = {10.0, 159154.94309189535, 1e7};
  ASSERT_EQ(RunListNamingParts(frequencies), kOk) << LastMessageText();
  const size_t run = results_.Runs().size() - 1;
  ASSERT_EQ(results_.Runs().back().waveformError, 0) << LastMessageText();
  const std::vector<Phasor> out = NodePhasors("OUT");
  ASSERT_EQ(results_.Waveform(run, 0).size(), frequencies.size());
  for (size_t i = 0; i < frequencies.size(); ++i) {
    const Phasor expected = Phasor(0.0, 2.0 * kPi * frequencies[i] * 1e-9) * out[i];
    const Phasor current(results_.Waveform(run, 0)[i], results_.Waveform(run, 1)[i]);
    EXPECT_NEAR(std::abs(current - expected), 0.0, 1e-12 * std::abs(expected) + 1e-18) << frequencies[i];
    EXPECT_GT(std::abs(current), 0.0) << frequencies[i];
  }
}

// A sweep keeps the stamps the frequency does not change from its first point: the fixed
// resistor and the capacitor's susceptance scaled at each point, beside a resistor whose value
// reads F and is stamped again at every point. A second sweep on the same matrix gives the same.
TEST_F(AcTextTest, FixedStampsKeptOverASweepBesideAFrequencyDependentResistor) {
  ASSERT_EQ(BuildAc("Divider\nV1 IN 0 DC 0 AC 1\nR1 IN OUT 1K\nR2 OUT 0 {1K*(1+F/1K)}\nC1 OUT 0 1N\n"
                    "R3 IN MID 2K\nR4 MID OUT 3K\nC2 MID 0 10N\n.END\n"),
            kOk)
      << LastMessageText();
  const std::vector<double> frequencies = {10.0, 1e3, 1e5, 3e6};
  for (int sweep = 0; sweep < 2; ++sweep) {
    ASSERT_EQ(RunList(frequencies), kOk) << LastMessageText();
    const std::vector<Phasor> out = NodePhasors("OUT");
    ASSERT_EQ(out.size(), frequencies.size());
    for (size_t i = 0; i < frequencies.size(); ++i) {
      const double f = frequencies[i];
      const double omega = 2.0 * kPi * f;
      // Nodal equations of OUT and MID with V(IN) = 1.
      const Phasor y_out = 1.0 / 1e3 + 1.0 / (1e3 * (1.0 + f / 1e3)) + Phasor(0.0, omega * 1e-9) + 1.0 / 3e3;
      const Phasor y_mid = 1.0 / 2e3 + 1.0 / 3e3 + Phasor(0.0, omega * 1e-8);
      // y_out V - V_mid / 3K = 1 / 1K; y_mid V_mid - V / 3K = 1 / 2K.
      const Phasor expected = (1.0 / 1e3 + (1.0 / 2e3) / (3e3 * y_mid)) / (y_out - 1.0 / (9e6 * y_mid));
      EXPECT_NEAR(std::abs(out[i] - expected), 0.0, 1e-9 * std::abs(expected)) << "sweep " << sweep << " at " << f;
    }
  }
}

// The output noise of the transistor stages of the examples against ngspice's .NOISE on the same
// circuit: the noise sources of resistors and transistors, the transposed stamps and the noise
// input and output named by their texts.
TEST_F(AcTextTest, TransistorStagesOutputNoiseMatchesNgspiceWithinOnePercent) {
  REQUIRE_NGSPICE();
  struct Case {
    const char* file;
    const char* output;
  };
  for (const Case& c : {Case{"bjt_ce_stage_ac.ckt", "2"}, Case{"bjt_diff_pair_ac.ckt", "C2"}}) {
    SCOPED_TRACE(c.file);
    std::istringstream in(ExampleText(c.file));
    std::string deck;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(".AC", 0) == 0) line = std::string(".NOISE V(") + c.output + ") VIN DEC 5 1K 100MEG";
      if (line.rfind(".PRINT", 0) == 0) line = ".PRINT NOISE ONOISE_SPECTRUM";
      deck += line + "\n";
    }
    const auto reference = NgspicePrintedColumns(deck);
    ASSERT_GT(reference.size(), 10u);
    std::vector<double> frequencies;
    for (const std::vector<double>& row : reference) frequencies.push_back(row[0]);

    NoiseRecordingResults noise;
    ASSERT_EQ(BuildAc(ExampleText(c.file)), kOk) << LastMessageText();
    noise.engine = driver_->Engine();
    std::string list;
    for (const double f : frequencies) list += (list.empty() ? "" : ",") + StrSprintf("%.17g", f);
    inputs_.options = kAcStepList | kLimitsOperatingPoint;
    inputs_.limits[kAcFrequencyRange] = list;
    inputs_.limits[kAcNoiseInput] = "VIN";
    inputs_.limits[kAcNoiseOutput] = c.output;
    const int result = driver_->RunSetUpAnalysis(inputs_, noise);
    ASSERT_EQ(result, kOk) << LastMessageText();
    ASSERT_EQ(noise.outputNoise.size(), reference.size());
    for (size_t i = 0; i < reference.size(); ++i) {
      EXPECT_NEAR(noise.outputNoise[i], reference[i][1], 0.01 * reference[i][1]) << frequencies[i];
    }
  }
}

}  // namespace

namespace {

constexpr int kFunctionCurrentSourceCode = 35;

// A function source on a schematic in an AC run: its FREQ expression stands for the main one
// (complex slopes at each frequency, a constant part as an excitation), and its NOISE_EXPRESSION
// adds a noise source between its output nodes at each frequency.
TEST_F(AcTextTest, FunctionSourcesTakeTheirFrequencyAndNoiseForms) {
  struct Case {
    const char* freq;
    std::complex<double> (*gain)(double f);  // V(N2) per volt of V1 at f
  };
  const Case cases[] = {
      {"", [](double) { return std::complex<double>(1.0, 0.0); }},
      {"V(N1)*1M/(1+S/6283.185307179586)", [](double f) { return 1.0 / std::complex<double>(1.0, f / 1e3); }},
      {"2M", [](double) { return std::complex<double>(2.0, 0.0); }},
  };
  const std::vector<double> frequencies = {10.0, 1e3, 1e4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freq);
    if (driver_ != nullptr) driver_->EndAnalysis(true);
    driver_.reset();
    ClearSchematic();
    circuit_.kind = kCircuitSchematic;
    Part(30, "V1", {1, 0}, "DC 0.5 AC 1");
    SchematicItem& g = Part(kFunctionCurrentSourceCode, "G1", {0, 2}, "V(N1)*1M");
    if (*c.freq != '\0') SetAttribute(circuit_, g, kAttrFreq, c.freq);
    SetAttribute(circuit_, g, kAttrNoiseExpression, "1N*F/1K");
    R("R2", 2, 0, "1K");
    NodeLabel(1, "N1");
    NodeLabel(2, "N2");
    ASSERT_EQ(BuildAc(""), kOk) << LastMessageText();
    inputs_.limits[kAcNoiseInput].clear();
    inputs_.limits[kAcNoiseOutput].clear();
    ASSERT_EQ(RunList(frequencies), kOk) << LastMessageText();
    const RecordedRun& run = results_.Runs().back();
    ASSERT_EQ(run.x.size(), frequencies.size());
    const std::vector<Phasor> out = Values(run, Node(2));
    // The same circuit's noise (the adjoint solves).
    NoiseRecordingResults noise;
    noise.engine = driver_->Engine();
    inputs_.limits[kAcNoiseInput] = "V1";
    inputs_.limits[kAcNoiseOutput] = "N2";
    ASSERT_EQ(driver_->RunSetUpAnalysis(inputs_, noise), kOk) << LastMessageText();
    ASSERT_EQ(noise.outputNoise.size(), frequencies.size());
    const double thermal = 4.0 * 1.380649e-23 * (27.0 + 273.15) * 1e3;  // V^2/Hz of R2
    for (size_t i = 0; i < frequencies.size(); ++i) {
      const double f = frequencies[i];
      EXPECT_NEAR(std::abs(out[i] - c.gain(f)), 0.0, 1e-6 * std::abs(c.gain(f))) << f;
      const double injected = 1e-9 * f / 1e3 * 1e3;  // the source's density through R2
      EXPECT_NEAR(noise.outputNoise[i], std::sqrt(injected * injected + thermal), 1e-3 * injected) << f;
    }
  }
}

}  // namespace

// BSIM1, BSIM2 and BSIM3 circuits from SPICE text run through the analysis driver and compared
// with ngspice on the same decks and model cards (tests/models/data/bsim*_cards.lib): each
// level's inverter transfer curve, ring oscillator period, and common-source amplifier gain and
// output noise; and the levels' messages.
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
#include "engine/device_list_table.h"
#include "engine/device_passes.h"
#include "engine/engine_state.h"
#include "engine/noise_sources.h"
#include "engine/run_inputs.h"
#include "engine/transient_run.h"
#include "models/bsim12.h"
#include "models/bsim3.h"
#include "models/mosfet.h"
#include "netlist/model_statement.h"
#include "netlist/netlist_build_state.h"
#include "tests/netlist/run_measures.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

// What differs between the levels' comparisons: the cards, the supply, the circuits.
struct BsimLevelDecks {
  const char* name;
  int level;
  const char* cardFile;
  double vdd;
  std::vector<const char*> inverters;  // each between the nodes vdd, in and out
  const char* ringStage;               // one stage from {in} to {out}, the parts numbered {k}
  const char* ringKick;                // the pulse that starts the ring at node 1
  const char* ringStop;                // the transient's stop time and largest step
  const char* ringStep;
  const char* amplifier;               // a stage from VIN (AC 1) through RG to the gate of M1, RD to vdd, output d
  bool ngspiceChannelNoise;            // ngspice's channel noise is the level's own
};

const BsimLevelDecks kLevels[] = {
    // ngspice finds no operating point for a CMOS pair of the BSIM1 cards at its rails (the
    // published subthreshold limit makes the current jump at vds = 0), so each channel drives
    // its own resistor, and the ring's stages are resistor loads.
    {"bsim1", kBsim1Level, "bsim1_cards.lib", 5.0,
     {"RL vdd out 20K\nMN out in 0 0 b1n W=10U L=2U\n", "RL out 0 20K\nMP out in vdd vdd b1p W=20U L=3U\n"},
     "RL{k} vdd {out} 20K\nMN{k} {out} {in} 0 0 b1n W=10U L=2U AD=30P AS=30P PD=16U PS=16U\nCL{k} {out} 0 50F\n",
     "IKICK 0 1 PULSE(0 200U 0 0.2N 0.2N 1N 1)\n", "60N", "10P",
     "VIN in 0 DC 1.5 AC 1\nRG in g 1K\nRD vdd d 10K\nCL d 0 0.2P\n"
     "M1 d g 0 0 b1n W=10U L=2U AD=20P AS=20P PD=24U PS=24U\n",
     false},
    {"bsim2", kBsim2Level, "bsim2_cards.lib", 5.0, {"MP out in vdd vdd b2p W=20U L=3U\nMN out in 0 0 b2n W=10U L=2U\n"},
     "MP{k} {out} {in} vdd vdd b2p W=20U L=3U AD=40P AS=40P PD=24U PS=24U\n"
     "MN{k} {out} {in} 0 0 b2n W=10U L=2U AD=20P AS=20P PD=14U PS=14U\n",
     "IKICK 0 1 PULSE(0 200U 0 0.2N 0.2N 1N 1)\n", "40N", "10P",
     "VIN in 0 DC 1.5 AC 1\nRG in g 1K\nRD vdd d 10K\nCL d 0 0.2P\n"
     "M1 d g 0 0 b2n W=10U L=2U AD=20P AS=20P PD=24U PS=24U\n",
     false},
    {"bsim3", kBsim3Level, "bsim3_cards.lib", 3.3, {"MP out in vdd vdd b3p W=8U L=0.6U\nMN out in 0 0 b3n W=4U L=0.5U\n"},
     "MP{k} {out} {in} vdd vdd b3p W=4U L=0.6U AD=4P AS=4P PD=10U PS=10U\n"
     "MN{k} {out} {in} 0 0 b3n W=2U L=0.5U AD=2P AS=2P PD=6U PS=6U\n",
     "IKICK 0 1 PULSE(0 200U 0 0.1N 0.1N 0.3N 1)\n", "12N", "2P",
     "VIN in 0 DC 0.9 AC 1\nRG in g 1K\nRD vdd d 4K\nCL d 0 0.2P\n"
     "M1 d g 0 0 b3n W=10U L=0.5U AD=10P AS=10P PD=22U PS=22U\n",
     true},
};

std::string CardText(const char* file) {
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/tests/models/data/" + file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Multiplies parameter `name` of card `card` in the text by `factor`.
std::string ScaleCardValue(std::string text, const std::string& card, const std::string& name, double factor) {
  const size_t start = text.find(".model " + card + " ");
  const size_t end = text.find("\n.", start + 1);
  const size_t at = text.find(" " + name + "=", start);
  if (start == std::string::npos || at == std::string::npos || at > end) return text;
  const size_t value = at + name.size() + 2;
  size_t used = 0;
  const double v = std::stod(text.substr(value), &used);
  return text.replace(value, used, StrSprintf("%.10g", v * factor));
}

// The cards as ngspice reads them (tests/corpus/DELIBERATE.md): ngspice's BSIM1 takes CGBO times
// the drawn length where the program takes L - DL (the cards' devices are 2 um and 3 um long);
// its BSIM2 names the size terms of ETA0 LETA0, WETA0 and takes its thermal voltage at the
// card's TEMP plus 273 K.
std::string NgspiceCards(const BsimLevelDecks& decks) {
  std::string text = CardText(decks.cardFile);
  if (decks.level == kBsim1Level) {
    text = ScaleCardValue(text, "b1n", "cgbo", (2.0 - 0.311) / 2.0);
    text = ScaleCardValue(text, "b1p", "cgbo", (3.0 - 0.25) / 3.0);
  }
  if (decks.level == kBsim2Level) {
    text = ReplaceAll(ReplaceAll(text, " leta=", " leta0="), " weta=", " weta0=");
    text = ReplaceAll(text, "level=5", "level=5 temp=27.15");
  }
  return text;
}

std::string RingOscillator(const BsimLevelDecks& decks, int stages) {
  std::string text = StrSprintf("VDD vdd 0 DC %g\n", decks.vdd) + decks.ringKick;
  for (int k = 1; k <= stages; ++k) {
    std::string stage = ReplaceAll(decks.ringStage, "{k}", std::to_string(k));
    stage = ReplaceAll(stage, "{in}", std::to_string(k));
    text += ReplaceAll(stage, "{out}", std::to_string(k % stages + 1));
  }
  return text;
}

// The mean period over the crossings after the first two (the start-up).
double PeriodAfterStartUp(const std::vector<double>& crossings) {
  return crossings.size() < 5 ? 0.0 : MeanPeriod(crossings, crossings.size() - 3);
}

class BsimCircuitTest : public TextCircuitTest {
 protected:
  void TearDown() override {
    SetRunningAnalysis(run_, -1, -1.0);
    TextCircuitTest::TearDown();
  }
  // An AC run of the built circuit at the frequencies given, into `results`.
  int RunAcAt(const std::vector<double>& frequencies, RecordingRunResults& results) {
    std::string list;
    for (const double f : frequencies) list += (list.empty() ? "" : ",") + StrSprintf("%.17g", f);
    inputs_.options = kAcStepList | kLimitsOperatingPoint;
    inputs_.limits[kAcFrequencyRange] = list;
    return driver_->RunSetUpAnalysis(inputs_, results);
  }
  // The complex value of a node at each point of the last run of `results`.
  std::vector<std::complex<double>> Phasors(const RecordingRunResults& results, const std::string& node) const {
    std::vector<std::complex<double>> out;
    const int unknown = NetOf(node);
    for (const std::vector<double>& values : results.Runs().back().values) {
      const size_t at = 2 * static_cast<size_t>(unknown - 1);
      out.emplace_back(unknown <= 0 ? 0.0 : values[at], unknown <= 0 ? 0.0 : values[at + 1]);
    }
    return out;
  }
  // The gm of the circuit's first MOSFET at the last operating point.
  double FirstMosfetGm() const {
    const auto* d = static_cast<const MosfetDevice*>(TextRun().deviceLists[kMosfetList].items.head);
    return d == nullptr ? 0.0 : d->m * d->gm;
  }
  ScopedOverride<DotCommandDispatch> ac_commands_{
      DotCommandDispatcher(), [](NetlistBuildState& build, Circuit& circuit, const std::string& line) {
        return StartsWithDotKeyword(line, ".AC") || StartsWithDotKeyword(line, ".NOISE")
                   ? 0
                   : ReadModelAndSkipAnalysisStatements(build, circuit, line);
      }};
};

class BsimLevelCircuitTest : public BsimCircuitTest, public ::testing::WithParamInterface<BsimLevelDecks> {};

// Each inverter's output follows ngspice's over the whole transfer curve.
TEST_P(BsimLevelCircuitTest, InverterTransferCurveFollowsNgspice) {
  REQUIRE_NGSPICE();
  const BsimLevelDecks& decks = GetParam();
  const std::string cards = CardText(decks.cardFile);
  for (const char* inverter : decks.inverters) {
    SCOPED_TRACE(inverter);
    const std::string head = StrSprintf("inverter\nVDD vdd 0 DC %g\n", decks.vdd) + inverter;
    const auto reference =
        NgspicePrintedColumns(head + "VIN in 0 DC 0\n" + NgspiceCards(decks) +
                              StrSprintf(".OPTIONS RELTOL=1E-6\n.DC VIN 0 %g %g\n.PRINT DC V(out)\n.END\n",
                                         decks.vdd, decks.vdd / 20.0));
    ASSERT_EQ(reference.size(), 21u);
    for (const auto& row : reference) {
      SCOPED_TRACE(testing::Message() << "vin=" << row[0]);
      ASSERT_EQ(BuildText(head + StrSprintf("VIN in 0 DC %.6f\n", row[0]) + cards + ".END\n"), kOk) << LastMessageText();
      TextRun().options.RELTOL = 1e-9;
      TextRun().options.VNTOL = 1e-12;
      TextRun().options.ABSTOL = 1e-18;
      ASSERT_EQ(RunOperatingPoint(), kOk) << LastMessageText();
      EXPECT_NEAR(NodeVoltage("out"), row[1], 1e-4 * decks.vdd);
    }
  }
}

// A ring oscillator of five stages, kicked by a current pulse: its period is ngspice's within 1 %.
TEST_P(BsimLevelCircuitTest, RingOscillatorPeriodFollowsNgspice) {
  REQUIRE_NGSPICE();
  const BsimLevelDecks& decks = GetParam();
  const std::string ring = "ring\n" + RingOscillator(decks, 5);
  const auto reference = NgspicePrintedRows(ring + NgspiceCards(decks) +
                                            StrSprintf(".TRAN %s %s\n.PRINT TRAN V(1)\n.END\n", decks.ringStep, decks.ringStop));
  ASSERT_GT(reference.size(), 100u);
  const double level = decks.vdd / 2.0;
  const double expected = PeriodAfterStartUp(RisingCrossings(reference, level));
  ASSERT_GT(expected, 0.0);
  ASSERT_EQ(BuildText(ring + CardText(decks.cardFile) + ".END\n"), kOk) << LastMessageText();
  ASSERT_EQ(RunTransient(decks.ringStop, decks.ringStep), kOk) << LastMessageText();
  const double period = PeriodAfterStartUp(RisingCrossings(NodeWaveform("1"), level));
  EXPECT_NEAR(period, expected, 0.01 * expected);
  RecordProperty("period_ns", StrSprintf("%.4f against ngspice's %.4f", period * 1e9, expected * 1e9));
}

// A common-source stage with a resistor load: its gain from 1 kHz to 10 GHz within 1e-3 of
// ngspice's, and its output noise within 1 %. ngspice's BSIM1 and BSIM2 channel noise does not
// follow its own 8kT/3 gm (tests/corpus/DELIBERATE.md): for those levels the reference is
// ngspice's noise of the two resistors with the channel's 8kT/3 gm through ngspice's
// transimpedance from the channel to the output.
TEST_P(BsimLevelCircuitTest, AmplifierGainAndNoiseFollowNgspice) {
  REQUIRE_NGSPICE();
  const BsimLevelDecks& decks = GetParam();
  const std::string supply = StrSprintf("amplifier\nVDD vdd 0 DC %g\n", decks.vdd);
  const std::string deck = supply + decks.amplifier;
  const std::string theirs = deck + NgspiceCards(decks);
  const auto gain = NgspicePrintedColumns(theirs + ".AC DEC 5 1K 10G\n.PRINT AC VM(d)\n.END\n");
  ASSERT_GT(gain.size(), 20u);
  std::vector<double> frequencies;
  for (const auto& row : gain) frequencies.push_back(row[0]);
  ASSERT_EQ(BuildAc(deck + CardText(decks.cardFile) + ".END\n"), kOk) << LastMessageText();
  ASSERT_EQ(RunAcAt(frequencies, results_), kOk) << LastMessageText();
  const auto v = Phasors(results_, "d");
  ASSERT_EQ(v.size(), gain.size());
  for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(std::abs(v[i]), gain[i][1], 1e-3 * gain[i][1]) << frequencies[i];

  const auto noise = NgspicePrintedColumns(theirs + ".NOISE V(d) VIN DEC 5 1K 10G 1\n"
                                                    ".PRINT NOISE ONOISE_SPECTRUM ONOISE_RG ONOISE_RD\n.END\n");
  ASSERT_EQ(noise.size(), gain.size());
  std::vector<double> expected;
  if (decks.ngspiceChannelNoise) {
    for (const auto& row : noise) expected.push_back(row[1]);
  } else {
    // The transimpedance from a current between the drain and the source (ground) to the output.
    const std::string injected = ReplaceAll(deck, "AC 1\n", "AC 0\n") + "IINJ d 0 DC 0 AC 1\n" + NgspiceCards(decks);
    const auto z = NgspicePrintedColumns(injected + ".AC DEC 5 1K 10G\n.PRINT AC VM(d)\n.END\n");
    ASSERT_EQ(z.size(), noise.size());
    ASSERT_EQ(BuildText(deck + CardText(decks.cardFile) + ".END\n"), kOk) << LastMessageText();
    ASSERT_EQ(RunOperatingPoint(), kOk) << LastMessageText();
    const double channel = kEightBoltzmann / 3.0 * 300.15 * FirstMosfetGm();
    ASSERT_GT(channel, 0.0);
    for (size_t i = 0; i < noise.size(); ++i) {
      expected.push_back(std::sqrt(noise[i][2] * noise[i][2] + noise[i][3] * noise[i][3] + channel * z[i][1] * z[i][1]));
    }
  }
  NoiseRecordingResults ours;
  ASSERT_EQ(BuildAc(deck + CardText(decks.cardFile) + ".END\n"), kOk) << LastMessageText();
  ours.engine = driver_->Engine();
  inputs_.limits[kAcNoiseInput] = "VIN";
  inputs_.limits[kAcNoiseOutput] = "d";
  ASSERT_EQ(RunAcAt(frequencies, ours), kOk) << LastMessageText();
  ASSERT_EQ(ours.outputNoise.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(ours.outputNoise[i], expected[i], 0.01 * expected[i]) << frequencies[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, BsimLevelCircuitTest, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<BsimLevelDecks>& info) { return std::string(info.param.name); });

// A BSIM1 or BSIM2 device whose voltages did not move since its last load is bypassed (its
// power, which only an evaluation updates, is left as it was) and stamps what its evaluation
// gives at the same voltages.
// A BSIM3 ring of 21 stages started from zero volts converges in no more Newton iterations a
// time point than ngspice takes on the same deck: the first solve of a point, from the predicted
// voltages, is never the last, and then the node test decides.
TEST_F(BsimCircuitTest, Bsim3RingTakesNoMoreIterationsAPointThanNgspice) {
  REQUIRE_NGSPICE();
  const BsimLevelDecks& decks = kLevels[2];
  ASSERT_EQ(decks.level, kBsim3Level);
  const std::string ring = "ring\n" + RingOscillator(decks, 21);
  const auto [their_iterations, their_points] = NgspiceTransientIterations(
      ring + NgspiceCards(decks) + ".OPTIONS ACCT\n.TRAN 5P 8N 0 5P UIC\n.PRINT TRAN V(1)\n.END\n");
  ASSERT_GT(their_points, 1000);
  ASSERT_EQ(BuildText(ring + CardText(decks.cardFile) + ".END\n"), kOk) << LastMessageText();
  // From zero volts, as UIC runs it: no operating point first.
  inputs_.options = 0;
  inputs_.limits[kTransientTimeRange] = "8N";
  inputs_.limits[kTransientMaxStep] = "5P";
  TransientLoop loop;
  ASSERT_EQ(driver_->RunSetUpAnalysis(inputs_, results_, loop), kOk) << LastMessageText();
  const double points = static_cast<double>(loop.acceptedPoints);
  ASSERT_GT(points, 1000.0);
  const double ours = loop.totalIterations / points;
  const double theirs = static_cast<double>(their_iterations) / static_cast<double>(their_points);
  EXPECT_LE(ours, theirs * 1.01);
  EXPECT_GE(ours, 2.0);  // every point takes the predictor's solve and one more
  RecordProperty("iterations_per_point", StrSprintf("%.3f against ngspice's %.3f", ours, theirs));
}

TEST_F(BsimCircuitTest, BypassedBsim12DevicesStampWhatTheirEvaluationGives) {
  for (const BsimLevelDecks& decks : {kLevels[0], kLevels[1]}) {
    SCOPED_TRACE(decks.name);
    ASSERT_EQ(BuildText(StrSprintf("amplifier\nVDD vdd 0 DC %g\n", decks.vdd) + decks.amplifier +
                        CardText(decks.cardFile) + ".END\n"),
              kOk)
        << LastMessageText();
    ASSERT_EQ(RunOperatingPoint(), kOk) << LastMessageText();
    EngineState& state = *driver_->Engine();
    DeviceList& mosfets = TextRun().deviceLists[kMosfetList];
    auto* device = static_cast<MosfetDevice*>(mosfets.items.head);
    ASSERT_NE(device, nullptr);
    mosfets.flagB = 1;
    state.EngineInitMode = kLoadFloat;
    // Under a negative voltage tolerance no device is bypassed: the first load evaluates the
    // device at the solution's voltages, the second finds it settled, the third evaluates it again.
    const double vntol = state.vntol;
    state.vntol = -1.0;
    ASSERT_EQ(LoadAllDevices(state), kOk);
    state.vntol = vntol;
    device->powerDissipated = -1.0;
    ASSERT_EQ(LoadAllDevices(state), kOk);
    EXPECT_EQ(device->powerDissipated, -1.0);
    const std::vector<double> bypassed = state.rightHandSide;
    state.vntol = -1.0;
    ASSERT_EQ(LoadAllDevices(state), kOk);
    state.vntol = vntol;
    EXPECT_GT(device->powerDissipated, 0.0);
    ASSERT_EQ(bypassed.size(), state.rightHandSide.size());
    for (size_t i = 0; i < bypassed.size(); ++i) {
      EXPECT_NEAR(bypassed[i], state.rightHandSide[i], 1e-12 * std::fabs(state.rightHandSide[i]) + 1e-18) << i;
    }
  }
}

// A BSIM1 device whose model's DW leaves no width, and a BSIM2 device whose VGHIGH is not above
// its VGLOW, stop the run with their messages naming the part.
TEST_F(BsimCircuitTest, RefusedDevicesStopTheRunWithTheirMessages) {
  struct Case {
    const char* model;
    const char* text;
  };
  const Case cases[] = {
      {".MODEL QW NMOS (LEVEL=4 TOX=0.02 DW=3 VDD=5)", "The effective channel width is -1e-06. It must be positive."},
      {".MODEL QW NMOS (LEVEL=4 VDD=5)", "The oxide thickness TOX is 0. It must be positive."},
      {".MODEL QW NMOS (LEVEL=5 VGHIGH=0.1 VGLOW=0.2 VBB=-5)",
       "VGHIGH - VGLOW at the effective channel size is -0.1. VGHIGH must be above VGLOW."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ASSERT_EQ(BuildText(std::string("refused\nVD d 0 DC 1\nM1 d d 0 0 QW W=2U L=2U\n") + c.model + "\n.END\n"), kOk)
        << LastMessageText();
    EXPECT_NE(RunOperatingPoint(), kOk);
    EXPECT_NE(LastMessageText().find(c.text), std::string::npos) << LastMessageText();
  }
}

// A card that gives K1 without K2 runs with K2 = -0.0186 and leaves one warning per device in the
// run's model warning list, naming the model, however often the run updates its temperatures.
TEST_F(BsimCircuitTest, Bsim3K1WithoutK2IsOneWarningPerDevice) {
  const std::string deck =
      "k1 only\nVDD d 0 DC 1\nVG g 0 DC 1.2\nM1 d g 0 0 QK W=2U L=1U\nM2 d g 0 0 QK W=3U L=1U\n"
      ".MODEL QK NMOS (LEVEL=8 K1=0.6)\n.END\n";
  ASSERT_EQ(BuildText(deck), kOk) << LastMessageText();
  ASSERT_EQ(RunOperatingPoint(), kOk) << LastMessageText();
  ASSERT_EQ(RunTransient("1N", "0.1N"), kOk) << LastMessageText();
  std::vector<std::string> texts;
  for (const ModelWarning& w : ModelWarnings(CircuitDefinitions(circuit_))) texts.push_back(w.text);
  const std::string expected = "%Wk2 should be specified with k1 in model 'QK'.\n";
  EXPECT_EQ(std::count(texts.begin(), texts.end(), expected), 2);
}

// NQSMOD = 1 gives each device a charge node and 40 matrix elements. ngspice 39 takes its
// instance's drift time constant (tconst) with a stale factor in place of LeffCV squared, which
// leaves it about 1e-13 of the published value: its relaxation is the diffusion term alone, so the
// comparison sets ELM = 0 (no drift term in either program). The ring oscillator of
// non-quasi-static devices then keeps ngspice's period within 1 % (about 13 % shorter than the
// quasi-static ring's), and the amplifier's gain follows ngspice's up to 10 GHz. With the
// published drift term (ELM = 5) the channel relaxes faster, between the two.
TEST_F(BsimCircuitTest, Bsim3NonQuasiStaticChargeFollowsNgspice) {
  const BsimLevelDecks& decks = kLevels[2];
  const std::string quasi_static_cards = CardText(decks.cardFile);
  const std::string cards = ReplaceAll(quasi_static_cards, "version=3.2", "version=3.2 nqsmod=1 elm=0");
  const std::string drift_cards = ReplaceAll(quasi_static_cards, "version=3.2", "version=3.2 nqsmod=1");
  const std::string ring = "ring\n" + RingOscillator(decks, 5);
  const double level = decks.vdd / 2.0;
  auto period_of = [&](const std::string& card_text) {
    if (BuildText(ring + card_text + ".END\n") != kOk) return 0.0;
    if (RunTransient(decks.ringStop, decks.ringStep) != kOk) return 0.0;
    return PeriodAfterStartUp(RisingCrossings(NodeWaveform("1"), level));
  };
  ASSERT_EQ(BuildText(ring + cards + ".END\n"), kOk) << LastMessageText();
  int charge_nodes = 0;
  for (DeviceRecord* node = TextRun().deviceLists[kMosfetList].items.head; node != nullptr; node = node->next) {
    const auto* d = static_cast<const MosfetDevice*>(node);
    ASSERT_NE(d->bsim3, nullptr);
    if (d->bsim3->nqsNode > 0) ++charge_nodes;
  }
  EXPECT_EQ(charge_nodes, 10);
  const double period = period_of(cards);
  const double drift_period = period_of(drift_cards);
  const double quasi_static_period = period_of(quasi_static_cards);
  EXPECT_GT(drift_period, 1.02 * period);
  EXPECT_LT(drift_period, 0.98 * quasi_static_period);
  REQUIRE_NGSPICE();
  const auto reference = NgspicePrintedRows(ring + cards + StrSprintf(".TRAN %s %s\n.PRINT TRAN V(1)\n.END\n",
                                                                      decks.ringStep, decks.ringStop));
  ASSERT_GT(reference.size(), 100u);
  const double expected = PeriodAfterStartUp(RisingCrossings(reference, level));
  ASSERT_GT(expected, 0.0);
  EXPECT_NEAR(period, expected, 0.01 * expected);
  EXPECT_GT(quasi_static_period, 1.1 * expected);
  RecordProperty("period_ns", StrSprintf("%.4f against ngspice's %.4f", period * 1e9, expected * 1e9));

  const std::string amplifier = StrSprintf("amplifier\nVDD vdd 0 DC %g\n", decks.vdd) + decks.amplifier;
  const auto gain = NgspicePrintedColumns(amplifier + cards + ".AC DEC 1 1K 10G\n.PRINT AC VM(d)\n.END\n");
  ASSERT_EQ(gain.size(), 8u);
  ASSERT_EQ(BuildAc(amplifier + cards + ".END\n"), kOk) << LastMessageText();
  std::vector<double> frequencies;
  for (const auto& row : gain) frequencies.push_back(row[0]);
  RecordingRunResults results;
  ASSERT_EQ(RunAcAt(frequencies, results), kOk) << LastMessageText();
  const std::vector<std::complex<double>> out = Phasors(results, "d");
  ASSERT_EQ(out.size(), gain.size());
  for (size_t i = 0; i < gain.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "f=" << gain[i][0]);
    EXPECT_NEAR(std::abs(out[i]), gain[i][1], 1e-3 * gain[i][1] + 1e-6);
  }
}

}  // namespace

// Behavioural sources built from text circuits: function sources (B lines, E and G with VALUE),
// table sources, Laplace and frequency-table sources; operating points, transients and AC
// responses against ngspice on the circuits of examples/, and the errors of their texts.
#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text_format.h"
#include "engine/analysis_runs.h"
#include "engine/device_list_table.h"
#include "engine/simulation_options.h"
#include "models/function_source.h"
#include "models/inductor.h"
#include "models/table_source.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

using BehaviouralPhasor = std::complex<double>;

class BehaviouralSourcesTest : public TextCircuitTest {
 protected:
  void TearDown() override {
    SetRunningAnalysis(run_, -1, -1.0);
    TextCircuitTest::TearDown();
  }
  int RunAcList(const std::vector<double>& frequencies) {
    std::string list;
    for (const double f : frequencies) list += (list.empty() ? "" : ",") + StrSprintf("%.17g", f);
    inputs_.options = kAcStepList | kLimitsOperatingPoint;
    inputs_.limits[kAcFrequencyRange] = list;
    return driver_->RunSetUpAnalysis(inputs_, results_);
  }
  std::vector<BehaviouralPhasor> NodePhasors(const std::string& name) const {
    std::vector<BehaviouralPhasor> out;
    const int net = NetOf(name);
    for (const std::vector<double>& values : results_.Runs().back().values) {
      const size_t at = 2 * static_cast<size_t>(net - 1);
      out.emplace_back(values[at], values[at + 1]);
    }
    return out;
  }
  std::string MessageSince(size_t first) const {
    return sink_.Messages().size() > first ? sink_.Messages()[first].text : std::string();
  }
  // The element lines of an example deck (between its title and its first dot command).
  static std::string Elements(const std::string& deck) {
    std::string elements = deck.substr(deck.find('\n') + 1);
    return elements.substr(0, elements.find("\n.") + 1);
  }
  // .AC lines are passed over like the other analysis statements.
  ScopedOverride<DotCommandDispatch> ac_commands_{
      DotCommandDispatcher(), [](NetlistBuildState& build, Circuit& circuit, const std::string& line) {
        return StartsWithDotKeyword(line, ".AC") ? 0 : ReadModelAndSkipAnalysisStatements(build, circuit, line);
      }};
};

TEST_F(BehaviouralSourcesTest, OperatingPointOfMultipliersAndTablesMatchesNgspice) {
  const std::string deck = ExampleText("behavioural_sources.ckt");
  ASSERT_FALSE(deck.empty());
  ASSERT_EQ(BuildText(deck), 0) << LastMessageText();
  TextRun().options.RELTOL = 1e-9;
  ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
  EXPECT_NEAR(NodeVoltage("3"), -3.0, 1e-9);
  EXPECT_NEAR(NodeVoltage("4"), -2.75, 1e-9);
  EXPECT_NEAR(NodeVoltage("5"), 2.25, 1e-9);
  const std::vector<std::string> nodes = {"3", "4", "5", "7", "8"};
  std::vector<std::string> names;
  for (const std::string& n : nodes) names.push_back("v(" + n + ")");
  const auto reference = NgspiceOperatingPoint(Elements(deck), names, 27.0);
  if (!reference) {
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
    GTEST_SKIP() << "ngspice is not installed";
  }
  for (const std::string& n : nodes) {
    const double want = reference->at("v(" + n + ")");
    EXPECT_NEAR(NodeVoltage(n), want, 1e-6 * std::fabs(want) + 1e-9) << n;
  }
}

// ngspice's value at t, linearly interpolated between its printed rows.
double ValueAtTime(const std::vector<std::pair<double, double>>& rows, double t) {
  for (size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].first >= t) {
      const auto& [t0, v0] = rows[i - 1];
      const auto& [t1, v1] = rows[i];
      return t1 == t0 ? v1 : v0 + (v1 - v0) * (t - t0) / (t1 - t0);
    }
  }
  return rows.back().second;
}

// The deck with one line replaced (a line starting with `prefix`), its analysis and print
// statements replaced by the given ones, and tight tolerances.
std::string NgspiceDeck(const std::string& deck, const std::string& prefix, const std::string& replacement,
                        const std::string& analysis) {
  std::istringstream in(deck);
  std::string out;
  std::string line;
  while (std::getline(in, line)) {
    if (!prefix.empty() && line.rfind(prefix, 0) == 0) line = replacement;
    if (line.rfind(".TRAN", 0) == 0 || line.rfind(".AC", 0) == 0 || line.rfind(".PRINT", 0) == 0 ||
        line.rfind(".END", 0) == 0 || line.rfind(".OP", 0) == 0) {
      continue;
    }
    out += line + "\n";
  }
  return out + ".options reltol=1e-6 abstol=1e-15 vntol=1e-9\n" + analysis + ".end\n";
}

TEST_F(BehaviouralSourcesTest, AFunctionSourceOscillatorFollowsNgspiceWithinAPercent) {
  const std::string deck = ExampleText("behavioural_vco.ckt");
  ASSERT_FALSE(deck.empty());
  ASSERT_EQ(BuildText(deck), 0) << LastMessageText();
  TextRun().options.RELTOL = 1e-6;
  ASSERT_EQ(RunTransient("2m", "2u"), 0) << LastMessageText();
  NGSPICE_ROWS(reference, NgspiceDeck(deck, "", "", ".tran 1u 2m 0 1u\n.print tran v(2)\n"));
  const auto ours = NodeWaveform("2");
  ASSERT_GT(ours.size(), 100u);
  for (const auto& [t, v] : ours) EXPECT_NEAR(v, ValueAtTime(reference, t), 0.02) << t;
  // 1.5 kHz: a whole period ends at 667 microseconds.
  EXPECT_NEAR(ValueAtTime(ours, 1.0 / 1500.0), 0.0, 0.02);
}

TEST_F(BehaviouralSourcesTest, ALaplaceLowPassStepResponseFollowsNgspiceTransferBlock) {
  const std::string deck = ExampleText("laplace_lowpass.ckt");
  ASSERT_FALSE(deck.empty());
  ASSERT_EQ(BuildText(deck), 0) << LastMessageText();
  ASSERT_EQ(RunTransient("5m", "1u"), 0) << LastMessageText();
  // ngspice's transfer-function block with the same denominator.
  const std::string block =
      "A1 1 2 filt\n.model filt s_xfer(num_coeff=[1.0] den_coeff=[2.533030e-8 1.591549e-4 1.0] "
      "int_ic=[0.0 0.0])";
  NGSPICE_ROWS(reference, NgspiceDeck(deck, "E1 ", block, ".tran 5u 5m 0 5u\n.print tran v(2)\n"));
  const auto ours = NodeWaveform("2");
  ASSERT_GT(ours.size(), 50u);
  for (const auto& [t, v] : ours) EXPECT_NEAR(v, ValueAtTime(reference, t), 0.01) << t;
  // The operating point: a gain of 1 at zero frequency with 0 V in.
  EXPECT_NEAR(ours.front().second, 0.0, 1e-9);
}

double DecibelsOf(BehaviouralPhasor v) { return 20.0 * std::log10(std::abs(v)); }

TEST_F(BehaviouralSourcesTest, ALaplaceLowPassInAcFollowsNgspiceWithinATenthOfADecibel) {
  const std::string deck = ExampleText("laplace_lowpass.ckt");
  const std::string block =
      "A1 1 2 filt\n.model filt s_xfer(num_coeff=[1.0] den_coeff=[2.533030e-8 1.591549e-4 1.0] "
      "int_ic=[0.0 0.0])";
  const auto reference =
      NgspicePrintedColumns(NgspiceDeck(deck, "E1 ", block, ".ac dec 10 10 100k\n.print ac vdb(2) vp(2)\n"));
  if (reference.empty()) {
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
    GTEST_SKIP() << "ngspice not available";
  }
  std::vector<double> frequencies;
  for (const std::vector<double>& row : reference) frequencies.push_back(row[0]);
  ASSERT_EQ(BuildAc(deck), 0) << LastMessageText();
  ASSERT_EQ(RunAcList(frequencies), 0) << LastMessageText();
  const std::vector<BehaviouralPhasor> v = NodePhasors("2");
  ASSERT_EQ(v.size(), reference.size());
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_NEAR(DecibelsOf(v[i]), reference[i][1], 0.1) << frequencies[i];
    EXPECT_NEAR(std::remainder(std::arg(v[i]) - reference[i][2], 2 * std::numbers::pi), 0.0, 0.01) << frequencies[i];
  }
}

// The table's rows in decibels and degrees, interpolated in log frequency between rows.
TEST_F(BehaviouralSourcesTest, AFrequencyTableInAcTakesItsRowsAndInterpolatesBetweenThem) {
  ASSERT_EQ(BuildAc(ExampleText("freq_table_ac.ckt")), 0) << LastMessageText();
  const double middle = std::sqrt(1e3 * 1e4);
  ASSERT_EQ(RunAcList({10.0, 1e3, middle, 1e4, 1e5}), 0) << LastMessageText();
  const std::vector<BehaviouralPhasor> v = NodePhasors("2");
  ASSERT_EQ(v.size(), 5u);
  const double want_db[] = {0.0, -3.0, -11.5, -20.0, -40.0};
  const double want_degrees[] = {0.0, -45.0, -67.5, -90.0, -90.0};
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_NEAR(DecibelsOf(v[i]), want_db[i], 1e-9) << i;
    EXPECT_NEAR(std::arg(v[i]) * 180.0 / std::numbers::pi, want_degrees[i], 1e-9) << i;
  }
}

TEST_F(BehaviouralSourcesTest, AValueExpressionReadsTheSolution) {
  // R2 is 1K times (1 + V(1)): 2K with 1 V at node 1, so node 2 sits at two thirds.
  ASSERT_EQ(BuildText("expr\nV1 1 0 DC 1\nR1 1 2 1K\nR2 2 0 {1K*(1+V(1))}\n.END\n"), 0) << LastMessageText();
  ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
  EXPECT_NEAR(NodeVoltage("2"), 2.0 / 3.0, 1e-6);
}

TEST_F(BehaviouralSourcesTest, TablesHoldTheirEndValuesBeyondTheirEnds) {
  ASSERT_EQ(BuildText("ends\nV1 1 0 DC 3\nR1 1 0 1K\nE1 2 0 TABLE {V(1)} = (0,0) (1,{2*1})\nR2 2 0 1K\n.END\n"), 0)
      << LastMessageText();
  ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
  EXPECT_NEAR(NodeVoltage("2"), 2.0, 1e-6);
  const auto* table = static_cast<const TableSource*>(TextRun().deviceLists[kTableSourceList].items.head);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->xs, (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(table->ys, (std::vector<double>{0, 0, 2, 2}));
}

TEST_F(BehaviouralSourcesTest, BadTextsAreReportedNamingThePart) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"G1 2 0 TABLE {V(1)} = (0,0) (1,1", "Missing ')' in table source."},
      {"G1 2 0 TABLE {V(1)} = (0,0) 1,1)", "Extra ')' in table source."},
      {"G1 2 0 TABLE {V(1)} = (0,0) (1,2*3)", "must be enclosed in braces"},
      {"G1 2 0 TABLE {V(1)} = (0,0) (1)", "Syntax in table source."},
      {"E1 2 0 LAPLACE {V(1)} = {V(1)*S}", "Can't mix S with other variables"},
      {"E1 2 0 LAPLACE {V(1)} = {2}", "require the variable S"},
      {"E1 2 0 FREQ {V(1)} MAG DB = (0,0,0) (1K,1,0)", "Only one of the magnitude keywords"},
      {"E1 2 0 FREQ {V(1)} R_I DEG = (0,0,0) (1K,1,0)", "Can't mix R_I with other keywords."},
      {"B1 2 0 V = V(NOPE)*2", "NOPE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const size_t first = sink_.Messages().size();
    EXPECT_NE(BuildText(std::string("Errors\nV1 1 0 DC 1\nR1 1 0 1K\nR2 2 0 1K\n") + c.line + "\n.END\n"), 0);
    EXPECT_NE(MessageSince(first).find(c.message), std::string::npos) << MessageSince(first);
  }
}

// A K part's coupling factor that is no constant is compiled like a part value and evaluated at
// every load: one that reads a node but always comes to 0.99 gives the constant's waveform.
TEST_F(BehaviouralSourcesTest, ACouplingFactorGivenAsAnExpressionIsEvaluatedAtEveryLoad) {
  std::vector<std::vector<std::pair<double, double>>> secondaries;
  for (const char* coupling : {"0.99", "{0.99+0*V(3)}"}) {
    SCOPED_TRACE(coupling);
    const std::string deck = std::string("coupled\nV1 1 0 SIN(0 1 1K)\nRS 1 2 1\nL1 2 0 10M\nL2 3 0 40M\n") +
                             "RL 3 0 1MEG\nK1 L1 L2 " + coupling + "\n.END\n";
    ASSERT_EQ(BuildText(deck), 0) << LastMessageText();
    const auto* m = static_cast<const MutualInductance*>(TextRun().deviceLists[kInductorCouplingList].items.head);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->factorExpression != nullptr, coupling[0] == '{');
    ASSERT_EQ(RunTransient("2m", "2u"), 0) << LastMessageText();
    secondaries.push_back(NodeWaveform("3"));
  }
  ASSERT_EQ(secondaries[0].size(), secondaries[1].size());
  for (size_t i = 0; i < secondaries[0].size(); ++i) {
    EXPECT_NEAR(secondaries[1][i].second, secondaries[0][i].second, 1e-9) << secondaries[0][i].first;
  }
}

}  // namespace

// A load pass reads the floating-point status once for all its function sources; when it shows
// a fault, the sources are evaluated again one by one, so the message still names the first
// source that faults, with its own fault, whatever the sources after it raise.
TEST_F(BehaviouralSourcesTest, AFaultOfAFunctionSourceNamesThatSourceAndItsFault) {
  struct Case {
    const char* second;
    const char* third;
    const char* part;
    const char* fault;
  };
  const Case cases[] = {
      {"V = (V(1)+1)*1E200*1E200", "V = V(1)", "B2", "Floating point 'overflow'."},
      {"V = (V(1)+1)*1E-200*1E-200", "V = V(1)", "B2", "Floating point 'underflow'."},
      // The third's overflow would win over the second's underflow in a status read for both.
      {"V = (V(1)+1)*1E-200*1E-200", "V = (V(1)+1)*1E200*1E200", "B2", "Floating point 'underflow'."},
      {"V = V(1)", "V = (V(1)+1)*1E200*1E200", "B3", "Floating point 'overflow'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.second) + " then " + c.third);
    const std::string deck = std::string("Faults\nV1 1 0 DC 1\nR1 1 0 1K\nB1 2 0 V = 2*V(1)\nR2 2 0 1K\nB2 3 0 ") +
                             c.second + "\nR3 3 0 1K\nB3 4 0 " + c.third + "\nR4 4 0 1K\n.END\n";
    const size_t first = sink_.Messages().size();
    ASSERT_EQ(BuildText(deck), 0) << LastMessageText();
    EXPECT_NE(RunOperatingPoint(), 0);
    ASSERT_EQ(sink_.Messages().size(), first + 1);
    EXPECT_EQ(sink_.Messages()[first].text, std::string(c.fault) + "\nPart:\t" + c.part);
  }
}

// A function source reads TIME as the time of the point being solved: each recorded point of a
// ramp in time holds the ramp's value at its own time, whatever the step.
TEST_F(BehaviouralSourcesTest, AFunctionSourceReadsTheTimeOfThePointBeingSolved) {
  for (const char* max_step : {"2n", "0.5n"}) {
    SCOPED_TRACE(max_step);
    ASSERT_EQ(BuildText("Ramp\nB1 1 0 V=TIME*1MEG\nR1 1 0 1K\n.END\n"), 0) << LastMessageText();
    ASSERT_EQ(RunTransient("2n", max_step), 0) << LastMessageText();
    const std::vector<std::pair<double, double>> points = NodeWaveform("1");
    ASSERT_GE(points.size(), 2U);
    EXPECT_NEAR(points.back().first, 2e-9, 1e-15);
    for (const auto& [t, v] : points) EXPECT_NEAR(v, t * 1e6, 1e-9) << "at " << t;
  }
}

// A behavioural voltage source across an independent one closes a loop of voltage-defined
// branches: the build names it, before any matrix is made.
TEST_F(BehaviouralSourcesTest, ABehaviouralVoltageSourceAcrossASourceIsAVoltageLoop) {
  const char* const lines[] = {
      "E1 1 0 VALUE={2}",
      "B1 1 0 V=2",
      "E1 1 0 TABLE {V(2)} = (0,0) (1,2)",
      "E1 1 0 LAPLACE {V(2)} = {1/(1+S)}",
      "E1 1 0 FREQ {V(2)} = (10,0,0) (1K,-3,-45)",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const size_t first = sink_.Messages().size();
    EXPECT_NE(BuildText(std::string("Loop\nV1 1 0 DC 1\n") + line + "\nV2 2 0 DC 1\nR1 1 0 1K\nR2 2 0 1K\n.END\n"),
              0);
    EXPECT_NE(MessageSince(first).find("Inductor/voltage source loop found."), std::string::npos)
        << MessageSince(first);
  }
  // The same sources in series with it make no loop.
  const size_t first = sink_.Messages().size();
  EXPECT_EQ(BuildText("No loop\nV1 1 3 DC 1\nE1 3 0 VALUE={2}\nR1 1 0 1K\n.END\n"), 0) << MessageSince(first);
}

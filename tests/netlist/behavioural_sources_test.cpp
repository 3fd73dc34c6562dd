// Behavioural sources built from text circuits: function sources (B lines, E and G with VALUE),
// table sources, Laplace and frequency-table sources; operating points, transients and AC
// responses against ngspice on the circuits of examples/, and the errors of their texts.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/device_list_table.h"
#include "engine/simulation_options.h"
#include "models/function_source.h"
#include "models/table_source.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

class BehaviouralSourcesTest : public TextCircuitTest {
 protected:
  std::string MessageSince(size_t first) const {
    return sink_.Messages().size() > first ? sink_.Messages()[first].text : std::string();
  }
  // The element lines of an example deck (between its title and its first dot command).
  static std::string Elements(const std::string& deck) {
    std::string elements = deck.substr(deck.find('\n') + 1);
    return elements.substr(0, elements.find("\n.") + 1);
  }
  // .AC lines are passed over like the other analysis statements.
  ScopedOverride<std::function<int(Circuit&, const std::string&)>> ac_commands_{
      DotCommandDispatcher(), [](Circuit& circuit, const std::string& line) {
        return StartsWithDotKeyword(line, ".AC") ? 0 : ReadModelAndSkipAnalysisStatements(circuit, line);
      }};
};

TEST_F(BehaviouralSourcesTest, OperatingPointOfMultipliersAndTablesMatchesNgspice) {
  const std::string deck = ExampleText("behavioural_sources.ckt");
  ASSERT_FALSE(deck.empty());
  ASSERT_EQ(BuildText(deck), 0) << LastMessageText();
  RunOptions().RELTOL = 1e-9;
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
  RunOptions().RELTOL = 1e-6;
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

}  // namespace

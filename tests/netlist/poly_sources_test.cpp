// The SPICE controlled sources read as polynomial sources: what the value texts become, their
// errors, operating points and a transient run against hand-computed values, and a circuit of
// one- to three-dimensional sources against ngspice.
#include "netlist/poly_sources.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/device_list_table.h"
#include "engine/simulation_options.h"
#include "models/poly_source.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

class PolySourcesTest : public TextCircuitTest {
 protected:
  // Walks the run's linked list in order, which the tests rely on to match sources to the lines of
  // their text. The cast holds only while this list contains nothing but PolySource records, and
  // the pointers still belong to the run.
  std::vector<const PolySource*> Sources() const {
    std::vector<const PolySource*> sources;
    for (const DeviceRecord* d = TextRun().deviceLists[kPolynomialSourceList].items.head; d != nullptr; d = d->next) {
      sources.push_back(static_cast<const PolySource*>(d));
    }
    return sources;
  }
  // Returns just the first message added after the caller noted the count, or an empty string when
  // none came, so a missing message fails the text comparison instead of reading past the end.
  std::string MessageSince(size_t first) const {
    return sink_.Messages().size() > first ? sink_.Messages()[first].text : std::string();
  }
};

TEST_F(PolySourcesTest, ValueTextsBecomeInputsAndCoefficients) {
  ASSERT_EQ(BuildText("Forms\nV2 2 0 DC 1\nV3 3 0 DC 1\nV4 4 0 DC 1\nVSENSE 5 0 DC 0\nR5 5 0 1K\n"
                      "E1 1 0 2 0 10\nR1 1 0 1K\n"
                      "G1 6 0 POLY(2) 3 0 4 0 0 1 1\nR6 6 0 1K\n"
                      "F1 7 0 VSENSE 5\nR7 7 0 1K\n"
                      "H1 8 0 POLY(1) VSENSE 0 {2*3} 1\nR8 8 0 1K\n.END\n"),
            0)
      << LastMessageText();
  const std::vector<const PolySource*> s = Sources();
  ASSERT_EQ(s.size(), 4u);
  // A plain gain: one input, the coefficient as the linear term.
  EXPECT_EQ(s[0]->polyKind, kPolyKindE);
  // Inputs and coefficients are counted from 1, so index 0 is not looked at here.
  EXPECT_EQ(s[0]->inputCount, 1);
  EXPECT_EQ(s[0]->inputs[1].ctrlPlus, NetOf("2"));
  EXPECT_EQ(s[0]->inputs[1].ctrlMinus, 0);
  // The text gives one number, 10, but two coefficients result: a constant of 0 in coefs[1] and
  // the gain in coefs[2].
  EXPECT_EQ(s[0]->coefCount, 2);
  EXPECT_EQ(s[0]->coefs[2], 10.0);
  EXPECT_EQ(s[0]->coefs[1], 0.0);
  // Two node pairs, three coefficients in the order written.
  EXPECT_EQ(s[1]->polyKind, kPolyKindG);
  EXPECT_EQ(s[1]->inputCount, 2);
  EXPECT_EQ(s[1]->inputs[2].ctrlPlus, NetOf("4"));
  EXPECT_EQ(s[1]->coefCount, 3);
  EXPECT_EQ((std::vector<double>(s[1]->coefs.begin() + 1, s[1]->coefs.begin() + 4)), (std::vector<double>{0, 1, 1}));
  // Current-controlled: bound to the voltage source's branch row once the rows are numbered.
  EXPECT_EQ(s[2]->polyKind, kPolyKindF);
  // Node 8 is the last new node in the text, so a row beyond it cannot be one of the nodes.
  EXPECT_GT(s[2]->inputs[1].ctrlPlus, NetOf("8"));
  EXPECT_EQ(s[2]->coefs[2], 5.0);
  // F1 and H1 both name VSENSE, so they have to read the same row.
  EXPECT_EQ(s[3]->inputs[1].ctrlPlus, s[2]->inputs[1].ctrlPlus);
  // A braced coefficient is evaluated.
  EXPECT_EQ(s[3]->coefs[2], 6.0);
  EXPECT_EQ(s[3]->coefs[3], 1.0);
}

TEST_F(PolySourcesTest, BadTextsAreReportedNamingThePart) {
  struct Case {
    const char* line;
    const char* message;
  };
  // The text around each line really has node 2, R1, VSENSE and ICUR. R1 and ICUR are therefore
  // refused for their kind, while VNONE is refused because no such source exists. The POLY(2)
  // lines supply one node pair or one label where two are needed.
  const Case cases[] = {
      {"E1 1 0 POLY(0) 2 0 1", "Too many dimensions in source."},
      {"E1 1 0 POLY(100) 2 0 1", "Too many dimensions in source."},
      {"E1 1 0 2 NOPE 1", "Bad controlling node 'NOPE' in source."},
      {"E1 1 0 NOPE 2 1", "Bad controlling node 'NOPE' in source."},
      {"G1 1 0 POLY(2) 2 0", "Missing controlling node in source."},
      {"F1 1 0 POLY(2) VSENSE", "Bad label or too few labels in source."},
      {"F1 1 0 R1 2", "Bad label or too few labels in source."},
      // Only a voltage source carries a current a source can read.
      {"F1 1 0 ICUR 2", "Bad label or too few labels in source."},
      {"H1 1 0 VNONE 2", "Can't find the source 'VNONE'."},
      {"E1 1 0 2 0 2*3", "require curly brackets"},
      {"E1 1 0 2 0 1 IC=1", "Extra text 'IC=1' found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Messages pile up over the cases, so the count is taken again before each build.
    const size_t first = sink_.Messages().size();
    EXPECT_NE(BuildText(std::string("Errors\nV2 2 0 DC 1\nR1 1 0 1K\nVSENSE 3 0 DC 0\nICUR 3 0 DC 1M\n") + c.line + "\n.END\n"),
              0);
    EXPECT_NE(MessageSince(first).find(c.message), std::string::npos) << MessageSince(first);
  }
}

// The nodes of examples/poly_sources.ckt, with their values computed by hand.
struct NodeValue {
  const char* node;
  double volts;
};
// The list serves both the hand check and the names asked of ngspice. For node 9 the current is in
// amperes, so 3.5 mA gives 1 + 3.5 + 12.25 = 16.75.
constexpr NodeValue kPolyNodes[] = {
    {"4", 7.0},     // 1 + 2*2 + 0.5*2^2
    {"5", 6.0},     // 1m * 2 * 3 into 1K
    {"6", 2.75},    // 2 + 3 - 1.5 + 2*(-1.5) + 1.5^2
    {"8", 10.5},    // 3 * 3.5 mA into 1K
    {"9", 16.75},   // 1 + 1000 * 3.5m + 1e6 * (3.5m)^2
};

TEST_F(PolySourcesTest, OperatingPointsOfOneToThreeDimensionsMatchHandValuesAndNgspice) {
  const std::string deck = ExampleText("poly_sources.ckt");
  ASSERT_FALSE(deck.empty());
  ASSERT_EQ(BuildText(deck), 0) << LastMessageText();
  ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
  // Done before ngspice is tried, so the hand values are still checked on a machine without it.
  for (const NodeValue& value : kPolyNodes) EXPECT_NEAR(NodeVoltage(value.node), value.volts, 1e-6) << value.node;

  // Drops the title line and then everything from .OP on, leaving only the element lines to pass
  // on.
  std::string elements = deck.substr(deck.find('\n') + 1);
  elements = elements.substr(0, elements.find(".OP"));
  std::vector<std::string> names;
  for (const NodeValue& value : kPolyNodes) names.push_back(std::string("v(") + value.node + ")");
  const auto reference = NgspiceOperatingPoint(elements, names, 27.0);
  if (!reference) {
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
    GTEST_SKIP() << "ngspice is not installed";
  }
  for (const NodeValue& value : kPolyNodes) {
    const std::string name = std::string("v(") + value.node + ")";
    // The tolerance is relative with a small absolute floor; at 16.75 V it allows about 17
    // microvolts.
    EXPECT_NEAR(NodeVoltage(value.node), reference->at(name), 1e-6 * std::fabs(reference->at(name)) + 1e-9) << name;
  }
}

TEST_F(PolySourcesTest, ATransientRunFollowsTheSquareOfASineAtEveryPoint) {
  // E1 gives 0.5 + v^2. G1's fifth coefficient belongs to the product of its two inputs, so 1M
  // times v times (0.5 + v^2) flows into 1K at node 3. Its nodes are written 0 3 so that this
  // voltage comes out positive.
  ASSERT_EQ(BuildText("Square\nV1 1 0 SIN(0 2 1K)\nR1 1 0 1K\nE1 2 0 POLY(1) 1 0 0.5 0 1\nR2 2 0 1K\n"
                      "G1 0 3 POLY(2) 1 0 2 0 0 0 0 0 1M\nR3 3 0 1K\n.END\n"),
            0)
      << LastMessageText();
  // Tight tolerances: a converged point then lies within a few microvolts of the polynomial.
  TextRun().options.RELTOL = 1e-7;
  ASSERT_EQ(RunTransient("2m", "10u"), 0) << LastMessageText();
  const auto in = NodeWaveform("1");
  const auto square = NodeWaveform("2");
  const auto product = NodeWaveform("3");
  // Keeps the loop from passing on an empty or very short waveform. The loop uses one index for
  // all three waveforms, so they must share their time points.
  ASSERT_GT(in.size(), 100u);
  double largest = 0.0;
  for (size_t i = 0; i < in.size(); ++i) {
    const double v = in[i].second;
    EXPECT_NEAR(v, 2.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * in[i].first), 1e-6);
    EXPECT_NEAR(square[i].second, 0.5 + v * v, 1e-5) << "t=" << in[i].first;
    EXPECT_NEAR(product[i].second, v * (0.5 + v * v), 1e-5) << "t=" << in[i].first;
    largest = std::max(largest, square[i].second);
  }
  // The peak is 0.5 + 2^2 = 4.5. The margin is wide because no time point has to fall exactly on
  // the crest of the sine.
  EXPECT_NEAR(largest, 4.5, 0.05);
}

// Each body squares its own A, so the chain gives 3, then 9, then 81. If both copies read the same
// node, the second could not reach 81.
TEST_F(PolySourcesTest, ControllingNodesOfASubcircuitBodyAreItsOwn) {
  ASSERT_EQ(BuildText("Scoped\nV1 1 0 DC 3\nX1 1 2 SQ\nX2 2 3 SQ\n"
                      ".SUBCKT SQ A B\nE1 B 0 POLY(1) A 0 0 0 1\nRB B 0 1K\n.ENDS\n.END\n"),
            0)
      << LastMessageText();
  ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
  EXPECT_NEAR(NodeVoltage("2"), 9.0, 1e-6);
  EXPECT_NEAR(NodeVoltage("3"), 81.0, 1e-6);
  // A node of the circuit is not one of the body's.
  const size_t first = sink_.Messages().size();
  // TOP is a real node outside the body, so the failure comes from the scope and not from a name
  // that exists nowhere.
  EXPECT_NE(BuildText("Scoped\nV1 TOP 0 DC 3\nX1 TOP 2 SQ\n"
                      ".SUBCKT SQ A B\nE1 B 0 POLY(1) TOP 0 0 0 1\nRB B 0 1K\n.ENDS\n.END\n"),
            0);
  EXPECT_NE(MessageSince(first).find("Bad controlling node 'TOP' in source."), std::string::npos)
      << MessageSince(first);
}

}  // namespace

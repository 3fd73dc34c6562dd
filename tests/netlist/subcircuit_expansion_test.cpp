// Subcircuit calls of text circuits: nested calls with parameters expand into scoped part and
// node names, the calls' errors, a refused recursive call, and a ring oscillator written with a
// subcircuit against its flat twin and ngspice.
#include "netlist/subcircuit_expansion.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "engine/simulation_options.h"
#include "netlist/defines.h"
#include "netlist/dot_commands.h"
#include "netlist/model_statement_scan.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace {

// The program's dispatcher for the statements that define things (.MODEL, .PARAM in any scope);
// the analysis statements are passed over, as the fixture's runs set their own limits.
int DispatchDefiningStatementsSubcircuitExpansion(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  for (const char* skipped : {".TRAN", ".OP", ".PRINT", ".PLOT", ".END", ".OPTIONS", ".PROBE", ".TEMP"}) {
    if (StartsWithDotKeyword(line, skipped)) return 0;
  }
  return DispatchDotCommand(build, circuit, line);
}

class SubcircuitExpansionTest : public TextCircuitTest {
 protected:
  std::string QualifiedNameOf(const SchematicItem& part) {
    return GetPartQualifiedName(CircuitDefinitions(circuit_), part);
  }
  const SchematicItem* PartNamed(const std::string& qualified) {
    for (const SchematicItem* part : TextParts()) {
      if (QualifiedNameOf(*part) == qualified) return part;
    }
    return nullptr;
  }
  std::vector<std::string> QualifiedNames() {
    std::vector<std::string> names;
    for (const SchematicItem* part : TextParts()) names.push_back(QualifiedNameOf(*part));
    return names;
  }

  ScopedOverride<DotCommandDispatch> defining_{DotCommandDispatcher(),
                                                                              &DispatchDefiningStatementsSubcircuitExpansion};
  // A call that the circuit does not define searches the libraries, whose indexes go here.
  TemporaryFolder cacheFolder_;
  ScopedEnvironment cache_{"QUANTEREL_CACHE_DIR", cacheFolder_.Path("cache")};
};

// A divider whose lower half is a nested subcircuit: X1 passes R=2K (the default is 1K) and the
// body passes RH={R/2} on to its own call.
constexpr const char* kNestedDivider =
    "Nested divider\n"
    "V1 1 0 DC 10\n"
    "X1 1 2 DIV PARAMS: R=2K\n"
    "RL 2 0 1K\n"
    "X3 1 3 DIV\n"
    "RL3 3 0 1K\n"
    ".SUBCKT DIV A B PARAMS: R=1K\n"
    "R1 A M {R}\n"
    "X2 M B HALF PARAMS: RH={R/2}\n"
    ".SUBCKT HALF P Q PARAMS: RH=5\n"
    "RH1 P Q {RH}\n"
    ".ENDS\n"
    ".ENDS DIV\n"
    ".END\n";

TEST_F(SubcircuitExpansionTest, NestedCallsWithParametersExpandToScopedPartsAndNodes) {
  ASSERT_EQ(BuildText(kNestedDivider), 0) << FirstMessage();
  const std::vector<std::string> names = QualifiedNames();
  for (const char* expected : {"X1", "X1.R1", "X1.X2", "X1.X2.RH1", "X3.R1", "X3.X2.RH1"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  }
  // The body's own node M is one node per instance; the subcircuit's pins are the caller's.
  ASSERT_GT(NetOf("X1.M"), 0);
  ASSERT_GT(NetOf("X3.M"), 0);
  EXPECT_NE(NetOf("X1.M"), NetOf("X3.M"));
  const SchematicItem* r1 = PartNamed("X1.R1");
  const SchematicItem* rh1 = PartNamed("X1.X2.RH1");
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(rh1, nullptr);
  EXPECT_EQ(r1->pinNodes[0], NetOf("1"));
  EXPECT_EQ(r1->pinNodes[1], NetOf("X1.M"));
  EXPECT_EQ(rh1->pinNodes[0], NetOf("X1.M"));
  EXPECT_EQ(rh1->pinNodes[1], NetOf("2"));

  // X1: 2K + 1K over the 1K load; X3 with the default: 1K + 500 over 1K.
  ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
  EXPECT_NEAR(NodeVoltage("2"), 2.5, 1e-6);
  EXPECT_NEAR(NodeVoltage("X1.M"), 5.0, 1e-6);
  EXPECT_NEAR(NodeVoltage("3"), 4.0, 1e-6);
  EXPECT_NEAR(NodeVoltage("X3.M"), 6.0, 1e-6);
}

TEST_F(SubcircuitExpansionTest, ASubcircuitDeclaredInABodyServesTheCallsOfThatBodyFirst) {
  // Two subcircuits named LOAD: the one declared inside WRAP is the one WRAP's body calls.
  const char* text =
      "Local definitions\n"
      "V1 1 0 DC 1\n"
      "XW 1 WRAP\n"
      "XL 1 LOAD\n"
      ".SUBCKT LOAD A\nROUTER A 0 1K\n.ENDS\n"
      ".SUBCKT WRAP A\nXI A LOAD\n.SUBCKT LOAD B\nRINNER B 0 2K\n.ENDS\n.ENDS\n"
      ".END\n";
  ASSERT_EQ(BuildText(text), 0) << FirstMessage();
  EXPECT_NE(PartNamed("XW.XI.RINNER"), nullptr);
  EXPECT_NE(PartNamed("XL.ROUTER"), nullptr);
  EXPECT_EQ(PartNamed("XW.XI.ROUTER"), nullptr);

  // The outer LOAD calling WRAP, whose body calls its own LOAD, is no recursion.
  const char* outer =
      "Same name, other definition\n"
      "V1 1 0 DC 1\n"
      "X1 1 LOAD\n"
      ".SUBCKT LOAD A\nROUTER A 0 1K\nXW A WRAP\n.ENDS\n"
      ".SUBCKT WRAP A\nXI A LOAD\n.SUBCKT LOAD B\nRINNER B 0 2K\n.ENDS\n.ENDS\n"
      ".END\n";
  ASSERT_EQ(BuildText(outer), 0) << FirstMessage();
  EXPECT_NE(PartNamed("X1.XW.XI.RINNER"), nullptr);
}

TEST_F(SubcircuitExpansionTest, AnIncludeFileOfABodyAddsItsStatementsToEachInstance) {
  TemporaryFolder folder;
  folder.Write("half.inc", "* the lower half\nR2 B 0 1K\n");
  const std::string text = "Included body\nV1 1 0 DC 8\nX1 1 2 HALVE\nX2 2 3 HALVE\n"
                           ".SUBCKT HALVE A B\nR1 A B 1K\n.INC \"" + folder.Path("half.inc") + "\"\n.ENDS\n.END\n";
  ASSERT_EQ(BuildText(text), 0) << FirstMessage();
  EXPECT_NE(PartNamed("X1.R2"), nullptr);
  EXPECT_NE(PartNamed("X2.R2"), nullptr);
  ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
  // 1K over (1K || (1K + 1K)): V(2) = 8 * (2/3) / (1 + 2/3); V(3) half of that.
  EXPECT_NEAR(NodeVoltage("2"), 3.2, 1e-6);
  EXPECT_NEAR(NodeVoltage("3"), 1.6, 1e-6);
}

// An include of a body that cannot be read fails the build with its message, once: a missing
// file names itself, a file that includes itself ends at the reader's nesting limit.
TEST_F(SubcircuitExpansionTest, ABodysIncludeThatCannotBeReadFailsTheBuildWithItsMessage) {
  TemporaryFolder folder;
  folder.Write("self.inc", "R3 A 0 1K\n.INC \"" + folder.Path("self.inc") + "\"\n");
  struct Case {
    std::string include;
    const char* message;
  };
  for (const Case& c : {Case{folder.Path("missing.inc"), "MISSING.INC"}, Case{folder.Path("self.inc"), "Too many .includes."}}) {
    SCOPED_TRACE(c.include);
    const size_t before = sink_.Messages().size();
    const std::string text = "Included body\nV1 1 0 DC 8\nX1 1 2 HALVE\n"
                             ".SUBCKT HALVE A B\nR1 A B 1K\n.INC \"" + c.include + "\"\n.ENDS\n.END\n";
    EXPECT_NE(BuildText(text), 0);
    ASSERT_EQ(sink_.Messages().size(), before + 1) << LastMessageText();
    EXPECT_NE(LastMessageText().find(c.message), std::string::npos) << LastMessageText();
  }
}

// Subcircuits the circuit does not define come from its libraries, found through their
// indexes. Both libraries define LEAF: a call in the body of a subcircuit read from the second
// library takes the second's, a call in the circuit the first library's.
TEST_F(SubcircuitExpansionTest, ASubcircuitMissingFromTheCircuitIsReadFromItsLibrary) {
  TemporaryFolder folder;
  const std::string first = folder.Write("first.lib", "* leaves\n.SUBCKT LEAF P Q\nRA P Q 5K\n.ENDS LEAF\n");
  const std::string second = folder.Write(
      "second.lib",
      "* dividers\n.MODEL DX D (IS=1N)\n.SUBCKT HALFDIV A B\nR1 A M\n+ 1K\nX1 M B LEAF\n"
      ".SUBCKT INNER P\nRI P 0 1MEG\n.ENDS\n.ENDS HALFDIV\n.SUBCKT LEAF P Q\nR2 P Q 1K\n.ENDS\n");
  const std::string libraries = ".LIB \"" + first + "\"\n.LIB \"" + second + "\"\n.END\n";
  ASSERT_EQ(BuildText("Library subcircuits\nV1 1 0 DC 10\nX1 1 2 HALFDIV\nX2 1 3 HALFDIV\n"
                      "RL 2 0 2K\nRL2 3 0 2K\n" + libraries),
            0)
      << FirstMessage();
  for (const char* name : {"X1.R1", "X1.X1.R2", "X2.R1", "X2.X1.R2"}) EXPECT_NE(PartNamed(name), nullptr) << name;
  EXPECT_EQ(PartNamed("X1.X1.RA"), nullptr);
  // 1K + 1K over 2K.
  ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
  EXPECT_NEAR(NodeVoltage("2"), 5.0, 1e-6);
  EXPECT_NEAR(NodeVoltage("3"), 5.0, 1e-6);

  ASSERT_EQ(BuildText("Circuit call\nV1 1 0 DC 10\nXL 1 4 LEAF\nRL4 4 0 5K\n" + libraries), 0) << FirstMessage();
  EXPECT_NE(PartNamed("XL.RA"), nullptr);
  ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
  EXPECT_NEAR(NodeVoltage("4"), 5.0, 1e-6);

  // A library block that its file ends inside is refused, naming the subcircuit.
  const std::string open = folder.Write("open.lib", ".SUBCKT OPEN A B\nR1 A B 1K\n");
  const size_t seen = sink_.Messages().size();
  EXPECT_NE(BuildText("Open block\nV1 1 0 DC 1\nX1 1 0 OPEN\n.LIB \"" + open + "\"\n.END\n"), 0);
  ASSERT_GT(sink_.Messages().size(), seen);
  EXPECT_NE(sink_.Messages()[seen].text.find("Missing .ENDS for .SUBCKT OPEN."), std::string::npos)
      << sink_.Messages()[seen].text;
}

TEST_F(SubcircuitExpansionTest, ACallOfASubcircuitFromItselfIsRefusedNamingTheChain) {
  const char* text =
      "Recursion\n"
      "V1 1 0 DC 1\n"
      "X1 1 0 A\n"
      ".SUBCKT A P Q\nR1 P Q 1K\nXB P Q B\n.ENDS\n"
      ".SUBCKT B P Q\nXA P Q A\n.ENDS\n"
      ".END\n";
  EXPECT_NE(BuildText(text), 0);
  ASSERT_FALSE(sink_.Messages().empty());
  const RecordedMessage& message = sink_.Messages()[0];
  EXPECT_NE(message.text.find("Recursive macro found 'A'."), std::string::npos) << message.text;
  bool chain = false;
  for (const MessageContextLine& line : message.context_lines) chain = chain || line.text == "A -> B -> A";
  EXPECT_TRUE(chain) << message.text;
}

TEST_F(SubcircuitExpansionTest, CallErrorsAreReportedNamingTheCall) {
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      // Three nodes passed to a subcircuit of two are too many; one is too few.
      {"X1 1 2 3 S2\n.SUBCKT S2 A B\nR1 A B 1K\n.ENDS\n", "Too many nodes passed to subckt 'S2'."},
      {"X1 1 S2\n.SUBCKT S2 A B\nR1 A B 1K\n.ENDS\n", "Too few nodes passed to subckt 'S2'."},
      {"X1 1 2 S2 PARAMS: C=1N\n.SUBCKT S2 A B PARAMS: R=1K\nR1 A B {R}\n.ENDS\n", "Not a SUBCKT param C."},
      {"X1 1 2 S2\n.SUBCKT S2 A 0\nR1 A 0 1K\n.ENDS\n", "Can't ground pin 0."},
      {"X1 1 2 NOWHERE\n", "Can't find subckt NOWHERE."},
      {"X1 1 2 S2 PARAMS: R=1K R=2K\n.SUBCKT S2 A B PARAMS: R=1K\nR1 A B {R}\n.ENDS\n",
       "Duplicate definition for R 2K."},
      {"X1 1 2 S2\n.SUBCKT S2 A B\nR1 A B 1K\n", "Missing .ENDS for .SUBCKT S2."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const size_t first = sink_.Messages().size();
    EXPECT_NE(BuildText(std::string("Errors\nV1 1 0 DC 1\nR2 2 0 1K\n") + c.body + ".END\n"), 0);
    ASSERT_GT(sink_.Messages().size(), first);
    const std::string& text = sink_.Messages()[first].text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
}

TEST_F(SubcircuitExpansionTest, OptionalNodesTakeTheLeftOverPinsOrTheirDefault) {
  const char* text =
      "Optional nodes\n"
      "V1 1 0 DC 4\n"
      "X1 1 2 PULL\n"
      "X2 1 3 5 PULL\n"
      "R5 5 0 1K\n"
      ".SUBCKT PULL A B OPTIONAL: C=0\nR1 A B 1K\nR2 B C 1K\n.ENDS\n"
      ".END\n";
  ASSERT_EQ(BuildText(text), 0) << FirstMessage();
  ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
  EXPECT_NEAR(NodeVoltage("2"), 2.0, 1e-6);
  // X2's C is node 5: three 1K resistors in series.
  EXPECT_NEAR(NodeVoltage("3"), 8.0 / 3.0, 1e-6);
}

TEST_F(SubcircuitExpansionTest, GlobalNodesInsideABodyAreTheTopLevelNodesOfThatName) {
  // $G_REF is driven at the top level only; every instance of LOAD, at any depth, hangs its
  // resistor on that one node, while its own node M stays one node per instance.
  const char* text =
      "Global nodes\n"
      "VREF $G_REF 0 DC 6\n"
      "X1 1 LOAD\n"
      "X2 2 WRAP\n"
      "R1 1 0 1K\n"
      "R2 2 0 1K\n"
      ".SUBCKT LOAD A\nRL $G_REF M 1K\nRM M A 1K\n.ENDS\n"
      ".SUBCKT WRAP B\nXI B LOAD\n.ENDS\n"
      ".END\n";
  ASSERT_EQ(BuildText(text), 0) << FirstMessage();
  EXPECT_GT(NetOf("$G_REF"), 0);
  EXPECT_EQ(NetOf("X1.$G_REF"), -1);
  EXPECT_EQ(NetOf("X2.XI.$G_REF"), -1);
  EXPECT_NE(NetOf("X1.M"), NetOf("X2.XI.M"));
  const SchematicItem* inner = PartNamed("X2.XI.RL");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->pinNodes[0], NetOf("$G_REF"));

  // Each chain is 6 V over 1K + 1K + 1K.
  ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
  EXPECT_NEAR(NodeVoltage("1"), 2.0, 1e-9);
  EXPECT_NEAR(NodeVoltage("2"), 2.0, 1e-9);
  EXPECT_NEAR(NodeVoltage("X1.M"), 4.0, 1e-9);
}

// The mean period of a waveform from its rising crossings of 2.5 V after the first; 0 with fewer
// than three crossings.
double MeanPeriodSubcircuitExpansion(const std::vector<std::pair<double, double>>& wave) {
  std::vector<double> rising;
  for (size_t i = 1; i < wave.size(); ++i) {
    const auto& [t0, v0] = wave[i - 1];
    const auto& [t1, v1] = wave[i];
    if (v0 < 2.5 && v1 >= 2.5) rising.push_back(t0 + (2.5 - v0) / (v1 - v0) * (t1 - t0));
  }
  return rising.size() < 3 ? 0.0 : (rising.back() - rising[1]) / static_cast<double>(rising.size() - 2);
}

// The five-stage ring oscillator of the examples written with an inverter subcircuit.
TEST_F(SubcircuitExpansionTest, RingOscillatorWithASubcircuitMatchesItsFlatTwinAndNgspice) {
  const std::string deck = ExampleText("cmos_ring_oscillator_subckt.ckt");
  const std::string flat = ExampleText("cmos_ring_oscillator.ckt");
  ASSERT_FALSE(deck.empty());
  ASSERT_FALSE(flat.empty());
  const auto period_of = [this](const std::string& text, const char* node) {
    EXPECT_EQ(BuildText(text), 0) << FirstMessage();
    TextRun().options.RELTOL = 1e-4;
    EXPECT_EQ(RunTransient("20n", "0.01n"), 0) << LastMessageText();
    return MeanPeriodSubcircuitExpansion(NodeWaveform(node));
  };
  const double flat_period = period_of(flat, "3");
  const double sub_period = period_of(deck, "3");
  ASSERT_GT(flat_period, 0.0);
  EXPECT_NEAR(sub_period, flat_period, 1e-6 * flat_period);

  const auto reference = NgspicePrintedRows(deck);
  if (reference.empty()) {
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
    GTEST_SKIP() << "ngspice is not installed";
  }
  const double expected = MeanPeriodSubcircuitExpansion(reference);
  ASSERT_GT(expected, 0.0);
  EXPECT_NEAR(sub_period, expected, 0.01 * expected);
}

}  // namespace

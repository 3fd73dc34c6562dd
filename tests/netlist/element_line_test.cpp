/*
 * Checks how the text of a circuit, one statement per line, is read into schematic parts: the kind
 * chosen, the pins' nets, the attributes and the library component. Each test puts its text in
 * circuit_.textArea, runs a Flatten without building devices, then inspects the parts through
 * TextParts() and the messages through the fixture. A fresh Flatten replaces the parts of the one
 * before, so a test can read several texts in turn. Component libraries are reached through free
 * functions and outlive a single Flatten, so tests that load one free it again at their end.
 */
#include "netlist/element_line.h"
#include "netlist/one_off_build.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "core/error_codes.h"
#include "netlist/spice_reader.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

class ElementLineTest : public TextCircuitTest {
 protected:
  // Reads the text's statements into parts (no devices are built).
  int Read(const std::string& body) {
    circuit_.textArea = "Title\n" + body;
    // The build lives only for this call. The parts stay with circuit_, which is why the tests can
    // look at them after Read has returned.
    OneOffNetlistBuild flattening;
    return flattening.Flatten(circuit_, nullptr, 0);
  }
  // The node names of a part's pins, in pin order.
  std::vector<std::string> PinNames(const SchematicItem& part) {
    std::vector<std::string> names;
    // Names are found backwards, by scanning the whole table for the pin's net. A net without an
    // entry stays "?", so it shows up as a mismatch rather than passing unnoticed.
    for (const int32_t net : part.pinNodes) {
      std::string name = "?";
      for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit_))) {
        if (entry.net == net) name = entry.name;
      }
      // Net 0 is ground and is written "0" whatever the table holds for it.
      names.push_back(net == 0 ? "0" : name);
    }
    return names;
  }
};

using Names = std::vector<std::string>;
using Attributes = std::map<int, std::string>;

// One statement and what it must become. The code is the part's definition number, and only the
// attributes listed are compared, so an attribute left out of a row is not checked.
struct LetterCase {
  const char* line;
  int code;
  Names pins;
  Attributes attributes;
};

TEST_F(ElementLineTest, EachLetterMakesItsPartWithNodesModelAndValue) {
  // An empty expected value is a check too: in R1 it shows that 10K was not taken for a model
  // name, while R2 has RMOD before the value. Values come back respaced, as {RV*2} becomes { RV*2
  // }. The same letter can give different codes: Q1 with three nodes is 6, Q2 with a fourth is 36.
  // In E3 the controlling V(3) names one node, so the second controlling pin is ground.
  const std::vector<LetterCase> cases = {
      {"R1 1 2 10K", 2, {"1", "2"}, {{kAttrPart, "R1"}, {kAttrValue, "10K"}, {kAttrModel, ""}}},
      {"R2 1 2 RMOD 10K", 2, {"1", "2"}, {{kAttrModel, "RMOD"}, {kAttrValue, "10K"}}},
      {"R3 1 2 10K TC=0.01", 2, {"1", "2"}, {{kAttrModel, ""}, {kAttrValue, "10K TC=0.01"}}},
      {"R4 1 2 {RV*2}", 2, {"1", "2"}, {{kAttrModel, ""}, {kAttrValue, "{ RV*2 }"}}},
      {"C1 IN OUT 1U", 4, {"IN", "OUT"}, {{kAttrValue, "1U"}}},
      {"L1 A 0 10M", 3, {"A", "0"}, {{kAttrValue, "10M"}}},
      {"D1 A K DX", 5, {"A", "K"}, {{kAttrModel, "DX"}, {kAttrValue, ""}}},
      {"D2 A K DX 2", 5, {"A", "K"}, {{kAttrModel, "DX"}, {kAttrValue, "2"}}},
      {"Q1 C B E QN", 6, {"C", "B", "E"}, {{kAttrModel, "QN"}}},
      {"Q2 C B E 5 QN", 36, {"C", "B", "E", "5"}, {{kAttrModel, "QN"}}},
      {"Q3 C B E [SUB] QN", 36, {"C", "B", "E", "SUB"}, {{kAttrModel, "QN"}}},
      // A substrate node that is a name: the model name follows it.
      {"Q4 C B E VMINUS QN", 36, {"C", "B", "E", "VMINUS"}, {{kAttrModel, "QN"}}},
      {"Q5 C B E VMINUS QN 2", 36, {"C", "B", "E", "VMINUS"}, {{kAttrModel, "QN"}, {kAttrValue, "2"}}},
      // After the model name: an area, OFF or a keyword with its value, not a substrate node.
      {"Q6 C B E QN 2", 6, {"C", "B", "E"}, {{kAttrModel, "QN"}, {kAttrValue, "2"}}},
      {"Q7 C B E QN OFF", 6, {"C", "B", "E"}, {{kAttrModel, "QN"}, {kAttrValue, "OFF"}}},
      {"Q8 C B E QN AREA=2", 6, {"C", "B", "E"}, {{kAttrModel, "QN"}, {kAttrValue, "AREA=2"}}},
      {"Q9 C B E QN IC=0.6,5", 6, {"C", "B", "E"}, {{kAttrModel, "QN"}, {kAttrValue, "IC=0.6,5"}}},
      {"V1 1 0 DC 5 AC 1", 30, {"1", "0"}, {{kAttrValue, "DC 5 AC 1"}}},
      {"I1 0 1 1M", 11, {"0", "1"}, {{kAttrValue, "1M"}}},
      // A caret after the value's start is the power operator.
      {"I2 0 1 2^3", 11, {"0", "1"}, {{kAttrValue, "2 ** 3"}}},
      {"E1 1 0 2 3 10", 52, {"1", "0"}, {{kAttrValue, "2 3 10"}}},
      {"G1 1 0 2 3 1M", 50, {"1", "0"}, {{kAttrValue, "2 3 1M"}}},
      {"F1 1 0 VS 2", 51, {"1", "0"}, {{kAttrValue, "VS 2"}}},
      {"H1 1 0 VS 100", 53, {"1", "0"}, {{kAttrValue, "VS 100"}}},
      {"E2 1 0 VALUE = {V(3)*2} EXTRA", 37, {"1", "0"}, {{kAttrValue, "{ V (3) *2 }"}}},
      {"E3 1 0 LAPLACE {V(3)} = {1/(1+S)}", 33, {"1", "0", "3", "0"},
       {{kAttrExpression, "V(3)"}, {kAttrLaplace, "={ 1/ (1+S) }"}}},
      {"G2 1 0 TABLE {V(3,4)} = (0,0) (1,2)", 39, {"1", "0", "3", "4"}, {{kAttrExpression, "V(3,4)"}}},
      {"J1 D G S JM", 25, {"D", "G", "S"}, {{kAttrModel, "JM"}}},
      {"M1 D G S B MM L=1U W=2U", 9, {"D", "G", "S", "B"}, {{kAttrModel, "MM"}, {kAttrValue, "L=1U W=2U"}}},
      {"B1 D G S GM", 48, {"D", "G", "S"}, {{kAttrModel, "GM"}}},
      {"Z1 D G S GM 2", 48, {"D", "G", "S"}, {{kAttrModel, "GM"}, {kAttrValue, "2"}}},
      {"S1 1 2 3 4 SM", 115, {"1", "2", "3", "4"}, {{kAttrModel, "SM"}}},
      {"W1 1 2 VC WM", 116, {"1", "2"}, {{kAttrRef, "VC"}, {kAttrModel, "WM"}}},
      {"T1 1 0 2 0 Z0=50 TD=1N", 15, {"1", "0", "2", "0"}, {{kAttrValue, "Z0=50 TD=1N"}}},
      {"K1 L1 L2 0.9", 123, {}, {{kAttrInductors, "L1 L2"}, {kAttrCoupling, "0.9"}, {kAttrModel, ""}}},
      {"K2 L1 L2 L3 {KV} CORE", 123, {}, {{kAttrInductors, "L1 L2 L3"}, {kAttrCoupling, "{ KV }"}, {kAttrModel, "CORE"}}},
  };
  for (const LetterCase& c : cases) {
    SCOPED_TRACE(c.line);
    // A failed read ends the whole test here, since the checks below would have no part to look
    // at. The last message is printed to tell why.
    ASSERT_EQ(Read(c.line), 0) << (sink_.Messages().empty() ? "" : sink_.Messages().back().text);
    const std::vector<SchematicItem*> parts = TextParts();
    // Exactly one part also shows that the parts of the previous row are gone.
    ASSERT_EQ(parts.size(), 1u);
    const SchematicItem& part = *parts[0];
    EXPECT_EQ(part.Definition(), c.code);
    EXPECT_EQ(part.page, -1);
    EXPECT_EQ(part.x1, 1);  // the statement's line
    EXPECT_EQ(PinNames(part), c.pins);
    for (const auto& [id, value] : c.attributes) EXPECT_EQ(GetAttributeValue(&part, id), value) << id;
  }
}

TEST_F(ElementLineTest, AFunctionSourceWrittenAsABLine) {
  ASSERT_EQ(Read("B1 1 0 I = V(2)*2"), 0);
  const SchematicItem& part = *TextParts().at(0);
  EXPECT_EQ(part.Definition(), 35);
  // The expression was written without braces and gets them on reading. Only its start is
  // compared, so the spacing of the rest is left open.
  EXPECT_EQ(GetAttributeValue(&part, kAttrValue).substr(0, 3), "{ V");
  ASSERT_EQ(Read("B2 1 0 V = 3*V(2)"), 0);
  EXPECT_EQ(TextParts().at(0)->Definition(), 37);
}

TEST_F(ElementLineTest, NodeNamesResolveToOneNodeEachAndNoConnectsApart) {
  ASSERT_EQ(Read("R1 A B 1\nR2 B 0 1\nR3 $D_NC $D_NC 1\nR4 A 0 1"), 0) << LastMessageText();
  const std::vector<SchematicItem*> parts = TextParts();
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0]->pinNodes[1], parts[1]->pinNodes[0]);
  EXPECT_EQ(parts[1]->pinNodes[1], 0);
  // Both pins of R3 carry the same name, yet each use of $D_NC must get a node of its own.
  EXPECT_NE(parts[2]->pinNodes[0], parts[2]->pinNodes[1]);
  EXPECT_EQ(parts[3]->pinNodes[0], parts[0]->pinNodes[0]);
  EXPECT_TRUE(CircuitDefinitions(circuit_).nodeNames.GroundNodeSeen);
  // A and B make two nodes and the two $D_NC pins two more; ground is not counted.
  EXPECT_EQ(CircuitBuild(circuit_).analogNodeCount, 4);
}

TEST_F(ElementLineTest, TransistorsTakeTheKindTheirModelNames) {
  // The .MODEL lines come after the transistors, so the kind cannot be settled from the Q line
  // alone. A PNP model turns 6 into 7, and 36, the four-node kind, into 38.
  ASSERT_EQ(Read("Q1 C B E QP\nQ2 C B E 0 QP\nQ3 C B E QN\n.MODEL QP PNP(BF=50)\n.MODEL QN NPN"), 0);
  const std::vector<SchematicItem*> parts = TextParts();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0]->Definition(), 7);
  EXPECT_EQ(parts[1]->Definition(), 38);
  EXPECT_EQ(parts[2]->Definition(), 6);
}

TEST_F(ElementLineTest, PartsUseALoadedLibrarysComponentElseATemporaryOneOutsideTheLibraries) {
  // With a library already loaded the first read could find a component there, and no temporary
  // one would be made.
  ASSERT_TRUE(ComponentLibraries().empty());
  ASSERT_EQ(Read("R1 1 0 1K"), 0);
  const LibraryComponent* temporary = TextParts().at(0)->component;
  ASSERT_NE(temporary, nullptr);
  EXPECT_NE(temporary->flags & kComponentTemporary, 0);
  EXPECT_EQ(temporary->definition, 2);
  EXPECT_TRUE(ComponentLibraries().empty());

  const int index = FindOrAddLibraryFile("User.cmp");
  ASSERT_GE(index, 0);
  LibraryComponent* loaded = ComponentLibraries()[static_cast<size_t>(index)]->components.NewItem(kLibraryComponentTag);
  loaded->definition = 2;
  loaded->ResizePins(2);
  ASSERT_EQ(Read("R1 1 0 1K"), 0);
  EXPECT_EQ(TextParts().at(0)->component, loaded);
  FreeAllComponentLibraries();
}

// The cache of found components never hands back one that was freed: the filter circuit
// generation looks parts up outside a netlist build, and libraries are freed and read again
// between its runs.
TEST_F(ElementLineTest, TheComponentCacheForgetsComponentsOfLibrariesReadAgain) {
  auto addResistorLibrary = [] {
    const int index = FindOrAddLibraryFile("User.cmp");
    LibraryComponent* resistor = ComponentLibraries()[static_cast<size_t>(index)]->components.NewItem(kLibraryComponentTag);
    resistor->definition = 2;
    return resistor;
  };
  const LibraryComponent* first = addResistorLibrary();
  // This lookup must come before the libraries are freed, so that there is a found component to
  // forget.
  ASSERT_EQ(FindLibraryComponent(2), first);
  FreeAllComponentLibraries();
  LibraryComponent* second = addResistorLibrary();
  EXPECT_EQ(FindLibraryComponent(2), second);
  // A component deleted from a loaded library is forgotten too.
  ComponentLibraries().front()->components.Delete(second);
  // The library itself is still loaded here, only without its resistor, so the lookup has to come
  // back empty.
  EXPECT_EQ(FindLibraryComponent(2), nullptr);
  FreeAllComponentLibraries();
}

struct ErrorCase {
  const char* text;
  int id;
};

TEST_F(ElementLineTest, BadLinesFailTheBuildWithTheirMessage) {
  // The id is that of the first message. R1, Q1 and X1 fail alike for having too few nodes. VALUE
  // = V(3) is refused on an E line for lack of braces, although a B line accepts an expression
  // without them.
  const std::vector<ErrorCase> cases = {
      {"A1 1 2", 10905},
      {"P1 1 2", 10905},
      {"Y1 1 2", 10905},
      {"1R 1 2", 10905},
      {"R1 1", 10908},
      {"Q1 C B", 10908},
      {"R1 [A 0 1", 11900},
      {"E1 1 0 CHEBYSHEV {V(1)} = LP 1 2 3 4", 10902},
      {"E1 1 0 TABLE {I(3)} = (0,0)", 10932},
      {"E1 1 0 VALUE = V(3)", 11900},
      {"X1", 10908},
      {"U1 NAND7 $G_DPWR $G_DGND A B Y DLY IO", 10910},
      {".ENDS", 10931},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Takes away the messages of the previous case, so that the first id read below belongs to
    // this one.
    NewMessageIds();
    EXPECT_NE(Read(c.text), 0);
    const std::vector<int> ids = NewMessageIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), c.id);
  }
}

TEST_F(ElementLineTest, SubcircuitBodiesAreSkippedAndEndEndsTheText) {
  // The first .ENDS closes only INNER, so "Q9 x", which has too few nodes, is still skipped as
  // part of AMP. "R2 nothing" would fail as well, but .END stops the reading before it.
  ASSERT_EQ(Read(".SUBCKT AMP 1 2\nA bad line\n.SUBCKT INNER 3\n.ENDS\nQ9 x\n.ENDS AMP\nR1 1 0 1\n.END\nR2 nothing"), 0);
  const std::vector<SchematicItem*> parts = TextParts();
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(GetAttributeValue(parts[0], kAttrPart), "R1");
}

TEST_F(ElementLineTest, ATitleAloneIsAnEmptyCircuit) {
  // Set directly, because Read would put a title line in front.
  circuit_.textArea = "Only a title";
  OneOffNetlistBuild flattening;
  EXPECT_EQ(flattening.Flatten(circuit_, nullptr, 0), 0);
  EXPECT_TRUE(TextParts().empty());
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(ElementLineTest, FourteenNestedIncludesAreTheMost) {
  TemporaryFolder folder;
  // Each file includes the next; the fifteenth include is one too many.
  for (int i = 0; i < 15; ++i) {
    // The text's own include of L0 is the first, so L13 is the fourteenth and L14 the fifteenth,
    // which is refused before L15 and its resistor are reached.
    folder.Write("L" + std::to_string(i) + ".INC", ".INC " + folder.Path("L" + std::to_string(i + 1) + ".INC") + "\n");
  }
  folder.Write("L15.INC", "R1 1 0 1\n");
  // Handles .INC lines by pushing the named file as a new source and accepts other dot lines
  // without action. It stays in place for both reads below.
  ScopedOverride<DotCommandDispatch> includes(
      DotCommandDispatcher(), [](NetlistBuildState& build, Circuit&, const std::string& line) {
        return line.starts_with(".INC ") ? PushIncludeSource(build.reader.lines, build.definitions, line.substr(5)) : 0;
      });
  circuit_.textArea = "Title\n.INC " + folder.Path("L0.INC");
  {
    // Built here instead of through Read, so that the reader can still be examined after the
    // failure: level -1 means no source is left open.
    OneOffNetlistBuild flattening;
    EXPECT_NE(flattening.Flatten(circuit_, nullptr, 0), 0);
    EXPECT_EQ(flattening.build.reader.lines.level, -1);
  }
  EXPECT_EQ(NewMessageIds().back(), 10907);

  // Fewer levels read through to the resistor, and .END in an include ends only that file.
  folder.Write("L13.INC", "R1 1 0 1\n.END\nR9 9 0 1\n");
  // L13 now holds the resistor instead of a further include, which makes exactly fourteen levels.
  // R9 follows .END in that file and is dropped, while R2 in the outer text is still read.
  ASSERT_EQ(Read(".INC " + folder.Path("L0.INC") + "\nR2 2 0 1"), 0);
  const std::vector<SchematicItem*> parts = TextParts();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(GetAttributeValue(parts[0], kAttrPart), "R1");
  EXPECT_EQ(GetAttributeValue(parts[1], kAttrPart), "R2");
}

}  // namespace

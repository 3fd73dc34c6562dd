// The split of nodes where analog and digital pins meet: the new digital node, the interface and
// supply calls the build appends (and expands from the default library), and the circuits it
// refuses.
#include "netlist/atod_interfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "platform/system/locations.h"
#include "tests/netlist/text_circuit_fixture.h"

namespace {

const char* const kDigitalModels = ".MODEL DLY UGATE ()\n.MODEL IO UIO ()\n";

class AtoDInterfaceTest : public TextCircuitTest {
 protected:
  // The interface and supply subcircuits come from the program's default library.
  void SetUp() override {
    TextCircuitTest::SetUp();
    SetProgramDataDirectory(QNTR_DATA_DIR);
  }
  void TearDown() override {
    SetProgramDataDirectory("");
    TextCircuitTest::TearDown();
  }
  // The PART names of the parts whose name begins with the prefix, in list order.
  std::vector<std::string> PartsNamed(const std::string& prefix) {
    std::vector<std::string> names;
    for (SchematicItem* part : TextParts()) {
      const std::string name = GetAttributeValue(part, kAttrPart);
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
  }
  SchematicItem* Part(const std::string& name) {
    for (SchematicItem* part : TextParts()) {
      if (GetAttributeValue(part, kAttrPart) == name) return part;
    }
    return nullptr;
  }
  // Whether the name is a digital node of the build, and its number.
  bool IsDigitalNode(const std::string& name, int* net = nullptr) {
    for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit_))) {
      if (entry.name == name) {
        if (net != nullptr) *net = entry.net;
        return entry.digital;
      }
    }
    return false;
  }
};

TEST_F(AtoDInterfaceTest, GateInputsOnAnAnalogNodeMoveToOneNewDigitalNodeBehindAnAtoDInterface) {
  ASSERT_EQ(BuildText(std::string("Title\nV1 A 0 1\nR1 A 0 1K\nU1 BUF $G_DPWR $G_DGND A Y DLY IO\n"
                                  "U2 INV $G_DPWR $G_DGND A Z DLY IO\n") +
                      kDigitalModels),
            0) << LastMessageText();
  EXPECT_EQ(PartsNamed("X$ATOD"), (std::vector<std::string>{"X$ATOD1"}));
  EXPECT_TRUE(PartsNamed("X$DTOA").empty());
  EXPECT_EQ(PartsNamed("X$DIGPOWER"), (std::vector<std::string>{"X$DIGPOWER1"}));
  int digital = 0;
  ASSERT_TRUE(IsDigitalNode("A$ATOD", &digital));
  EXPECT_FALSE(IsDigitalNode("A"));
  EXPECT_EQ(Part("U1")->pinNodes[0], digital);
  EXPECT_EQ(Part("U2")->pinNodes[0], digital);
  // The interface's own O device reads A and drives the new node.
  SchematicItem* o = nullptr;
  for (SchematicItem* part : TextParts()) {
    if (part->Definition() == kDefinitionDigitalOutput) o = part;
  }
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->pinNodes[2], digital);
  EXPECT_EQ(o->pinNodes[0], NetOf("A"));
}

TEST_F(AtoDInterfaceTest, AnAnalogNodeDrivenByAGateGetsADtoAInterfaceAndTheGateIsMarked) {
  ASSERT_EQ(BuildText(std::string("Title\nUS STIM(1,1) $G_DPWR $G_DGND IN IO\n+ 0NS 0 10NS 1\n"
                                  "U1 BUF $G_DPWR $G_DGND IN A DLY IO\nR1 A 0 1K\n") +
                      kDigitalModels),
            0);
  EXPECT_EQ(PartsNamed("X$DTOA"), (std::vector<std::string>{"X$DTOA1"}));
  int digital = 0;
  ASSERT_TRUE(IsDigitalNode("A$DTOA", &digital));
  EXPECT_EQ(Part("U1")->pinNodes[1], digital);
  EXPECT_EQ(GetAttributeValue(Part("U1"), " ISDTOA "), "TRUE");
  int interfaces = 0;
  for (SchematicItem* part : TextParts()) interfaces += part->Definition() == kDefinitionDigitalInput ? 1 : 0;
  EXPECT_EQ(interfaces, 1);
}

// One supply call per DIGPOWER name, whichever parts and interfaces share it.
TEST_F(AtoDInterfaceTest, EachSupplyNameIsCalledOnce) {
  const std::string supplies =
      ".SUBCKT PWR_A G\nVA $G_DPWR $G_DGND 5\nVG $G_DGND G 0\n.ENDS\n"
      ".SUBCKT PWR_B G\nVB $G_DPWR_B G 3.3\nRB $G_DPWR_B G 1K\n.ENDS\n"
      ".MODEL IOA UIO (DIGPOWER=PWR_A)\n.MODEL IOB UIO (DIGPOWER=PWR_B)\n.MODEL DLY UGATE ()\n";
  struct Case {
    const char* second_io;
    std::vector<std::string> supplies;
  };
  for (const Case& c : {Case{"IOA", {"X$DIGPOWER1"}}, Case{"IOB", {"X$DIGPOWER1", "X$DIGPOWER2"}}}) {
    SCOPED_TRACE(c.second_io);
    ASSERT_EQ(BuildText("Title\nV1 A 0 1\nV2 B 0 1\nU1 BUF $G_DPWR $G_DGND A Y DLY IOA\n"
                        "U2 BUF $G_DPWR $G_DGND B Z DLY " +
                        std::string(c.second_io) + "\n" + supplies),
              0)
        << LastMessageText();
    EXPECT_EQ(PartsNamed("X$ATOD").size(), 2u);
    EXPECT_EQ(PartsNamed("X$DIGPOWER"), c.supplies);
  }
}

struct RefusedMixedNode {
  const char* lines;
  int id;
};

TEST_F(AtoDInterfaceTest, NodesThatCannotBeSplitFailTheBuild) {
  const std::vector<RefusedMixedNode> cases = {
      // A global digital node that only analog pins touch.
      {"R1 $D_HI 0 1K\nV1 $D_HI 0 1\n", 10912},
      // An interface device on a node that is mixed already: it is an interface itself.
      {"V1 A 0 1\nR1 A 0 1K\nO1 A 0 DOM DGTLNET=A IO\n.MODEL DOM DOUTPUT ()\n", 10916},
      // The interface subcircuit the I/O model names for the part's level does not exist: the
      // level is IO_LEVEL, else DIGIOLVL (2 unless the options say otherwise).
      {"V1 A 0 1\nU1 BUF $G_DPWR $G_DGND A Y DLY IOX IO_LEVEL=1\n.MODEL IOX UIO (ATOD1=NOSUCH)\n", 10903},
      {"V1 A 0 1\nU1 BUF $G_DPWR $G_DGND A Y DLY IOX\n.MODEL IOX UIO (ATOD2=NOSUCH)\n", 10903},
  };
  for (const RefusedMixedNode& c : cases) {
    SCOPED_TRACE(c.lines);
    NewMessageIds();
    EXPECT_NE(BuildText(std::string("Title\n") + c.lines + kDigitalModels), 0);
    const std::vector<int> ids = NewMessageIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), c.id);
  }
}

// "$D_HI" on a node that digital pins share with analog ones is split like any other node.
TEST_F(AtoDInterfaceTest, AGlobalDigitalNodeWithDigitalPinsIsAccepted) {
  EXPECT_EQ(BuildText(std::string("Title\nU1 BUF $G_DPWR $G_DGND $D_HI Y DLY IO\nR1 Y 0 1K\n") + kDigitalModels), 0);
  EXPECT_EQ(PartsNamed("X$DTOA").size(), 1u);
}

TEST(HasParamWordTest, AWordStandsBetweenBlanksColonsEqualsAndSemicolons) {
  struct Case {
    const char* text;
    const char* word;
    bool found;
  } cases[] = {
      {"C1 A B {CAPACITANCE}", "CAPACITANCE", false},  // inside braces
      {"PARAMS: CAPACITANCE=1P", "CAPACITANCE", true},
      {"PARAMS:CAPACITANCE=1P", "CAPACITANCE", true},
      {"X DRVH DRVL", "DRVH", true},
      {"X DRVH;", "DRVH", true},
      {"DRVH", "DRVH", true},
      {"X DRVHI=1", "DRVH", false},
      {"X ADRVH=1", "DRVH", false},
      {"", "DRVH", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasParamWord(c.text, c.word), c.found) << c.text << " / " << c.word;
  }
}

}  // namespace

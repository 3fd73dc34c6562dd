// U lines: the parts a digital primitive statement makes, their pins and attributes, and the
// statements refused.
#include "netlist/digital_primitive_line.h"
#include "netlist/one_off_build.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/library_component.h"
#include "core/error_codes.h"
#include "netlist/spice_reader.h"
#include "tests/netlist/text_circuit_fixture.h"

namespace {

using PinNameList = std::vector<std::string>;

// Each test flattens a few statements into the fixture's text circuit, then inspects the parts
// that came out or the messages reported.
class DigitalPrimitiveLineTest : public TextCircuitTest {
 protected:
  // The first line of a SPICE text is its title and is not read as a statement, so one is put
  // ahead of the body. The result is 0 when the circuit flattened and nonzero when a statement was
  // refused.
  int Read(const std::string& body) {
    circuit_.textArea = "Title\n" + body;
    OneOffNetlistBuild flattening;
    return flattening.Flatten(circuit_, nullptr, 0);
  }
  // Translates the part's net numbers back to the names written in the statement, in pin order.
  // Only digital entries count, so a pin whose net has no digital name shows as "?" and fails the
  // comparison instead of being dropped.
  PinNameList PinNames(const SchematicItem& part) {
    PinNameList names;
    for (const int32_t net : part.pinNodes) {
      std::string name = "?";
      for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit_))) {
        if (entry.net == net && entry.digital) name = entry.name;
      }
      names.push_back(name);
    }
    return names;
  }
  std::string Attribute(const SchematicItem* part, int id) { return GetAttributeValue(part, id); }
};

TEST_F(DigitalPrimitiveLineTest, AGateTakesItsPinsModelsAndKeywords) {
  // The three statements share nodes A, B and Y, and differ in input count, so they show both the
  // pin order and the choice of component.
  ASSERT_EQ(Read("U1 AND(3) $G_DPWR $G_DGND A B C Y DLY IO_STD MNTYMXDLY=3 IO_LEVEL=2\n"
                 "U2 AND(2) $G_DPWR $G_DGND A B Z DLY IO_STD\n"
                 "U3 BUF $G_DPWR $G_DGND Y W DLY IO_STD\n"),
            0);
  const std::vector<SchematicItem*> parts = TextParts();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0]->Definition(), 60);
  EXPECT_EQ(PinNames(*parts[0]), (PinNameList{"A", "B", "C", "Y"}));
  EXPECT_EQ(Attribute(parts[0], kAttrPowerNode), "$G_DPWR");
  EXPECT_EQ(Attribute(parts[0], kAttrGroundNode), "$G_DGND");
  EXPECT_EQ(Attribute(parts[0], kAttrTimingModel), "DLY");
  EXPECT_EQ(Attribute(parts[0], kAttrIoModel), "IO_STD");
  EXPECT_EQ(Attribute(parts[0], kAttrMinTypMaxDelay), "3");
  EXPECT_EQ(Attribute(parts[0], kAttrIoLevel), "2");
  // Each AND has a component of its own input count; a BUF takes one with no counts.
  EXPECT_EQ(parts[0]->component->firstCount, 3);
  EXPECT_EQ(parts[1]->component->firstCount, 2);
  EXPECT_EQ(PinNames(*parts[1]), (PinNameList{"A", "B", "Z"}));
  EXPECT_EQ(parts[2]->component->firstCount, 0);
  EXPECT_EQ(PinNames(*parts[2]), (PinNameList{"Y", "W"}));
  // The six are A, B, C, Y, Z and W. The power and ground nodes are kept as attributes and add
  // nothing to the count.
  EXPECT_EQ(CircuitBuild(circuit_).digitalNodeCount, 6);
  EXPECT_EQ(CircuitBuild(circuit_).analogNodeCount, 0);
}

TEST_F(DigitalPrimitiveLineTest, ArraysMakeOnePartPerGateNamedAfterTheFirst) {
  // ANDA(2,4) is four gates of two inputs: eight input nodes listed gate by gate, then four
  // outputs. DFF(2) is two flip-flops. Together they make 4 + 2 = 6 parts.
  ASSERT_EQ(Read("UA ANDA(2,4) $G_DPWR $G_DGND A0 B0 A1 B1 A2 B2 A3 B3 Y0 Y1 Y2 Y3 DLY IO_STD\n"
                 "UF DFF(2) $G_DPWR $G_DGND PRE CLR CLK D0 D1 Q0 Q1 QB0 QB1 FF IO_STD\n"),
            0);
  const std::vector<SchematicItem*> parts = TextParts();
  ASSERT_EQ(parts.size(), 6u);
  const PinNameList names = {"UA", "UA__1", "UA__2", "UA__3"};
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Attribute(parts[k], kAttrPart), names[k]);
    EXPECT_EQ(parts[k]->Definition(), 60);  // the AND it repeats
    const std::string i = std::to_string(k);
    EXPECT_EQ(PinNames(*parts[k]), (PinNameList{"A" + i, "B" + i, "Y" + i}));
    EXPECT_EQ(Attribute(parts[k], kAttrTimingModel), "DLY");
  }
  // Preset, clear and clock are written once and shared by both flip-flops. The D, Q and QB nodes
  // come in groups, so the second part takes the second name of each group.
  EXPECT_EQ(PinNames(*parts[4]), (PinNameList{"PRE", "CLR", "CLK", "D0", "Q0", "QB0"}));
  EXPECT_EQ(PinNames(*parts[5]), (PinNameList{"PRE", "CLR", "CLK", "D1", "Q1", "QB1"}));
  EXPECT_EQ(Attribute(parts[5], kAttrPart), "UF__1");
}

TEST_F(DigitalPrimitiveLineTest, KindsWithNamedPinsAndStimuliKeepTheirTexts) {
  // PINDLY(2,1,1) has two inputs, one enable, one reference and as many outputs as inputs, which
  // gives 2 + 1 + 1 + 2 = 6 pins.
  ASSERT_EQ(Read("UP PINDLY(2,1,1) $G_DPWR $G_DGND A B EN R YA YB IO_STD MNTYMXDLY=1 BOOLEAN: X = { A }\n"
                 "US STIM(4,4) $G_DPWR $G_DGND S3 S2 S1 S0 IO_STD TIMESTEP=10NS 0C 0 1C F\n"),
            0);
  const std::vector<SchematicItem*> parts = TextParts();
  ASSERT_EQ(parts.size(), 2u);
  const LibraryComponent& pindly = *parts[0]->component;
  ASSERT_EQ(pindly.PinCount(), 6);
  // One letter per pin in order, so a single comparison covers the kinds of all six: two inputs,
  // an enable, a reference, two outputs.
  std::string letters;
  for (int i = 0; i < 6; ++i) letters += pindly.pins[static_cast<size_t>(i)].KindLetter();
  EXPECT_EQ(letters, "iieroo");
  EXPECT_EQ(pindly.secondCount, 2);
  EXPECT_EQ(Attribute(parts[0], kAttrIoModel), "IO_STD");
  EXPECT_EQ(Attribute(parts[0], kAttrMinTypMaxDelay), "1");
  // The free text after the keywords is not split into attributes of its own but stays together in
  // the pin delay attribute.
  EXPECT_NE(Attribute(parts[0], kAttrPinDelay).find("BOOLEAN"), std::string::npos);
  EXPECT_EQ(Attribute(parts[1], kAttrFormat), "4");
  EXPECT_EQ(Attribute(parts[1], kAttrTimeStep), "10NS");
  EXPECT_EQ(Attribute(parts[1], kAttrCommand), "0C 0 1C F");
  EXPECT_EQ(PinNames(*parts[1]), (PinNameList{"S3", "S2", "S1", "S0"}));
}

// A statement and the id of the first message it must report.
struct RefusedLine {
  const char* text;
  int id;
};

TEST_F(DigitalPrimitiveLineTest, MalformedStatementsAreRefusedNamingTheFault) {
  const std::vector<RefusedLine> cases = {
      {"U1 NAND7 $G_DPWR $G_DGND A B Y DLY IO", 10910},   // no such primitive
      {"U1 AND(X) $G_DPWR $G_DGND A B Y DLY IO", 10922},  // a parameter that is no number
      {"U1 AND 2 $G_DPWR $G_DGND A B Y DLY IO", 11900},   // "(" missing
      {"U1 AND(2 $G_DPWR $G_DGND A B Y DLY IO", 11900},   // ")" missing
      {"U1 ANDA(2,0) $G_DPWR $G_DGND DLY IO", 10913},     // no gates
      {"U1 AND(2) $G_DPWR $G_DGND A B", 10908},           // too few nodes
      {"U1 LOGICEXP(1,1) $G_DPWR $G_DGND 0 Y IO", 10923}, // node 0 among named pins
      {"U1 AND(2) $G_DPWR $G_DGND A B Y DLY IO MNTYMXDLY 3", 11900},  // "=" missing
      // A long format is read whole; a stimulus of more than 32 outputs has no pin count.
      {"U1 STIM(33,444444441) $G_DPWR $G_DGND A B IO TIMESTEP=1NS 0NS 0", 10914},
  };
  for (const RefusedLine& c : cases) {
    SCOPED_TRACE(c.text);
    // Called only to discard the ids reported so far, so that the next call returns those of this
    // statement alone.
    NewMessageIds();
    EXPECT_NE(Read(std::string(c.text) + "\n"), 0);
    const std::vector<int> ids = NewMessageIds();
    ASSERT_FALSE(ids.empty());
    // Further messages may follow the first, so only the first one is compared.
    EXPECT_EQ(ids.front(), c.id);
  }
}

// Analog and digital pins on one node meet only through an interface: flattened without the
// scan that inserts one, such a node fails (tests/netlist/atod_interfaces_test.cpp builds it).
TEST_F(DigitalPrimitiveLineTest, ANodeOfAnalogAndDigitalPinsFailsAFlatteningWithoutInterfaces) {
  NewMessageIds();
  // V1 and R1 put analog pins on node A and the input of U1 puts a digital one there.
  EXPECT_NE(Read("V1 A 0 1\nR1 A 0 1K\nU1 BUF $G_DPWR $G_DGND A Y DLY IO\n"
                 ".MODEL DLY UGATE ()\n.MODEL IO UIO ()\n"),
            0);
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{17947}));
}

}  // namespace

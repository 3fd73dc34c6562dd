/*
 * Builds small schematics from resistors, wires, ties and texts, numbers their nodes and checks
 * which pins share a node, which marks appear and what the labels say. Tests compare nodes for
 * equality where only the connection matters, and use exact numbers where the order of numbering
 * is the subject. Numbering writes its results into the placed items and the circuit's node data,
 * so these are read after the call. Wire nodes need a further pass once the pins have theirs.
 */
#include "circuit/node_numbering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "circuit/component_pins.h"
#include "core/format_code.h"
#include "engine/recording_run_status.h"
#include "tests/circuit/schematic_fixture.h"

namespace {

class NodeNumberingTest : public SchematicFixture {
 protected:
  // Flags the connections as changed before numbering, so that a repeated call within one test has
  // a change to process. The forced argument keeps a large schematic from merely losing its
  // labels.
  int Number() {
    circuit_.nodes.connectivityChanged = true;
    return UpdateNodeNumbers(circuit_, true, false, status_);
  }
  static std::vector<int32_t> Nodes(const SchematicItem& item) { return item.pinNodes; }

  RecordingRunStatus status_;
};

TEST_F(NodeNumberingTest, NodesFollowTheItemListAndAGroundedNetKeepsZero) {
  // R1 (0,0)-(4,0), wire to R2 (8,0)-(12,0), R2's right pin wired down to a ground placed last.
  SchematicItem& r1 = Place(Resistor(), 0, 0, "R1");
  Wire(4, 0, 8, 0);
  SchematicItem& r2 = Place(Resistor(), 8, 0, "R2");
  Wire(12, 0, 12, 4);
  Place(Ground(), 12, 4);

  ASSERT_EQ(Number(), 0);
  // R1's left pin comes first and gets 1, and the net it shares with R2 gets 2. R2's right net
  // takes 0 from the ground although the ground is last in the list, so no number 3 is used up.
  EXPECT_EQ(Nodes(r1), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Nodes(r2), (std::vector<int32_t>{2, 0}));
  EXPECT_EQ(HighestNode, 2);
}

// Two wires that cross in their middles stay apart; wires that end at one point join there.
TEST_F(NodeNumberingTest, CrossingWiresStayApartAndWiresEndingAtOnePointJoin) {
  struct Case {
    const char* name;
    bool split_at_crossing;
    bool joined;
  };
  // Both rounds cover the same lines through (4,4). The first uses one wire in each direction, the
  // second splits each at the crossing so that four wire ends meet there.
  for (const Case& c : {Case{"crossing", false, false}, Case{"joined", true, true}}) {
    SCOPED_TRACE(c.name);
    // Clears the earlier layout, which would otherwise be numbered together with the new one.
    // References to its items must not be used after this.
    circuit_.items.FreeAll();
    SchematicItem& horizontal = Place(Resistor(), -4, 4, "R1");  // its right pin at (0, 4)
    SchematicItem& vertical = Place(Resistor(), 4, -4, "R2", 0, 1);  // turned: pins (4,-4), (4,0)
    if (c.split_at_crossing) {
      Wire(0, 4, 4, 4);
      Wire(4, 4, 8, 4);
      Wire(4, 0, 4, 4);
      Wire(4, 4, 4, 8);
    } else {
      Wire(0, 4, 8, 4);
      Wire(4, 0, 4, 8);
    }
    ASSERT_EQ(Number(), 0);
    EXPECT_EQ(horizontal.pinNodes[1] == vertical.pinNodes[1], c.joined);
    bool junction = false;
    for (const ConnectionMark& mark : circuit_.nodes.marks) {
      if (mark.x == 4 && mark.y == 4 && mark.kind == kMarkJunction) junction = true;
    }
    EXPECT_EQ(junction, c.joined);
  }
}

// Three contacts at one point (a T: two wire ends and a third wire's end) make a junction and
// one net of the three; two contacts (a bend) make a plain point.
TEST_F(NodeNumberingTest, ThreeContactsMakeAJunctionAndTwoAPlainPoint) {
  struct Case {
    const char* name;
    bool third_wire;
    int16_t mark;
  };
  for (const Case& c : {Case{"bend", false, kMarkPoint}, Case{"T-junction", true, kMarkJunction}}) {
    SCOPED_TRACE(c.name);
    circuit_.items.FreeAll();
    SchematicItem& left = Place(Resistor(), -4, 4, "R1");     // its right pin at (0, 4)
    SchematicItem& up = Place(Resistor(), 4, -4, "R2", 0, 1);  // turned: its lower pin at (4, 0)
    Wire(0, 4, 4, 4);
    Wire(4, 0, 4, 4);
    SchematicItem* right = nullptr;
    if (c.third_wire) {
      Wire(4, 4, 8, 4);
      right = &Place(Resistor(), 8, 4, "R3");  // its left pin at (8, 4)
    }
    ASSERT_EQ(Number(), 0);
    EXPECT_EQ(left.pinNodes[1], up.pinNodes[1]);
    if (right != nullptr) {
      EXPECT_EQ(right->pinNodes[0], left.pinNodes[1]);
    }
    // Collecting all marks at the point, instead of looking for one, makes a second mark there
    // fail the test too.
    std::vector<int16_t> marks_there;
    for (const ConnectionMark& mark : circuit_.nodes.marks) {
      if (mark.x == 4 && mark.y == 4) marks_there.push_back(mark.kind);
    }
    EXPECT_EQ(marks_there, (std::vector<int16_t>{c.mark}));
  }
}

TEST_F(NodeNumberingTest, GridTextsOfOneNameJoinNetsAcrossPagesAndTextsOffAPointJoinNothing) {
  SchematicItem& a = Place(Resistor(), 0, 0, "R1", 0);
  Wire(4, 0, 8, 0, 0);
  Text("IN", 8, 0, 0);
  SchematicItem& b = Place(Resistor(), 0, 0, "R2", 1);
  Wire(4, 0, 8, 0, 1);
  // The same name in another letter case, on another page, still joins the two nets.
  Text("in", 8, 0, 1);
  SchematicItem& c = Place(Resistor(), 20, 0, "R3", 1);
  Text("IN", 30, 30, 1);  // on no point: joins nothing

  ASSERT_EQ(Number(), 0);
  EXPECT_EQ(a.pinNodes[1], b.pinNodes[1]);
  EXPECT_NE(c.pinNodes[0], a.pinNodes[1]);
  EXPECT_NE(c.pinNodes[1], a.pinNodes[1]);
}

TEST_F(NodeNumberingTest, TiesOfOnePartNameJoinAcrossPages) {
  SchematicItem& a = Place(Resistor(), 0, 0, "R1", 0);
  Place(Tie(), 4, 0, "out", 0);
  SchematicItem& b = Place(Resistor(), 0, 0, "R2", 2);
  Place(Tie(), 4, 0, "OUT", 2);
  SchematicItem& c = Place(Resistor(), 0, 8, "R3", 2);
  // This tie shares page 2 with the one above but not its name, so its net stays separate.
  Place(Tie(), 4, 8, "OTHER", 2);

  ASSERT_EQ(Number(), 0);
  EXPECT_EQ(a.pinNodes[1], b.pinNodes[1]);
  EXPECT_NE(c.pinNodes[1], a.pinNodes[1]);
}

TEST_F(NodeNumberingTest, TieTextsJoinTheNamedPinOfTheNamedParts) {
  struct Case {
    const char* text;
    bool q1_q2;
    bool q1_q3;
  };
  LibraryComponent& npn = Component(6, {{0, 0}, {2, 0}, {4, 0}}, "NPN");  // collector, base, emitter
  // Listed part names limit the tie to those parts, and without a list all three transistors join.
  // A comma separates words as a space does. An unknown pin or component name joins nothing, and
  // numbering still succeeds.
  for (const Case& c : {Case{".TIE NPN EMITTER Q1 Q2", true, false}, Case{".tie npn,emitter", true, true},
                        Case{".TIE NPN FOO Q1 Q2", false, false}, Case{".TIE NOSUCH EMITTER", false, false}}) {
    SCOPED_TRACE(c.text);
    circuit_.items.FreeAll();
    // Texts live in a list of their own. If it were not cleared, the tie of the previous case
    // would go on joining pins in this one.
    circuit_.gridTexts.FreeAll();
    SchematicItem& q1 = Place(npn, 0, 0, "Q1");
    SchematicItem& q2 = Place(npn, 0, 10, "Q2");
    SchematicItem& q3 = Place(npn, 0, 20, "Q3");
    // The text lies far from the parts, so it works through its words and not through its
    // position.
    Text(c.text, 100, 100);
    ASSERT_EQ(Number(), 0);
    EXPECT_EQ(q1.pinNodes[2] == q2.pinNodes[2], c.q1_q2);
    EXPECT_EQ(q1.pinNodes[2] == q3.pinNodes[2], c.q1_q3);
    // The tie joins the named pin alone, so the collectors of the two parts stay apart.
    EXPECT_NE(q1.pinNodes[0], q2.pinNodes[0]);
  }
}

// Nodes follow the item list, never the layout of the grid, and a second numbering gives the
// same numbers and marks.
TEST_F(NodeNumberingTest, NumberingOrderIsTheItemOrderAndStableFromRunToRun) {
  std::vector<SchematicItem*> parts;
  // A fixed seed with wrapping unsigned arithmetic scatters the parts the same way on each run.
  unsigned seed = 7;
  for (int i = 0; i < 40; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>(seed % 2000) - 1000;
    const int y = static_cast<int>((seed / 2000) % 2000) - 1000;
    // Positions are multiples of ten while a resistor spans four, so parts at different positions
    // cannot touch and each brings two nodes of its own.
    parts.push_back(&Place(Resistor(), x * 10, y * 10, nullptr, i % 3));
  }
  ASSERT_EQ(Number(), 0);
  for (int i = 0; i < 40; ++i) {
    // Part 0 gets nodes 1 and 2, and part 39 gets 79 and 80, wherever they lie on the grid.
    EXPECT_EQ(parts[i]->pinNodes, (std::vector<int32_t>{2 * i + 1, 2 * i + 2}));
  }
  const std::vector<ConnectionMark> marks = circuit_.nodes.marks;
  for (size_t i = 1; i < marks.size(); ++i) {
    // The strict comparison checks the order by page, then y, then x, and also that no two marks
    // share a point.
    EXPECT_LT(std::tie(marks[i - 1].page, marks[i - 1].y, marks[i - 1].x), std::tie(marks[i].page, marks[i].y, marks[i].x));
  }
  ASSERT_EQ(Number(), 0);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(parts[i]->pinNodes[0], 2 * i + 1);
  ASSERT_EQ(circuit_.nodes.marks.size(), marks.size());
  for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(circuit_.nodes.marks[i].x, marks[i].x);
}

TEST_F(NodeNumberingTest, HiddenPinTakesTheNodeOfItsNameOrGroundWhenTheNameIsMissing) {
  LibraryComponent& macro = Component(kDefinitionMacro, {{0, 0}, {0, 9}}, "AMP");
  macro.SetPinName(0, 'a', "IN", "");
  // The second pin is hidden by its node name. It would lie at (40,49), where nothing touches it,
  // so its node can only come from the name VCC.
  macro.SetPinName(1, 'd', "PWR", "VCC");
  SchematicItem& r = Place(Resistor(), 0, 20, "R1");
  Wire(4, 20, 8, 20);
  GridTextItem& label = Text("VCC", 8, 20);
  SchematicItem& x1 = Place(macro, 40, 40, "X1");

  ASSERT_EQ(Number(), 0);
  EXPECT_EQ(x1.pinNodes[1], r.pinNodes[1]);
  EXPECT_EQ(circuit_.nodes.unresolvedHiddenPin, nullptr);

  // With the label renamed, no net is called VCC any more. Numbering still succeeds, puts the pin
  // on ground and records the part and the missing name.
  label.text = "OTHER";
  ASSERT_EQ(Number(), 0);
  EXPECT_EQ(x1.pinNodes[1], 0);
  EXPECT_EQ(circuit_.nodes.unresolvedHiddenPin, &x1);
  EXPECT_EQ(circuit_.nodes.unresolvedHiddenNode, "VCC");
}

TEST_F(NodeNumberingTest, DigitalPinsOnAnAnalogNodeGetOneInterfaceLabel) {
  LibraryComponent& buffer = Component(58, {{0, 0}, {4, 0}}, "BUF");  // In, Out
  Place(Resistor(), 0, 0, "R1");
  Place(buffer, 4, 0, "U1");  // its input on R1's right pin

  ASSERT_EQ(Number(), 0);
  const FormatCode format;
  std::vector<std::string> texts;
  // Labels are numbered from 1, so the loop includes labelCount itself.
  for (int i = 1; i <= circuit_.nodes.labelCount; ++i) texts.push_back(FormatNodeLabel(circuit_.nodes.labels[i], 1, format, nullptr));
  // R1 takes nodes 1 and 2, and the buffer's output takes 3. Node 2 joins an analog pin to a
  // digital input, so one interface label follows the plain ones. Node 3 has no analog pin and
  // gets none.
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "2$ATOD"}));

  // The half turn takes the output offset (4,0) to (-4,0), which from (8,0) lands on (4,0). Node 2
  // now has a digital input and a digital output.
  Place(buffer, 8, 0, "U2", 0, 2);  // turned half round: input at (8, 0), output on (4, 0)
  ASSERT_EQ(Number(), 0);
  texts.clear();
  for (int i = 1; i <= circuit_.nodes.labelCount; ++i) texts.push_back(FormatNodeLabel(circuit_.nodes.labels[i], 1, format, nullptr));
  EXPECT_EQ(texts.back(), "2$DTOA");
  // The output's direction replaces the input's: the two suffixes together must occur once on node
  // 2.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "2$DTOA") + std::count(texts.begin(), texts.end(), "2$ATOD"), 1);
}

TEST_F(NodeNumberingTest, MovedLabelKeepsItsDisplacementAfterRenumbering) {
  Place(Resistor(), 0, 0, "R1");
  ASSERT_EQ(Number(), 0);
  circuit_.nodes.labels[2].dx = 3;
  circuit_.nodes.labels[2].dy = -1;
  // The new part adds labels after the old ones, so label 2 still belongs to R1's right pin and
  // keeps its move, while label 3 starts with none.
  Place(Resistor(), 0, 8, "R2");
  ASSERT_EQ(Number(), 0);
  EXPECT_EQ(circuit_.nodes.labels[2].dx, 3);
  EXPECT_EQ(circuit_.nodes.labels[2].dy, -1);
  EXPECT_EQ(circuit_.nodes.labels[3].dx, 0);
}

TEST_F(NodeNumberingTest, LargeSchematicDropsItsLabelsInsteadOfRenumberingUnlessForced) {
  Place(Resistor(), 0, 0, "R1");
  ASSERT_EQ(Number(), 0);
  // Lowers the shared limit so that this one resistor already counts as a large schematic.
  NodeRecalcThreshold = 1;
  circuit_.nodes.connectivityChanged = true;
  // While an analysis is open the labels stay as the analysis numbered them.
  EXPECT_EQ(UpdateNodeNumbers(circuit_, false, true, status_), 0);
  EXPECT_EQ(circuit_.nodes.labelCount, 2);
  // The change stays pending, so the next call after the analysis closes can still act on it.
  EXPECT_TRUE(circuit_.nodes.connectivityChanged);
  EXPECT_EQ(UpdateNodeNumbers(circuit_, false, false, status_), 0);
  // Without force, labels and marks are dropped together, as neither would match the changed
  // connections.
  EXPECT_EQ(circuit_.nodes.labelCount, 0);
  EXPECT_TRUE(circuit_.nodes.marks.empty());
  EXPECT_EQ(UpdateNodeNumbers(circuit_, true, false, status_), 0);
  EXPECT_EQ(circuit_.nodes.labelCount, 2);
  // The limit is global and would affect later tests. The checks since it was lowered do not end
  // the test on failure, so this line is still reached.
  NodeRecalcThreshold = kDefaultNodeRecalcThreshold;
  // Only the two numberings showed their prompt, on the status given, and took it away again.
  EXPECT_EQ(status_.StatusPrompts(),
            (std::vector<std::string>{"Processing nodes.", "", "Processing nodes.", ""}));
}

TEST_F(NodeNumberingTest, WiresAndNodeNameTextsTakeTheNodeOfWhatTheyTouch) {
  SchematicItem& r = Place(Resistor(), 0, 0, "R1");
  SchematicItem& first = Wire(4, 0, 8, 0);
  SchematicItem& second = Wire(8, 0, 8, 6);    // reached through the first wire
  Place(Tie(), 8, 6, "T");
  Place(Tie(), 50, 50, "t", 1);
  SchematicItem& far = Wire(50, 50, 60, 50, 1);  // reached through the ties
  SchematicItem& loose = Wire(100, 100, 110, 100);
  GridTextItem& on_net = Text("A", 8, 0);
  GridTextItem& on_loose_wire = Text("B", 110, 100);  // a net without pins has no node

  ASSERT_EQ(Number(), 0);
  EXPECT_EQ(on_net.node, r.pinNodes[1]);
  // The net of this text has a wire but no pin to give it a number, so the node stays -1. The text
  // still gets its node name mark, which makes two.
  EXPECT_EQ(on_loose_wire.node, -1);
  EXPECT_EQ(std::count_if(circuit_.nodes.marks.begin(), circuit_.nodes.marks.end(),
                          [](const ConnectionMark& m) { return m.kind == kMarkNodeName; }),
            2);
  // Must follow the numbering, because it spreads the nodes of pins along wires and through ties
  // of one name. T and t carry the node from page 0 to page 1.
  PropagateWireNodes(circuit_);
  EXPECT_EQ(first.wireNode, r.pinNodes[1]);
  EXPECT_EQ(second.wireNode, r.pinNodes[1]);
  EXPECT_EQ(far.wireNode, r.pinNodes[1]);
  EXPECT_EQ(loose.wireNode, -1);
}

TEST_F(NodeNumberingTest, NodeLabelTextShowsNumberValueAndInterface) {
  NodeLabel label;
  label.node = 12;
  label.index = 1;
  label.domain = kLabelAnalog;
  label.value = 2.5;
  FormatCode format;
  EXPECT_EQ(FormatNodeLabel(label, 1, format, nullptr), "12");
  // Display setting 1 shows the number alone, and 3 adds the value after a colon.
  EXPECT_EQ(FormatNodeLabel(label, 3, format, nullptr), "12:2.5");
  // With an analysis open its solution's voltage shows, not the kept value.
  const double solution[] = {0.0, -4.0};
  EXPECT_EQ(FormatNodeLabel(label, 3, format, solution), "12:-4");
  EXPECT_EQ(FormatNodeLabel(label, 1, format, solution), "12");
  label.interface = kInterfaceDtoA;
  label.domain = kLabelDigital;
  label.value = 3 | 0x1F8;  // high at full strength
  // In the digital domain the stored value is a state code, so the label shows the logic level 1
  // and not the number 507.
  EXPECT_EQ(FormatNodeLabel(label, 3, format, nullptr), "12$DTOA:1");
  EXPECT_EQ(AppendInterfaceSuffix("7", kInterfaceAtoD), "7$ATOD");
}

}  // namespace

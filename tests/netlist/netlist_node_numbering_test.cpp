// Final node numbers after expansion: analog and digital nodes apart, and pins whose domain is
// not their node's.
#include "netlist/netlist_node_numbering.h"
#include "netlist/one_off_build.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/error_codes.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {

using NetlistNodeNumberingTest = SchematicCircuitTest;

constexpr int kAndGate = 58;

TEST_F(NetlistNodeNumberingTest, AnalogAndDigitalNodesAreNumberedApart) {
  V("V1", 7, 0, "1");
  Part(kAndGate, "U1", {3, 4});
  R("R1", 7, 5, "1K");
  R("R2", 5, 0, "1K");
  EXPECT_EQ(Build(), kErrorReported);  // the buffer has no timing model
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{10834}));
  EXPECT_EQ(CircuitBuild(circuit_).analogNodeCount, 2);
  EXPECT_EQ(CircuitBuild(circuit_).digitalNodeCount, 2);
  EXPECT_EQ(Node(7), 1);  // the first analog node after ground is 1 ...
  EXPECT_EQ(Node(5), 2);
  EXPECT_EQ(Node(3), 1);  // ... and so is the first digital node, in its own range
  EXPECT_EQ(Node(4), 2);

  // Without the A/D scan (a flattening) every node is analog.
  OneOffNetlistBuild flattening;
  ASSERT_EQ(flattening.Flatten(circuit_, nullptr, 0), 0);
  EXPECT_EQ(CircuitBuild(circuit_).analogNodeCount, 4);
  EXPECT_EQ(CircuitBuild(circuit_).digitalNodeCount, 0);
}

// A pin on a node of the other domain (no interface between them) is an error naming the part
// in a build that does not expand the circuit (the path-delay view's); a run's build splits the
// node behind an interface (tests/netlist/schematic_interfaces_test.cpp).
TEST_F(NetlistNodeNumberingTest, APinOnANodeOfTheOtherDomainFailsABuildWithoutExpansion) {
  V("V1", 1, 0, "1");
  R("R1", 1, 2, "1K");
  SchematicItem& gate = Part(kAndGate, "U1", {2, 3});
  EXPECT_EQ(PrepareNetlist(circuit_, 0), kErrorReported);
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{17947}));
  EXPECT_NE(LastMessageText().find("U1"), std::string::npos) << LastMessageText();
  EXPECT_EQ(gate.pinNodes[0], -1);
  // Flattening leaves such a pin on ground instead, without a message.
  OneOffNetlistBuild flattening;
  ASSERT_EQ(flattening.Flatten(circuit_, nullptr, kFlattenScanAtoD), 0);
  EXPECT_EQ(gate.pinNodes[0], 0);
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{}));
}

TEST_F(NetlistNodeNumberingTest, LabelsNameTheirNodes) {
  V("V1", 1, 0, "1");
  R("R1", 1, 2, "1K");
  C("C1", 2, 3, "1U");
  Text("OUT", 20, 4);  // on R1's second pin
  EXPECT_EQ(Build(), kErrorReported);
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{10856}));
  EXPECT_EQ(CircuitBuild(circuit_).analogNodeNames[static_cast<size_t>(Node(2))], "OUT");
}

}  // namespace

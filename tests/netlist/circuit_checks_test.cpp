// The topology checks of a built schematic, each with its message.
#include "netlist/circuit_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {

using CircuitChecksTest = SchematicCircuitTest;

TEST_F(CircuitChecksTest, UngroundedCircuitIsMissingItsGroundNotSingular) {
  // Neither part touches node 0, so nothing ties the pair to ground. The exact list of ids below
  // also fails if a second message, such as one about a singular matrix, follows the first.
  V("V1", 1, 2, "DC 5");
  R("R1", 1, 2, "1K");
  EXPECT_EQ(Build(), kErrorReported);
  ASSERT_EQ(MessageIds(), (std::vector<int>{10831}));
  EXPECT_NE(MessageTexts()[0].find("The circuit is missing a ground."), std::string::npos);
}

TEST_F(CircuitChecksTest, VoltageLoops) {
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so each case gets the fixture
    // as its argument.
    void (*place)(CircuitChecksTest&);
    bool loop;
  };
  const Case cases[] = {
      {"two sources in parallel",
       [](CircuitChecksTest& t) {
         t.V("V1", 1, 0, "1");
         t.V("V2", 1, 0, "2");
       },
       true},
      {"two sources in series",
       [](CircuitChecksTest& t) {
         t.V("V1", 1, 2, "1");
         t.V("V2", 2, 0, "2");
       },
       false},
      {"an inductor across a source",
       [](CircuitChecksTest& t) {
         t.V("V1", 1, 0, "1");
         t.L("L1", 1, 0, "1M");
       },
       true},
      {"an E source across a source",
       [](CircuitChecksTest& t) {
         t.V("V1", 1, 0, "1");
         // Both pin pairs are 1 and 0, so E1 lies in parallel with V1 whichever pair is its
         // output.
         t.Part(28, "E1", {1, 0, 1, 0}, "2");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the parts of earlier cases would stay, and the series case would inherit a
    // loop.
    ClearSchematic();
    c.place(*this);
    // In the series case R9 closes a ring 1-2-0 with V1 and V2. The build must still succeed,
    // since a ring with a resistor in it is no voltage loop.
    R("R9", 1, 0, "1K");
    EXPECT_EQ(Build(), c.loop ? kErrorReported : kOk);
    EXPECT_EQ(NewMessageIds(), c.loop ? std::vector<int>{10853} : std::vector<int>{});
    if (c.loop) {
      EXPECT_NE(LastMessageText().find("Inductor/voltage source loop found."), std::string::npos);
    }
  }
}

TEST_F(CircuitChecksTest, SkipInductorLoopStatementLeavesInductorsOut) {
  V("V1", 1, 0, "1");
  L("L1", 1, 0, "1M");
  // The parts are those of the failing inductor case above, so this statement alone accounts for
  // the different result.
  circuit_.textArea = ".SKIP_L_LOOP";
  EXPECT_EQ(Build(), kOk);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(CircuitChecksTest, NodesWithoutADcPath) {
  V("V1", 1, 0, "1");
  // V1 fixes node 1, but nodes 2 and 3 are reached only through capacitors, which carry no DC.
  // Both belong in one message.
  C("C1", 1, 2, "1U");
  C("C2", 2, 3, "1U");
  C("C3", 3, 0, "1U");
  EXPECT_EQ(Build(), kErrorReported);
  ASSERT_EQ(NewMessageIds(), (std::vector<int>{10863}));
  const std::string text = LastMessageText();
  EXPECT_NE(text.find("have no DC path to ground."), std::string::npos) << text;
  // The comma after the name shows that node 2 is listed with another node following it.
  EXPECT_NE(text.find(CircuitBuild(circuit_).analogNodeNames[static_cast<size_t>(Node(2))] + ", "), std::string::npos)
      << text;

  // With the preference, each such node gets a resistor and the build goes on with a warning.
  AddDcPathToGround = true;
  ASSERT_EQ(Build(), kOk);
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{10862}));
  // The schematic has no resistor of its own, so the two counted are those added for nodes 2 and
  // 3.
  EXPECT_EQ(run_.deviceLists[kResistorList].items.count, 2);
}

TEST_F(CircuitChecksTest, OneFloatingNodeIsNamedAlone) {
  V("V1", 1, 0, "1");
  R("R1", 1, 0, "1K");
  C("C1", 1, 2, "1U");
  R("R2", 2, 3, "1K");
  C("C2", 3, 0, "1U");
  EXPECT_EQ(Build(), kErrorReported);
  ASSERT_EQ(NewMessageIds(), (std::vector<int>{10863}));  // nodes 2 and 3 float together
  // R3 grounds node 3, R2 carries that path on to node 2, and L1 from there to node 4, so C4
  // leaves nothing floating.
  R("R3", 3, 0, "1MEG");
  L("L1", 2, 4, "1M");
  C("C4", 4, 0, "1U");
  EXPECT_EQ(Build(), kOk);
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{}));
  I("I1", 0, 5, "1M");
  C("C5", 5, 6, "1U");
  C("C6", 6, 0, "1U");
  EXPECT_EQ(Build(), kErrorReported);  // a current source is a DC path; the node behind C5 has none
  // A single floating node has its own id and wording, apart from the 10863 used for several.
  ASSERT_EQ(NewMessageIds(), (std::vector<int>{10856}));
  EXPECT_NE(LastMessageText().find("Node " + CircuitBuild(circuit_).analogNodeNames[static_cast<size_t>(Node(6))] +
                                   " has no DC path to ground."),
            std::string::npos)
      << LastMessageText();
}

TEST_F(CircuitChecksTest, SingleConnectionsWhenTheOptionAsks) {
  V("V1", 1, 0, "1");
  R("R1", 1, 2, "1K");
  ASSERT_EQ(Build(), kOk);  // the option is off by default
  // The check runs directly on the state the successful build left, with true in place of the
  // option.
  EXPECT_EQ(CheckNodeConnections(build_, circuit_, true), kErrorReported);
  // Node 2 touches only R1. Ground also has a single connection, through V1, yet just one message
  // is expected.
  ASSERT_EQ(MessageIds(), (std::vector<int>{10842}));
  EXPECT_NE(MessageTexts()[0].find("Less than two connections at analog node"), std::string::npos);
}

}  // namespace

/*
 * Runs .IC and .NODESET statements in two steps and checks the node conditions, flags and messages
 * that result. Dispatching a statement leaves it pending in the build state, and
 * ParseNodeValueStatements later turns what is pending into entries of build_.nodeConditions. Both
 * steps share build_, so a test that resolves a second set of statements calls
 * ResetDotCommandState first. Node names must be in the tables before the resolving step, since it
 * looks them up there.
 */
#include "netlist/node_value_statements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "netlist/part_names.h"
#include "netlist/spice_node_names.h"
#include "tests/netlist/dot_command_fixture.h"
#include "engine/run_context.h"
#include "netlist/netlist_build_state.h"

namespace {

// The node numbers expected below rest on SetUp: 1 is node 1 and OUT is node 2. Both flags start
// false, so a true one comes from the test's own statements.
class NodeValueStatementsTest : public DotCommandTest {
 protected:
  void SetUp() override {
    DotCommandTest::SetUp();
    AddNodeNameToTrie(Defs(), "1", 1);
    AddNodeNameToTrie(Defs(), "OUT", 2);
    build_.initialConditionsGiven = false;
    build_.nodesetGiven = false;
  }

  // A digital node of the circuit's name table, as the numbering leaves it.
  void DigitalNode(const char* name, int net) {
    int32_t index = -1;
    // The assertion keeps an index of -1 from subscripting the table. It leaves only this helper,
    // so the calling test would still go on.
    ASSERT_EQ(ParseSpiceNodeName(build_, name, index, kCircuitScope, net, false), kOk);
    NodeNameEntry& entry = Defs().nodeNames.entries[static_cast<size_t>(index)];
    entry.digital = true;
    entry.net = net;
  }

  // The statements dispatched as the text pass does, then resolved as the build does.
  int Resolve(const std::vector<std::string>& statements) {
    for (const std::string& statement : statements) {
      // A failed dispatch ends the sequence before anything is resolved, so an error result can
      // come from either step.
      if (const int result = Run(statement); result != kOk) return result;
    }
    return ParseNodeValueStatements(build_, run_, circuit_);
  }
};

TEST_F(NodeValueStatementsTest, InitialConditionsAndNodeSetsBecomeNodeValues) {
  // V(OUT)=1.5 names one node, so its second node is ground, 0. V(1,OUT) 0.5 gives the pair 1 and
  // 2 and needs no equals sign. The suffix in 2M is milli, hence 2e-3.
  ASSERT_EQ(Resolve({".NODESET V(OUT)=1.5 V(1,OUT) 0.5", ".IC V(1)=2M"}), kOk);
  const std::vector<NodeCondition>& values = build_.nodeConditions;
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].kind, 'V');
  EXPECT_EQ(values[0].node, 2);
  EXPECT_EQ(values[0].secondNode, 0);
  EXPECT_DOUBLE_EQ(values[0].value, 1.5);
  EXPECT_EQ(values[1].node, 1);
  EXPECT_EQ(values[1].secondNode, 2);
  EXPECT_DOUBLE_EQ(values[2].value, 2e-3);
  EXPECT_TRUE(build_.initialConditionsGiven);
  EXPECT_TRUE(build_.nodesetGiven);
  EXPECT_TRUE(sink_.Messages().empty());
}

// An initial condition holds its nodes against a later node set; a later initial condition of
// the same nodes replaces the value.
TEST_F(NodeValueStatementsTest, AnInitialConditionWinsOverANodeSet) {
  ASSERT_EQ(Resolve({".IC V(1)=2", ".NODESET V(1)=3", ".IC V(OUT)=1", ".IC V(OUT)=4"}), kOk);
  ASSERT_EQ(build_.nodeConditions.size(), 2u);
  EXPECT_DOUBLE_EQ(build_.nodeConditions[0].value, 2.0);
  EXPECT_DOUBLE_EQ(build_.nodeConditions[1].value, 4.0);

  // A node set first is replaced by the initial condition.
  ResetDotCommandState(build_);
  ASSERT_EQ(Resolve({".NODESET V(1)=3", ".IC V(1)=2"}), kOk);
  ASSERT_EQ(build_.nodeConditions.size(), 1u);
  EXPECT_DOUBLE_EQ(build_.nodeConditions[0].value, 2.0);
}

// D(node) names a digital node of the text circuit, numbered apart from the analog ones.
TEST_F(NodeValueStatementsTest, DigitalStates) {
  DigitalNode("CLK", 1);
  DigitalNode("Q", 2);
  // Q and OUT are both number 2 in their own ranges, and the kind 'D' tells the entries apart.
  ASSERT_EQ(Resolve({".IC D(Q)='1 D(CLK)=X"}), kOk);
  const std::vector<NodeCondition>& values = build_.nodeConditions;
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].kind, 'D');
  EXPECT_EQ(values[0].node, 2);
  EXPECT_EQ(values[0].digitalState, 3);
  EXPECT_EQ(values[1].node, 1);
  EXPECT_EQ(values[1].digitalState, 4);

  // An analog node is no digital node.
  ResetDotCommandState(build_);
  EXPECT_EQ(Resolve({".IC D(OUT)=1"}), kErrorReported);
  EXPECT_EQ(sink_.Messages().back().message_id, 10924);
}

TEST_F(NodeValueStatementsTest, StatementErrors) {
  // CLK has to exist so that D(CLK)=Q gets past the node lookup and fails on the state.
  DigitalNode("CLK", 1);
  struct Case {
    const char* statement;
    int id;
    const char* text;
  };
  for (const Case& c : {
           Case{".IC V 1)=2", 11900, "Expecting '('."},
           Case{".IC V(1=2", 11900, "Expecting ')'."},
           Case{".IC V(9)=2", 10924, "Node not defined."},
           Case{".IC V(1)=", 10927, "Expecting a value but found 'nothing'."},
           Case{".IC V(1)=ABC", 10927, "Expecting a value but found 'ABC'."},
           Case{".IC D(CLK)=Q", 10925, "Expecting a digital state but found 'Q'."},
           Case{".IC I(L1)=1M", 10926, "Inductor not defined."},
           Case{".IC V(1)=2 EXTRA", 11903, "Extra text '.IC V(1)=2 EXTRA' found."},
           Case{".NODESET 5", 11903, "Extra text '.NODESET 5' found."},
       }) {
    SCOPED_TRACE(c.statement);
    ResetDotCommandState(build_);
    // Messages pile up across the cases, as the reset does not empty the sink, so each case is
    // measured against the count before it.
    const size_t before = sink_.Messages().size();
    EXPECT_EQ(Resolve({c.statement}), kErrorReported);
    ASSERT_EQ(sink_.Messages().size(), before + 1);
    EXPECT_EQ(sink_.Messages().back().message_id, c.id);
    EXPECT_NE(sink_.Messages().back().text.find(c.text), std::string::npos) << sink_.Messages().back().text;
  }
  // Each case adds one message, so index 2 belongs to the third case, V(9). A case inserted ahead
  // of it would shift this index.
  EXPECT_NE(ShownText(sink_.Messages()[2]).find("Node: 9"), std::string::npos);
}

TEST_F(NodeValueStatementsTest, NodesOfASubcircuitAreLookedUpInItsScope) {
  Defs().scopes.resize(3);
  Defs().scopes[2].scopeName = "X1";
  AddNodeNameToTrie(Defs(), "X1.IN", 7);
  // With scope 2 current, the plain IN of the statement finds X1.IN, node 7.
  Defs().currentScope = 2;
  ASSERT_EQ(Resolve({".IC V(IN)=1"}), kOk);
  ASSERT_EQ(build_.nodeConditions.size(), 1u);
  EXPECT_EQ(build_.nodeConditions[0].node, 7);
}

TEST_F(NodeValueStatementsTest, PendingStatementsAreForgottenByEachBuild) {
  EXPECT_EQ(Run(".IC V(1)=2"), kOk);
  ResetDotCommandState(build_);
  ASSERT_EQ(ParseNodeValueStatements(build_, run_, circuit_), kOk);
  EXPECT_TRUE(build_.nodeConditions.empty());
  EXPECT_FALSE(build_.initialConditionsGiven);
}

}  // namespace

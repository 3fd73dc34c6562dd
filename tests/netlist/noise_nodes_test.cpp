// The Noise Input and Noise Output texts resolved on a built text circuit.
#include "netlist/noise_nodes.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error_codes.h"
#include "engine/run_control.h"
#include "netlist/node_value_statements.h"
#include "tests/netlist/text_circuit_fixture.h"

namespace {

class NoiseNodesTest : public TextCircuitTest {
 protected:
  void SetUp() override {
    TextCircuitTest::SetUp();
    ASSERT_EQ(BuildText("noise nodes\n"
                        "V1 IN 0 DC 1\n"
                        "I1 0 MID DC 1m\n"
                        "R1 IN OUT 1k\n"
                        "R2 OUT 0 1k\n"
                        "R3 MID 0 1k\n"),
              kOk)
        << LastMessageText();
    out_ = FindNodeIndexByName(circuit_, "OUT", kCircuitScope);
    in_ = FindNodeIndexByName(circuit_, "IN", kCircuitScope);
    mid_ = FindNodeIndexByName(circuit_, "MID", kCircuitScope);
    ASSERT_GT(out_, 0);
    ASSERT_GT(in_, 0);
    ASSERT_GT(mid_, 0);
  }
  int out_ = 0, in_ = 0, mid_ = 0;
};

TEST_F(NoiseNodesTest, OutputTextGivesTheNodePair) {
  struct Case {
    const char* text;
    int first, second;
  };
  for (const Case& c : {Case{"OUT", out_, 0}, Case{"out,OUT", out_, 0}, Case{"OUT,IN", out_, in_},
                        Case{" OUT , 0", out_, 0}, Case{"0,OUT", 0, out_}}) {
    SCOPED_TRACE(c.text);
    int first = -1, second = -1;
    EXPECT_EQ(ParseNoiseOutputNodes(TextRun(), circuit_, c.text, first, second), kOk);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(TextRun().control.fatalError, 0);
  }
}

TEST_F(NoiseNodesTest, UnknownOutputNodeStopsTheRun) {
  for (const char* text : {"NOWHERE", "OUT,NOWHERE", "", ",OUT"}) {
    SCOPED_TRACE(text);
    ResetRunControl(TextRun());
    int first = -1, second = -1;
    EXPECT_EQ(ParseNoiseOutputNodes(TextRun(), circuit_, text, first, second), kErrorReported);
    EXPECT_EQ(TextRun().control.fatalError, 1);
    EXPECT_NE(LastMessageText().find("Illegal node name."), std::string::npos) << LastMessageText();
    // Nothing more is done while the error is pending.
    EXPECT_EQ(ParseNoiseOutputNodes(TextRun(), circuit_, "OUT", first, second), kErrorReported);
  }
}

TEST_F(NoiseNodesTest, InputTextNamesASource) {
  NoiseInputSource source;
  ASSERT_EQ(FindNoiseInputSource(TextRun(), circuit_, "V1", source), kOk);
  EXPECT_EQ(source.first, in_);
  EXPECT_EQ(source.second, 0);
  EXPECT_FALSE(source.unitMagnitude);
  ASSERT_EQ(FindNoiseInputSource(TextRun(), circuit_, "i1", source), kOk);
  EXPECT_EQ(source.first, 0);
  EXPECT_EQ(source.second, mid_);
  EXPECT_EQ(TextRun().control.fatalError, 0);
}

TEST_F(NoiseNodesTest, InputTextNamingAnythingElseStopsTheRun) {
  for (const char* text : {"R1", "X9", ""}) {
    SCOPED_TRACE(text);
    ResetRunControl(TextRun());
    NoiseInputSource source;
    EXPECT_EQ(FindNoiseInputSource(TextRun(), circuit_, text, source), kErrorReported);
    EXPECT_EQ(TextRun().control.fatalError, 1);
    EXPECT_NE(LastMessageText().find("Source not found."), std::string::npos) << LastMessageText();
  }
}

}  // namespace

namespace {

// The noise output and the transfer function's output are found as the engine numbers its
// nodes, from the text's node table: a subcircuit's pin names the caller's node (X1.B is OUT),
// and a digital name is no analog node.
TEST_F(TextCircuitTest, NoiseAndTransferOutputsAreTheNodesTheEngineSolves) {
  ASSERT_EQ(BuildText("pins and digital nodes\n"
                      "US STIM(1,1) 0 0 D1 IO\n+ 0NS 0\n"
                      ".SUBCKT S A B\nR1 A Q 1k\nR2 Q B 1k\n.ENDS\n"
                      "V1 IN 0 DC 1\nX1 IN OUT S\nR3 OUT 0 1k\n"
                      "U1 BUF 0 0 D1 D2 DLY IO\n"
                      ".MODEL DLY UGATE ()\n.MODEL IO UIO ()\n"),
            kOk)
      << LastMessageText();
  const int out = NetOf("OUT");
  ASSERT_GT(out, 0);
  // (the lookup of the name trie, which these took before, knows no pin of a subcircuit call)
  EXPECT_EQ(FindNodeIndexByName(circuit_, "X1.B", kCircuitScope), -1);
  int first = -1, second = -1;
  EXPECT_EQ(ParseNoiseOutputNodes(TextRun(), circuit_, "X1.B,X1.A", first, second), kOk) << LastMessageText();
  EXPECT_EQ(first, out);
  EXPECT_EQ(second, NetOf("IN"));
  EXPECT_EQ(FindNodeNumberByName(circuit_, "X1.Q", kCircuitScope, false), NetOf("X1.Q"));
  EXPECT_EQ(FindNodeNumberByName(circuit_, "D2", kCircuitScope, false), -1);
  EXPECT_EQ(FindNodeNumberByName(circuit_, "D2", kCircuitScope, true), NetOf("D2"));
}

}  // namespace

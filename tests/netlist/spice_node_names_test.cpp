#include "netlist/spice_node_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/program_state.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"

namespace {

class SpiceNodeNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    defs_.scopes.assign(3, SubcircuitScope());
    defs_.scopes[0].scopeName = kGlobalIncludeScopeName;
    defs_.scopes[2].scopeName = "x1";
    defs_.scopes[2].parentScope = kCircuitScope;
    build_.definitions = &defs_;
  }
  void TearDown() override { ResetProgramState(); }

  // The name of the entry a name resolves to in the scope.
  std::string Resolved(const std::string& name, int scope) {
    int32_t index = -1;
    EXPECT_EQ(ParseSpiceNodeName(build_, name, index, scope, -1, false), kOk) << name;
    if (index < 0) return "?";
    return NodeNameTable(defs_)[static_cast<size_t>(index)].name;
  }

  NetlistDefinitions defs_;
  // The build the names are read in, bound to the thread for the messages, which fail it.
  NetlistBuildState build_;
  ThreadMessageBuild current_build_{build_, nullptr};
};

struct QualifiedCase {
  const char* name;
  int scope;
  const char* entry;
};

// A name of the circuit's scope in upper case is its own qualified name; every other name is
// upper-cased and prefixed with its scope's name, and global names stay plain in any scope.
TEST_F(SpiceNodeNamesTest, NamesAreQualifiedByCaseAndScope) {
  const std::vector<QualifiedCase> cases = {
      {"N1", kCircuitScope, "N1"},
      {"n1", kCircuitScope, "N1"},
      {"Out+", kCircuitScope, "OUT+"},
      {"[N2]", kCircuitScope, "N2"},
      {"[n2]", kCircuitScope, "N2"},
      {"A", 2, "X1.A"},
      {"a", 2, "X1.A"},
      {"A", kGlobalIncludeScope, "'QNTRINC'.A"},
      {"0", 2, "0"},
      {"$G_DPWR", 2, "$G_DPWR"},
      {"$D_HI", kCircuitScope, "$D_HI"},
  };
  for (const QualifiedCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Resolved(c.name, c.scope), c.entry);
  }
  // Each name was found again rather than made twice.
  EXPECT_EQ(NodeNameTable(defs_).size(), 8u);  // with ground
}

TEST_F(SpiceNodeNamesTest, ANameOfTheTableItselfMakesAnEntryOfItsOwnWithAGivenNet) {
  int32_t first = -1;
  ASSERT_EQ(ParseSpiceNodeName(build_, "N1", first, kCircuitScope, -1, false), kOk);
  // The name passed lies in the table, which grows (and may move) while the entry is made.
  for (int net = 5; net < 40; ++net) {
    int32_t index = -1;
    const std::string& name = NodeNameTable(defs_)[static_cast<size_t>(first)].name;
    ASSERT_EQ(ParseSpiceNodeName(build_, name, index, kCircuitScope, net, false), kOk);
    EXPECT_EQ(NodeNameTable(defs_)[static_cast<size_t>(index)].name, "N1");
    EXPECT_EQ(NodeNameTable(defs_)[static_cast<size_t>(index)].net, net);
  }
  // The name now finds the last entry made for it.
  int32_t found = -1;
  ASSERT_EQ(ParseSpiceNodeName(build_, "N1", found, kCircuitScope, -1, false), kOk);
  EXPECT_EQ(NodeNameTable(defs_)[static_cast<size_t>(found)].net, 39);
}

// The end of a build frees the name index; the names are found as before, a name entered twice
// finds its last entry, and a name made afterwards is numbered after the others, not again.
TEST_F(SpiceNodeNamesTest, NamesAreFoundAfterTheIndexIsReleased) {
  int32_t in = -1;
  int32_t out = -1;
  int32_t twice = -1;
  int32_t nested = -1;
  ASSERT_EQ(ParseSpiceNodeName(build_, "IN", in, kCircuitScope, -1, false), kOk);
  ASSERT_EQ(ParseSpiceNodeName(build_, "OUT", out, kCircuitScope, -1, false), kOk);
  ASSERT_EQ(ParseSpiceNodeName(build_, "a", nested, 2, -1, false), kOk);
  ASSERT_EQ(ParseSpiceNodeName(build_, "OUT", twice, kCircuitScope, 9, false), kOk);
  ASSERT_NE(twice, out);
  const size_t entries = NodeNameTable(defs_).size();
  ReleaseNodeNameIndex(defs_);
  EXPECT_TRUE(defs_.nodeNames.index.empty());
  EXPECT_EQ(NodeNameTable(defs_).size(), entries);

  struct Case {
    const char* name;
    int scope;
    int32_t index;
  };
  const Case cases[] = {{"IN", kCircuitScope, in}, {"out", kCircuitScope, twice}, {"A", 2, nested}, {"0", 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t index = -1;
    ASSERT_EQ(ParseSpiceNodeName(build_, c.name, index, c.scope, -1, false), kOk);
    EXPECT_EQ(index, c.index);
  }
  EXPECT_EQ(NodeNameEntryOf(defs_.nodeNames, "X1.A"), nested);
  EXPECT_EQ(NodeNameEntryOf(defs_.nodeNames, "NONE"), -1);
  EXPECT_EQ(NodeNameTable(defs_).size(), entries);

  // Released again, a new name comes first: it joins the index made again, after the others.
  ReleaseNodeNameIndex(defs_);
  int32_t added = -1;
  ASSERT_EQ(ParseSpiceNodeName(build_, "NEW", added, kCircuitScope, -1, false), kOk);
  EXPECT_EQ(static_cast<size_t>(added), entries);
  EXPECT_EQ(NodeNameTable(defs_)[static_cast<size_t>(added)].net, 10);
  EXPECT_EQ(NodeNameEntryOf(defs_.nodeNames, "IN"), in);
}

}  // namespace

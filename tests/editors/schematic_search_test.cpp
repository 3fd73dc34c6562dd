// The Search of a schematic over component types, attribute values, grid texts and node names:
// the search goes on after the last match, wraps round, and finds nothing when nothing matches.
#include "editors/schematic/schematic_search.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "core/error_codes.h"
#include "core/key_value_file.h"
#include "core/program_state.h"
#include "tests/circuit/schematic_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

class SchematicSearchTest : public SchematicFixture {
 protected:
  void SetUp() override {
    SchematicFixture::SetUp();
    ResetProgramState();
    Place(Component(6, {{0, 0}, {0, 4}, {4, 0}}, "2N2222"), 10, 10, "Q1");
    SetAttribute(circuit_, Place(Resistor(), 20, 10, "R1"), kAttrValue, "10K");
    Place(Component(6, {{0, 0}, {0, 4}, {4, 0}}, "2N3904"), 30, 10, "Q2");
    SetAttribute(circuit_, Place(Resistor(), 40, 10, "R2"), kAttrValue, "1K");
    Text("OUT", 24, 10);
    Text(".TRAN 1U 1M", 2, 30);
  }
  void TearDown() override {
    ResetProgramState();
    SchematicFixture::TearDown();
  }
  // The PART names (or texts) of the next `count` matches.
  std::vector<std::string> Next(int kind, const std::string& text, bool whole_word, int count) {
    SchematicSearchState& state = SchematicSearch();
    SetSchematicSearch(state, kind, whole_word, text);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      SchematicFound found;
      if (!FindInSchematic(circuit_, state, i == 0, found)) {
        names.push_back("-");
      } else if (found.component != nullptr) {
        names.push_back(GetAttributeValue(found.component, kAttrPart));
      } else if (found.gridText != nullptr) {
        names.push_back(found.gridText->text);
      } else {
        names.push_back("node");
      }
    }
    return names;
  }
};

TEST_F(SchematicSearchTest, EachKindFindsItsMatchesInTurnAndWrapsRound) {
  using Names = std::vector<std::string>;
  // A Component Type search for "2N" without Whole Word finds both transistors, then Q1 again.
  EXPECT_EQ(Next(kSearchComponentType, "2n", false, 3), (Names{"Q1", "Q2", "Q1"}));
  EXPECT_EQ(Next(kSearchComponentType, "2N", true, 1), (Names{"-"}));
  EXPECT_EQ(Next(kSearchAttributeText, "1k", true, 2), (Names{"R2", "R2"}));
  EXPECT_EQ(Next(kSearchAttributeText, "k", false, 2), (Names{"R1", "R2"}));
  EXPECT_EQ(Next(kSearchGridText, "tran", false, 1), (Names{".TRAN 1U 1M"}));
  // A node name no node bears as its number is found as the grid text on the node.
  EXPECT_EQ(Next(kSearchNodeName, "OUT", true, 1), (Names{"OUT"}));
  EXPECT_EQ(Next(kSearchNodeName, ".TRAN", false, 1), (Names{"-"}));
  EXPECT_EQ(Next(kSearchGridText, "nothing", false, 1), (Names{"-"}));
}

TEST_F(SchematicSearchTest, TheRecentSearchesKeepTheirKindsNewestFirst) {
  SchematicSearchState& state = SchematicSearch();
  SetSchematicSearch(state, kSearchGridText, false, "OUT");
  SetSchematicSearch(state, kSearchAttributeText, false, "a text longer than twenty-one characters");
  SetSchematicSearch(state, kSearchGridText, true, "OUT");
  ASSERT_EQ(state.recent.size(), 2u);
  EXPECT_EQ(state.recent[0].text, "OUT");
  EXPECT_EQ(state.recent[0].kind, 'G');
  EXPECT_EQ(state.recent[1].text, "a text longer than tw");
  EXPECT_EQ(state.recent[1].kind, 'A');
  EXPECT_EQ(SearchKindOfLetter('A'), kSearchAttributeText);
  EXPECT_EQ(SearchKindOfLetter('x'), kSearchNodeName);
}

TEST_F(SchematicSearchTest, TheRecentSearchesAreKeptInTheSettingsSection) {
  SchematicSearchState& state = SchematicSearch();
  SetSchematicSearch(state, kSearchNodeName, false, "VOUT");
  SetSchematicSearch(state, kSearchComponentType, false, "2N");
  TemporaryFolder folder;
  IOKEYS out;
  ASSERT_EQ(out.OpenWrite(folder.Path("s.dat")), kOk);
  out.WriteSectionHeader("Last Used Schematic Search Text");
  EXPECT_EQ(SchematicSearchTextSection(out), kOk);
  ASSERT_EQ(out.Close(), kOk);
  EXPECT_EQ(folder.Read("s.dat"),
            "[Last Used Schematic Search Text]\r\nMax=10\r\nSEARCH_1=2N\r\nTYPE_1=C\r\nSEARCH_2=VOUT\r\nTYPE_2=N\r\n");

  // Read back into an empty state; a text too long for the search is cut, a slot without a kind
  // letter searches node names.
  std::ofstream(folder.Path("s.dat"), std::ios::binary | std::ios::app)
      << "SEARCH_3=a text longer than twenty-one characters\r\nSEARCH_4=R1\r\nTYPE_4=A\r\n";
  state.recent.clear();
  IOKEYS in;
  ASSERT_EQ(in.OpenReadPlain(folder.Path("s.dat")), kOk);
  std::string line;
  in.NextKeyLine(line);
  EXPECT_EQ(SchematicSearchTextSection(in), kOk);
  EXPECT_EQ(in.Close(), kOk);
  std::vector<std::pair<std::string, char>> recent;
  for (const RecentSearch& r : state.recent) recent.emplace_back(r.text, r.kind);
  EXPECT_EQ(recent, (std::vector<std::pair<std::string, char>>{
                        {"2N", 'C'}, {"VOUT", 'N'}, {"a text longer than tw", 'N'}, {"R1", 'A'}}));
}

}  // namespace

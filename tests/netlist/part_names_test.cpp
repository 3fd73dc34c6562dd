/*
 * Stores part and node names in the definitions' character tries and checks what lookups return,
 * which names pass the character rules and which messages a bad or duplicate name produces. The
 * tests share defs_, which the add calls fill and the lookups and CheckPartName read, and sink_,
 * which collects the messages and hands out scripted replies. Names have to be added before they
 * are looked up, and a reply has to be scripted before the check that asks for it.
 */
#include "netlist/part_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/message_buttons.h"
#include "expr/reserved_or_bad_name.h"
#include "tests/netlist/model_statement_fixture.h"

namespace {

// Device instances are made by the device builders; the tries only keep their addresses, so
// any object's address stands for one here.
struct FakeInstance {
  int id = 0;
};
// The tests only compare the resulting pointer and never read through it, so the cast is enough; a
// lookup that touched the instance's members would break it.
const DeviceInstance* AsInstance(const FakeInstance& instance) {
  return reinterpret_cast<const DeviceInstance*>(&instance);
}

class PartNamesTest : public ModelStatementTest {};

class Component : public MessageComponent {
 public:
  std::optional<std::string> PartName() const override { return "R#1"; }
  int ScopeIndex() const override { return kCircuitScope; }
};

TEST_F(PartNamesTest, TriesFindWhatWasStoredByEveryCharacter) {
  FakeInstance r1;
  FakeInstance x1r1;
  AddPartNameToTrie(defs_, "R1", AsInstance(r1));
  AddPartNameToTrie(defs_, "X1.R1", AsInstance(x1r1));
  AddNodeNameToTrie(defs_, "X1.OUT", 12);
  AddNodeNameToTrie(defs_, "$D_HI", 3);
  EXPECT_EQ(FindPartInTrie(defs_, "R1"), AsInstance(r1));
  EXPECT_EQ(FindPartInTrie(defs_, "X1.R1"), AsInstance(x1r1));
  // X1 is the start of two stored names but was never stored itself, so a path that merely exists
  // must not count as a match. R1X is the opposite case, running on past a stored name.
  EXPECT_EQ(FindPartInTrie(defs_, "X1"), nullptr);
  EXPECT_EQ(FindPartInTrie(defs_, "R1X"), nullptr);
  EXPECT_EQ(FindNodeNameIndex(defs_, "X1.OUT"), 12);
  EXPECT_EQ(FindNodeNameIndex(defs_, "$D_HI"), 3);
  EXPECT_EQ(FindNodeNameIndex(defs_, "X1.OU"), -1);
  EXPECT_EQ(FindNodeNameIndex(defs_, "x1.out"), -1);  // lower case has no slot
  // A character outside the 44 is never stored, so the name is never found.
  AddNodeNameToTrie(defs_, "N#2", 5);
  EXPECT_EQ(FindNodeNameIndex(defs_, "N#2"), -1);
  // The refused N#2 must not leave its index 5 behind on the part of the name before the bad
  // character.
  EXPECT_EQ(FindNodeNameIndex(defs_, "N"), -1);
  ClearNameTries(defs_);
  EXPECT_EQ(FindPartInTrie(defs_, "R1"), nullptr);
  EXPECT_EQ(FindNodeNameIndex(defs_, "X1.OUT"), -1);
  EXPECT_EQ(GetNodeTrieNodeCount(defs_), 0);
}

// The last character of a name needs no node of its own. A adds none, AB adds one, ABC adds a
// second, and ABD shares both of ABC's nodes, so the count stays at 2.
TEST_F(PartNamesTest, OneCharacterNamesLeaveTheTrieUnused) {
  AddNodeNameToTrie(defs_, "A", 1);
  EXPECT_EQ(GetNodeTrieNodeCount(defs_), 0);
  EXPECT_EQ(FindNodeNameIndex(defs_, "A"), 1);
  AddNodeNameToTrie(defs_, "AB", 2);
  EXPECT_EQ(GetNodeTrieNodeCount(defs_), 1);
  AddNodeNameToTrie(defs_, "ABC", 3);
  AddNodeNameToTrie(defs_, "ABD", 4);
  EXPECT_EQ(GetNodeTrieNodeCount(defs_), 2);
}

TEST_F(PartNamesTest, PartsAreFoundByTheirQualifiedNames) {
  // Three entries make index 2 valid. Its scope name X1 is what turns R5 looked up in scope 2 into
  // X1.R5; in the circuit scope R5 stays unqualified and is not found.
  defs_.scopes.resize(3);
  defs_.scopes[2].scopeName = "X1";
  FakeInstance r1;
  FakeInstance inner;
  AddPartNameToTrie(defs_, "R1", AsInstance(r1));
  AddPartNameToTrie(defs_, "X1.R5", AsInstance(inner));
  EXPECT_EQ(FindPartByName(defs_, "r1", kCircuitScope), AsInstance(r1));  // upper-cased first
  EXPECT_EQ(FindPartByName(defs_, "x1.r5", kCircuitScope), AsInstance(inner));
  EXPECT_EQ(FindPartByName(defs_, "R5", 2), AsInstance(inner));
  EXPECT_EQ(FindPartByName(defs_, "R5", kCircuitScope), nullptr);
  EXPECT_EQ(FindPartByName(defs_, "X1.R5", -1), AsInstance(inner));
}

// This differs from FindNodeNameIndex, which finds a one-character name even while the node count
// is 0.
TEST_F(PartNamesTest, BeforeTheTrieIsInUseNoPartIsFound) {
  FakeInstance r;
  AddPartNameToTrie(defs_, "R", AsInstance(r));  // one character: no node, the trie stays unused
  EXPECT_EQ(FindPartByName(defs_, "r", kCircuitScope), nullptr);
}

TEST_F(PartNamesTest, NameRules) {
  struct Case {
    const char* name;
    bool notAlphanumeric;
    bool notIdentifier;
    bool reservedOrBad;
  };
  // The three rules are independent: 1R breaks only the identifier rule because of its leading
  // digit, pi is a good identifier but reserved even in lower case, and the empty name fails all
  // three.
  const Case cases[] = {
      {"R1", false, false, false},     {"R$1-2/+*%", false, true, false}, {"1R", false, true, false},
      {"_a", false, false, false},     {"R.1", true, true, true},         {"R#1", true, true, true},
      {"", true, true, true},          {"pi", false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNameNotAlphanumeric(c.name, kCheckCharacters), c.notAlphanumeric) << c.name;
    EXPECT_EQ(IsNotIdentifier(c.name), c.notIdentifier) << c.name;
    EXPECT_EQ(IsReservedOrBadName(c.name), c.reservedOrBad) << c.name;
  }
  EXPECT_FALSE(IsNameNotAlphanumeric("R.1", kCheckCharacters | kAllowPoint));
}

TEST_F(PartNamesTest, BadNamesAreReportedOnceByWhatTheyAre) {
  Component component;
  // The second field separates the two subjects: 0 gives the part that can be renamed, -1 the text
  // part.
  const PartNameSubject schematic_part{&component, 0};
  const PartNameSubject text_part{&component, -1};
  FakeInstance existing;
  AddPartNameToTrie(defs_, "R22", AsInstance(existing));

  // A text part cannot be renamed: the plain message.
  EXPECT_TRUE(CheckPartName(defs_, "R#1", kCircuitScope, kPartNameChecks, &text_part));
  // A schematic part: the question, and Yes asks for the parts to be renamed.
  sink_.ScriptReplies({kButtonYes});
  EXPECT_TRUE(CheckPartName(defs_, "R#1", kCircuitScope, kPartNameChecks, &schematic_part));
  EXPECT_TRUE(defs_.renamePartsRequested);
  // A part in a subcircuit: the plain message again.
  EXPECT_TRUE(CheckPartName(defs_, "R#1", 2, kPartNameChecks, &schematic_part));
  // Without a part the message names the label.
  EXPECT_TRUE(CheckPartName(defs_, "R#1", kCircuitScope, kDefinitionNameChecks, nullptr));
  // Reserved names; a bad name that is also a duplicate is reported once.
  EXPECT_TRUE(CheckPartName(defs_, "PI", kCircuitScope, kDefinitionNameChecks, nullptr));
  EXPECT_TRUE(CheckPartName(defs_, "R22", kCircuitScope, kPartNameChecks, &schematic_part));
  EXPECT_TRUE(CheckPartName(defs_, "R22", kCircuitScope, kCheckDuplicate | kReportFound, nullptr));
  // Silent checks report nothing.
  EXPECT_TRUE(CheckPartName(defs_, "R#1", kCircuitScope, kCheckCharacters, nullptr));
  EXPECT_FALSE(CheckPartName(defs_, "R23", kCircuitScope, kPartNameChecks, &schematic_part));

  // Eight checks above return true but only seven leave a message, because the silent one adds
  // none; R23 returns false and adds none either. The ids stand in call order, so moving a check
  // also shifts the indexes used below.
  EXPECT_EQ(MessageIds(), (std::vector<int>{10900, 10899, 10900, 10897, 10889, 10898, 10896}));
  EXPECT_EQ(sink_.Messages()[0].text, "Illegal character in label 'R#1'.\nPart:\tR#1");
  EXPECT_EQ(sink_.Messages()[3].text, "Illegal character in label 'R#1'.\n");
  EXPECT_EQ(sink_.Messages()[4].caption_kind, "Error");
  EXPECT_EQ(sink_.Messages()[6].text, "Duplicate definition.\nText:\tR22");
}

// The same call on a schematic part asks a question in the test above. With the flag set, the name
// still counts as bad, but nothing is shown and no reply is needed.
TEST_F(PartNamesTest, RenamingCanBeSuppressed) {
  Component component;
  const PartNameSubject part{&component, 0};
  defs_.partRenamingSuppressed = true;
  EXPECT_TRUE(CheckPartName(defs_, "R#1", kCircuitScope, kPartNameChecks, &part));
  EXPECT_TRUE(sink_.Messages().empty());
}

}  // namespace

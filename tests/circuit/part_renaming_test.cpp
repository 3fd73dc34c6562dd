/*
 * Tests for replacing names inside formulas and for the two operations built on it: renumbering
 * the parts of a circuit by position, and renaming defines that clash with node names. The first
 * tests call ReplaceToken on plain strings. The others place parts and texts on the fixture's
 * circuit, run RenameParts or RenameClashingDefines once, and check part names, attribute values,
 * grid texts and the text area. FakeReferences stands for a document outside the circuit that also
 * holds part names.
 */
#include "circuit/part_renaming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/circuit/schematic_fixture.h"

namespace {

TEST(ReplaceTokenTest, ReplacesWholeWordsOnly) {
  struct Case {
    const char* text;
    const char* old_name;
    const char* new_name;
    const char* expected;
  };
  // A match needs a word boundary on both sides. Letters, digits and underscore continue a word,
  // so XR1, R10 and R1_x stay, while a dot or parenthesis ends it, as in V(R1.1). Case is ignored:
  // r1 becomes R5. An empty old name changes nothing.
  const Case cases[] = {
      {"R1+R10", "R1", "R5", "R5+R10"},
      {"XR1*r1", "R1", "R5", "XR1*R5"},
      {"R1", "R1", "Rload", "Rload"},
      {"V(R1.1)", "R1", "R2", "V(R2.1)"},
      {"2*R1 R1_x", "R1", "R2", "2*R2 R1_x"},
      {"R1R1", "R1", "R2", "R1R1"},
      {"text", "", "R2", "text"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ReplaceToken(text, nullptr, c.old_name, c.new_name);
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

TEST(ReplaceTokenTest, ShadowKeepsEarlierReplacementsFromMatchingAgain) {
  std::string text = "R2+R1";
  std::string shadow = text;
  // This call turns R2+R1 into R1+R1 and marks the first place in the shadow. The next call then
  // changes only the second R1, giving R1+R2; without the shadow it would change both and give
  // R2+R2.
  ReplaceToken(text, &shadow, "R2", "R1");
  ReplaceToken(text, &shadow, "R1", "R2");
  EXPECT_EQ(text, "R1+R2");
  // Text and shadow have to keep equal lengths, as a position in one stands for the same position
  // in the other.
  EXPECT_EQ(shadow.size(), text.size());
}

// Records what the renaming hands to the document and changes the texts it is given.
class FakeReferences : public PartNameReferences {
 public:
  std::vector<std::string> texts;
  bool changed = false;
  void SubstitutePartNames(const std::function<bool(std::string&)>& substitute) override {
    for (std::string& text : texts) substitute(text);
  }
  void PartNamesChanged() override { changed = true; }
};

class PartRenamingTest : public SchematicFixture {
 protected:
  std::string Part(const SchematicItem& item) { return GetAttributeValue(&item, kAttrPart); }
  // Looks for the helper attribute on every item of the circuit, so the tests can tell that
  // renaming left none behind.
  bool HasTempPart() {
    for (SchematicItem* item = circuit_.items.head; item != nullptr; item = item->next) {
      if (FindAttribute(item, kAttrTempPart) != nullptr) return true;
    }
    return false;
  }
};

TEST_F(PartRenamingTest, RenamesByPositionAndCarriesNamesIntoFormulas) {
  // Numbers go by y first, then by x: upper (30, 10) becomes R1, other (5, 20) R2 and lower (10,
  // 20) R3, whatever the order of placing.
  SchematicItem& lower = Place(Resistor(), 10, 20, "R1");
  SchematicItem& upper = Place(Resistor(), 30, 10, "R2");
  SchematicItem& other = Place(Resistor(), 5, 20, "R2");  // a duplicate, left of the lower one
  SetAttribute(circuit_, other, kAttrValue, "2*R1+R10");
  Text(".DEFINE GAIN R1*2", 1, 1);
  Text("R1", 2, 2);  // not a dot command: a node name stays
  GridTextItem& flag = Text(".PARAM X=R1", 3, 3);
  // Set after Text, which updates the flags from the text itself. A text flagged this way keeps
  // its old names although it starts with a dot.
  flag.flags |= kGridTextIsFlag;
  circuit_.textArea = "* R1\r\n.PARAM P=R1\r\n+ +R2\r\n.ic v(1)=0\r\n";
  FakeReferences references;
  references.texts = {"V(R1)-V(R2)", "R2.Value"};
  circuit_.partNameReferences = &references;

  RenameParts(circuit_);

  EXPECT_EQ(Part(upper), "R1");
  EXPECT_EQ(Part(other), "R2");
  EXPECT_EQ(Part(lower), "R3");
  // Old R1 is now R3; old R2 (both of them) is now R1 and R2 - the first of equal names wins.
  EXPECT_EQ(GetAttributeValue(&other, kAttrValue), "2*R3+R10");
  EXPECT_EQ(circuit_.gridTexts.head->text, ".DEFINE GAIN R3*2");
  EXPECT_EQ(circuit_.gridTexts.head->next->text, "R1");
  EXPECT_EQ(flag.text, ".PARAM X=R1");
  // The comment line keeps R1, while the .PARAM line and its continuation are joined into one line
  // and both names in it are replaced.
  EXPECT_EQ(circuit_.textArea, "* R1\r\n.PARAM P=R3  +R1\r\n.ic v(1)=0\r\n");
  EXPECT_EQ(references.texts, (std::vector<std::string>{"V(R3)-V(R1)", "R1.Value"}));
  EXPECT_TRUE(references.changed);
  EXPECT_FALSE(HasTempPart());
  // The counter of the letter R ends at the highest number given out, here R3.
  EXPECT_EQ(circuit_.partNumbers['R' - 'A'], 3);
}

TEST_F(PartRenamingTest, SwappedNamesAreRenamedOnce) {
  SchematicItem& second = Place(Resistor(), 10, 20, "R1");
  SchematicItem& first = Place(Resistor(), 10, 10, "R2");
  SetAttribute(circuit_, second, kAttrValue, "2*R1");
  SetAttribute(circuit_, first, kAttrValue, "R2+R1");
  RenameParts(circuit_);
  EXPECT_EQ(Part(first), "R1");
  EXPECT_EQ(Part(second), "R2");
  // Each text is changed once per old name: 2*R1 becomes 2*R2 and must not go back to 2*R1 when
  // the old R2 is handled.
  EXPECT_EQ(GetAttributeValue(&second, kAttrValue), "2*R2");
  EXPECT_EQ(GetAttributeValue(&first, kAttrValue), "R1+R2");
}

TEST_F(PartRenamingTest, EdgeCasesOfNamesAndItems) {
  SchematicItem& digit = Place(Resistor(), 10, 10, "1A");
  SchematicItem& unnamed = Place(Resistor(), 10, 20);
  SchematicItem& ground = Place(Ground(), 1, 1);
  SchematicItem& switch_part = Place(Component(12, {{0, 0}, {4, 0}, {0, 4}, {4, 4}}, "SW"), 20, 30, "S1");
  SchematicItem* object = circuit_.NewComponentObject();
  object->kind = kItemGraphic;
  // Placed last and far from the parts, so neither its position nor its age can explain why it
  // comes first in the list afterwards.
  object->x1 = object->y1 = 500;
  SetAttribute(circuit_, unnamed, kAttrValue, "1A*2");

  RenameParts(circuit_);

  EXPECT_EQ(circuit_.items.head, object);  // graphic objects first
  EXPECT_EQ(Part(digit), "R1");
  EXPECT_EQ(Part(unnamed), "R2");
  EXPECT_EQ(GetAttributeValue(&unnamed, kAttrValue), "1A*2");  // a name that starts with a digit is not replaced
  EXPECT_EQ(FindAttribute(&ground, kAttrPart), nullptr);
  // The count runs separately for each prefix: the switch gets number 1 although the resistors
  // have already used R1 and R2.
  EXPECT_EQ(Part(switch_part), "Part1");
  EXPECT_FALSE(HasTempPart());
}

TEST_F(PartRenamingTest, ClashingDefinesTakeUnderscores) {
  // The node numbers are set by hand. N1 is a node name, so the define N1 clashes; _N1 is taken by
  // a node as well, so the define has to become __N1.
  Text("N1", 5, 5).node = 3;
  Text("_N1", 6, 6).node = 4;
  Text(".define N1 5", 7, 7);
  SchematicItem& r = Place(Resistor(), 10, 10, "R1");
  SetAttribute(circuit_, r, kAttrValue, "N1*2");
  circuit_.textArea = ".DEFINE N2 N1+1\r\n.define OTHER 1\r\n";

  RenameClashingDefines(circuit_);

  EXPECT_EQ(GetAttributeValue(&r, kAttrValue), "__N1*2");
  EXPECT_EQ(circuit_.gridTexts.head->text, "N1");
  EXPECT_EQ(circuit_.gridTexts.head->next->next->text, ".define __N1 5");
  // N2 and OTHER match no node name and stay, but the formula of N2 uses the renamed define and
  // follows it.
  EXPECT_EQ(circuit_.textArea, ".DEFINE N2 __N1+1\r\n.define OTHER 1\r\n");
}

}  // namespace

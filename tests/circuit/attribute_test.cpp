/*
 * Tests a single attribute first, then the list of attributes a schematic item carries. An
 * attribute's name is held either as a standard id or as its own text, and the first tests follow
 * that choice through lookup, renaming, copying and display. The list tests place items with the
 * schematic fixture and check how attributes are found, added, copied between items and removed
 * when marked.
 */
#include "circuit/attribute.h"

#include <gtest/gtest.h>

#include <string>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "tests/circuit/schematic_fixture.h"

namespace {

// Blanks are part of a standard name: " TEMPPART" is found but "TEMPPART" gives -1. Ids without a
// name, such as 0 and 60, give an empty text.
TEST(AttributeNamesTest, StandardNamesKeepTheirBlanksAndCompareWithoutCase) {
  EXPECT_EQ(AttributeIdFromName("value"), kAttrValue);
  EXPECT_EQ(AttributeIdFromName("I/O Model"), kAttrIoModel);
  EXPECT_EQ(AttributeIdFromName(" TEMPPART"), kAttrTempPart);
  EXPECT_EQ(AttributeIdFromName("TEMPPART"), -1);
  EXPECT_EQ(AttributeIdFromName(" ISDTOA "), kAttrIsDtoA);
  EXPECT_EQ(AttributeName(kAttrNoiseExpression), "NOISE_EXPRESSION");
  EXPECT_EQ(AttributeName(kAttrCurrentCollector), " CURRENT_COLL");
  EXPECT_EQ(AttributeName(60), "");
  EXPECT_EQ(AttributeName(0), "");
}

TEST(AttributeTest, NameIsStoredAsItsStandardIdOrAsItsOwnText) {
  ComponentAttribute attribute;
  ASSERT_EQ(attribute.SetName(" TEMPPART"), 0);
  EXPECT_EQ(attribute.id, kAttrTempPart);
  EXPECT_TRUE(attribute.ownName.empty());
  // Without its leading blank this is no standard name, so the id drops back to 0 and the text is
  // kept in ownName.
  ASSERT_EQ(attribute.SetName("TEMPPART"), 0);
  EXPECT_EQ(attribute.id, 0);
  EXPECT_EQ(attribute.Name(), "TEMPPART");
  ASSERT_EQ(attribute.SetName(kAttrModel), 0);
  EXPECT_EQ(attribute.Name(), "MODEL");
  ASSERT_EQ(attribute.SetName(77), 0);  // no standard id: no name
  EXPECT_EQ(attribute.Name(), "");
}

TEST(AttributeTest, ACopyKeepsItsOwnNameApartFromTheOriginal) {
  ComponentAttribute original;
  ASSERT_EQ(InitAttribute(&original, "GAIN", "2"), 0);
  ComponentAttribute copy = original;
  ComponentAttribute assigned;
  // The target starts with a standard name, so the assignment has to replace the id and the value
  // as well as bring in the own name.
  ASSERT_EQ(InitAttribute(&assigned, kAttrValue, "1K"), 0);
  assigned = original;
  // Renaming the original shows whether the copies share its text; both must still say GAIN.
  ASSERT_EQ(original.SetName("OFFSET"), 0);
  EXPECT_EQ(original.Name(), "OFFSET");
  EXPECT_EQ(copy.Name(), "GAIN");
  EXPECT_EQ(assigned.Name(), "GAIN");
  EXPECT_EQ(assigned.value, "2");
  // A standard name leaves no own name behind, and a copy of that copies none.
  ASSERT_EQ(original.SetName(kAttrValue), 0);
  EXPECT_TRUE(original.ownName.empty());
  copy = original;
  EXPECT_TRUE(copy.ownName.empty());
  EXPECT_EQ(copy.Name(), "VALUE");
  // A moved attribute takes the name with it.
  ComponentAttribute moved = std::move(assigned);
  EXPECT_EQ(moved.Name(), "GAIN");
}

TEST(AttributeTest, DisplayTextForEachSetOfFlags) {
  ComponentAttribute part;
  InitAttribute(&part, kAttrPart, "R1");
  ComponentAttribute empty;
  InitAttribute(&empty, kAttrPart, "");
  ComponentAttribute nameless;
  InitAttribute(&nameless, "", "10k");
  struct Case {
    const ComponentAttribute* attribute;
    uint16_t flags;
    const char* text;
  };
  // Bit 0x1000 shows the name and 0x2000 the value; 0x3000 joins them with "=". The sign stays
  // when the value is empty, but goes when there is no name. Flags with neither bit, or a null
  // attribute, give an empty text.
  const Case cases[] = {
      {&part, 0x3000, "PART=R1"}, {&part, 0x1000, "PART"}, {&part, 0x2000, "R1"},  {&part, 0x4000, ""},
      {&empty, 0x3000, "PART="},  {&nameless, 0x3000, "10k"}, {nullptr, 0x3000, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AttributeDisplayText(c.attribute, c.flags), c.text) << c.flags;
}

class AttributeListTest : public SchematicFixture {};

TEST_F(AttributeListTest, FindAttributeByIdOrByNameWithoutCase) {
  SchematicItem& r = Place(Resistor(), 0, 0, "R1");
  SetAttribute(circuit_, r, kAttrValue, "10k");
  SetAttribute(circuit_, r, "Tolerance", "5%");
  EXPECT_EQ(GetAttributeValue(&r, "value"), "10k");
  EXPECT_EQ(GetAttributeValue(&r, "TOLERANCE"), "5%");
  EXPECT_EQ(GetAttributeValue(&r, kAttrPart), "R1");
  // An attribute the item lacks reads as an empty text, the same as one whose value is empty;
  // FindAttribute tells the two apart by returning null.
  EXPECT_EQ(GetAttributeValue(&r, kAttrModel), "");
  // Id 0 is what an attribute with its own name carries, so it cannot serve as a search key.
  EXPECT_EQ(FindAttribute(&r, 0), nullptr);
  EXPECT_EQ(FindAttribute(nullptr, kAttrPart), nullptr);
  EXPECT_EQ(r.PartName(), "R1");
}

// New attributes go one line step below the last, in the schematic's attribute font; setting an
// attribute that exists changes only its value.
TEST_F(AttributeListTest, NewAttributesStackBelowTheLastInTheCircuitsFont) {
  circuit_.attributeTextFont.height = -13;
  // An arbitrary step, set directly so that the expected offset is simply 0 + 9.
  AttributeLineStep = 9;
  SchematicItem& r = Place(Resistor(), 0, 0, "R1");
  ComponentAttribute* value = SetAttribute(circuit_, r, kAttrValue, "1k");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(r.attributes.head->yOffset, 0);
  EXPECT_EQ(value->yOffset, 9);
  EXPECT_EQ(value->xOffset, 0);
  EXPECT_EQ(value->font.height, -13);
  EXPECT_EQ(r.attributesChanged, 1);
  // The name "VALUE" reaches the attribute made by id above, so the same pointer comes back and
  // the count stays at 2, the part name and the value.
  EXPECT_EQ(SetAttribute(circuit_, r, "VALUE", "2k"), value);
  EXPECT_EQ(value->value, "2k");
  EXPECT_EQ(r.attributes.count, 2);

  // For a text circuit the font comes from the global default and not from the circuit.
  Circuit text_circuit;
  text_circuit.kind = kCircuitText;
  DefaultAttributeFont.height = -8;
  EXPECT_EQ(NewAttributeForWindow(text_circuit, r)->font.height, -8);
  // The default font is global, so it is put back before other tests use it.
  DefaultAttributeFont = FontSpec();
  SetAttributeLineStep(-16);
  EXPECT_EQ(AttributeLineStep, 11);
}

TEST_F(AttributeListTest, CopyAttributesReplacesTheTargetsAndTakesTheLibraryComponent) {
  SchematicItem& from = Place(Resistor(), 0, 0, "R1");
  ComponentAttribute* own = SetAttribute(circuit_, from, "Note", "x");
  own->displayFlags = 0x3000;
  own->xOffset = 7;
  // The target starts with another component and a value the source lacks, so anything left over
  // from it would show. Afterwards it holds just the source's two attributes, PART and Note.
  SchematicItem& to = Place(Ground(), 0, 0, "G1");
  SetAttribute(circuit_, to, kAttrValue, "old");
  ASSERT_EQ(CopyAttributes(to, from), 0);
  EXPECT_EQ(to.component, from.component);
  ASSERT_EQ(to.attributes.count, 2);
  EXPECT_EQ(GetAttributeValue(&to, kAttrPart), "R1");
  EXPECT_EQ(GetAttributeValue(&to, kAttrValue), "");
  const ComponentAttribute* copy = FindAttribute(&to, "NOTE");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->displayFlags, 0x3000);
  EXPECT_EQ(copy->xOffset, 7);
}

TEST_F(AttributeListTest, MarkedAttributesAreRemovedFromComponentsOnly) {
  SchematicItem& r = Place(Resistor(), 0, 0, "R1");
  SetAttribute(circuit_, r, kAttrValue, "1k")->displayFlags = kAttributeMarkedForRemoval;
  SchematicItem& wire = Wire(0, 0, 1, 0);
  // The wire's attribute carries the same mark as the resistor's, yet it must survive, because the
  // removal passes over items that are not components.
  NewAttribute(wire)->displayFlags = kAttributeMarkedForRemoval;
  RemoveAllMarkedAttributes(circuit_);
  EXPECT_EQ(r.attributes.count, 1);
  EXPECT_EQ(GetAttributeValue(&r, kAttrPart), "R1");
  EXPECT_EQ(wire.attributes.count, 1);
}

}  // namespace

// The rules of the component attribute dialog without its window: what typed names and values
// become, which attributes a user may rename or delete, the row the dialog opens on, the
// suggestions of the value list, the moves of "<" and ">", the model check of OK and the .MODEL
// statement an edited model writes back into the circuit.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_definition.h"
#include "core/file_names.h"
#include "core/program_state.h"
#include "editors/schematic/attribute_display.h"
#include "editors/schematic/attribute_editing.h"
#include "editors/schematic/model_parameter_edit.h"
#include "models/model_type_table.h"
#include "netlist/netlist_build_state.h"
#include "plots/user_waveform_writer.h"
#include "tests/circuit/schematic_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

class AttributeEditingTest : public SchematicFixture {
 protected:
  // The base fixture is set up before the program state is reset, and TearDown undoes the two in
  // the opposite order, so the reset runs while the circuit of the base fixture is in place.
  void SetUp() override {
    SchematicFixture::SetUp();
    ResetProgramState();
  }
  void TearDown() override {
    ResetProgramState();
    SchematicFixture::TearDown();
  }
  // Looks the kind up by the name shown to users, such as "User source", and gives it two points
  // four grid units apart, which is enough for tests that never wire the part.
  LibraryComponent& Kind(const char* name) {
    return Component(FindDefinitionByDisplayName(name), {{0, 0}, {4, 0}}, name);
  }
  // A part with the attributes its kind lists, in the kind's order after PART.
  SchematicItem& Part(LibraryComponent& component, const char* part, std::vector<std::pair<int, const char*>> values) {
    // The counter is raised before use, so the first part lands at x = 10, the second at x = 20
    // and so on, and no two parts of a test share a position.
    SchematicItem& item = Place(component, 10 * (++placed_), 10, part);
    // Attributes are set in the order given, and that order decides the rows the dialog tests
    // count, with PART as row 0 and the first pair as row 1.
    for (const auto& [id, value] : values) SetAttribute(circuit_, item, id, value);
    return item;
  }
  // Parts placed so far in this test; GoogleTest builds a new fixture object for each test, so the
  // count starts at 0 again.
  int placed_ = 0;
};

// One typed text goes through three cleaners with different rules, so each case lists what the
// model name, the gate and the attribute name become.
TEST_F(AttributeEditingTest, TypedTextsAreCleanedAsTheDialogStoresThem) {
  struct Case {
    const char* typed;
    std::string model;
    std::string gate;
    std::string name;
  };
  // For "Q 2N2222!" the model name loses the blank and the "!", the gate is the first letter, and
  // the attribute name keeps the "!" but turns the blank into "_". A gate is upper case and falls
  // back to "A" when the text does not begin with a letter, as with "3" or leading blanks. An
  // empty text stays empty, without that fallback. The name "i/o model" is an exception that keeps
  // its blank.
  const std::vector<Case> cases = {
      {"Q 2N2222!", "Q2N2222", "Q", "Q_2N2222!"},
      {"b", "b", "B", "b"},
      {"3", "3", "A", "3"},
      {"  my attr  ", "myattr", "A", "my_attr"},
      {"a,b=c", "abc", "A", "abc"},
      {"i/o model", "i/omodel", "I", "i/o model"},
      {"$x%*+-/_y", "$x%*+-/_y", "A", "$x%*+-/_y"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(CleanModelNameText(c.typed), c.model);
    EXPECT_EQ(CleanGateText(c.typed), c.gate);
    EXPECT_EQ(CleanAttributeNameText(c.typed), c.name);
  }
  // Sixty characters are more than the limit, so the name is cut to the limit rather than refused.
  EXPECT_EQ(CleanModelNameText(std::string(60, 'M')).size(), kModelNameLimit);
}

// The opening row depends on whether the kind needs a model. The resistor's model is optional, so
// the dialog opens on VALUE in row 1; the diode cannot do without one, so it opens on MODEL in row
// 2, past the empty VALUE. The gate's model attribute is its timing model, which is row 1.
TEST_F(AttributeEditingTest, TheDialogOpensOnTheRowTheKindNeeds) {
  SchematicItem& resistor = Part(Kind("Resistor"), "R1", {{kAttrValue, "1K"}, {kAttrModel, ""}});
  SchematicItem& diode = Part(Kind("Diode"), "D1", {{kAttrValue, ""}, {kAttrModel, "DX"}});
  SchematicItem& gate = Part(Kind("AND"), "U1", {{kAttrTimingModel, "D0_GATE"}, {kAttrIoModel, "IO_STD"}});

  const AttributeModelSettings r = ModelSettingsOf(resistor);
  EXPECT_TRUE(r.hasModel);
  EXPECT_TRUE(r.modelOptional);
  EXPECT_EQ(FirstAttributeRow(resistor, r), 1);
  // A row reads as name, equals sign and value, and an attribute without a value still shows the
  // equals sign.
  EXPECT_EQ(AttributeRowText(*ListedAttributes(resistor)[1]), "VALUE=1K");
  EXPECT_EQ(AttributeRowText(*ListedAttributes(resistor)[2]), "MODEL=");

  const AttributeModelSettings d = ModelSettingsOf(diode);
  EXPECT_EQ(d.modelType, kModelDiode);
  EXPECT_EQ(d.modelAttribute, kAttrModel);
  EXPECT_FALSE(d.modelOptional);
  EXPECT_EQ(FirstAttributeRow(diode, d), 2);

  const AttributeModelSettings g = ModelSettingsOf(gate);
  EXPECT_EQ(g.modelAttribute, kAttrTimingModel);
  EXPECT_EQ(FirstAttributeRow(gate, g), 1);

  // A hidden attribute is not listed.
  FindAttribute(&resistor, kAttrModel)->displayFlags |= kAttributeHidden;
  // PART and VALUE are left of the three rows.
  EXPECT_EQ(ListedAttributes(resistor).size(), 2u);
}

// PART and VALUE come with the kind and are locked, while an attribute the user adds is free to
// change. Names must stay distinct within one part, because attributes are looked up by name.
TEST_F(AttributeEditingTest, OnlyAttributesOfTheUsersOwnMayBeRenamedAndUniqueNamesAreKept) {
  SchematicItem& resistor = Part(Kind("Resistor"), "R1", {{kAttrValue, "1K"}});
  EXPECT_FALSE(AttributeMayChange(resistor, *FindAttribute(&resistor, kAttrPart)));
  EXPECT_FALSE(AttributeMayChange(resistor, *FindAttribute(&resistor, kAttrValue)));

  EXPECT_EQ(NextUserAttributeName(resistor), "USER1");
  ComponentAttribute* user = NewAttribute(resistor);
  ASSERT_NE(user, nullptr);
  user->SetName(NextUserAttributeName(resistor));
  EXPECT_EQ(user->Name(), "USER1");
  // The suggested name skips those already in use: with USER1 taken, the next is USER2.
  EXPECT_EQ(NextUserAttributeName(resistor), "USER2");
  EXPECT_TRUE(AttributeMayChange(resistor, *user));

  // Renamed to VALUE while a VALUE exists: the later one becomes VALUE1 (then VALUE2...).
  user->SetName(CleanAttributeNameText("value"));
  // The result tells whether a rename was needed. The lower-case "value" still collides with
  // VALUE, so the user's attribute gives way and the kind's own keeps both its name and its 1K.
  EXPECT_TRUE(MakeAttributeNameUnique(resistor, *user));
  EXPECT_EQ(user->Name(), "VALUE1");
  EXPECT_EQ(GetAttributeValue(&resistor, kAttrValue), "1K");
  // A second call finds VALUE1 already unique and changes nothing, so repeating the check does not
  // keep adding digits.
  EXPECT_FALSE(MakeAttributeNameUnique(resistor, *user));
}

// A user source's FILE offers the user waveform files of the data directory, and its
// EXPRESSION the waveform labels of the file its FILE names.
TEST_F(AttributeEditingTest, AUserSourceIsOfferedTheUserFilesAndTheirWaveforms) {
  TemporaryFolder data;
  SetDataDirectory(data.Path(""));
  UserWaveform w;
  w.mainX = "T";
  w.main = {0, 1};
  w.xRe = w.main;
  w.yRe = {0, 5};
  for (const char* label : {"ramp", "pulse"}) {
    w.label = label;
    // Both waveforms go to the same path, so the second save has to add to the file and not
    // replace it; the suggestions further down expect both labels in the order saved.
    ASSERT_EQ(SaveWaveformToUserFile(data.Path("shapes.usr"), w), 0);
  }
  data.Write("Other.USR", "Version=1\n1\n1\nW\n0\n1\n");
  data.Write("notes.txt", "not a user file");
  // FILE is given without an extension, and the labels of shapes.usr must still be found through
  // it.
  SchematicItem& source = Part(Kind("User source"), "V1", {{kAttrFile, "shapes"}, {kAttrExpression, ""}});
  // The extension is matched without regard to case, so Other.USR is offered, while notes.txt is
  // left out.
  EXPECT_EQ(AttributeValueSuggestions(circuit_, source, source, *FindAttribute(&source, kAttrFile)),
            (std::vector<std::string>{"Other.USR", "shapes.usr"}));
  EXPECT_EQ(AttributeValueSuggestions(circuit_, source, source, *FindAttribute(&source, kAttrExpression)),
            (std::vector<std::string>{"ramp", "pulse"}));
  // A file that lists no waveforms (an older layout, a missing file) offers none.
  SetAttribute(circuit_, source, kAttrFile, "other");
  EXPECT_TRUE(AttributeValueSuggestions(circuit_, source, source, *FindAttribute(&source, kAttrExpression)).empty());
  // The directory setting is held outside the test and would outlive the local folder object, so
  // it is taken back before that object goes out of scope.
  SetDataDirectory("");
}

// Suggestions are gathered from the parts of one kind and listed once each: R1 and R3 both hold
// 1K, which appears a single time, and the capacitor's 1U is not offered to a resistor.
TEST_F(AttributeEditingTest, ValueSuggestionsComeFromPartsOfTheSameKind) {
  LibraryComponent& kind = Kind("Resistor");
  SchematicItem& r1 = Part(kind, "R1", {{kAttrValue, "1K"}});
  Part(kind, "R2", {{kAttrValue, "2.2K"}});
  Part(kind, "R3", {{kAttrValue, "1K"}});
  Part(Kind("Capacitor"), "C1", {{kAttrValue, "1U"}});
  SchematicItem& t1 = Part(Tie(), "VCC", {});
  Part(Tie(), "GND_A", {});

  const std::vector<std::string> values = AttributeValueSuggestions(circuit_, r1, r1, *FindAttribute(&r1, kAttrValue));
  EXPECT_EQ(values, (std::vector<std::string>{"1K", "2.2K"}));
  // The name of an ordinary part identifies that part alone, so other names are not offered for
  // it.
  EXPECT_TRUE(AttributeValueSuggestions(circuit_, r1, r1, *FindAttribute(&r1, kAttrPart)).empty());
  // The PART of a tie is a label that ties share to be connected, so the labels of other ties are
  // offered, without the tie's own VCC.
  EXPECT_EQ(AttributeValueSuggestions(circuit_, t1, t1, *FindAttribute(&t1, kAttrPart)),
            std::vector<std::string>{"GND_A"});
}

// The hint depends on the part as well as the attribute: PART asks for a leading R on a resistor
// but is called a label on a tie.
TEST_F(AttributeEditingTest, HintsTellWhatAnAttributeHolds) {
  SchematicItem& resistor = Part(Kind("Resistor"), "R1", {{kAttrValue, "1K"}, {kAttrPackage, ""}});
  EXPECT_EQ(AttributeHintText(resistor, *FindAttribute(&resistor, kAttrPart)),
            "Part name: for SPICE compatibility start name with 'R'");
  EXPECT_FALSE(AttributeHintText(resistor, *FindAttribute(&resistor, kAttrValue)).empty());
  EXPECT_EQ(AttributeHintText(resistor, *FindAttribute(&resistor, kAttrPackage)),
            "[Package Type] - Click on the drop-down arrow in the Value field for a list of packages.");
  SchematicItem& tie = Part(Tie(), "VCC", {});
  EXPECT_EQ(AttributeHintText(tie, *FindAttribute(&tie, kAttrPart)), "Label");
}

// True steps forward in the order of placing and false steps back, both passing over parts of
// other kinds: from R1 forward the capacitor C1 is skipped and R2 is reached.
TEST_F(AttributeEditingTest, NavigationMovesAmongPartsOfTheSameKindAndWraps) {
  LibraryComponent& kind = Kind("Resistor");
  SchematicItem& r1 = Part(kind, "R1", {});
  Part(Kind("Capacitor"), "C1", {});
  SchematicItem& r2 = Part(kind, "R2", {});
  SchematicItem& r3 = Part(kind, "R3", {});
  // ">" on the first resistor moves to the last; "<" on the last wraps to the first.
  EXPECT_EQ(NeighbourOfSameKind(circuit_, r1, false), &r3);
  EXPECT_EQ(NeighbourOfSameKind(circuit_, r1, true), &r2);
  EXPECT_EQ(NeighbourOfSameKind(circuit_, r3, true), &r1);
  SchematicItem& c2 = Part(Kind("Inductor"), "L1", {});
  // With no other part of its kind the walk comes round to the starting part, so the caller gets
  // that part and not null.
  EXPECT_EQ(NeighbourOfSameKind(circuit_, c2, true), &c2);
}

// An empty MODEL stops OK for the diode with message 3030, but passes for the resistor, whose
// model is optional.
TEST_F(AttributeEditingTest, OkNeedsAModelNameWhereTheKindNeedsOne) {
  SchematicItem& diode = Part(Kind("Diode"), "D1", {{kAttrValue, ""}, {kAttrModel, ""}});
  SchematicItem& resistor = Part(Kind("Resistor"), "R1", {{kAttrValue, "1K"}, {kAttrModel, ""}});
  circuit_.textArea = ".MODEL DX D(IS=1E-14)\n";
  // The model checks work on definitions collected from the circuit, so collecting comes before
  // them and the release closes the test.
  ASSERT_TRUE(CollectAttributeDialogDefinitions(circuit_));
  EXPECT_FALSE(CheckComponentModel(circuit_, ModelSettingsOf(diode), diode, false));
  EXPECT_EQ(MessageIds(), std::vector<int>{3030});
  EXPECT_TRUE(CheckComponentModel(circuit_, ModelSettingsOf(resistor), resistor, false));
  SetAttribute(circuit_, diode, kAttrModel, "DX");
  EXPECT_TRUE(CheckComponentModel(circuit_, ModelSettingsOf(diode), diode, true));
  // The count is still the one message of the first check, which shows that the two passing checks
  // added none.
  EXPECT_EQ(MessageIds().size(), 1u);
  ReleaseAttributeDialogDefinitions(circuit_);
}

TEST_F(AttributeEditingTest, AnEditedModelReplacesItsStatementInTheTextArea) {
  circuit_.textArea = "* bridge\n.MODEL DX D(IS=1E-14 RS=1\n+ CJO=1P)\n.MODEL DY D(IS=2E-14)\n";
  ASSERT_TRUE(CollectAttributeDialogDefinitions(circuit_));
  ModelParameterSet set;
  // The name is matched without regard to case, and the set takes the spelling of the statement,
  // DX.
  ASSERT_TRUE(LoadModelParameters(circuit_, kModelDiode, "dx", set));
  EXPECT_EQ(set.name, "DX");
  EXPECT_TRUE(set.fromCircuit);
  const int rs = FindModelParamIndex(kModelDiode, "RS");
  const int is = FindModelParamIndex(kModelDiode, "IS");
  ASSERT_GE(rs, 0);
  EXPECT_EQ(set.texts[static_cast<size_t>(rs)], "1");
  // The given mark tells a parameter written in the statement from one that holds its default.
  EXPECT_EQ(set.given[static_cast<size_t>(is)], 1);
  // SetText reports whether the text differs from the one held, so entering the same "1" again
  // does not count as an edit.
  EXPECT_FALSE(set.SetText(rs, "1"));
  EXPECT_TRUE(set.SetText(rs, "100"));
  ASSERT_EQ(SaveModelParameters(circuit_, set), 0);
  // The statement and its continuation line were replaced; the other lines stay as they were.
  EXPECT_EQ(circuit_.textArea.find("RS=1\n"), std::string::npos) << circuit_.textArea;
  // RS=1 is also the beginning of RS=100, which is why the search for the old value includes the
  // line end that followed it.
  EXPECT_NE(circuit_.textArea.find("RS=100"), std::string::npos) << circuit_.textArea;
  // A reverse search limited to position 0 is a test for how the text begins: the title line must
  // still come first, with the new statement in the old one's place.
  EXPECT_EQ(circuit_.textArea.rfind("* bridge\n.MODEL DX D", 0), 0u) << circuit_.textArea;
  EXPECT_NE(circuit_.textArea.find(".MODEL DY D(IS=2E-14)"), std::string::npos);
  // Read back, the model holds the new value and the old ones.
  ASSERT_TRUE(CollectAttributeDialogDefinitions(circuit_));
  ModelParameterSet again;
  ASSERT_TRUE(LoadModelParameters(circuit_, kModelDiode, "DX", again));
  EXPECT_EQ(again.texts[static_cast<size_t>(rs)], "100");
  // The untouched parameter comes back in the spelling it was typed in, 1E-14, and not as a
  // reformatted number.
  EXPECT_EQ(again.texts[static_cast<size_t>(is)], "1E-14");
  ReleaseAttributeDialogDefinitions(circuit_);
}

TEST_F(AttributeEditingTest, AModelWithoutAStatementIsAddedToTheTextArea) {
  circuit_.textArea = "* empty";
  ASSERT_TRUE(CollectAttributeDialogDefinitions(circuit_));
  ModelParameterSet set;
  // An empty name or one with a blank inside cannot name a model, so loading refuses it.
  EXPECT_FALSE(LoadModelParameters(circuit_, kModelDiode, "", set));
  EXPECT_FALSE(LoadModelParameters(circuit_, kModelDiode, "BAD NAME", set));
  // A well-formed name without a statement is no failure: the set is filled in memory and reaches
  // the circuit when it is saved.
  ASSERT_TRUE(LoadModelParameters(circuit_, kModelDiode, "DNEW", set));
  EXPECT_EQ(set.source, "In Memory");
  ASSERT_TRUE(set.SetText(FindModelParamIndex(kModelDiode, "BV"), "50"));
  ASSERT_EQ(SaveModelParameters(circuit_, set), 0);
  // The old text had no line end, so saving closes that line and leaves one blank line before the
  // new statement; without the line end the statement would run into the title.
  EXPECT_EQ(circuit_.textArea.rfind("* empty\n\n.MODEL DNEW D", 0), 0u) << circuit_.textArea;
  EXPECT_NE(circuit_.textArea.find("BV=50"), std::string::npos) << circuit_.textArea;
  ReleaseAttributeDialogDefinitions(circuit_);
}

// Two questions are asked of each level: whether the model's present type can keep it, and which
// type an NMOS component would move to. Level 4 leads to BSIM1, 5 to BSIM2 and 8 to BSIM3, while 1
// to 3 and "undefined" stay with the plain type. Level 6 has no type, shown by -1.
TEST_F(AttributeEditingTest, TheLevelRuleSaysWhichMosfetLevelsKeepTheModel) {
  struct Case {
    int type;
    bool statement;
    const char* level;
    bool fits;
    int switched_to;  // for an NMOS component
  };
  const std::vector<Case> cases = {
      {kModelNmos, true, "1", true, kModelNmos},       {kModelNmos, true, "3", true, kModelNmos},
      {kModelNmos, true, "4", false, kModelBsim1N},    {kModelNmos, true, "undefined", true, kModelNmos},
      {kModelBsim1N, true, "4", true, kModelBsim1N},   {kModelBsim2N, true, "5", true, kModelBsim2N},
      {kModelBsim3N, true, "8", true, kModelBsim3N},   {kModelBsim3N, true, "2", false, kModelNmos},
      {kModelNmos, false, "4", false, kModelBsim1N},   {kModelNmos, true, "6", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " on type " + std::to_string(c.type));
    const int level = TypedModelLevel(c.level);
    EXPECT_EQ(ModelLevelFits(c.type, c.statement, level), c.fits);
    // The switch starts from NMOS in each case, whatever type the row names, so a BSIM3 model set
    // to level 2 is answered with NMOS.
    EXPECT_EQ(ModelTypeForLevel(kModelNmos, level), c.switched_to);
  }
  // The polarity is kept: the same level 5 that leads an N device to the N type leads a P device
  // to the P type.
  EXPECT_EQ(ModelTypeForLevel(kModelPmos, 5), kModelBsim2P);
  EXPECT_TRUE(IsMosfetModelType(kModelBsim3P));
  EXPECT_FALSE(IsMosfetModelType(kModelDiode));
}

TEST_F(AttributeEditingTest, TheModelEditorLeavesTheModelObjectsOfARunningBuildAlone) {
  circuit_.textArea = ".MODEL DX D(IS=1E-14)\n.MODEL M1 NMOS(LEVEL=1 VTO=0.7)\n";
  ASSERT_TRUE(CollectAttributeDialogDefinitions(circuit_));
  // A build bound to the window thread, as an open analysis's is, with the objects its devices
  // point at.
  NetlistBuildState running;
  // Declared after the build, so it is destroyed first and the binding ends while the build still
  // exists.
  const ThreadMessageBuild current(running, nullptr);
  SimModel* diode = running.modelObjects[static_cast<size_t>(kModelDiode)].NewItem(0);
  SimModel* mosfet = running.modelObjects[static_cast<size_t>(kModelNmos)].NewItem(0);
  ASSERT_NE(diode, nullptr);
  ASSERT_NE(mosfet, nullptr);
  ModelParameterSet set;
  ASSERT_TRUE(LoadModelParameters(circuit_, kModelDiode, "DX", set));
  // DNEW has no statement, so this load takes the path that starts from defaults, which must not
  // leave an object in the running build either.
  ASSERT_TRUE(LoadModelParameters(circuit_, kModelDiode, "DNEW", set));
  ASSERT_TRUE(LoadModelParameters(circuit_, kModelNmos, "M1", set));
  ASSERT_TRUE(ResetModelParameters(circuit_, kModelNmos, set));
  // The head shows that the build's object was not replaced and the count that none was added;
  // devices hold pointers to these objects, so either change could upset an open analysis.
  EXPECT_EQ(running.modelObjects[static_cast<size_t>(kModelDiode)].head, diode);
  EXPECT_EQ(running.modelObjects[static_cast<size_t>(kModelDiode)].count, 1);
  EXPECT_EQ(running.modelObjects[static_cast<size_t>(kModelNmos)].head, mosfet);
  EXPECT_EQ(running.modelObjects[static_cast<size_t>(kModelNmos)].count, 1);
  ReleaseAttributeDialogDefinitions(circuit_);
}

TEST_F(AttributeEditingTest, AMosfetSwitchedToLevelFourGetsTheLevelFourDefaults) {
  circuit_.textArea = ".MODEL M1 NMOS(LEVEL=1 VTO=0.7)\n";
  ASSERT_TRUE(CollectAttributeDialogDefinitions(circuit_));
  ModelParameterSet set;
  ASSERT_TRUE(LoadModelParameters(circuit_, kModelNmos, "M1", set));
  // Counted before the reset, because the reset overwrites the same set.
  const size_t level_one_rows = set.names.size();
  // Changing the type keeps the model's name but swaps its parameter list for that of the new
  // type, and marks the set as modified so that the change is not taken for an untouched model.
  ASSERT_TRUE(ResetModelParameters(circuit_, kModelBsim1N, set));
  EXPECT_EQ(set.type, kModelBsim1N);
  EXPECT_EQ(set.name, "M1");
  EXPECT_NE(set.names.size(), level_one_rows);
  EXPECT_TRUE(set.modified);
  ReleaseAttributeDialogDefinitions(circuit_);
}

TEST_F(AttributeEditingTest, AttributeDisplayTurnsValuesOnAndOffOnEveryPage) {
  SchematicItem& r1 = Part(Kind("Resistor"), "R1", {{kAttrValue, "1K"}});
  SchematicItem& d1 = Part(Kind("Diode"), "D1", {{kAttrModel, "DX"}});
  // The diode moves to page 1, so a change limited to the resistor's page would miss it.
  d1.page = 1;
  for (SchematicItem* item : {&r1, &d1}) {
    for (ComponentAttribute* a = item->attributes.head; a != nullptr; a = a->next) {
      a->displayFlags = kAttributeShowName | kAttributeShowValue;
    }
  }
  using Change = AttributeDisplayChange;
  // The result counts the attributes changed: the resistor's VALUE and the diode's MODEL make 2.
  // Turning a value off clears its own bit and leaves the name shown.
  EXPECT_EQ(ApplyAttributeDisplay(circuit_, {Change::kKeep, Change::kTurnOff, Change::kTurnOff, Change::kKeep,
                                             Change::kKeep}),
            2);
  EXPECT_EQ(FindAttribute(&r1, kAttrValue)->displayFlags, kAttributeShowName);
  EXPECT_EQ(FindAttribute(&d1, kAttrModel)->displayFlags, kAttributeShowName);
  EXPECT_EQ(FindAttribute(&r1, kAttrPart)->displayFlags, kAttributeShowName | kAttributeShowValue);
  // Nothing asked, nothing changed; a part without the attribute stays without it.
  EXPECT_EQ(ApplyAttributeDisplay(circuit_, {}), 0);
  EXPECT_EQ(ApplyAttributeDisplay(circuit_, {Change::kKeep, Change::kKeep, Change::kKeep, Change::kTurnOn,
                                             Change::kKeep}),
            0);
  // Turning on the display of an attribute does not create it.
  EXPECT_EQ(FindAttribute(&r1, kAttrTimingModel), nullptr);
}

}  // namespace

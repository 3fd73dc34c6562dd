/*
 * Checks the search that leads from a part, or from one statement of circuit text, to the place
 * that defines it. The answer is a DefinitionPlace, whose kind says what to open and whose
 * position, grid text, path or name says where. The text area is the fixed kText, while grid texts
 * and parts are put into the circuit by each test. Files are written to the folder that also holds
 * the circuit's path, so bare file names can be found beside the circuit.
 */
#include "editors/schematic/component_definition_place.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_definition.h"
#include "core/program_state.h"
#include "tests/circuit/schematic_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

using Kind = DefinitionPlaceKind;

class ComponentDefinitionPlaceTest : public SchematicFixture {
 protected:
  void SetUp() override {
    SchematicFixture::SetUp();
    ResetProgramState();
  }
  void TearDown() override {
    ResetProgramState();
    SchematicFixture::TearDown();
  }
  // Parts of one test pile up at the same point under the same name; that does no harm, because
  // the search is handed the item itself.
  SchematicItem& Part(int definition, std::initializer_list<std::pair<AttributeKey, const char*>> attributes) {
    SchematicItem& item = Place(Component(definition, {{0, 0}, {4, 0}}, "P"), 10, 10, "P1");
    for (const auto& [key, value] : attributes) SetAttribute(circuit_, item, key, value);
    return item;
  }
  // No file is written under this name; the path tells the search which folder the circuit belongs
  // to.
  std::string CircuitPath() const { return folder_.Path("circuit.cir"); }
  TemporaryFolder folder_;
};

// The circuit's text area: a title, a model, a pattern and a macro statement.
constexpr const char* kText =
    "* title\r\n.MODEL D1 D(IS=1N)\r\n.DEFINE PAT\r\n+ 0NS 0\r\n.MACRO AMP2(G) amp2.mac\r\n";

TEST_F(ComponentDefinitionPlaceTest, StatementsOfTheCircuitAreFoundInItsTextAndGridTexts) {
  GridTextItem& model_text = Text(".model d2 d(is=2n)", 2, 2);
  GridTextItem& define_text = Text(".DEFINE LOGIC1 OUT=IN", 2, 4);
  struct Case {
    int definition;
    AttributeKey key;
    const char* value;
    Kind kind;
    size_t textPos;
    GridTextItem* gridText;
    const char* name;
  };
  // Positions count CR and LF as two characters: the title takes 7 + 2, so .MODEL starts at 9;
  // that line takes 18 + 2, so .DEFINE starts at 29; 11 + 2 and the continuation's 7 + 2 put
  // .MACRO at 51. AMP2(3) is looked up without its arguments, and a missing definition reports the
  // statement that was sought.
  const Case cases[] = {
      {5, kAttrModel, "D1", Kind::kTextLine, 9, nullptr, ""},
      {5, kAttrModel, "d1", Kind::kTextLine, 9, nullptr, ""},  // case ignored
      {5, kAttrModel, "D2", Kind::kGridText, 0, &model_text, ""},
      {kDefinitionStimulus, kAttrCommand, "PAT", Kind::kTextLine, 29, nullptr, ""},
      {kDefinitionLogicExpression, kAttrLogic, "LOGIC1", Kind::kGridText, 0, &define_text, ""},
      {kDefinitionPinDelay, kAttrPinDelay, "NOPE", Kind::kDefinitionMissing, 0, nullptr, ".DEFINE NOPE"},
      {101, kAttrData, "PAT", Kind::kTextLine, 29, nullptr, ""},  // a PLA without FILE
      {kDefinitionMacro, kAttrValue, "AMP2(3)", Kind::kTextLine, 51, nullptr, ""},
      {2, kAttrValue, "1K", Kind::kAttributeDialog, 0, nullptr, ""},  // nothing defines it
      {kDefinitionGround, kAttrValue, "", Kind::kNone, 0, nullptr, ""},
  };
  for (const Case& c : cases) {
    SchematicItem& part = Part(c.definition, {{c.key, c.value}});
    const DefinitionPlace place = FindComponentDefinition(circuit_, kText, CircuitPath(), part);
    EXPECT_EQ(place.kind, c.kind) << c.definition << " " << c.value;
    EXPECT_EQ(place.textPos, c.textPos) << c.definition << " " << c.value;
    EXPECT_EQ(place.gridText, c.gridText) << c.definition << " " << c.value;
    EXPECT_EQ(place.name, c.name) << c.definition << " " << c.value;
  }
}

TEST_F(ComponentDefinitionPlaceTest, FilesThePartNamesOpenAtTheStatement) {
  // A subcircuit library with LF line ends: positions count each line end as CR LF, as the text
  // window shows the file.
  std::ofstream(folder_.Path("amps.lib"), std::ios::binary) << "* amps\n.SUBCKT OTHER 1 2\n.ENDS\n.subckt amp 1 2 3\n.ENDS\n";
  // Each stream is a temporary, closed at the end of its statement, so the contents are on disk
  // before the search reads them.
  std::ofstream(folder_.Path("fuses.jed")) << "*\n";
  std::ofstream(folder_.Path("wave.usr")) << "[Main]\n";
  struct Case {
    int definition;
    std::initializer_list<std::pair<AttributeKey, const char*>> attributes;
    Kind kind;
    std::string path;
    size_t textPos;
  };
  // The lines before .subckt amp take 8, 19 and 7 characters with CR LF, which gives 34, where the
  // bytes on disk would give 31. A FILE on the PLA wins over its DATA pattern, and wave.txt leads
  // to wave.usr because the extension is replaced.
  const Case cases[] = {
      {kDefinitionSubcircuit, {{kAttrName, "AMP"}, {kAttrFile, "\"amps.lib\""}}, Kind::kTextFile, folder_.Path("amps.lib"), 34},
      {101, {{kAttrFile, "\"fuses.jed\""}, {kAttrData, "PAT"}}, Kind::kTextFile, folder_.Path("fuses.jed"), 0},
      {16, {{kAttrFile, "wave.txt"}}, Kind::kTextFile, folder_.Path("wave.usr"), 0},
      {kDefinitionFileStimulus, {{kAttrFile, "missing.stl"}}, Kind::kFileMissing, "", 0},
  };
  for (const Case& c : cases) {
    SchematicItem& part = Part(c.definition, c.attributes);
    const DefinitionPlace place = FindComponentDefinition(circuit_, kText, CircuitPath(), part);
    EXPECT_EQ(place.kind, c.kind) << c.definition;
    if (!c.path.empty()) {
      // Equivalence accepts different spellings of one path; existence is tested first because the
      // comparison can throw for a missing file.
      EXPECT_TRUE(std::filesystem::exists(place.path) && std::filesystem::equivalent(place.path, c.path)) << place.path;
    }
    EXPECT_EQ(place.textPos, c.textPos) << c.definition;
  }
}

TEST_F(ComponentDefinitionPlaceTest, StatementsOfCircuitTextOpenTheFilesTheyName) {
  std::ofstream(folder_.Path("parts.inc")) << "R9 1 0 1K\n";
  std::ofstream(folder_.Path("my.lib")) << ".MODEL DX D\n";
  std::ofstream(folder_.Path("amp.mac")) << "[Main]\n";
  struct Case {
    const char* statement;
    Kind kind;
    const char* file;  // in the folder; empty: none
  };
  // Short and long keywords, leading tabs, quotes and a trailing comment are accepted, but
  // .INCLUDED is not taken for .INCLUDE. For .MACRO the parameters are dropped and the extension
  // is added, so amp(GAIN=2) opens amp.mac as a circuit; without a file name there is nothing to
  // open.
  const Case cases[] = {
      {".INC parts.inc", Kind::kTextFile, "parts.inc"},
      {".include \"parts.inc\" ; the parts", Kind::kTextFile, "parts.inc"},
      {".INC missing.inc", Kind::kFileMissing, ""},
      {".LIB my.lib", Kind::kTextFile, "my.lib"},
      {"\t.library \"my.lib\"", Kind::kTextFile, "my.lib"},
      {".MACRO AMP amp(GAIN=2)", Kind::kCircuitFile, "amp.mac"},
      {".MACRO AMP", Kind::kNone, ""},
      {".INCLUDED parts.inc", Kind::kNone, ""},
      {"R1 1 2 1K", Kind::kNone, ""},
      {"; .INC parts.inc", Kind::kNone, ""},
  };
  for (const Case& c : cases) {
    const DefinitionPlace place = FindStatementDefinition(circuit_, c.statement, CircuitPath());
    EXPECT_EQ(place.kind, c.kind) << c.statement;
    if (c.file[0] != '\0') {
      EXPECT_TRUE(std::filesystem::exists(place.path) && std::filesystem::equivalent(place.path, folder_.Path(c.file)))
          << c.statement << ": " << place.path;
    }
  }
}

}  // namespace

#include "app/monte_carlo_failed_cases.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_definition.h"
#include "circuit/grid_text.h"
#include "circuit/library_component.h"
#include "circuit/schematic_item.h"
#include "circuitfiles/circuit_document.h"
#include "netlist/model_statement.h"
#include "tests/support/temporary_folder.h"

namespace {

TEST(MonteCarloFailedCasesTest, CaseNamesFitEightCharacters) {
  const struct {
    const char* title;
    int counter;
    const char* name;
  } cases[] = {
      {"FILTER", 1, "FILTER1"},   {"FILTER", 12, "FILTER12"},  {"AMPLIFIER", 1, "AMPLIFI1"},
      {"AMPLIFIER", 10, "AMPLIF10"}, {"AMP", 123, "AMP123"},  {"ABCDEFG", 1, "ABCDEFG1"},
      {"", 7, "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailedCaseName(c.title, c.counter), c.name) << c.title << c.counter;
}

// A name whose file exists or whose window is open is passed over: the counter moves on.
TEST(MonteCarloFailedCasesTest, TakenNamesArePassedOver) {
  const std::set<std::string> taken = {"/c/FILTER1.CIR", "/c/FILTER2.CIR"};
  int counter = 1;
  EXPECT_EQ(NextFailedCasePath("/c", "FILTER", counter, [&](const std::string& p) { return taken.contains(p); }),
            "/c/FILTER3.CIR");
  EXPECT_EQ(counter, 3);
}

TEST(MonteCarloFailedCasesTest, ModelStatementsSplitIntoNameBaseTypeAndRest) {
  const struct {
    const char* statement;
    bool ok;
    const char* name;
    const char* base;
    const char* type;
    const char* rest;
  } cases[] = {
      {".MODEL Q2N2222 NPN (BF=150 IS=1E-14)", true, "Q2N2222", "", "NPN", "(BF=150 IS=1E-14)"},
      {".model D1 D(IS=1n)", true, "D1", "", "D", "(IS=1n)"},
      {".MODEL Q2 AKO:Q2N2222 NPN BF=200", true, "Q2", "Q2N2222", "NPN", "BF=200"},
      {"  .MODEL   M1   NMOS", true, "M1", "", "NMOS", ""},
      {".MODEL ONLYNAME", false, "", "", "", ""},
      {"MODEL X NPN", false, "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    ModelStatementParts parts;
    ASSERT_EQ(SplitFailedModelStatement(c.statement, parts), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.akoBase, c.base);
    EXPECT_EQ(parts.type, c.type);
    EXPECT_EQ(parts.rest, c.rest);
  }
}

// The reports of a numeric output file: each case with the temperature heading before it and its
// models, continuation lines joined; lines of no report are passed over.
TEST(MonteCarloFailedCasesTest, FailureReportsAreReadFromTheNumericOutput) {
  TemporaryFolder folder;
  const std::string path = folder.Write(
      "AMP.tno",
      "Transient Analysis\r\nCase=1 Temperature=27\r\n  T (Sec)  V(OUT)\r\n 0 0\r\n"
      "Case=2 Temperature=27\r\nV(OUT)<1 occurred for the following parameters:\r\n"
      "model for:Q1 Q2 \r\n.MODEL Q2N2222 NPN (BF=161.3\r\n+ IS=1.2E-14)\r\n"
      "Case=3 Temperature=50\r\n 1 2\r\n"
      "V(OUT)<1 occurred for the following parameters:\r\nmodel for:D3 \r\n.MODEL DMOD D (IS=2n)\r\n"
      ".MODEL outside a report\r\n");
  std::vector<FailedCase> cases;
  ASSERT_EQ(ReadMonteCarloFailures(path, cases), 0);
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].temperatureLine, "Case=2 Temperature=27");
  EXPECT_EQ(cases[0].failureLine, "V(OUT)<1 occurred for the following parameters:");
  ASSERT_EQ(cases[0].models.size(), 1u);
  EXPECT_EQ(cases[0].models[0].parts, "Q1 Q2");
  EXPECT_EQ(cases[0].models[0].statement, ".MODEL Q2N2222 NPN (BF=161.3 IS=1.2E-14)");
  EXPECT_EQ(cases[1].temperatureLine, "Case=3 Temperature=50");
  ASSERT_EQ(cases[1].models.size(), 2u);  // the stray .MODEL line follows the last report
  EXPECT_EQ(cases[1].models[0].parts, "D3");

  std::vector<FailedCase> none;
  EXPECT_EQ(ReadMonteCarloFailures(folder.Write("clean.tno", "Case=1 Temperature=27\n 0 0\n"), none), 0);
  EXPECT_TRUE(none.empty());
  EXPECT_NE(ReadMonteCarloFailures(folder.Path("missing.tno"), none), 0);
}

class FailedCaseCircuitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    npn_ = FindModelTypeInStatement("NPN ");
    ASSERT_GE(npn_, 0);
    for (int code = 0; code < kComponentDefinitionCount; ++code) {
      const ComponentDefinition* d = FindComponentDefinition(code);
      if (d != nullptr && d->modelType == npn_) {
        transistor_.definition = static_cast<int16_t>(code);
        break;
      }
    }
    ASSERT_NE(transistor_.definition, 0);
    resistor_.definition = 2;
  }
  SchematicItem& Place(LibraryComponent& component, const char* part, const char* model) {
    SchematicItem* item = doc_.circuit.NewComponentObject();
    item->kind = kItemComponent;
    item->component = &component;
    SetAttribute(doc_.circuit, *item, kAttrPart, part);
    if (model != nullptr) SetAttribute(doc_.circuit, *item, kAttrModel, model);
    return *item;
  }
  CircuitDocument doc_;
  LibraryComponent transistor_;
  LibraryComponent resistor_;
  int npn_ = -1;
};

// A failing Q2N2222 used by Q1 and Q2 becomes Q2N2222_1 in the copy (Q2N2222_2 when _1 is taken):
// one .MODEL line with the failing values is appended, the old statement commented out, both
// parts name the new model; a part of another model and Monte Carlo stay off the change.
TEST_F(FailedCaseCircuitTest, FailingModelGetsANewNameThatItsPartsUse) {
  for (const bool first_name_taken : {false, true}) {
    SCOPED_TRACE(first_name_taken);
    doc_.circuit.items.FreeAll();
    doc_.circuit.textArea = ".MODEL Q2N2222 NPN (BF=100)\n.model other NPN (BF=50)";
    if (first_name_taken) doc_.circuit.textArea += "\n.MODEL Q2N2222_1 NPN (BF=1)";
    for (AnalysisKindSetup& kind : doc_.analyses.kinds) kind.monteCarlo.options = kMonteCarloOn | kMonteCarloGauss;
    SchematicItem& q1 = Place(transistor_, "Q1", "Q2N2222");
    SchematicItem& q2 = Place(transistor_, "q2", "Q2N2222");
    SchematicItem& q3 = Place(transistor_, "Q3", "OTHER");
    FailedCase failed{"Case=2 Temperature=27", "V(OUT)<1 occurred for the following parameters:",
                      {{"Q1 Q2 Q3", ".MODEL Q2N2222 NPN (BF=161.3 IS=1.2E-14)"}}};
    ApplyFailedCase(doc_, failed);
    const std::string new_name = first_name_taken ? "Q2N2222_2" : "Q2N2222_1";
    EXPECT_EQ(GetAttributeValue(&q1, kAttrModel), new_name);
    EXPECT_EQ(GetAttributeValue(&q2, kAttrModel), new_name);
    EXPECT_EQ(GetAttributeValue(&q3, kAttrModel), "OTHER");
    const std::string& text = doc_.circuit.textArea;
    EXPECT_EQ(text.rfind(";MODEL Q2N2222 NPN (BF=100)", 0), 0u) << text;
    EXPECT_NE(text.find("\n.model other NPN (BF=50)"), std::string::npos);
    EXPECT_NE(text.find("\n;****\nCase=2 Temperature=27\nV(OUT)<1 occurred for the following parameters:\n"),
              std::string::npos);
    const std::string appended = "\n.MODEL " + new_name + " NPN (BF=161.3 IS=1.2E-14)";
    EXPECT_NE(text.find(appended), std::string::npos) << text;
    EXPECT_EQ(text.find(appended), text.rfind(appended));  // once
    for (const AnalysisKindSetup& kind : doc_.analyses.kinds) {
      EXPECT_EQ(kind.monteCarlo.options & kMonteCarloOn, 0u);
      EXPECT_EQ(kind.monteCarlo.options & kMonteCarloDistributionMask, kMonteCarloGauss);
    }
    EXPECT_TRUE(doc_.modified);
  }
}

// A name a library of the circuit defines is passed over too: a part elsewhere that uses the
// library's Q2N2222_1 must not take the failing values.
TEST_F(FailedCaseCircuitTest, NewNamesAvoidTheLibrariesModels) {
  doc_.circuit.textArea = ".MODEL Q2N2222 NPN (BF=100)";
  SchematicItem& q1 = Place(transistor_, "Q1", "Q2N2222");
  std::vector<std::pair<std::string, int>> asked;
  const auto library = [&](std::string_view name, int type) {
    asked.emplace_back(std::string(name), type);
    return name == "Q2N2222_1" || name == "Q2N2222_2";
  };
  ApplyFailedCase(doc_, {"", "x occurred for the following parameters:", {{"Q1", ".MODEL Q2N2222 NPN (BF=2)"}}}, library);
  EXPECT_EQ(GetAttributeValue(&q1, kAttrModel), "Q2N2222_3");
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked.front().second, npn_);
  EXPECT_NE(doc_.circuit.textArea.find(".MODEL Q2N2222_3 NPN (BF=2)"), std::string::npos);
}

// The names of NOM.LIB and of the .LIB files the circuit's text names.
TEST_F(FailedCaseCircuitTest, CircuitLibrariesAnswerWithTheirModelNames) {
  TemporaryFolder folder;
  folder.Write("parts.lib", ".MODEL Q2N2222_1 NPN (BF=80)\n.MODEL DX D (IS=1n)\n");
  doc_.circuit.filePath = folder.Path("case.cir");
  doc_.circuit.textArea = ".LIB parts.lib\n.MODEL OWN NPN (BF=10)";
  CircuitLibraryModels libraries(doc_.circuit);
  EXPECT_TRUE(libraries.Knows("Q2N2222_1", npn_));
  EXPECT_TRUE(libraries.Knows("q2n2222_1", npn_));
  EXPECT_TRUE(libraries.Knows("OWN", npn_));
  EXPECT_FALSE(libraries.Knows("Q2N2222_2", npn_));
  EXPECT_FALSE(libraries.Knows("DX", npn_));  // another type
}

// A model defined in a grid text is commented out there with "*"; a model of a type no part
// takes, and a statement that is no .MODEL, change nothing but the case heading.
TEST_F(FailedCaseCircuitTest, GridTextStatementsAndUnmatchedModels) {
  GridTextItem* grid = doc_.circuit.NewGridTextObject();
  grid->text = ".MODEL Q2N2222 NPN (BF=100)";
  SchematicItem& r1 = Place(resistor_, "R1", nullptr);
  SchematicItem& q1 = Place(transistor_, "Q1", "Q2N2222");
  ApplyFailedCase(doc_, {"", "x occurred for the following parameters:",
                         {{"Q1", ".MODEL Q2N2222 NPN (BF=2)"}, {"R1", ".MODEL RMOD RES (R=1.1)"}, {"Q1", "garbage"}}});
  EXPECT_EQ(grid->text, "*MODEL Q2N2222 NPN (BF=100)");
  EXPECT_EQ(GetAttributeValue(&q1, kAttrModel), "Q2N2222_1");
  EXPECT_EQ(GetAttributeValue(&r1, kAttrModel), "");
  // The RES model has no part that takes it, yet its statement is entered for the case.
  EXPECT_NE(doc_.circuit.textArea.find(".MODEL RMOD_1 RES (R=1.1)"), std::string::npos);
}

// A new name that a later model of the same case has is passed over: otherwise that model would
// comment out the definition just made for the first one's parts.
TEST_F(FailedCaseCircuitTest, ANewNameIsNoneOfTheCasesModelNames) {
  doc_.circuit.textArea = ".MODEL Q2N2222 NPN (BF=100)";
  SchematicItem& q1 = Place(transistor_, "Q1", "Q2N2222");
  SchematicItem& q2 = Place(transistor_, "Q2", "Q2N2222_1");
  ApplyFailedCase(doc_, {"", "x occurred for the following parameters:",
                         {{"Q1", ".MODEL Q2N2222 NPN (BF=2)"}, {"Q2", ".MODEL Q2N2222_1 NPN (BF=3)"}}});
  EXPECT_EQ(GetAttributeValue(&q1, kAttrModel), "Q2N2222_2");
  EXPECT_NE(doc_.circuit.textArea.find("\n.MODEL Q2N2222_2 NPN (BF=2)"), std::string::npos);
  EXPECT_EQ(GetAttributeValue(&q2, kAttrModel), "Q2N2222_1_1");
  EXPECT_NE(doc_.circuit.textArea.find("\n.MODEL Q2N2222_1_1 NPN (BF=3)"), std::string::npos);
}

}  // namespace

/*
 * Checks how a netlist build gathers its definitions before the circuit is read: from the global
 * include file, the circuit's own lines and a schematic's text area. Include statements become
 * text lines of scope 0 or rows of the define table, while the circuit's .MODEL lines become model
 * statements at once. The tests drive single steps first, then the whole start of a build, and
 * read the results back from the definitions that the fixture shares with its build state. They
 * also cover the lookup order of the include file, the errors that stop a build and the naming of
 * scoped items.
 */
#include "netlist/definitions_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/scoped_override.h"
#include "engine/run_context.h"
#include "platform/system/locations.h"
#include "tests/netlist/model_statement_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace {

class DefinitionsContextTest : public ModelStatementTest {
 protected:
  // The members are constructed before SetUp runs, so folders_ can already give its paths. The
  // base comes first, as its tables must stand before a test fills them.
  void SetUp() override {
    ModelStatementTest::SetUp();
    SetDataDirectory(folders_.Path("data"));
    SetProgramDataDirectory(folders_.Path("program"));
    FreeProgramDirectory();
  }
  // The directories are set through free functions and would outlive the test, so they are cleared
  // while the temporary folders still exist.
  void TearDown() override {
    SetDataDirectory("");
    SetProgramDataDirectory("");
    ModelStatementTest::TearDown();
  }

  // Appends a line numbered from 1, since the count already includes the new item. The scope stays
  // at its default, which LineTexts(kGlobalIncludeScope) does not pick up.
  NetlistTextLine* AddLine(const std::string& text, const std::string& partName = "") {
    NetlistTextLine* line = defs_.textLines.NewItem(0);
    line->text = text;
    line->partName = partName;
    line->lineNumber = defs_.textLines.count;
    return line;
  }

  std::vector<std::string> LineTexts(int scope) const {
    std::vector<std::string> texts;
    for (const NetlistTextLine* line = defs_.textLines.head; line; line = line->next) {
      if (line->scope == scope) texts.push_back(line->text);
    }
    return texts;
  }

  ScopedEnvironment no_search_path_{"VU6RUZI", std::nullopt};
  TemporaryFolder folders_;
  // The definitions in the table, row by row: "row NAME VALUE", .DEFINE (params false) or
  // .PARAM and .FUNC (params true).
  std::vector<std::string> Defined(bool params) const {
    std::vector<std::string> texts;
    for (int row = 0; row < defs_.defines.RowCount(); ++row) {
      for (const DefineEntry& entry : defs_.defines.Row(row)) {
        if (entry.isParam == params) texts.push_back(std::to_string(row) + " " + entry.name + " " + entry.value);
      }
    }
    return texts;
  }
};

// The inner .ENDS closes only DEEP, so STILL_INNER is still inside AMP, and a scan without a depth
// count would wrongly keep it. ".ENDSX" checks that the keyword is matched whole, and the "+" line
// that continuations are joined and ";" comments cut: TOP becomes "1 2".
constexpr const char* kIncludeText =
    "* global definitions\n"
    ".model gd d(is=1n)\n"
    ".SUBCKT AMP 1 2\n"
    ".MODEL INNER D\n"
    ".SUBCKT DEEP 3\n"
    ".ENDS\n"
    ".DEFINE IN_SUB 5\n"
    ".MODEL STILL_INNER D\n"
    ".ENDS AMP\n"
    ".ENDSX\n"
    ".PARAM P=1\n"
    ".define top 1\n"
    "+ 2 ; comment\n"
    ".MODEL AFTER D\n"
    "R1 1 2 3\n";

// Models inside AMP are dropped and the R1 element line is not kept. The .DEFINE statements go to
// the table only, whereas .PARAM P=1 appears both as a line and in the table.
TEST_F(DefinitionsContextTest, IncludeStatementsOutsideSubcircuitsBecomeLinesOfScopeZero) {
  defs_.scopes[kGlobalIncludeScope].fileText = "/data/QNTR.INC";
  ASSERT_EQ(ScanSubcktDefinitions(defs_, kIncludeText, kGlobalIncludeScope), kOk);
  EXPECT_EQ(LineTexts(kGlobalIncludeScope),
            (std::vector<std::string>{".MODEL GD D(IS=1N)", ".ENDSX", ".PARAM P=1", ".MODEL AFTER D"}));
  EXPECT_EQ(defs_.textLines.head->fileName, "/data/QNTR.INC");
  // Comment lines are counted: GD stands on the second line of the text.
  EXPECT_EQ(defs_.textLines.head->lineNumber, 2);
  // Defines count at any depth; .PARAM of the include file is defined at once.
  EXPECT_EQ(Defined(false), (std::vector<std::string>{"0 IN_SUB 5", "0 TOP 1 2"}));
  EXPECT_EQ(Defined(true), (std::vector<std::string>{"0 P 1"}));
}

TEST_F(DefinitionsContextTest, TheIncludeFileIsLookedForInTheDataDirectoryThenTheProgramFolder) {
  EXPECT_EQ(GetGlobalIncludePath(), folders_.Path("data") + "/QNTR.INC");
  EXPECT_EQ(ReadGlobalIncludeFile(defs_), kOk);  // absent: no error
  EXPECT_EQ(defs_.textLines.count, 0);

  // The CR LF ending checks that no carriage return stays in the stored statement.
  folders_.Write("program/QNTR.INC", ".MODEL FROM_PROGRAM D\r\n");
  EXPECT_EQ(GetGlobalIncludePath(), folders_.Path("program") + "/QNTR.INC");
  ASSERT_EQ(ReadGlobalIncludeFile(defs_), kOk);
  EXPECT_EQ(LineTexts(kGlobalIncludeScope), (std::vector<std::string>{".MODEL FROM_PROGRAM D"}));

  // The program folder's file still exists, so this shows that the data directory wins. The name
  // is found in lower case and the path keeps the spelling on disk. The old lines are freed first,
  // or FROM_PROGRAM would still be listed.
  folders_.Write("data/qntr.inc", ".MODEL FROM_DATA D\n");
  defs_.textLines.FreeAll();
  EXPECT_EQ(GetGlobalIncludePath(), folders_.Path("data") + "/qntr.inc");
  ASSERT_EQ(ReadGlobalIncludeFile(defs_), kOk);
  EXPECT_EQ(LineTexts(kGlobalIncludeScope), (std::vector<std::string>{".MODEL FROM_DATA D"}));
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(DefinitionsContextTest, BeginCollectsTheCircuitsDefinitions) {
  folders_.Write("data/QNTR.INC", ".MODEL GLOBAL D\n.SUBCKT S 1\n.MODEL HIDDEN D\n.ENDS\n");
  defs_.windowTitle = "amp.cir";
  // The extension is cut at the first point after the last slash, so both ".test" and ".cir" go
  // and "/home/u.v/amp" is left.
  defs_.fileName = "/home/u.v/amp.test.cir";
  AddLine("R1 1 2 1K", "R1");
  AddLine(".MODEL DX D(IS=2N)");
  AddLine(".LIB mylib.lib");
  AddLine(".LOADOP");
  NetlistTextLine* skipped = AddLine(".MODEL SKIPPED D");
  skipped->skip = true;
  // One row is expected at the end, DX, so this leftover must be cleared and the skipped line must
  // add nothing.
  defs_.modelStatements.emplace_back();  // a table left from an earlier build

  ASSERT_EQ(BeginNetlistDefinitions(build_, defs_, run_, false), kOk);
  EXPECT_FALSE(defs_.buildError);
  EXPECT_EQ(build_.definitions, &defs_);
  ASSERT_EQ(defs_.scopes.size(), 2u);
  EXPECT_EQ(defs_.scopes[0].scopeName, "'QNTRINC'");
  EXPECT_EQ(defs_.scopes[0].fileText, folders_.Path("data") + "/QNTR.INC");
  EXPECT_EQ(defs_.scopes[1].kind, kScopeKindSubcircuit);
  EXPECT_EQ(defs_.scopes[1].fileText, "amp.cir");
  EXPECT_EQ(defs_.scopes[1].secondText, "/home/u.v/amp");  // points in folders are kept
  // A library's name is read through the definitions (and upper-cased by them).
  EXPECT_EQ(defs_.libraryFiles, (std::vector<std::string>{"MYLIB.LIB", "/home/u.v/amp"}));
  EXPECT_TRUE(defs_.loadOpStatementGiven);
  EXPECT_FALSE(defs_.skipInductorLoopStatementGiven);

  ASSERT_EQ(defs_.modelStatements.size(), 1u);
  const ModelStatement& dx = defs_.modelStatements[0];
  EXPECT_EQ(dx.name, "DX");
  EXPECT_EQ(dx.scope, kCircuitScope);
  EXPECT_EQ(dx.source.origin, kOriginCircuitText);
  EXPECT_EQ(dx.source.line, 2);
  EXPECT_EQ(dx.source.fileName, "amp.cir");
  // The include file's statements wait, as lines of scope 0, for the text pass.
  EXPECT_EQ(LineTexts(kGlobalIncludeScope), (std::vector<std::string>{".MODEL GLOBAL D"}));
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(DefinitionsContextTest, ASchematicAlsoRegistersTheDefaultLibraryAndScansItsTextArea) {
  defs_.isSchematic = true;
  defs_.fileName = "plain";
  defs_.textArea = ".MODEL FROM_AREA D\n.define x 1\n";
  ASSERT_EQ(BeginNetlistDefinitions(build_, defs_, run_, true), kOk);
  EXPECT_EQ(defs_.scopes[1].kind, kScopeKindMacro);
  EXPECT_EQ(defs_.scopes[1].secondText, "plain");
  // The circuit's own library name comes before the default library. "plain" has no point, so it
  // is used whole.
  EXPECT_EQ(defs_.libraryFiles, (std::vector<std::string>{"plain", "NOM.LIB"}));
  // The text area belongs to the circuit, so its definition lands in row 1, not in the include
  // file's row 0.
  EXPECT_EQ(Defined(false), (std::vector<std::string>{"1 X 1"}));
  ASSERT_EQ(defs_.modelStatements.size(), 1u);
  EXPECT_EQ(defs_.modelStatements[0].name, "FROM_AREA");
}

// Either error ends the collecting: a part name with "#" stops it before any model is read, and a
// bad model type stops it before LATER. No model row remains in either case.
TEST_F(DefinitionsContextTest, ABadPartNameOrModelStatementFailsTheBuild) {
  AddLine("R#1 1 2 1K", "r#1");
  AddLine(".MODEL NEVER D");
  EXPECT_EQ(BeginNetlistDefinitions(build_, defs_, run_, true), kErrorReported);
  EXPECT_TRUE(defs_.buildError);
  EXPECT_EQ(MessageIds(), (std::vector<int>{10897}));
  EXPECT_TRUE(defs_.modelStatements.empty());

  defs_.textLines.FreeAll();
  AddLine(".MODEL BAD NOTATYPE");
  AddLine(".MODEL LATER D");
  EXPECT_EQ(BeginNetlistDefinitions(build_, defs_, run_, true), kErrorReported);
  // The message list is cumulative, so the first build's 10897 still leads it.
  EXPECT_EQ(MessageIds(), (std::vector<int>{10897, 11855}));
  EXPECT_TRUE(defs_.modelStatements.empty());
  EXPECT_TRUE(defs_.errorLocation.recorded);
  EXPECT_EQ(defs_.errorLocation.line, 1);
}

// Both overloads share one record of the failure, so three calls show one message. The overload
// taking the build also returns the definitions it serves.
TEST_F(DefinitionsContextTest, OutOfMemoryIsShownOncePerBuild) {
  EXPECT_EQ(AbortNetlistOnMemoryError(build_), &defs_);
  EXPECT_EQ(AbortNetlistOnMemoryError(build_), &defs_);
  AbortNetlistOnMemoryError(defs_);
  EXPECT_TRUE(defs_.buildError);
  EXPECT_EQ(MessageIds(), (std::vector<int>{kErrorOutOfMemory}));
}

// A stage that works in the definitions alone reports it the same way, and the build's exit then
// adds nothing.
TEST_F(DefinitionsContextTest, OutOfMemoryOfTheDefinitionsStageIsShownOncePerBuild) {
  AbortNetlistOnMemoryError(defs_);
  EXPECT_TRUE(defs_.buildError);
  AbortNetlistOnMemoryError(defs_);
  EXPECT_EQ(AbortNetlistOnMemoryError(build_), &defs_);
  EXPECT_EQ(MessageIds(), (std::vector<int>{kErrorOutOfMemory}));
}

// The circuit's scope and -1 add no prefix, other scopes put their name and a point in front, and
// the item's name is upper-cased in each case.
TEST_F(DefinitionsContextTest, ScopedNames) {
  defs_.scopes.resize(3);
  defs_.scopes[2].scopeName = "X1.X2";
  EXPECT_EQ(QualifyScopedName(defs_, "r1", kCircuitScope), "R1");
  EXPECT_EQ(QualifyScopedName(defs_, "r1", -1), "R1");
  EXPECT_EQ(QualifyScopedName(defs_, "r1", kGlobalIncludeScope), "'QNTRINC'.R1");
  EXPECT_EQ(QualifyScopedName(defs_, "r1", 2), "X1.X2.R1");
}

}  // namespace

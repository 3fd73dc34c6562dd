#include "netlist/defines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/circuit.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "netlist/definitions_context.h"
#include "netlist/swept_define.h"
#include "tests/netlist/model_statement_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

// Scopes as the scope table has them: 0 the global include file, 1 the circuit, 2 a subcircuit
// called from the circuit (X1), 3 one called inside it (X1.X2).
class DefinesTest : public ModelStatementTest {
 protected:
  void SetUp() override {
    ModelStatementTest::SetUp();
    defs_.scopes.resize(4);
    defs_.scopes[0].fileText = "/data/QNTR.INC";
    defs_.scopes[1].fileText = "amp.cir";
    defs_.scopes[2].scopeName = "X1";
    defs_.scopes[2].fileText = "sub.lib";
    defs_.scopes[2].parentScope = 1;
    defs_.scopes[3].scopeName = "X1.X2";
    defs_.scopes[3].fileText = "sub.lib";
    defs_.scopes[3].parentScope = 2;
  }
  void TearDown() override {
    SetDefineSeparators(true);
    ModelStatementTest::TearDown();
  }

  int Define(const std::string& statement, int scope = kCircuitScope) {
    const std::string keyword = statement.rfind(".FUNC", 0) == 0 ? ".FUNC" : ".DEFINE";
    return ParseDefineStatement(defs_, statement, scope, 1, kOriginCircuitText, keyword);
  }
  int Params(const std::string& statement, int scope = kCircuitScope) {
    return DefineParams(defs_, statement, scope, 1, kOriginCircuitText);
  }
  std::string Expand(const std::string& text, int scope = kCircuitScope) {
    std::string out = "untouched";
    EXPECT_EQ(ExpandDefines(defs_, scope, text, out), kOk) << text;
    return out;
  }
  // The last message with its context lines ("Define:", "Expanding:"...), one a line.
  std::string LastMessageWithContext() const {
    const RecordedMessage& message = sink_.Messages().back();
    std::string text = message.text;
    for (const MessageContextLine& line : message.context_lines) text += "\n" + line.label + " " + line.text;
    return text;
  }
  // The ids of the messages shown since the last call.
  std::vector<int> NewIds() {
    std::vector<int> ids = MessageIds();
    ids.erase(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(seen_));
    seen_ += ids.size();
    return ids;
  }
  int ExpandError(const std::string& text, int scope = kCircuitScope) {
    std::string out;
    return ExpandDefines(defs_, scope, text, out);
  }

  size_t seen_ = 0;
};

TEST_F(DefinesTest, DefinedNamesAreReplacedWholeTokenByToken) {
  ASSERT_EQ(Define(".DEFINE RLOAD 1K"), kOk);
  ASSERT_EQ(Define(".define gain 2*rload"), kOk);
  ASSERT_EQ(Define(".DEFINE OUT 7"), kOk);
  ASSERT_EQ(Define(".DEFINE A B"), kOk);
  ASSERT_EQ(Define(".DEFINE B 9"), kOk);
  ASSERT_EQ(Define(".DEFINE UNUSED 0"), kOk);
  struct Case {
    const char* text;
    const char* expanded;
  };
  const Case cases[] = {
      {"RLOAD", "1K"},
      {"RLOAD2", "RLOAD2"},                   // a token of its own
      {"rload*3", "1K*3"},                    // texts are upper-cased, and so are names
      {"gain+1", "2*1K+1"},                   // replacements are expanded in turn
      {"A", "9"},
      {"V(OUT)*OUT", "V(OUT)*7"},             // node names of V() never expand
      {"I(RLOAD, OUT)", "I(RLOAD, OUT)"},
      {"1e-3 rload", "1E-3 1K"},              // numbers pass
      {"lower case text", "LOWER CASE TEXT"}, // upper-cased also when nothing applies
      {"two\n  lines", "TWO LINES"},          // line ends and blank runs collapse
      {"{RLOAD}", "{1K}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
  EXPECT_TRUE(defs_.defines.FindDefinition("rload", kCircuitScope)->used);
  EXPECT_FALSE(defs_.defines.FindDefinition("UNUSED", kCircuitScope)->used);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(DefinesTest, ScopesSeeTheirOwnRowThenTheGlobalRow) {
  ASSERT_EQ(Define(".DEFINE G 100", kGlobalIncludeScope), kOk);
  ASSERT_EQ(Define(".DEFINE C 1", kCircuitScope), kOk);
  ASSERT_EQ(Define(".DEFINE SUB 2", 2), kOk);
  ASSERT_EQ(Define(".DEFINE G 3", 3), kOk);  // a scope's own definition wins
  ASSERT_EQ(Params(".PARAM P=5"), kOk);      // the circuit's parameters live in row 0

  EXPECT_EQ(Expand("G C SUB P {P}", kCircuitScope), "100 1 SUB P {5}");
  EXPECT_EQ(Expand("G C SUB P {P}", 2), "100 C 2 P {5}");
  EXPECT_EQ(Expand("G C SUB P {P}", 3), "3 C SUB P {5}");
  EXPECT_EQ(Expand("G", kGlobalIncludeScope), "100");

  const DefineEntry* p = defs_.defines.FindDefinition("P", kGlobalIncludeScope);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->movedToGlobal);
  EXPECT_EQ(p->qualifiedName, "P");
  EXPECT_EQ(defs_.defines.FindDefinition("G", kGlobalIncludeScope)->qualifiedName, "'QNTRINC'.G");
  EXPECT_EQ(defs_.defines.FindDefinition("G", 3)->qualifiedName, "X1.X2.G");
  EXPECT_EQ(defs_.defines.FindIndex(kCircuitScope, "P"), -1);
}

TEST_F(DefinesTest, ACallsParametersAndAMacroOfTheSameFileResolveInTheirScopes) {
  Circuit circuit;
  SchematicItem caller;
  SetAttribute(circuit, caller, "$Param G", "7");
  ASSERT_EQ(Define(".DEFINE G 100", kGlobalIncludeScope), kOk);
  defs_.scopes[2].callingPart = &caller;
  EXPECT_EQ(Expand("G", 2), "G");  // the call passes G: not the global definition

  // A subcircuit whose call lies in a macro scope of the same file sees the macro's definitions.
  SchematicItem inner;
  inner.scopeIndex = 2;
  defs_.scopes[2].kind = kScopeKindMacro;
  defs_.scopes[2].callingPart = nullptr;
  defs_.scopes[3].callingPart = &inner;
  ASSERT_EQ(Define(".DEFINE M 4", 2), kOk);
  EXPECT_EQ(Expand("M", 3), "4");
  defs_.scopes[3].fileText = "other.lib";
  EXPECT_EQ(Expand("M", 3), "M");
}

TEST_F(DefinesTest, FunctionsTakeTheirArguments) {
  ASSERT_EQ(Define(".FUNC AREA(W, L) W*L"), kOk);
  ASSERT_EQ(Define(".FUNC TWICE(X) 2*X+XX"), kOk);
  ASSERT_EQ(Define(".FUNC NOW() 42"), kOk);
  ASSERT_EQ(Define(".DEFINE SIDE 3"), kOk);
  const DefineEntry* area = defs_.defines.FindDefinition("AREA", kGlobalIncludeScope);
  ASSERT_NE(area, nullptr);  // a .FUNC of the circuit is circuit-wide, like .PARAM
  EXPECT_EQ(area->argCount, 2);
  EXPECT_EQ(area->signature, "AREA(W, L)");
  EXPECT_TRUE(defs_.defines.FindDefinition("NOW", kGlobalIncludeScope)->emptyArgs);

  EXPECT_EQ(Expand("{AREA(2,3)}"), "{2*3}");
  EXPECT_EQ(Expand("{AREA((1+2), SIDE)}"), "{(1+2)*3}");
  EXPECT_EQ(Expand("{TWICE(AREA(1,2))}"), "{2*1*2+XX}");  // only whole arguments are replaced
  EXPECT_EQ(Expand("{NOW()}"), "{42}");
  EXPECT_EQ(Expand("AREA(2,3)"), "AREA(2,3)");  // outside braces the circuit's functions stay
  EXPECT_TRUE(sink_.Messages().empty());

  EXPECT_EQ(ExpandError("{AREA(2)}"), kErrorReported);
  EXPECT_EQ(ExpandError("{AREA}"), kErrorReported);
  EXPECT_EQ(ExpandError("{AREA(2,3}"), kErrorReported);
  EXPECT_EQ(MessageIds(), (std::vector<int>{10884, 10880, 11900}));
  EXPECT_NE(LastMessageWithContext().find("Define:"), std::string::npos);
  EXPECT_NE(LastMessageWithContext().find("AREA(W, L)"), std::string::npos);
  EXPECT_NE(LastMessageWithContext().find("Expanding:"), std::string::npos);
}

TEST_F(DefinesTest, EndlessDefinitionsAreStopped) {
  ASSERT_EQ(Define(".DEFINE A B+1"), kOk);
  ASSERT_EQ(Define(".DEFINE B A+1"), kOk);
  ASSERT_EQ(Define(".DEFINE SELF SELF"), kOk);
  ASSERT_EQ(Define(".DEFINE GROW GROW GROW GROW GROW GROW GROW GROW GROW GROW GROW"), kOk);
  EXPECT_EQ(ExpandError("A"), kErrorReported);
  EXPECT_EQ(ExpandError("SELF"), kErrorReported);
  EXPECT_EQ(ExpandError("GROW"), kErrorReported);
  EXPECT_EQ(MessageIds(), (std::vector<int>{10881, 10883, 10881}));
  EXPECT_NE(LastMessageText().find("too complex"), std::string::npos);
}

TEST_F(DefinesTest, BadStatementsGiveTheirMessages) {
  struct Case {
    const char* statement;
    int message;
  };
  const Case cases[] = {
      {".DEFINE", 10882},
      {".DEFINE 1X 2", 19893},
      {".DEFINE {LOT=5% R 1", 10890},
      {".DEFINE PI 3", 10889},
      {".FUNC MYFUNC(A, 2B) A", 10886},
      {".FUNC MYFUNC(A, B A", 11900},
      {".FUNC SIN(X) X", 10889},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Define(c.statement), kErrorReported) << c.statement;
    EXPECT_EQ(NewIds(), (std::vector<int>{c.message})) << c.statement;
  }
  ASSERT_EQ(Define(".DEFINE TWICE 1"), kOk);
  EXPECT_EQ(Define(".define twice 2"), kErrorReported);
  EXPECT_EQ(NewIds(), (std::vector<int>{10885}));
  EXPECT_NE(LastMessageText().find("Duplicate .define 'TWICE'."), std::string::npos);
  // A text that does not begin with the keyword is not a definition.
  EXPECT_EQ(Define(".DEFINER X 1"), kOk);
  EXPECT_EQ(defs_.defines.TotalCount(), 1);
  // The first error's statement is the build's error location.
  EXPECT_TRUE(defs_.errorLocation.recorded);
  EXPECT_EQ(defs_.errorLocation.fileName, "amp.cir");
}

TEST_F(DefinesTest, IncludeFilesMayRepeatParametersButNotDefines) {
  ASSERT_EQ(Params(".PARAM P=1"), kOk);
  EXPECT_EQ(DefineParams(defs_, ".PARAM P=2", kGlobalIncludeScope, 4, kOriginTextFile), kOk);
  EXPECT_EQ(defs_.defines.Row(kGlobalIncludeScope).size(), 2u);
  EXPECT_EQ(Expand("{P}"), "{1}");  // the circuit's own comes first
  // Names from include files are not checked; a reserved name there is allowed.
  EXPECT_EQ(ParseDefineStatement(defs_, ".DEFINE PI 3", kGlobalIncludeScope, 5, kOriginTextFile, ".DEFINE"), kOk);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(DefinesTest, LinesOfTheNetlistTextDefineInTheirScopeAndPointBackToTheirSource) {
  NetlistTextLine* include = defs_.textLines.NewItem(0);
  include->text = ".param inc=1";
  include->scope = kGlobalIncludeScope;
  include->fileName = "/data/QNTR.INC";
  include->lineNumber = 7;
  NetlistTextLine* element = defs_.textLines.NewItem(0);
  element->text = ".FUNC TWICE(X) 2*X";
  element->partName = "T1";
  ASSERT_EQ(DefineFunction(defs_, *include, -1), kOk);
  ASSERT_EQ(DefineFunction(defs_, *element, 0), kOk);
  const DefineEntry* inc = defs_.defines.FindDefinition("INC", kGlobalIncludeScope);
  ASSERT_NE(inc, nullptr);
  EXPECT_FALSE(inc->movedToGlobal);
  EXPECT_EQ(inc->origin, kOriginTextFile);
  EXPECT_EQ(inc->sourceLine, 7);
  EXPECT_EQ(Expand("INC {TWICE(INC)}"), "1 {2*1}");  // the include file's apply outside braces too

  // A failing statement of a circuit object is the build's error location by that object.
  element->text = ".FUNC TWICE(X) 3*X";
  EXPECT_EQ(DefineFunction(defs_, *element, 0), kErrorReported);
  EXPECT_EQ(NewIds(), (std::vector<int>{10885}));
  EXPECT_TRUE(defs_.errorLocation.recorded);
  EXPECT_EQ(defs_.errorLocation.origin, kOriginCircuitObject);
  EXPECT_EQ(defs_.errorLocation.item, element);
}

TEST_F(DefinesTest, ParamStatementsHoldPairs) {
  ASSERT_EQ(Params(".PARAM A=1 B={A*2}, C = - 3 D 4"), kOk);
  const std::vector<DefineEntry>& row = defs_.defines.Row(kGlobalIncludeScope);
  ASSERT_EQ(row.size(), 4u);
  EXPECT_EQ(row[0].value, "1");
  EXPECT_EQ(row[1].value, "(A*2)");
  EXPECT_EQ(row[2].value, "-3");
  EXPECT_EQ(row[3].name, "D");
  EXPECT_EQ(row[3].value, "4");
  EXPECT_TRUE(row[1].isParam);
  EXPECT_EQ(Expand("{B+C}"), "{(1*2)+-3}");

  EXPECT_EQ(Params(".PARAM E"), kErrorReported);
  EXPECT_EQ(Params(".PARAM F={1+2"), kErrorReported);
  EXPECT_EQ(MessageIds(), (std::vector<int>{11900, 11900}));
}

// A parameter added to definitions takes the value the runs of the build they serve give it:
// the last build that made them its own while it lives, then the one before it again.
// Definitions that outlive every build of theirs keep their own values.
TEST_F(DefinesTest, AddedParametersTakeTheValuesOfTheBuildTheDefinitionsServe) {
  const auto value_of = [](NetlistDefinitions& defs, const char* name) {
    const DefineEntry* entry = defs.defines.FindDefinition(name, kGlobalIncludeScope);
    return entry != nullptr ? entry->value : std::string("?");
  };
  SetSweptDefine(build_, "W", 5.0);
  ASSERT_EQ(Params(".PARAM W=1"), kOk);
  EXPECT_EQ(value_of(defs_, "W"), "5");
  {
    // A build that reads the same definitions in between (a dialog's) sweeps nothing.
    NetlistBuildState reading;
    GiveBuildDefinitions(reading, defs_);
    SetSweptDefine(build_, "X", 7.0);
    ASSERT_EQ(Params(".PARAM X=2"), kOk);
    EXPECT_EQ(value_of(defs_, "X"), "2");
  }
  SetSweptDefine(build_, "Y", 9.0);
  ASSERT_EQ(Params(".PARAM Y=3"), kOk);
  EXPECT_EQ(value_of(defs_, "Y"), "9");
  ClearSweptDefine(build_);

  NetlistDefinitions loose;
  loose.scopes.assign(2, SubcircuitScope());
  {
    NetlistBuildState gone;
    GiveBuildDefinitions(gone, loose);
    SetSweptDefine(gone, "Z", 4.0);
  }
  ASSERT_EQ(DefineParams(loose, ".PARAM Z=1", kCircuitScope, 1, kOriginCircuitText), kOk);
  EXPECT_EQ(value_of(loose, "Z"), "1");
}

TEST_F(DefinesTest, PreparingExpandsValuesOnceAndReadsLotClauses) {
  ASSERT_EQ(Define(".DEFINE {LOT=10%} RLOAD 1K"), kOk);
  ASSERT_EQ(Define(".DEFINE {LOT/2/GAUSS=5} RB 2*RLOAD"), kOk);
  ASSERT_EQ(Define(".DEFINE N N+1"), kOk);  // a self-reference stays as written
  ASSERT_EQ(PrepareDefinitions(defs_, kCircuitScope), kOk);
  const DefineEntry* rload = defs_.defines.FindDefinition("RLOAD", kCircuitScope);
  EXPECT_DOUBLE_EQ(rload->tolerance.lot, 100.0);  // 10 % of 1K
  EXPECT_EQ(rload->lotText, "LOT=10%");
  const DefineEntry* rb = defs_.defines.FindDefinition("RB", kCircuitScope);
  EXPECT_EQ(rb->value, "2*1K");
  EXPECT_EQ(rb->writtenValue, "2*RLOAD");
  EXPECT_DOUBLE_EQ(rb->tolerance.lot, 5.0);
  EXPECT_EQ(rb->tolerance.lotTrack, 2);
  EXPECT_EQ(rb->tolerance.lotDistribution, 1);
  EXPECT_EQ(defs_.defines.FindDefinition("N", kCircuitScope)->value, "N+1");
  EXPECT_TRUE(sink_.Messages().empty());

  struct Case {
    const char* statement;
    int message;
  };
  const Case cases[] = {
      {".DEFINE {LOT 10%} X 1", 11900},
      {".DEFINE {DEV=10%} X 1", 19891},
      {".DEFINE {LOTX=10%} X 1", 11903},
      {".DEFINE {LOT/12=1} X 1", 11863},
      {".DEFINE {LOT=5%} X V(1)", 19892},
  };
  for (const Case& c : cases) {
    defs_.defines.Clear();
    ASSERT_EQ(Define(c.statement), kOk) << c.statement;
    EXPECT_EQ(PrepareDefinitions(defs_, kCircuitScope), kErrorReported) << c.statement;
    EXPECT_EQ(NewIds(), (std::vector<int>{c.message})) << c.statement;
    EXPECT_NE(LastMessageWithContext().find("Define:"), std::string::npos);
  }
}

TEST_F(DefinesTest, SlashesSplitTokensUnlessDigitalNamesNeedThem) {
  ASSERT_EQ(Define(".DEFINE A 1"), kOk);
  EXPECT_EQ(Expand("A/A"), "1/1");
  SetDefineSeparators(false);
  EXPECT_EQ(Expand("A/A"), "A/A");
  size_t pos = 0;
  EXPECT_EQ(NextDefineToken("  A/B {C}", pos), "A/B");
  EXPECT_EQ(NextDefineToken("  A/B {C}", pos), "{");
  EXPECT_EQ(NextDefineToken("  A/B {C}", pos), "C");
  EXPECT_EQ(NextDefineToken("  A/B {C}", pos), "}");
  EXPECT_FALSE(NextDefineToken("  A/B {C}", pos).has_value());
}

TEST_F(DefinesTest, BracesOnlyModeLeavesTheRestAlone) {
  ASSERT_EQ(Define(".DEFINE R 5"), kOk);
  defs_.defines.bracesOnly = true;
  EXPECT_EQ(Expand("R {R}"), "R {5}");
}

TEST_F(DefinesTest, LibraryDefinitionsAreReadWhenABraceFirstNeedsThem) {
  TemporaryFolder folder;
  const std::string lib = folder.Write("defs.lib",
                                       "* library definitions\n.PARAM GAIN=5 OFFSET=2\n.FUNC TWICE(X) 2*X\n"
                                       ".SUBCKT S 1 2\n.PARAM INSIDE=1\n.ENDS\n");
  defs_.libraryFiles = {"NOM.LIB", lib};
  EXPECT_EQ(Expand("GAIN"), "GAIN");  // outside braces nothing is loaded
  // (the circuit's parameters and functions live in row 0)
  EXPECT_EQ(defs_.defines.FindDefinition("GAIN", kGlobalIncludeScope), nullptr);
  EXPECT_EQ(Expand("{2*PI*TIME} UNKNOWN"), "{2*PI*TIME} UNKNOWN");  // expression names stand
  EXPECT_EQ(Expand("{GAIN+OFFSET}"), "{5+2}");
  EXPECT_NE(defs_.defines.FindDefinition("TWICE", kGlobalIncludeScope), nullptr);
  // A subcircuit's own .PARAM is no library definition; a name nobody defines stands.
  EXPECT_EQ(defs_.defines.FindDefinition("INSIDE", kGlobalIncludeScope), nullptr);
  EXPECT_EQ(Expand("{UNKNOWN}"), "{UNKNOWN}");
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(DefinesTest, NoLibraryModeLeavesTheLibrariesUnread) {
  TemporaryFolder folder;
  defs_.libraryFiles = {folder.Write("defs.lib", ".PARAM GAIN=5\n")};
  defs_.defines.noLibrary = true;
  EXPECT_EQ(Expand("{GAIN}"), "{GAIN}");
  EXPECT_EQ(defs_.defines.FindDefinition("GAIN", kGlobalIncludeScope), nullptr);
}

TEST_F(DefinesTest, ProgramDefinitionsAndNumericValues) {
  ASSERT_EQ(LoadDefinitionFromText(defs_, "vcc", "5*2"), kOk);
  const DefineEntry* vcc = defs_.defines.FindDefinition("VCC", kCircuitScope);
  ASSERT_NE(vcc, nullptr);
  EXPECT_EQ(vcc->origin, kOriginProgram);
  EXPECT_EQ(LoadDefinitionFromText(defs_, "LONG", std::string(2000, '1')), kOk);
  EXPECT_EQ(defs_.defines.FindDefinition("LONG", kCircuitScope)->value.size(), 1000u);
}

}  // namespace

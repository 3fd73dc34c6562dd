/*
 * Sends dot commands through the dispatcher one at a time and checks what they leave behind.
 * Analysis statements write limits texts and option bits into the plot view's settings, while
 * other statements record requests or lines on the build and its definitions. Output statements
 * add waveform rows for the running analysis only, and a merge after the pass settles their groups
 * and joins duplicates. That makes the order matter: the running kind is set first, then the
 * statements are run, then the rows are merged. Refused statements return an error code and leave
 * a message in the recorder.
 */
#include "netlist/dot_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "netlist/analysis_settings_target.h"
#include "netlist/node_value_statements.h"
#include "tests/netlist/dot_command_fixture.h"

namespace {

// One limits field an analysis statement sets.
struct FieldText {
  // Selects the analysis whose limits are read; the field below is an index within that analysis,
  // so the two belong together.
  int kind;
  int field;
  const char* text;
};

// A statement with the fields to compare after it. Fields left out of the list are not checked.
struct LimitsCase {
  const char* statement;
  std::vector<FieldText> fields;
};

TEST_F(DotCommandTest, AnalysisStatementsSetTheirLimitsTexts) {
  // Ranges are stored with the end value first, then the start and the step. A linear .DC sweep
  // counts its steps, (5 - 0) / 0.1 = 50, while .TRAN also counts the first point, 100N / 1N + 1 =
  // 101. A decade sweep from 1 to 100 at 10 per decade gives 2 * 10 + 1 = 21 points and stores the
  // factor 10^(1/10) as its step. With no sweep type, .AC counts by decades: 10 to 1K at 5 gives 2
  // * 5 + 1 = 11.
  const std::vector<LimitsCase> cases = {
      {".DC V1 0 5 0.1", {{kKindDc, kDcVariable1Name, "V1"}, {kKindDc, kDcVariable1Range, "5,0,0.1"},
                          {kKindDc, kDcPoints, "50"}, {kKindDc, kDcVariable2Name, ""}}},
      // Decade and octave sweeps count their points per decade or octave, and the first point.
      {".DC DEC V1 1 100 10", {{kKindDc, kDcVariable1Range, "100,1,1.258925411794167"}, {kKindDc, kDcPoints, "21"}}},
      {".DC DEC I1 1U 10M 5", {{kKindDc, kDcPoints, "21"}}},
      {".DC DEC V1 100 1 10", {{kKindDc, kDcPoints, "21"}}},
      {".DC OCT I2 1 16 1", {{kKindDc, kDcVariable1Name, "I2"}, {kKindDc, kDcVariable1Range, "16,1,2"},
                             {kKindDc, kDcPoints, "5"}}},
      // Limits of which no logarithm is taken leave the count as it was.
      {".DC DEC V1 0 10 1", {{kKindDc, kDcPoints, ""}}},
      {".DC V1 LIST 1 2 5 V2 0 1 0.5", {{kKindDc, kDcVariable1Name, "V1"}, {kKindDc, kDcVariable1Range, "1,2,5"},
                                        {kKindDc, kDcVariable2Name, "V2"}, {kKindDc, kDcVariable2Range, "1,0,0.5"}}},
      {".DC NPN QN ( BF ) 50 150 10", {{kKindDc, kDcVariable1Name, "NPN QN(BF)"},
                                       {kKindDc, kDcVariable1Range, "150,50,10"}}},
      {".DC PARAM RX 1K 2K 100", {{kKindDc, kDcVariable1Name, "PARAM RX"}, {kKindDc, kDcPoints, "10"}}},
      {".AC DEC 10 1 1MEG", {{kKindAc, kAcPoints, "61"}, {kKindAc, kAcFrequencyRange, "1MEG,1"}}},
      {".AC OCT 10 1 1024", {{kKindAc, kAcPoints, "101"}, {kKindAc, kAcFrequencyRange, "1024,1"}}},
      {".AC LIN 100 1K 2K", {{kKindAc, kAcPoints, "101"}, {kKindAc, kAcFrequencyRange, "2K,1K"}}},
      {".AC 5 10 1K", {{kKindAc, kAcPoints, "11"}}},
      // Frequencies of different signs have no logarithmic point count.
      {".AC DEC 10 -1 1K", {{kKindAc, kAcPoints, ""}, {kKindAc, kAcFrequencyRange, "1K,-1"}}},
      {".NOISE V(OUT,[IN]) VIN 10", {{kKindAc, kAcNoiseOutput, "OUT,IN"}, {kKindAc, kAcNoiseInput, "VIN"}}},
      {".NOISE V(5) V(2) 10", {{kKindAc, kAcNoiseOutput, "5"}, {kKindAc, kAcNoiseInput, "2"}}},
      {".NOISE I(R1) V1", {{kKindAc, kAcNoiseOutput, ""}}},
      {".TRAN 1N 100N", {{kKindTransient, kTransientPoints, "101"}, {kKindTransient, kTransientTimeRange, "100N"},
                         {kKindTransient, kTransientMaxStep, ""}}},
      {".TRAN 1N 100N 0 10P UIC", {{kKindTransient, kTransientMaxStep, "10P"}}},
      {".TRAN 0 1U", {{kKindTransient, kTransientPoints, ""}, {kKindTransient, kTransientTimeRange, "1U"}}},
      {".TEMP 0 27 100", {{kKindTransient, kTransientTemperature, "0,27,100"}, {kKindAc, kAcTemperature, "0,27,100"},
                          {kKindDc, kDcTemperature, "0,27,100"}}},
  };
  for (const LimitsCase& c : cases) {
    SCOPED_TRACE(c.statement);
    // Starts each statement from empty settings. Without this, an expected empty text could be
    // hidden by what an earlier statement wrote.
    setups_ = AnalysisSetups();
    EXPECT_EQ(Run(c.statement), kOk);
    for (const FieldText& f : c.fields) {
      EXPECT_EQ(Limits(f.kind)[static_cast<size_t>(f.field)], f.text) << "kind " << f.kind << " field " << f.field;
    }
    EXPECT_TRUE(sink_.Messages().empty());
  }
}

TEST_F(DotCommandTest, SweepMethodsOptionBitsAndTemperatureTypes) {
  // The method is kept per swept variable, so one statement can mix a list with a linear sweep.
  EXPECT_EQ(Run(".DC V1 LIST 1 2 5 V2 0 1 0.5"), kOk);
  EXPECT_EQ(target_.dcSweepMethods[0], kDcSweepList);
  EXPECT_EQ(target_.dcSweepMethods[1], kDcSweepLinear);
  EXPECT_EQ(Run(".DC DEC V1 1 100 10"), kOk);
  EXPECT_EQ(target_.dcSweepMethods[0], kDcSweepLogarithmic);

  // The 0x1 bit stands for an option the statement has no say in: the sweep type is replaced and
  // this bit has to survive.
  setups_.kinds[kKindAc].options = kAcLinearSweep | 0x1;
  EXPECT_EQ(Run(".AC DEC 10 1 1MEG"), kOk);
  EXPECT_EQ(setups_.kinds[kKindAc].options, kAcLogarithmicSweep | 0x1);
  EXPECT_EQ(Run(".AC LIN 10 1 1MEG"), kOk);
  EXPECT_EQ(setups_.kinds[kKindAc].options, kAcLinearSweep | 0x1);

  EXPECT_EQ(Run(".TEMP 25"), kOk);
  // One .TEMP applies to every analysis kind, not just to a running one.
  for (const AnalysisKindSetup& kind : setups_.kinds) EXPECT_EQ(kind.temperatureType, kTemperatureList);
}

// UIC after TSTOP, or after TSTART and TMAX, clears both operating-point bits.
TEST_F(DotCommandTest, TranUicClearsTheOperatingPointBits) {
  for (const char* statement : {".TRAN 1N 100N UIC", ".TRAN 1N 100N 0 10P UIC"}) {
    SCOPED_TRACE(statement);
    // Cleared on each round, or the second statement would pass on requests left by the first.
    build_.textPassRequests = TextPassRequests();
    // Both operating-point bits are set beside an unrelated 0x100, so the result shows that
    // nothing else is cleared.
    setups_.kinds[kKindTransient].options = kLimitsOperatingPoint | kLimitsOperatingPointOnly | 0x100;
    EXPECT_EQ(Run(statement), kOk);
    EXPECT_EQ(setups_.kinds[kKindTransient].options, 0x100u);
    EXPECT_TRUE(build_.textPassRequests.transient);
    EXPECT_TRUE(build_.textPassRequests.useInitialConditions);
  }
  // The same statement without UIC keeps the operating-point bit and requests no initial
  // conditions.
  setups_.kinds[kKindTransient].options = kLimitsOperatingPoint;
  build_.textPassRequests = TextPassRequests();
  EXPECT_EQ(Run(".TRAN 1N 100N 0 10P"), kOk);
  EXPECT_EQ(setups_.kinds[kKindTransient].options, kLimitsOperatingPoint);
  EXPECT_FALSE(build_.textPassRequests.useInitialConditions);
  EXPECT_EQ(Run(".OP"), kOk);
  EXPECT_TRUE(build_.textPassRequests.operatingPoint);
}

// While an analysis run re-prepares the circuit, or inside a subcircuit body, the analysis
// statements leave the settings alone.
TEST_F(DotCommandTest, KeptSettingsAndSubcircuitBodiesAreLeftAlone) {
  // With the settings kept, a statement is accepted before its arguments are judged: .PRINT FOO
  // returns kOk here, although an unknown analysis type is otherwise an error.
  target_.keepAnalysisSettings = true;
  build_.runningAnalysisKind = kKindTransient;
  for (const char* statement : {".TRAN 1N 100N", ".AC DEC 10 1 1K", ".DC V1 0 1 0.1", ".PLOT TRAN V(1)", ".PRINT FOO"}) {
    EXPECT_EQ(Run(statement), kOk) << statement;
  }
  EXPECT_EQ(setups_.kinds[kKindTransient].limits, LimitsFieldTexts{});
  EXPECT_TRUE(Rows(kKindTransient).empty());

  target_.keepAnalysisSettings = false;
  // The fixture creates scopes 0 and 1 only. The list is grown to three so that scope 2 has an
  // entry before a statement is run in it.
  Defs().currentScope = 2;
  Defs().scopes.resize(3);
  EXPECT_EQ(Run(".TRAN 1N 100N"), kOk);
  EXPECT_EQ(Run(".OPTIONS RELTOL=1E-4"), kOk);
  EXPECT_EQ(Limits(kKindTransient)[kTransientTimeRange], "");
  // An .OPTIONS line inside a subcircuit body is accepted but not kept for the build.
  EXPECT_EQ(Defs().textLines.count, 0);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(DotCommandTest, UnknownAndSchematicOnlyCommandsAreRefused) {
  // .TRANS is in the list because a command has to match as a whole word: beginning with .TRAN is
  // not enough.
  for (const char* statement : {".SKIP_L_LOOP", ".MACRO X", ".TIE A B", ".PARAMETERS A=1", ".FOO 1 2", ".TRANS 1 2"}) {
    SCOPED_TRACE(statement);
    // Messages add up over the loop, so each statement is checked to add exactly one.
    const size_t before = sink_.Messages().size();
    EXPECT_EQ(Run(statement), kErrorReported);
    ASSERT_EQ(sink_.Messages().size(), before + 1);
    EXPECT_EQ(sink_.Messages().back().message_id, 10905);
    EXPECT_NE(sink_.Messages().back().text.find("Unknown command."), std::string::npos);
  }
  // .SKIP_L_LOOP was among the refused statements, so its flag must not have been set on the way.
  EXPECT_FALSE(Defs().skipInductorLoopStatementGiven);
}

TEST_F(DotCommandTest, CommandsWithNothingToDoHereAreAccepted) {
  for (const char* statement : {".END", ".PROBE V(1)", ".FOUR 1K V(1)", ".WIDTH OUT=80", ".DISTO 1",
                                ".SUBCKT AMP 1 2", ".ENDS AMP"}) {
    EXPECT_EQ(Run(statement), kOk) << statement;
  }
  EXPECT_EQ(Run(".LOADOP"), kOk);
  EXPECT_TRUE(Defs().loadOpStatementGiven);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(DotCommandTest, UnmatchedEndsNamesItsFileAndLine) {
  // The report is called directly because the dispatcher itself accepts an .ENDS. The line number
  // is in the message's context lines, not its text, hence ShownText.
  EXPECT_EQ(ReportStatementError(build_, circuit_, ".ENDS"), kErrorReported);
  ASSERT_EQ(MessageIds(), std::vector<int>{10931});
  EXPECT_NE(sink_.Messages()[0].text.find(".Ends statement Found outside of a .Subckt."), std::string::npos);
  EXPECT_NE(ShownText(sink_.Messages()[0]).find("Line: 1"), std::string::npos);
}

TEST_F(DotCommandTest, TransferFunctionAndSensitivityOutputs) {
  EXPECT_EQ(Run(".TF V(OUT) VIN"), kOk);
  EXPECT_EQ(target_.transferOutputs.Text(0), "V(OUT)");
  EXPECT_EQ(target_.transferInput, "VIN");
  // The newest .TF output goes to the front and pushes V(OUT) to the second place. The input name
  // is cut to 49 characters, so 60 letters come back as 49.
  EXPECT_EQ(Run(".TF V(2) " + std::string(60, 'X')), kOk);
  EXPECT_EQ(target_.transferOutputs.Text(0), "V(2)");
  EXPECT_EQ(target_.transferOutputs.Text(1), "V(OUT)");
  EXPECT_EQ(target_.transferInput, std::string(49, 'X'));

  // Unlike .TF, .SENS adds its outputs after those already there. I(R1) holds index 0, so V(0)
  // lands at 1 and V(8) at 9.
  std::string many = ".SENS";
  for (int i = 0; i < 12; ++i) many += " V(" + std::to_string(i) + ")";
  EXPECT_EQ(Run(".SENS  I(R1)"), kOk);
  EXPECT_EQ(Run(many), kOk);
  EXPECT_EQ(target_.sensitivityOutputs[0], "I(R1)");
  EXPECT_EQ(target_.sensitivityOutputs[1], "V(0)");
  EXPECT_EQ(target_.sensitivityOutputs[9], "V(8)");
}

TEST_F(DotCommandTest, OutputVariablesReadAsPlotExpressions) {
  // A suffix letter becomes a function around the plain variable, so VDB(OUT) reads as DB(V(OUT)).
  // IG(M1) is left as it is, since IG also names a gate current, while VG(3) becomes a group
  // delay.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"V(1)", "V(1)"},           {"VDB(OUT)", "DB(V(OUT))"},   {"VM(1,2)", "MAG(V(1,2))"},
      {"VR(3)", "RE(V(3))"},      {"VI(3)", "IM(V(3))"},        {"VP(3)", "PH(V(3))"},
      {"VG(3)", "GD(V(3))"},      {"IR(R1)", "RE(I(R1))"},      {"IDB(R1)", "DB(I(R1))"},
      {"IG(M1)", "IG(M1)"},       {"V([A])", "V(A)"},           {"ONOISE(DB)", "DB(ONOISE)"},
      {"INOISE", "INOISE"},       {"DB(V(1))", "DB(V(1))"},     {"(V(1))", "(V(1))"},
  };
  for (const auto& [variable, expression] : cases) {
    // The V(9) behind the variable shows where parsing stopped: the returned index must be that of
    // its V. Parsing starts at token 2, past the command and the analysis type.
    const std::string statement = ".PRINT TRAN " + std::string(variable) + " V(9)";
    build_.reader.StatementTokens.Tokenize(statement.c_str(), CTokenArray::kElementNames);
    std::string text;
    const int next = ParseOutputVariable(build_.reader.StatementTokens, text, 2);
    EXPECT_EQ(text, expression) << variable;
    EXPECT_EQ(std::string(build_.reader.StatementTokens.Token(next)), "V") << variable;
  }
}

TEST_F(DotCommandTest, PrintRowsOfTheRunningAnalysisBecomePlotRowsAfterThePass) {
  build_.runningAnalysisKind = kKindTransient;
  // The statement is valid but names an analysis that is not running, so it adds no row.
  EXPECT_EQ(Run(".PRINT AC VDB(OUT)"), kOk);
  EXPECT_TRUE(Rows(kKindAc).empty());

  ResetDotCommandState(build_);
  build_.runningAnalysisKind = kKindAc;
  EXPECT_EQ(Run(".PRINT AC VDB(OUT) VP(OUT)"), kOk);
  ASSERT_EQ(Rows(kKindAc).size(), 2u);
  EXPECT_EQ(Rows(kKindAc)[0].yExpression, "DB(V(OUT))");
  // Print rows carry a letter as their group until the merge. With no plot rows beside them, they
  // then move to group 1.
  EXPECT_EQ(Rows(kKindAc)[0].plotGroup, 'A');
  EXPECT_EQ(Rows(kKindAc)[0].options & kStatementRowPrint, kStatementRowPrint);
  MergeCircuitWaveformRows(build_, circuit_);
  EXPECT_EQ(Rows(kKindAc)[0].plotGroup, '1');
  // AC rows are logarithmic in X.
  EXPECT_EQ(Rows(kKindAc)[0].options & (kStatementRowLinearX | kStatementRowLinearY), kStatementRowLinearY);
}

TEST_F(DotCommandTest, PlotRowsTakeTheirLimitsAndIdenticalRowsMerge) {
  build_.runningAnalysisKind = kKindTransient;
  // Limits apply to the variables before them that have none yet: 0 5 covers V(1) and V(2), and
  // (-1,1) covers V(3) alone. The V(1) written after it gets no range.
  EXPECT_EQ(Run(".PLOT TRAN V(1) V(2) 0 5"), kOk);
  EXPECT_EQ(Run(".PLOT TRAN V(3) (-1,1) V(1)"), kOk);
  EXPECT_EQ(Run(".PRINT TRAN V(4)"), kOk);
  ASSERT_EQ(Rows(kKindTransient).size(), 5u);
  EXPECT_EQ(Rows(kKindTransient)[0].yRange, "5,0");
  EXPECT_EQ(Rows(kKindTransient)[1].yRange, "5,0");
  EXPECT_EQ(Rows(kKindTransient)[2].yRange, "1,-1");
  EXPECT_EQ(Rows(kKindTransient)[3].yRange, "");
  EXPECT_EQ(Rows(kKindTransient)[2].plotGroup, '2');
  EXPECT_EQ(Rows(kKindTransient)[0].options & 0xC0, 0xC0);

  MergeCircuitWaveformRows(build_, circuit_);
  // The second V(1) (no range) joins the first; the print row loses its group beside plot rows.
  ASSERT_EQ(Rows(kKindTransient).size(), 4u);
  EXPECT_EQ(Rows(kKindTransient)[0].yExpression, "V(1)");
  // With the duplicate V(1) gone from index 3, V(4) moves up from index 4.
  EXPECT_EQ(Rows(kKindTransient)[3].yExpression, "V(4)");
  EXPECT_EQ(Rows(kKindTransient)[3].plotGroup, 0);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(DotCommandTest, DefaultRowsOnlyWhenThereAreNone) {
  build_.runningAnalysisKind = kKindDc;
  EnsureCircuitDefaultWaveformRows(build_, circuit_);
  ASSERT_EQ(Rows(kKindDc).size(), 3u);
  for (const WaveformRow& row : Rows(kKindDc)) {
    EXPECT_EQ(row.plotGroup, '1');
    EXPECT_EQ(row.options & 0xC0, 0xC0);
  }
  // One remaining row is enough to stop the defaults: the second call does not fill the list up to
  // three again.
  Rows(kKindDc).resize(1);
  EnsureCircuitDefaultWaveformRows(build_, circuit_);
  EXPECT_EQ(Rows(kKindDc).size(), 1u);
}

TEST_F(DotCommandTest, PrintAndPlotErrors) {
  build_.runningAnalysisKind = kKindTransient;
  // DISTO only draws a warning, so the call succeeds yet still leaves the first of the four
  // messages.
  EXPECT_EQ(Run(".PRINT DISTO V(1)"), kOk);
  EXPECT_EQ(Run(".PRINT FOO V(1)"), kErrorReported);
  EXPECT_EQ(Run(".PLOT TRAN V(1) (0"), kErrorReported);
  EXPECT_EQ(Run(".PLOT TRAN V(1) (0,5"), kErrorReported);
  ASSERT_EQ(MessageIds(), (std::vector<int>{10911, 10917, 11901, 11901}));
  EXPECT_EQ(sink_.Messages()[0].caption_kind, "Warning");
  EXPECT_NE(sink_.Messages()[1].text.find("Illegal analysis type FOO."), std::string::npos);
  EXPECT_NE(sink_.Messages()[2].text.find("Expecting '<limit value>' to follow '0'."), std::string::npos);
  EXPECT_NE(sink_.Messages()[3].text.find("Expecting ')' to follow '5'."), std::string::npos);
}

TEST_F(DotCommandTest, FileNameArguments) {
  std::string name;
  EXPECT_EQ(ParseFileNameArgument(name, ".INC  \"my parts.ckt\" "), kOk);
  EXPECT_EQ(name, "my parts.ckt");
  EXPECT_EQ(ParseFileNameArgument(name, ".LIB nom.lib"), kOk);
  EXPECT_EQ(name, "nom.lib");
  // The parser reports nothing itself: it returns the code and leaves the whole statement as the
  // last error text.
  EXPECT_EQ(ParseFileNameArgument(name, ".INCLUDE \"open.ckt"), 15047);
  EXPECT_EQ(LastErrorText(), ".INCLUDE \"open.ckt");

  // Through the dispatcher the same failure becomes one message, and the caller gets
  // kErrorReported instead of 15047.
  EXPECT_EQ(Run(".INC \"half.ckt"), kErrorReported);
  ASSERT_EQ(MessageIds(), std::vector<int>{15047});
  EXPECT_NE(sink_.Messages()[0].text.find("Missing Quotes in .INC \"half.ckt."), std::string::npos);
}

TEST_F(DotCommandTest, LibraryStatementsRegisterTheirFiles) {
  EXPECT_EQ(Run(".LIB \"DIODES.LIB\""), kOk);
  // A library statement without a file name registers NOM.LIB, behind the files named earlier.
  EXPECT_EQ(Run(".LIBRARY"), kOk);
  EXPECT_EQ(Defs().libraryFiles, (std::vector<std::string>{"DIODES.LIB", "NOM.LIB"}));
}

TEST_F(DotCommandTest, OptionsAndNodeValuesAreKeptForTheBuild) {
  // All three spellings are accepted. The statements are stored as written, in order, together
  // with the scope they were read in.
  EXPECT_EQ(Run(".OPTIONS RELTOL=1E-4"), kOk);
  EXPECT_EQ(Run(".OPT ITL1=500"), kOk);
  EXPECT_EQ(Run(".OPTION GMIN=1N"), kOk);
  ASSERT_EQ(Defs().textLines.count, 3);
  EXPECT_EQ(Defs().textLines.head->text, ".OPTIONS RELTOL=1E-4");
  EXPECT_EQ(Defs().textLines.head->scope, kCircuitScope);
}

}  // namespace

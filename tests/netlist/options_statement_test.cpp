/*
 * Checks how an .OPTIONS statement changes the options of a run. A test hands a statement to
 * Parse, which makes it the circuit's only text line and has ParseOptionsStatement read it; the
 * test then looks at the result code, the fields of run_ and build_, the model warnings in Defs()
 * and the messages in sink_. Parse itself clears neither options nor messages, so a test that
 * needs fresh values reloads them. The NUMDGT value formats and the default temperature text of an
 * analysis are checked as well.
 */
#include "netlist/options_statement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/scoped_override.h"
#include "netlist/defines.h"
#include "engine/simulation_options.h"
#include "netlist/model_statement.h"
#include "netlist/node_value_statements.h"
#include "tests/netlist/dot_command_fixture.h"
#include "engine/run_context.h"
#include "netlist/netlist_build_state.h"

namespace {

class OptionsStatementTest : public DotCommandTest {
 protected:
  // The options are loaded after the base set-up, so tests start from the loaded values, such as
  // RELTOL 1e-3 and ITL4 10, which later expectations rely on.
  void SetUp() override {
    DotCommandTest::SetUp();
    LoadSimulationOptions(run_, OptionRows::kAll);
  }

  // The statement read by the build as the circuit's only .OPTIONS statement.
  int Parse(const std::string& statement) {
    // Removes the line of an earlier call, since a test may parse several statements in turn.
    Defs().textLines.FreeAll();
    NetlistTextLine* line = Defs().textLines.NewItem(0);
    line->text = statement;
    return ParseOptionsStatement(build_, run_, circuit_);
  }
};

// A flag without a value is stored as 1, blanks around '=' are allowed, and .OPTIONS, .opt and
// .option start the same statement in either case.
TEST_F(OptionsStatementTest, RealIntegerAndFlagOptions) {
  EXPECT_EQ(Parse(".OPTIONS RELTOL=1E-4 ITL1 = 500 NOOUTMSG"), kOk);
  EXPECT_DOUBLE_EQ(run_.options.RELTOL, 1e-4);
  EXPECT_EQ(run_.options.ITL1, 500);
  EXPECT_EQ(run_.options.NOOUTMSG, 1);
  EXPECT_EQ(Parse(".opt gmin=1n TRYTOCOMPACT"), kOk);
  // GMIN is kept with the expression values, not in run_.options; the suffix in 1n makes it 1e-9.
  EXPECT_DOUBLE_EQ(run_.expr.values.gmin, 1e-9);
  EXPECT_EQ(run_.options.TRYTOCOMPACT, 1);
  EXPECT_EQ(Parse(".option itl1=300"), kOk);
  EXPECT_EQ(run_.options.ITL1, 300);
  EXPECT_TRUE(sink_.Messages().empty());
  // The option texts stay: the next load drops the statement's values.
  LoadSimulationOptions(run_, OptionRows::kAll);
  EXPECT_DOUBLE_EQ(run_.options.RELTOL, 1e-3);
}

TEST_F(OptionsStatementTest, MethodMaxTimeStepAndNumdgt) {
  EXPECT_EQ(Parse(".OPTIONS METHOD=GEAR MAXTIMESTEP=2U NUMDGT=6"), kOk);
  EXPECT_EQ(run_.methodInUse, kMethodGear);
  EXPECT_DOUBLE_EQ(run_.maxTimeStep, 2e-6);
  EXPECT_EQ(build_.numdgtOption, 6);
  EXPECT_EQ(Parse(".OPTIONS METHOD=TRAP"), kOk);
  EXPECT_EQ(run_.methodInUse, kMethodTrapezoid);
  // A statement without NUMDGT leaves -1, so the 6 of the statement before does not linger.
  EXPECT_EQ(build_.numdgtOption, -1);

  // NUMDGT sets the value formats of the running analysis's rows of a text circuit.
  run_.expr.values.runningAnalysisKind = kKindTransient;
  Rows(kKindTransient).resize(2);
  EXPECT_EQ(Parse(".OPTIONS NUMDGT=6"), kOk);
  // Parsing only stores the digit count; this separate call writes it into the rows.
  ApplyNumdgtFormats(build_, run_, circuit_);
  for (const WaveformRow& row : Rows(kKindTransient)) {
    EXPECT_EQ(row.xValueFormat.digits, 6);
    EXPECT_EQ(row.yValueFormat.letter, 'E');
  }
  // In a schematic NUMDGT is a name like any other the table does not know.
  circuit_.kind = kCircuitSchematic;
  // An unknown name still gives kOk: it is noted as a model warning and does not fail the
  // statement.
  EXPECT_EQ(Parse(".OPTIONS NUMDGT=6"), kOk);
  EXPECT_EQ(build_.numdgtOption, -1);
  ASSERT_EQ(ModelWarnings(Defs()).size(), 1u);
  EXPECT_EQ(ModelWarnings(Defs())[0].text, "NUMDGT");
}

TEST_F(OptionsStatementTest, UnknownNamesWarnAndIgnoredNamesDoNothing) {
  // FOO=3 gives one warning, not two: its value is skipped together with the name.
  EXPECT_EQ(Parse(".OPTIONS ACCT LIST OPTS FOO=3 BAR"), kOk);
  ASSERT_EQ(ModelWarnings(Defs()).size(), 2u);
  EXPECT_EQ(ModelWarnings(Defs())[0].text, "FOO");
  EXPECT_EQ(ModelWarnings(Defs())[0].kind, 4);
  EXPECT_EQ(ModelWarnings(Defs())[1].text, "BAR");
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(OptionsStatementTest, ErrorsNameTheOptionAndStopTheStatement) {
  struct Case {
    const char* statement;
    int id;
    const char* text;
  };
  for (const Case& c : {Case{".OPT ABSTOL 1P", 11901, "Expecting '=' to follow 'ABSTOL'."},
                        Case{".OPTIONS RELTOL=", 11896, "Missing value for 'RELTOL'."},
                        Case{".OPTIONS RELTOL=ABC", 11897, "Bad value following RELTOL."},
                        Case{".OPTIONS METHOD=EULER", 11895, "Method must be followed by ether GEAR or TRAP."},
                        Case{".OPTIONS ITL2=77 VNTOL=X ITL4=99", 11897, "Bad value following VNTOL."}}) {
    SCOPED_TRACE(c.statement);
    const size_t before = sink_.Messages().size();
    EXPECT_EQ(Parse(c.statement), kErrorReported);
    // Messages of earlier cases stay in the sink, so each case is measured against the count
    // before it.
    ASSERT_EQ(sink_.Messages().size(), before + 1);
    EXPECT_EQ(sink_.Messages().back().message_id, c.id);
    EXPECT_NE(sink_.Messages().back().text.find(c.text), std::string::npos) << sink_.Messages().back().text;
    EXPECT_NE(ShownText(sink_.Messages().back()).find(c.statement), std::string::npos);
  }
  // Options before the error keep their values; those after it are not read.
  EXPECT_EQ(run_.options.ITL2, 77);
  // The last case decides this: the bad VNTOL ends the statement, so ITL4 keeps its loaded 10
  // instead of 99.
  EXPECT_EQ(run_.options.ITL4, 10);
}

// Values outside an option's limits are clamped to them with a warning: a zero RELTOL or GMIN
// never reaches the engine.
TEST_F(OptionsStatementTest, ValuesOutsideTheLimitsAreClampedWithAWarning) {
  struct Case {
    const char* statement;
    double expected;
    // Reads the option back as a double, because the options live in different structures and some
    // are integers.
    double (*value)(const RunContext& run);
  };
  const Case cases[] = {
      {".OPTIONS RELTOL=0", 1e-50, [](const RunContext& run) { return run.options.RELTOL; }},
      {".OPTIONS GMIN=0", 1e-20, [](const RunContext& run) { return run.expr.values.gmin; }},
      {".OPTIONS ABSTOL=-1", 1e-18, [](const RunContext& run) { return run.options.ABSTOL; }},
      {".OPTIONS ITL1=0", 1, [](const RunContext& run) { return double(run.options.ITL1); }},
      {".OPTIONS WIDTH=5000", 1000, [](const RunContext& run) { return double(run.options.WIDTH); }},
      {".OPTIONS TNOM=60", 50, [](const RunContext& run) { return run.options.TNOM; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    // Each case starts from loaded values, not from what the previous case clamped.
    LoadSimulationOptions(run_, OptionRows::kAll);
    const size_t before = sink_.Messages().size();
    EXPECT_EQ(Parse(c.statement), kOk);
    EXPECT_DOUBLE_EQ(c.value(run_), c.expected);
    ASSERT_EQ(sink_.Messages().size(), before + 1);
    EXPECT_EQ(sink_.Messages().back().message_id, 17991);
    EXPECT_EQ(sink_.Messages().back().caption_kind, "Warning");
  }
  EXPECT_NE(sink_.Messages()[0].text.find("Option RELTOL=0 lies outside its limits 1e-50 to 1: 1e-50 is used."),
            std::string::npos)
      << sink_.Messages()[0].text;
  // Clamping is only a warning and must not mark the circuit's build as failed.
  EXPECT_FALSE(CircuitDefinitions(circuit_).buildError);
}

TEST_F(OptionsStatementTest, ValuesAreExpandedInTheLineScope) {
  ASSERT_EQ(ParseDefine(Defs(), ".DEFINE TOL 1e-5", kCircuitScope, 1, 0), kOk);
  // TOL has to be replaced by 1e-5 before the number is read; unexpanded it would be a bad value,
  // as ABC is above.
  EXPECT_EQ(Parse(".OPTIONS RELTOL=TOL"), kOk);
  EXPECT_DOUBLE_EQ(run_.options.RELTOL, 1e-5);
}

TEST_F(OptionsStatementTest, DefaultTemperatureFillsOnlyAnEmptyField) {
  run_.expr.values.runningAnalysisKind = kKindAc;
  run_.expr.values.temp = 35;
  SetDefaultAnalysisTemperature(run_, circuit_);
  EXPECT_EQ(Limits(kKindAc)[kAcTemperature], "35");
  // With text already in the field, the run's 35 degrees must not replace it.
  Limits(kKindAc)[kAcTemperature] = "0,50";
  SetDefaultAnalysisTemperature(run_, circuit_);
  EXPECT_EQ(Limits(kKindAc)[kAcTemperature], "0,50");
}

}  // namespace

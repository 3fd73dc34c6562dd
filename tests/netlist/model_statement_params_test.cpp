/*
 * Checks how the parameter list of a .MODEL statement becomes the numbers, texts, tolerance
 * records and messages of a model object. A test parses statements into defs_.modelStatements and
 * then asks ModelFor for a row. A malformed parameter still parses with kOk here; the complaint
 * reaches sink_ when the object is made. Values, given flags and tolerances share one row
 * numbering per model type, so row 11 of a D model is RS in each of them.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "core/error_codes.h"
#include "core/scoped_override.h"
#include "models/model_type_table.h"
#include "netlist/defines.h"
#include "netlist/model_statement.h"
#include "netlist/sim_model.h"
#include "tests/netlist/model_statement_fixture.h"

namespace {

class ModelParamsTest : public ModelStatementTest {
 protected:
  // A statement and the case it stands for: the message its model object shows, 0 for none.
  struct StatementCase {
    const char* text;
    int message;
  };

  // Each statement alone in the table: its model object is made, and fails with the message
  // or succeeds silently.
  void ExpectModelMessages(std::span<const StatementCase> cases) {
    for (const StatementCase& c : cases) {
      // An emptied table puts the next statement at row 0, which ModelFor(0) counts on. The
      // objects go with it, so that one made for the previous case can't be met again under the
      // same row.
      defs_.modelStatements.clear();
      FreeAllModelObjects(build_);
      // The sink keeps its messages from case to case, so each case is judged by the growth: one
      // more for a failing statement, none for a 0. The caller can then index the messages by
      // failing case.
      const size_t before = sink_.Messages().size();
      // A failed ASSERT leaves this helper only; the test that called it carries on.
      ASSERT_EQ(Parse(c.text), kOk) << c.text;
      EXPECT_EQ(ModelFor(0) == nullptr, c.message != 0) << c.text;
      ASSERT_EQ(sink_.Messages().size(), before + (c.message != 0 ? 1 : 0)) << c.text;
      if (c.message != 0) {
        EXPECT_EQ(sink_.Messages().back().message_id, c.message) << c.text;
      }
    }
  }
};

TEST_F(ModelParamsTest, ValuesByNameAliasSuffixAndExpression) {
  ASSERT_EQ(Parse(".MODEL Q1 NPN (BF=50 VA=100 IS=2F RB={2*5} TF=1N*2)"), kOk);
  SimModel* model = ModelFor(0);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->values[1], 50);
  EXPECT_EQ(model->values[3], 100);  // VA is VAF
  EXPECT_DOUBLE_EQ(model->values[0], 2e-15);
  EXPECT_EQ(model->values[17], 10);
  EXPECT_DOUBLE_EQ(model->values[32], 2e-9);
  EXPECT_EQ(model->values[2], 1);  // NF keeps its default
  // The flags tell a typed value from a default, which the number can't. VAF at row 3 counts as
  // given although it was typed through its alias VA; NF at row 2 does not.
  const std::vector<uint8_t>& given = defs_.modelStatements[0].givenFlags;
  ASSERT_EQ(given.size(), 55u);
  EXPECT_EQ(given[3], 1);
  EXPECT_EQ(given[2], 0);
  EXPECT_EQ(GetModelFlagChar(defs_, model, 3), 1);
  EXPECT_EQ(GetModelFlagChar(defs_, model, 2), 0);
  EXPECT_EQ(GetModelFlagChar(defs_, nullptr, 3), 0);
  EXPECT_TRUE(sink_.Messages().empty());
}

// Neither finding stops the model or reaches the sink: both go to the warning list, in text order.
// The second IS overwrites the first, so row 1 ends at 2N = 2e-9.
TEST_F(ModelParamsTest, UnknownAndRepeatedParametersAreWarningsAndTheLastValueWins) {
  ASSERT_EQ(Parse(".MODEL D1 D (IS=1N FOO=3 IS=2N)"), kOk);
  SimModel* model = ModelFor(0);
  ASSERT_NE(model, nullptr);
  EXPECT_DOUBLE_EQ(model->values[1], 2e-9);
  ASSERT_EQ(ModelWarnings(defs_).size(), 2u);
  EXPECT_EQ(ModelWarnings(defs_)[0].text, "FOO");
  EXPECT_EQ(ModelWarnings(defs_)[0].kind, kModelWarningUnknownParameter);
  EXPECT_EQ(ModelWarnings(defs_)[1].text, "IS");
  EXPECT_EQ(ModelWarnings(defs_)[1].kind, kModelWarningDuplicateParameter);
  EXPECT_EQ(ModelWarnings(defs_)[1].statementIndex, 0);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(ModelParamsTest, StateAndTextParameters) {
  ASSERT_EQ(Parse(".MODEL OUT DOUTPUT (S2NAME=r S0VHI=1 S1NAME=\"\")"), kOk);
  ASSERT_EQ(Parse(".MODEL IO UIO (DRVH=96.4 ATOD1=\"AtoD_STD\")"), kOk);
  SimModel* output = ModelFor(0);
  SimModel* io = ModelFor(1);
  ASSERT_NE(output, nullptr);
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(output->textValues[9], "R");
  EXPECT_EQ(output->textValues[6], "");
  EXPECT_EQ(output->textValues[3], "0");
  EXPECT_EQ(io->textValues[4], "ATOD_STD");  // statements are upper-cased
  // A default is not statement text, so it keeps its mixed case, while the typed AtoD_STD lost its
  // own even inside quotes.
  EXPECT_EQ(io->textValues[5], "DtoADefault");
  EXPECT_DOUBLE_EQ(io->values[2], 96.4);
}

TEST_F(ModelParamsTest, MalformedParametersAreReported) {
  const StatementCase cases[] = {
      {".MODEL D1 D (IS 1)", 11900},
      {".MODEL D1 D (=1)", 11900},
      {".MODEL D1 D (IS=)", 11901},
      {".MODEL D1 D (IS=(1+))", 11861},
      {".MODEL D1 D (IS=1 LOT=5%)", 0},
      {".MODEL D1 D (LOT=5% IS=1)", 11852},
      {".MODEL D1 D (IS=1 DEV/12=1)", 11863},
      {".MODEL D1 D (IS=1 LOT/2/GAUSSX=1)", 11903},
  };
  // The fifth case is the silent one, so from there on a message's index is one below its case's:
  // DEV/12 is case 6 and message 5, counted from 0.
  ExpectModelMessages(cases);
  ASSERT_EQ(sink_.Messages().size(), 7u);
  // The quoted statement is a short form, with the name and type kept and the list replaced by
  // (...).
  EXPECT_EQ(sink_.Messages()[0].text, "Expecting '='.\nText:\t.model D1 D(...)");
  EXPECT_EQ(sink_.Messages()[2].text, "Expecting '<value>' to follow 'IS'.\nText:\t.model D1 D(...)");
  EXPECT_EQ(sink_.Messages()[3].text, "Bad value '(1+)' for 'IS'.\nText:\t.model D1 D(...)");
  // Tolerance errors list the model and the parameter.
  const RecordedMessage& track = sink_.Messages()[5];
  EXPECT_EQ(track.text, "<Dev #> must be in range of 0 to 9.\n");
  ASSERT_EQ(track.context_lines.size(), 3u);
  EXPECT_EQ(track.context_lines[0].text, "D1");
  EXPECT_EQ(track.context_lines[1].text, "IS");
  EXPECT_EQ(track.context_lines[2].label, "Dev #:");
  EXPECT_EQ(track.context_lines[2].text, "12");
  // The whole word is named, not just its X: GAUSSX is not read as GAUSS with a letter left over.
  EXPECT_EQ(sink_.Messages()[6].text, "Extra text 'GAUSSX' found.\n");
}

TEST_F(ModelParamsTest, TolerancesBelongToTheParameterBeforeThem) {
  ASSERT_EQ(Parse(".MODEL D1 D (RS=10 LOT=5% N=2 DEV/3/GAUSS=0.1)"), kOk);
  SimModel* model = ModelFor(0);
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(model->tolerances);
  EXPECT_EQ(model->hasTolerance, 1);
  const ToleranceRecord& rs = (*model->tolerances)[11];
  // A percentage is stored as an absolute amount: 5% of RS=10 is 0.5. The 0.1 given for N has no
  // percent sign and is stored as it stands.
  EXPECT_DOUBLE_EQ(rs.lot, 0.5);
  // -1 marks a tolerance that was not given; 0 can't, since it is a legal amount.
  EXPECT_EQ(rs.dev, -1.0);
  const ToleranceRecord& n = (*model->tolerances)[2];
  EXPECT_DOUBLE_EQ(n.dev, 0.1);
  EXPECT_EQ(n.devTrack, 3);
  EXPECT_EQ(n.devDistribution, 1);
}

TEST_F(ModelParamsTest, AnAnalysisChecksEveryValue) {
  // Must be set before the first object is made, because the checks run while ModelFor makes it.
  defs_.analysisActive = true;
  const StatementCase cases[] = {
      {".MODEL A D (IS=0)", 14070},
      {".MODEL A D (LEVEL=3)", 14080},
      {".MODEL A D (T_ABS=30 T_REL_LOCAL=2)", 11854},
      {".MODEL A D (T_ABS=30 T_MEASURED=20)", 0},
      {".MODEL A NMOS (LEVEL=2.5)", 0},
      {".MODEL A NMOS (LEVEL=4)", 14070},  // BSIM1's TOX must be given: its default 0 fails
      {".MODEL A GASFET (VBI=1 VMAX=1)", 11856},
      {".MODEL A GASFET (VBI=1 VMAX=0.9)", 0},
      // Pulse times: nearly equal neighbours become equal, else they must not decrease.
      {".MODEL A PUL (P1=1 P2=2 P3=3 P4=4 P5=5)", 0},
      {".MODEL A PUL (P1=1 P2=2 P3=1.5 P4=4 P5=5)", 11851},
      {".MODEL A PUL (P1=0 P2=-1 P3=3 P4=1 P5=5)", 0},
      {".MODEL A PUL (P1=0 P2=-1 P3=6 P4=1 P5=5)", 11851},
      // The state names are checked from the model's own texts (once from a temporary copy).
      {".MODEL D1 DINPUT", 0},
      {".MODEL D1 DOUTPUT (S2NAME=r S3NAME=0)", 0},
      {".MODEL D1 DOUTPUT (S2NAME=Q)", 14075},
  };
  // Neighbouring cases show where a limit lies. With VBI=1, VMAX=1 fails and 0.9 passes, so
  // equality is already too much. T_ABS is refused beside T_REL_LOCAL but accepted beside
  // T_MEASURED. With P2=-1 and P4=1, P3=3 passes, while P3=6, beyond P5=5, fails.
  ExpectModelMessages(cases);
}

TEST_F(ModelParamsTest, PulseTimesWithinRoundingAreMadeEqual) {
  defs_.analysisActive = true;
  ASSERT_EQ(Parse(".MODEL A PUL (P1=0 P2=1 P3=3 P4=4 P5=5)"), kOk);
  SimModel* model = ModelFor(0);
  ASSERT_NE(model, nullptr);
  // The subtraction does not round back to 1: doubles just below 1 lie about 1.1e-16 apart, so the
  // result is the next one down. The check then writes to the model, lifting P3 to P2.
  model->values[4] = 1.0 - 1e-16;  // P3 a hair below P2
  EXPECT_EQ(CheckPulseModel(defs_, *model), kOk);
  EXPECT_EQ(model->values[4], 1.0);
  // Half a unit below P2 = 1 is a real decrease, so it is reported instead of evened out.
  model->values[4] = 0.5;
  EXPECT_EQ(CheckPulseModel(defs_, *model), kErrorReported);
}

TEST_F(ModelParamsTest, TextModeKeepsTheTextsAsWritten) {
  ASSERT_EQ(Parse(".MODEL D1 D (IS=1N RS=10 LOT=5% FOO=1)"), kOk);
  SimModel* model = InstantiateModel(build_, defs_, kModelRequestPart, 0, true, false);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->texts[1], "1N");
  // The tolerance stays part of the RS text; it is not split off as it is when values are read.
  EXPECT_EQ(model->texts[11], "10 LOT=5%");
  EXPECT_EQ(model->texts[2], "1");  // the formatted default
  // The typed 1N lives in the texts only; the number does not become 1e-9.
  EXPECT_EQ(model->values[1], 1e-14);
}

TEST_F(ModelParamsTest, DefinesAreExpandedAndParsedLikeTypedText) {
  // The define's text holds a second parameter on purpose. RS=RSVAL becomes RS=22 N=3 before the
  // list is taken apart, so one name sets both row 11 and row 2.
  ASSERT_EQ(ParseDefine(defs_, ".DEFINE RSVAL 22 N=3", kCircuitScope, 1, 0), kOk);
  ASSERT_EQ(Parse(".MODEL D1 D (RS=RSVAL IS=1N)"), kOk);
  SimModel* model = ModelFor(0);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->values[11], 22);
  EXPECT_EQ(model->values[2], 3);
  EXPECT_DOUBLE_EQ(model->values[1], 1e-9);
}

}  // namespace

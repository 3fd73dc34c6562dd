/*
 * Exercises the calculator end to end: expression text and a format code go in, and an outcome
 * with its formatted text comes back. The fixture resets program-wide state around each test and
 * points the data directory at a temporary folder, so an include file exists there only when a
 * test writes one. Tests steer an evaluation through the shared context, which can supply a
 * running analysis's values, names or definitions. Several then read the global history and last
 * expression to see what an evaluation left behind.
 */
#include "app/calculator.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/file_names.h"
#include "core/last_used.h"
#include "core/program_state.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "core/scoped_override.h"
#include "expr/expr_engine_values.h"
#include "netlist/defines.h"
#include "netlist/definitions_context.h"
#include "tests/expr/expr_test_support.h"
#include "tests/support/temporary_folder.h"

namespace {

FormatCode Code(const char* text) {
  FormatCode format;
  SetFormatCode(format, text);
  return format;
}

class CalculatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetDataDirectory(folder_.Path("data"));
    LastCalculatorExpression().clear();
  }
  // Runs before folder_ is destroyed, so the global data directory stops naming the folder while
  // it still exists.
  void TearDown() override {
    SetDataDirectory("");
    ResetProgramState();
  }

  // Evaluates in whatever state context_ has at the time of the call, so a test sets its fields
  // first.
  CalculatorResult Evaluate(const std::string& text, const char* format = "4") {
    return EvaluateCalculatorExpression(text, context_, Code(format));
  }

  TemporaryFolder folder_;
  CalculatorContext context_;
};

TEST_F(CalculatorTest, ValuesAreWrittenInTheFormatGiven) {
  struct Case {
    const char* expression;
    const char* format;
    const char* shown;
  };
  // The expected text includes trailing blanks: a value without a scale suffix ends in a space,
  // while 1/3000 = 0.000333333 becomes 333.333u with none. SQRT(-4)+1 is 1+2i, whose imaginary
  // part goes on a second line.
  for (const Case& c : {
           Case{"2*PI", "4", "6.2832 "},
           Case{"2*PI", "2", "6.28 "},
           Case{"2*PI", "3E", "6.283E+00"},
           Case{"2*PI", "5G", "6.2832"},
           Case{"1K/8", "4", "125 "},
           Case{"1/3000", "3", "333.333u"},
           Case{"SQRT(2)*1MEG", "3", "1.414M"},
           Case{"-2 * -3", "4", "6 "},
           Case{"SQRT(-4)+1", "2", "1 \r\ni=2 "},
       }) {
    const CalculatorResult result = Evaluate(c.expression, c.format);
    EXPECT_EQ(result.outcome, CalculatorOutcome::kValue) << c.expression;
    EXPECT_EQ(result.text, c.shown) << c.expression << " " << c.format;
    EXPECT_FALSE(result.digital);
  }
}

TEST_F(CalculatorTest, ErrorsComeBackAsTheirMessageAndAreNotKept) {
  ASSERT_EQ(Evaluate("1+1").outcome, CalculatorOutcome::kValue);
  for (const char* wrong : {"2*(3", "NOSUCHNAME+1", "2+"}) {
    const CalculatorResult result = Evaluate(wrong);
    EXPECT_EQ(result.outcome, CalculatorOutcome::kError) << wrong;
    EXPECT_FALSE(result.text.empty()) << wrong;
    EXPECT_LE(result.text.size(), kCalculatorMessageLength);
  }
  // Slot 1 being empty shows that none of the three failing expressions entered the history.
  EXPECT_EQ(CalculatorHistory().Text(0), "1+1");
  EXPECT_EQ(CalculatorHistory().Text(1), "");
}

// An evaluation compiles in the context it is given (the open analysis's run): the values and the
// circuit's names it reads are that run's; without one, the thread's own knows no circuit.
TEST_F(CalculatorTest, AnEvaluationReadsTheValuesAndNamesOfTheContextItIsGiven) {
  TestCircuitBinder circuit;
  ExprContext run;
  run.nameBinder = &circuit;
  // With TEMP at 50 the product is 100, so the expected 104 needs V(A) to come from the binder as
  // 4.
  run.values.temp = 50;
  context_.analysisKind = 0;
  context_.expressions = &run;
  CalculatorResult result = Evaluate("TEMP*2+V(A)");
  EXPECT_EQ(result.outcome, CalculatorOutcome::kValue) << result.text;
  EXPECT_EQ(result.text, "104 ");
  context_.expressions = nullptr;
  result = Evaluate("TEMP*2+V(A)");
  EXPECT_EQ(result.outcome, CalculatorOutcome::kError) << result.text;
}

TEST_F(CalculatorTest, TheHistoryKeepsEachExpressionOnceMostRecentFirst) {
  // Repeating 1+1 moves it to the front instead of adding a second entry, so 3*3, 1+1 and 2 +2
  // remain, in that order.
  for (const char* text : {"1+1", "2 - -2", "1+1", "3*3"}) ASSERT_EQ(Evaluate(text).outcome, CalculatorOutcome::kValue);
  EXPECT_EQ(CalculatorHistory().Text(0), "3*3");
  EXPECT_EQ(CalculatorHistory().Text(1), "1+1");
  EXPECT_EQ(CalculatorHistory().Text(2), "2 +2");  // kept with its signs merged
  EXPECT_EQ(CalculatorHistory().Text(3), "");
  EXPECT_EQ(LastCalculatorExpression(), "3*3");
  // Ten are kept.
  for (int i = 0; i < 12; ++i) ASSERT_EQ(Evaluate(std::to_string(i) + "+0").outcome, CalculatorOutcome::kValue);
  EXPECT_EQ(CalculatorHistory().capacity(), kCalculatorHistoryCapacity);
  EXPECT_EQ(CalculatorHistory().Text(0), "11+0");
  EXPECT_EQ(CalculatorHistory().Text(9), "2+0");
}

TEST_F(CalculatorTest, NothingTypedChangesNothingAndLongTextIsCut) {
  EXPECT_EQ(Evaluate("").outcome, CalculatorOutcome::kEmpty);
  std::string long_sum = "1";
  while (long_sum.size() < 120) long_sum += "+1";
  // The sum has grown to 121 characters by now. The outcome is not checked, because a cut can fall
  // just after a plus sign; only the stored text matters.
  Evaluate(long_sum);
  EXPECT_EQ(LastCalculatorExpression(), long_sum.substr(0, kCalculatorExpressionLength));
}

TEST_F(CalculatorTest, NamesComeFromTheIncludeFileOrTheCircuitUnderAnalysis) {
  folder_.Write("data/QNTR.INC", ".DEFINE GAIN 2.5\n.DEFINE TWICE(X) 2*X\n");
  EXPECT_EQ(Evaluate("GAIN*4").text, "10 ");
  EXPECT_EQ(Evaluate("TWICE(3)").text, "6 ");

  // While an analysis runs, the circuit's own definitions count and the include file is not read.
  NetlistDefinitions circuit;
  // The scope must exist before AddDefinition can place VDD in kCircuitScope, and the definitions
  // are prepared before the context points at them.
  circuit.scopes.assign(2, SubcircuitScope());
  ASSERT_EQ(AddDefinition(circuit, "VDD", "", "5", kCircuitScope, 0, 0, false, ""), 0);
  ASSERT_EQ(PrepareDefinitions(circuit, kCircuitScope), 0);
  context_.analysisDefinitions = &circuit;
  EXPECT_EQ(Evaluate("VDD*2").text, "10 ");
  // GAIN is still in the include file on disk, so this error shows that the file is ignored once
  // analysisDefinitions is set.
  EXPECT_EQ(Evaluate("GAIN*4").outcome, CalculatorOutcome::kError);
}

TEST_F(CalculatorTest, AnIncludeFileThatCannotBeReadLeavesTheResultAlone) {
  // A statement of the include file that cannot be read.
  folder_.Write("data/QNTR.INC", ".DEFINE\n");
  RecordingMessageSink sink;
  // Declared after sink, so it is destroyed first and the route is not left overridden with a dead
  // sink.
  ScopedOverride route(ProgramMessageRoutes().sink, static_cast<MessageSink*>(&sink));
  EXPECT_EQ(Evaluate("1+1").outcome, CalculatorOutcome::kDefinitionsFailed);
  EXPECT_EQ(sink.Messages().size(), 1U);
  // 1+1 is valid by itself, yet a definitions failure keeps it out of the history too.
  EXPECT_EQ(CalculatorHistory().Text(0), "");
}

}  // namespace

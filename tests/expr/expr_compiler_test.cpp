#include "expr/expr_compiler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/last_error.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "expr/expr_collapse_signs.h"
#include "expr/expr_engine_values.h"
#include "expr_test_support.h"

using ::testing::EndsWith;

namespace {

class ExprCompilerTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetProgramState(); }
  CRPNHeader expr;
};

struct CompileErrorCase {
  std::string text;
  int messageId;
  uint32_t mask = kExprOutsideAnalysis;
  uint32_t classes = kExprClassAnalog;
  int runningAnalysis = -1;
};

std::string Nested(const std::string& open, int depth, const std::string& inner, const std::string& close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

}  // namespace

TEST_F(ExprCompilerTest, ReportsTheFirstErrorOfEachTextWithItsMessage) {
  const std::vector<CompileErrorCase> cases = {
      {"3*/2", kExprErrorOperandExpected},
      {"(1+2", kExprErrorMissingClose},
      {"1+2)", kExprErrorUnexpectedClose},
      {"1 2", kExprErrorOperatorExpected},
      {"- -1", kExprErrorOperandExpected},
      {"1+", kExprErrorOperandExpected},
      {"()", kExprErrorOperandExpected},
      {"1.2.3", kExprErrorIllegalConstant},
      {"1E", kExprErrorIllegalConstant},
      {"1E300", kExprErrorIllegalConstant},
      {"1E-300", kExprErrorIllegalConstant},
      {"", kExprErrorMissingExpression},
      {"   ", kExprErrorMissingExpression},
      {"SIN 1", kExprErrorExpectingParenthesis},
      {"TABLE(1,1,2,3)", kExprErrorTableMissingY},
      {"MIN(1)", kExprErrorNotEnoughParameters},
      {"MIN(1,2,3)", kExprErrorTooManyParameters},
      // A comma inside parentheses within an argument separates no arguments.
      {"MAX((1,2),3)", kExprErrorUnknownIdentifier},
      {"RMS(AVG(0)((,1)))", kExprErrorUnknownIdentifier, kExprInTransient | kExprInPlotLimits},
      {"FOO+1", kExprErrorUnknownIdentifier},
      {"'1", kExprErrorUnknownIdentifier},
      {"V(X)", kExprErrorUnknownIdentifier, kExprInTransient},  // no such node or part
      {"V()", kExprErrorOperandExpected, kExprInTransient},
      {"CASE(1)", kExprErrorCantUseAtTop, kExprInTransient},
      {"SERIES(1,1,2,3)", kExprErrorIllegalSeriesIndex},
      {"SERIES(PI,1,2,3)", kExprErrorIllegalSeriesIndex},
      {"SERIES(K,1,2,SERIES(J,1,2,J))", kExprErrorNestedSeries},
      {Nested("(", 150, "1", ")"), kExprErrorNestingTooDeep},
      {Nested("SIN(", 20, "1", ")"), kExprErrorTooComplex},
      {std::string(88, 'A'), kExprErrorUnknownIdentifier},
      {std::string(88, '1'), kExprErrorIllegalConstant},
      {"DCINPUT1", kExprErrorLimitsDialogOnly, kExprInDc},
      {"DT", kExprErrorCantUseExpression},
      {"INOISE", kExprErrorLimitsDialogOnly, kExprInAc},
      {"FFT(1)", kExprErrorNotInDc, kExprInDc | kExprInPlotLimits, kExprClassAnalog, 2},
      {"DT", kExprErrorNotInAc, kExprInAc, kExprClassAnalog, 1},
      {"D(1)+1", kExprErrorCantMix, kExprInTransient, 0x7C840},
      {"1+D(1)", kExprErrorCantMix, kExprInTransient, 0x7C840},
  };
  TestCircuitBinder circuit;  // D(1) and V(X) need nodes to get as far as their errors
  ScopedBinder bound(circuit);
  for (const CompileErrorCase& c : cases) {
    ThreadExprContext().values.runningAnalysisKind = c.runningAnalysis;
    ClearLastError();
    EXPECT_EQ(CompileQuietly(c.text, expr, c.mask, c.classes), kErrorPendingText) << c.text;
    EXPECT_EQ(LastErrorId(), c.messageId) << c.text << ": " << LastErrorText();
  }
}

// A circuit's names belong to the expression context its binder is set on, not to a thread: a
// compile in that context finds them on any thread, a compile in another context finds none.
TEST_F(ExprCompilerTest, NamesBindThroughTheContextTheExpressionCompilesIn) {
  TestCircuitBinder circuit;
  ExprContext bound;
  bound.nameBinder = &circuit;
  ExprContext unbound;
  const auto compile = [](ExprContext& context, CRPNHeader& target) {
    ExprParse request;
    InitExprParse(request, "V(A)+V(R1)", &target, kExprInTransient, kExprClassAnalog, context);
    request.quiet = 1;
    return CompileExpression(request);
  };
  int compiled = -1;
  int evaluated = -1;
  Complex value;
  std::thread([&] {
    compiled = compile(bound, expr);
    if (compiled == kOk) evaluated = EvaluateExpression(expr, &value);
  }).join();
  EXPECT_EQ(compiled, kOk);
  EXPECT_EQ(evaluated, kOk);
  EXPECT_EQ(value.re, 4.0 + (1.5 - 0.5));
  EXPECT_EQ(expr.context, &bound);
  for (ExprContext* other : {&unbound, &ThreadExprContext()}) {
    CRPNHeader elsewhere;
    ClearLastError();
    EXPECT_EQ(compile(*other, elsewhere), kErrorPendingText);
    EXPECT_EQ(LastErrorText(), "Unknown identifier 'A' in 'V(A)+V(R1)'.");
    FreeCompiledExpr(elsewhere);
  }
}

TEST_F(ExprCompilerTest, MessagesNameTheTokenAndTheWholeText) {
  TestCircuitBinder circuit;
  ScopedBinder bound(circuit);
  EXPECT_EQ(CompileQuietly("2*foo", expr), kErrorPendingText);
  EXPECT_EQ(LastErrorText(), "Unknown identifier 'FOO' in '2*foo'.");
  CompileQuietly("1+D(1)", expr, kExprInTransient, 0x7C840);
  EXPECT_EQ(LastErrorText().rfind("Can't Mix '5 State' 'Analog' ", 0), 0u) << LastErrorText();
  CompileQuietly("1/0", expr);
  EXPECT_THAT(LastErrorText(), EndsWith("Floating point 'division by zero'."));
  CompileQuietly("SQRT(0-4)", expr);
  EXPECT_THAT(LastErrorText(), EndsWith("Floating point 'invalid operation'."));
}

TEST_F(ExprCompilerTest, AnErrorOfAnOrdinaryRequestIsShownOnce) {
  RecordingMessageSink sink;
  ProgramMessageRoutes().sink = &sink;
  ExprParse request;
  InitExprParse(request, "1+(SIN 2)", &expr, kExprOutsideAnalysis, kExprClassAnalog, ThreadExprContext());
  EXPECT_EQ(CompileExpression(request), kErrorReported);
  ResetMessageRoutes();
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].message_id, kExprErrorExpectingParenthesis);
  EXPECT_NE(sink.Messages()[0].text.find("Expecting '(' to follow 'SIN' in '1+(SIN 2)'."), std::string::npos);
}

TEST_F(ExprCompilerTest, FoldsOnlyAdjacentConstantArithmetic) {
  ASSERT_EQ(CompileQuietly("2*3+1", expr), kOk);
  ASSERT_EQ(expr.ops.size(), 1u);
  EXPECT_EQ(expr.ops[0].opcode, kOpConstant);
  EXPECT_EQ(expr.ops[0].operand.re, 7);
  EXPECT_EQ(expr.ops[0].pushesValue, 1);

  ASSERT_EQ(CompileQuietly("SQRT(16)", expr), kOk);
  ASSERT_EQ(expr.ops.size(), 1u);
  EXPECT_EQ(expr.ops[0].operand.re, 4);

  // The unary minus stands between the constant and SQRT, so SQRT(-4) stays for evaluation.
  ASSERT_EQ(CompileQuietly("SQRT(-4)", expr), kOk);
  EXPECT_EQ(Opcodes(expr), (std::vector<int>{kOpConstant, kOpNegate, kOpSqrt}));

  TestCircuitBinder circuit;
  ScopedBinder bound(circuit);
  ASSERT_EQ(CompileQuietly("V(1)*2*3", expr, kExprInTransient), kOk);
  EXPECT_EQ(Opcodes(expr), (std::vector<int>{kOpValue, kOpConstant, kOpMultiply, kOpConstant, kOpMultiply}));
}

TEST_F(ExprCompilerTest, NumbersTakeEngineeringSuffixesButJIsTheImaginaryUnitByName) {
  const std::pair<const char*, double> cases[] = {
      {"2K", 2000}, {"1MEG", 1e6}, {"3M", 3e-3}, {"4J", 4}, {"10UF", 1e-5}, {".5", 0.5}, {"1.5E3", 1500},
  };
  for (const auto& [text, value] : cases) {
    ASSERT_EQ(CompileQuietly(text, expr), kOk) << text;
    ASSERT_EQ(expr.ops.size(), 1u) << text;
    EXPECT_DOUBLE_EQ(expr.ops[0].operand.re, value) << text;
  }
  ASSERT_EQ(CompileQuietly("4*J", expr), kOk);
  EXPECT_EQ(Opcodes(expr), (std::vector<int>{kOpConstant, kOpImaginaryUnit, kOpMultiply}));
}

TEST_F(ExprCompilerTest, NodeArgumentsBindThroughTheCircuit) {
  TestCircuitBinder circuit;
  ScopedBinder bound(circuit);
  CRPNHeader difference;
  ASSERT_EQ(CompileQuietly("V(A,B)", expr, kExprInTransient), kOk);
  ASSERT_EQ(CompileQuietly("V(A)-V(B)", difference, kExprInTransient), kOk);
  EXPECT_EQ(Opcodes(expr), Opcodes(difference));
  EXPECT_EQ(expr.ops[0].operand.address, &circuit.solution[3]);
  EXPECT_EQ(expr.ops[1].operand.address, &circuit.solution[4]);
  EXPECT_EQ(expr.unitClass, static_cast<int>(kExprUnitVoltage));

  ASSERT_EQ(CompileQuietly("V(N-1)", expr, kExprInTransient), kOk);
  ASSERT_EQ(expr.ops.size(), 1u);
  EXPECT_EQ(expr.ops[0].operand.address, &circuit.solution[5]);

  // A part name is handed to the binder when the list closes.
  ASSERT_EQ(CompileQuietly("V(R1)", expr, kExprInTransient), kOk);
  EXPECT_EQ(Opcodes(expr), Opcodes(difference));

  EXPECT_EQ(CompileQuietly("V(R1,2)", expr, kExprInTransient), kErrorPendingText);
  EXPECT_EQ(LastErrorId(), kExprErrorIllegalNodeName);
  EXPECT_EQ(CompileQuietly("I(1)", expr, kExprInTransient), kErrorPendingText);
  EXPECT_EQ(LastErrorText(), "Illegal expression using I(1).");
  EXPECT_EQ(CompileQuietly("V((1))", expr, kExprInTransient), kErrorPendingText);
  EXPECT_EQ(LastErrorId(), kExprErrorExpressionNotAllowed);
  // Node ops need a running analysis or an analysis mask.
  EXPECT_EQ(CompileQuietly("V(1)", expr, kExprOutsideAnalysis), kErrorPendingText);
  EXPECT_EQ(LastErrorId(), kExprErrorCantUseExpression);
}

TEST_F(ExprCompilerTest, APartNameTheBinderLeavesUnboundIsAnUnknownName) {
  struct ForgetfulBinder : TestCircuitBinder {
    int FinishPartFunction(ExprParse&, const ExprPartCall&) const override { return kOk; }
  } circuit;
  ScopedBinder bound(circuit);
  EXPECT_EQ(CompileQuietly("1+I(Q7)", expr, kExprInTransient), kErrorPendingText);
  EXPECT_EQ(LastErrorText(), "Unknown identifier 'Q7' in '1+I(Q7)'.");
}

TEST_F(ExprCompilerTest, DerivativesAndIntegralsAreRewrittenIntoHistoryFunctions) {
  TestCircuitBinder circuit;
  ScopedBinder bound(circuit);
  CRPNHeader expected;
  const uint32_t plot = kExprInTransient | kExprInPlotLimits;  // history functions are for plots
  ASSERT_EQ(CompileQuietly("DDT(V(1))", expr, plot), kOk);
  ASSERT_EQ(CompileQuietly("DEL(V(1))/DEL(T)", expected, plot), kOk);
  EXPECT_EQ(Opcodes(expr), Opcodes(expected));
  // The variables are those of the context the expression compiled in.
  ASSERT_EQ(expr.context, &ThreadExprContext());
  EXPECT_EQ(expr.ops[4].operand.address, &expr.context->values.time);

  // SDT(x) integrates over T from the analysis start: SUM(x, T, start) with its six slots.
  ASSERT_EQ(CompileQuietly("SDT(V(1))", expr, plot), kOk);
  std::vector<int> sum = {kOpValue, kOpValue, kOpValue};
  sum.insert(sum.end(), 6, kOpHistorySlot);
  sum.push_back(kOpSum);
  EXPECT_EQ(Opcodes(expr), sum);
  EXPECT_EQ(expr.ops[1].operand.address, &expr.context->values.time);
  EXPECT_EQ(expr.ops[2].operand.address, &expr.context->values.analysisStart);
  EXPECT_EQ(expr.historyDepth, 1);

  // RMS keeps three slots after its argument and its default start.
  ASSERT_EQ(CompileQuietly("RMS(AVG(V(1)))", expr, plot), kOk);
  EXPECT_EQ(expr.historyDepth, 2);
  EXPECT_EQ(expr.ops.back().opcode, kOpRms);
  EXPECT_EQ(expr.ops[expr.ops.size() - 2].opcode, kOpHistorySlot);
}

TEST_F(ExprCompilerTest, CaretIsPowerInArithmeticAndExclusiveOrInLogic) {
  TestCircuitBinder circuit;
  ScopedBinder bound(circuit);
  ASSERT_EQ(CompileQuietly("V(1)^3", expr, kExprInTransient), kOk);
  EXPECT_EQ(expr.ops.back().opcode, kOpPow);
  ASSERT_EQ(CompileQuietly("V(1)>0 ^ V(2)>0", expr, kExprInTransient), kOk);
  EXPECT_EQ(Opcodes(expr), (std::vector<int>{kOpValue, kOpConstant, kOpGreater, kOpValue, kOpConstant,
                                             kOpGreater, kOpCaret}));
}

TEST_F(ExprCompilerTest, PinDelaysCompileCaseBranchesAndTheirDefault) {
  ASSERT_EQ(CompileQuietly("CASE(TRUE, DELAY(1N,2N,3N), DELAY(7N,8N,9N))", expr, kExprInTransient,
                           kExprClassPinDelay),
            kOk)
      << LastErrorText();
  EXPECT_EQ(Opcodes(expr), (std::vector<int>{kOpConstant, kOpDelayConstant, kOpDelayConstant, kOpDelayConstant,
                                             kOpCaseBranch, kOpDelayConstant, kOpDelayConstant,
                                             kOpDelayConstant, kOpCaseDefault}));
  EXPECT_DOUBLE_EQ(expr.ops[2].operand.re, 2e-9);
  EXPECT_EQ(CompileQuietly("CASE(TRUE, CASE(TRUE, DELAY(1,2,3)))", expr, kExprInTransient, kExprClassPinDelay),
            kErrorPendingText);
  EXPECT_EQ(LastErrorId(), kExprErrorNestedCase);
}

TEST_F(ExprCompilerTest, TwoStateOperandsMayOnlyBeComplementedOrCompared) {
  const std::vector<ExprLocalName> pins = {{"A", 1}, {"B", 1}, {"C", 1}};
  const uint32_t logic = 0x69;  // the conditions of timing checks: two-state with five-state literals
  EXPECT_EQ(CompileQuietly("A == B", expr, kExprInTransient, logic, &pins), kOk) << LastErrorText();
  EXPECT_EQ(Opcodes(expr), (std::vector<int>{kOpLocalTwoState, kOpLocalTwoState, kOpEqual}));
  EXPECT_EQ(CompileQuietly("~A", expr, kExprInTransient, logic, &pins), kOk);
  EXPECT_EQ(Opcodes(expr), (std::vector<int>{kOpLocalTwoState, kOpDigitalNot}));
  EXPECT_EQ(CompileQuietly("A & B", expr, kExprInTransient, logic, &pins), kErrorPendingText);
  EXPECT_EQ(LastErrorId(), kExprErrorInvalidTwoState);
  EXPECT_EQ(CompileQuietly("A == '1", expr, kExprInTransient, logic, &pins), kOk);
  EXPECT_EQ(Opcodes(expr), (std::vector<int>{kOpLocalTwoState, kOpDigitalLiteral, kOpEqual}));
}

TEST_F(ExprCompilerTest, ATextThatUsesOnlyOneTokenOfSeveralContextsIsNoMix) {
  // TRUE may stand in two-state and analog expressions; alone it mixes nothing.
  EXPECT_EQ(CompileQuietly("TRUE", expr), kOk) << LastErrorText();
  EXPECT_EQ(CompileQuietly("TRUE + 1", expr), kOk);
}

TEST_F(ExprCompilerTest, LongTextsCompileLikeShortOnes) {
  std::string text = "1";
  for (int i = 0; i < 60; ++i) text += "+1";
  ASSERT_GT(text.size(), 99u);
  ASSERT_EQ(CompileQuietly(text, expr), kOk);
  ASSERT_EQ(expr.ops.size(), 1u);
  EXPECT_EQ(expr.ops[0].operand.re, 61);
}

// A SERIES index belongs to the compile that declared it: a compile that stops inside a SERIES
// body leaves nothing that makes the next compile's index look nested or known.
TEST_F(ExprCompilerTest, ACompileThatStopsInsideASeriesLeavesNoIndexBehind) {
  EXPECT_NE(CompileQuietly("SERIES(K, 1, 3, K*)", expr), kOk);
  EXPECT_EQ(CompileQuietly("SERIES(K, 1, 3, K*K)", expr), kOk) << LastErrorText();
  EXPECT_EQ(CompileQuietly("K", expr), kErrorPendingText);
}

TEST_F(ExprCompilerTest, SeriesBodiesAreSubExpressions) {
  ASSERT_EQ(CompileQuietly("SERIES(K, 1, 3, K*K)", expr), kOk) << LastErrorText();
  ASSERT_EQ(expr.subExpressions.size(), 1u);
  EXPECT_EQ(Opcodes(expr.subExpressions[0]), (std::vector<int>{kOpSeriesIndex, kOpSeriesIndex, kOpMultiply}));
  EXPECT_EQ(Opcodes(expr), (std::vector<int>{kOpConstant, kOpConstant, kOpSubExpression, kOpSeries}));
  FreeCompiledExpr(expr);
  FreeCompiledExpr(expr);
  EXPECT_TRUE(expr.ops.empty());
  EXPECT_TRUE(expr.subExpressions.empty());
}

TEST(CollapseSigns, MergesSignsAndBlanks) {
  const std::pair<std::string, std::string> cases[] = {
      {"1 - -2", "1 +2"}, {"  -  -  3 ", "+ 3"}, {"2 + - 1", "2 - 1"}, {"a  b", "a b"}, {"+-+x", "-x"},
  };
  for (auto [text, expected] : cases) {
    CollapseSigns(text);
    EXPECT_EQ(text, expected);
  }
}

#include "plots/stored_waveform_binding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "expr/expr_opcodes.h"
#include "plots/analysis_data.h"
#include "core/last_error.h"
#include "core/scoped_override.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"
#include "tests/expr/expr_test_support.h"

namespace {

double binding_a = 1.0, binding_b = 2.0;

ExprOp BoundRead(const double* address) {
  ExprOp op;
  op.opcode = kOpValue;
  op.pushesValue = 1;
  op.operand = ExprOperand::Address(address);
  return op;
}

ExprOp BoundConstant(double v) {
  ExprOp op;
  op.opcode = kOpConstant;
  op.pushesValue = 1;
  op.operand = ExprOperand::Value(v);
  return op;
}

ExprOp BoundOperator(int opcode) {
  ExprOp op;
  op.opcode = static_cast<int16_t>(opcode);
  return op;
}

std::vector<std::pair<int, int64_t>> BoundOps(const CRPNHeader& expr) {
  std::vector<std::pair<int, int64_t>> ops;
  for (const ExprOp& op : expr.ops) ops.emplace_back(op.opcode, op.opcode == kOpWaveformRef ? op.operand.index : 0);
  return ops;
}

// Graph 0 plots A against B; graph 1 plots A * 2 against A.
std::vector<PlotGraph> BindingGraphs() {
  std::vector<PlotGraph> graphs(2);
  graphs[0].compiledX.ops = {BoundRead(&binding_b)};
  graphs[0].compiledY.ops = {BoundRead(&binding_a)};
  graphs[1].compiledX.ops = {BoundRead(&binding_a)};
  graphs[1].compiledY.ops = {BoundRead(&binding_a), BoundConstant(2.0), BoundOperator(kOpMultiply)};
  return graphs;
}

TEST(BindStoredWaveforms, EachRunOfOpsThatIsAPlottedExpressionBecomesItsWaveformTheLongestFirst) {
  const std::vector<PlotGraph> graphs = BindingGraphs();
  // A * 2 + B: the run "A 2 *" is graph 1's Y (waveform 3), though graph 0's Y (A) starts it too;
  // B is graph 0's X (waveform 0).
  CRPNHeader expr;
  expr.ops = {BoundRead(&binding_a), BoundConstant(2.0), BoundOperator(kOpMultiply), BoundRead(&binding_b), BoundOperator(kOpAdd)};
  EXPECT_EQ(BindStoredWaveforms(expr, kOpWaveformRef, graphs), 2);
  EXPECT_EQ(BoundOps(expr), (std::vector<std::pair<int, int64_t>>{{kOpWaveformRef, 3}, {kOpWaveformRef, 0}, {kOpAdd, 0}}));
  EXPECT_EQ(expr.ops[0].pushesValue, 1);

  // A * 3 holds graph 0's Y (A), and the 3 stays.
  CRPNHeader other;
  other.ops = {BoundRead(&binding_a), BoundConstant(3.0), BoundOperator(kOpMultiply)};
  EXPECT_EQ(BindStoredWaveforms(other, kOpStoredWaveform, graphs), 1);
  EXPECT_EQ(BoundOps(other), (std::vector<std::pair<int, int64_t>>{{kOpStoredWaveform, 0}, {kOpConstant, 0}, {kOpMultiply, 0}}));

  // Only the plotted graphs count: with none, nothing changes.
  CRPNHeader unplotted;
  unplotted.ops = {BoundRead(&binding_a)};
  EXPECT_EQ(BindStoredWaveforms(unplotted, kOpWaveformRef, {}), 0);
  EXPECT_EQ(BoundOps(unplotted), (std::vector<std::pair<int, int64_t>>{{kOpValue, 0}}));
}

// A performance function's first argument must be a waveform of the plot data its context is
// bound to: a plotted one is bound to its number, one that is not is named in the message.
TEST(ScopedPlotWaveformBinder, APerformanceFunctionFindsThePlottedWaveformOrNamesTheMissingOne) {
  TestCircuitBinder circuit;
  ScopedBinder bound(circuit);
  AnalysisData data;
  std::vector<PlotGraph> graphs(1);
  graphs[0].flags = kGraphPlot;
  ASSERT_EQ(CompileQuietly("T", graphs[0].compiledX, kExprInTransient), kOk);
  ASSERT_EQ(CompileQuietly("V(A)", graphs[0].compiledY, kExprInTransient), kOk);
  ASSERT_EQ(data.AdoptGraphs(std::move(graphs), 1, kKindTransient), kOk);
  // After a run: the solution exists, so the argument may read node voltages.
  ScopedOverride<const double*> solution(ThreadExprContext().values.realSolution, circuit.solution.data());
  ScopedOverride<int> kind(ThreadExprContext().values.runningAnalysisKind, 0);
  {
    const ScopedPlotWaveformBinder plot(ThreadExprContext(), data);
    CRPNHeader found;
    ASSERT_EQ(CompileQuietly("PEAK(V(A),1,1)", found, kExprInPerformance), kOk) << LastErrorText();
    const auto ops = BoundOps(found);
    EXPECT_NE(std::find(ops.begin(), ops.end(), std::pair<int, int64_t>{kOpWaveformRef, 1}), ops.end());

    CRPNHeader missing;
    EXPECT_EQ(CompileQuietly("PEAK(V(B),1,1)", missing, kExprInPerformance), kErrorPendingText);
    EXPECT_EQ(LastErrorId(), 10435);
    EXPECT_NE(LastErrorText().find("Can't find waveform 'V(B)' in 'PEAK(V(B),1,1)'"), std::string::npos)
        << LastErrorText();

    // The plot is the context's, not the thread's: the same text compiled in another context
    // finds no waveform.
    ExprContext other;
    other.nameBinder = &circuit;
    other.values = ThreadExprContext().values;
    CRPNHeader elsewhere;
    ExprParse request;
    InitExprParse(request, "PEAK(V(A),1,1)", &elsewhere, kExprInPerformance, kExprClassAnalog, other);
    request.quiet = 1;
    EXPECT_EQ(CompileExpression(request), kErrorPendingText);
    EXPECT_EQ(LastErrorId(), 10435);
  }
  // The binder gone, no waveform is found.
  EXPECT_EQ(ThreadExprContext().storedWaveforms, nullptr);
  CRPNHeader none;
  EXPECT_EQ(CompileQuietly("PEAK(V(A),1,1)", none, kExprInPerformance), kErrorPendingText);
  EXPECT_EQ(LastErrorId(), 10435);
}

TEST(StoredWaveformSource, ThePlotDataGoneTheSourceGoesWithIt) {
  {
    AnalysisData data;
    SetStoredWaveformSource(&data);
    EXPECT_EQ(StoredWaveformSource(), &data);
  }
  EXPECT_EQ(StoredWaveformSource(), nullptr);
}

}  // namespace

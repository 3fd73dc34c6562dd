// The expression compiler in each context a text can be compiled in (fields outside an
// analysis, transient/AC/DC plots, performance functions, the digital contexts, pin delays,
// case conditions, transitions, differences, plain numbers), and the evaluator on what compiled
// in the analog contexts. Nodes 1, 2, A and B exist with values, as in a small circuit. The
// input is a context byte and texts cut at NUL bytes, run one after the other.
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/real_complex_math.h"
#include "expr/constant_expression.h"
#include "expr/expr_classes.h"
#include "expr/expr_compiled.h"
#include "expr/expr_compiler.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_evaluator.h"
#include "expr/expr_functions.h"
#include "expr/expr_name_binding.h"
#include "expr/expr_opcodes.h"
#include "expr/expr_parse_request.h"
#include "fuzz/fuzz_support.h"

namespace {

// Four nodes whose values live in a solution vector.
class FuzzCircuitBinder : public ExprNameBinder {
 public:
  int FindNodeIndexByName(std::string_view name, int) const override {
    const auto it = nodes_.find(std::string(name));
    return it == nodes_.end() ? -1 : it->second;
  }
  int NodeCount(bool) const override { return static_cast<int>(solution_.size()) - 1; }
  void EmitNodeOp(ExprParse&, ExprWorkOp& op, int node, bool) const override {
    op.opcode = kOpValue;
    op.precedence = kPrecedenceOperand;
    op.operand = ExprOperand::Address(node >= 0 && node < static_cast<int>(solution_.size()) ? &solution_[node]
                                                                                            : &solution_[0]);
  }

 private:
  std::map<std::string, int> nodes_ = {{"1", 1}, {"2", 2}, {"A", 3}, {"B", 4}};
  std::vector<double> solution_ = {0, 1.5, 0.5, 4, 1};
};

struct Context {
  uint32_t mask;
  uint32_t classes;
  bool evaluate;
};

constexpr Context kContexts[] = {
    {kExprOutsideAnalysis, kExprClassAnalog, true},
    {kExprInTransient | kExprInAc | kExprInPlotLimits, kExprClassAnalog, true},
    {kExprInDc, kExprClassAnalog, true},
    {kExprInAc | kExprInPlotLimits, kExprClassAnalog, true},
    {kExprInTransient | kExprInPlotLimits | kExprInPerformance, kExprClassAnalog | kExprClassPerformance, true},
    {kExprInTransient, kExprClassTwoState, false},
    {kExprInTransient, kExprClassFiveState, false},
    {kExprInTransient, kExprClassPinDelay, false},
    {kExprInTransient, kExprClassCaseCondition, false},
    {kExprInTransient, kExprClassTransition, false},
    {kExprInTransient, kExprClassDifference, false},
    {kExprOutsideAnalysis, kExprClassPlainNumber, true},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzCircuitBinder binder;
  fuzz::ResetForInput();
  InstallExprFunctionHooks();
  ExprContext& expressions = ThreadExprContext();
  ResetExprEngineValues(expressions);
  ReleaseRandomValue();
  // The thread's own context knows the circuit: the expressions and the constant expressions
  // (which compile in the context current on the thread) both compile in it.
  expressions.nameBinder = &binder;

  fuzz::Input input(data, size);
  const uint8_t choice = input.Byte();
  const Context& context = kContexts[choice % std::size(kContexts)];

  // The texts (cut at NUL bytes) are compiled and evaluated one after the other, each freed
  // before the next, as the fields of a window are: what one leaves behind must not reach the
  // next.
  while (!input.empty()) {
    const std::string text(input.Text('\0'));
    CRPNHeader expr;
    ExprParse request;
    InitExprParse(request, text, &expr, context.mask, context.classes, expressions);
    request.quiet = 1;
    if (CompileExpression(request) == 0 && context.evaluate) {
      Complex value;
      (void)EvaluateExpression(expr, &value);
      // A second run reads the history the first one left.
      expr.restartHistory = 0;
      (void)EvaluateExpression(expr, &value);
    }
    if (choice & 0x80) {
      int error = 0;
      (void)EvaluateConstantExpression(text, &error);
    }
  }
  expressions.nameBinder = nullptr;
  ReleaseRandomValue();
  ResetExprEngineValues(expressions);
  return 0;
}

// Small helpers for the expression tests: compiling a text quietly, evaluating it, and a
// circuit binder that knows a few nodes and one resistor.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "expr/expr_classes.h"
#include "expr/expr_compiled.h"
#include "expr/expr_compiler.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_error_report.h"
#include "expr/expr_evaluator.h"
#include "expr/expr_name_binding.h"
#include "expr/expr_opcodes.h"
#include "expr/expr_symbol_table.h"

// Compiles the text as a quiet request in the thread's own expression context, with the digital
// primitive's local names when given; the error, if any, is the pending text.
inline int CompileQuietly(const std::string& text, CRPNHeader& expr,
                          uint32_t mask = kExprOutsideAnalysis, uint32_t classes = kExprClassAnalog,
                          const std::vector<ExprLocalName>* localNames = nullptr) {
  ExprParse request;
  InitExprParse(request, text, &expr, mask, classes, ThreadExprContext());
  request.quiet = 1;
  request.localNames = localNames;
  return CompileExpression(request);
}

inline std::vector<int> Opcodes(const CRPNHeader& expr) {
  std::vector<int> codes;
  for (const ExprOp& op : expr.ops) codes.push_back(op.opcode);
  return codes;
}

// Nodes 1, 2, A, B and N-1 with values in a solution vector, and a resistor R1 between nodes 1
// and 2 whose V(R1) reads V(1) - V(2).
class TestCircuitBinder : public ExprNameBinder {
 public:
  std::map<std::string, int> nodes = {{"1", 1}, {"2", 2}, {"A", 3}, {"B", 4}, {"N-1", 5}};
  std::vector<double> solution = {0, 1.5, 0.5, 4, 1, 7};

  int FindNodeIndexByName(std::string_view name, int) const override {
    auto it = nodes.find(std::string(name));
    return it == nodes.end() ? -1 : it->second;
  }
  int NodeCount(bool) const override { return static_cast<int>(solution.size()) - 1; }
  void EmitNodeOp(ExprParse&, ExprWorkOp& op, int node, bool) const override {
    op.opcode = kOpValue;
    op.precedence = kPrecedenceOperand;
    op.operand = ExprOperand::Address(node >= 0 ? &solution[node] : nullptr);
  }
  int FinishPartFunction(ExprParse& request, const ExprPartCall& call) const override {
    if (call.argText[0] != "R1" || call.row->opcode != kOpVoltage) {
      return ExprNameBinder::FinishPartFunction(request, call);
    }
    // Replace the name's op between "(" and ")" by V(1) - V(2).
    std::vector<ExprWorkOp>& ops = *request.workOps;
    ExprWorkOp minus;
    minus.opcode = kOpSubtract;
    minus.precedence = 10;
    ExprWorkOp second = ops[call.firstOpIndex + 1];
    ops[call.firstOpIndex + 1].operand = ExprOperand::Address(&solution[1]);
    second.operand = ExprOperand::Address(&solution[2]);
    ops.insert(ops.begin() + static_cast<std::ptrdiff_t>(call.firstOpIndex) + 2, {minus, second});
    return kOk;
  }
};

// Sets a binder on the thread's own expression context for the lifetime of a test.
class ScopedBinder {
 public:
  explicit ScopedBinder(const ExprNameBinder& binder) { ThreadExprContext().nameBinder = &binder; }
  ~ScopedBinder() { ThreadExprContext().nameBinder = nullptr; }
};

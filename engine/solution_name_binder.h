// The expression name binding of a simulated circuit: node names compile to ops that read the
// solution vector, and part functions (V(R1), I(R1), I(1,2), VBE(Q1), Q, C, X, L, R, B, H, PG,
// PD, PS) to ops that read the node voltages, branch unknowns and stored values of the device
// they name. Everything is looked up once, at compile time, through a SolutionView; evaluation
// only reads the bound addresses.
//
// A run sets one on its expression context (ExprContext::nameBinder) for as long as its view
// lives.
#pragma once

#include <string_view>

#include "engine/solution_view.h"
#include "expr/expr_name_binding.h"

// The part a function names, when its kind's class word meets the function's device classes
// (any part for classes -1). Reports 10889 for a reserved name, 10416 for a part of another
// kind, 10412 for no part; only with `report` set. Returns 0 or the reported code.
int FindPartForFunction(ExprParse& request, const SolutionView& view, std::string_view name,
                        std::string_view function, uint32_t deviceClasses, BoundDevice& part, bool report);

// The one enabled device of the selected classes whose two terminals are nodes a and b in either
// order; `reversed` is set when they were given in the device's own terminal order. Reports
// 10413 for none, 10414 for more than one (naming the node texts). Returns 0 or the code.
int FindDeviceBetweenNodes(ExprParse& request, const SolutionView& view, int a, int b,
                           std::string_view textA, std::string_view textB, uint32_t deviceClasses,
                           BoundDevice& device, bool& reversed);

class SolutionNameBinder : public ExprNameBinder {
 public:
  explicit SolutionNameBinder(const SolutionView& view) : view_(view) {}

  int FindNodeIndexByName(std::string_view name, int scope) const override;
  int NodeCount(bool digital) const override;
  // A digital node's state (op 3), during an AC analysis the node number (op 134), else the
  // node's solution entry (op 4). Node -1 gives the null placeholder.
  void EmitNodeOp(ExprParse& request, ExprWorkOp& op, int node, bool digital) const override;
  int FinishPartFunction(ExprParse& request, const ExprPartCall& call) const override;

 private:
  const SolutionView& view_;
};

// Sets a SolutionNameBinder over a view on an expression context for as long as it lives
// (around a run), and then puts back the binder the context had before. The context must
// outlive it.
class ScopedSolutionNameBinder {
 public:
  ScopedSolutionNameBinder(ExprContext& context, const SolutionView& view)
      : context_(context), binder_(view), previous_(context.nameBinder) {
    context_.nameBinder = &binder_;
  }
  ~ScopedSolutionNameBinder() { context_.nameBinder = previous_; }
  ScopedSolutionNameBinder(const ScopedSolutionNameBinder&) = delete;
  ScopedSolutionNameBinder& operator=(const ScopedSolutionNameBinder&) = delete;

 private:
  ExprContext& context_;
  SolutionNameBinder binder_;
  const ExprNameBinder* previous_;
};

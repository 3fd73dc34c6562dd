// Evaluation speed of a compiled expression of about 20 ops over bound simulator values, as a
// plotted expression or a behavioural source evaluates it at every accepted point.
#include <benchmark/benchmark.h>

#include "expr/expr_classes.h"
#include "expr/expr_compiler.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_evaluator.h"

namespace {

void EvaluateTwentyTwoOps(benchmark::State& state) {
  ExprContext context;
  CRPNHeader expr;
  ExprParse request;
  // 22 ops once ordered: nothing folds, since each constant stands beside a variable.
  InitExprParse(request, "(TIME*2 + TEMP/3 - F*F) * LIMIT(TIME - DT, 0, 1) + (TIME > TMIN)",
                &expr, kExprInTransient, kExprClassAnalog, context);
  request.quiet = 1;
  if (CompileExpression(request) != 0) {
    state.SkipWithError("the expression does not compile");
    return;
  }
  context.values.time = 1e-3;
  context.values.temp = 27;
  context.values.frequency = 0;
  context.values.dt = 1e-6;
  Complex value;
  for (auto _ : state) {
    context.values.time += 1e-9;
    EvaluateExpression(expr, &value);
    benchmark::DoNotOptimize(value);
  }
  state.counters["ops"] = static_cast<double>(expr.ops.size());
}
BENCHMARK(EvaluateTwentyTwoOps);

}  // namespace

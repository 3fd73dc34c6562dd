/*
 * Walks an expression's compiled ops and turns the times at which STP and IMPULSE change into
 * ticks for the target's schedule call. The walk remembers only the value of the op just before,
 * so an argument that ends in another kind of op schedules nothing. The first scheduling error
 * ends the walk, and with it the pass over the remaining expressions.
 */
#include "expr/expr_functions_breakpoints.h"

#include <cmath>
#include <optional>

#include "core/error_codes.h"
#include "expr/expr_classes.h"
#include "expr/expr_compiled.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_functions.h"
#include "expr/expr_opcodes.h"

namespace {

// Truncation drops the part tick: origin 1, unit 0.5 and time 2.75 give 3.5, so tick 3.
int ScheduleAt(double time, const BreakpointTarget& target) {
  return target.schedule(static_cast<int64_t>(std::trunc((time - target.timeOrigin) / target.timeUnit)));
}

}  // namespace

int ScheduleExpressionBreakpoints(const CRPNHeader& expr, const BreakpointTarget& target) {
  if (!(expr.featureFlags & (kExprFlagStep | kExprFlagImpulse))) return kOk;
  std::optional<double> operand;  // the value of the op just before, when it is an operand
  for (const ExprOp& op : expr.ops) {
    int result = kOk;
    if (op.opcode == kOpStp && operand) {
      result = ScheduleAt(*operand, target);
    } else if (op.opcode == kOpImpulse && operand) {
      const ImpulseShape shape = ImpulseShapeOf(*operand);
      // Ramp 1 and width 4 give the corners 1, 5 and 6.
      for (double corner : {shape.ramp, shape.ramp + shape.width, shape.width + 2 * shape.ramp}) {
        if (result == kOk) result = ScheduleAt(corner, target);
      }
    }
    if (result != kOk) return result;
    // Updated only after the op was tested, because STP and IMPULSE need the value before them.
    if (op.opcode == kOpValue) {
      operand = *op.operand.address;
    } else if (op.opcode == kOpConstant) {
      operand = op.operand.re;
    } else {
      operand.reset();
    }
  }
  return kOk;
}

int ScheduleAllExpressionBreakpoints(const ExprEngineValues& values, std::span<const CRPNHeader* const> expressions,
                                     const BreakpointTarget& target) {
  if (values.runningAnalysisKind != 0) return kOk;
  for (const CRPNHeader* expr : expressions) {
    if (const int result = ScheduleExpressionBreakpoints(*expr, target); result != kOk) return result;
  }
  return kOk;
}

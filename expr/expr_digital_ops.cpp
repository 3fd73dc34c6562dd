/*
 * Copies a compiled expression into a flat array for the digital engine and turns its delays into
 * whole ticks. The copy leaves delay words at 0; a later pass over the same array fills them from
 * the kept doubles. The two triplet functions differ in how they fill values not given.
 */
#include "expr/expr_digital_ops.h"

#include <algorithm>
#include <new>

#include "core/error_codes.h"
#include "expr/expr_opcodes.h"
#include "core/number_parse.h"

namespace {

int ToTicks(double seconds, const DigitalDelayScale& scale) {
  return ClampToInt(std::max(seconds, 0.0) / scale.timeUnit);
}

}  // namespace

int ExprToDigitalOps(std::vector<DigitalExprOp>& out, const CRPNHeader& expr, int mode) {
  try {
    out.assign(expr.ops.size(), DigitalExprOp{});
  } catch (const std::bad_alloc&) {
    out.clear();
    return kErrorOutOfMemory;
  }
  for (size_t i = 0; i < expr.ops.size(); ++i) {
    const ExprOp& op = expr.ops[i];
    DigitalExprOp& d = out[i];
    d.opcode = op.opcode;
    switch (op.opcode) {
      case kOpDigitalLiteral:
      case kOpLocalName:
      case kOpLocalTwoState:
        d.word = static_cast<int32_t>(op.operand.index);
        break;
      case kOpConstant:
        // The tick pass looks for this opcode, not kOpConstant.
        d.opcode = kOpDigitalConstant;
        d.value = op.operand.re;
        if (!(mode & kDigitalOpsKeepDoubles)) d.word = ClampToInt(op.operand.re);
        break;
      case kOpDelayConstant:
        d.value = op.operand.re;
        break;
      default:
        break;
    }
  }
  return kOk;
}

void ConvertExprDelaysToTicks(std::vector<DigitalExprOp>& ops, const DigitalDelayScale& scale) {
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].opcode == kOpDigitalConstant) {
      ops[i].word = ClampToInt(ops[i].value / scale.timeUnit);
      continue;
    }
    // The size test comes before the reads of the next two ops; an incomplete group keeps its
    // words unchanged.
    if (ops[i].opcode != kOpDelayConstant || i + 2 >= ops.size() ||
        ops[i + 1].opcode != kOpDelayConstant || ops[i + 2].opcode != kOpDelayConstant) {
      continue;
    }
    int ticks[3];
    DefaultDelayTriplet(ticks[0], ticks[1], ticks[2], ops[i].value, ops[i + 1].value,
                        ops[i + 2].value, scale);
    for (int k = 0; k < 3; ++k) ops[i + k].word = ticks[k];
    // With the loop's own step this passes the whole group, so six delay ops in a row make two
    // groups, not overlapping ones.
    i += 2;
  }
}

void DefaultDelayTriplet(int& minTicks, int& typTicks, int& maxTicks, double min, double typ,
                         double max, const DigitalDelayScale& scale) {
  if (typ >= 0) {
    if (min < 0) min = typ * scale.minimumFactor;
    if (max < 0) max = typ * scale.maximumFactor;
  } else if (min >= 0 && max >= 0) {
    typ = (min + max) * 0.5;
  } else if (max >= 0) {
    typ = max / scale.maximumFactor;
    min = scale.minimumFactor * typ;
  } else if (min >= 0) {
    // With factors 0.5 and 2, a lone minimum of 2 gives typical 4 and maximum 8.
    typ = min / scale.minimumFactor;
    max = scale.maximumFactor * typ;
  }
  minTicks = ToTicks(min, scale);
  typTicks = ToTicks(typ, scale);
  maxTicks = ToTicks(max, scale);
}

void DelayTripletToSteps(int& minTicks, int& typTicks, int& maxTicks, double min, double typ,
                         double max, const DigitalDelayScale& scale) {
  if (min < 0) min = 0;
  // Must run before the typical value is filled in: 2, -1, -1 gives maximum 2, then typical 2.
  if (max < 0) max = typ > 0 ? typ : min;
  if (typ < 0) typ = (min + max) * 0.5;
  minTicks = ClampToInt(min / scale.timeUnit);
  typTicks = ClampToInt(typ / scale.timeUnit);
  maxTicks = ClampToInt(max / scale.timeUnit);
}

/*
 * Takes the parser's infix work ops through a fixed chain of passes to a postfix expression in the
 * request's target. The first three passes edit the work ops in place; ordering then writes the
 * target's ops, and folding and array sizing work on those. The sequence matters: hidden slots
 * need the infix argument lists, and a caret needs its final precedence before ordering compares
 * it. An error ends the chain and its code goes back to the caller.
 */
#include "expr/expr_check.h"

#include <array>
#include <cfenv>
#include <cmath>
#include <new>
#include <vector>

#include "core/error_codes.h"
#include "expr/expr_classes.h"
#include "expr/expr_error_report.h"
#include "expr/expr_math_fault.h"
#include "expr/expr_opcodes.h"
#include "expr/expr_vector_context.h"

namespace {

// The operator stack of the ordering pass holds at most this many entries.
constexpr int kOrderingStackSize = 149;

// How many hidden (separator, state slot) pairs each history function keeps.
int HistorySlotPairs(int opcode) {
  // The default 0 also serves as the test for "not a history function" when AddHistorySlots
  // measures the nesting depth.
  switch (opcode) {
    case kOpPh: case kOpDel: return 2;
    case kOpGd: return 5;
    case kOpSum: return 6;
    case kOpRms: case kOpAvg: return 3;
    default: return 0;
  }
}

// The opcode that replaces a function's ordinary one when its argument holds a DSP result, or 0
// when there is none. GD keeps history slots but has no vector form.
int VectorForm(int opcode) {
  switch (opcode) {
    case kOpRe: return kOpVectorRe;
    case kOpIm: return kOpVectorIm;
    case kOpMag: return kOpVectorMag;
    case kOpPh: return kOpVectorPh;
    case kOpSum: return kOpVectorSum;
    case kOpDel: return kOpVectorDel;
    case kOpRms: return kOpVectorRms;
    case kOpAvg: return kOpVectorAvg;
    default: return 0;
  }
}

// The index of the ")" that closes the "(" at `open`, or ops.size() when none does.
size_t MatchingClose(const std::vector<ExprWorkOp>& ops, size_t open) {
  // The scan starts on the "(" itself, so depth is 1 after the first step and the first return to
  // 0 marks its partner. For "( a ( b ) )" the depths run 1 1 2 2 1 0 and the result is 5.
  int depth = 0;
  for (size_t i = open; i < ops.size(); ++i) {
    if (ops[i].opcode == kOpOpenParen) ++depth;
    if (ops[i].opcode == kOpCloseParen && --depth == 0) return i;
  }
  return ops.size();
}

// The argument list of the function op at `at`: from its "(" to the matching ")".
bool ListRange(const std::vector<ExprWorkOp>& ops, size_t at, size_t& open, size_t& close) {
  open = at + 1;
  // On false, `close` may be stale or equal to ops.size(), so callers use the range only after
  // true.
  if (open >= ops.size() || ops[open].opcode != kOpOpenParen) return false;
  close = MatchingClose(ops, open);
  return close < ops.size();
}

ExprWorkOp WorkOp(int opcode, int precedence) {
  ExprWorkOp op;
  op.opcode = opcode;
  op.precedence = precedence;
  return op;
}

}  // namespace

int AddHistorySlots(ExprParse& request) {
  std::vector<ExprWorkOp>& ops = *request.workOps;
  CRPNHeader& target = *request.target;
  size_t open = 0;
  size_t close = 0;

  // Over DSP results, the history and complex-part functions take their vector forms.
  if (request.vectorOwner && (target.featureFlags & kExprFlagDsp)) {
    for (size_t i = 0; i < ops.size(); ++i) {
      const int vectorForm = VectorForm(ops[i].opcode);
      if (vectorForm == 0 || !ListRange(ops, i, open, close)) continue;
      // One DSP op anywhere in the list, even inside a nested call, is enough to switch the
      // function.
      for (size_t k = open; k < close; ++k) {
        if (IsDspOpcode(ops[k].opcode)) {
          // HistorySlotPairs does not list the vector opcodes, so a function switched here gets no
          // slots below and does not count towards the depth.
          ops[i].opcode = vectorForm;
          break;
        }
      }
    }
  }

  // Slots go in behind position i, so the loop goes on to nested history functions and finds their
  // lists afresh. PH(x) becomes PH(x, slot, slot). Each pair adds one separator and one operand,
  // which keeps the operand and operator counts of CheckExprSyntax in balance.
  for (size_t i = 0; i < ops.size(); ++i) {
    const int pairs = HistorySlotPairs(ops[i].opcode);
    if (pairs == 0 || !ListRange(ops, i, open, close)) continue;
    std::vector<ExprWorkOp> slots;
    for (int p = 0; p < pairs; ++p) {
      slots.push_back(WorkOp(kOpSeparator, kPrecedenceSeparator));
      slots.push_back(WorkOp(kOpHistorySlot, kPrecedenceOperand));
    }
    ops.insert(ops.begin() + static_cast<std::ptrdiff_t>(close), slots.begin(), slots.end());
  }

  // The history depth: the deepest nesting of history functions' argument lists.
  std::vector<bool> openIsHistory;
  // A flag is kept for each open parenthesis, so that the ")" of a plain group does not lower the
  // depth. SUM(PH(x),t,0) reaches 2, while SUM((x),t,0) stays at 1.
  int depth = 0;
  target.historyDepth = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].opcode == kOpOpenParen) {
      const bool history = i > 0 && HistorySlotPairs(ops[i - 1].opcode) > 0;
      openIsHistory.push_back(history);
      if (history && ++depth > target.historyDepth) target.historyDepth = depth;
    } else if (ops[i].opcode == kOpCloseParen && !openIsHistory.empty()) {
      if (openIsHistory.back()) --depth;
      openIsHistory.pop_back();
    }
  }
  return kOk;
}

// Counts operands against two-place operators, separators included, from left to right. After each
// accepted op the operands equal the operators (an operand is due) or exceed them by one (an
// operator is due). Function names are not counted, and an inner unary operator is not either,
// since it takes one value and gives one back.
int CheckExprSyntax(ExprParse& request) {
  std::vector<ExprWorkOp>& ops = *request.workOps;
  int operands = 0;
  int operators = 0;
  int opens = 0;
  int closes = 0;
  for (size_t i = 0; i < ops.size() && ops[i].opcode != kOpEnd; ++i) {
    ExprWorkOp& op = ops[i];
    const bool atEnd = i + 1 >= ops.size() || ops[i + 1].opcode == kOpEnd;
    const bool beforeClose = !atEnd && ops[i + 1].opcode == kOpCloseParen;
    if (op.opcode == kOpOpenParen) {
      ++opens;
    } else if (op.opcode == kOpCloseParen) {
      ++closes;
    } else if (op.precedence == kPrecedenceOperand) {
      ++operands;
    } else if (op.precedence == kPrecedenceUnary) {
      if (beforeClose) return ReportExprError(request, kExprErrorOperandExpected, {request.text});
      // At the end a unary operator has nothing to work on; counting it here upsets the balance,
      // so a test below reports the missing operand.
      if (atEnd) ++operators;
    } else if (op.precedence != kPrecedenceFunction) {
      if (beforeClose) return ReportExprError(request, kExprErrorOperandExpected, {request.text});
      ++operators;
    }
    // Testing at each op refuses ")(" although its totals match.
    if (closes > opens) return ReportExprError(request, kExprErrorUnexpectedClose, {request.text});
    if (operands > operators + 1) {
      return ReportExprError(request, kExprErrorOperatorExpected, {request.text});
    }
    if (operands < operators) {
      // An operator stands where an operand belongs: only a "-" can be a sign there.
      const bool afterUnaryMinus = i > 0 && ops[i - 1].opcode == kOpNegate;
      // A "-" directly after a unary minus is refused: in "a - - - b" the second minus becomes
      // unary, and the third is an error.
      if (op.opcode != kOpSubtract || afterUnaryMinus) {
        return ReportExprError(request, kExprErrorOperandExpected, {request.text});
      }
      op.opcode = kOpNegate;
      op.precedence = kPrecedenceUnary;
      --operators;
    }
  }
  // Equal counts mean that a last operand is missing, or that there was none at all (0 and 0).
  if (operands == operators) return ReportExprError(request, kExprErrorOperandExpected, {request.text});
  if (opens != closes) return ReportExprError(request, kExprErrorMissingClose, {request.text});
  return kOk;
}

void ResolveCaret(ExprParse& request) {
  // In digital expressions and in contexts that admit pin delays, two-state values or part
  // parameters, each "^" keeps its exclusive-or meaning.
  if ((request.target->featureFlags & kExprFlagDigital) ||
      (request.allowedClasses & (kExprClassPinDelay | kExprClassTwoState | kExprClassPartParam))) {
    return;
  }
  enum Mark { kUnmarked = 0, kLogic = 1, kArithmetic = 2 };
  // One parenthesis group, or the whole expression at the bottom of the stack; `carets` holds
  // positions in the work ops.
  struct Group {
    int mark = kUnmarked;
    std::vector<size_t> carets;
  };
  std::vector<ExprWorkOp>& ops = *request.workOps;
  std::vector<Group> groups(1);
  // In a group that is not marked logic, "^" is power.
  auto resolve = [&ops](const Group& group) {
    if (group.mark == kLogic) return;
    for (size_t at : group.carets) {
      ops[at].opcode = kOpPow;
      // The precedence has to change with the opcode, because OrderExprOps looks at precedence to
      // place the operator.
      ops[at].precedence = 13;
    }
  };
  for (size_t i = 0; i < ops.size() && ops[i].opcode != kOpEnd; ++i) {
    const ExprWorkOp& op = ops[i];
    if (op.opcode == kOpOpenParen) {
      groups.emplace_back();
      continue;
    }
    if (op.opcode == kOpCloseParen) {
      if (groups.size() < 2) continue;
      resolve(groups.back());
      const int mark = groups.back().mark;
      groups.pop_back();
      // An undecided outer group takes over the mark of the group just closed. In "(a == b) ^ (c
      // == d)" the first group is logic, so the outer one becomes logic too and its "^" stays
      // exclusive or.
      if (groups.back().mark == kUnmarked) groups.back().mark = mark;
      continue;
    }
    Group& group = groups.back();
    if (op.opcode == kOpDigitalLiteral || op.opcode == kOpDigitalNode || op.precedence == 8 ||
        op.precedence == 9) {
      group.mark = kLogic;  // comparisons and digital operands make a logic group
    } else if (op.opcode != kOpConstant && group.mark == kUnmarked) {
      // Constants decide nothing, but the "^" itself does: in "2 ^ 3" it marks the group
      // arithmetic and so becomes a power. A later comparison in the same group still overrides
      // this mark.
      group.mark = kArithmetic;
    }
    if (op.opcode == kOpCaret) group.carets.push_back(i);
  }
  for (const Group& group : groups) resolve(group);
}

// Orders with an operator stack. Operands pass through it as well, and an op leaves when one
// arrives that does not bind tighter: "a - b / c" comes out as a b c / -. A function waits below
// its "(" until the list is closed, so it follows its arguments.
int OrderExprOps(ExprParse& request) {
  const std::vector<ExprWorkOp>& ops = *request.workOps;
  std::vector<ExprOp>& out = request.target->ops;
  out.clear();
  out.reserve(ops.size());
  std::array<ExprWorkOp, kOrderingStackSize> stack;
  int sp = 0;
  auto output = [&out](const ExprWorkOp& w) {
    // Separators and "(" steer the ordering and have no meaning for evaluation.
    if (w.opcode == kOpSeparator || w.opcode == kOpOpenParen) return;
    ExprOp op;
    op.opcode = static_cast<int16_t>(w.opcode);
    op.operand = w.operand;
    out.push_back(op);
  };

  for (const ExprWorkOp& w : ops) {
    if (w.opcode == kOpEnd) break;
    if (w.opcode == kOpCloseParen) {
      while (sp > 0 && stack[sp - 1].opcode != kOpOpenParen) output(stack[--sp]);
      if (sp > 0) --sp;  // the "(" is dropped
      continue;
    }
    if (w.opcode != kOpOpenParen) {
      while (sp > 0) {
        const ExprWorkOp& top = stack[sp - 1];
        // Equal precedence pops, which makes "a - b - c" group from the left. Two prefix operators
        // must nest instead, or the first would be output before its operand.
        const bool bothUnary = w.precedence == kPrecedenceUnary && top.precedence == kPrecedenceUnary;
        // A prefix operator has nothing on its left to take, so it never ends a power: 2**-3.
        const bool unaryAfterPower = w.precedence == kPrecedenceUnary && top.opcode == kOpPow;
        const bool pops = top.precedence > w.precedence ||
                          (top.precedence == w.precedence && !bothUnary);
        if (!pops || unaryAfterPower) break;
        output(stack[--sp]);
      }
    }
    if (sp == kOrderingStackSize) return ReportExprError(request, kExprErrorNestingTooDeep);
    stack[sp++] = w;
  }
  while (sp > 0) output(stack[--sp]);

  // Two-state operands may only be complemented or compared in pairs.
  int pending = 0;
  // `pending` counts the two-state operands still waiting for a comparison. A complement leaves
  // the count alone, since its result is again a two-state value; an equality test uses up the
  // pair. While none is pending, other ops pass unchecked.
  for (ExprOp& op : out) {
    if (op.opcode == kOpLocalTwoState || op.opcode == kOpTwoStateLiteral) {
      if (op.opcode == kOpTwoStateLiteral) op.opcode = kOpDigitalLiteral;
      if (++pending > 2) return ReportExprError(request, kExprErrorInvalidTwoState);
      continue;
    }
    if (pending == 0) continue;
    if (op.opcode == kOpTilde) {
      op.opcode = kOpDigitalNot;
    } else if (pending == 2 && (op.opcode == kOpEqual || op.opcode == kOpNotEqual)) {
      pending = 0;
    } else {
      return ReportExprError(request, kExprErrorInvalidTwoState);
    }
  }
  // Done last, because the loop above may have changed opcodes.
  for (ExprOp& op : out) op.pushesValue = IsValuePushOpcode(op.opcode) ? 1 : 0;
  return kOk;
}

int FoldExprConstants(ExprParse& request) {
  std::vector<ExprOp>& ops = request.target->ops;
  // Clears flags left by earlier arithmetic, so that those raised while folding stand alone when
  // CheckMathError is called.
  std::feclearexcept(FE_ALL_EXCEPT);
  bool folded = true;
  while (folded) {
    folded = false;
    // Each fold shortens the list and restarts the scan, so a result can feed the next fold: 2 3 4
    // * + becomes 2 12 + and then 14.
    for (size_t i = 0; i + 1 < ops.size() && !folded; ++i) {
      if (ops[i].opcode != kOpConstant) continue;
      // Erasing starts behind op i, so this reference stays valid.
      double& value = ops[i].operand.re;
      if (ops[i + 1].opcode == kOpSqrt) {
        value = std::sqrt(value);
        ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(i + 1));
        folded = true;
        continue;
      }
      if (i + 2 >= ops.size() || ops[i + 1].opcode != kOpConstant) continue;
      const double b = ops[i + 1].operand.re;
      switch (ops[i + 2].opcode) {
        case kOpMultiply: value *= b; break;
        case kOpDivide: value /= b; break;
        case kOpAdd: value += b; break;
        case kOpSubtract: value -= b; break;
        // Moves the for loop on to the next op; other operators are left for evaluation.
        default: continue;
      }
      ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(i + 1),
                ops.begin() + static_cast<std::ptrdiff_t>(i + 3));
      folded = true;
    }
  }
  return CheckMathError(*request.context);
}

int AllocateVectorArrays(ExprParse& request) {
  CRPNHeader& target = *request.target;
  if (!(target.featureFlags & kExprFlagDsp)) return kOk;
  bool hasDspOp = false;
  int pushes = 0;
  for (const ExprOp& op : target.ops) {
    hasDspOp = hasDspOp || IsDspOpcode(op.opcode);
    // Pops are not deducted, so the sum is an upper bound on the values held at once.
    pushes += op.pushesValue;
  }
  // Without a DSP function (SUM alone carries the flag) the expression evaluates point by point.
  if (!hasDspOp) {
    target.featureFlags &= ~kExprFlagDsp;
    return kOk;
  }
  if (!request.vectorOwner) return kOk;
  try {
    request.vectorOwner->arrays.assign(static_cast<size_t>(pushes) + 1, {});
  } catch (const std::bad_alloc&) {
    return ReportExprError(request, kErrorOutOfMemory);
  }
  return kOk;
}

int RunExprPasses(ExprParse& request) {
  int result = AddHistorySlots(request);
  if (result == kOk) result = CheckExprSyntax(request);
  if (result == kOk) {
    // ResolveCaret cannot fail, so it has no result to test.
    ResolveCaret(request);
    result = OrderExprOps(request);
  }
  if (result == kOk) result = FoldExprConstants(request);
  if (result == kOk) result = AllocateVectorArrays(request);
  return result;
}

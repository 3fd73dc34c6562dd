#include "expr/digital_expr.h"

#include <array>

#include "expr/digital_expr_levels.h"
#include "core/error_codes.h"
#include "expr/expr_logic_tables.h"
#include "expr/expr_opcodes.h"

namespace {

// The deepest stack an expression can need (the compiler refuses deeper nesting).
constexpr int kDigitalStackSize = 160;

// The transition test letters of TRN_xy: L, H, Z and $ (any), as bits of the from- and to-part.
constexpr int kTransitionLow = 1;
constexpr int kTransitionHigh = 2;
constexpr int kTransitionHighImpedance = 4;
constexpr int kTransitionAny = 8;

// A fixed stack of values; pushes beyond its size and pops of an empty stack are ignored.
template <class Value>
class DigitalStack {
 public:
  void Push(Value value) {
    if (size_ < kDigitalStackSize) values_[size_++] = value;
  }
  Value Pop() { return size_ > 0 ? values_[--size_] : Value{}; }
  Value Top() const { return size_ > 0 ? values_[size_ - 1] : Value{}; }
  // The value `depth` places below the top (0: the top).
  Value Below(int depth) const { return depth < size_ ? values_[size_ - 1 - depth] : Value{}; }
  void Drop(int count) { size_ = count < size_ ? size_ - count : 0; }
  int Size() const { return size_; }

 private:
  std::array<Value, kDigitalStackSize> values_{};
  int size_ = 0;
};

int PinLevel(const DigitalPrimitiveState& primitive, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= primitive.pinLevels.size()) return kDigitalLevelUnknown;
  return primitive.pinLevels[static_cast<size_t>(index)];
}

// The final level of a state for the transition tests; for primitives of kind 7 a state
// without strength is high impedance.
int ConditionLevel(const DigitalPrimitiveState& primitive, uint16_t state) {
  if (primitive.kind == kPrimitiveKindZeroStrengthIsZ && (state & kDigitalStrengthBits) == 0) {
    return kDigitalLevelHighImpedance;
  }
  return DigitalFinalLevel(state);
}

// An X beside a defined level reads as the opposite level, so that X to 0 counts as 1 to 0 and
// 0 to X as 0 to 1.
int OppositeOfDefined(int level, int other) {
  if (level != kDigitalLevelUnknown) return level;
  if (other == kDigitalLevelLow) return kDigitalLevelHigh;
  if (other == kDigitalLevelHigh) return kDigitalLevelLow;
  return level;
}

bool MatchesTransitionPart(int letters, int level) {
  return (letters & kTransitionAny) || ((letters & kTransitionLow) && level == kDigitalLevelLow) ||
         ((letters & kTransitionHigh) && level == kDigitalLevelHigh) ||
         ((letters & kTransitionHighImpedance) && level == kDigitalLevelHighImpedance);
}

// CHANGED, CHANGED_LH and CHANGED_HL of a pin within `ticks` (0: the change being evaluated).
bool PinChanged(const DigitalPrimitiveState& primitive, int32_t pin, int opcode, int32_t ticks) {
  if (pin < 0 || static_cast<size_t>(pin) >= primitive.pinChanges.size()) return false;
  const PinChangeRecord& change = primitive.pinChanges[static_cast<size_t>(pin)];
  const int kind = ticks == 0 ? change.pendingKind : change.lastChangeKind;
  if (ticks != 0 && change.currentTime - change.lastChangeTime >= ticks) return false;
  switch (opcode) {
    case kOpChangedLh: return kind == kPinChangeRising;
    case kOpChangedHl: return kind == kPinChangeFalling;
    default: return kind != kPinChangeNone;
  }
}

void CopyDelays(const DigitalStack<int32_t>& stack, DelayTriplet* delays) {
  if (delays == nullptr) return;
  *delays = DelayTriplet{stack.Below(2), stack.Below(1), stack.Below(0)};
}

}  // namespace

int EvalLogicOps(const DigitalPrimitiveState& primitive, std::span<const DigitalExprOp> ops) {
  DigitalStack<uint8_t> stack;
  for (const DigitalExprOp& op : ops) {
    switch (op.opcode) {
      case kOpDigitalLiteral:
      case kOpDigitalConstant:
        stack.Push(static_cast<uint8_t>(op.word & 7));
        break;
      case kOpLocalName:
      case kOpLocalTwoState:
        stack.Push(static_cast<uint8_t>(PinLevel(primitive, op.word) & 7));
        break;
      case kOpTilde:
        stack.Push(kDigitalNotTable[stack.Pop()]);
        break;
      case kOpAmpersand:
      case kOpCaret:
      case kOpBar: {
        const uint8_t b = stack.Pop();
        const uint8_t a = stack.Pop();
        const auto& table = op.opcode == kOpAmpersand ? DigitalAndTable
                            : op.opcode == kOpCaret   ? DigitalXorTable
                                                      : DigitalOrTable;
        stack.Push(table[a][b]);
        break;
      }
      default:
        break;
    }
  }
  return stack.Top();
}

int EvalDigitalConditionAt(const DigitalPrimitiveState& primitive, std::span<const DigitalExprOp> condition,
                           uint16_t new_state, uint16_t old_state, DelayTriplet* delays, int& result) {
  if (condition.empty()) {
    result = '1';
    return kOk;
  }
  const int new_defined = ConditionLevel(primitive, new_state);
  const int old_defined = ConditionLevel(primitive, old_state);
  const int new_level = OppositeOfDefined(new_defined, old_defined);
  const int old_level = OppositeOfDefined(old_defined, new_defined);

  DigitalStack<int32_t> stack;
  int32_t pin = -1;  // the last pin pushed, which the CHANGED tests ask about
  for (const DigitalExprOp& op : condition) {
    const int opcode = op.opcode;
    if (opcode >= kOpTransitionFirst && opcode <= kOpTransitionLast) {
      const int letters = opcode - kOpTransitionFirst;
      stack.Push(MatchesTransitionPart(letters >> 4, old_level) && MatchesTransitionPart(letters & 15, new_level));
      continue;
    }
    switch (opcode) {
      case kOpDigitalLiteral:
      case kOpDelayConstant:
      case kOpDigitalConstant:
        stack.Push(op.word);
        break;
      case kOpLocalName:
      case kOpLocalTwoState:
        pin = op.word;
        stack.Push(PinLevel(primitive, op.word));
        break;
      case kOpEqual:
      case kOpNotEqual: {
        const int32_t b = stack.Pop();
        const int32_t a = stack.Pop();
        stack.Push((a == b) == (opcode == kOpEqual));
        break;
      }
      case kOpTilde:
        stack.Push(~stack.Pop());
        break;
      case kOpAmpersand:
      case kOpCaret:
      case kOpBar: {
        const int32_t b = stack.Pop();
        const int32_t a = stack.Pop();
        stack.Push(opcode == kOpAmpersand ? (a & b) : opcode == kOpCaret ? (a ^ b) : (a | b));
        break;
      }
      case kOpDigitalNot:
        stack.Push(kDigitalNotTable[stack.Pop() & 7]);
        break;
      case kOpChanged:
      case kOpChangedLh:
      case kOpChangedHl: {
        const int32_t ticks = stack.Pop();
        stack.Pop();  // the pin's level
        stack.Push(PinChanged(primitive, pin, opcode, ticks));
        break;
      }
      case kOpDelay:
        CopyDelays(stack, delays);
        break;
      case kOpCaseBranch:
        // Below the branch's three delays lies its condition.
        if (stack.Below(3) != 0) {
          CopyDelays(stack, delays);
          result = stack.Below(3);
          return kOk;
        }
        stack.Drop(4);
        break;
      case kOpCaseDefault:
        CopyDelays(stack, delays);
        result = stack.Top();
        return kOk;
      default:
        return kErrorReported;
    }
  }
  result = stack.Top();
  return kOk;
}

int EvalDigitalCondition(const DigitalPrimitiveState& primitive, std::span<const DigitalExprOp> condition,
                         int& result) {
  constexpr uint16_t kStrongUnknown = kDigitalStrengthBits | kDigitalLevelUnknown;
  return EvalDigitalConditionAt(primitive, condition, kStrongUnknown, kStrongUnknown, nullptr, result);
}

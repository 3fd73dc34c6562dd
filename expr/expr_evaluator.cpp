#include "expr/expr_evaluator.h"

#include <cfenv>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <utility>
#include <algorithm>

#include "core/error_codes.h"
#include "core/program_state.h"
#include "expr/expr_classes.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_error_report.h"
#include "expr/expr_evaluator_hooks.h"
#include "expr/expr_logic_tables.h"
#include "expr/expr_math_fault.h"
#include "expr/expr_opcodes.h"
#include "expr/expr_symbol_table.h"
#include "expr/expr_vector_context.h"
#include "core/last_error.h"
#include "core/number_parse.h"

namespace {

// Two spare entries below the sentinel keep a malformed op sequence inside the block.
constexpr int kStackGuardEntries = 2;
// The value stack is a thread's working memory: nested evaluations stack on it, and an
// evaluation in another thread has its own.
thread_local std::unique_ptr<ExprStackEntry[]> valueStackBlock;
thread_local ExprStackEntry* valueStack = nullptr;
thread_local int stackTop = 0;
thread_local int nestingDepth = 0;
ExprEvaluatorHooks installedHooks;

// A zero divisor is replaced by this, so that x/0 gives a large finite value.
constexpr double kZeroDivisor = 1e-50;
// The magnetic cores' stored quantities are divided by 1000 / (4 pi) to be shown.
constexpr double kCoreFieldScale = 79.57747154594766;

constexpr int kDigitalZeroState = kDigitalStrengthBits | kDigitalLevelLow;   // '0'
constexpr int kDigitalOneState = kDigitalStrengthBits | kDigitalLevelHigh;   // '1'

// The functions whose bodies are installed through the hooks.
bool IsHookedFunction(int opcode) {
  switch (opcode) {
    case kOpPh: case kOpGd: case kOpInoise: case kOpOnoise: case kOpSum: case kOpDel:
    case kOpRms: case kOpAvg: case kOpSin: case kOpCos: case kOpLn: case kOpExp: case kOpTan:
    case kOpAtn: case kOpLog: case kOpDb: case kOpSqrt: case kOpCosh: case kOpSinh:
    case kOpTanh: case kOpCoth: case kOpRnd: case kOpAcos: case kOpAsin: case kOpStp:
    case kOpImpulse: case kOpAtan2: case kOpAcosh: case kOpAsinh: case kOpAtanh: case kOpJ0:
    case kOpJ1: case kOpJn: case kOpY0: case kOpY1: case kOpYn: case kOpSeries: case kOpFact:
      return true;
    default:
      return false;
  }
}

const char* OpcodeName(int opcode) {
  const ExprSymbol* row = FindExprSymbolByOpcode(opcode);
  return row ? row->name : "?";
}

// Stops the evaluation running in the context with a pending message (reported by the caller as
// 15060).
template <class... Args>
void AbortWithMessage(ExprContext& context, int messageId, const Args&... args) {
  SetLastErrorFromId(messageId, args...);
  context.abortFlag = kErrorPendingText;
}

bool IsWholeInt32(double x) {
  return x >= -2147483648.0 && x <= 2147483647.0 && x == std::trunc(x);
}

double EntryMagnitude(const ExprStackEntry& e) { return ComplexMag(Complex{e.re, e.im}); }

// The value a comparison or logic op reads: the real part when both operands are real,
// otherwise the magnitude.
void ComparisonValues(const ExprStackEntry& a, const ExprStackEntry& b, double& x, double& y) {
  if (a.im == 0 && b.im == 0) {
    x = a.re;
    y = b.re;
  } else {
    x = EntryMagnitude(a);
    y = EntryMagnitude(b);
  }
}

void SetReal(ExprStackEntry& e, double value) {
  e.re = value;
  e.im = 0;
  e.digital = 0;
}

void Divide(ExprStackEntry& a, const ExprStackEntry& b) {
  if (a.im != 0 || b.im != 0) {
    double denominator = b.re * b.re + b.im * b.im;
    if (denominator == 0) denominator = kZeroDivisor;
    const double re = (a.re * b.re + a.im * b.im) / denominator;
    a.im = (a.im * b.re - a.re * b.im) / denominator;
    a.re = re;
  } else {
    a.re /= b.re == 0 ? kZeroDivisor : b.re;
  }
}

void Power(ExprStackEntry& a, const ExprStackEntry& b) {
  if (a.im != 0 || b.im != 0) {
    Complex base{a.re, a.im};
    Complex value;
    if (b.im == 0) {
      ComplexPowReal(value, base, b.re);
    } else {
      // a^b = e^(b ln a), with the principal logarithm of a (magnitude at least 1e-50).
      const double logMagnitude = std::log(std::max(ComplexMag(base), 1e-50));
      const double angle = SafeAtan2(base.im, base.re);
      PolarExp(value, Complex{b.re * logMagnitude - b.im * angle, b.re * angle + b.im * logMagnitude});
    }
    a.re = value.re;
    a.im = value.im;
    return;
  }
  a.re = (a.re < 0 && !IsWholeInt32(b.re)) ? 0.0 : SafePow(a.re, b.re);
}

// TABLE(x, x1, y1, ..., xn, yn): the first segment between consecutive points that holds x,
// rising or falling, interpolates; outside all segments the point with the smallest or largest
// x gives its y (the first of equal x counts).
double TableValue(const ExprStackEntry* args, int count) {
  const double x = args[0].re;
  const int pairs = (count - 1) / 2;
  const ExprStackEntry* points = args + 1;
  for (int i = 1; i < pairs; ++i) {
    const double x0 = points[2 * i - 2].re, y0 = points[2 * i - 1].re;
    const double x1 = points[2 * i].re, y1 = points[2 * i + 1].re;
    if (x < std::min(x0, x1) || x > std::max(x0, x1)) continue;
    if (x1 == x0) return (y0 + y1) * 0.5;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
  }
  int lowest = 0;
  int highest = 0;
  for (int i = 1; i < pairs; ++i) {
    if (points[2 * i].re < points[2 * lowest].re) lowest = i;
    if (points[2 * i].re > points[2 * highest].re) highest = i;
  }
  return x < points[2 * lowest].re ? points[2 * lowest + 1].re : points[2 * highest + 1].re;
}


// One evaluation in progress: the expression, the stack and its top, and the DSP record.
struct EvalRun {
  CRPNHeader& expr;
  ExprContext& context;  // the context the expression was compiled in
  ExprStackEntry* stack;
  int top;
  ExprVectorContext* vector;
  int pointIndex;
};

// Runs a hook on the frame, keeping the program-wide top in step so that an evaluation
// started inside the hook stacks above this one.
template <class Call>
int RunHook(EvalRun& run, int top, ExprOp& op, Call&& call) {
  stackTop = top;
  ExprEvalFrame frame{run.stack, top, run.expr, op, run.context};
  call(frame);
  stackTop = frame.top;
  return frame.top;
}

// Executes the ops until the end, an abort or (replaying a DSP expression) a DSP function.
// Ops that cannot fail continue at once; the others fall through to the abort check.
template <bool kVector>
void RunOps(EvalRun& run) {
  ExprStackEntry* const s = run.stack;
  int top = run.top;
  const ExprEvaluatorHooks& hooks = installedHooks;
  ExprOp* const end = run.expr.ops.data() + run.expr.ops.size();

  // A new entry on the stack (real part left to the caller), or null when the stack is full.
  // The stack outlives the evaluation: an entry holds no history slot but the one its op sets,
  // never one left there by an earlier expression, which may be gone.
  auto push = [&]() -> ExprStackEntry* {
    if (top >= kValueStackSize - 1) [[unlikely]] {
      AbortWithMessage(run.context, kExprErrorStackFull, kValueStackSize - 1);
      return nullptr;
    }
    ExprStackEntry* e = &s[++top];
    e->im = 0;
    e->digital = 0;
    e->slot = nullptr;
    return e;
  };
  // While recording a DSP expression, each pushed value is kept in its op's array.
  auto record = [&]() {
    if constexpr (kVector) {
      ExprVectorContext& vector = *run.vector;
      ++vector.pushCount;
      if (!vector.replay && vector.pushCount < static_cast<int>(vector.arrays.size())) {
        vector.At(vector.pushCount, run.pointIndex) = Complex{s[top].re, s[top].im};
      }
    }
  };

  for (ExprOp* op = run.expr.ops.data(); op != end; ++op) {
    ExprStackEntry& b = s[top];
    ExprStackEntry& a = s[top - 1];
    if constexpr (!kVector) {
      // The commonest ops ahead of the switch: its dispatch over hundreds of sparse opcodes took
      // more instructions than these ops' own work. Each does what its case below does; the
      // cases stay for a recording evaluation, which keeps every pushed value. (Taking these
      // ahead in both kinds of evaluation and dropping the cases measured a quarter slower.)
      const int opcode = op->opcode;
      if (opcode == kOpValue) {
        ExprStackEntry* e = push();
        if (!e) break;
        e->re = *op->operand.address;
        continue;
      }
      if (opcode == kOpConstant) {
        ExprStackEntry* e = push();
        if (!e) break;
        e->re = op->operand.re;
        e->im = op->operand.im;
        continue;
      }
      if (opcode == kOpMultiply && a.im == 0 && b.im == 0) {
        a.re *= b.re;
        a.digital = 0;
        --top;
        continue;
      }
      if (opcode == kOpAdd) {
        a.re += b.re;
        a.im += b.im;
        a.digital = 0;
        --top;
        continue;
      }
    }
    switch (op->opcode) {
      // Operands.
      case kOpValue:
      case kOpModelParam: {
        ExprStackEntry* e = push();
        if (!e) break;
        e->re = *op->operand.address;
        record();
        continue;
      }
      case kOpConstant: {
        ExprStackEntry* e = push();
        if (!e) break;
        e->re = op->operand.re;
        e->im = op->operand.im;
        record();
        continue;
      }
      case kOpComplexValue: {
        ExprStackEntry* e = push();
        if (!e) break;
        e->re = op->operand.address[0];
        e->im = op->operand.address[1];
        record();
        continue;
      }
      case kOpVectorElement: {
        // While a DSP expression is replayed: the sample of a stored array (a recorded operand,
        // or the result of a DSP function applied to the whole array).
        if constexpr (kVector) {
          const int64_t array = op->operand.index;
          if (array <= 0 || array >= static_cast<int64_t>(run.vector->arrays.size())) {
            run.context.abortFlag = kExprAbortUnsupportedOp;
            break;
          }
          ExprStackEntry* e = push();
          if (!e) break;
          const Complex value = run.vector->At(static_cast<int>(array), run.pointIndex);
          e->re = value.re;
          e->im = value.im;
          continue;
        }
        run.context.abortFlag = kExprAbortUnsupportedOp;
        break;
      }
      case kOpDigitalLiteral:
      case kOpDigitalNode: {
        ExprStackEntry* e = push();
        if (!e) break;
        e->re = op->opcode == kOpDigitalLiteral ? static_cast<double>(op->operand.index | kDigitalStrengthBits)
                                                : static_cast<double>(*op->operand.digitalState);
        e->digital = 1;
        record();
        continue;
      }
      case kOpDevice:
      case kOpHistorySlot:
      case kOpImaginaryUnit:
      case kOpWaveformRef:
      case kOpSubExpression:
      case kOpSeriesIndex:
      case kOpComplexFrequency: {
        ExprStackEntry* e = push();
        if (!e) break;
        e->re = 0;
        switch (op->opcode) {
          case kOpHistorySlot: e->slot = &op->operand; break;
          case kOpImaginaryUnit: e->im = 1; break;
          case kOpWaveformRef:
          case kOpSubExpression: e->re = static_cast<double>(op->operand.index); break;
          case kOpSeriesIndex: e->re = run.context.seriesIndex; break;
          case kOpComplexFrequency:
            e->re = run.context.values.runningAnalysisKind == 0 ? run.context.values.LaplaceDampingValue : 0.0;
            e->im = 2 * std::numbers::pi * run.context.values.frequency;
            break;
          default: break;
        }
        record();
        continue;
      }
      case kOpAcNodeVoltage: {
        ExprStackEntry* e = push();
        if (!e) break;
        const int64_t node = op->operand.index;
        e->re = 0;
        if (run.context.values.complexSolution && !run.context.values.realSolutionInUse) {
          e->re = run.context.values.complexSolution[2 * node];
          e->im = run.context.values.complexSolution[2 * node + 1];
        } else if (run.context.values.realSolution) {
          e->re = run.context.values.realSolution[node];
        } else {
          AbortWithMessage(run.context, kExprErrorValueMissing, "V");
          break;
        }
        record();
        continue;
      }
      case kOpStoredWaveform: {
        ExprStackEntry* e = push();
        if (!e) break;
        Complex value;
        if (!hooks.storedWaveform ||
            !hooks.storedWaveform(static_cast<int>(op->operand.index), run.expr.storedPointIndex, value)) {
          AbortWithMessage(run.context, kExprErrorValueMissing, "WAVEFORM");
          break;
        }
        e->re = value.re;
        e->im = value.im;
        record();
        continue;
      }
      case kOpRnd:
      case kOpInoise:
      case kOpOnoise: {
        // Their bodies fill the pushed entry.
        ExprStackEntry* e = push();
        if (!e) break;
        e->re = 0;
        e->slot = nullptr;
        if (!hooks.function) {
          AbortWithMessage(run.context, kExprErrorFunctionMissing, OpcodeName(op->opcode));
          break;
        }
        top = RunHook(run, top, *op, hooks.function);
        record();
        break;
      }

      // Arithmetic: real unless an operand has an imaginary part.
      case kOpAdd:
        a.re += b.re;
        a.im += b.im;
        a.digital = 0;
        --top;
        continue;
      case kOpSubtract:
        a.re -= b.re;
        a.im -= b.im;
        a.digital = 0;
        --top;
        continue;
      case kOpMultiply:
        if (a.im != 0 || b.im != 0) {
          const double re = a.re * b.re - a.im * b.im;
          a.im = a.re * b.im + a.im * b.re;
          a.re = re;
        } else {
          a.re *= b.re;
        }
        a.digital = 0;
        --top;
        continue;
      case kOpDivide:
        Divide(a, b);
        a.digital = 0;
        --top;
        continue;
      case kOpDivideInverted:
        if (b.re == 0 && b.im == 0) {
          SetReal(a, 0);
        } else {
          Divide(a, b);
          a.digital = 0;
        }
        --top;
        continue;
      case kOpPow:
        Power(a, b);
        a.digital = 0;
        --top;
        continue;
      case kOpPwr:
        SetReal(a, SafePow(std::fabs(a.re), b.re));
        --top;
        continue;
      case kOpPwrs:
        SetReal(a, a.re > 0 ? SafePow(a.re, b.re) : -SafePow(-a.re, b.re));
        --top;
        continue;
      case kOpMod:
        --top;
        if (b.re == 0) {
          RaiseMathFault(run.context, kMathFaultInvalid);
          break;
        }
        SetReal(a, std::fmod(a.re, b.re));
        continue;
      case kOpDiv:
        SetReal(a, std::trunc(a.re / (b.re == 0 ? kZeroDivisor : b.re)));
        --top;
        continue;
      case kOpNegate:
        b.re = -b.re;
        if (b.im != 0) b.im = -b.im;
        b.digital = 0;
        continue;
      case kOpRe:
        SetReal(b, b.re);
        continue;
      case kOpIm:
        SetReal(b, b.im);
        continue;
      case kOpMag:
      case kOpAbs:
        SetReal(b, EntryMagnitude(b));
        continue;
      case kOpSgn:
        b.re = Sign(b.re);
        b.digital = 0;
        continue;

      // Comparisons and logic: 1 or 0.
      case kOpLess: case kOpGreater: case kOpGreaterEqual: case kOpLessEqual:
      case kOpNotEqual: case kOpEqual: case kOpAnd: case kOpOr: case kOpXor: case kOpNand:
      case kOpNor: {
        double x = 0;
        double y = 0;
        ComparisonValues(a, b, x, y);
        bool truth = false;
        switch (op->opcode) {
          case kOpLess: truth = x < y; break;
          case kOpGreater: truth = x > y; break;
          case kOpGreaterEqual: truth = x >= y; break;
          case kOpLessEqual: truth = x <= y; break;
          case kOpNotEqual: truth = x != y; break;
          case kOpEqual: truth = x == y; break;
          case kOpAnd: truth = x != 0 && y != 0; break;
          case kOpOr: truth = x != 0 || y != 0; break;
          case kOpXor: truth = (x != 0) != (y != 0); break;
          case kOpNand: truth = !(x != 0 && y != 0); break;
          default: truth = !(x != 0 || y != 0); break;  // NOR
        }
        SetReal(a, truth ? 1.0 : 0.0);
        --top;
        continue;
      }
      case kOpNot:
        SetReal(b, b.re == 0 ? 1.0 : 0.0);
        continue;
      case kOpTilde:
      case kOpDigitalNot:
        if (b.digital) {
          b.re = kDigitalNotTable[DigitalLevelCode(static_cast<int>(b.re))] | kDigitalStrengthBits;
          b.im = 0;
        } else {
          SetReal(b, static_cast<double>(~ClampToInt(b.re)));
        }
        continue;
      case kOpAmpersand: case kOpCaret: case kOpBar: {
        if (a.digital && b.digital) {
          const int la = DigitalLevelCode(static_cast<int>(a.re));
          const int lb = DigitalLevelCode(static_cast<int>(b.re));
          const uint8_t level = op->opcode == kOpAmpersand ? DigitalAndTable[la][lb]
                                : op->opcode == kOpCaret  ? DigitalXorTable[la][lb]
                                                          : DigitalOrTable[la][lb];
          a.re = level | kDigitalStrengthBits;
          a.im = 0;
        } else {
          const int32_t x = ClampToInt(a.re);
          const int32_t y = ClampToInt(b.re);
          SetReal(a, op->opcode == kOpAmpersand ? (x & y) : op->opcode == kOpCaret ? (x ^ y) : (x | y));
        }
        --top;
        continue;
      }

      // Functions of several arguments.
      case kOpMin:
        SetReal(a, std::min(a.re, b.re));
        --top;
        continue;
      case kOpMax:
        SetReal(a, std::max(a.re, b.re));
        --top;
        continue;
      case kOpIf: {
        ExprStackEntry& c = s[top - 2];
        c = c.re != 0 ? a : b;
        top -= 2;
        continue;
      }
      case kOpLimit: {
        ExprStackEntry& x = s[top - 2];
        double low = a.re;
        double high = b.re;
        if (low > high) std::swap(low, high);
        SetReal(x, std::clamp(x.re, low, high));
        top -= 2;
        continue;
      }
      case kOpTable:
      case kOpRadix: {
        // The compiler appended the number of arguments.
        const int args = static_cast<int>(b.re);
        if (args < 1 || args >= top) {
          run.context.abortFlag = kExprAbortUnsupportedOp;
          break;
        }
        ExprStackEntry* first = &s[top - args];
        if (op->opcode == kOpTable) {
          SetReal(*first, TableValue(first, args));
        } else {
          double bits = 0;
          for (int k = 0; k < args; ++k) {
            bits = bits * 2 + ((static_cast<int>(first[k].re) & 7) != kDigitalLevelLow ? 1 : 0);
          }
          SetReal(*first, bits);
        }
        top -= args;
        continue;
      }
      case kOpDifa: {
        ExprStackEntry& x = s[top - 2];
        SetReal(x, std::fabs(EntryMagnitude(x) - EntryMagnitude(a)) > b.re ? 1.0 : 0.0);
        top -= 2;
        continue;
      }
      case kOpDifd: {
        ExprStackEntry& x = s[top - 2];
        const int sx = static_cast<int>(x.re);
        const int sy = static_cast<int>(a.re);
        const bool zeroStrengthAgainstZ =
            ((sx & kDigitalStrengthBits) == 0 && (sy & 7) == kDigitalLevelHighImpedance) ||
            ((sy & kDigitalStrengthBits) == 0 && (sx & 7) == kDigitalLevelHighImpedance);
        const bool same = (sx & 7) == (sy & 7) || zeroStrengthAgainstZ;
        SetReal(x, same ? kDigitalZeroState : kDigitalOneState);
        x.digital = 1;
        top -= 2;
        continue;
      }
      case kOpFluxDensity:
      case kOpFieldStrength:
        if (op == run.expr.ops.data() || op[-1].opcode != kOpDevice || !hooks.coreQuantity) {
          AbortWithMessage(run.context, kExprErrorValueMissing, OpcodeName(op->opcode));
          break;
        }
        SetReal(b, hooks.coreQuantity(op[-1].operand.device, op->opcode) / kCoreFieldScale);
        continue;

      default:
        if (IsDspOpcode(op->opcode)) {
          if (kVector && run.vector->replay) {
            // The plot window's DSP engine applies the function to the stored arrays.
            run.vector->dspOpcode = op->opcode;
            run.top = top;
            return;
          }
          // Point by point a DSP function passes its first argument through.
          top -= static_cast<int>(std::max<int64_t>(op->operand.index - 1, 0));
          continue;
        }
        if (op->opcode >= kOpPerformanceFirst && op->opcode <= kOpPerformanceLast) {
          if (!hooks.performance) {
            AbortWithMessage(run.context, kExprErrorFunctionMissing, OpcodeName(op->opcode));
            break;
          }
          const int function = op->opcode - kOpPerformanceFirst;
          top = RunHook(run, top, *op, [&](ExprEvalFrame& f) { hooks.performance(f, function); });
          break;
        }
        if (IsHookedFunction(op->opcode)) {
          if (!hooks.function) {
            AbortWithMessage(run.context, kExprErrorFunctionMissing, OpcodeName(op->opcode));
            break;
          }
          top = RunHook(run, top, *op, hooks.function);
          break;
        }
        run.context.abortFlag = kExprAbortUnsupportedOp;
        break;
    }
    if (run.context.abortFlag != 0) break;
  }
  run.top = top;
}

}  // namespace

void SetExprEvaluatorHooks(const ExprEvaluatorHooks& hooks) { installedHooks = hooks; }

const ExprEvaluatorHooks& CurrentExprEvaluatorHooks() { return installedHooks; }

void FreeValueStack() {
  valueStackBlock.reset();
  valueStack = nullptr;
  stackTop = 0;
}

namespace {

// The value stack and the SERIES index as before any evaluation; the installed hooks stay.
const ProgramStateJoin kEvaluatorJoin([] {
  FreeValueStack();
  nestingDepth = 0;
  ThreadExprContext().seriesIndex = 0;
});

}  // namespace

int EvaluateExpression(CRPNHeader& expr, Complex* result, ExprVectorContext* vector) {
  // The expression reads the values of the context it was compiled in; the functions it calls
  // find that context active. One that names no context (never compiled, or its ops made by
  // hand: a plot's direct reads, a test's) addresses no context's values, so it runs in the one
  // its caller works in, and its fault state is that one's.
  ExprContext& context = expr.context != nullptr ? *expr.context : ThreadActiveExprContext();
  const ScopedExprContext in_context(context);
  ++nestingDepth;
  if (!valueStack) {
    valueStackBlock.reset(new (std::nothrow) ExprStackEntry[kValueStackSize + kStackGuardEntries]());
    if (!valueStackBlock) {
      --nestingDepth;
      return kErrorOutOfMemory;
    }
    valueStack = valueStackBlock.get() + kStackGuardEntries;
  }
  context.abortFlag = 0;
  const bool vectorMode = (expr.featureFlags & kExprFlagDsp) && result && vector;

  // An expression without ops (never compiled, or freed) is 0.
  if (expr.ops.empty()) {
    if (result) *result = Complex{0, 0};
    --nestingDepth;
    return kOk;
  }
  // A single node voltage or variable reads its double without touching the stack.
  if (expr.ops.size() == 1 && !vectorMode && result) {
    const ExprOp& op = expr.ops[0];
    if (op.opcode == kOpValue) {
      *result = Complex{*op.operand.address, 0};
      --nestingDepth;
      return kOk;
    }
    if (op.opcode == kOpDigitalNode) {
      *result = Complex{static_cast<double>(*op.operand.digitalState), 0};
      --nestingDepth;
      return kOk;
    }
  }

  // Only faults of this evaluation count: flags left by earlier computations are cleared (a pass
  // that reads the status once for all its expressions cleared it before the first).
  if (nestingDepth == 1 && !FloatingPointStatusDeferred()) ClearStaleFaults();

  int pointIndex = 0;
  if (vectorMode) {
    if (context.values.runningAnalysisKind == 0 && context.values.atFirstTimePoint &&
        !context.values.repeatingFirstPoint) {
      vector->recordedPointCount = 1;
    }
    pointIndex = vector->replay ? vector->replayPointIndex : vector->recordedPointCount;
    const int grown = vector->EnsureComplexBlocks(pointIndex);
    if (grown != kOk) context.abortFlag = grown;
    vector->pushCount = 0;
    vector->dspOpcode = 0;
    vector->lastIndex = 0;
  }

  // An outermost evaluation starts at the bottom; a nested one stacks above its caller.
  const int saved = stackTop;
  EvalRun run{expr, context, valueStack, nestingDepth == 1 ? 0 : stackTop, vector, pointIndex};
  if (context.abortFlag == 0) {
    if (vectorMode) {
      RunOps<true>(run);
    } else {
      RunOps<false>(run);
    }
  }
  ExprStackEntry* const s = valueStack;
  int top = run.top;

  const bool aborted = context.abortFlag != 0;
  if (aborted) {
    std::feclearexcept(FE_ALL_EXCEPT);
    top = saved + 1;
    s[top].re = 1;
    s[top].im = 0;
  }
  if (result) *result = Complex{s[top].re, s[top].im};
  if (vectorMode && !aborted) {
    if (!vector->replay) {
      *result = Complex{0, 0};
      if (!(context.values.atFirstTimePoint && context.values.repeatingFirstPoint)) ++vector->recordedPointCount;
    } else {
      for (int k = 1; k <= top && k < static_cast<int>(vector->arrays.size()); ++k) {
        vector->At(k, pointIndex) = Complex{s[k].re, s[k].im};
      }
      vector->lastIndex = top - 1;
    }
  }
  --nestingDepth;
  stackTop = saved;
  // Inside a pass that reads the floating-point status once for all its expressions, an evaluation
  // that set no abort has nothing to report: the check's own work is skipped.
  if (context.abortFlag == 0 && FloatingPointStatusDeferred()) return kOk;
  return CheckMathError(context);
}

int UpdateExpressionHistory(CRPNHeader& expr, int mode) {
  expr.restartHistory = 1;
  expr.evaluationMode = mode;
  const int result = EvaluateExpression(expr, nullptr, nullptr);
  expr.restartHistory = 0;
  expr.evaluationMode = 0;
  return result;
}

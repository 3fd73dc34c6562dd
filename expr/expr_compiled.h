// A compiled expression: its ops in postfix evaluation order, its sub-expressions (SERIES bodies
// and performance-function arguments) and the summary words that callers test without walking
// the ops. Records that own an expression hold a CRPNHeader by value; the compiler fills it and
// the evaluator runs it.
#pragma once

#include <cstdint>
#include <vector>

// The 16 bytes of operand data an op carries: a complex constant (re, im), or an address of
// the simulator data it reads, or an index, in the first word.
struct ExprOperand {
  union {
    double re;
    const double* address;        // ops 4, 5, 6: the bound double or complex value
    const uint16_t* digitalState; // op 3: a digital node's state
    const void* device;           // op 9: a magnetic core
    int64_t index;                // ops 1, 2, 132, 133, 134, 517, 553: state, node or number
  };
  double im;

  ExprOperand() : re(0.0), im(0.0) {}
  static ExprOperand Value(double re, double im = 0.0) {
    ExprOperand o;
    o.re = re;
    o.im = im;
    return o;
  }
  static ExprOperand Address(const double* address) {
    ExprOperand o;
    o.address = address;
    return o;
  }
  static ExprOperand Index(int64_t index) {
    ExprOperand o;
    o.index = index;
    return o;
  }
};

struct ExprOp {
  int16_t opcode = 0;
  uint16_t pushesValue = 0;  // 1 when the op pushes a value
  ExprOperand operand;
};

struct ExprContext;

struct CRPNHeader {
  std::vector<ExprOp> ops;                  // evaluation order
  std::vector<CRPNHeader> subExpressions;   // owned
  int unitClass = 0;             // unit class of the result; 0xFFFF when a unitless function took part
  uint32_t featureFlags = 0;     // OR of the quantity flags of every symbol used
  uint32_t contextClasses = 0;   // classes met at the top level (mixing check)
  int historyDepth = 0;          // deepest nesting of PH, GD, SUM, DEL, RMS, AVG
  int storedPointIndex = 0;      // the point at which op 516 reads stored waveforms
  int evaluationMode = 0;        // set by the caller around an evaluation
  int restartHistory = 0;        // set by the caller: history functions commit or reset now
  // The expression context it was compiled in, whose values its variables address; null for an
  // expression never compiled (evaluated in the current context). The context outlives the
  // expression (ExprParse::context).
  ExprContext* context = nullptr;
};

// Empties the expression and zeroes every field.
void InitCompiledExpr(CRPNHeader& expr);

// Frees the ops and the sub-expressions; the expression stays initialised and reusable, so
// freeing twice is harmless.
void FreeCompiledExpr(CRPNHeader& expr);

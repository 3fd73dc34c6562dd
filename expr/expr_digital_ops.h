// The compact copy of a compiled expression that the digital engine runs: 16-byte ops holding
// an opcode, an operand word and a double, and the conversion of delay values into time ticks.
#pragma once

#include <cstdint>
#include <vector>

#include "expr/expr_compiled.h"

struct DigitalExprOp {
  int16_t opcode = 0;
  int32_t word = 0;     // a state code, a local-name index, an integer constant or ticks
  double value = 0.0;   // a delay or a constant kept as a double
};
static_assert(sizeof(DigitalExprOp) == 16);

// Constants are kept as doubles in this mode; otherwise truncated to an integer in the word.
constexpr int kDigitalOpsKeepDoubles = 128;

// The digital engine's settings that delay conversion uses: the factors that derive a missing
// minimum or maximum delay from the typical one, and the length of one tick in seconds.
struct DigitalDelayScale {
  double minimumFactor = 1.0;
  double maximumFactor = 1.0;
  double timeUnit = 1.0;
};

// Converts each op of the expression into the array; returns 0 or 15002.
int ExprToDigitalOps(std::vector<DigitalExprOp>& out, const CRPNHeader& expr, int mode);

// Before a digital run: completes each group of three consecutive delay ops (minimum, typical,
// maximum) with DefaultDelayTriplet and stores their ticks in the word; each constant op is
// divided by the time unit and truncated to ticks.
void ConvertExprDelaysToTicks(std::vector<DigitalExprOp>& ops, const DigitalDelayScale& scale);

// A negative value is one not given. Missing values are derived from the given ones through the
// default factors; each result (negatives as 0) is divided by the time unit and truncated.
void DefaultDelayTriplet(int& minTicks, int& typTicks, int& maxTicks, double min, double typ,
                         double max, const DigitalDelayScale& scale);

// A negative minimum is 0; a negative maximum takes the typical value when that is positive,
// else the minimum; a negative typical value is the mean of the other two; each is divided by
// the time unit and truncated.
void DelayTripletToSteps(int& minTicks, int& typTicks, int& maxTicks, double min, double typ,
                         double max, const DigitalDelayScale& scale);

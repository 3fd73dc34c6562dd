// Running the digital primitives' expressions from their compact op arrays (DigitalExprOp):
// the logic expressions of LOGICEXP primitives over the level codes, and the conditions and
// delays of PINDLY primitives (CASE, DELAY, the TRN_xy transition tests and the CHANGED
// tests). Both run on every evaluation of a primitive, so neither allocates.
#pragma once

#include <cstdint>
#include <span>

#include "expr/expr_digital_ops.h"

// Kinds of a pin's change.
constexpr int kPinChangeRising = 1;
constexpr int kPinChangeFalling = 2;
constexpr int kPinChangeNone = 4;

// What the digital engine keeps of each pin's changes, in ticks.
struct PinChangeRecord {
  int64_t lastChangeTime = 0;
  int lastChangeKind = kPinChangeNone;
  int64_t currentTime = 0;
  int pendingKind = kPinChangeNone;  // the change being evaluated now
};

// Minimum, typical and maximum delay, in ticks.
struct DelayTriplet {
  int32_t minimum = 0;
  int32_t typical = 0;
  int32_t maximum = 0;
};

// The primitive kind whose states without strength count as high impedance in conditions.
constexpr int kPrimitiveKindZeroStrengthIsZ = 7;

// The primitive as its expressions see it: its kind, the present level code of each pin or
// local (by the index ops 132 and 133 carry) and each pin's change record.
struct DigitalPrimitiveState {
  int kind = 0;
  std::span<const uint8_t> pinLevels;
  std::span<const PinChangeRecord> pinChanges;
};

// Runs a logic expression: literals and pins push level codes, "~" takes the NOT table, "&",
// "^" and "|" the AND, XOR and OR tables; other ops are skipped. Returns the level code on top
// (0 for an empty array). A pin index the primitive does not have reads as unknown (X).
int EvalLogicOps(const DigitalPrimitiveState& primitive, std::span<const DigitalExprOp> ops);

// Runs a pin-delay condition for a change from `old_state` to `new_state`. `result` gets the
// value on top at the end ('1' for a condition without ops); a DELAY, a true CASE branch or the
// CASE default copy their delays to `delays` (when given), and a CASE branch or default ends the
// run. Returns 0, or 15055 for an op a condition cannot hold.
int EvalDigitalConditionAt(const DigitalPrimitiveState& primitive, std::span<const DigitalExprOp> condition,
                           uint16_t new_state, uint16_t old_state, DelayTriplet* delays, int& result);

// EvalDigitalConditionAt with both states unknown and no delays.
int EvalDigitalCondition(const DigitalPrimitiveState& primitive, std::span<const DigitalExprOp> condition,
                         int& result);

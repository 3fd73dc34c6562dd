#include "expr/digital_expr.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/error_codes.h"
#include "expr/expr_logic_tables.h"
#include "expr/expr_opcodes.h"

namespace {

DigitalExprOp Op(int opcode, int32_t word = 0) {
  DigitalExprOp op;
  op.opcode = static_cast<int16_t>(opcode);
  op.word = word;
  return op;
}

DigitalExprOp Pin(int index) { return Op(kOpLocalName, index); }
DigitalExprOp LevelDigitalExpr(int code) { return Op(kOpDigitalLiteral, code); }
DigitalExprOp Delay(int ticks) { return Op(kOpDelayConstant, ticks); }
DigitalExprOp Number(int value) { return Op(kOpDigitalConstant, value); }

// TRN_xy with the letters L 1, H 2, Z 4, $ 8 of the old and the new level.
DigitalExprOp Transition(int from, int to) { return Op(kOpTransitionFirst + 16 * from + to); }
constexpr int L = 1, H = 2, Z = 4, ANY = 8;

constexpr uint16_t kStrong = kDigitalStrengthBits;
constexpr uint16_t S0 = kStrong | 0, S1 = kStrong | 3, SX = kStrong | 4, SZ = kStrong | 5;

TEST(DigitalExprTest, LogicExpressionsRunOverTheLevelTables) {
  const uint8_t levels[] = {4 /* X */, 0, 3, 1 /* R */};
  const DigitalPrimitiveState primitive{0, levels, {}};
  struct Case {
    std::vector<DigitalExprOp> ops;
    int level;
  };
  const Case cases[] = {
      {{Pin(0), Pin(1), Op(kOpAmpersand)}, 0},                    // X & 0
      {{Pin(0), Pin(2), Op(kOpBar)}, 3},                          // X | 1
      {{Pin(0), Pin(2), Op(kOpAmpersand)}, 4},                    // X & 1
      {{Pin(3), Pin(2), Op(kOpAmpersand)}, 1},                    // R & 1
      {{Pin(3), Op(kOpTilde)}, 2},                                // ~R
      {{Pin(2), LevelDigitalExpr(3), Op(kOpCaret)}, 0},                      // 1 ^ '1'
      {{Pin(1), Pin(2), Op(kOpBar), Op(kOpTilde), Pin(3), Op(kOpAmpersand)}, 0},  // ~(0 | 1) & R
      {{Pin(9), LevelDigitalExpr(0), Op(kOpBar)}, 4},                        // an unknown pin reads as X
      {{Pin(1), Op(kOpAdd)}, 0},                                  // other ops are skipped
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(EvalLogicOps(primitive, c.ops), c.level) << c.ops.size();
}

TEST(DigitalExprTest, TransitionsReadAnXBesideADefinedLevelAsTheOpposite) {
  const DigitalPrimitiveState primitive{0, {}, {}};
  struct Case {
    DigitalExprOp test;
    uint16_t old_state;
    uint16_t new_state;
    int result;
  };
  const Case cases[] = {
      {Transition(L, H), S0, S1, 1},
      {Transition(L, H), S0, SX, 1},
      {Transition(H, L), SX, S0, 1},
      {Transition(L, H), SX, S0, 0},
      {Transition(L, H), S1, S0, 0},
      {Transition(L, ANY), S0, SZ, 1},
      {Transition(ANY, L), S1, S0, 1},
      {Transition(ANY, L), S0, S1, 0},
      {Transition(H, Z), S1, SZ, 1},
      {Transition(L, H), kStrong | 2, kStrong | 1, 1},  // falling counts as low, rising as high
      {Transition(H, Z), S1, 3, 0},                     // no strength: still the level 1 here
  };
  for (const Case& c : cases) {
    int result = -1;
    const DigitalExprOp ops[] = {c.test};
    EXPECT_EQ(EvalDigitalConditionAt(primitive, ops, c.new_state, c.old_state, nullptr, result), kOk);
    EXPECT_EQ(result, c.result) << c.test.opcode << " " << c.old_state << " -> " << c.new_state;
  }
  // Primitives of kind 7 take a state without strength as high impedance.
  const DigitalPrimitiveState kind7{kPrimitiveKindZeroStrengthIsZ, {}, {}};
  const DigitalExprOp to_z[] = {Transition(H, Z)};
  int result = -1;
  EvalDigitalConditionAt(kind7, to_z, 3, S1, nullptr, result);
  EXPECT_EQ(result, 1);
}

TEST(DigitalExprTest, CaseGivesTheFirstTrueBranchsDelaysElseTheDefault) {
  // CASE(c1, DELAY(1,2,3), c2, DELAY(4,5,6), DELAY(7,8,9))
  struct Case {
    int c1;
    int c2;
    DelayTriplet delays;
  };
  for (const Case c : {Case{1, 0, {1, 2, 3}}, Case{1, 1, {1, 2, 3}}, Case{0, 1, {4, 5, 6}},
                       Case{0, 0, {7, 8, 9}}}) {
    const DigitalExprOp ops[] = {Number(c.c1), Delay(1), Delay(2), Delay(3), Op(kOpCaseBranch),
                                 Number(c.c2), Delay(4), Delay(5), Delay(6), Op(kOpCaseBranch),
                                 Delay(7), Delay(8), Delay(9), Op(kOpCaseDefault)};
    DelayTriplet delays;
    int result = 0;
    EXPECT_EQ(EvalDigitalCondition(DigitalPrimitiveState{}, ops, result), kOk);
    EXPECT_EQ(EvalDigitalConditionAt(DigitalPrimitiveState{}, ops, SX, SX, &delays, result), kOk);
    EXPECT_EQ(delays.minimum, c.delays.minimum) << c.c1 << c.c2;
    EXPECT_EQ(delays.typical, c.delays.typical) << c.c1 << c.c2;
    EXPECT_EQ(delays.maximum, c.delays.maximum) << c.c1 << c.c2;
  }
}

TEST(DigitalExprTest, ChangedTestsReadThePinsChangeRecords) {
  const uint8_t levels[] = {3, 0};
  // Pin 0 rose at tick 100 and is changing now (falling); pin 1 has not changed.
  const PinChangeRecord changes[] = {{100, kPinChangeRising, 130, kPinChangeFalling},
                                     {0, kPinChangeNone, 130, kPinChangeNone}};
  const DigitalPrimitiveState primitive{0, levels, changes};
  struct Case {
    int opcode;
    int pin;
    int ticks;
    int result;
  };
  const Case cases[] = {
      {kOpChanged, 0, 0, 1},    {kOpChanged, 1, 0, 0},   {kOpChangedHl, 0, 0, 1},
      {kOpChangedLh, 0, 0, 0},  {kOpChangedLh, 0, 31, 1}, {kOpChangedLh, 0, 30, 0},
      {kOpChangedHl, 0, 50, 0}, {kOpChanged, 1, 500, 0},
  };
  for (const Case& c : cases) {
    const DigitalExprOp ops[] = {Pin(c.pin), Number(c.ticks), Op(c.opcode)};
    int result = -1;
    EXPECT_EQ(EvalDigitalCondition(primitive, ops, result), kOk);
    EXPECT_EQ(result, c.result) << c.opcode << " pin " << c.pin << " ticks " << c.ticks;
  }
}

TEST(DigitalExprTest, ConditionsCompareAndCombineAndRefuseForeignOps) {
  const uint8_t levels[] = {3, 0};
  const DigitalPrimitiveState primitive{0, levels, {}};
  struct Case {
    std::vector<DigitalExprOp> ops;
    int status;
    int result;
  };
  const Case cases[] = {
      {{}, kOk, '1'},
      {{Pin(0), LevelDigitalExpr(3), Op(kOpEqual)}, kOk, 1},
      {{Pin(1), LevelDigitalExpr(3), Op(kOpEqual)}, kOk, 0},
      {{Pin(1), LevelDigitalExpr(3), Op(kOpNotEqual)}, kOk, 1},
      {{Pin(0), Op(kOpDigitalNot), LevelDigitalExpr(0), Op(kOpEqual)}, kOk, 1},
      {{Number(6), Number(3), Op(kOpAmpersand)}, kOk, 2},
      {{Number(6), Number(3), Op(kOpBar), Op(kOpTilde)}, kOk, ~7},
      {{Pin(0), Op(kOpAdd)}, kErrorReported, 0},
  };
  for (const Case& c : cases) {
    int result = 0;
    EXPECT_EQ(EvalDigitalCondition(primitive, c.ops, result), c.status) << c.ops.size();
    if (c.status == kOk) {
      EXPECT_EQ(result, c.result) << c.ops.size();
    }
  }
}

}  // namespace

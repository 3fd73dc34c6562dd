// The digital state code of the event-driven engine and the small fixed tables over it.
//
// A `DigitalState` is a 16-bit code: its level in bits 0-2 (the letters "0RF1XZ?": 0 low,
// 1 rising, 2 falling, 3 high, 4 unknown, 5 and 6 see DigitalStateChar) and its drive strength
// 0 to 63 in bits 3-8 (mask 0x1F8); strength 0 is a floating node, printed "Z". The letters, the
// final level and the AND, OR, XOR and NOT level tables are shared with the digital expressions
// (expr/digital_expr_levels.h, expr/expr_logic_tables.h).
#pragma once

#include <array>
#include <cstdint>

#include "expr/digital_expr_levels.h"
#include "expr/expr_logic_tables.h"

using DigitalState = int16_t;

constexpr DigitalState kStrongZero = 504;     // 0x1F8 | 0
constexpr DigitalState kStrongOne = 507;      // 0x1F8 | 3
constexpr DigitalState kStrongUnknown = 508;  // 0x1F8 | 4
constexpr int kFullStrength = 63;
constexpr int kStrengthMask = 0x1F8;
constexpr int kLevelX = 4;
constexpr int kLevelZ = 5;
constexpr int kLevelQuery = 6;  // printed "?": a kind the evaluator does not know
constexpr uint8_t kNoStateLevel = 255;

constexpr int StateLevel(int state) { return state & 7; }
constexpr int StateStrength(int state) { return (state >> 3) & 63; }
constexpr DigitalState MakeState(int level, int strength) {
  return static_cast<DigitalState>((strength & 63) << 3 | (level & 7));
}
// Whether the level after the transition counts as high or unknown (1, R, X and above).
inline bool FinalLevelNonzero(int state) { return DigitalFinalLevel(static_cast<uint16_t>(state)) != 0; }

// The inverse of each level: 0 and 1 swap, R and F swap, X, 5 and 6 give X, 7 gives 0.
extern const std::array<uint8_t, 8> DigitalInvertLevel;

// The level of a state letter ("0", "R", "F", "1", "X", "?"), or kNoStateLevel.
uint8_t DigitalLevelOfChar(char letter);

// The drive strength 0 to 63 of an output resistance: DIGDRVF (each of the two limits is taken
// as 0.001 when not above it) gives 63, DIGDRVZ gives 0, in between on a logarithmic scale whose
// integer part is taken before the scaling.
int DriveStrengthOfResistance(double resistance, double digdrvf, double digdrvz);

// The next state of a JK flip-flop, indexed [J][K][Q] with 0, 1 or 2 (X) for each; an X input
// gives X unless every 0/1 choice for it agrees.
struct JkNextStateTable {
  uint8_t next[3][3][3];
  constexpr JkNextStateTable();
};
extern const JkNextStateTable kJkNextState;

// The three-valued index (0, 1, 2 = X) of a level for the JK table.
constexpr int JkIndexOfLevel(int level) { return level == 0 ? 0 : level == 3 ? 1 : 2; }

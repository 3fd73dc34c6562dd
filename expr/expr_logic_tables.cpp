/*
 * Constant lookup tables that combine digital levels. The AND, OR and XOR tables are symmetric, so
 * operand order does not matter, and in them Z with a level from 0 to 5 gives X.
 */
#include "expr/expr_logic_tables.h"

namespace {
// Level codes by their letters.
constexpr uint8_t L0 = 0, R = 1, F = 2, L1 = 3, X = 4, Z = 5;
}  // namespace

//                                                   0   R   F   1   X   Z
const uint8_t kDigitalNotTable[kDigitalLevelCount] = {L1, F, R, L0, X, X, 0, 0};

// Among 0, R, F and 1 the lower code wins: R (1) with F (2) gives R. A low operand settles the
// result against X, but not against Z.
const uint8_t DigitalAndTable[kDigitalLevelCount][kDigitalLevelCount] = {
    {L0, L0, L0, L0, L0, X, 0, 0},  // 0
    {L0, R, R, R, X, X, 0, 0},      // R
    {L0, R, F, F, X, X, 0, 0},      // F
    {L0, R, F, L1, X, X, 0, 0},     // 1
    {L0, X, X, X, X, X, 0, 0},      // X
    {X, X, X, X, X, X, 0, 0},       // Z
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// Here the higher code wins, so R with F gives F, and a high operand settles the result against X.
const uint8_t DigitalOrTable[kDigitalLevelCount][kDigitalLevelCount] = {
    {L0, R, F, L1, X, X, 0, 0},     // 0
    {R, R, F, L1, X, X, 0, 0},      // R
    {F, F, F, L1, X, X, 0, 0},      // F
    {L1, L1, L1, L1, L1, X, 0, 0},  // 1
    {X, X, X, L1, X, X, 0, 0},      // X
    {X, X, X, X, X, X, 0, 0},       // Z
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// Neither low nor high settles the result alone, so both give X with X.
const uint8_t DigitalXorTable[kDigitalLevelCount][kDigitalLevelCount] = {
    {L0, F, R, L1, X, X, 0, 0},     // 0
    {F, X, R, R, X, X, 0, 0},       // R
    {R, R, X, F, X, X, 0, 0},       // F
    {L1, R, F, L0, X, X, 0, 0},     // 1
    {X, X, X, X, X, X, 0, 0},       // X
    {X, X, X, X, X, X, 0, 0},       // Z
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

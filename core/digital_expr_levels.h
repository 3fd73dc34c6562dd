// Digital states as logic expressions see them. A state is a 16-bit code: its low three bits
// are the level code, the index of its letter in "0RF1XZ?" (0 low, 1 rising, 2 falling, 3 high,
// 4 unknown, 5 high impedance, 6 not known), and the bits 0x1F8 its strength; a state of zero
// strength is high impedance.
//
// The NOT, AND, OR and XOR tables give the level of a logic operation on two levels (NOT on
// the first). Rising and falling take part as levels of their own, so a gate passes an edge
// on; an X meets a dominating level (0 in AND, 1 in OR) with that level.
#pragma once

#include <array>
#include <cstdint>

constexpr int kLevelLow = 0;
constexpr int kLevelRising = 1;
constexpr int kLevelFalling = 2;
constexpr int kLevelHigh = 3;
constexpr int kLevelUnknown = 4;
constexpr int kLevelHighImpedance = 5;
constexpr int kLevelNotKnown = 6;

constexpr uint16_t kStateLevelMask = 0x7;
constexpr uint16_t kStateStrengthMask = 0x1F8;

// The letters of the level codes.
constexpr const char* kDigitalStateLetters = "0RF1XZ?";

// A table over two level codes (rows: the first operand, columns: the second); codes 6 and 7
// give 0.
using DigitalLevelTable = std::array<std::array<uint8_t, 8>, 8>;

extern const std::array<uint8_t, 8> DigitalNotTable;
extern const DigitalLevelTable DigitalAndTable;
extern const DigitalLevelTable DigitalOrTable;
extern const DigitalLevelTable DigitalXorTable;

// The level code of a state.
constexpr int DigitalLevel(uint16_t state) { return state & kStateLevelMask; }

// The letter of a state: Z when its strength is zero, else the letter of its level ('?' for a
// level code without a letter).
char DigitalStateChar(uint16_t state);

// The index of a letter in "0RF1XZ?" after upper-casing, or -1.
int DigitalStateIndex(char letter);

// The final level of a state: low (0), high (3), unknown (4) or high impedance (5); rising
// counts as high, falling as low, a level without a letter as unknown.
int DigitalFinalLevel(uint16_t state);

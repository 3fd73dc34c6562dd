// The letters and final levels of digital states. A state is a 16-bit code: its low three bits
// are the level code, the index of its letter in "0RF1XZ?" (0 low, 1 rising, 2 falling, 3 high,
// 4 unknown, 5 high impedance, 6 not known), and the bits 0x1F8 its strength. The level tables
// of logic operations are in core/expr_logic_tables.h.
#pragma once

#include <cstdint>

constexpr int kDigitalLevelRising = 1;
constexpr int kDigitalLevelFalling = 2;
constexpr int kDigitalLevelNotKnown = 6;

// The letters of the level codes.
constexpr const char* kDigitalStateLetters = "0RF1XZ?";

// The letter of a state: Z when its strength is zero, else the letter of its level ('?' for a
// level code without a letter).
char DigitalStateChar(uint16_t state);

// The index of a letter in "0RF1XZ?" after upper-casing, or -1.
int DigitalStateIndex(char letter);

// The final level of a state's level code: low (0), high (3), unknown (4) or high impedance
// (5); rising counts as high, falling as low, a level without a letter as unknown.
int DigitalFinalLevel(uint16_t state);

#include "core/digital_expr_levels.h"

#include <string_view>

#include "core/char_class.h"

namespace {

constexpr int LetterLevel(char letter) {
  return static_cast<int>(std::string_view(kDigitalStateLetters).find(letter));
}

// A row of level codes from up to six letters (one per operand 0 R F 1 X Z); the entries of
// codes 6 and 7 stay 0.
constexpr std::array<uint8_t, 8> LevelRow(std::string_view letters) {
  std::array<uint8_t, 8> row{};
  for (size_t column = 0; column < letters.size(); ++column) {
    row[column] = static_cast<uint8_t>(LetterLevel(letters[column]));
  }
  return row;
}

// A table of six rows (first operand 0 R F 1 X Z); the rows of codes 6 and 7 stay 0.
constexpr DigitalLevelTable LevelTable(const std::array<std::string_view, 6>& rows) {
  DigitalLevelTable table{};
  for (size_t row = 0; row < rows.size(); ++row) table[row] = LevelRow(rows[row]);
  return table;
}

}  // namespace

// The NOT of each operand 0 R F 1 X Z.
constinit const std::array<uint8_t, 8> DigitalNotTable = LevelRow("1FR0XX");

constinit const DigitalLevelTable DigitalAndTable = LevelTable({
    "00000X",  // 0
    "0RRRXX",  // R
    "0RFFXX",  // F
    "0RF1XX",  // 1
    "0XXXXX",  // X
    "XXXXXX",  // Z
});

constinit const DigitalLevelTable DigitalOrTable = LevelTable({
    "0RF1XX",  // 0
    "RRF1XX",  // R
    "FFF1XX",  // F
    "11111X",  // 1
    "XXX1XX",  // X
    "XXXXXX",  // Z
});

constinit const DigitalLevelTable DigitalXorTable = LevelTable({
    "0FR1XX",  // 0
    "FXRRXX",  // R
    "RRXFXX",  // F
    "1RF0XX",  // 1
    "XXXXXX",  // X
    "XXXXXX",  // Z
});

char DigitalStateChar(uint16_t state) {
  if ((state & kStateStrengthMask) == 0) return kDigitalStateLetters[kLevelHighImpedance];
  const int level = DigitalLevel(state);
  return level <= kLevelNotKnown ? kDigitalStateLetters[level] : kDigitalStateLetters[kLevelNotKnown];
}

int DigitalStateIndex(char letter) {
  const char upper = ToUpperChar(letter);
  if (upper == '\0') return -1;
  const size_t index = std::string_view(kDigitalStateLetters).find(upper);
  return index == std::string_view::npos ? -1 : static_cast<int>(index);
}

int DigitalFinalLevel(uint16_t state) {
  switch (DigitalLevel(state)) {
    case kLevelLow:
    case kLevelFalling:
      return kLevelLow;
    case kLevelRising:
    case kLevelHigh:
      return kLevelHigh;
    case kLevelHighImpedance:
      return kLevelHighImpedance;
    default:
      return kLevelUnknown;
  }
}

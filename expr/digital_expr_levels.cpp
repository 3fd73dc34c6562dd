/*
 * Translates digital state codes into letters and steady levels, and letters back into level
 * indexes, through three independent lookups.
 */
#include "expr/digital_expr_levels.h"

#include <string_view>

#include "core/char_class.h"
#include "expr/expr_logic_tables.h"

char DigitalStateChar(uint16_t state) {
  if ((state & kDigitalStrengthBits) == 0) return kDigitalStateLetters[kDigitalLevelHighImpedance];
  // Three bits can also hold 7, which has no letter, so it is clamped to 6 and reads '?'.
  const int level = state & 7;
  return kDigitalStateLetters[level <= kDigitalLevelNotKnown ? level : kDigitalLevelNotKnown];
}

int DigitalStateIndex(char letter) {
  const char upper = ToUpperChar(letter);
  if (upper == '\0') return -1;
  const size_t index = std::string_view(kDigitalStateLetters).find(upper);
  return index == std::string_view::npos ? -1 : static_cast<int>(index);
}

int DigitalFinalLevel(uint16_t state) {
  // Strength plays no part here.
  switch (state & 7) {
    case kDigitalLevelLow:
    case kDigitalLevelFalling:
      return kDigitalLevelLow;
    case kDigitalLevelRising:
    case kDigitalLevelHigh:
      return kDigitalLevelHigh;
    case kDigitalLevelHighImpedance:
      return kDigitalLevelHighImpedance;
    default:
      return kDigitalLevelUnknown;
  }
}

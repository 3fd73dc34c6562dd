/*
 * Translates line pattern names to codes and back through one table, where a code is the row plus
 * one, so new names belong at the end to keep existing codes.
 */
#include "core/line_pattern.h"

#include <array>

#include "core/case_compare.h"

namespace {

// Row k names pattern code k + 1.
constexpr std::array<const char*, 4> kLinePatternNames = {
    "Dash",
    "Dot",
    "DashDot",
    "DashDotDot",
};

}  // namespace

int ParseLinePattern(int32_t& code, std::string_view text) {
  for (size_t i = 0; i < kLinePatternNames.size(); ++i) {
    if (EqualsNoCase(text, kLinePatternNames[i])) {
      code = static_cast<int32_t>(i + 1);
      return 1;
    }
  }
  return 0;
}

int ParseLinePatternChar(uint8_t& code, std::string_view text) {
  // The wide copy lets both parsers share one lookup; the byte is written only after a match.
  int32_t wide = code;
  if (!ParseLinePattern(wide, text)) return 0;
  code = static_cast<uint8_t>(wide);
  return 1;
}

const char* LinePatternName(int32_t code) {
  if (code < 1 || code > static_cast<int32_t>(kLinePatternNames.size())) return nullptr;
  return kLinePatternNames[static_cast<size_t>(code - 1)];
}

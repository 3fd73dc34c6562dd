/*
 * Keeps a number format code as text together with the digits and letter read from it, and formats
 * values by it. SetFormatCode cuts the text and passes it to NormalizeFormatCode, which must run
 * after a change to the text for digits and letter to match. To show several values alike, call
 * FormatSuffixParts once for one of them, then FormatWithCode with use_suffix for each.
 */
#include "core/format_code.h"

#include <cmath>

#include "core/decimal_text.h"
#include "core/number_format.h"
#include "core/text_edit.h"

namespace {

constexpr int kMaxFormatDigits = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An E anywhere wins over a G, even one that stands before it: NormalizeFormatCode turns "3G2E"
// into "3E".
size_t FindLetter(const std::string& code) {
  size_t letter = code.find_first_of("Ee");
  return letter != std::string::npos ? letter : code.find_first_of("Gg");
}

size_t LeadingDigits(const std::string& code) {
  size_t count = 0;
  while (count < code.size() && IsDigit(code[count])) ++count;
  return count;
}

// The number of the leading digits; a long run counts as more than the largest digit count.
int LeadingNumber(const std::string& code) {
  size_t count = LeadingDigits(code);
  if (count > 4) return kMaxFormatDigits + 1;
  return count == 0 ? 0 : DecimalInt32(code.substr(0, count));
}

}  // namespace

bool NormalizeFormatCode(FormatCode& format) {
  std::string& code = format.code;
  Trim(code);
  bool changed = false;
  size_t letter_at = FindLetter(code);
  if (letter_at != std::string::npos) {
    char letter = code[letter_at];
    if (letter_at + 1 < code.size()) changed = true;
    // Without a digit in front the count is 3: "E5" becomes "3E".
    if (code.empty() || !IsDigit(code.front())) {
      code = std::string("3") + letter;
      changed = true;
    } else {
      size_t digits = LeadingDigits(code);
      if (digits != letter_at) changed = true;
      int number = LeadingNumber(code);
      code.resize(digits);
      if (number > kMaxFormatDigits) {
        code = "16";
        changed = true;
      }
      code += letter;
    }
  } else {
    // Four or more characters without a letter count as too large, whatever they say: "0005"
    // becomes "16", while "20" gets there by its number.
    if (code.size() > 3 || LeadingNumber(code) > kMaxFormatDigits) {
      code = "16";
      changed = true;
    } else {
      size_t digits = LeadingDigits(code);
      if (digits != code.size()) changed = true;
      code.resize(digits);
      if (code.empty()) code = "3";
    }
  }
  format.digits = static_cast<int16_t>(LeadingNumber(code));
  format.letter = 0;
  if (code.find_first_of("Ee") != std::string::npos) format.letter = 'E';
  if (code.find_first_of("Gg") != std::string::npos) format.letter = 'G';
  return changed;
}

bool SetFormatCode(FormatCode& format, std::string_view text) {
  format.code = std::string(text.substr(0, kMaxFormatCodeLength));
  return NormalizeFormatCode(format);
}

void FormatSuffixParts(FormatCode& format, double value) {
  double scale = 1.0;
  const char* suffix = ChooseEngineeringSuffix(value, &scale, kFormatLowerSuffix);
  const double magnitude = std::fabs(value);
  // Zero is left out of the test, as it would otherwise count as below 1e-15.
  format.outOfRange = (value != 0.0 && (magnitude < 1e-15 || magnitude > 1e15)) ? 1 : 0;
  if (format.code.find_first_of("Ee") != std::string::npos) {
    format.scale = 1.0;
    format.suffix = 0;
  } else {
    format.suffix = (suffix == nullptr || suffix[0] == ' ') ? 0 : suffix[0];
    format.scale = scale;
  }
}

std::string FormatWithCode(const FormatCode& format, double value, bool use_suffix) {
  constexpr int kFlags = kFormatLowerSuffix | kFormatFixedDecimals | kFormatTrimExponent;
  std::string text;
  // Tested before use_suffix, so the mark set for one value holds for later ones until
  // FormatSuffixParts runs again.
  if (format.outOfRange) {
    text = FormatNumber(value, format.digits, 'E', kFlags);
  } else if (use_suffix) {
    // FormatNumber must add no suffix of its own, as the shared one follows.
    text = FormatNumber(value * format.scale, format.digits, format.letter, kFlags | kFormatNoSuffix);
    if (format.suffix != 0) text += format.suffix;
  } else {
    text = FormatNumber(value, format.digits, format.letter, kFlags);
  }
  Trim(text);
  return text;
}

#include "core/number_parse.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/char_class.h"
#include "core/decimal_text.h"
#include "core/number_format.h"
#include "core/program_state.h"

thread_local int32_t ParseErrorFlag = 0;
thread_local int32_t ParseCycleFlag = 0;

namespace {

const ProgramStateJoin kParseFlagsJoin([] {
  ParseErrorFlag = 0;
  ParseCycleFlag = 0;
});

}  // namespace

namespace {

// Exponents above this are refused rather than read as infinity or zero.
constexpr int kLargestExponent = 300;

bool IsDigitNumberParse(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassDigit); }

bool IsLetterOrUnderscore(char c) {
  return c == '_' || HasCharClass(static_cast<unsigned char>(c), kClassUpper | kClassLower);
}

// The multiplier of the suffix at the start of the rest of the text: MEG in any case, else the
// first character, upper-cased, among the first characters of the upper suffix set in table
// order, so M is milli and a space is the unity row. The suffix is only looked at here; the
// caller skips it with the unit letters.
double SuffixFactor(std::string_view rest) {
  if (rest.empty()) return 1;
  if (rest.size() >= 3 && ToUpperChar(rest[0]) == 'M' && ToUpperChar(rest[1]) == 'E' && ToUpperChar(rest[2]) == 'G')
    return 1e6;
  const char first = ToUpperChar(rest[0]);
  for (const EngineeringSuffix& row : kEngineeringSuffixTable)
    if (row.upper[0] == first) return row.factor;
  return 1;
}

double ParseFailed() {
  ParseErrorFlag = 1;
  return 0;
}

}  // namespace

double ParseNumber(std::string_view text) {
  ParseErrorFlag = 0;
  ParseCycleFlag = 0;
  const size_t end = text.size();
  size_t pos = 0;
  while (pos < end && text[pos] == ' ') ++pos;
  const size_t start = pos;

  // Mantissa: a sign, then digits with at most one point among or before them.
  if (pos < end && (text[pos] == '+' || text[pos] == '-')) ++pos;
  int mantissa_digits = 0;
  while (pos < end && IsDigitNumberParse(text[pos])) ++pos, ++mantissa_digits;
  if (pos < end && text[pos] == '.') {
    ++pos;
    while (pos < end && IsDigitNumberParse(text[pos])) ++pos, ++mantissa_digits;
  }
  // A sign or a point alone is no number: "-PI" must reach the expression fallback, not read 0.
  if (mantissa_digits == 0) return ParseFailed();

  // Exponent: the letter, a sign and at least one digit; without a digit the letter is left
  // to the suffix and unit scan.
  if (pos < end && (text[pos] == 'E' || text[pos] == 'e')) {
    size_t scan = pos + 1;
    if (scan < end && (text[scan] == '+' || text[scan] == '-')) ++scan;
    int exponent = 0;
    int exponent_digits = 0;
    while (scan < end && IsDigitNumberParse(text[scan])) {
      if (exponent <= kLargestExponent) exponent = exponent * 10 + (text[scan] - '0');
      ++scan;
      ++exponent_digits;
    }
    if (exponent_digits > 0) {
      if (exponent > kLargestExponent) return ParseFailed();
      pos = scan;
    }
  }

  // Numbers in fields and files always use a point, whatever locale the user runs under.
  const double value = DecimalDouble(text.substr(start, pos - start));
  // A long mantissa can still overflow below the exponent limit; infinity is no value to use.
  if (std::isinf(value)) return ParseFailed();

  const std::string_view rest = text.substr(pos);
  const double factor = SuffixFactor(rest);
  if (!rest.empty() && ToUpperChar(rest[0]) == 'C') ParseCycleFlag = 1;

  // Suffix and unit letters (MEG, OHM, HZ, V...), then spaces; anything else is not a number.
  while (pos < end && IsLetterOrUnderscore(text[pos])) ++pos;
  while (pos < end && text[pos] == ' ') ++pos;
  if (pos < end) ParseErrorFlag = 1;
  // The suffix can carry a value that was finite past the largest double ("1E300T").
  const double scaled = value * factor;
  if (std::isinf(scaled)) return ParseFailed();
  return scaled;
}

int32_t ParseInt(std::string_view text) { return ClampToInt(ParseNumber(text)); }

int32_t ClampToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value > 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value < -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

uint32_t ClampToUnsigned(double value) {
  if (std::isnan(value) || value < 0) return 0;
  if (value > 4294967295.0) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(value);
}

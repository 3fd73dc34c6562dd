#include "core/number_format.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "core/char_class.h"

const std::array<EngineeringSuffix, kEngineeringSuffixCount> kEngineeringSuffixTable = {{
    {1e-15, "F", "f"},
    {1e-12, "P", "p"},
    {1e-9, "N", "n"},
    {1e-6, "U", "u"},
    {1e-3, "M", "m"},
    {1, " ", " "},
    {1e3, "K", "K"},
    {1e6, "MEG", "M"},
    {1e9, "G", "G"},
    {1e12, "T", "T"},
}};

namespace {

// 10^-precision for the precisions 0 to 15: the step that carries a cut text away from zero.
constexpr std::array<double, 16> kCarrySteps = {
    1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
};

// Room for the text of "%.*E" or "%.*G" at a precision up to 32: a sign, the digits, the point
// and a four-character exponent take at most 32 more characters than the precision. Numbers are
// put together in such arrays on the stack, so that a text allocates no more than its result;
// a larger precision gets its room on the heap.
constexpr int kPlainTextPrecisions = 32;
constexpr size_t kPlainTextRoom = kPlainTextPrecisions + 32;

// Writes the text printf gives for "%.*E" (scientific) or "%.*G" (general) in the "C" locale
// into `room` characters at `first`, upper-cased (E, INF and NAN as %E and %G write them), and
// returns its length; 0 when it does not fit. to_chars is specified as printf in that locale, so
// files never get a comma for a point.
size_t PrintfChars(char* first, size_t room, double value, int precision,
                   std::chars_format format) {
  const auto result = std::to_chars(first, first + room, value, format, precision);
  if (result.ec != std::errc()) return 0;
  for (char* c = first; c != result.ptr; ++c) *c = ToUpperChar(*c);
  return static_cast<size_t>(result.ptr - first);
}

// Appends printf's text (see PrintfChars) to `text`.
void AppendPrintfText(std::string& text, double value, int precision, std::chars_format format) {
  if (precision < 0) precision = 6;  // printf takes a negative precision as none given
  const size_t room = static_cast<size_t>(precision) + 32;
  if (precision <= kPlainTextPrecisions) {
    char chars[kPlainTextRoom];
    text.append(chars, PrintfChars(chars, room, value, precision, format));
  } else {
    std::string chars(room, '\0');
    text.append(chars.data(), PrintfChars(chars.data(), room, value, precision, format));
  }
}

// A plain number's text while its decimals are cut and carried: "%.*G" with 6 or 15 digits.
struct PlainText {
  char chars[kPlainTextRoom];
  size_t size = 0;

  std::string_view View() const { return {chars, size}; }
};

void SetGeneralText(PlainText& text, double value, int significant_digits) {
  const size_t room = static_cast<size_t>(significant_digits) + 32;
  text.size = PrintfChars(text.chars, room, value, significant_digits, std::chars_format::general);
}

// Keeps at most `precision` decimals of a plain (exponent-free) number text. A dropped first
// digit of 5 or more carries: 10^-precision, signed as the value, is added to the cut number
// and the sum formatted again, so a half is carried away from zero (999.96 -> 1000.0).
void RoundToDecimals(PlainText& text, int precision, bool negative) {
  if (precision < 0 || precision > 15) return;
  const size_t point = text.View().find('.');
  if (point == std::string_view::npos) return;
  const size_t kept_end = point + 1 + static_cast<size_t>(precision);
  if (text.size <= kept_end) return;
  const char first_dropped = text.chars[kept_end];
  text.size = kept_end;
  if (first_dropped < '5') return;
  double cut = 0;
  std::from_chars(text.chars, text.chars + text.size, cut);
  const double step = negative ? -kCarrySteps[precision] : kCarrySteps[precision];
  SetGeneralText(text, cut + step, 15);
  const size_t new_point = text.View().find('.');
  if (new_point != std::string_view::npos && text.size > new_point + 1 + precision)
    text.size = new_point + 1 + precision;
}

// Pads the number that begins at `start` with zeros to `precision` decimals, adding the point
// when it has none.
void PadDecimals(std::string& text, size_t start, int precision) {
  size_t point = text.find('.', start);
  if (point == std::string::npos) {
    point = text.size();
    text += '.';
  }
  const long long decimals = static_cast<long long>(text.size() - point - 1);
  if (decimals < precision) text.append(static_cast<size_t>(precision - decimals), '0');
}

// Strips the trailing zeros of the decimals of the number that begins at `start`, and the
// point when no decimal is left.
void StripTrailingZeros(std::string& text, size_t start) {
  if (text.find('.', start) == std::string::npos) return;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
}

void AppendEngineeringText(std::string& text, double value, int precision, int flags) {
  double scale = 1;
  const char* suffix = ChooseEngineeringSuffix(value, &scale, flags);
  const double magnitude = std::fabs(value);
  // Beyond the suffixes' reach (or with no suffix asked for) very small and very large values
  // keep their own exponent.
  if (scale == 1 && value != 0 && (magnitude < 1e-15 || magnitude >= 1e15)) {
    AppendPrintfText(text, value, precision, std::chars_format::scientific);
    return;
  }

  const double scaled = value * scale;
  PlainText plain;
  SetGeneralText(plain, scaled, precision == -1 ? 6 : 15);
  if (plain.View().find('E') != std::string_view::npos) {
    // Only the no-suffix form gets here: too small or large for plain digits.
    AppendPrintfText(text, scaled, precision, std::chars_format::scientific);
  } else {
    RoundToDecimals(plain, precision, value < 0);
    const size_t start = text.size();
    text.append(plain.chars, plain.size);
    if (flags & kFormatFixedDecimals)
      PadDecimals(text, start, precision);
    else
      StripTrailingZeros(text, start);
  }
  text += suffix;
}

// Zero's text (either sign) in each mode without printf: "%.*E" writes its digits as zeros and
// the exponent "E+00", "%.*G" a single 0, and the engineering form a 0 (padded with decimals under
// kFormatFixedDecimals) and the unity suffix.
void AppendZeroText(std::string& text, bool negative, int precision, char mode, int flags) {
  if (negative) text += '-';
  text += '0';
  if (mode == 'E' || mode == 'e') {
    if (precision < 0) precision = 6;
    if (precision > 0) {
      text += '.';
      text.append(static_cast<size_t>(precision), '0');
    }
    text += "E+00";
  } else if (mode != 'G' && mode != 'g') {
    if (flags & kFormatFixedDecimals) {
      text += '.';
      if (precision > 0) text.append(static_cast<size_t>(precision), '0');
    }
    double scale = 1;
    text += ChooseEngineeringSuffix(0.0, &scale, flags);
  }
}

// TrimExponent on the text from `start` on.
void TrimExponentFrom(std::string& text, size_t start) {
  const size_t letter = text.find_first_of("eE", start);
  // Only a letter followed by a sign and a digit is an exponent to shorten.
  if (letter == std::string::npos || letter + 2 >= text.size()) return;
  const size_t sign = letter + 1;
  const char first_digit = text[sign + 1];
  if (text[sign] == '+') {
    if (first_digit == '0')
      text.erase(sign, 2);
    else if (HasCharClass(static_cast<unsigned char>(first_digit), kClassDigit))
      text.erase(sign, 1);
  } else if (text[sign] == '-' && first_digit == '0') {
    text.erase(sign + 1, 1);
  }
}

}  // namespace

const char* ChooseEngineeringSuffix(double value, double* scale, int flags) {
  if (flags & kFormatNoSuffix) {
    *scale = 1;
    return "";
  }
  const double magnitude = std::fabs(value);
  int index = kUnitySuffixIndex;
  if (magnitude >= 1e-18 && magnitude < 1e15) {  // false for zero and NaN too
    int power = static_cast<int>(std::floor(std::log10(magnitude)));
    // Lowering a negative power that is not a multiple of 3 by 3 makes the truncating division
    // below a floor division: 0.05 (power -2) belongs with milli, not with the units.
    if (magnitude < 1 && power % 3 != 0) power -= 3;
    index = power / 3 + kUnitySuffixIndex;
    if (index < 0) index = 0;
    if (index >= kEngineeringSuffixCount) index = kEngineeringSuffixCount - 1;
  }
  const EngineeringSuffix& row = kEngineeringSuffixTable[index];
  *scale = 1 / row.factor;
  return (flags & kFormatLowerSuffix) ? row.lower : row.upper;
}

void AppendFormattedNumber(std::string& text, double value, int precision, char mode, int flags) {
  const size_t start = text.size();
  if (flags & kFormatLeadingSpace) text += ' ';
  if (value == 0)
    AppendZeroText(text, std::signbit(value), precision, mode, flags);
  else if (mode == 'E' || mode == 'e')
    AppendPrintfText(text, value, precision, std::chars_format::scientific);
  else if (mode == 'G' || mode == 'g')
    AppendPrintfText(text, value, precision, std::chars_format::general);
  else
    AppendEngineeringText(text, value, precision, flags);
  if (flags & kFormatTrimExponent) TrimExponentFrom(text, start);
}

std::string FormatNumber(double value, int precision, char mode, int flags) {
  std::string text;
  AppendFormattedNumber(text, value, precision, mode, flags);
  return text;
}

void TrimExponent(std::string& text) { TrimExponentFrom(text, 0); }

std::string IntToText(int value) { return std::to_string(value); }

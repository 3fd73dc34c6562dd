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

// The text printf gives for "%.*E" (scientific) or "%.*G" (general) in the "C" locale:
// to_chars is specified as printf in that locale, so files never get a comma for a point.
std::string PrintfText(double value, int precision, std::chars_format format) {
  if (precision < 0) precision = 6;  // printf takes a negative precision as none given
  std::string text(static_cast<size_t>(precision) + 32, '\0');
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
  text.resize(result.ec == std::errc() ? static_cast<size_t>(result.ptr - text.data()) : 0);
  for (char& c : text) c = ToUpperChar(c);  // E, INF and NAN as %E and %G write them
  return text;
}

std::string ScientificText(double value, int precision) {
  return PrintfText(value, precision, std::chars_format::scientific);
}

std::string GeneralText(double value, int significant_digits) {
  return PrintfText(value, significant_digits, std::chars_format::general);
}

// Keeps at most `precision` decimals of a plain (exponent-free) number text. A dropped first
// digit of 5 or more carries: 10^-precision, signed as the value, is added to the cut number
// and the sum formatted again, so a half is carried away from zero (999.96 -> 1000.0).
void RoundToDecimals(std::string& text, int precision, bool negative) {
  if (precision < 0 || precision > 15) return;
  const size_t point = text.find('.');
  if (point == std::string::npos) return;
  const size_t kept_end = point + 1 + static_cast<size_t>(precision);
  if (text.size() <= kept_end) return;
  const char first_dropped = text[kept_end];
  text.resize(kept_end);
  if (first_dropped < '5') return;
  double cut = 0;
  std::from_chars(text.data(), text.data() + text.size(), cut);
  const double step = negative ? -kCarrySteps[precision] : kCarrySteps[precision];
  text = GeneralText(cut + step, 15);
  const size_t new_point = text.find('.');
  if (new_point != std::string::npos && text.size() > new_point + 1 + precision)
    text.resize(new_point + 1 + precision);
}

void PadDecimals(std::string& text, int precision) {
  size_t point = text.find('.');
  if (point == std::string::npos) {
    point = text.size();
    text += '.';
  }
  while (static_cast<long long>(text.size() - point - 1) < precision) text += '0';
}

void StripTrailingZeros(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
}

std::string EngineeringText(double value, int precision, int flags) {
  double scale = 1;
  const char* suffix = ChooseEngineeringSuffix(value, &scale, flags);
  const double magnitude = std::fabs(value);
  // Beyond the suffixes' reach (or with no suffix asked for) very small and very large values
  // keep their own exponent.
  if (scale == 1 && value != 0 && (magnitude < 1e-15 || magnitude >= 1e15)) return ScientificText(value, precision);

  const double scaled = value * scale;
  std::string text = GeneralText(scaled, precision == -1 ? 6 : 15);
  if (text.find('E') != std::string::npos) {
    // Only the no-suffix form gets here: too small or large for plain digits.
    text = ScientificText(scaled, precision);
  } else {
    RoundToDecimals(text, precision, value < 0);
    if (flags & kFormatFixedDecimals)
      PadDecimals(text, precision);
    else
      StripTrailingZeros(text);
  }
  return text + suffix;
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

std::string FormatNumber(double value, int precision, char mode, int flags) {
  std::string text = (flags & kFormatLeadingSpace) ? " " : "";
  if (mode == 'E' || mode == 'e')
    text += ScientificText(value, precision);
  else if (mode == 'G' || mode == 'g')
    text += GeneralText(value, precision);
  else
    text += EngineeringText(value, precision, flags);
  if (flags & kFormatTrimExponent) TrimExponent(text);
  return text;
}

void TrimExponent(std::string& text) {
  const size_t letter = text.find_first_of("eE");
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

std::string IntToText(int value) { return std::to_string(value); }

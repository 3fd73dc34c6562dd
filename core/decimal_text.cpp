#include "core/decimal_text.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <limits>

#include "core/char_class.h"

namespace {

std::string_view SkipLeadingBlanks(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && HasCharClass(static_cast<unsigned char>(text[start]), kClassBlank)) {
    ++start;
  }
  return text.substr(start);
}

}  // namespace

int64_t DecimalInt64(std::string_view text) {
  text = SkipLeadingBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  uint64_t magnitude = 0;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    if (magnitude > limit) {
      magnitude = limit;
      break;
    }
  }
  if (!negative) return static_cast<int64_t>(magnitude);
  return magnitude == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min()
                                          : -static_cast<int64_t>(magnitude);
}

int32_t DecimalInt32(std::string_view text) {
  int64_t value = DecimalInt64(text);
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

double DecimalDouble(std::string_view text) {
  // A plain decimal number (an optional sign, then a digit or a point) is read by from_chars,
  // which rounds as the C library does and needs no terminated copy of the text. Everything else
  // (leading blanks, hexadecimal, infinity, NaN, no number at all) and a value out of range goes
  // to the C library's conversion in the "C" locale: overflow gives infinity, underflow zero.
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  const bool starts_plain =
      !digits.empty() && ((digits[0] >= '0' && digits[0] <= '9') || digits[0] == '.');
  const bool hexadecimal =
      digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  if (starts_plain && !hexadecimal) {
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc()) return negative ? -value : value;
  }
  static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  std::string terminated(text);
  return ::strtod_l(terminated.c_str(), nullptr, c_locale);
}

std::string FormatGeneral(double value, int significant_digits) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::general, significant_digits);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

/*
 * FormatMessageText walks the format once, copying plain characters and passing each "%" to
 * ReadConversion, which splits it into a Conversion. Arguments are consumed left to right: a "*"
 * width, a "*" precision, then the value. The value's kind is checked before PrintfSpec and
 * AppendPrintf hand it to snprintf, or AppendText pads it. A conversion that fails a check is
 * copied as written.
 */
#include "core/message_format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Widths and precisions above this are taken as a broken conversion, not as a request for a
// text of millions of blanks.
constexpr int kLargestFieldWidth = 4096;

// One conversion of a format, as written from its "%" to its conversion letter.
struct Conversion {
  std::string flags;
  int width = -1;  // -1: none
  bool width_from_argument = false;
  int precision = -1;  // -1: none
  bool precision_from_argument = false;
  char letter = 0;
  std::size_t end = 0;  // index just past the conversion letter
  // Set last by ReadConversion; while it is false, letter and end hold no usable values.
  bool complete = false;
};

// Reads the digits at `at` into `value` (left alone when there are none); false when too large.
bool ReadNumber(std::string_view format, std::size_t& at, int& value) {
  const std::size_t first = at;
  long long number = 0;
  while (at < format.size() && format[at] >= '0' && format[at] <= '9') {
    number = number * 10 + (format[at] - '0');
    // Testing after each digit keeps the number small before the next multiplication, so a long
    // run of digits cannot overflow. 4096 passes, 4097 does not.
    if (number > kLargestFieldWidth) return false;
    ++at;
  }
  if (at > first) value = static_cast<int>(number);
  return true;
}

// Reads the conversion that starts at format[start] == '%'.
Conversion ReadConversion(std::string_view format, std::size_t start) {
  Conversion conversion;
  std::size_t at = start + 1;
  // strchr also matches the terminating null of its list, so a null character in the format would
  // pass as a flag without the second test.
  while (at < format.size() && std::strchr("-+ #0", format[at]) && format[at] != '\0') {
    conversion.flags += format[at++];
  }
  if (at < format.size() && format[at] == '*') {
    conversion.width_from_argument = true;
    ++at;
  } else if (!ReadNumber(format, at, conversion.width)) {
    return conversion;
  }
  if (at < format.size() && format[at] == '.') {
    ++at;
    // A point without digits means precision 0, as in printf.
    conversion.precision = 0;
    if (at < format.size() && format[at] == '*') {
      conversion.precision_from_argument = true;
      ++at;
    } else if (!ReadNumber(format, at, conversion.precision)) {
      return conversion;
    }
  }
  // Length modifiers do not matter: integers are formatted as long long, numbers as double.
  while (at < format.size() && std::strchr("hlLqjzt", format[at]) && format[at] != '\0') ++at;
  if (at >= format.size()) return conversion;
  conversion.letter = format[at];
  conversion.end = at + 1;
  conversion.complete = true;
  return conversion;
}

// Rebuilds the conversion from its checked parts. The length modifier written in the format is
// replaced by one that fits the type actually passed: "%-5.2hd" with "ll" becomes "%-5.2lld".
std::string PrintfSpec(const Conversion& conversion, const char* length) {
  std::string spec = "%" + conversion.flags;
  if (conversion.width >= 0) spec += std::to_string(conversion.width);
  if (conversion.precision >= 0) spec += "." + std::to_string(conversion.precision);
  return spec + length + conversion.letter;
}

// The spec must match T. The first snprintf only measures; a size of 0, as for "%.0d" with 0, adds
// nothing.
template <class T>
void AppendPrintf(std::string& out, const std::string& spec, T value) {
  const int size = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (size <= 0) return;
  const std::size_t old_size = out.size();
  // The extra byte holds the null that snprintf writes; the last resize removes it.
  out.resize(old_size + static_cast<std::size_t>(size) + 1);
  std::snprintf(out.data() + old_size, static_cast<std::size_t>(size) + 1, spec.c_str(), value);
  out.resize(old_size + static_cast<std::size_t>(size));
}

// Precision cuts before width pads: "%5.2s" with "abc" gives three blanks and "ab".
void AppendText(std::string& out, const Conversion& conversion, std::string_view text) {
  if (conversion.precision >= 0 && text.size() > static_cast<std::size_t>(conversion.precision)) {
    text = text.substr(0, static_cast<std::size_t>(conversion.precision));
  }
  const std::size_t width = conversion.width > 0 ? static_cast<std::size_t>(conversion.width) : 0;
  const std::size_t padding = width > text.size() ? width - text.size() : 0;
  const bool left = conversion.flags.find('-') != std::string::npos;
  if (!left) out.append(padding, ' ');
  out.append(text);
  if (left) out.append(padding, ' ');
}

// Takes a "*" width or precision from the next argument; false when it is not an integer.
bool TakeFieldArgument(const MessageArg* argument, int& value) {
  const long long* number = argument ? argument->Integer() : nullptr;
  // Bounding both sides keeps the cast to int, and the caller's negation of a width, within range.
  if (!number || *number > kLargestFieldWidth || *number < -kLargestFieldWidth) return false;
  value = static_cast<int>(*number);
  return true;
}

}  // namespace

std::string FormatMessageText(std::string_view format, std::span<const MessageArg> args) {
  std::string out;
  std::size_t next_argument = 0;
  // Gives null once the arguments run out, which the checks below treat like an argument of the
  // wrong kind.
  auto take = [&]() -> const MessageArg* {
    return next_argument < args.size() ? &args[next_argument++] : nullptr;
  };
  for (std::size_t at = 0; at < format.size(); ++at) {
    if (format[at] != '%') {
      out += format[at];
      continue;
    }
    if (at + 1 < format.size() && format[at + 1] == '%') {
      out += '%';
      ++at;
      continue;
    }
    Conversion conversion = ReadConversion(format, at);
    if (!conversion.complete) {
      // With no known end to resume from, the rest of the format is copied and formatting stops.
      out.append(format.substr(at));
      break;
    }
    bool ok = true;
    if (conversion.width_from_argument) {
      ok = TakeFieldArgument(take(), conversion.width);
      // A negative "*" width means left-justified, as in printf: -8 becomes the flag "-" and width
      // 8.
      if (ok && conversion.width < 0) {
        conversion.flags += '-';
        conversion.width = -conversion.width;
      }
    }
    if (conversion.precision_from_argument) {
      // The call stands before "&& ok" so that the precision's argument is consumed even when the
      // width's was refused.
      ok = TakeFieldArgument(take(), conversion.precision) && ok;
      if (conversion.precision < 0) conversion.precision = -1;
    }
    const char letter = conversion.letter;
    if (ok && std::strchr("diuoxXc", letter) && letter != '\0') {
      const MessageArg* argument = take();
      const long long* number = argument ? argument->Integer() : nullptr;
      ok = number != nullptr;
      if (ok && (letter == 'd' || letter == 'i')) {
        AppendPrintf(out, PrintfSpec(conversion, "ll"), *number);
      } else if (ok && letter == 'c') {
        // Only the low byte counts: 321 prints as character 65, "A".
        AppendPrintf(out, PrintfSpec(conversion, ""), static_cast<int>(static_cast<unsigned char>(*number)));
      } else if (ok) {
        AppendPrintf(out, PrintfSpec(conversion, "ll"), static_cast<unsigned long long>(*number));
      }
    } else if (ok && std::strchr("eEfFgGaA", letter) && letter != '\0') {
      const MessageArg* argument = take();
      const double* real = argument ? argument->Real() : nullptr;
      const long long* number = argument ? argument->Integer() : nullptr;
      // Integers are accepted too: 3 with "%.1f" gives "3.0".
      ok = real || number;
      if (ok) AppendPrintf(out, PrintfSpec(conversion, ""), real ? *real : static_cast<double>(*number));
    } else if (ok && letter == 's') {
      const MessageArg* argument = take();
      const std::optional<std::string_view> text =
          argument ? argument->Text() : std::nullopt;
      ok = text.has_value();
      if (ok) AppendText(out, conversion, *text);
    } else {
      ok = false;  // %n, %p and unknown letters are never carried out
    }
    if (!ok) out.append(format.substr(at, conversion.end - at));
    // The loop's own increment then lands just past the conversion letter.
    at = conversion.end - 1;
  }
  return out;
}

void CutText(std::string& text, std::size_t limit) {
  // The test matters because resize would lengthen a shorter text with null characters.
  if (text.size() > limit) text.resize(limit);
}

// The number format code of plots, tags, node voltages and the calculator: a digit count 0 to 16,
// optionally followed by E (exponent notation) or G (general notation); without a letter the
// number is shown in engineering notation with suffixes. Settings and circuit files store the
// code as its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct FormatCode {
  std::string code = "3";  // at most 9 characters
  int16_t digits = 3;
  char letter = 0;  // 'E', 'G' or 0, always upper case
  // Set by FormatSuffixParts from one value (for example one of an axis range), so that every
  // value formatted with the suffix afterwards shares its scale and suffix.
  int32_t outOfRange = 0;  // the value was not 0 and below 1e-15 or above 1e15 in magnitude
  double scale = 1.0;
  char suffix = 0;         // engineering suffix letter that goes with scale; 0 for none
};

// The longest code text kept.
constexpr size_t kMaxFormatCodeLength = 9;

// Normalises the code text in place and sets digits and letter. Returns true when the text had
// to be corrected (blanks around it alone do not count, nor an empty text, which becomes "3").
bool NormalizeFormatCode(FormatCode& format);

// Keeps at most the first 9 characters of the text as the code and normalises it; returns the
// result of NormalizeFormatCode.
bool SetFormatCode(FormatCode& format, std::string_view text);

// Sets outOfRange, scale and suffix for the value (a code with an E takes scale 1 and no suffix).
void FormatSuffixParts(FormatCode& format, double value);

// The value as text by the code. With `use_suffix` the scale and suffix that FormatSuffixParts
// set are used; after an out-of-range value the text is in exponent notation whatever the code.
std::string FormatWithCode(const FormatCode& format, double value, bool use_suffix);

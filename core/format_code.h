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
};

// The longest code text kept.
constexpr size_t kMaxFormatCodeLength = 9;

// Normalises the code text in place and sets digits and letter. Returns true when the text had
// to be corrected (blanks around it alone do not count, nor an empty text, which becomes "3").
bool NormalizeFormatCode(FormatCode& format);

// Keeps at most the first 9 characters of the text as the code and normalises it; returns the
// result of NormalizeFormatCode.
bool SetFormatCode(FormatCode& format, std::string_view text);

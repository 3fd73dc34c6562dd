// Numbers as the program shows and writes them: engineering form (a value scaled to a power of
// a thousand and followed by a suffix letter: 10K, 2.2U, 1.5MEG), or E or G notation with a
// given number of digits. The texts do not depend on the process locale: the decimal mark is
// always a point, because the same texts go into circuit and settings files.
#pragma once

#include <array>
#include <string>

// Bits of the flags argument of FormatNumber and ChooseEngineeringSuffix.
constexpr int kFormatLowerSuffix = 0x01;    // the lower-case suffix set (m for milli, M for mega)
constexpr int kFormatFixedDecimals = 0x04;  // pad with zeros to exactly the precision's decimals
constexpr int kFormatLeadingSpace = 0x08;   // begin the text with one space
constexpr int kFormatTrimExponent = 0x10;   // shorten the exponent with TrimExponent
constexpr int kFormatNoSuffix = 0x20;       // scale 1 and an empty suffix

// One power of a thousand and its suffix in both sets. The upper set writes mega as "MEG"
// because "M" is milli there; the lower set writes milli "m" and mega "M". The unity row's
// suffix is one space, so that an unscaled number ends in a blank.
struct EngineeringSuffix {
  double factor;
  const char* upper;
  const char* lower;
};

constexpr int kEngineeringSuffixCount = 10;
constexpr int kUnitySuffixIndex = 5;
extern const std::array<EngineeringSuffix, kEngineeringSuffixCount> kEngineeringSuffixTable;

// The suffix for the value and the factor (1 / the suffix's power) by which the value is
// multiplied to be shown with it. Zero, magnitudes below 1e-18 or from 1e15 up, and NaN give
// scale 1 and the blank suffix; kFormatNoSuffix gives scale 1 and "".
const char* ChooseEngineeringSuffix(double value, double* scale, int flags);

// The text of a value. Mode 'E'/'e': "%1.*E"; 'G'/'g': "%.*G"; any other character: engineering
// form with at most precision decimals, a half carried away from zero. A precision of -1 asks
// for the default digits.
std::string FormatNumber(double value, int precision, char mode, int flags);

// Appends FormatNumber's text to `text` (kFormatTrimExponent shortens only the appended part):
// for callers that put many numbers into one buffer.
void AppendFormattedNumber(std::string& text, double value, int precision, char mode, int flags);

// Shortens the exponent after the first 'e' or 'E' in place: "E+05" -> "E5", "E+12" -> "E12",
// "E-05" -> "E-5"; any other text is left unchanged.
void TrimExponent(std::string& text);

// The decimal text of an integer.
std::string IntToText(int value);

/*
 * Checks the conversion of numbers to text in engineering, E and G notation, with flags for suffix
 * case, fixed decimals, leading space and exponent trimming. A table fixes chosen texts. A second,
 * slower formatter built step by step from strings then serves as the yardstick for a sweep over
 * many values, precisions, modes and flags. The sweep shows only that both agree, so the table is
 * needed to pin down the texts themselves. Smaller tests cover the suffix choice and the exponent
 * trimming that both formatters share.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "core/char_class.h"

namespace {

struct FormatCaseNumberFormat {
  double value;
  int precision;
  char mode;
  int flags;
  const char* expected;
};

constexpr int kLower = kFormatLowerSuffix;
constexpr int kFixed = kFormatFixedDecimals;
constexpr int kSpace = kFormatLeadingSpace;
constexpr int kTrim = kFormatTrimExponent;
constexpr int kBare = kFormatNoSuffix;


// The number texts made the plain way, one std::string for each step: printf's text, then its
// decimals cut, carried, padded or stripped. FormatNumber puts the same steps together in place
// and writes zero without printf; it must give these texts byte for byte.
namespace reference {

std::string PrintfText(double value, int precision, std::chars_format format) {
  // As in printf, a negative precision means 6. The 32 extra characters hold sign, point, leading
  // zeros and exponent.
  if (precision < 0) precision = 6;
  std::string text(static_cast<size_t>(precision) + 32, '\0');
  char* const end = text.data() + text.size();
  const auto result = std::to_chars(text.data(), end, value, format, precision);
  text.resize(result.ec == std::errc() ? static_cast<size_t>(result.ptr - text.data()) : 0);
  for (char& c : text) c = ToUpperChar(c);
  return text;
}

std::string ScientificText(double value, int precision) {
  return PrintfText(value, precision, std::chars_format::scientific);
}

std::string GeneralText(double value, int digits) {
  return PrintfText(value, digits, std::chars_format::general);
}

void RoundToDecimals(std::string& text, int precision, bool negative) {
  if (precision < 0 || precision > 15) return;
  const size_t point = text.find('.');
  if (point == std::string::npos) return;
  const size_t kept_end = point + 1 + static_cast<size_t>(precision);
  if (text.size() <= kept_end) return;
  // This digit has to be read before the resize removes it.
  const char first_dropped = text[kept_end];
  text.resize(kept_end);
  if (first_dropped < '5') return;
  double cut = 0;
  std::from_chars(text.data(), text.data() + text.size(), cut);
  constexpr std::array<double, 16> kSteps = {1e0,  1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                             1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};
  const double step = kSteps[static_cast<size_t>(precision)];
  // Fifteen digits hide the binary error of the sum. Should extra decimals appear all the same,
  // they are cut again below.
  text = GeneralText(cut + (negative ? -step : step), 15);
  const size_t new_point = text.find('.');
  if (new_point != std::string::npos && text.size() > new_point + 1 + precision)
    text.resize(new_point + 1 + precision);
}

std::string EngineeringText(double value, int precision, int flags) {
  double scale = 1;
  const char* suffix = ChooseEngineeringSuffix(value, &scale, flags);
  const double magnitude = std::fabs(value);
  // Nonzero values beyond the suffixes' reach return here in scientific form, without even the
  // blank suffix, and so does infinity. NaN fails both comparisons and goes on, which is why it
  // ends with a blank.
  if (scale == 1 && value != 0 && (magnitude < 1e-15 || magnitude >= 1e15))
    return ScientificText(value, precision);
  const double scaled = value * scale;
  // With precision -1 the six significant digits are final, so 1/3 scaled to 333.333... gives
  // 333.333. Otherwise 15 digits leave room for cutting decimals afterwards.
  std::string text = GeneralText(scaled, precision == -1 ? 6 : 15);
  // General notation changes to an exponent when the scaled value is too small or large for plain
  // digits, as with 1.23456e-7 without suffix. Cutting decimals would then damage the exponent, so
  // the number is printed anew.
  if (text.find('E') != std::string::npos) {
    text = ScientificText(scaled, precision);
  } else {
    RoundToDecimals(text, precision, value < 0);
    // Fixed decimals add a missing point and pad with zeros, so 2 with precision 0 becomes "2.".
    // The signed comparison keeps precision -1 from adding zeros.
    if (flags & kFormatFixedDecimals) {
      size_t point = text.find('.');
      if (point == std::string::npos) {
        point = text.size();
        text += '.';
      }
      while (static_cast<long long>(text.size() - point - 1) < precision) text += '0';
    } else if (text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      // Once 2.000 has lost its zeros, the bare point goes as well. Texts without a point skip
      // this, or 100 would shrink to 1.
      if (text.back() == '.') text.pop_back();
    }
  }
  return text + suffix;
}

std::string PlainStepsText(double value, int precision, char mode, int flags) {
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

}  // namespace reference

TEST(FormatNumber, WritesEachModeAndFlagCharacterForCharacter) {
  // 1234.5 in E notation with 3 decimals is an exact half and goes to the even digit, 1.234,
  // whereas the engineering form carries halves away from zero. The suffix is chosen before
  // rounding, so 999.96 with one decimal becomes 1000 and not 1K.
  const FormatCaseNumberFormat cases[] = {
      // Engineering form: suffix sets, the blank unity suffix, decimals cut or carried.
      {0, 3, 'N', 0, "0 "},
      {0, 3, 'N', kFixed, "0.000 "},
      {1234.5678, 2, 'N', 0, "1.23K"},
      {1234.5678, 3, 'N', 0, "1.235K"},
      {-2.5e-6, 3, 'N', 0, "-2.5U"},
      {-2.5e-6, 3, 'N', kLower, "-2.5u"},
      {2.2e6, 3, 'N', 0, "2.2MEG"},
      {2.2e6, 3, 'N', kLower, "2.2M"},
      {0.05, 3, 'N', 0, "50M"},
      {0.05, 3, 'N', kLower, "50m"},
      {0.001, 3, 'N', 0, "1M"},
      {5e-17, 3, 'N', 0, "0.05F"},
      {5e14, 3, 'N', 0, "500T"},
      {4.7e-6, -1, 'N', 0, "4.7U"},
      {1.0 / 3, -1, 'N', 0, "333.333M"},
      // A half carries away from zero, and a carry to 1000 keeps the smaller suffix.
      {1.5, 0, 'N', 0, "2 "},
      {-1.5, 0, 'N', 0, "-2 "},
      {999.96, 1, 'N', 0, "1000 "},
      {999999.6, 0, 'N', 0, "1000K"},
      {-0.96, 0, 'N', kBare, "-1"},
      // Fixed decimals pad (and keep the point at precision 0); otherwise zeros are stripped.
      {1.5, 2, 'N', kFixed, "1.50 "},
      {1.5, 0, 'N', kFixed, "2. "},
      {2.5e3, 3, 'N', 0, "2.5K"},
      // Beyond the suffixes, or without one, values keep an exponent.
      {1e16, 3, 'N', 0, "1.000E+16"},
      {1e16, 3, 'N', kTrim, "1.000E16"},
      {1e16, -1, 'N', 0, "1.000000E+16"},
      {1e-19, 2, 'N', kTrim, "1.00E-19"},
      {12345, 2, 'N', kBare, "12345"},
      {1.23456e-7, 3, 'N', kBare, "1.235E-07"},
      {1.23456e-7, 3, 'N', kBare | kTrim, "1.235E-7"},
      // A leading space, and an exponent trim that leaves the MEG suffix alone.
      {2.2e6, 3, 'N', kSpace | kTrim, " 2.2MEG"},
      // E and G notation.
      {1234.5, 3, 'E', 0, "1.234E+03"},
      {1234.5, 3, 'E', kTrim, "1.234E3"},
      {1234.5, 3, 'e', kSpace | kTrim, " 1.234E3"},
      {1234.5, 3, 'G', 0, "1.23E+03"},
      {0.00012345, 3, 'g', kTrim, "0.000123"},
      {1234.5, -1, 'E', 0, "1.234500E+03"},
      // Values that are no number still give a text.
      {std::numeric_limits<double>::infinity(), 3, 'N', 0, "INF"},
      {std::numeric_limits<double>::quiet_NaN(), 3, 'N', 0, "NAN "},
  };
  for (const FormatCaseNumberFormat& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.precision, c.mode, c.flags), c.expected)
        << c.value << " precision " << c.precision << " mode " << c.mode << " flags " << c.flags;
  }
}

TEST(FormatNumber, GivesThePlainStepsTextsForEveryModeFlagAndPrecision) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kDenormal = std::numeric_limits<double>::denorm_min();
  std::vector<double> values = {
      // Zero of either sign takes the path without printf.
      0.0, -0.0,
      // Beyond the suffixes, denormals and the extremes.
      1e-103, -1e-103, kDenormal, -kDenormal, 1e-310, std::numeric_limits<double>::min(),
      std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), kInf, -kInf,
      std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
      // The edges of the suffixes' reach and of plain digits.
      1e-18, 9.99999e-19, 1e-15, 1e15, 9.99999999e14, 999999999999999.5, 1e16, 1e-19,
      123456789012345.6, 0.000123456789012345, 1e-4, 1.23456e-7,
      // Cut digits that carry, halves and near-halves, and carries to the next suffix.
      999.995, -999.995, 999.9996, 999.96, 0.9995, 999999.6, 1.5, -1.5, 2.5, 0.5, 9.5, 99.5,
      0.00095,
      0.125, 0.0625, 1.0 / 3, 2.0 / 3, -2.0 / 3, 0.99999999999999989, 1.0000000000000002,
      // Everyday values with each suffix.
      0.05, 4.7e-6, 2.2e6, 1234.5678, 12345, -2.863e-5, 630.957344480193, 5e-17, 5e14, 47e-12,
      3.3e9};
  // Values a little either side of a half at several decimals and suffixes.
  for (int decimals = 0; decimals <= 6; ++decimals) {
    for (int power = -4; power <= 4; ++power) {
      // With decimals 2 and power -1 this is about 0.001235, which scales to 1.235 and is a half
      // at two decimals. The neighbours one representable step away test both sides of it.
      const double half = (123 + 0.5) * std::pow(10.0, -decimals) * std::pow(1000.0, power);
      values.insert(values.end(),
                    {half, std::nextafter(half, 0.0), std::nextafter(half, kInf), -half});
    }
  }
  const char modes[] = {0, 'N', 'E', 'e', 'G', 'g'};
  const int flag_bits[] = {kLower, kFixed, kSpace, kTrim, kBare};
  for (double value : values) {
    // The range goes past 15, where cutting decimals stops, and includes -1 for the default
    // precision.
    for (int precision = -1; precision <= 17; ++precision) {
      for (char mode : modes) {
        // Each of the five bits switches one flag, so the 32 numbers cover all combinations.
        for (int combination = 0; combination < 32; ++combination) {
          int flags = 0;
          for (int bit = 0; bit < 5; ++bit) {
            if (combination & (1 << bit)) flags |= flag_bits[bit];
          }
          // A fatal check stops at the first mismatch instead of reporting thousands.
          ASSERT_EQ(FormatNumber(value, precision, mode, flags),
                    reference::PlainStepsText(value, precision, mode, flags))
              << value << " precision " << precision << " mode " << static_cast<int>(mode)
              << " flags " << flags;
        }
      }
    }
  }
  // A precision beyond the stack's room for printf's text.
  for (char mode : modes) {
    EXPECT_EQ(FormatNumber(1.0 / 3, 40, mode, 0), reference::PlainStepsText(1.0 / 3, 40, mode, 0));
    EXPECT_EQ(FormatNumber(-0.0, 40, mode, kFixed),
              reference::PlainStepsText(-0.0, 40, mode, kFixed));
  }
}

TEST(AppendFormattedNumber, AppendsFormatNumbersTextAndTrimsOnlyItsOwnExponent) {
  // The text already present looks like an exponent and must stay untouched when the appended
  // number is trimmed.
  std::string text = "E+05 ";
  AppendFormattedNumber(text, 1234.5, 3, 'E', kTrim | kSpace);
  EXPECT_EQ(text, "E+05  1.234E3");
  AppendFormattedNumber(text, 0.0, 2, 0, kFixed | kLower);
  EXPECT_EQ(text, "E+05  1.234E30.00 ");
}

TEST(ChooseEngineeringSuffix, PicksThePowerOfAThousandAtOrBelowTheMagnitude) {
  struct SuffixCase {
    double value;
    int flags;
    const char* suffix;
    double scale;
  };
  // The scale is the factor that brings the value to its suffix: 0.05 * 1e3 gives 50 with M. Below
  // femto F still serves for 5e-17, but 1e-19 gets the blank suffix and scale 1.
  const SuffixCase cases[] = {
      {0.05, 0, "M", 1e3},       {0.5, kLower, "m", 1e3},  {4.7e-6, 0, "U", 1e6},
      {-2.2e6, 0, "MEG", 1e-6},  {2.2e6, kLower, "M", 1e-6}, {999, 0, " ", 1},
      {1000, 0, "K", 1e-3},      {5e-17, 0, "F", 1e15},    {5e14, 0, "T", 1e-12},
      {0, 0, " ", 1},            {1e-19, 0, " ", 1},       {1e15, 0, " ", 1},
      {std::nan(""), 0, " ", 1}, {2.2e6, kBare, "", 1},
  };
  for (const SuffixCase& c : cases) {
    // Starting from 0 reveals a call that leaves the scale unset.
    double scale = 0;
    EXPECT_STREQ(ChooseEngineeringSuffix(c.value, &scale, c.flags), c.suffix) << c.value;
    EXPECT_DOUBLE_EQ(scale, c.scale) << c.value;
  }
}

TEST(EngineeringSuffixTable, HoldsTenPowersFromFemtoToTera) {
  ASSERT_EQ(kEngineeringSuffixTable.size(), 10u);
  EXPECT_EQ(kEngineeringSuffixTable[0].factor, 1e-15);
  // M means milli in the upper-case set but mega in the lower-case one, so a text can be read only
  // if its set is known.
  EXPECT_STREQ(kEngineeringSuffixTable[4].upper, "M");
  EXPECT_STREQ(kEngineeringSuffixTable[4].lower, "m");
  EXPECT_STREQ(kEngineeringSuffixTable[kUnitySuffixIndex].upper, " ");
  EXPECT_STREQ(kEngineeringSuffixTable[7].upper, "MEG");
  EXPECT_STREQ(kEngineeringSuffixTable[7].lower, "M");
  EXPECT_EQ(kEngineeringSuffixTable[9].factor, 1e12);
}

TEST(TrimExponent, ShortensOnlyASignedExponentWithALeadingZeroOrPlus) {
  // Only a plus sign and a leading zero go: E-05 becomes e-5 in its own letter case, E-12 stays,
  // and E+00 keeps one zero. An E without digits after it is left alone.
  const std::pair<const char*, const char*> cases[] = {
      {"1.5E+05", "1.5E5"}, {"1.5E+12", "1.5E12"}, {"1.5e-05", "1.5e-5"}, {"1.5E-12", "1.5E-12"},
      {"1.5E+00", "1.5E0"}, {"2.2MEG", "2.2MEG"},  {"12", "12"},           {"1E", "1E"},
      {"1E+", "1E+"},
  };
  for (const auto& [text, expected] : cases) {
    std::string trimmed = text;
    TrimExponent(trimmed);
    EXPECT_EQ(trimmed, expected) << text;
  }
}

TEST(IntToText, WritesDecimalDigitsWithSign) {
  EXPECT_EQ(IntToText(0), "0");
  // The smallest int is written as a difference because 2147483648 itself does not fit in an int.
  EXPECT_EQ(IntToText(-2147483647 - 1), "-2147483648");
}

}  // namespace

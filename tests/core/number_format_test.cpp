#include "core/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

TEST(FormatNumber, WritesEachModeAndFlagCharacterForCharacter) {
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

TEST(ChooseEngineeringSuffix, PicksThePowerOfAThousandAtOrBelowTheMagnitude) {
  struct SuffixCase {
    double value;
    int flags;
    const char* suffix;
    double scale;
  };
  const SuffixCase cases[] = {
      {0.05, 0, "M", 1e3},       {0.5, kLower, "m", 1e3},  {4.7e-6, 0, "U", 1e6},
      {-2.2e6, 0, "MEG", 1e-6},  {2.2e6, kLower, "M", 1e-6}, {999, 0, " ", 1},
      {1000, 0, "K", 1e-3},      {5e-17, 0, "F", 1e15},    {5e14, 0, "T", 1e-12},
      {0, 0, " ", 1},            {1e-19, 0, " ", 1},       {1e15, 0, " ", 1},
      {std::nan(""), 0, " ", 1}, {2.2e6, kBare, "", 1},
  };
  for (const SuffixCase& c : cases) {
    double scale = 0;
    EXPECT_STREQ(ChooseEngineeringSuffix(c.value, &scale, c.flags), c.suffix) << c.value;
    EXPECT_DOUBLE_EQ(scale, c.scale) << c.value;
  }
}

TEST(EngineeringSuffixTable, HoldsTenPowersFromFemtoToTera) {
  ASSERT_EQ(kEngineeringSuffixTable.size(), 10u);
  EXPECT_EQ(kEngineeringSuffixTable[0].factor, 1e-15);
  EXPECT_STREQ(kEngineeringSuffixTable[4].upper, "M");
  EXPECT_STREQ(kEngineeringSuffixTable[4].lower, "m");
  EXPECT_STREQ(kEngineeringSuffixTable[kUnitySuffixIndex].upper, " ");
  EXPECT_STREQ(kEngineeringSuffixTable[7].upper, "MEG");
  EXPECT_STREQ(kEngineeringSuffixTable[7].lower, "M");
  EXPECT_EQ(kEngineeringSuffixTable[9].factor, 1e12);
}

TEST(TrimExponent, ShortensOnlyASignedExponentWithALeadingZeroOrPlus) {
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
  EXPECT_EQ(IntToText(-2147483647 - 1), "-2147483648");
}

}  // namespace

/*
 * Checks the short codes that say how a number is written, such as 5E: a count of digits and an
 * optional letter. FormatSuffixParts stores a scale and suffix in the format, and FormatWithCode
 * then applies them to any value, so the first must run before the second.
 */
#include "core/format_code.h"

#include <gtest/gtest.h>

TEST(FormatCode, NormalisesCodesAndReportsCorrections) {
  struct Case {
    const char* text;
    const char* code;
    int16_t digits;
    char letter;
    bool changed;
  };
  // A missing count becomes 3 and a count above 16 becomes 16, so 20G turns into 16G. The code
  // keeps the case of its letter while the letter field holds the capital. Surrounding blanks and
  // an empty text do not count as corrections.
  const Case cases[] = {
      {"5e", "5e", 5, 'E', false},  {" 4 ", "4", 4, 0, false},    {"E", "3E", 3, 'E', true},
      {"20G", "16G", 16, 'G', true}, {"3xE", "3E", 3, 'E', true},  {"3E1", "3E", 3, 'E', true},
      {"0004", "16", 16, 0, true},  {"abc", "3", 3, 0, true},     {"", "3", 3, 0, false},
      {"x", "3", 3, 0, true},       {"16", "16", 16, 0, false},   {"17", "16", 16, 0, true},
      {"12g", "12g", 12, 'G', false},
  };
  for (const Case& c : cases) {
    FormatCode format;
    format.code = c.text;
    EXPECT_EQ(NormalizeFormatCode(format), c.changed) << c.text;
    EXPECT_EQ(format.code, c.code) << c.text;
    EXPECT_EQ(format.digits, c.digits) << c.text;
    EXPECT_EQ(format.letter, c.letter) << c.text;
  }
}

TEST(FormatCode, SetKeepsAtMostNineCharacters) {
  FormatCode format;
  EXPECT_FALSE(SetFormatCode(format, "4        E"));  // the E is the tenth character
  EXPECT_EQ(format.code, "4");
  // The first nine characters are 12345678E; the count is cut to 16 and the E stays.
  EXPECT_TRUE(SetFormatCode(format, "12345678E9xy"));
  EXPECT_EQ(format.code, "16E");
}

TEST(FormatCode, SuffixPartsAndFormatting) {
  FormatCode format;
  SetFormatCode(format, "3");
  FormatSuffixParts(format, 0.0);
  EXPECT_EQ(format.outOfRange, 0);
  FormatSuffixParts(format, 2.5e-3);
  EXPECT_EQ(format.suffix, 'm');
  EXPECT_DOUBLE_EQ(format.scale, 1e3);
  // Every value of an axis shares the scale and suffix of the one value given.
  EXPECT_EQ(FormatWithCode(format, 1.25e-3, true), "1.250m");
  EXPECT_EQ(FormatWithCode(format, 0.5, true), "500.000m");

  FormatSuffixParts(format, 1e-16);
  EXPECT_EQ(format.outOfRange, 1);
  EXPECT_NE(FormatWithCode(format, 1e-16, true).find('E'), std::string::npos);

  SetFormatCode(format, "4E");
  FormatSuffixParts(format, 2.5e-3);
  EXPECT_EQ(format.outOfRange, 0);
  EXPECT_DOUBLE_EQ(format.scale, 1.0);
  EXPECT_EQ(format.suffix, 0);
}

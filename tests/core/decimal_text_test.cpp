#include "core/decimal_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

TEST(DecimalText, ReadsLikeTheCLibrary) {
  struct IntCase {
    const char* text;
    int32_t value;
  };
  const IntCase ints[] = {{" 42abc", 42}, {"-7", -7}, {"+3", 3}, {"x1", 0}, {"", 0},
                          {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
  for (const IntCase& c : ints) EXPECT_EQ(DecimalInt32(c.text), c.value) << c.text;

  EXPECT_EQ(DecimalDouble(" 1.5e3x"), 1500.0);
  EXPECT_EQ(DecimalDouble("-.25"), -0.25);
  EXPECT_EQ(DecimalDouble("abc"), 0.0);
  EXPECT_TRUE(std::isinf(DecimalDouble("1e999")));
  EXPECT_EQ(DecimalDouble("1e-999"), 0.0);
}

TEST(DecimalText, PlainDecimalsReadBitForBitAsTheCLibraryReadsThem) {
  // Plain decimals take a faster way than the C library's conversion; every text, plain or not,
  // must give the very bits strtod gives: halfway cases, the ends of the range, subnormals,
  // signs, what is left over, and the texts only the C library reads.
  const char* const texts[] = {
      "0", "-0", "+0", "0.1", "-.25", "+.5", "1.", ".", "-", "+", "", "1e", "1e+", "1E5", "2.5e-3K",
      "1.5K", "5 ", " 5", "\t-7.5", "9007199254740993", "9007199254740992.5000000000000001",
      "123456789012345678901234567890", "0.30000000000000004", "2.2250738585072011e-308",
      "2.2250738585072014e-308", "4.9e-324", "2e-324", "3e-324", "1e-999", "1.7976931348623157e308",
      "1.7976931348623159e308", "1e999", "-1e999", "0x10", "-0x1p3", "0X1.8p1", "inf", "-Infinity",
      "nan", "--5", "+-5", "1e-5x", "00012.50", "1_000"};
  for (const char* text : texts) {
    const double expected = std::strtod(text, nullptr);
    const double actual = DecimalDouble(text);
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(actual)) << text;
    } else {
      EXPECT_EQ(std::memcmp(&expected, &actual, sizeof actual), 0)
          << text << ": " << actual << " in place of " << expected;
    }
  }
}

TEST(DecimalText, WritesLikePercentGWhateverTheLocale) {
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a comma locale, when installed
  EXPECT_EQ(FormatGeneral(1234567.0, 6), "1.23457e+06");
  EXPECT_EQ(FormatGeneral(0.1, 16), "0.1");
  EXPECT_EQ(FormatGeneral(0.0001, 6), "0.0001");
  EXPECT_EQ(FormatGeneral(100000.0, 6), "100000");
  EXPECT_EQ(DecimalDouble("2.5"), 2.5);
  std::setlocale(LC_NUMERIC, "C");
}

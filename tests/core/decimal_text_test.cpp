#include "core/decimal_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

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

TEST(DecimalText, WritesLikePercentGWhateverTheLocale) {
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a comma locale, when installed
  EXPECT_EQ(FormatGeneral(1234567.0, 6), "1.23457e+06");
  EXPECT_EQ(FormatGeneral(0.1, 16), "0.1");
  EXPECT_EQ(FormatGeneral(0.0001, 6), "0.0001");
  EXPECT_EQ(FormatGeneral(100000.0, 6), "100000");
  EXPECT_EQ(DecimalDouble("2.5"), 2.5);
  std::setlocale(LC_NUMERIC, "C");
}

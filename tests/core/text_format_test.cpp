/*
 * Checks printf-style formatting into a string of any length and into a buffer of fixed size.
 */
#include "core/text_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns variable arguments into the va_list that VFormat takes.
int FormatInto(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = VFormat(buffer, size, format, args);
  va_end(args);
  return length;
}

TEST(TextFormat, SprintfGivesTheWholeTextPastAnyWorkBuffer) {
  EXPECT_EQ(StrSprintf("%s=%5.2f", "TEMP", 27.0), "TEMP=27.00");
  const std::string long_value(3000, 'n');
  EXPECT_EQ(StrSprintf("<%s>", long_value.c_str()), "<" + long_value + ">");
  EXPECT_EQ(StrSprintf("%s", ""), "");
}

TEST(TextFormat, VFormatWritesAtMostItsSize) {
  char buffer[5] = "xxxx";
  // The result is the full length, 6, although only four characters and the terminator fit.
  EXPECT_EQ(FormatInto(buffer, sizeof buffer, "%d", 123456), 6);
  EXPECT_STREQ(buffer, "1234");
}

}  // namespace

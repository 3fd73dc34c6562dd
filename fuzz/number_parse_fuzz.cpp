// Numbers typed in fields and read from files: the engineering-suffix parser, the C-locale
// decimal readers, the constant-expression fallback, and the number writer's text read back.
#include <cmath>
#include <cstdint>
#include <string>

#include "core/decimal_text.h"
#include "core/number_format.h"
#include "core/number_parse.h"
#include "expr/constant_expression.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();
  const std::string text(input.Rest());

  const double number = ParseNumber(text);
  // No text reads as infinity or NaN: an out-of-range number is a parse error with 0.
  if (!std::isfinite(number)) fuzz::Fail("ParseNumber gives a finite value");
  (void)ParseInt(text);
  (void)ClampToUnsigned(number);
  (void)DecimalInt32(text);
  (void)DecimalInt64(text);
  (void)DecimalDouble(text);

  if (mode & 1) {
    int error = 0;
    const double value = ParseValueEx(text, &error);
    if (error != 0 && value != 0) fuzz::Fail("a failed value is 0");
    if (error == 0 && std::isnan(value)) fuzz::Fail("ParseValueEx gives no NaN without an error");
  }
  if (mode & 2) {
    // What the writer makes of the number reads back as a number.
    constexpr char kModes[] = {'g', 'e', 'x'};
    const std::string written = FormatNumber(number, mode % 17 - 1, kModes[(mode >> 2) % 3], mode >> 4);
    (void)ParseNumber(written);
  }
  return 0;
}

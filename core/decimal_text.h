// Plain decimal numbers in the program's text files, read and written the way the C library's
// conversions do (atoi, atof, "%g") but always with a decimal point, whatever locale the
// windowed layer sets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The number at the start of the text after leading blanks: an optional sign and digits; 0 when
// there are none. Values beyond the type's range give its limit.
int64_t DecimalInt64(std::string_view text);
int32_t DecimalInt32(std::string_view text);

// The floating-point number at the start of the text after leading blanks, as the C library's
// conversion reads it; 0 when there is none.
double DecimalDouble(std::string_view text);

// The value as "%.*g" writes it: `significant_digits` significant digits, exponent form when the
// exponent is below -4 or not below the digit count, trailing zeros removed.
std::string FormatGeneral(double value, int significant_digits);

// Numbers as the program reads them from fields, limits, attribute values and files: a decimal
// number with an optional exponent, an optional engineering suffix (F P N U M K MEG G T, in any
// case; M is milli) and any unit letters after it (10uF, 1.5KOHM, 5V). A text that is not a plain
// number is evaluated as a constant expression by ParseValueEx (expr/constant_expression.h).
#pragma once

#include <cstdint>
#include <string_view>

// Set by every ParseNumber. The parse-error flag is 1 when the text was not entirely a number.
// The cycle flag is 1 when the letters after the number begin with C or c: the digital stimulus
// reader takes such a value as a count of clock cycles. Each thread has its own.
extern thread_local int32_t ParseErrorFlag;
extern thread_local int32_t ParseCycleFlag;

// The value of the text (0 when it does not begin with a number); sets both flags. Exponents
// beyond 300 and values too large for a double give 0 with the error flag. The value read is
// still returned when only trailing characters are wrong ("5 V" gives 5 with the error flag).
double ParseNumber(std::string_view text);

// ClampToInt of ParseNumber.
int32_t ParseInt(std::string_view text);

// Truncates toward zero, limited to the int32 range; NaN gives 0.
int32_t ClampToInt(double value);

// Truncates toward zero, limited to 0 ... 4294967295; NaN gives 0.
uint32_t ClampToUnsigned(double value);

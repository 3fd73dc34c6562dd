// Digital values as the plots and the calculator show them: a state letter, or, when the
// expression asked for a radix (BIN, OCT, DEC, HEX), the bus value as digits.
#pragma once

#include <string>

struct CRPNHeader;

// The value in the radixes the expression's feature flags hold (binary, octal, decimal,
// hexadecimal; the last one applied wins), as an unsigned number with lower-case hexadecimal
// digits, padded with zeros to the digit count of `bit_width` bits in that radix (decimal is not
// padded). Without a radix flag the text is empty.
std::string FormatDigitalBase(const CRPNHeader& expr, double value, int bit_width);

// FormatDigitalBase when the expression holds a radix flag, else the letter of the state code.
std::string FormatDigitalValue(const CRPNHeader& expr, double value, int bit_width);

// The bit width the radix functions of the expression ask for: the largest integer part of the
// constant before a radix op (the compiler puts the function's argument count there); 0 when
// there is none.
int MaxRadixWidth(const CRPNHeader& expr);

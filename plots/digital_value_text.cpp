/*
 * Turns a digital value into text under the control of the compiled expression's feature flags.
 * With a radix flag set, the double is clamped to an unsigned integer, written digit by digit and
 * padded to the bus width; without one, it is read as a state code and becomes a single letter.
 * The bus width itself comes from a scan of the expression's ops.
 */
#include "plots/digital_value_text.h"

#include <cmath>
#include <cstdint>

#include "expr/digital_expr_levels.h"
#include "expr/expr_classes.h"
#include "expr/expr_compiled.h"
#include "expr/expr_opcodes.h"
#include "core/number_parse.h"

namespace {

// A radix with the flag that asks for it and the digit count of a bus width in it; in the order
// they are applied.
struct Radix {
  uint32_t flag;
  unsigned base;
  int (*digits)(int bit_width);  // 0: no padding
};

// Octal and hexadecimal counts round up, so a width of 8 gives 3 octal digits or 2 hexadecimal
// ones.
constexpr Radix kRadixes[] = {
    {kExprFlagBinRadix, 2, [](int width) { return width; }},
    {kExprFlagOctRadix, 8, [](int width) { return (width + 2) / 3; }},
    {kExprFlagDecRadix, 10, [](int) { return 0; }},
    {kExprFlagHexRadix, 16, [](int width) { return (width + 3) / 4; }},
};

constexpr uint32_t kAnyRadix = kExprFlagBinRadix | kExprFlagOctRadix | kExprFlagDecRadix |
                               kExprFlagHexRadix;

// The value as an unsigned 64-bit bus value: fraction dropped, negative and NaN 0.
uint64_t BusValue(double value) {
  if (std::isnan(value) || value <= 0.0) return 0;
  // As a double this limit is 2^64, so larger values saturate here and the cast below stays in
  // range.
  if (value >= 18446744073709551615.0) return UINT64_MAX;
  return static_cast<uint64_t>(value);
}

std::string Digits(uint64_t value, unsigned base, int width) {
  std::string text;
  // The body runs once even for 0, which gives "0" and not an empty text.
  do {
    text.insert(text.begin(), "0123456789abcdef"[value % base]);
    value /= base;
  } while (value != 0);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

}  // namespace

std::string FormatDigitalBase(const CRPNHeader& expr, double value, int bit_width) {
  std::string text;
  for (const Radix& radix : kRadixes) {
    // Each match replaces the earlier text, so the table order decides between several flags.
    if (expr.featureFlags & radix.flag) text = Digits(BusValue(value), radix.base, radix.digits(bit_width));
  }
  return text;
}

std::string FormatDigitalValue(const CRPNHeader& expr, double value, int bit_width) {
  if (expr.featureFlags & kAnyRadix) return FormatDigitalBase(expr, value, bit_width);
  return std::string(1, DigitalStateChar(static_cast<uint16_t>(ClampToUnsigned(value))));
}

int MaxRadixWidth(const CRPNHeader& expr) {
  int width = 0;
  for (size_t i = 1; i < expr.ops.size(); ++i) {
    const ExprOp& before = expr.ops[i - 1];
    if (expr.ops[i].opcode == kOpRadix && before.opcode == kOpConstant) {
      const int count = ClampToInt(before.operand.re);
      if (count > width) width = count;
    }
  }
  return width;
}

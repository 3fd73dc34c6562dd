/*
 * Holds the words and operators of the expression language in one constant table and answers
 * questions about them by searching it. A row ties a spelling to its opcode, precedence, argument
 * counts and class words and, for a name, to its value or the engine variable it reads.
 * FindExprSymbol goes from the token's first character through a compile-time index to the row.
 * It, TokenIsExprFunction and IsExprReservedName compare spelling exactly, against names in upper
 * case, while the queries built on EqualsNoCase ignore case. The lookups share only constant data,
 * so no order of calls is needed.
 */
#include "expr/expr_symbol_table.h"

#include <array>
#include <numbers>

#include "core/case_compare.h"
#include "core/char_class.h"
#include "expr/expr_classes.h"
#include "expr/expr_engine_values.h"

// The E row below takes its value from the same library constant, so both hold the identical
// double.
const double kExprConstantE = std::numbers::e;

namespace {

// Row builders: a function with an argument list (precedence 14), a name without one
// (precedence 15) and an operator (its own precedence; usable outside any analysis too).
constexpr ExprSymbol Fn(const char* name, int minArgs, int maxArgs, int opcode, uint32_t mask,
                        uint32_t argClasses, uint32_t useClasses, uint32_t flags, uint32_t devices) {
  // The values go in by position, so a member added to or moved in ExprSymbol must be matched in
  // all three builders. The casts are needed because braces refuse to narrow an int parameter;
  // they would silently cut a number above 32767, and the largest here is TABLE's 1001 arguments.
  return {name, static_cast<int16_t>(minArgs), static_cast<int16_t>(maxArgs), 14,
          static_cast<int16_t>(opcode), mask, argClasses, useClasses, flags, devices, 0.0, nullptr};
}

// With opcode 0 the row is a plain number: a set variable pointer selects a field of
// ExprEngineValues, as for TIME, and a null one means the constant in value, as for PI. Test the
// pointer, not the value, because FALSE and _TRANSIENT are constants of 0.0. A TRN_ row encodes
// its two levels in the opcode: TRN_LH is 256 + 16 x 1 + 2 = 274.
constexpr ExprSymbol Name(const char* name, int opcode, uint32_t mask, uint32_t argClasses,
                          uint32_t useClasses, uint32_t flags, uint32_t devices, double value,
                          double ExprEngineValues::* variable) {
  // A pointer to member names a field without an object, so this one table can serve many
  // expression contexts, each with its own values.
  return {name, 0, 0, 15, static_cast<int16_t>(opcode), mask, argClasses, useClasses, flags,
          devices, value, variable};
}

// A higher precedence binds tighter: "*" has 11 and "+" 10, so A+B*C multiplies first. Both
// argument counts stay 0, which is how the queries below tell operators and plain names from
// functions. The "-" row is subtraction (103); unary minus (110) has no row of its own.
constexpr ExprSymbol Op(const char* name, int opcode, int precedence, uint32_t useClasses) {
  // 0x0F joins 0x07, the bits of analysis kinds 0 to 2, with 8, the bit of a compile outside any
  // analysis. A row with 0x07 alone, such as TIME, lacks that last bit.
  return {name, 0, 0, static_cast<int16_t>(precedence), static_cast<int16_t>(opcode), 0x0F, 0x4000,
          useClasses, 0, 0, 0.0, nullptr};
}

}  // namespace

// Lookups return the first matching row, so for two spellings of one name the earlier row wins.
// Columns: Fn(name, minArgs, maxArgs, opcode, analysisMask, argClasses, useClasses,
// quantityFlags, deviceClasses); Name(name, opcode, analysisMask, argClasses, useClasses,
// quantityFlags, deviceClasses, value, variable); Op(spelling, opcode, precedence, useClasses).
constexpr ExprSymbol kExprSymbols[kExprSymbolCount] = {
    Fn("V", 1, 2, 11, 0x07, 0x1500, 0x800, 0x1, 0xC000),
    Fn("VA", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x2000),
    Fn("VB", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x2030),
    Fn("VBC", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x10),
    Fn("VBE", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x10),
    Fn("VBS", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x30),
    Fn("VBG", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x20),
    Fn("VBD", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x20),
    Fn("VC", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x10),
    Fn("VCB", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x10),
    Fn("VCE", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x10),
    Fn("VCS", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x10),
    Fn("VE", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x10),
    Fn("VEB", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x10),
    Fn("VEC", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x10),
    Fn("VES", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x10),
    Fn("VS", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0xF0),
    Fn("VSB", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x30),
    Fn("VSC", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x10),
    Fn("VSE", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x10),
    Fn("VSG", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0xE0),
    Fn("VSD", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0xE0),
    Fn("VG", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0xE0),
    Fn("VGD", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0xE0),
    Fn("VGS", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0xE0),
    Fn("VGB", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x20),
    Fn("VD", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0xE0),
    Fn("VDG", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0xE0),
    Fn("VDS", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0xE0),
    Fn("VDB", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x20),
    Fn("VEE", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x200),
    Fn("VCC", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x200),
    Fn("VP", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x200),
    Fn("VM", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x200),
    Fn("VPM", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x200),
    Fn("VOUT", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x200),
    Fn("VAP", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x2000),
    Fn("VAM", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x2000),
    Fn("VBP", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x2000),
    Fn("VBM", 1, 1, 11, 0x07, 0x1400, 0x800, 0x1, 0x2000),
    Fn("I", 1, 2, 12, 0x07, 0x1500, 0x800, 0x2, 0x5D0F),
    Fn("IA", 1, 1, 12, 0x07, 0x1400, 0x800, 0x2, 0x2000),
    Fn("IB", 1, 1, 12, 0x07, 0x1400, 0x800, 0x2, 0x2030),
    Fn("IC", 1, 1, 12, 0x07, 0x1400, 0x800, 0x2, 0x10),
    Fn("IE", 1, 1, 12, 0x07, 0x1400, 0x800, 0x2, 0x10),
    Fn("IS", 1, 1, 12, 0x07, 0x1400, 0x800, 0x2, 0xF0),
    Fn("IG", 1, 1, 12, 0x07, 0x1400, 0x800, 0x2, 0xE0),
    Fn("ID", 1, 1, 12, 0x07, 0x1400, 0x800, 0x2, 0xE0),
    Fn("Q", 1, 2, 15, 0x07, 0x1500, 0x800, 0x4, 0xA),
    Fn("QBE", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0x10),
    Fn("QEB", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0x10),
    Fn("QBC", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0x10),
    Fn("QCB", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0x10),
    Fn("QCS", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0x10),
    Fn("QSC", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0x10),
    Fn("QGS", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0xE0),
    Fn("QSG", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0xE0),
    Fn("QGD", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0xE0),
    Fn("QDG", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0xE0),
    Fn("QGB", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0x20),
    Fn("QBG", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0x20),
    Fn("QBD", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0x20),
    Fn("QDB", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0x20),
    Fn("QBS", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0x20),
    Fn("QSB", 1, 1, 15, 0x07, 0x1400, 0x800, 0x4, 0x20),
    Fn("C", 1, 2, 16, 0x07, 0x1500, 0x800, 0x8, 0xA),
    Fn("CBE", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0x10),
    Fn("CEB", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0x10),
    Fn("CBC", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0x10),
    Fn("CCB", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0x10),
    Fn("CCS", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0x10),
    Fn("CSC", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0x10),
    Fn("CGS", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0xE0),
    Fn("CSG", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0xE0),
    Fn("CGD", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0xE0),
    Fn("CDG", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0xE0),
    Fn("CGB", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0x20),
    Fn("CBG", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0x20),
    Fn("CBD", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0x20),
    Fn("CDB", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0x20),
    Fn("CBS", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0x20),
    Fn("CSB", 1, 1, 16, 0x07, 0x1400, 0x800, 0x8, 0x20),
    Fn("X", 1, 2, 17, 0x07, 0x1500, 0x800, 0x10, 0x4),
    Fn("L", 1, 2, 18, 0x07, 0x1500, 0x800, 0x20, 0x4),
    Fn("R", 1, 2, 19, 0x07, 0x1500, 0x800, 0x40, 0x1),
    Fn("B", 1, 2, 13, 0x07, 0x500, 0x800, 0x200, 0x4),
    Fn("H", 1, 2, 14, 0x07, 0x500, 0x800, 0x400, 0x4),
    Name("PGT", 20, 0x0F, 0x20000, 0x800, 0, 0, 0.0, &ExprEngineValues::powerGenerated),
    Name("PDT", 20, 0x0F, 0x20000, 0x800, 0, 0, 0.0, &ExprEngineValues::powerDissipated),
    Name("PST", 20, 0x0F, 0x20000, 0x800, 0, 0, 0.0, &ExprEngineValues::powerStored),
    Fn("PG", 1, 1, 20, 0x07, 0x1400, 0x800, 0, 0x25D00),
    Fn("PD", 1, 1, 20, 0x07, 0x1400, 0x800, 0, 0xF9),
    Fn("PS", 1, 1, 20, 0x07, 0x1400, 0x800, 0, 0xFE),
    Name("ANALYSIS", 0, 0x07, 0x20000, 0x800, 0, 0, 0.0, &ExprEngineValues::analysis),
    Name("DCINPUT1", 0, 0x14, 0x20000, 0x800, 0, 0, 0.0, &ExprEngineValues::dcInput1),
    Name("TMIN", 0, 0x0F, 0x20000, 0x800, 0x800, 0, 0.0, &ExprEngineValues::tMin),
    Name("TMAX", 0, 0x0F, 0x20000, 0x800, 0x800, 0, 0.0, &ExprEngineValues::tMax),
    Name("FMIN", 0, 0x0F, 0x20000, 0x800, 0x2000, 0, 0.0, &ExprEngineValues::fMin),
    Name("FMAX", 0, 0x0F, 0x20000, 0x800, 0x2000, 0, 0.0, &ExprEngineValues::fMax),
    Name("GMIN", 0, 0x07, 0x20000, 0x800, 0x80000000, 0, 0.0, &ExprEngineValues::gmin),
    Name("DT", 0, 0x01, 0x20000, 0x800, 0, 0, 0.0, &ExprEngineValues::dt),
    Name("VT", 0, 0x07, 0x20000, 0x800, 0x1, 0, 0.0, &ExprEngineValues::vt),
    Name("TEMP", 0, 0x07, 0x20000, 0x800, 0x10000, 0, 0.0, &ExprEngineValues::temp),
    Name("T", 0, 0x07, 0x20000, 0x800, 0x800, 0, 0.0, &ExprEngineValues::time),
    Name("TIME", 0, 0x07, 0x20000, 0x800, 0x800, 0, 0.0, &ExprEngineValues::time),
    Name("S", 29, 0x07, 0x10000, 0x800, 0x1000, 0, 0.0, nullptr),
    Name("F", 0, 0x07, 0x20000, 0x800, 0x2000, 0, 0.0, &ExprEngineValues::frequency),
    Fn("RE", 1, 1, 35, 0x0F, 0x800, 0x800, 0, 0),
    Fn("REAL", 1, 1, 35, 0x0F, 0x800, 0x800, 0, 0),
    Fn("IM", 1, 1, 36, 0x0F, 0x800, 0x800, 0, 0),
    Fn("IMG", 1, 1, 36, 0x0F, 0x800, 0x800, 0, 0),
    Fn("IMAG", 1, 1, 36, 0x0F, 0x800, 0x800, 0, 0),
    Fn("MAG", 1, 1, 37, 0x0F, 0x800, 0x800, 0x40000000, 0),
    Fn("M", 1, 1, 37, 0x0F, 0x800, 0x800, 0x40000000, 0),
    Fn("PH", 1, 1, 38, 0x17, 0x800, 0x800, 0x80080, 0),
    Fn("PHASE", 1, 1, 38, 0x17, 0x800, 0x800, 0x80080, 0),
    Fn("P", 1, 1, 38, 0x17, 0x800, 0x800, 0x80080, 0),
    Fn("GD", 1, 1, 39, 0x17, 0x800, 0x800, 0x80000, 0),
    Name("INOISE", 40, 0x12, 0x10000, 0x800, 0x8000, 0, 0.0, nullptr),
    Name("ONOISE", 41, 0x12, 0x10000, 0x800, 0x8000, 0, 0.0, nullptr),
    Fn("FFT", 1, 1, 48, 0x13, 0x800, 0x800, 0x20000, 0),
    Fn("HARM", 1, 1, 47, 0x13, 0x800, 0x800, 0x20000, 0),
    Fn("IFT", 1, 1, 49, 0x13, 0x800, 0x800, 0x20000, 0),
    Fn("CONJ", 1, 1, 50, 0x13, 0x800, 0x800, 0x20000, 0),
    Fn("PSD", 1, 1, 51, 0x13, 0x800, 0x800, 0x20000, 0),
    Fn("CMUL", 2, 2, 52, 0x13, 0x800, 0x800, 0x20000, 0),
    Fn("SUM", 2, 3, 43, 0x17, 0x800, 0x800, 0xA0000, 0),
    Fn("DEL", 1, 2, 44, 0x17, 0x800, 0x800, 0x400A0000, 0),
    Fn("DDT", 1, 1, 157, 0x11, 0x800, 0x800, 0x80000, 0),
    Fn("DD", 1, 1, 578, 0x17, 0x800, 0x800, 0x80000, 0),
    Fn("SDT", 1, 2, 158, 0x11, 0x800, 0x800, 0x80000, 0),
    Fn("SD", 1, 2, 579, 0x17, 0x800, 0x800, 0x80000, 0),
    Fn("RMS", 1, 2, 45, 0x17, 0x800, 0x800, 0xA0000, 0),
    Fn("AVG", 1, 2, 46, 0x17, 0x800, 0x800, 0x400A0000, 0),
    Fn("THD", 1, 2, 66, 0x13, 0x800, 0x800, 0x24000, 0),
    Fn("IHD", 1, 2, 67, 0x13, 0x800, 0x800, 0x24000, 0),
    Fn("CS", 2, 2, 53, 0x13, 0x800, 0x800, 0x20000, 0),
    Fn("CC", 2, 2, 54, 0x13, 0x800, 0x800, 0x20000, 0),
    Fn("AS", 1, 1, 55, 0x13, 0x800, 0x800, 0x20000, 0),
    Fn("AC", 1, 1, 56, 0x13, 0x800, 0x800, 0x20000, 0),
    Fn("COH", 2, 2, 57, 0x13, 0x800, 0x800, 0x60000, 0),
    Fn("PWR", 2, 2, 159, 0x0F, 0x800, 0x800, 0, 0),
    Fn("PWRS", 2, 2, 160, 0x0F, 0x800, 0x800, 0, 0),
    Fn("POW", 2, 2, 68, 0x0F, 0x800, 0x800, 0, 0),
    Fn("SIN", 1, 1, 71, 0x0F, 0x800, 0x800, 0, 0),
    Fn("COS", 1, 1, 72, 0x0F, 0x800, 0x800, 0, 0),
    Fn("LOG", 1, 1, 79, 0x0F, 0x800, 0x800, 0, 0),
    Fn("LOG10", 1, 1, 79, 0x0F, 0x800, 0x800, 0, 0),
    Fn("LN", 1, 1, 73, 0x0F, 0x800, 0x800, 0, 0),
    Fn("EXP", 1, 1, 74, 0x0F, 0x800, 0x800, 0, 0),
    Fn("TAN", 1, 1, 75, 0x0F, 0x800, 0x800, 0, 0),
    Fn("ATN", 1, 1, 76, 0x0F, 0x800, 0x800, 0x100, 0),
    Fn("ARCTAN", 1, 1, 76, 0x0F, 0x800, 0x800, 0x100, 0),
    Fn("ATAN2", 2, 2, 152, 0x0F, 0x800, 0x800, 0x100, 0),
    Fn("ATAN", 1, 1, 76, 0x0F, 0x800, 0x800, 0x100, 0),
    Fn("MIN", 2, 2, 153, 0x0F, 0x800, 0x800, 0x40000000, 0),
    Fn("MAX", 2, 2, 154, 0x0F, 0x800, 0x800, 0x40000000, 0),
    Fn("IF", 3, 3, 155, 0x0F, 0x800, 0x800, 0, 0),
    Fn("LIMIT", 3, 3, 156, 0x0F, 0x800, 0x800, 0, 0),
    Fn("TABLE", 3, 1001, 165, 0x0F, 0x800, 0x800, 0, 0),
    Fn("ACOSH", 1, 1, 161, 0x0F, 0x800, 0x800, 0, 0),
    Fn("ASINH", 1, 1, 162, 0x0F, 0x800, 0x800, 0, 0),
    Fn("ATANH", 1, 1, 163, 0x0F, 0x800, 0x800, 0, 0),
    Fn("J0", 1, 1, 568, 0x0F, 0x800, 0x800, 0, 0),
    Fn("J1", 1, 1, 569, 0x0F, 0x800, 0x800, 0, 0),
    Fn("JN", 2, 3, 570, 0x0F, 0x800, 0x800, 0, 0),
    Fn("Y0", 1, 1, 571, 0x0F, 0x800, 0x800, 0, 0),
    Fn("Y1", 1, 1, 572, 0x0F, 0x800, 0x800, 0, 0),
    Fn("YN", 2, 3, 573, 0x0F, 0x800, 0x800, 0, 0),
    Fn("FACT", 1, 1, 575, 0x0F, 0x800, 0x800, 0, 0),
    Fn("SERIES", 4, 4, 574, 0x0F, 0x800, 0x800, 0, 0),
    Fn("RISE_TIME", 5, 5, 520, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("FALL_TIME", 5, 5, 521, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("PEAK", 3, 3, 523, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("PEAK_X", 3, 3, 522, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("PEAK_Y", 3, 3, 523, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("SLOPE", 4, 4, 540, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("VALLEY", 3, 3, 525, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("VALLEY_X", 3, 3, 524, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("VALLEY_Y", 3, 3, 525, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("HIGH", 2, 2, 531, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("HIGH_X", 2, 2, 530, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("HIGH_Y", 2, 2, 531, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("LOW", 2, 2, 533, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("LOW_X", 2, 2, 532, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("LOW_Y", 2, 2, 533, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("PEAK_VALLEY", 3, 3, 526, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("PERIOD", 3, 3, 527, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("FREQUENCY", 3, 3, 528, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("WIDTH", 4, 4, 529, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("X_LEVEL", 4, 4, 534, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("Y_LEVEL", 4, 4, 535, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("X_DELTA", 5, 5, 536, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("Y_DELTA", 5, 5, 537, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("X_RANGE", 5, 5, 538, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("Y_RANGE", 5, 5, 539, 0x20, 0x80000, 0x800, 0x20000000, 0),
    Fn("ABS", 1, 1, 77, 0x0F, 0x800, 0x800, 0x40000000, 0),
    Fn("DB", 1, 1, 80, 0x0F, 0x800, 0x800, 0, 0),
    Fn("SGN", 1, 1, 82, 0x0F, 0x800, 0x800, 0, 0),
    Fn("SQRT", 1, 1, 81, 0x0F, 0x800, 0x800, 0, 0),
    Fn("COSH", 1, 1, 83, 0x0F, 0x800, 0x800, 0, 0),
    Fn("SINH", 1, 1, 84, 0x0F, 0x800, 0x800, 0, 0),
    Fn("TANH", 1, 1, 85, 0x0F, 0x800, 0x800, 0, 0),
    Fn("COTH", 1, 1, 86, 0x0F, 0x800, 0x800, 0, 0),
    Fn("ACOS", 1, 1, 125, 0x0F, 0x800, 0x800, 0, 0),
    Fn("ASIN", 1, 1, 126, 0x0F, 0x800, 0x800, 0, 0),
    Name("RND", 87, 0x0F, 0x10000, 0x800, 0, 0, 0.0, nullptr),
    Fn("STP", 1, 1, 150, 0x07, 0x10000, 0x800, 0x8000000, 0),
    Fn("IMPULSE", 1, 1, 151, 0x07, 0x10000, 0x800, 0x10000000, 0),
    Name("WAVEFORMX", 551, 0x17, 0x20000, 0x800, 0x1000000, 0, 0.0, nullptr),
    Name("WAVEFORMY", 552, 0x17, 0x20000, 0x800, 0x1000000, 0, 0.0, nullptr),
    Name("IMPORT", 42, 0x17, 0x20000, 0x800, 0x1000000, 0, 0.0, nullptr),
    Name("IMP", 42, 0x17, 0x20000, 0x800, 0x1000000, 0, 0.0, nullptr),
    Fn("DIFA", 2, 3, 122, 0x07, 0x800, 0x40000, 0x2000000, 0),
    Fn("D", 1, 1, 120, 0x05, 0x1100, 0x40, 0x100000, 0x10000),
    Fn("DIFD", 2, 3, 127, 0x07, 0x840, 0x40000, 0x2100000, 0x10000),
    Fn("BIN", 1, 32, 121, 0x05, 0x100, 0x4000, 0x900000, 0x10000),
    Fn("BINARY", 1, 32, 121, 0x05, 0x100, 0x4000, 0x900000, 0x10000),
    Fn("OCT", 1, 32, 121, 0x05, 0x100, 0x8000, 0x500000, 0x10000),
    Fn("DEC", 1, 32, 121, 0x05, 0x100, 0x10000, 0x4100000, 0x10000),
    Fn("HEX", 1, 32, 121, 0x05, 0x100, 0x20000, 0x300000, 0x10000),
    Fn("CASE", 1, 200, 123, 0x07, 0x2E8, 0x80, 0, 0x10000),
    Fn("DELAY", 3, 3, 512, 0x07, 0x804, 0x80, 0, 0x10000),
    Fn("CHANGED", 2, 2, 513, 0x07, 0x805, 0x20, 0, 0x10000),
    Fn("CHANGED_LH", 2, 2, 514, 0x07, 0x805, 0x20, 0, 0x10000),
    Fn("CHANGED_HL", 2, 2, 515, 0x07, 0x805, 0x20, 0, 0x10000),
    Name("TRN_LH", 274, 0x07, 0x10000, 0x200, 0, 0x10000, 0.0, nullptr),
    Name("TRN_LZ", 276, 0x07, 0x10000, 0x200, 0, 0x10000, 0.0, nullptr),
    Name("TRN_L$", 280, 0x07, 0x10000, 0x200, 0, 0x10000, 0.0, nullptr),
    Name("TRN_HL", 289, 0x07, 0x10000, 0x200, 0, 0x10000, 0.0, nullptr),
    Name("TRN_HZ", 292, 0x07, 0x10000, 0x200, 0, 0x10000, 0.0, nullptr),
    Name("TRN_H$", 296, 0x07, 0x10000, 0x200, 0, 0x10000, 0.0, nullptr),
    Name("TRN_ZL", 321, 0x07, 0x10000, 0x200, 0, 0x10000, 0.0, nullptr),
    Name("TRN_ZH", 322, 0x07, 0x10000, 0x200, 0, 0x10000, 0.0, nullptr),
    Name("TRN_Z$", 328, 0x07, 0x10000, 0x200, 0, 0x10000, 0.0, nullptr),
    Name("TRN_$L", 385, 0x07, 0x10000, 0x200, 0, 0x10000, 0.0, nullptr),
    Name("TRN_$H", 386, 0x07, 0x10000, 0x200, 0, 0x10000, 0.0, nullptr),
    Name("TRN_$Z", 388, 0x07, 0x10000, 0x200, 0, 0x10000, 0.0, nullptr),
    Op("<", 91, 9, 0x800),
    Op(">", 92, 9, 0x800),
    Op(">=", 93, 9, 0x800),
    Op("<=", 94, 9, 0x800),
    Op("!=", 95, 8, 0x820),
    Op("<>", 95, 8, 0x800),
    Op("==", 96, 8, 0x820),
    Op("=", 96, 8, 0x800),
    Op("**", 68, 13, 0x800),
    Op("*", 100, 11, 0x800),
    Op("/", 101, 11, 0x800),
    Op("+", 102, 10, 0x3C800),
    Op("-", 103, 10, 0x3C800),
    Op("~", 104, 12, 0x3C860),
    Op("&", 105, 7, 0x3C860),
    Op("^", 106, 6, 0x3C860),
    Op("|", 107, 5, 0x3C860),
    Op("AND", 88, 4, 0x800),
    Op("NAND", 115, 4, 0x800),
    Op("OR", 89, 2, 0x800),
    Op("NOR", 116, 2, 0x800),
    Op("XOR", 90, 3, 0x800),
    Op("NOT", 78, 12, 0x800),
    Op("DIV", 70, 11, 0x3C800),
    Op("MOD", 69, 11, 0x3C800),
    Name("E", 0, 0x0F, 0x8000, 0x800, 0, 0, std::numbers::e, nullptr),
    Name("J", 164, 0x0F, 0x10000, 0x800, 0, 0, 0.0, nullptr),
    Name("_AC", 0, 0x0F, 0x8000, 0x800, 0, 0, 1.0, nullptr),
    Name("_DC", 0, 0x0F, 0x8000, 0x800, 0, 0, 2.0, nullptr),
    Name("_TRANSIENT", 0, 0x0F, 0x8000, 0x800, 0, 0, 0.0, nullptr),
    Name("_DYNAMICDC", 0, 0x0F, 0x8000, 0x800, 0, 0, 3.0, nullptr),
    Name("_TF", 0, 0x0F, 0x8000, 0x800, 0, 0, 4.0, nullptr),
    Name("_SENS", 0, 0x0F, 0x8000, 0x800, 0, 0, 5.0, nullptr),
    Name("PI", 0, 0x0F, 0x8000, 0x800, 0, 0, 3.141592653589793, nullptr),
    Name("TRUE", 0, 0x0F, 0x8000, 0x820, 0x10000, 0, 1.0, nullptr),
    Name("FALSE", 0, 0x0F, 0x8000, 0x820, 0x10000, 0, 0.0, nullptr),
};

namespace {

// For each character, the first row whose name begins with it; the scan for a name runs from
// there to the end of the table.
constexpr std::array<int16_t, 256> BuildExprFirstIndex() {
  std::array<int16_t, 256> index{};
  // A character that begins no name keeps kExprSymbolCount, one past the last row, and a scan
  // started there ends at once. The entries are int16_t, so the table must stay below 32768 rows.
  index.fill(kExprSymbolCount);
  // Rows are visited from the last to the first, so the write that stays is the one of the lowest
  // row: for V, the entries of VALLEY and VT are overwritten until row 0 is left. The other
  // direction would keep the last row and hide the earlier ones from the scan.
  for (int row = kExprSymbolCount - 1; row >= 0; --row) {
    index[static_cast<unsigned char>(kExprSymbols[row].name[0])] = static_cast<int16_t>(row);
  }
  return index;
}

// The characters that occur in the names of rows without arguments: a word holding any other
// character cannot be a reserved name.
constexpr std::array<bool, 256> BuildReservedCharacters() {
  // Filled from the table itself, so a new row without arguments extends the set on its own. As it
  // stands it holds "1" (from DCINPUT1), "_", "$" and the operator characters, but no lower-case
  // letter, no other digit and none of B, K and Q.
  std::array<bool, 256> set{};
  for (const ExprSymbol& row : kExprSymbols) {
    if (row.maxArgs != 0) continue;
    for (const char* c = row.name; *c; ++c) set[static_cast<unsigned char>(*c)] = true;
  }
  return set;
}

// Both arrays are computed by the compiler and must follow the table they read. Being constants,
// they are ready before any static initializer runs, so lookups work during program start as well.
constexpr std::array<int16_t, 256> kFirstIndex = BuildExprFirstIndex();
constexpr std::array<bool, 256> kReservedCharacters = BuildReservedCharacters();

}  // namespace

// The result can be kExprSymbolCount, which is a valid start for FindExprSymbolFrom but not a row
// to read.
int ExprFirstIndex(unsigned char first) { return kFirstIndex[first]; }

// Compares whole tokens, so ">" never matches the row of ">=" and the caller must have cut the
// token to its full length. A firstRow of kExprSymbolCount gives null; a negative one is not
// allowed. The scan cannot stop where the first letter changes, because rows of one letter are
// scattered: VT and VALLEY stand far below VBM. The returned row belongs to the table and must not
// be freed.
const ExprSymbol* FindExprSymbolFrom(std::string_view token, int firstRow) {
  for (int row = firstRow; row < kExprSymbolCount; ++row) {
    if (token == kExprSymbols[row].name) return &kExprSymbols[row];
  }
  return nullptr;
}

// "VT" starts at row 0, the first row with a V, and walks down to its own row; "vt" starts past
// the last row and gives null. Text in mixed case must be converted to upper case first if it is
// to match.
const ExprSymbol* FindExprSymbol(std::string_view token) {
  if (token.empty()) return nullptr;
  return FindExprSymbolFrom(token, ExprFirstIndex(static_cast<unsigned char>(token[0])));
}

// Several spellings can share an opcode, and the first in the table stands for them: 523 gives
// PEAK and not PEAK_Y, 68 gives POW and not "**". Opcode 0 gives the ANALYSIS row although many
// names have it, so it identifies nothing. An opcode without a row, such as 110, gives null.
const ExprSymbol* FindExprSymbolByOpcode(int opcode) {
  for (const ExprSymbol& row : kExprSymbols) {
    if (row.opcode == opcode) return &row;
  }
  return nullptr;
}

// True as soon as a matching row has the kExprClassNodeArg bit, whatever its argument count.
bool IsExprPartArgName(std::string_view name) {
  for (const ExprSymbol& row : kExprSymbols) {
    if ((row.argClasses & kExprClassNodeArg) && EqualsNoCase(name, row.name)) return true;
  }
  return false;
}

// A result of 0 has two meanings: no function has this name, or its row names no device class, as
// for SIN. The minArgs test leaves out names and operators, so TRN_LH gives 0 although its row
// holds 0x10000, while "vb" gives 0x2030.
uint32_t ExprFunctionDeviceClasses(std::string_view name) {
  for (const ExprSymbol& row : kExprSymbols) {
    if (row.minArgs != 0 && EqualsNoCase(name, row.name)) return row.deviceClasses;
  }
  return 0;
}

// Beyond the rows with an argument list it accepts those with kExprFlagWaveformRef, even where
// they take no arguments. Case is ignored, so "sin" is a function here, whereas
// TokenIsExprFunction takes only "SIN".
bool IsExprFunctionName(std::string_view name) {
  for (const ExprSymbol& row : kExprSymbols) {
    if ((row.minArgs != 0 || (row.quantityFlags & kExprFlagWaveformRef)) &&
        EqualsNoCase(name, row.name)) {
      return true;
    }
  }
  return false;
}

// Gives the least number of arguments, not the greatest: 3 for TABLE, which takes up to 1001, and
// 1 for V, which takes up to 2. A 0 does not prove that the name exists, since unknown words,
// plain names and operators all give it.
int ExprNameArgCount(std::string_view name) {
  for (const ExprSymbol& row : kExprSymbols) {
    if (EqualsNoCase(name, row.name)) return row.minArgs;
  }
  return 0;
}

// Wider than IsExprPartArgName in the class bits, as either of the two is enough, but narrower in
// the rows: minArgs must not be 0, which keeps plain names and operators out whatever their
// argClasses hold.
bool IsExprNodeFunction(std::string_view name) {
  for (const ExprSymbol& row : kExprSymbols) {
    if ((row.argClasses & (kExprClassNodeArg | kExprClassPartArg)) && row.minArgs != 0 &&
        EqualsNoCase(name, row.name)) {
      return true;
    }
  }
  return false;
}

// With first letter Q and class word 0x10 this finds six rows, QBE, QEB, QBC, QCB, QCS and QSC; Q
// itself has 0xA, which shares no bit with 0x10. The calls are appended in table order to whatever
// out already holds, so the result is the number added and not the size of out. With a null out it
// only counts.
int ListPartExprFunctions(std::vector<std::string>* out, char firstLetter, std::string_view partName,
                          uint32_t partClassWord) {
  int count = 0;
  for (const ExprSymbol& row : kExprSymbols) {
    // One common bit is enough for a match, and a class word of 0 matches nothing. The letter is
    // compared exactly, so it must be upper case. It does not tell the kind of quantity by itself:
    // D with 0x10000 yields D, DIFD, DEC and DELAY.
    if (row.minArgs == 0 || row.name[0] != firstLetter || !(row.deviceClasses & partClassWord)) {
      continue;
    }
    ++count;
    if (out) out->push_back(std::string(row.name) + "(" + std::string(partName) + ")");
  }
  return count;
}

// The exact test for functions alone: names without arguments give false, WAVEFORMX among them.
bool TokenIsExprFunction(std::string_view token) {
  // This saves the scan and changes no result, because no name in the table begins with a digit.
  // The empty check must come first, as token[0] may not be read on an empty view.
  if (!token.empty() && HasCharClass(static_cast<unsigned char>(token[0]), kClassDigit)) return false;
  for (const ExprSymbol& row : kExprSymbols) {
    if (row.maxArgs != 0 && token == row.name) return true;
  }
  return false;
}

// With alsoFunctions every row is reserved, otherwise just the rows without arguments, which
// include operators such as AND. So SIN is reserved only with the flag and TIME in both cases;
// "time" is not reserved, as case counts.
bool IsExprReservedName(std::string_view name, bool alsoFunctions) {
  // A quick way out for words that cannot match: "R2" fails at "2" without a look at the table,
  // while "R1" passes and is left to the scan below. The filter must not run for functions, whose
  // names were left out of the set: ABS holds a B and would be refused.
  if (!alsoFunctions) {
    for (char c : name) {
      // The cast matters for characters above 127, which would give a negative index where char is
      // signed.
      if (!kReservedCharacters[static_cast<unsigned char>(c)]) return false;
    }
  }
  for (const ExprSymbol& row : kExprSymbols) {
    if ((alsoFunctions || row.maxArgs == 0) && name == row.name) return true;
  }
  return false;
}

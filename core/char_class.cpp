/*
 * Works out the class bits and both case maps for all 256 byte values at compile time, then copies
 * them into the writable global tables that the inline helpers in the header read. The built
 * values stay behind as an unchanging master copy, and InitCharacterTables copies from it again. A
 * character's classes are therefore decided in one place, while run-time changes touch only the
 * global copy.
 */
#include "core/char_class.h"

#include <array>
#include <string_view>

namespace {

struct CharacterTables {
  std::array<uint32_t, 256> classes{};
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
};

// Membership in a set of characters where the end of text (code 0) counts as a member, as a
// character search through a zero-terminated text finds its terminator.
constexpr bool InSetOrEnd(int c, std::string_view set) {
  return c == 0 || set.find(static_cast<char>(c)) != std::string_view::npos;
}

constexpr bool InSet(int c, std::string_view set) {
  return c != 0 && set.find(static_cast<char>(c)) != std::string_view::npos;
}

// Builds every entry from its own earlier bits in a fixed order: the derived classes (name
// with dot, number, name end) read bits set before them.
constexpr CharacterTables BuildCharacterTables() {
  CharacterTables t;
  for (int c = 0; c < 256; ++c) {
    const bool digit = c >= '0' && c <= '9';
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool letter = lower || upper;
    // Only the ASCII letters move, by 32: 'A' (65) becomes 97 here, and 'a' (97) becomes 65 in the
    // other map. Digits, punctuation and codes from 128 up map to themselves.
    t.lower[c] = static_cast<unsigned char>(upper ? c + 32 : c);
    t.upper[c] = static_cast<unsigned char>(lower ? c - 32 : c);
    uint32_t bits = 0;
    if (lower) bits |= kClassLower;
    if (upper) bits |= kClassUpper;
    if (letter || digit) bits |= kClassAlnum;
    if (digit) bits |= kClassDigit;
    if (digit && c < '8') bits |= kClassOctalDigit;
    if (digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) bits |= kClassHexDigit;
    if (c == '.') bits |= kClassDot;
    if ((c >= 9 && c <= 13) || c == ' ') bits |= kClassBlank;
    if (c == 0) bits |= kClassEnd;
    // Classes overlap, so one character can carry many bits: '-' is a name character, a number
    // start, an operator and an expression delimiter at once. Which role applies depends on the
    // mask a caller tests.
    if (letter || digit || InSet(c, "_$/-+*%")) bits |= kClassName;
    if (bits & (kClassName | kClassDot)) bits |= kClassNameDot;
    if (letter || c == '_') bits |= kClassIdentStart;
    if (letter || digit || c == '_') bits |= kClassIdent;
    if (digit || InSet(c, ".-+")) bits |= kClassNumberStart;
    // 'e' and 'E' can continue a number but not start one, so "1e5" scans whole while "e5" does
    // not begin as a number.
    if ((bits & kClassNumberStart) || c == 'e' || c == 'E') bits |= kClassNumber;
    if ((bits & (kClassBlank | kClassEnd)) || c == '(') bits |= kClassNameEnd;
    if (InSet(c, " ,=()\"{|}")) bits |= kClassSeparator;
    if (InSet(c, "01RFX")) bits |= kClassDigitalLevel;
    if (InSet(c, "<>=!")) bits |= kClassCompare;
    if (InSet(c, "*/+-~&^|")) bits |= kClassOperator;
    // Code 0 is a member of this set and the next two, so a scan for a delimiter stops at the
    // terminator without a separate end test.
    if (InSetOrEnd(c, ",=()[]<>")) bits |= kClassFieldEnd;
    if (InSetOrEnd(c, ",=()[]<>% ")) bits |= kClassFieldEndPercent;
    if (InSetOrEnd(c, " ,=()[]<>^~*/+-='!|&")) bits |= kClassExprDelimiter;
    if (c >= 32 && c <= 126) bits |= kClassPrintable;
    t.classes[c] = bits;
  }
  // These bits are added after the loop because the loop assigns each entry outright and would
  // overwrite them.
  t.classes[' '] |= kClassSpace;
  t.classes['('] |= kClassOpenParen;
  t.classes[','] |= kClassComma;
  t.classes['}'] |= kClassCloseBrace;
  t.classes['='] |= kClassEquals;
  t.classes[')'] |= kClassCloseParen;
  t.classes['{'] |= kClassOpenBrace;
  return t;
}

constexpr CharacterTables kBuiltTables = BuildCharacterTables();

}  // namespace

// The tables are constant-initialised from the built values, so they hold them before any
// dynamic initialiser runs, whatever the order of translation units.
#define QNTR_ROW16(table, b)                                                                    \
  table[b + 0], table[b + 1], table[b + 2], table[b + 3], table[b + 4], table[b + 5],          \
      table[b + 6], table[b + 7], table[b + 8], table[b + 9], table[b + 10], table[b + 11],    \
      table[b + 12], table[b + 13], table[b + 14], table[b + 15]
#define QNTR_ALL256(table)                                                                      \
  QNTR_ROW16(table, 0), QNTR_ROW16(table, 16), QNTR_ROW16(table, 32), QNTR_ROW16(table, 48),     \
      QNTR_ROW16(table, 64), QNTR_ROW16(table, 80), QNTR_ROW16(table, 96),                      \
      QNTR_ROW16(table, 112), QNTR_ROW16(table, 128), QNTR_ROW16(table, 144),                   \
      QNTR_ROW16(table, 160), QNTR_ROW16(table, 176), QNTR_ROW16(table, 192),                   \
      QNTR_ROW16(table, 208), QNTR_ROW16(table, 224), QNTR_ROW16(table, 240)

// A built-in array cannot be initialised from a std::array, so the macros spell out all 256
// elements.
constinit uint32_t CharClassTable[256] = {QNTR_ALL256(kBuiltTables.classes)};
constinit unsigned char UpperCaseMap[256] = {QNTR_ALL256(kBuiltTables.upper)};
constinit unsigned char LowerCaseMap[256] = {QNTR_ALL256(kBuiltTables.lower)};

#undef QNTR_ALL256
#undef QNTR_ROW16

// Discards any run-time change to the tables, including a moved expression delimiter.
void InitCharacterTables() {
  for (int c = 0; c < 256; ++c) {
    CharClassTable[c] = kBuiltTables.classes[c];
    UpperCaseMap[c] = kBuiltTables.upper[c];
    LowerCaseMap[c] = kBuiltTables.lower[c];
  }
}

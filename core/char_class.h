// The program-wide character class table and case maps. Every parser tests characters against
// this table with a mask of one or more class bits, so the whole program agrees on what a name,
// a number or a delimiter is. The table is filled before main and stays writable: the define
// scanner moves `/` in and out of the expression delimiters at run time.
#pragma once

#include <cstdint>

constexpr uint32_t kClassName = 1u << 0;         // letters, digits, _ $ / - + * %
constexpr uint32_t kClassIdent = 1u << 1;        // letters, digits, _
constexpr uint32_t kClassIdentStart = 1u << 2;   // letters, _
constexpr uint32_t kClassNameDot = 1u << 3;      // name characters and .
constexpr uint32_t kClassNumber = 1u << 4;       // number start characters and e E
constexpr uint32_t kClassNameEnd = 1u << 5;      // blanks, end of text, (
constexpr uint32_t kClassNumberStart = 1u << 6;  // digits . - +
constexpr uint32_t kClassSeparator = 1u << 7;    // space , = ( ) " { | }
constexpr uint32_t kClassAlnum = 1u << 8;        // letters and digits
// Bit 9 is carried by no character.
constexpr uint32_t kClassDot = 1u << 10;
constexpr uint32_t kClassDigit = 1u << 11;
constexpr uint32_t kClassOperator = 1u << 12;       // * / + - ~ & ^ |
constexpr uint32_t kClassCompare = 1u << 13;        // < > = !
constexpr uint32_t kClassDigitalLevel = 1u << 14;   // 0 1 R F X
constexpr uint32_t kClassCloseParen = 1u << 15;
constexpr uint32_t kClassFieldEnd = 1u << 16;         // ,=()[]<> and end of text
constexpr uint32_t kClassFieldEndPercent = 1u << 17;  // ,=()[]<>% space and end of text
constexpr uint32_t kClassBlank = 1u << 18;            // codes 9-13 and space
constexpr uint32_t kClassEnd = 1u << 19;              // code 0
constexpr uint32_t kClassHexDigit = 1u << 20;
constexpr uint32_t kClassOpenParen = 1u << 21;
constexpr uint32_t kClassEquals = 1u << 22;
constexpr uint32_t kClassLower = 1u << 23;
constexpr uint32_t kClassUpper = 1u << 24;
constexpr uint32_t kClassPrintable = 1u << 25;       // codes 32 to 126
constexpr uint32_t kClassExprDelimiter = 1u << 26;   // space ,=()[]<>^~*/+-'!|& and end of text
constexpr uint32_t kClassSpace = 1u << 27;
constexpr uint32_t kClassComma = 1u << 28;
constexpr uint32_t kClassOpenBrace = 1u << 29;
constexpr uint32_t kClassCloseBrace = 1u << 30;
constexpr uint32_t kClassOctalDigit = 1u << 31;

extern uint32_t CharClassTable[256];
extern unsigned char UpperCaseMap[256];
extern unsigned char LowerCaseMap[256];

// Restores the class table and both case maps to their built values.
void InitCharacterTables();

inline bool HasCharClass(unsigned char c, uint32_t mask) { return (CharClassTable[c] & mask) != 0; }

inline char ToUpperChar(char c) { return static_cast<char>(UpperCaseMap[static_cast<unsigned char>(c)]); }

inline char ToLowerChar(char c) { return static_cast<char>(LowerCaseMap[static_cast<unsigned char>(c)]); }

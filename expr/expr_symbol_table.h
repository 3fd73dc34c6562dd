// The expression symbol table: every name and operator an expression may contain, one constant
// row each. The compiler looks tokens up here and copies a row's opcode, precedence and classes
// into the ops it emits; the netlist and circuit readers ask whether a word is reserved, a
// function or a node function.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expr/expr_engine_values.h"

struct ExprSymbol {
  const char* name;        // upper-case name or operator spelling
  int16_t minArgs;         // fewest arguments; 0 for names without a list and for operators
  int16_t maxArgs;         // most arguments
  int16_t precedence;      // 15 operands, 14 functions, operators their own
  int16_t opcode;          // the op the compiler emits
  uint32_t analysisMask;   // where the name may be used (kExprIn... bits)
  uint32_t argClasses;     // a function's argument classes, else the row's token class
  uint32_t useClasses;     // the classes in which the row may appear
  uint32_t quantityFlags;  // unit class (low 16 bits) and feature flags
  uint32_t deviceClasses;  // for part functions: the device classes they apply to
  double value;            // a named constant's value
  // A variable's field in the simulator values; the compiler binds it to the instance the
  // expression reads (null for rows that are not variables).
  double ExprEngineValues::* variable;
};

constexpr int kExprSymbolCount = 274;
extern const ExprSymbol kExprSymbols[kExprSymbolCount];

// e, the value of the constant E.
extern const double kExprConstantE;

// The row at which the scan for a name starting with this character begins, or
// kExprSymbolCount when no name starts with it.
int ExprFirstIndex(unsigned char first);

// The first row whose name equals the token exactly, scanning from the token's first-character
// index; null when none. The compiler continues a scan with FindExprSymbolFrom.
const ExprSymbol* FindExprSymbol(std::string_view token);
const ExprSymbol* FindExprSymbolFrom(std::string_view token, int firstRow);

// The first row whose opcode is the given one (for messages that name an op); null when none.
const ExprSymbol* FindExprSymbolByOpcode(int opcode);

// Case-insensitive lookups over the whole table.
bool IsExprPartArgName(std::string_view name);
uint32_t ExprFunctionDeviceClasses(std::string_view name);
bool IsExprFunctionName(std::string_view name);
int ExprNameArgCount(std::string_view name);
bool IsExprNodeFunction(std::string_view name);

// For every row with arguments whose name begins with the letter (compared exactly) and whose
// device classes meet the part's class word: counts it and, when out is given, appends
// "NAME(PART)". Returns the count.
int ListPartExprFunctions(std::vector<std::string>* out, char firstLetter, std::string_view partName,
                          uint32_t partClassWord);

// Case-sensitive lookups.
bool TokenIsExprFunction(std::string_view token);
// With alsoFunctions false: true when the name equals a row without arguments (a name holding a
// character that occurs in no such row is never reserved); with it true every row is compared.
bool IsExprReservedName(std::string_view name, bool alsoFunctions);

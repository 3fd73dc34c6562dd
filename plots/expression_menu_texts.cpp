/*
 * Builds the text side of an expression field's variables menu from constant tables and the
 * expression symbol table. The function tables serve both the menu groups and the lookup that
 * turns a command id back into a name, so the two share one numbering. The chosen name then goes
 * to WrapInFunctionCall, which builds the field's new text. Device variable items come from
 * matching the class bits of symbols against those of circuit parts. Nothing here keeps state
 * between calls.
 */
#include "plots/expression_menu_texts.h"

#include <algorithm>
#include <cctype>

#include "core/case_compare.h"
#include "expr/expr_symbol_table.h"

namespace {

// Position matters in this and the following function arrays: inserting, removing or moving a name
// shifts the command id of every function after it.
constexpr const char* kComplex[] = {"DB", "RE", "IMG", "M", "P", "GD"};
constexpr const char* kDsp[] = {"FFT", "HARM", "IFT", "CONJ", "RMS", "THD", "CS", "CC", "AS", "AC", "COH"};
constexpr const char* kCalculus[] = {"DEL", "SUM", "AVG", "DD", "SD"};
constexpr const char* kBessel[] = {"J0", "J1", "JN", "Y0", "Y1", "YN"};
constexpr const char* kSeries[] = {"SERIES", "FACT"};
constexpr const char* kMiscellaneous[] = {"ABS", "PWRS", "PWR", "POW", "STP", "SGN", "SQRT"};
constexpr const char* kBoolean[] = {"MIN", "MAX", "IF", "LIMIT", "TABLE"};
constexpr const char* kTranscendental[] = {"SIN",  "COS",   "TAN",    "SINH",  "COSH",  "TANH",
                                           "COTH", "ASIN",  "ACOS",   "ATAN",  "ATAN2", "ARCTAN",
                                           "ASINH", "ACOSH", "ATANH", "LN",    "LOG",   "EXP"};

// Group order is part of the command numbering too. An ampersand marks the letter that selects the
// entry from the keyboard, so each title marks a different one, as in "Ca&lculus" beside
// "&Complex".
constexpr FunctionMenuGroup kGroups[] = {
    {"&Complex", kComplex},   {"&DSP", kDsp},         {"Ca&lculus", kCalculus},
    {"&Bessel", kBessel},     {"&Series", kSeries},   {"&Miscellaneous", kMiscellaneous},
    {"B&oolean", kBoolean},   {"&Transcendental", kTranscendental},
};

constexpr const char* kAnalysisVariables[] = {"T", "TIME", "TMIN", "TMAX", "F", "FMIN", "FMAX", "GMIN", "VT", "TEMP", "S"};
constexpr const char* kConstants[] = {"E", "J", "PI", "TRUE", "FALSE"};

std::string TrimmedMenuText(std::string_view text) {
  size_t b = 0;
  // The end is exclusive, so text made only of blanks leaves both bounds equal and gives an empty
  // string.
  size_t e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

}  // namespace

std::span<const FunctionMenuGroup> FunctionMenuGroups() { return kGroups; }

// Ids are counted off rather than stored: Complex has six names, 3400 to 3405, so 3406 yields
// "FFT". The view points at a string literal and stays valid.
std::string_view FunctionOfCommand(int id) {
  int next = kFirstFunctionCommand;
  for (const FunctionMenuGroup& group : kGroups) {
    for (const char* name : group.names) {
      if (next++ == id) return name;
    }
  }
  return {};
}

std::span<const char* const> AnalysisVariableNames() { return kAnalysisVariables; }
std::span<const char* const> ConstantNames() { return kConstants; }

std::vector<std::string> OperatorTexts() {
  std::vector<std::string> out;
  for (const ExprSymbol& symbol : kExprSymbols) {
    const unsigned char first = static_cast<unsigned char>(symbol.name[0]);
    // What remains after dropping empty names, words, numbers, brackets and the comma is taken as
    // an operator. An operator spelled with letters is therefore left out.
    if (first == 0 || std::isalnum(first) || first == '_' || first == '(' || first == ')' || first == ',') continue;
    if (std::find(out.begin(), out.end(), symbol.name) == out.end()) out.emplace_back(symbol.name);
  }
  return out;
}

std::string NodeVoltageItem(std::string_view node) { return "V(" + std::string(node.substr(0, 90)) + ")"; }

std::string DigitalStateItem(std::string_view node) { return "D(" + std::string(node.substr(0, 90)) + ")"; }

namespace {

// Symbol classes are the opcodes of the device quantity functions.
constexpr DeviceVariableGroup kDeviceGroups[] = {
    {"Device Voltages", 205, 11, false}, {"Device Currents", 206, 12, false}, {"Device Power", 208, 20, false},
    {"Resistances", 207, 19, true},      {"Charges", 209, 15, true},          {"Capacitances", 210, 16, true},
    {"Fluxes", 211, 17, true},           {"Inductances", 212, 18, true},      {"B Fields", 213, 13, true},
    {"H Fields", 214, 14, true},
};

}  // namespace

std::span<const DeviceVariableGroup> DeviceVariableGroups() { return kDeviceGroups; }

// Searches by id because the table is in display order, where 208 comes before 207. The pointer
// refers to a constant table, so the caller must not free it.
const DeviceVariableGroup* DeviceVariableGroupOf(int command_id) {
  for (const DeviceVariableGroup& group : kDeviceGroups) {
    if (group.commandId == command_id) return &group;
  }
  return nullptr;
}

std::vector<std::string> DeviceVariableItems(int symbol_class, const std::vector<DeviceVariablePart>& parts) {
  std::vector<std::string> items;
  for (const ExprSymbol& symbol : kExprSymbols) {
    if (symbol.opcode != symbol_class || symbol.minArgs == 0 || symbol.deviceClasses == 0) continue;
    for (const DeviceVariablePart& part : parts) {
      // One shared bit is enough: a symbol with bits 6 fits a part with bits 2, but not one with
      // bits 1.
      if ((symbol.deviceClasses & part.deviceClasses) == 0) continue;
      items.push_back(std::string(symbol.name) + "(" + part.name.substr(0, 90) + ")");
    }
  }
  return items;
}

std::string WrapInFunctionCall(std::string_view default_argument, std::string_view text, std::string_view function) {
  // The cut to 499 characters comes before trimming, so leading blanks use up part of that limit.
  std::string argument = TrimmedMenuText(text.substr(0, std::min<size_t>(text.size(), 499)));
  if (argument.empty()) argument = "?";
  const std::string name(function);
  // Names match in any letter case, but the result keeps the caller's spelling. With text " V(1) "
  // and default argument "T", "SUM" gives "SUM(V(1),T)".
  if (EqualsNoCase(name, "SUM")) return name + "(" + argument + "," + std::string(default_argument) + ")";
  if (EqualsNoCase(name, "CS") || EqualsNoCase(name, "COH")) return name + "(" + argument + ",f)";
  if (EqualsNoCase(name, "CC")) return name + "(" + argument + ",t)";
  std::string extra;
  // Starts at 1 because the field's text is the first argument: a count of 3 adds ",?,?", and a
  // count of 1 or less adds nothing.
  for (int i = 1; i < ExprNameArgCount(name); ++i) extra += ",?";
  return name + "(" + argument + extra + ")";
}

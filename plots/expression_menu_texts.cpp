#include "plots/expression_menu_texts.h"

#include <algorithm>
#include <cctype>

#include "core/case_compare.h"
#include "expr/expr_symbol_table.h"

namespace {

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

constexpr FunctionMenuGroup kGroups[] = {
    {"&Complex", kComplex},   {"&DSP", kDsp},         {"Ca&lculus", kCalculus},
    {"&Bessel", kBessel},     {"&Series", kSeries},   {"&Miscellaneous", kMiscellaneous},
    {"B&oolean", kBoolean},   {"&Transcendental", kTranscendental},
};

constexpr const char* kAnalysisVariables[] = {"T", "TIME", "TMIN", "TMAX", "F", "FMIN", "FMAX", "GMIN", "VT", "TEMP", "S"};
constexpr const char* kConstants[] = {"E", "J", "PI", "TRUE", "FALSE"};

std::string TrimmedMenuText(std::string_view text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

}  // namespace

std::span<const FunctionMenuGroup> FunctionMenuGroups() { return kGroups; }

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
    if (first == 0 || std::isalnum(first) || first == '_' || first == '(' || first == ')' || first == ',') continue;
    if (std::find(out.begin(), out.end(), symbol.name) == out.end()) out.emplace_back(symbol.name);
  }
  return out;
}

std::string NodeVoltageItem(std::string_view node) { return "V(" + std::string(node.substr(0, 90)) + ")"; }

std::string WrapInFunctionCall(std::string_view default_argument, std::string_view text, std::string_view function) {
  std::string argument = TrimmedMenuText(text.substr(0, std::min<size_t>(text.size(), 499)));
  if (argument.empty()) argument = "?";
  const std::string name(function);
  if (EqualsNoCase(name, "SUM")) return name + "(" + argument + "," + std::string(default_argument) + ")";
  if (EqualsNoCase(name, "CS") || EqualsNoCase(name, "COH")) return name + "(" + argument + ",f)";
  if (EqualsNoCase(name, "CC")) return name + "(" + argument + ",t)";
  std::string extra;
  for (int i = 1; i < ExprNameArgCount(name); ++i) extra += ",?";
  return name + "(" + argument + extra + ")";
}

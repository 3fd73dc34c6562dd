// What the variables menu of expression fields offers, without the menu: the analysis
// variables, the constants, the Functions menu's groups (command ids 3400 to 3461 in table
// order), the operators of the expression symbol table, the node voltage items, and the text a
// chosen function makes of the field (the field's text wrapped in a call).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// One popup of the Functions menu and its function names.
struct FunctionMenuGroup {
  const char* title;
  std::span<const char* const> names;
};

constexpr int kFirstFunctionCommand = 3400;
constexpr int kFirstDataCommand = 3500;

std::span<const FunctionMenuGroup> FunctionMenuGroups();
// The function of a Functions command id (empty when the id is none of them).
std::string_view FunctionOfCommand(int id);
std::span<const char* const> AnalysisVariableNames();
std::span<const char* const> ConstantNames();
// The operators of the symbol table, in table order, each once.
std::vector<std::string> OperatorTexts();
// "V(name)" for each analog node name (cut to 90 characters).
std::string NodeVoltageItem(std::string_view node);

// The field's text after choosing a function: the trimmed text ("?" when empty) as the first
// argument; SUM takes the default argument as its second, CS and COH take f, CC takes t, other
// functions "?" for each argument beyond the first.
std::string WrapInFunctionCall(std::string_view default_argument, std::string_view text, std::string_view function);

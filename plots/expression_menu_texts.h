// What the variables menu of expression fields offers, without the menu: the analysis
// variables, the constants, the Functions menu's groups (command ids 3400 to 3461 in table
// order), the operators of the expression symbol table, the node voltage items, and the text a
// chosen function makes of the field (the field's text wrapped in a call).
#pragma once

#include <cstdint>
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

// "D(name)" for each digital node name (cut to 90 characters).
std::string DigitalStateItem(std::string_view node);

// The device variable groups of the Variables menu: the title, the group's command id (which
// opens the list dialog when the group is too long for a menu), the symbol class of the
// expression symbol table whose names the group lists, and whether only transient analyses
// offer it.
struct DeviceVariableGroup {
  const char* title;
  int commandId;
  int symbolClass;
  bool transientOnly;
};
std::span<const DeviceVariableGroup> DeviceVariableGroups();
// The group of a command id; null when the id is none of them.
const DeviceVariableGroup* DeviceVariableGroupOf(int command_id);
// The command ids of the node groups.
constexpr int kNodeVoltagesCommand = 217;
constexpr int kDigitalStatesCommand = 218;

// A part of the built circuit as the device variables see it: its name and its device class bits.
struct DeviceVariablePart {
  std::string name;
  uint32_t deviceClasses = 0;
};
// The device variables of a symbol class: "NAME(PART)" for each symbol of the class with
// arguments and each part it applies to, symbol by symbol (the part name cut to 90 characters).
std::vector<std::string> DeviceVariableItems(int symbol_class, const std::vector<DeviceVariablePart>& parts);

// The field's text after choosing a function: the trimmed text ("?" when empty) as the first
// argument; SUM takes the default argument as its second, CS and COH take f, CC takes t, other
// functions "?" for each argument beyond the first.
std::string WrapInFunctionCall(std::string_view default_argument, std::string_view text, std::string_view function);

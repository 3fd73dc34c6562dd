/*
 * Turns a filter's type, response and circuit choice into letters and joins them with two caller
 * texts into the path of a macro file.
 */
#include "filter/filter_macro_name.h"

#include <algorithm>
#include <iterator>

#include "core/file_names.h"
#include "filter/filter_checks.h"
#include "filter/filter_data.h"

namespace {

constexpr size_t kMacroNameTextLimit = 99;
constexpr const char* kTypeLetters[kFilterTypeCount] = {"L", "H", "B", "N", "D"};
constexpr const char* kResponseLetters[kFilterResponseCount] = {"B", "C", "BE", "E", "I"};
constexpr const char* kCircuitLetters[] = {"S", "M", "T", "F", "K", "A", "D", "2"};

// An index outside the table gives "X", the same letter that stands for mixed stages.
const char* CircuitLetter(int circuit) {
  return circuit >= 0 && circuit < static_cast<int>(std::size(kCircuitLetters)) ? kCircuitLetters[circuit] : "X";
}

}  // namespace

std::string MacroNameLetters(const CFilter& filter) {
  const FilterSpec& s = filter.Spec;
  // Type and response are pulled to the nearest table entry, so a type of -1 yields "L" instead of
  // indexing before the array.
  const int type = std::clamp(s.Type, 0, kFilterTypeCount - 1);
  const int response = std::clamp(s.Response, 0, kFilterResponseCount - 1);
  std::string circuit;
  if (filter.IsActive) {
    const auto& stages = s.StageCircuit[static_cast<size_t>(type)][static_cast<size_t>(response)];
    circuit = CircuitLetter(stages[0]);
    // Slots beyond the stage count are ignored: with circuits 0 and 1 stored, one stage gives "S"
    // and two give "X".
    const int count = std::min(FilterStageCount(filter), kFilterUsedStageCircuits);
    for (int k = 1; k < count; ++k) {
      if (stages[static_cast<size_t>(k)] != stages[0]) circuit = "X";
    }
  } else {
    circuit = s.PassiveCircuit == kPassiveDual ? "D" : "S";
  }
  return std::string(kTypeLetters[type]) + "_" + kResponseLetters[response] + "_" + circuit;
}

std::string AutoMacroName(const CFilter& filter, const std::string& first, const std::string& second) {
  return DataDirectory() + MacroNameLetters(filter) + "_" + first.substr(0, kMacroNameTextLimit) + "_" +
         second.substr(0, kMacroNameTextLimit) + ".MAC";
}

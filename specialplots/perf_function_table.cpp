/*
 * Looks up and describes the performance functions from one constant table in which a row's
 * position is its function number. Text from a user or a file becomes a row through
 * FindPerfFunction, and that row then selects the argument count or the list text. Row order must
 * match the kPerf constants, because callers index by them. In each row the call argument count is
 * two, for waveform and condition, plus the number of labels. Rows outside the table are answered
 * with 0 or an empty string.
 */
#include "specialplots/perf_function_table.h"

#include "core/case_compare.h"

namespace {

// name, argument labels, defaults, Y result, marked points, arguments in an expression
constexpr std::array<PerfFunctionInfo, kPerfFunctionCount> kPerfFunctions{{
    {"Rise_Time", {"N", "Low", "High", nullptr}, {1, 1, 2}, 0, 2, 5},
    {"Fall_Time", {"N", "Low", "High", nullptr}, {1, 1, 2}, 0, 2, 5},
    {"Peak_X", {"N", nullptr, nullptr, nullptr}, {1, 0, 0}, 0, 1, 3},
    {"Peak_Y", {"N", nullptr, nullptr, nullptr}, {1, 0, 0}, 1, 1, 3},
    {"Valley_X", {"N", nullptr, nullptr, nullptr}, {1, 0, 0}, 0, 1, 3},
    {"Valley_Y", {"N", nullptr, nullptr, nullptr}, {1, 0, 0}, 1, 1, 3},
    {"Peak_Valley", {"N", nullptr, nullptr, nullptr}, {1, 0, 0}, 1, 2, 3},
    {"Period", {"N", nullptr, nullptr, nullptr}, {1, 0, 0}, 0, 2, 3},
    {"Frequency", {"N", nullptr, nullptr, nullptr}, {1, 0, 0}, 0, 2, 3},
    {"Width", {"N", "Level", nullptr, nullptr}, {1, 2, 0}, 0, 2, 4},
    {"High_X", {nullptr, nullptr, nullptr, nullptr}, {0, 0, 0}, 0, 1, 2},
    {"High_Y", {nullptr, nullptr, nullptr, nullptr}, {0, 0, 0}, 1, 1, 2},
    {"Low_X", {nullptr, nullptr, nullptr, nullptr}, {0, 0, 0}, 0, 1, 2},
    {"Low_Y", {nullptr, nullptr, nullptr, nullptr}, {0, 0, 0}, 1, 1, 2},
    {"X_Level", {"N", "Y Level", nullptr, nullptr}, {1, 1, 0}, 0, 1, 4},
    {"Y_Level", {"N", "X Level", nullptr, nullptr}, {1, 1, 0}, 1, 1, 4},
    {"X_Delta", {"N", "Y Low", "Y High", nullptr}, {1, 1, 2}, 0, 2, 5},
    {"Y_Delta", {"N", "X Low", "X High", nullptr}, {1, 1, 2}, 1, 2, 5},
    {"X_Range", {"N", "Y Low", "Y High", nullptr}, {1, 1, 2}, 0, 2, 5},
    {"Y_Range", {"N", "X Low", "X High", nullptr}, {1, 1, 2}, 1, 2, 5},
    {"Slope", {"N", "X Value", nullptr, nullptr}, {1, 1, 0}, 0, 2, 4},
}};

// Names older circuit files use for four of the functions.
struct OlderName {
  const char* name;
  // An index into kPerfFunctions, returned as if the current name had been given.
  int row;
};
constexpr OlderName kOlderNames[] = {
    {"Peak", kPerfPeakY},
    {"Low", kPerfLowY},
    {"High", kPerfHighY},
    {"Valley", kPerfValleyY},
};

}  // namespace

const std::array<PerfFunctionInfo, kPerfFunctionCount>& PerfFunctionTable() { return kPerfFunctions; }

// Compares whole names, so "peak" does not match "Peak_X" in the table and is found only in the
// second loop, which gives kPerfPeakY.
int FindPerfFunction(std::string_view name) {
  for (int row = 0; row < kPerfFunctionCount; ++row) {
    if (EqualsNoCase(name, kPerfFunctions[static_cast<size_t>(row)].name)) return row;
  }
  for (const OlderName& older : kOlderNames) {
    if (EqualsNoCase(name, older.name)) return older.row;
  }
  return -1;
}

// Callers use 0 as the sign of an unknown row, since valid rows have at least 2 arguments.
int PerfFunctionArgCount(int row) {
  if (row < 0 || row >= kPerfFunctionCount) return 0;
  return kPerfFunctions[static_cast<size_t>(row)].callArgCount;
}

int PerfFunctionCount() { return kPerfFunctionCount; }

std::string PerfFunctionListLine(int row) {
  if (row < 0 || row >= kPerfFunctionCount) return {};
  const PerfFunctionInfo& info = kPerfFunctions[static_cast<size_t>(row)];
  std::string line = std::string(info.name) + "(Expr,Boolean";
  // Labels are filled from the front, so the first null ends the list. High_X has none and gives
  // "High_X(Expr,Boolean)", while Width gives "Width(Expr,Boolean,N,Level)".
  for (const char* label : info.argLabels) {
    if (label == nullptr) break;
    line += ',';
    line += label;
  }
  return line + ")";
}

// The 21 performance functions: each measures one number from one run of one plotted waveform
// (a rise time, the N-th peak, a period...). One constant row per function, in function order;
// the row number is the function number (opcode 520 + row in compiled expressions).
#pragma once

#include <array>
#include <string>
#include <string_view>

struct PerfFunctionInfo {
  const char* name;                      // matched without regard to case
  std::array<const char*, 4> argLabels;  // labels of the numeric arguments, null-ended
  std::array<int, 3> argDefaults;        // default values of the numeric arguments
  int yResult;                           // 1 when the result is a Y value
  int markedPoints;                      // waveform points the result refers to (1 or 2)
  int callArgCount;                      // arguments in an expression: waveform, condition, numbers
};

constexpr int kPerfFunctionCount = 21;

// Function numbers (rows).
constexpr int kPerfRiseTime = 0;
constexpr int kPerfFallTime = 1;
constexpr int kPerfPeakX = 2;
constexpr int kPerfPeakY = 3;
constexpr int kPerfValleyX = 4;
constexpr int kPerfValleyY = 5;
constexpr int kPerfPeakValley = 6;
constexpr int kPerfPeriod = 7;
constexpr int kPerfFrequency = 8;
constexpr int kPerfWidth = 9;
constexpr int kPerfHighX = 10;
constexpr int kPerfHighY = 11;
constexpr int kPerfLowX = 12;
constexpr int kPerfLowY = 13;
constexpr int kPerfXLevel = 14;
constexpr int kPerfYLevel = 15;
constexpr int kPerfXDelta = 16;
constexpr int kPerfYDelta = 17;
constexpr int kPerfXRange = 18;
constexpr int kPerfYRange = 19;
constexpr int kPerfSlope = 20;

const std::array<PerfFunctionInfo, kPerfFunctionCount>& PerfFunctionTable();

// The row whose name equals the text without regard to case; the older names "Peak", "Low",
// "High" and "Valley" give Peak_Y, Low_Y, High_Y and Valley_Y; -1 for any other text.
int FindPerfFunction(std::string_view name);
// The row's argument count in an expression; 0 for a row outside the table.
int PerfFunctionArgCount(int row);
int PerfFunctionCount();
// The row as the Monte Carlo options' function list offers it: the name, "(Expr,Boolean", a
// comma and each argument label, ")" ("Rise_Time(Expr,Boolean,N,Low,High)").
std::string PerfFunctionListLine(int row);

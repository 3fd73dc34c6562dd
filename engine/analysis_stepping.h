// What the plot view keeps per analysis kind for repeating an analysis: the ten parameter
// stepping entries with the nested/simultaneous choice, and the Monte Carlo options. Plain
// records: the plot view owns them and saves them with the circuit, the Stepping and Monte Carlo
// dialogs edit them, and a run gets a copy of them when it starts (RunInputs; netlist/ resolves
// the entries' texts against the built circuit).
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Flag bits of a stepping entry.
constexpr int kStepOn = 0x10;
constexpr int kStepLog = 0x01;
constexpr int kStepLinear = 0x02;
constexpr int kStepList = 0x40;
constexpr int kStepMethodMask = 0x43;
constexpr int kStepModel = 0x04;
constexpr int kStepComponent = 0x08;
constexpr int kStepSymbolic = 0x20;
constexpr int kStepParameterTypeMask = 0x2C;
// A new entry: Linear, Component, off.
constexpr int kStepNewEntryFlags = kStepLinear | kStepComponent;

constexpr int kStepEntryCount = 10;

// The texts of one stepping entry as the user typed them.
struct StepEntryTexts {
  std::string name;   // part name, "<model type> <model name>", or define name
  std::string param;  // "Value", a part parameter, or a model parameter; unused for Symbolic
  std::string from;
  std::string to;
  std::string value;  // the step, or the comma-separated values of a List
  int flags = kStepNewEntryFlags;
};

// The stepping of one analysis kind.
struct AnalysisStepping {
  std::array<StepEntryTexts, kStepEntryCount> entries{};
  bool simultaneous = false;  // all entries advance together (else nested, like an odometer)
};

// Monte Carlo options word: the distribution in the two low bits, and the on bit.
constexpr uint32_t kMonteCarloGauss = 1;
constexpr uint32_t kMonteCarloUniform = 2;
constexpr uint32_t kMonteCarloWorstCase = 3;
constexpr uint32_t kMonteCarloDistributionMask = 3;
constexpr uint32_t kMonteCarloOn = 0x1000;

// The Monte Carlo options of one analysis kind.
struct MonteCarloOptions {
  uint32_t options = 0;
  std::string runs;        // Number of Runs, as typed
  std::string reportWhen;  // a boolean expression that marks a run as failing
};

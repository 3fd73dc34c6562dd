// The sensitivity of output expressions at the DC operating point to input variables: a part's
// value or parameter, a model parameter, or a define. For each variable the operating point is
// solved with its value x0 and again with x1 = x0 × 1.001 (the value written through a stepping
// entry of one value, which rebuilds the circuit where the change needs it and puts the value
// back afterwards); each output y gives
//   Sensitivity = (y0 − y1) / (x0 − x1)   and   Sensitivity (%/%) = x0 / y0 × Sensitivity.
// A model parameter kept as its reciprocal is perturbed in the value the user writes.
#pragma once

#include <functional>
#include <string>
#include <vector>

class Circuit;
class RunStatus;

constexpr double kSensitivityFactor = 1.001;
constexpr int kNeedInputVariable = 14195;   // "%ENeed to select an input variable."
constexpr int kNeedOutputExpression = 14196;  // "%ENeed to enter an output expression."

// An input variable: a part name with "Value" or a parameter, "<model type> <model name>" with a
// model parameter, or a define name with "Value"; flags are the stepping entry's parameter type
// (0x08 Component, 0x04 Model, 0x20 Symbolic) with 0x10 (on) and 0x01 (Log).
struct SensitivityVariable {
  std::string name;
  std::string param;
  int flags = 0;
};

// The results of one variable, one column pair per output.
struct SensitivityRow {
  std::string variable;  // "name.param"
  double value = 0.0;    // x0
  std::vector<double> sensitivity;
  std::vector<double> relative;
  // "%g", "inf", "N/A" (x0 is 0) or "error" (the output or the variable failed).
  std::vector<std::string> sensitivityText;
  std::vector<std::string> relativeText;
};

// Computes a row per variable for the outputs (empty outputs are skipped). 14195 or 14196
// (shown) without variables or outputs; otherwise 0, or the build's error. An output that fails
// to evaluate gives "error" and ends the calculation after the variable it failed for.
// `proceed`, when given, hears the index of each variable before its runs; when it answers
// false (the user asked to stop) the calculation ends there with 15056, the rows of the
// variables done kept. Its runs show on `status` (the program's when null).
int ComputeSensitivities(Circuit& circuit, const std::vector<std::string>& outputs,
                         const std::vector<SensitivityVariable>& variables, std::vector<SensitivityRow>& rows,
                         const std::function<bool(size_t variable)>& proceed = {}, RunStatus* status = nullptr);

// The variables of the Default selection: every steppable parameter of every analog part with a
// device or a value (but inductors, capacitors and couplings), and every numeric parameter of
// every analog model but the capacitors' and inductors'. With `defines`, every define without
// arguments too. Builds the circuit to find them (on `status`, the program's when null); empty
// when it does not build.
std::vector<SensitivityVariable> DefaultSensitivityVariables(Circuit& circuit, bool defines, RunStatus* status = nullptr);

// The report of a calculation over several variables: a header line with the outputs, one with
// the column titles, then a line per variable.
std::string SensitivityReport(const std::vector<std::string>& outputs, const std::vector<SensitivityRow>& rows);

// The line that ends the report of a calculation the user stopped: how many of the variables it
// holds.
std::string SensitivityStoppedLine(size_t done, size_t total);

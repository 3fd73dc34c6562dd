// What the DC Analysis Limits offers for its two sweep variables: the names a variable may sweep
// (the temperature, the circuit's independent sources, its models as "TYPE MODEL", its
// argument-free parameters as "PARAM NAME"), the numeric parameters of a model type, and how a
// variable's field text splits into the name and the parameter in parentheses and is put back
// together.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Circuit;
class RunContext;

// The longest name a sweep variable's combo keeps.
constexpr size_t kSweepNameLimit = 99;

// "TEMP", the sources (SweepSourceNames with the NFI and NFV parts only when they link a value),
// then each model of the circuit as "TYPE MODEL" in model type order, then "PARAM NAME" for each
// argument-free parameter of the circuit; each text once. The sources are the parts the circuit's
// last build made in `run`.
std::vector<std::string> SweepVariableNames(const RunContext& run, Circuit& circuit);

// The parts the circuit's last build made in `run` that are independent sources (ISpice, VSpice, pulse,
// sine and user sources) and link a model or a value, and, when `with_function_sources` is set,
// also every NFI and NFV part.
std::vector<std::string> SweepSourceNames(const RunContext& run, bool with_function_sources);

// The model type a variable's name selects: its first word looked up as a type name (any case);
// -1 when the word names no type.
int SweepNameModelType(std::string_view name);

// The numeric parameters of a model type, in table order (empty for -1).
std::vector<std::string> SweepParameterNames(int model_type);

// A variable's field text "NAME(PARAM)" as its two parts: the name is the text before the first
// "(", the parameter the trimmed text between the parentheses (empty when there is none).
struct SweepField {
  std::string name;
  std::string parameter;
};
SweepField SplitSweepField(std::string_view text);
// The field text of a name and a parameter: the name (cut to kSweepNameLimit, trimmed), followed
// by "(PARAM)" when a parameter is given.
std::string ComposeSweepField(std::string_view name, std::string_view parameter);

// Whether a variable's name sweeps the temperature (then the temperature range field has no use).
bool SweepsTemperature(std::string_view name);

// The names and parameters that stepping and the sensitivity analysis can take from a built
// circuit: every part with a device or a value (its value, a MOSFET's value.* fields, a SPICE
// source's parameters, and the numeric parameters of its model), every model as "<type> <name>"
// with the numeric parameters of its type, and every define without arguments that holds a
// value. The four temperature parameters of a model type and those never listed are left out.
// The restricted form (the sensitivity analysis) also leaves out inductors, capacitors,
// couplings, the digital and mixed kinds, and the capacitor, inductor and digital models.
#pragma once

#include <string>
#include <vector>

class Circuit;
class RunContext;
struct NetlistBuildState;

struct SteppableName {
  std::string name;
  std::vector<std::string> parameters;
};

struct SteppableNames {
  std::vector<SteppableName> components;
  std::vector<SteppableName> models;
  std::vector<SteppableName> defines;  // each with the one parameter "Value"
};

// Collects them from the circuit built into `run` (its parts) and its build (models, defines).
SteppableNames CollectSteppableNames(const RunContext& run, NetlistBuildState& build, Circuit& circuit, bool restricted);

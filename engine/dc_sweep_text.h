// The texts of a DC sweep variable as the user types them into the limits: the variable's name
// ("V1", "TEMP", "PARAM RLOAD", "NPN Q1(BF)") and its range ("end,start[,step]", or for List the
// values in order).
#pragma once

#include <string>
#include <string_view>

#include "engine/analysis_limits.h"

struct DcSweepVariable;

// What a name text says, before anything is looked up in the circuit.
struct SweepVariableText {
  int kind = 0;           // kSweepVariableParam, Temperature, ModelParameter or Source
  std::string name;       // upper case: the source, the PARAM's name or the model type
  std::string modelName;  // a model parameter: the model's name
  std::string parameter;  // a model parameter: the parameter's name
  int error = 0;          // 0, 13582 (a "(" without ")"), 13583 (format) or 13530 (no name)
};

// Splits the text: a "(" starts the parameter, which ends at ")"; before it, a blank separates the
// name from a second word. "PARAM name" is a PARAM, "TEMP" alone the temperature, "type model(param)"
// a model parameter, a single name a source; anything else is a format error.
SweepVariableText ParseSweepVariableText(std::string_view text);

// The range of a variable from its limits field: for List the values in order (at least one),
// otherwise end, start and nominal step. Returns 0, or the error after it was reported against
// the field.
int EvaluateSweepRange(RunContext& run, const LimitsFieldTexts& texts, int field, DcSweepVariable& variable);

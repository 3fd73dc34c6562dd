// Defines, parameters and functions are not built yet: statements are collected without
// defining anything, and texts are used as they stand.
#include "netlist/defines.h"

#include "core/error_codes.h"

int ParseDefine(NetlistDefinitions&, const std::string&, int, int, int) { return kOk; }

int DefineFunction(NetlistDefinitions&, const std::string&, int) { return kOk; }

int PrepareDefinitions(NetlistDefinitions&, int) { return kOk; }

int ExpandDefines(NetlistDefinitions&, int, const std::string& text, std::string& out) {
  out = text;
  return kOk;
}

void EvaluateDefinitionValues(Circuit&) {}

int AddDefinition(NetlistDefinitions&, const std::string&, const std::string&, const std::string&,
                  int, int, int, bool, const std::string&) {
  return kOk;
}

int ParseDefineStatement(NetlistDefinitions&, const std::string&, int, int, int,
                         const std::string&) {
  return kOk;
}

// The value a DC sweep gives the PARAM it sweeps: while it is set, every build of the circuit
// takes it in place of the definition's own value, as a stepped define takes its step's value.
#pragma once

#include <string>
#include <string_view>

struct NetlistBuildState;

// The swept PARAM of a build (NetlistBuildState::sweptDefine): its name and value text.
struct SweptDefine {
  std::string name;
  std::string value;
};

// Sets the swept PARAM (its name) of the build to the value ("%.17g"); ClearSweptDefine ends the
// override.
void SetSweptDefine(NetlistBuildState& build, std::string_view name, double value);
void ClearSweptDefine(NetlistBuildState& build);
// The value text a definition takes in the build; false when the sweep does not set it.
bool SweptDefineValue(const NetlistBuildState& build, std::string_view name, std::string& out);

// Macro files: the file that a .MACRO line of a circuit names is read into the definitions of
// the scope. A stage of the definitions context, called with every line of the circuit.
#pragma once

#include <string>

struct NetlistDefinitions;

// 0 or an error code (reported).
int ReadScopeInclude(NetlistDefinitions& defs, const std::string& line, int scope);

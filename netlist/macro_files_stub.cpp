// Include files named by the statements of a scope are not read into it yet: a line naming one
// adds nothing.
#include "netlist/macro_files.h"

#include "core/error_codes.h"

int ReadScopeInclude(NetlistDefinitions&, const std::string&, int) { return kOk; }

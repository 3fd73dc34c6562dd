// Include files of a scope: an .INC or .INCLUDE statement of the circuit's text, of a macro or of
// an included file names a file whose statements join the scope. A stage of the definitions
// context and of macro expansion, called with every statement of the scope.
#pragma once

#include <string>

struct NetlistDefinitions;

// Reads the file that an .INC or .INCLUDE statement names into the scope: its .DEFINE statements
// are defined there, its other dot statements outside .SUBCKT blocks are appended to the
// circuit's text lines in the scope (with the file's name and line), and the files it includes
// are read in turn. Any other statement adds nothing. A name without a folder is looked for
// beside the including file first, then in the data directory. 0, or an error code after the
// report (a file that cannot be opened, a file that includes itself, includes nested too deep).
int ReadScopeInclude(NetlistDefinitions& defs, const std::string& line, int scope);

// The full path of the file an include statement names, for a statement of `includingFile`.
std::string IncludedFilePath(const std::string& statement, const std::string& includingFile);

// Defines, parameters and functions of a netlist build: .DEFINE, .PARAM and .FUNC statements
// and the expansion of defined names in texts. Stages of the netlist build: the definitions
// context calls them while it collects a circuit's definitions.
#pragma once

#include <string>

class Circuit;
struct NetlistDefinitions;

// A .DEFINE statement: `mode` 1 from a scanned file or text area, 0 from the circuit's lines.
// 0 or an error code (reported).
int ParseDefine(NetlistDefinitions& defs, const std::string& line, int scope, int lineNumber, int mode);

// A .PARAM or .FUNC statement; `kind` 0 for an element line, -1 for others. 0 or an error code
// (reported).
int DefineFunction(NetlistDefinitions& defs, const std::string& line, int kind);

// Readies the definitions of the scope for expansion. 0 or an error code (reported).
int PrepareDefinitions(NetlistDefinitions& defs, int scope);

// The text with the defines of the scope expanded (`out` equals the text when none applies).
// 0 or an error code.
int ExpandDefines(NetlistDefinitions& defs, int scope, const std::string& text, std::string& out);

// Evaluates the values of the circuit's definitions at the end of a build.
void EvaluateDefinitionValues(Circuit& circuit);

// One definition: a .PARAM pair (`isParam`), a .DEFINE or a .FUNC with its argument list
// (`argText`, empty for none), in `scope`; `source` and `origin` say where its statement lies
// (for messages), `lotText` is a LOT/DEV tolerance text or empty. 0 or an error code (reported).
int AddDefinition(NetlistDefinitions& defs, const std::string& name, const std::string& argText,
                  const std::string& value, int scope, int source, int origin, bool isParam,
                  const std::string& lotText);

// A .DEFINE or .FUNC statement (`keyword` says which); a text that does not begin with that
// keyword is ignored. 0 or an error code (reported).
int ParseDefineStatement(NetlistDefinitions& defs, const std::string& text, int scope, int source,
                         int origin, const std::string& keyword);

// Defines, parameters and functions of a netlist build: .DEFINE, .PARAM and .FUNC statements
// and the expansion of defined names in texts. Stages of the netlist build: the definitions
// context calls them while it collects a circuit's definitions. The table itself is CDefine
// (netlist/define_table.h), held by the circuit's definitions context.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "netlist/define_table.h"

class Circuit;
class MessageTextLine;
struct NetlistDefinitions;
struct NetlistTextLine;
struct SchematicItem;

// A .DEFINE statement: `mode` 1 from a scanned file or text area, 0 from the circuit's lines.
// 0 or an error code (reported).
int ParseDefine(NetlistDefinitions& defs, const std::string& line, int scope, int lineNumber, int mode);

// A .PARAM or .FUNC line of the circuit's netlist text, defined in the line's scope; `kind` 0 for
// an element line, -1 for others. 0 or an error code (reported).
int DefineFunction(NetlistDefinitions& defs, const NetlistTextLine& line, int kind);

// The name=value pairs of a .PARAM statement (the keyword first), each added with AddDefinition
// as a parameter of the scope. 0 or 15055 (reported).
int DefineParams(NetlistDefinitions& defs, const std::string& statement, int scope, int source, int origin,
                 const MessageTextLine* sourceItem = nullptr);

// Readies the definitions of the scope for expansion: LOT clauses are read and every definition
// without arguments has its value expanded once. 0 or an error code (reported).
int PrepareDefinitions(NetlistDefinitions& defs, int scope);

// The text with the defines of the scope expanded (`out` equals the upper-cased text when none
// applies). 0 or an error code.
int ExpandDefines(NetlistDefinitions& defs, int scope, const std::string& text, std::string& out);

// Evaluates the values of the circuit's definitions at the end of a build.
void EvaluateDefinitionValues(Circuit& circuit);

// One definition: a .PARAM pair (`isParam`), a .DEFINE or a .FUNC with its argument list
// (`argText`, empty for none), in `scope`; `source` and `origin` say where its statement lies
// (for messages), `lotText` is a LOT/DEV tolerance text or empty. `sourceItem` is the circuit
// object the statement came from, when it came from one. 0 or an error code (reported).
int AddDefinition(NetlistDefinitions& defs, const std::string& name, const std::string& argText,
                  const std::string& value, int scope, int source, int origin, bool isParam,
                  const std::string& lotText, const MessageTextLine* sourceItem = nullptr);

// A .DEFINE or .FUNC statement (`keyword` says which); a text that does not begin with that
// keyword is ignored. 0 or an error code (reported).
int ParseDefineStatement(NetlistDefinitions& defs, const std::string& text, int scope, int source,
                         int origin, const std::string& keyword, const MessageTextLine* sourceItem = nullptr);

// Reads the LOT clause of a definition ("{LOT=10%}") into its tolerance. 0 or 15055 (reported).
int ParseDefineWithLot(NetlistDefinitions& defs, DefineEntry& entry, const std::string& lotText,
                       const std::string& statementText);

// A definition made by program code in the circuit's scope, its value upper-cased and cut at
// 1000 characters. 0 or an error code (reported).
int LoadDefinitionFromText(NetlistDefinitions& defs, std::string_view name, std::string_view value);

// The library definitions (.PARAM and .FUNC) the scope may use: those of every library of the
// circuit the first time in a build, and those of the file the scope came from once per scope.
// 0 or an error code (reported).
int LoadScopeLibraryDefinitions(NetlistDefinitions& defs, int scope);

// The part's attribute with the definitions of its scope expanded; empty when the attribute is
// empty or absent; none after an error (reported).
std::optional<std::string> ExpandAttribute(NetlistDefinitions& defs, const SchematicItem& part, int attributeId);
// The same for a circuit's part, in the circuit's definitions.
std::optional<std::string> GetPartAttributeExpanded(Circuit& circuit, const SchematicItem& part, int attributeId);

// The scope-qualified PART name of a part; empty when it has none.
std::string GetPartQualifiedName(const NetlistDefinitions& defs, const SchematicItem& part);

// The characters that split a text into tokens for expansion: blank , = ( ) [ ] < > { } ^ ~ * /
// + - ' ! | &. With `withSlash` false "/" is a name character (digital names may hold it).
void SetDefineSeparators(bool withSlash);
bool IsDefineSeparator(char c);

// The next token of `text` at or after `pos`: separators are skipped, a token runs to the next
// separator, and "{" and "}" are tokens of their own. `pos` is left after the token; none at the
// end of the text.
std::optional<std::string_view> NextDefineToken(std::string_view text, size_t& pos);

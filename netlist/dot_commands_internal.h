// What the dot-command files share among themselves.
#pragma once

#include <string>

class CTokenArray;
class Circuit;
struct NetlistBuildState;
struct NetlistTextLine;

constexpr int kEndsOutsideSubcircuitId = 10931;  // "%E.Ends statement Found outside of a .Subckt."

// Token `pos + offset` of the statement's tokens, or the empty text when the statement ends
// before it (entries after the end may still hold an older statement's tokens). `pos` itself
// must not lie past the end.
const char* TokenAt(const CTokenArray& tokens, int pos, int offset);
// `pos` moved on by `count` tokens, stopping at the end of the statement.
int AdvanceTokens(const CTokenArray& tokens, int pos, int count);

// .PRINT and .PLOT.
int HandleDotPrintPlot(NetlistBuildState& build, Circuit& circuit, const std::string& line);

// The value tokens from `pos` joined with ",": up to the first token that begins with a letter,
// "," tokens skipped. `pos` ends on the token after the last value.
std::string JoinListValues(const CTokenArray& tokens, int& pos);

// Appends the statement to the circuit's text lines (in the current scope, at the file and line
// of the statement the build is reading), so that the build's later stages read it; null after memory ran out (the
// build is failed and the failure reported).
NetlistTextLine* AddStatementAsGridText(NetlistBuildState& build, Circuit& circuit, const std::string& line);

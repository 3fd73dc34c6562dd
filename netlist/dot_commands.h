// The dot commands of a text circuit (.TRAN, .PRINT, .OPTIONS, .INC, .PARAM ...): the text pass
// hands every statement that begins with a point to DispatchDotCommand, its tokens already in
// the build's reader (SpiceReaderState::tokens). The analysis statements write the circuit's analysis settings
// (netlist/analysis_settings_target.h); .IC and .NODESET are kept for the build
// (netlist/node_value_statements.h); .OPTIONS becomes a text line of the circuit that the build
// reads (netlist/options_statement.h).
#pragma once

#include <cstdint>
#include <string>

class CTokenArray;
class Circuit;
struct NetlistBuildState;

// Flags of a DotCommandRow.
constexpr uint32_t kDotInSchematic = 1;    // allowed in the statements of a schematic
constexpr uint32_t kDotInTextCircuit = 2;  // allowed in a text circuit (dispatched here)
constexpr uint32_t kDotInSubcircuit = 4;   // executed inside a subcircuit body too

using DotCommandHandler = int (*)(NetlistBuildState& build, Circuit& circuit, const std::string& line);

struct DotCommandRow {
  const char* keyword;  // without the point
  int helpId;           // 0: none
  uint32_t flags;
  DotCommandHandler handler;  // null: accepted, nothing to do here
};

constexpr int kDotCommandCount = 35;
extern const DotCommandRow DotCommandTable[kDotCommandCount];

// 0, or an error code after the failure was reported.
int DispatchDotCommand(NetlistBuildState& build, Circuit& circuit, const std::string& line);

// What the analysis statements of one text pass asked for (NetlistBuildState::textPassRequests):
// the text pass clears them at its start and reads them at its end.
struct TextPassRequests {
  bool operatingPoint = false;  // .OP
  bool transient = false;       // .TRAN
  bool useInitialConditions = false;  // .TRAN ... UIC
};

// The report of an .ENDS that closes no .SUBCKT, naming the file and line of the statement the
// build is reading; 15055.
int ReportStatementError(const NetlistBuildState& build, Circuit& circuit, const std::string& line);

// Forgets what the dot commands kept from the last build: the .PRINT/.PLOT bookkeeping (the
// next row of each analysis kind, the statement counter), the text pass requests and the
// pending .IC/.NODESET statements. The reader's reset calls it before every build.
void ResetDotCommandState(NetlistBuildState& build);
void ResetPrintPlotBookkeeping(NetlistBuildState& build);

// After the text pass, for the build's running analysis (nothing while the circuit keeps its
// analysis settings, or when no analysis runs): the .PRINT/.PLOT rows merged and their groups
// folded (MergeCircuitWaveformRows), and three default rows when there are none
// (EnsureCircuitDefaultWaveformRows).
void MergeCircuitWaveformRows(const NetlistBuildState& build, Circuit& circuit);
void EnsureCircuitDefaultWaveformRows(const NetlistBuildState& build, Circuit& circuit);

// The output variable of a .PRINT or .PLOT statement at token `pos` of the tokens, as a
// plot expression (VDB(OUT) reads DB(V(OUT)), ONOISE(DB) reads DB(ONOISE)). Returns the index
// of the token after it.
int ParseOutputVariable(const CTokenArray& tokens, std::string& text, int pos);

// The file name argument of a .INC or .LIB line: the text after the keyword, trimmed, with its
// double quotes removed. 0, or 15047 (the pending error text holds the line) when only one end
// of the name is quoted.
int ParseFileNameArgument(std::string& name, const std::string& line);

// One DC sweep variable from token `pos` of the tokens: its name into `name`, its range text into `range`,
// its sweep method into `method`; `pointsField` (the DC limits' points field, or null) gets the
// number of points of a linear sweep. Returns the index of the token after the sweep.
int ParseDcSweepStatement(const CTokenArray& tokens, int pos, std::string& name, std::string& range, int& method,
                          std::string* pointsField);

// The dot commands of a text circuit (.TRAN, .PRINT, .OPTIONS, .INC, .PARAM ...): the text pass
// hands every statement that begins with a point to DispatchDotCommand, its tokens already in
// StatementTokens(). The analysis statements write the circuit's analysis settings
// (netlist/analysis_settings_target.h); .IC and .NODESET are kept for the build
// (netlist/node_value_statements.h); .OPTIONS becomes a text line of the circuit that the build
// reads (netlist/options_statement.h).
#pragma once

#include <cstdint>
#include <string>

class Circuit;

// Flags of a DotCommandRow.
constexpr uint32_t kDotInSchematic = 1;    // allowed in the statements of a schematic
constexpr uint32_t kDotInTextCircuit = 2;  // allowed in a text circuit (dispatched here)
constexpr uint32_t kDotInSubcircuit = 4;   // executed inside a subcircuit body too

using DotCommandHandler = int (*)(Circuit& circuit, const std::string& line);

struct DotCommandRow {
  const char* keyword;  // without the point
  int helpId;           // 0: none
  uint32_t flags;
  DotCommandHandler handler;  // null: accepted, nothing to do here
};

constexpr int kDotCommandCount = 35;
extern const DotCommandRow DotCommandTable[kDotCommandCount];

// 0, or an error code after the failure was reported.
int DispatchDotCommand(Circuit& circuit, const std::string& line);

// What the analysis statements of one text pass asked for: the text pass clears both at its
// start and reads them at its end.
struct TextPassRequests {
  bool operatingPoint = false;  // .OP
  bool transient = false;       // .TRAN
  bool useInitialConditions = false;  // .TRAN ... UIC
};
TextPassRequests& CurrentTextPassRequests();

// The report of an .ENDS that closes no .SUBCKT, naming the statement's file and line; 15055.
int ReportUnmatchedEnds(Circuit& circuit, const std::string& line);

// Forgets what the dot commands kept from the last build: the .PRINT/.PLOT bookkeeping (the
// next row of each analysis kind, the statement counter), the text pass requests and the
// pending .IC/.NODESET statements. The reader's reset calls it before every build.
void ResetDotCommandState();
void ResetPrintPlotBookkeeping();

// After the text pass, for the running analysis (nothing while the circuit keeps its analysis
// settings, or when no analysis runs): the .PRINT/.PLOT rows merged and their groups folded
// (MergeCircuitWaveformRows), and three default rows when there are none
// (EnsureCircuitDefaultWaveformRows).
void MergeCircuitWaveformRows(Circuit& circuit);
void EnsureCircuitDefaultWaveformRows(Circuit& circuit);

// The output variable of a .PRINT or .PLOT statement at token `pos` of StatementTokens(), as a
// plot expression (VDB(OUT) reads DB(V(OUT)), ONOISE(DB) reads DB(ONOISE)). Returns the index
// of the token after it.
int ParseOutputVariable(std::string& text, int pos);

// The file name argument of a .INC or .LIB line: the text after the keyword, trimmed, with its
// double quotes removed. 0, or 15047 (the pending error text holds the line) when only one end
// of the name is quoted.
int ParseFileNameArgument(std::string& name, const std::string& line);

// One DC sweep variable from token `pos`: its name into `name`, its range text into `range`,
// its sweep method into `method`; `pointsField` (the DC limits' points field, or null) gets the
// number of points of a linear sweep. Returns the index of the token after the sweep.
int ParseDcSweepStatement(int pos, std::string& name, std::string& range, int& method,
                          std::string* pointsField);

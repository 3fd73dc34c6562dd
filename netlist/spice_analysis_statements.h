// The analysis statements of a SPICE netlist (.TRAN, .AC, .NOISE, .DC, .TEMP, .PRINT, .PLOT),
// written from the analysis limits and waveform rows a circuit carries, and the conversion of
// plot expressions into SPICE output syntax.
#pragma once

#include <string>

#include "netlist/spice_export_analyses.h"

struct SpiceWriter;

// ".TRAN step stop start [maxstep] [UIC]".
std::string WriteTranStatement(const SpiceAnalysisSettings& transient);
// ".AC LIN|DEC points fstart fstop".
std::string WriteAcStatement(const SpiceAnalysisSettings& ac);
// ".NOISE V(out) source 10".
std::string WriteNoiseStatement(SpiceWriter& w);
// ".dc" and one or two sweeps.
std::string WriteDcStatement(SpiceWriter& w);
// ".TEMP" with the values of a temperature text (a list, one value, two values, or end, start
// and step).
std::string FormatTempStatement(bool list, const std::string& text);

// One .PRINT (print) or .PLOT statement of a plot group ('0'..'9'), with continuation lines at
// the WIDTH option; empty when no row belongs to it. `allRows`: rows need no print mark.
std::string WritePrintPlotLines(SpiceWriter& w, int kind, bool pspice, bool allRows, bool print, char group);

// Whether an AC row with a plot group reads ONOISE or INOISE.
bool UsesNoiseOutputs(const SpiceExportAnalyses& analyses);

// Expression conversion flags.
constexpr int kSpiceBracketNodes = 4096;  // node names in brackets (PSpice output syntax)

// A plot or behavioural expression in SPICE syntax: node arguments by the dialect's node names,
// DB(V(1)) folded into VDB(1), function names SPICE knows, part names by their SPICE names.
std::string ConvertExpressionToSpice(SpiceWriter& w, const std::string& expression, int scope, int flags);

// Printing in a batch run with a display: the circuit of a command line is opened in a window of
// its own, printed by that window's File Print into PDF files beside the circuit (named like it,
// with the extension .pdf), and closed again. An analysis is printed the same way: the circuit's
// window sets the analysis up, its plot window runs it and prints the plot into a PDF file named
// after the circuit and the analysis.
#pragma once

#include <string>

// The PDF file a batch print of `circuit_path` writes.
std::string BatchPrintPdfPath(const std::string& circuit_path);
// The PDF file a batch print of the circuit's analysis of `kind` writes ("NAME_transient.pdf",
// "NAME_ac.pdf", "NAME_dc.pdf").
std::string BatchAnalysisPdfPath(const std::string& circuit_path, int kind);

// Prints the circuit file; false (after the opening reported why) when it could not be opened.
bool PrintBatchCircuit(const std::string& circuit_path);
// Runs the circuit's analysis of `kind` in its plot window and prints the plot; false when the
// circuit could not be opened or the analysis not set up (both reported by the windows).
bool PrintBatchAnalysis(const std::string& circuit_path, int kind);

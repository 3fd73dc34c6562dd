// Printing in a batch run with a display: the circuit of a command line is opened in a window of
// its own, printed by that window's File Print into PDF files beside the circuit (named like it,
// with the extension .pdf), and closed again.
#pragma once

#include <string>

// The PDF file a batch print of `circuit_path` writes.
std::string BatchPrintPdfPath(const std::string& circuit_path);

// Prints the circuit file; false (after the opening reported why) when it could not be opened.
bool PrintBatchCircuit(const std::string& circuit_path);

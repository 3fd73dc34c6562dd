// The transfer function and the sensitivities that a circuit's .TF and .SENS statements ask for,
// computed at the DC operating point after the transient analysis of a batch run and written
// at the end of that analysis's numeric output: the transfer function as the lines
// "Output Expression =...", "Input Source Name =...", "Transfer Function =...", "Input
// Impedance =...", "Output Impedance =..."; the sensitivities of the outputs to every variable
// of the Default selection as the sensitivity report's table.
#pragma once

#include <string>

class AnalysisSetupsTarget;
class Circuit;
class RunStatus;

// The text to add (empty when the circuit asks for neither). Build and run failures are shown
// where they happen; the runs show on `status` (the program's when null).
std::string SmallSignalOutputText(Circuit& circuit, const AnalysisSetupsTarget& settings, RunStatus* status = nullptr);

// Appends the text to the numeric output file with CR LF line ends, creating it when the
// analysis wrote none. 0 or the stream's error.
int AppendToNumericOutput(const std::string& path, const std::string& text);

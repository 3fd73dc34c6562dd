// The Monte Carlo report of a histogram window (specialplots/monte_carlo_report.h): its values
// and statistics as the window shows them, under its analysis's page heading, written beside the
// circuit.
#pragma once

#include <string>

class CMCDraw;

// Writes the report; its path, or empty when it could not be written (the stream's failure is
// the only message).
std::string WriteHistogramReport(CMCDraw& view);

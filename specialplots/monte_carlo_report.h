// The Monte Carlo report: a text file beside the circuit with the histogram window's values and
// their summary - the analysis's page heading, the number of runs, the window's title with the
// lowest value, mean, highest value and standard deviation, then each run's value numbered from 1.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/title_text.h"

// "Summary" statistics line and the heading of the run list.
constexpr int kMessageMonteCarloSummary = 31130;
constexpr int kMessageIndividualRunStatistics = 31131;

struct MonteCarloReport {
  TitleText heading;         // the analysis plot's title record, $-variables unexpanded
  std::string circuitName;   // what $name expands to
  int analysisKind = 0;
  std::string windowTitle;
  // Low, mean, high and standard deviation as the window shows them.
  std::array<std::string, 4> statistics;
  // Each value as the window shows it, in run order.
  std::vector<std::string> values;
  int width = 80;  // the page width lines are centred on
};

// The report's path: the circuit window's title with its extension replaced by the analysis's
// letter (T, A, D) and "MC" - AMP.CIR under transient analysis gives AMP.TMC.
std::string MonteCarloReportPath(const std::string& circuit_title, int analysis_kind);

// Writes the report; the stream's error (nothing is written when the file cannot be made).
int WriteMonteCarloReport(const std::string& path, const MonteCarloReport& report);

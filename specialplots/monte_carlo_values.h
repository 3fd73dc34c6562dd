// The numbers of a Monte Carlo histogram, without its window: one performance measurement per
// Monte Carlo run of the held temperature, their statistics (lowest, mean, highest, population
// standard deviation), the common engineering scale of their texts, and the counting of the
// values into the intervals of a displayed range.
#pragma once

#include <string>
#include <vector>

#include "core/format_code.h"
#include "expr/expr_compiled.h"
#include "specialplots/plot_spec.h"

// The number of intervals a histogram may have, and a new window's.
constexpr int kMinimumIntervals = 2;
constexpr int kMaximumIntervals = 200;
constexpr int kDefaultIntervals = 11;

struct MonteCarloStatistics {
  double low = 0.0;
  double mean = 0.0;
  double high = 0.0;
  double sigma = 0.0;
};

struct MonteCarloValues {
  std::vector<double> values;  // one per run whose measurement exists, in run order
  std::vector<int> runs;       // the stored run each value was measured in
  // The common scale of the texts and its suffix ("" for none).
  double scale = 1.0;
  std::string suffix;
};

// Measures the plot's function on every Monte Carlo run of its held temperature (the runs stored
// so far).
// 0; or the condition's compile error (reported), which leaves no values.
int BuildMonteCarloValues(PlotSpec& spec, const RunGrid& grid, CRPNHeader& condition, MonteCarloValues& out);

// Statistics of the first `count` values; all 0 for count <= 0. Sigma divides by the count.
MonteCarloStatistics GetValueRange(const std::vector<double>& values, int count);

// The common scale and suffix for values between low and high: the range's width is the
// reference when the ends lie more than 3 decades apart, else the end of larger magnitude.
void ChooseValueScale(double low, double high, MonteCarloValues& values);

// A value as the window shows it: scaled, in the format's digits and notation, followed by the
// suffix, blanks trimmed.
std::string FormatMonteCarloValue(const MonteCarloValues& values, const FormatCode& format, double value);

// The counts of the values in `intervals` bins from `low` up by (high - low) / (intervals - 1)
// each; the ends are widened by 1 % of a bin. `percent_shown` receives the share of all values
// counted. Empty when the bins would have no width.
std::vector<int> CountHistogram(const std::vector<double>& values, double low, double high, int intervals,
                                double* percent_shown = nullptr);

// The displayed range after the user typed `low_text` and `high_text`: each text that parses
// is taken, the two are put in order and clamped into the data's range.
void ClampDisplayedRange(const MonteCarloStatistics& data, double& low, double& high);

/*
 * Evaluates a performance function on each stored Monte Carlo run of one temperature and derives
 * what a histogram needs from the results. BuildMonteCarloValues collects the values, then passes
 * their extremes from GetValueRange to ChooseValueScale, whose scale and suffix
 * FormatMonteCarloValue later applies. The range clamping and bin counting work on unscaled
 * values.
 */
#include "specialplots/monte_carlo_values.h"

#include <algorithm>
#include <cmath>

#include "core/error_codes.h"
#include "core/number_format.h"
#include "plots/analysis_data.h"
#include "specialplots/perf_search.h"

int BuildMonteCarloValues(PlotSpec& spec, const RunGrid& grid, CRPNHeader& condition, MonteCarloValues& out) {
  out.values.clear();
  out.runs.clear();
  if (grid.view == nullptr || grid.view->Graphs().empty()) return kOk;
  spec.FindGraph(grid);
  if (spec.graphIndex < 0 || !grid.monteCarloOn) return kOk;
  // The Monte Carlo runs of the held temperature, as far as they are stored.
  const int n = grid.monteCarloRuns;
  // Runs lie temperature by temperature, n to each: with n = 100, tempCase = 2 and 250 stored
  // runs, this covers runs 200 to 249.
  const int first = n * spec.tempCase;
  const int last = std::min(first + n - 1, grid.storedRuns - 1);
  if (first >= grid.storedRuns) return kOk;
  if (const int error = spec.CompileCondition(condition, grid); error != kOk) return error;
  PerfSearch search;
  search.view = grid.view;
  search.graph = spec.graphIndex;
  search.condition = &condition;
  for (int run = first; run <= last; ++run) {
    search.run = run;
    // A run whose evaluation fails is left out, so a position in values is not a run number; runs
    // keeps the matching number.
    if (search.Evaluate(spec.perfFunction, spec.args[0], spec.args[1], spec.args[2]) != kOk) continue;
    out.values.push_back(search.result.value);
    out.runs.push_back(run);
  }
  if (!out.values.empty()) {
    const MonteCarloStatistics range = GetValueRange(out.values, static_cast<int>(out.values.size()));
    ChooseValueScale(range.low, range.high, out);
  }
  return kOk;
}

MonteCarloStatistics GetValueRange(const std::vector<double>& values, int count) {
  MonteCarloStatistics s;
  count = std::min(count, static_cast<int>(values.size()));
  if (count <= 0) return s;
  s.low = 1e18;
  s.high = -1e18;
  for (int i = 0; i < count; ++i) {
    const double v = values[static_cast<size_t>(i)];
    s.mean += v;
    s.high = std::max(s.high, v);
    s.low = std::min(s.low, v);
  }
  s.mean /= count;
  double squares = 0.0;
  for (int i = 0; i < count; ++i) {
    const double d = s.mean - values[static_cast<size_t>(i)];
    squares += d * d;
  }
  // Divides by the count, not count - 1: values 1 and 3 give mean 2 and sigma 1.
  s.sigma = std::sqrt(squares / count);
  return s;
}

void ChooseValueScale(double low, double high, MonteCarloValues& values) {
  const double a = std::fabs(low), b = std::fabs(high);
  const double larger = std::max(a, b), smaller = std::min(a, b);
  // Magnitudes more than 1000 times apart take the suffix from the span, others from the larger
  // one: 0.001 and 5 use 4.999, 1 and 2 use 2. The zero test avoids a division by zero.
  const bool apart = smaller > 0.0 ? larger / smaller > 1e3 : larger > 0.0;
  const double reference = apart ? high - low : larger;
  double scale = 1.0;
  std::string suffix = ChooseEngineeringSuffix(reference, &scale, 0);
  while (!suffix.empty() && suffix.back() == ' ') suffix.pop_back();
  values.scale = scale;
  values.suffix = suffix;
}

std::string FormatMonteCarloValue(const MonteCarloValues& values, const FormatCode& format, double value) {
  const char mode = format.letter == 0 ? 'S' : format.letter;
  std::string text = FormatNumber(value * values.scale, format.digits, mode, kFormatNoSuffix) + values.suffix;
  const size_t begin = text.find_first_not_of(' ');
  const size_t end = text.find_last_not_of(' ');
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

std::vector<int> CountHistogram(const std::vector<double>& values, double low, double high, int intervals,
                                double* percent_shown) {
  if (percent_shown != nullptr) *percent_shown = 0.0;
  const int j = intervals - 1;
  if (j < 1) return {};
  const double step = (high - low) / j;
  // Written as negations so that a NaN step is refused too.
  if (!(step > std::fabs(high) * 1e-5) || !(step > 1e-18)) return {};
  std::vector<int> counters(static_cast<size_t>(intervals), 0);
  int counted = 0;
  for (const double v : values) {
    const double s = (v - low) / step;
    // The tolerance keeps end values that rounding pushed just outside. With 0 to 10 and 11
    // intervals the step is 1: 9.5 goes to counter 9, and 10 to the last one.
    if (s < -0.01 || s > j + 0.01) continue;
    ++counters[static_cast<size_t>(std::clamp(static_cast<int>(s), 0, j))];
    ++counted;
  }
  if (percent_shown != nullptr && !values.empty()) *percent_shown = 100.0 * counted / static_cast<double>(values.size());
  return counters;
}

void ClampDisplayedRange(const MonteCarloStatistics& data, double& low, double& high) {
  if (low > high) std::swap(low, high);
  // std::clamp needs ordered bounds, so an inverted data range leaves the request unclamped.
  if (data.low > data.high) return;
  low = std::clamp(low, data.low, data.high);
  high = std::clamp(high, data.low, data.high);
}

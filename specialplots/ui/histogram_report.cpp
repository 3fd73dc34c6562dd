/*
 * Turns the state of a histogram window into a text report. One function copies the headings,
 * statistics and values into a MonteCarloReport, with the numbers formatted by the window itself,
 * and hands it to the report writer with a path built from the circuit's title and the analysis
 * kind.
 */
#include "specialplots/ui/histogram_report.h"

#include "engine/run_context.h"
#include "framework/ui/circuit_window.h"
#include "specialplots/monte_carlo_report.h"
#include "specialplots/ui/monte_carlo_window.h"

namespace {

// The page width of text outputs when the options give none.
constexpr int kReportDefaultWidth = 80;

}  // namespace

std::string WriteHistogramReport(CMCDraw& view) {
  if (view.source == nullptr || view.source->circuitView == nullptr) return {};
  const CG2DDraw& plot = *view.source;
  const std::string circuit_title = plot.circuitView->GetFrameTitle();
  MonteCarloReport report;
  report.heading = plot.numericOutputHeader;
  report.circuitName = circuit_title;
  report.analysisKind = view.analysisKind;
  report.windowTitle = view.title;
  const MonteCarloStatistics statistics = view.Statistics();
  report.statistics = {view.FormatValue(statistics.low), view.FormatValue(statistics.mean),
                       view.FormatValue(statistics.high), view.FormatValue(statistics.sigma)};
  for (const double value : view.values.values) report.values.push_back(view.FormatValue(value));
  // The width the analysis shown in the plot window runs with.
  const int option_width = plot.analysis.Run().options.WIDTH;
  // A width of zero or less counts as unset: 0 gives 80, while 132 stays 132.
  report.width = option_width > 0 ? option_width : kReportDefaultWidth;
  const std::string path = MonteCarloReportPath(circuit_title, view.analysisKind);
  // Zero from the writer means success; any other result becomes an empty path.
  return WriteMonteCarloReport(path, report) == 0 ? path : std::string();
}

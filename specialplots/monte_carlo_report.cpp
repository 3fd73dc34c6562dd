#include "specialplots/monte_carlo_report.h"

#include <algorithm>

#include "core/file_names.h"
#include "core/string_table.h"
#include "core/text_stream.h"

namespace {

constexpr char kReportKindLetters[] = {'T', 'A', 'D'};
// A run's number stands in a field of this many characters counted from the line's start.
constexpr size_t kRunNumberField = 6;

// A string-table text without the line end it may carry.
std::string ReportLineText(int id) {
  std::string text = StringText(id);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

std::string MonteCarloReportPath(const std::string& circuit_title, int analysis_kind) {
  std::string path = circuit_title;
  const int kind = std::clamp(analysis_kind, 0, 2);
  ReplaceExtension(path, std::string(1, kReportKindLetters[kind]) + "MC");
  return path;
}

int WriteMonteCarloReport(const std::string& path, const MonteCarloReport& report) {
  CIO out;
  if (const int error = out.OpenWrite(path); error != 0) return error;
  ExpandTitleText(report.heading, out, report.circuitName, report.analysisKind, true, report.width);
  out.PrintCentered(report.width, "%d Runs", static_cast<int>(report.values.size()));
  out.Write("\n\n");
  out.PrintCentered(report.width, "%s", "Summary");
  out.Write(" ");
  out.WriteText(report.windowTitle);
  out.Write("\n");
  // The statistics line: the table's text with its four places filled in order.
  std::string summary = ReportLineText(kMessageMonteCarloSummary);
  size_t from = 0;
  for (const std::string& value : report.statistics) {
    const size_t at = summary.find("%s", from);
    if (at == std::string::npos) break;
    summary.replace(at, 2, value);
    from = at + value.size();
  }
  out.Write(summary);
  out.Write("\n\n\n");
  out.PrintCentered(report.width, "%s", ReportLineText(kMessageIndividualRunStatistics).c_str());
  for (size_t k = 0; k < report.values.size(); ++k) {
    std::string line = " " + std::to_string(k + 1);
    if (line.size() < kRunNumberField) line.resize(kRunNumberField, ' ');
    out.Write(line);
    out.Write(report.values[k]);
    out.Write("\n");
  }
  return out.Close();
}

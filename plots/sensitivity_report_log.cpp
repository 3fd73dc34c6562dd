/*
 * Gathers the messages raised while sensitivities are computed and weaves them into the text
 * report. While the object lives it sits in the program's message route, and each message is filed
 * under the variable index last given to BeginVariable. Report then renders the table and puts the
 * stored lines before the row with the same index.
 */
#include "plots/sensitivity_report_log.h"

#include <sstream>

#include "core/show_message.h"

// The vector is kept by reference, so it must outlive the log. Logs that overlap must end in
// reverse order, because each puts back the route it found.
SensitivityReportLog::SensitivityReportLog(const std::vector<SensitivityVariable>& variables) : variables_(variables) {
  previous_ = ProgramMessageRoutes().sensitivity_report;
  ProgramMessageRoutes().sensitivity_report = this;
}

SensitivityReportLog::~SensitivityReportLog() { ProgramMessageRoutes().sensitivity_report = previous_; }

void SensitivityReportLog::WriteMessage(const MessageSpec& message) {
  ParseSensitivityFileRefs(message.caption, message.text);
}

void SensitivityReportLog::ParseSensitivityFileRefs(const std::string& caption, const std::string& message) {
  std::string text;
  std::istringstream lines(message);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("File:")) continue;
    // The break goes between kept lines, so a final line break leaves no trace and leading empty
    // lines vanish.
    if (!text.empty()) text += '\n';
    text += line;
  }
  std::string entry;
  // Before the first BeginVariable the index is npos, which fails this test and leaves the names
  // out.
  if (current_ < variables_.size()) {
    entry = variables_[current_].name + "." + variables_[current_].param + ": ";
  }
  entry += caption + ", " + text;
  entries_.push_back({current_, entry});
}

void SensitivityReportLog::WriteLine(const std::string& line) { entries_.push_back({current_, line}); }

std::string SensitivityReportLog::Report(const std::vector<std::string>& outputs,
                                         const std::vector<SensitivityRow>& rows) const {
  const std::string table = SensitivityReport(outputs, rows);
  // The table: two header lines, then one line per row.
  std::istringstream in(table);
  std::string line;
  std::string report;
  // The count is tested before getline, so the first result line stays in the stream for the row
  // loop.
  for (int header = 0; header < 2 && std::getline(in, line); ++header) report += line + "\n";
  const auto messages_of = [&](size_t variable) {
    for (const Entry& entry : entries_) {
      if (entry.variable == variable) report += entry.line + "\n";
    }
  };
  messages_of(std::string::npos);
  for (size_t row = 0; std::getline(in, line); ++row) {
    messages_of(row);
    report += line + "\n";
  }
  // Messages of variables that left no line (the calculation stopped) come last.
  for (const Entry& entry : entries_) {
    // With 3 rows, the loop above has written variables 0 to 2 and this one writes 3 and up; npos
    // entries already stand at the top.
    if (entry.variable != std::string::npos && entry.variable >= rows.size()) report += entry.line + "\n";
  }
  return report;
}

// The messages of a sensitivity calculation over several variables: while its report is
// written, every message goes into the report instead of a message box, as the line
// "name.param: caption, message" of the variable being computed ("caption, message" before the
// first), the message's "File:" lines left out and its last line break dropped. The lines stand
// before the result line of their variable.
#pragma once

#include <string>
#include <vector>

#include "core/message_routes.h"
#include "netlist/sensitivity.h"

class SensitivityReportLog : public MessageLog {
 public:
  // Takes the program's messages until it goes.
  explicit SensitivityReportLog(const std::vector<SensitivityVariable>& variables);
  ~SensitivityReportLog() override;
  SensitivityReportLog(const SensitivityReportLog&) = delete;
  SensitivityReportLog& operator=(const SensitivityReportLog&) = delete;

  // The variable now computed (its index in the variables given).
  void BeginVariable(size_t variable) { current_ = variable; }
  void WriteMessage(const MessageSpec& message) override;
  void WriteLine(const std::string& line) override;
  // One message's report line: its text without the "File:" lines, after the caption and the
  // names of the variable being computed.
  void ParseSensitivityFileRefs(const std::string& caption, const std::string& message);

  // The report of the rows with the messages before their variables' lines.
  std::string Report(const std::vector<std::string>& outputs, const std::vector<SensitivityRow>& rows) const;

 private:
  struct Entry {
    size_t variable;  // npos: before the first variable
    std::string line;
  };
  const std::vector<SensitivityVariable>& variables_;
  size_t current_ = std::string::npos;
  std::vector<Entry> entries_;
  MessageLog* previous_ = nullptr;
};

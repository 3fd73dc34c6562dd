// While a sensitivity report is written, the calculation's messages go into it, each before the
// result line of the variable it came with, instead of into a message box.
#include "plots/sensitivity_report_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "core/show_message.h"

namespace {

std::vector<std::string> ReportLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(SensitivityReportLogTest, MessagesStandBeforeTheLineOfTheirVariable) {
  RecordingMessageSink sink;
  MessageSink* const saved = ProgramMessageRoutes().sink;
  ProgramMessageRoutes().sink = &sink;
  const std::vector<SensitivityVariable> variables{{"R1", "Value", 0x19}, {"RGONE", "Value", 0x19}};
  std::vector<SensitivityRow> rows(2);
  rows[0].variable = "R1.Value";
  rows[0].value = 1000;
  rows[0].sensitivityText = rows[0].relativeText = {"1"};
  rows[1].variable = "RGONE.Value";
  rows[1].sensitivityText = rows[1].relativeText = {"error"};
  std::string report;
  {
    SensitivityReportLog log(variables);
    ShowMessage("E", kNeedInputVariable);  // before any variable
    log.BeginVariable(1);
    ShowMessage("E", kNeedOutputExpression);
    report = log.Report({"V(OUT)"}, rows);
  }
  // Nothing reached the message box while the report took the messages; afterwards it does.
  EXPECT_TRUE(sink.Messages().empty());
  const std::vector<std::string> lines = ReportLines(report);
  ASSERT_EQ(lines.size(), 6u) << report;
  EXPECT_NE(lines[1].find("Sensitivity (%/%)"), std::string::npos);
  EXPECT_EQ(lines[2].find("R1.Value"), std::string::npos);
  EXPECT_NE(lines[2].find(", Need to select an input variable."), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3].substr(0, 8), "R1.Value");
  EXPECT_EQ(lines[4].substr(0, 13), "RGONE.Value: ");
  EXPECT_NE(lines[4].find(", Need to enter an output expression."), std::string::npos) << lines[4];
  EXPECT_EQ(lines[5].substr(0, 11), "RGONE.Value");
  ShowMessage("E", kNeedOutputExpression);
  EXPECT_EQ(sink.Messages().size(), 1u);
  ProgramMessageRoutes().sink = saved;
}

}  // namespace

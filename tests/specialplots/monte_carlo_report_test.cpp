#include "specialplots/monte_carlo_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(MonteCarloReportTest, PathTakesTheAnalysisLetterAndMc) {
  const struct {
    const char* title;
    int kind;
    const char* path;
  } cases[] = {
      {"AMP.CIR", 0, "AMP.TMC"},
      {"AMP.CIR", 1, "AMP.AMC"},
      {"/home/u/filter.cir", 2, "/home/u/filter.DMC"},
      {"noextension", 0, "noextension.TMC"},
  };
  for (const auto& c : cases) EXPECT_EQ(MonteCarloReportPath(c.title, c.kind), c.path) << c.title;
}

// A report of three values: the heading, the run count and the summary centred on the page
// width, the statistics line, then one numbered line per value with the number in a field of six
// characters from the line's start.
TEST(MonteCarloReportTest, ThreeValuesGiveThreeNumberedRunLines) {
  TemporaryFolder folder;
  MonteCarloReport report;
  report.heading = {"", "Report of $name", ""};
  report.circuitName = "AMP.CIR";
  report.windowTitle = "Peak_Y(V(OUT),1)";
  report.statistics = {"1.1", "2.2", "3.3", "0.9"};
  report.values = {"1.1", "2.2", "3.3"};
  report.width = 40;
  const std::string path = folder.Path("AMP.TMC");
  ASSERT_EQ(WriteMonteCarloReport(path, report), 0);
  const std::vector<std::string> lines = ReadLines(path);
  const std::vector<std::string> expected = {
      std::string(13, ' ') + "Report of AMP",
      std::string(17, ' ') + "3 Runs",
      "",
      "",
      std::string(16, ' ') + "Summary",
      " Peak_Y(V(OUT),1)",
      " Low=1.1 Mean=2.2 High=3.3 Standard Deviation=0.9",
      "",
      "",
      std::string(7, ' ') + "Individual run statistics",
      " 1    1.1",
      " 2    2.2",
      " 3    3.3",
  };
  EXPECT_EQ(lines, expected);
}

// Ten and more runs keep the values in their column; a report that cannot be made is an error
// and leaves no file.
TEST(MonteCarloReportTest, RunNumbersKeepTheirFieldAndAFailedOpenWritesNothing) {
  TemporaryFolder folder;
  MonteCarloReport report;
  for (int k = 1; k <= 12; ++k) report.values.push_back("v" + std::to_string(k));
  const std::string path = folder.Path("RUNS.TMC");
  ASSERT_EQ(WriteMonteCarloReport(path, report), 0);
  const std::vector<std::string> lines = ReadLines(path);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[lines.size() - 12], " 1    v1");
  EXPECT_EQ(lines.back(), " 12   v12");
  EXPECT_NE(WriteMonteCarloReport(folder.Path("no/such/folder/X.TMC"), report), 0);
}

}  // namespace

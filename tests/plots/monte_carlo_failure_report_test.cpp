// The failure reports of Monte Carlo runs: after each run for which Report When holds, the
// numeric output names the moved models with the run's values. A divider whose upper resistor
// has a tolerance fails whenever that resistor came out below its nominal value, so the reports
// are exactly the runs whose output rose above half the input, each with the resistance that run
// had; Load MC File's reader finds the same cases in the file.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/monte_carlo_failed_cases.h"
#include "core/circuit_kinds.h"
#include "core/error_codes.h"
#include "core/number_parse.h"
#include "engine/analysis_stepping.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/spice_node_names.h"
#include "plots/analysis_data.h"
#include "plots/analysis_numeric_output.h"
#include "plots/analysis_run_inputs.h"
#include "plots/analysis_run_results.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

WaveformRow DividerRow() {
  WaveformRow row;
  InitWaveformRow(row);
  row.xExpression = "T";
  row.yExpression = "V(2)";
  row.xRange = "Auto";
  row.yRange = "Auto";
  row.plotGroup = '1';
  row.options = kWaveformLinearX | kWaveformLinearY;
  return row;
}

// One reported model: the parts after "model for:" and the R of its statement.
struct ReportedModel {
  std::string parts;
  double r = 0.0;
};

class MonteCarloFailureReportTest : public SchematicCircuitTest {
 protected:
  // Runs the divider's transient analysis `runs` times with the model statement and Report When
  // (with `escape`, the user presses Esc at once); the numeric output's text ("" when none was
  // written). The analysis's result is kept in `result`.
  std::string RunDivider(const std::string& model, const std::string& report_when, int runs,
                         const std::string& second_resistor = "1K", bool escape = false) {
    ClearSchematic();
    circuit_.kind = kCircuitText;
    circuit_.textArea = "Divider\nV1 1 0 DC 1\nR1 1 2 RM 1K\nR2 2 0 " + second_resistor + "\n" + model + "\n.END\n";
    data_ = std::make_unique<AnalysisData>();
    AnalysisData& data = *data_;
    AnalysisKindSetup& transient = data.Setups().kinds[kKindTransient];
    transient.rows = {DividerRow()};
    transient.limits[kTransientTimeRange] = "1m";
    transient.limits[kTransientMaxStep] = "100u";
    transient.options = 0;
    transient.monteCarlo = MonteCarloOptions{kMonteCarloOn | kMonteCarloUniform, std::to_string(runs), report_when};
    AnalysisRunDriver driver(circuit_);
    // The data's analysis is the driver's, as an analysis session makes it.
    data.UseSessionDriver(&driver);
    result = driver.StartAnalysis(kKindTransient);
    if (result != kOk) {
      data.UseSessionDriver(nullptr);
      return "";
    }
    for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit_))) {
      if (entry.net > 0) data.nodeNames.emplace(entry.name, entry.net);
    }
    NumericOutputSource source;
    source.circuitPath = folder.Path("divider.ckt");
    AnalysisNumericOutput output(data, source);
    AnalysisRunResults results(data);
    results.SetNumericOutput(&output);
    if (escape) status_.ScriptKeys({kEscapeKey});
    result = driver.RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindTransient), results);
    results.SetNumericOutput(nullptr);
    driver.EndAnalysis(true);
    data.UseSessionDriver(nullptr);
    return folder.Read("divider.TNO");
  }

  // The output's last value in each stored run.
  std::vector<double> FinalOutputs() {
    AnalysisData& data = *data_;
    std::vector<double> outputs;
    const StoreGraph& graph = data.Store().Graphs().front();
    for (size_t run = 0; run < graph.lastIndex.size() && static_cast<int>(run) < data.Store().RunCount(); ++run) {
      outputs.push_back(data.StoredY(0, graph.lastIndex[run]));
    }
    return outputs;
  }

  // Each failure report of the text: the condition's lines and, per model, its parts and R.
  static std::vector<std::vector<ReportedModel>> Reports(const std::string& text, const std::string& condition) {
    std::vector<std::vector<ReportedModel>> reports;
    const std::regex model_line(R"(model for:([^\r\n]*)\r?\n\.MODEL RM(_?\w*)? RES \(R=([^ )\r\n]+))");
    size_t at = 0;
    const std::string heading = condition + " occurred for the following parameters:";
    while ((at = text.find(heading, at)) != std::string::npos) {
      at += heading.size();
      const size_t next = text.find(heading, at);
      const std::string body = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
      std::vector<ReportedModel>& models = reports.emplace_back();
      for (std::sregex_iterator m(body.begin(), body.end(), model_line), end; m != end; ++m) {
        models.push_back({(*m)[1].str(), ParseNumber((*m)[3].str())});
      }
    }
    return reports;
  }

  TemporaryFolder folder;
  std::unique_ptr<AnalysisData> data_;
  int result = kOk;
};

TEST_F(MonteCarloFailureReportTest, ReportedCasesAreTheRunsBelowTheNominalResistance) {
  const std::string text = RunDivider(".MODEL RM RES (R=1 LOT=20%)", "V(2) > 0.5", 12);
  ASSERT_EQ(result, kOk) << ::testing::PrintToString(MessageTexts());
  EXPECT_TRUE(MessageTexts().empty()) << ::testing::PrintToString(MessageTexts());
  const std::vector<double> outputs = FinalOutputs();
  ASSERT_EQ(outputs.size(), 12u);

  // The runs whose R1 came out low: V(2) = 1K / (R1 + 1K) above 0.5. Each of them, in order,
  // reports R1's model with the resistance that gives its output.
  std::vector<double> failing_r;
  for (const double v : outputs) {
    if (v > 0.5) failing_r.push_back((1.0 - v) / v);
  }
  ASSERT_FALSE(failing_r.empty());
  ASSERT_LT(failing_r.size(), outputs.size());
  const auto reports = Reports(text, "V(2) > 0.5");
  ASSERT_EQ(reports.size(), failing_r.size()) << text;
  for (size_t k = 0; k < reports.size(); ++k) {
    ASSERT_EQ(reports[k].size(), 1u) << text;
    EXPECT_EQ(reports[k][0].parts, "R1 ");
    EXPECT_LT(reports[k][0].r, 1.0);
    EXPECT_NEAR(reports[k][0].r, failing_r[k], 1e-4) << k;
  }

  // Load MC File's reader finds the same cases, each with its run heading and one model.
  std::vector<FailedCase> cases;
  ASSERT_EQ(ReadMonteCarloFailures(folder.Path("divider.TNO"), cases), kOk);
  ASSERT_EQ(cases.size(), failing_r.size());
  for (const FailedCase& failed : cases) {
    EXPECT_NE(failed.temperatureLine.find("Temperature"), std::string::npos);
    ASSERT_EQ(failed.models.size(), 1u);
    ModelStatementParts parts;
    ASSERT_TRUE(SplitFailedModelStatement(failed.models[0].statement, parts)) << failed.models[0].statement;
    EXPECT_EQ(parts.name, "RM");
    EXPECT_EQ(parts.type, "RES");
    EXPECT_EQ(failed.models[0].parts, "R1");
  }
}

// With a DEV tolerance each part of the model draws its own value: the report names each moved
// part with its own statement. Here R2 shares the model, and the divider fails when R1 < R2.
TEST_F(MonteCarloFailureReportTest, DeviationsReportEachPartWithItsOwnValues) {
  const std::string text = RunDivider(".MODEL RM RES (R=1 DEV=20%)", "V(2) > 0.5", 8, "RM 1K");
  ASSERT_EQ(result, kOk) << ::testing::PrintToString(MessageTexts());
  const std::vector<double> outputs = FinalOutputs();
  ASSERT_EQ(outputs.size(), 8u);
  size_t failing = 0;
  for (const double v : outputs) failing += v > 0.5 ? 1 : 0;
  const auto reports = Reports(text, "V(2) > 0.5");
  ASSERT_EQ(reports.size(), failing) << text;
  size_t k = 0;
  for (const double v : outputs) {
    if (v <= 0.5) continue;
    const auto& models = reports[k++];
    ASSERT_EQ(models.size(), 2u) << text;
    EXPECT_EQ(models[0].parts, "R1 ");
    EXPECT_EQ(models[1].parts, "R2 ");
    // R1 / R2 is what the divider's output says.
    EXPECT_NEAR(models[0].r / models[1].r, (1.0 - v) / v, 1e-4);
  }
}

// No report at all: Report When never holds, runs without Report When, a single run, or a run
// stopped with Esc (its waveforms are partial) although Report When holds for any run.
TEST_F(MonteCarloFailureReportTest, NothingIsReportedWhenTheConditionNeverHoldsOrTheRunStopped) {
  struct Case {
    const char* reportWhen;
    int runs;
    bool escape;
    int result;
  };
  const Case cases[] = {
      {"V(2) > 2", 6, false, kOk},
      {"", 6, false, kOk},
      {"V(2) > 0", 1, false, kOk},
      {"V(2) > 0", 6, true, kErrorStoppedByUser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reportWhen);
    const std::string text = RunDivider(".MODEL RM RES (R=1 LOT=20%)", c.reportWhen, c.runs, "1K", c.escape);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(text.find("occurred for the following parameters"), std::string::npos) << text;
  }
  EXPECT_TRUE(MessageTexts().empty()) << ::testing::PrintToString(MessageTexts());
}

// A performance function in Report When measures the run that just ended.
TEST_F(MonteCarloFailureReportTest, PerformanceFunctionsMeasureTheRunJustEnded) {
  const std::string text = RunDivider(".MODEL RM RES (R=1 LOT=20%)", "High_Y(V(2),1) > 0.5", 10);
  ASSERT_EQ(result, kOk) << ::testing::PrintToString(MessageTexts());
  size_t failing = 0;
  for (const double v : FinalOutputs()) failing += v > 0.5 ? 1 : 0;
  EXPECT_EQ(Reports(text, "High_Y(V(2),1) > 0.5").size(), failing) << text;
}

}  // namespace

// The breakpoints that STP and IMPULSE in the plot's graph expressions need: a transient run of
// a text circuit through the analysis run driver places a time point at each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/circuit_kinds.h"
#include "core/error_codes.h"
#include "engine/analysis_limits.h"
#include "netlist/analysis_run_driver.h"
#include "plots/analysis_run_inputs.h"
#include "plots/analysis_run_results.h"
#include "plots/analysis_setups_target.h"
#include "plots/default_plot_expressions.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {

class GraphBreakpointsTest : public SchematicCircuitTest {
 protected:
  void SetUp() override {
    SchematicCircuitTest::SetUp();
    circuit_.kind = kCircuitText;
  }

  // Starts the transient analysis of the text, runs it and ends it; the run's result.
  int RunTransientText(const std::string& text) {
    data.setups = AnalysisSetups{};
    AnalysisSetupsTarget settings(data.setups);
    CircuitBuild(circuit_).analysisSettings = &settings;
    results.ClearRecord();
    ResetRunControl();
    circuit_.textArea = text;
    AnalysisRunDriver driver(circuit_);
    int result = driver.StartAnalysis(kKindTransient);
    if (result == kOk) {
      SetDefaultPlotExpressions(data.setups.kinds[kKindTransient], kKindTransient, {}, false, false);
      result = driver.RunSetUpAnalysis(RunInputsOf(data.setups, kKindTransient), results, loop);
    }
    driver.EndAnalysis(true);
    CircuitBuild(circuit_).analysisSettings = nullptr;
    return result;
  }

  bool HasPointNear(double t) const {
    const std::vector<double>& x = results.Runs().back().x;
    return std::any_of(x.begin(), x.end(), [t](double v) { return std::abs(v - t) < 1e-13; });
  }

  AnalysisData data;
  AnalysisRunResults results{data};
  TransientLoop loop;
};

TEST_F(GraphBreakpointsTest, StpAndImpulseInAGraphPlaceTimePoints) {
  const std::string text =
      "Graph breakpoints\nV1 1 0 DC 1\nR1 1 0 1K\n.TRAN 10U 10U\n"
      ".PRINT TRAN V(1)*STP(3.3U) V(1)*IMPULSE(1MEG)\n.END\n";
  ASSERT_EQ(RunTransientText(text), kOk) << testing::PrintToString(MessageTexts());
  ASSERT_FALSE(results.Runs().empty());
  ASSERT_GE(data.Graphs().size(), 2U);
  EXPECT_TRUE(HasPointNear(3.3e-6));
  // The impulse of area 1 and height 1e6: 1 us wide, its ramps a ten-thousandth of that.
  for (const double corner : {1e-10, 1e-6 + 1e-10, 1e-6 + 2e-10}) EXPECT_TRUE(HasPointNear(corner)) << corner;
}

}  // namespace

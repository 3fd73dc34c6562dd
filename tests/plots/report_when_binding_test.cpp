// The Report When expression of a Monte Carlo analysis, compiled when the runs are counted, reads
// the plotted waveforms it names from the plot data: a plotted expression inside it becomes the
// stored-waveform op of that graph, and a performance function's waveform argument its waveform
// reference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/circuit_kinds.h"
#include "core/error_codes.h"
#include "engine/analysis_stepping.h"
#include "expr/expr_opcodes.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/monte_carlo.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_node_names.h"
#include "plots/analysis_data.h"
#include "plots/analysis_run_inputs.h"
#include "plots/analysis_run_results.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {

WaveformRow ReportWhenRow(const char* y) {
  WaveformRow row;
  InitWaveformRow(row);
  row.xExpression = "T";
  row.yExpression = y;
  row.xRange = "Auto";
  row.yRange = "Auto";
  row.plotGroup = '1';
  row.options = kWaveformLinearX | kWaveformLinearY;
  return row;
}

class ReportWhenBindingTest : public SchematicCircuitTest {
 protected:
  // Two Monte Carlo runs of a transient analysis with the Report When text; 0 or the error.
  int RunWith(const std::string& report_when) {
    ClearSchematic();
    circuit_.kind = kCircuitText;
    circuit_.textArea = "Report\nV1 1 0 SIN(0 1 1K)\nR1 1 2 1K\nR2 2 0 1K\n.END\n";
    AnalysisKindSetup& transient = data.Setups().kinds[kKindTransient];
    transient.rows = {ReportWhenRow("V(1)"), ReportWhenRow("V(2)*2")};
    transient.limits[kTransientTimeRange] = "1m";
    transient.limits[kTransientMaxStep] = "20u";
    transient.options = 0;
    transient.monteCarlo = MonteCarloOptions{kMonteCarloOn | kMonteCarloUniform, "2", report_when};
    AnalysisRunDriver driver(circuit_);
    if (const int start = driver.StartAnalysis(kKindTransient); start != kOk) return start;
    for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit_))) {
      if (entry.net > 0) data.nodeNames.emplace(entry.name, entry.net);
    }
    const int result = driver.RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindTransient), results);
    // The Monte Carlo state is the analysis's own: it is read before the analysis ends.
    report_when_ops_.clear();
    for (const ExprOp& op : driver.Build().monteCarlo.reportWhen.ops) {
      const bool waveform = op.opcode == kOpStoredWaveform || op.opcode == kOpWaveformRef;
      report_when_ops_.emplace_back(op.opcode, waveform ? op.operand.index : -1);
    }
    driver.EndAnalysis(true);
    return result;
  }
  // The ops of the last run's compiled Report When with the waveform numbers of its waveform ops.
  const std::vector<std::pair<int, int64_t>>& ReportWhenOps() const { return report_when_ops_; }
  static bool HasOp(const std::vector<std::pair<int, int64_t>>& ops, int opcode, int64_t waveform) {
    for (const auto& op : ops) {
      if (op.first == opcode && op.second == waveform) return true;
    }
    return false;
  }

  AnalysisData data;
  AnalysisRunResults results{data};
  std::vector<std::pair<int, int64_t>> report_when_ops_;
};

TEST_F(ReportWhenBindingTest, PlottedWaveformsInReportWhenReadTheirStoredValues) {
  // V(2)*2 is graph 1's Y (waveform 3); the 1.5 stays a number.
  ASSERT_EQ(RunWith("V(2)*2 > 1.5"), kOk) << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(data.Store().RunCount(), 2);
  const auto ops = ReportWhenOps();
  EXPECT_TRUE(HasOp(ops, kOpStoredWaveform, 3)) << ::testing::PrintToString(ops);
  EXPECT_FALSE(HasOp(ops, kOpStoredWaveform, 1));

  // A performance function's waveform argument names graph 0's Y (waveform 1).
  ASSERT_EQ(RunWith("Peak_Y(V(1),1,1) > 0.5"), kOk) << ::testing::PrintToString(MessageTexts());
  EXPECT_TRUE(HasOp(ReportWhenOps(), kOpWaveformRef, 1)) << ::testing::PrintToString(ReportWhenOps());
}

}  // namespace

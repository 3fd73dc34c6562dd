// DSP functions in plotted expressions, from a transient run to the graph's points: HARM of a
// sine gives its amplitude, HARM of a square wave its closed-form harmonics, and every other
// analog graph of the run is put on the same grid.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/circuit_kinds.h"
#include "core/error_codes.h"
#include "expr/expr_engine_values.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/spice_node_names.h"
#include "plots/analysis_data.h"
#include "plots/analysis_run_inputs.h"
#include "plots/analysis_run_results.h"
#include "plots/dsp_waveforms.h"
#include "plots/user_waveform_writer.h"
#include "models/user_waveform_file.h"
#include "tests/support/temporary_folder.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {

WaveformRow DspRow(const char* x, const char* y, char group) {
  WaveformRow row;
  InitWaveformRow(row);
  row.xExpression = x;
  row.yExpression = y;
  row.xRange = "Auto";
  row.yRange = "Auto";
  row.plotGroup = group;
  row.options = kWaveformLinearX | kWaveformLinearY;
  return row;
}

class DspWaveformsTest : public SchematicCircuitTest {
 protected:
  // Runs the text circuit's transient analysis over 1 ms with the rows; 0 or the run's error.
  int Run(const std::string& source, std::vector<WaveformRow> rows) {
    ClearSchematic();
    circuit_.kind = kCircuitText;
    circuit_.textArea = "DSP\n" + source + "\nR1 1 0 1K\n.END\n";
    AnalysisKindSetup& transient = data.Setups().kinds[kKindTransient];
    transient.rows = std::move(rows);
    transient.limits[kTransientTimeRange] = "1m";
    transient.limits[kTransientMaxStep] = "0.5u";
    transient.options = 0;
    AnalysisRunDriver driver(circuit_);
    if (const int start = driver.StartAnalysis(kKindTransient); start != kOk) return start;
    for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit_))) {
      if (entry.net > 0) data.nodeNames.emplace(entry.name, entry.net);
    }
    const int result = driver.RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindTransient), results);
    driver.EndAnalysis(true);
    return result;
  }
  std::vector<std::pair<double, double>> Stored(int graph) {
    std::vector<std::pair<double, double>> points;
    const int32_t newest = data.Store().Graphs()[static_cast<size_t>(graph)].newestIndex;
    for (int32_t i = 0; i <= newest; ++i) points.emplace_back(data.StoredX(graph, i), data.StoredY(graph, i));
    return points;
  }

  AnalysisData data;
  AnalysisRunResults results{data};
};

TEST_F(DspWaveformsTest, HarmonicsOfASineGiveItsAmplitudeAtItsFrequency) {
  ASSERT_EQ(Run("V1 1 0 SIN(0.5 2 1K)", {DspRow("F", "HARM(V(1))", '1'), DspRow("T", "V(1)", '2')}), kOk);
  const auto harmonics = Stored(0);
  ASSERT_EQ(harmonics.size(), 2048u);  // about 2000 intervals
  EXPECT_NEAR(harmonics[0].second, 0.5, 1e-3);   // the mean
  EXPECT_NEAR(harmonics[1].first, 1000.0, 1e-9);  // plotted against frequency
  EXPECT_NEAR(harmonics[1].second, 2.0, 1e-3);
  for (size_t k = 2; k <= 10; ++k) EXPECT_LT(harmonics[k].second, 1e-3) << k;
  // The sine itself is on the same grid, sample i at i × 1 ms / 2048.
  const auto sine = Stored(1);
  ASSERT_EQ(sine.size(), 2048u);
  for (size_t i = 0; i < sine.size(); i += 97) {
    const double t = 1e-3 * static_cast<double>(i) / 2048.0;
    EXPECT_NEAR(sine[i].first, t, 1e-15);
    EXPECT_NEAR(sine[i].second, 0.5 + 2.0 * std::sin(2 * std::numbers::pi * 1000.0 * t), 1e-3) << i;
  }
}

// A ±1 square wave of 1 ms (its edges 1 µs long and centred on grid points): the odd harmonics
// are 4/(πn), the even ones nearly 0, within 0.1 dB for the first ten.
TEST_F(DspWaveformsTest, HarmonicsOfASquareFollowTheClosedForm) {
  ASSERT_EQ(Run("V1 1 0 PULSE(-1 1 249.5U 1U 1U 499U 1M)", {DspRow("F", "HARM(V(1))", '1')}), kOk);
  const auto harmonics = Stored(0);
  ASSERT_EQ(harmonics.size(), 2048u);
  for (int n = 1; n <= 10; ++n) {
    const double h = harmonics[static_cast<size_t>(n)].second;
    if (n % 2 == 1) {
      EXPECT_NEAR(20 * std::log10(h / (4.0 / (std::numbers::pi * n))), 0.0, 0.1) << "harmonic " << n;
    } else {
      EXPECT_LT(h, 1e-3) << "harmonic " << n;
    }
  }
}

// Stages one after another: the inverse of the transform gives the sampled waveform back (plotted
// as its magnitude, the imaginary parts being rounding rather than exactly 0); an expression
// around a DSP function takes its result.
TEST_F(DspWaveformsTest, StagesOfAnExpressionFollowOneAnother) {
  ASSERT_EQ(Run("V1 1 0 SIN(0 1 2K)", {DspRow("T", "IFT(FFT(V(1)))", '1'), DspRow("F", "2*HARM(V(1))+1", '2')}), kOk);
  const auto back = Stored(0);
  ASSERT_EQ(back.size(), 2048u);
  for (size_t i = 0; i < back.size(); i += 101) {
    const double t = back[i].first;
    EXPECT_NEAR(back[i].second, std::fabs(std::sin(2 * std::numbers::pi * 2000.0 * t)), 1e-3) << i;
  }
  const auto scaled = Stored(1);
  EXPECT_NEAR(scaled[2].second, 3.0, 2e-3);
  EXPECT_NEAR(scaled[1].second, 1.0, 2e-3);
}

// A waveform exported from the plot into a user file and read back (as WaveformY and user-file
// sources read it) gives the plotted points.
TEST_F(DspWaveformsTest, AWaveformSavedFromThePlotReadsBackAsItsPoints) {
  ASSERT_EQ(Run("V1 1 0 SIN(0 1 3K)", {DspRow("T", "V(1)*2", '1')}), kOk);
  const auto plotted = Stored(0);
  ASSERT_GT(plotted.size(), 100u);
  UserWaveform waveform;
  ASSERT_TRUE(UserWaveformFromGraph(data, 0, 0, "T", "twice", waveform));
  EXPECT_EQ(waveform.labelY, "V(1)*2");
  TemporaryFolder folder;
  ASSERT_EQ(SaveWaveformToUserFile(folder.Path("plot.usr"), waveform), kOk);
  UserSourceRows rows;
  ASSERT_EQ(ReadUserFileWaveform(folder.Path("plot.usr"), "twice", "T", nullptr, rows), kOk);
  ASSERT_EQ(rows.xValues.size(), plotted.size());
  for (size_t i = 0; i < plotted.size(); ++i) {
    EXPECT_NEAR(rows.xValues[i], plotted[i].first, 1e-9 * std::fabs(plotted[i].first)) << i;
    EXPECT_NEAR(rows.rowValues[i].re, plotted[i].second, 1e-9 * std::fabs(plotted[i].second) + 1e-15) << i;
  }
}

// With the DSP window on, the pass takes its limits and number of points instead of the whole
// run and the power of two nearest to its intervals.
TEST_F(DspWaveformsTest, TheDspWindowSetsTheGridAndTheNumberOfPoints) {
  data.dspControls[kKindTransient] = DspControl{true, "1m", "0.5m", "256"};
  ASSERT_EQ(Run("V1 1 0 SIN(0 1 4K)", {DspRow("F", "HARM(V(1))", '1'), DspRow("T", "V(1)", '2')}), kOk);
  const auto harmonics = Stored(0);
  ASSERT_EQ(harmonics.size(), 256u);
  // 0.5 ms holds two periods: the sine is harmonic 2 of the window, 2 kHz apart.
  EXPECT_NEAR(harmonics[1].first, 2000.0, 1e-6);
  EXPECT_NEAR(harmonics[2].second, 1.0, 2e-3);
  const auto sine = Stored(1);
  ASSERT_EQ(sine.size(), 256u);
  EXPECT_NEAR(sine[0].first, 0.5e-3, 1e-15);
  EXPECT_NEAR(sine[255].first, 0.5e-3 + 255 * 0.5e-3 / 256, 1e-15);
}

TEST(DspControlTest, PointCountsWindowsAndDefaults) {
  struct Case {
    const char* points;
    bool allowed;
  };
  for (const Case& c : {Case{"64", true}, Case{"1024", true}, Case{"1024.7", true}, Case{"262144", true},
                        Case{"32", false}, Case{"1000", false}, Case{"524288", false}, Case{"1k", false},
                        Case{"", false}, Case{"many", false}}) {
    EXPECT_EQ(DspPointCountAllowed(DspControl{true, "1m", "0", c.points}, ThreadExprContext()), c.allowed) << c.points;
    // Off, any text lets the run start.
    EXPECT_TRUE(DspPointCountAllowed(DspControl{false, "1m", "0", c.points}, ThreadExprContext())) << c.points;
  }
  DspWindow window;
  ASSERT_TRUE(DspWindowOf(DspControl{true, "2m", "0.5m", "512"}, false, window, ThreadExprContext()));
  EXPECT_DOUBLE_EQ(window.lower, 0.5e-3);
  EXPECT_DOUBLE_EQ(window.span, 1.5e-3);
  EXPECT_EQ(window.points, 512);
  // AC windows start at 0 whatever the lower text says.
  ASSERT_TRUE(DspWindowOf(DspControl{true, "1MEG", "10K", "64"}, true, window, ThreadExprContext()));
  EXPECT_DOUBLE_EQ(window.lower, 0.0);
  EXPECT_DOUBLE_EQ(window.span, 1e6);
  EXPECT_FALSE(DspWindowOf(DspControl{true, "1m", "2m", "512"}, false, window, ThreadExprContext()));  // no span
  EXPECT_FALSE(DspWindowOf(DspControl{false, "1m", "0", "512"}, false, window, ThreadExprContext()));

  DspControl fresh;
  FillDspDefaults(fresh, "10m,1m");
  EXPECT_EQ(fresh, (DspControl{false, "10m", "1m", "1024"}));
  DspControl single;
  FillDspDefaults(single, "20u");
  EXPECT_EQ(single, (DspControl{false, "20u", "0", "1024"}));
  DspControl kept{true, "5m", "", "128"};
  FillDspDefaults(kept, "10m,1m");
  EXPECT_EQ(kept, (DspControl{true, "5m", "1m", "128"}));
}

TEST(DspResampleTest, GridValuesInterpolateAndHoldTheEnds) {
  const DspGrid grid{6, -1.0, 1.0};  // -1, 0, 1, 2, 3, 4
  const std::vector<double> resampled = ResampleDspColumn({0.0, 2.0, 3.0}, {10.0, 30.0, 0.0}, grid);
  EXPECT_EQ(resampled, (std::vector<double>{10.0, 10.0, 20.0, 30.0, 0.0, 0.0}));
}

}  // namespace

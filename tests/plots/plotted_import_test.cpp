// Waveforms imported into plotted expressions: IMPORT(file,name) of a column text file and
// WaveformY("file","label") of a user waveform file plot the file's values at the run's points,
// and a call the run cannot honour stops it with its message. A plotted STP or IMPULSE places
// run points where it steps, as a part's value expression does.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/circuit_kinds.h"
#include "core/error_codes.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/spice_node_names.h"
#include "plots/analysis_data.h"
#include "plots/analysis_run_inputs.h"
#include "plots/analysis_run_results.h"
#include "plots/numeric_output.h"
#include "plots/user_waveform_writer.h"
#include "platform/system/locations.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

WaveformRow ImportRow(const std::string& x, const std::string& y) {
  WaveformRow row;
  InitWaveformRow(row);
  row.xExpression = x;
  row.yExpression = y;
  row.xRange = "Auto";
  row.yRange = "Auto";
  row.plotGroup = '1';
  row.options = kWaveformLinearX | kWaveformLinearY;
  return row;
}

class PlottedImportTest : public SchematicCircuitTest {
 protected:
  // The transient analysis of a ramp over 1 ms (and of the parts given) with the rows; 0 or the
  // run's error.
  int Run(std::vector<WaveformRow> rows, const std::string& parts = {}) {
    ClearSchematic();
    circuit_.kind = kCircuitText;
    circuit_.textArea = "Import\nV1 1 0 PWL(0 0 1M 2)\nR1 1 0 1K\n" + parts + ".END\n";
    AnalysisKindSetup& transient = data.Setups().kinds[kKindTransient];
    transient.rows = std::move(rows);
    transient.limits[kTransientTimeRange] = "1m";
    transient.limits[kTransientMaxStep] = "10u";
    transient.options = 0;
    data.circuitPath = folder.Path("import.cir");
    AnalysisRunDriver driver(circuit_);
    if (const int start = driver.StartAnalysis(kKindTransient); start != kOk) return start;
    for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit_))) {
      if (entry.net > 0) data.nodeNames.emplace(entry.name, entry.net);
    }
    const int result = driver.RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindTransient), results);
    driver.EndAnalysis(true);
    return result;
  }
  std::vector<std::pair<double, double>> Points(int graph) {
    std::vector<std::pair<double, double>> points;
    const int32_t newest = data.Store().Graphs()[static_cast<size_t>(graph)].newestIndex;
    for (int32_t i = 0; i <= newest; ++i) points.emplace_back(data.StoredX(graph, i), data.StoredY(graph, i));
    return points;
  }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream out(folder.Path(name), std::ios::binary);
    out << text;
  }

  TemporaryFolder folder;
  AnalysisData data;
  AnalysisRunResults results{data};
};

// A column file of two blocks: the one whose temperature is the run's is read, by column
// position, with the units line's (MV) scaling the values.
TEST_F(PlottedImportTest, ImportReadsTheRunsBlockAndInterpolatesAtEachPoint) {
  WriteFile("columns.txt",
            "Temperature = 50\n"
            " T  V(OUT)\n"
            " 0  9\n"
            " 1E-3  9\n"
            "\n"
            "Temperature = 27\n"
            " T  V(OUT)  V(IN)\n"
            " (S) (MV)   (V)\n"
            " 0  0  1\n"
            " 0.5E-3  1000  1\n"
            " 1E-3  4000  1\n");
  const std::string import = "IMPORT(" + folder.Path("columns.txt") + ",V(OUT))";
  ASSERT_EQ(Run({ImportRow("T", import), ImportRow("T", "2*" + import + "+V(1)")}), kOk) << ::testing::PrintToString(MessageTexts());
  const auto imported = Points(0);
  ASSERT_GT(imported.size(), 50u);
  for (const auto& [t, y] : imported) {
    const double expected = t <= 0.5e-3 ? 2000.0 * t : 1.0 + 6000.0 * (t - 0.5e-3);
    EXPECT_NEAR(y, expected, 1e-9) << t;
  }
  // The value stands where the call stood, inside a larger expression.
  const auto combined = Points(1);
  ASSERT_EQ(combined.size(), imported.size());
  for (size_t i = 0; i < combined.size(); ++i) {
    EXPECT_NEAR(combined[i].second, 2 * imported[i].second + 2000.0 * imported[i].first, 1e-6) << i;
  }
}

// A waveform saved from a plot into a user waveform file plots its own points again.
TEST_F(PlottedImportTest, AWaveformSavedFromThePlotImportsAsItsPoints) {
  ASSERT_EQ(Run({ImportRow("T", "V(1)*V(1)")}), kOk);
  const auto plotted = Points(0);
  UserWaveform waveform;
  ASSERT_TRUE(UserWaveformFromGraph(data, 0, 0, "T", "square", waveform));
  ASSERT_EQ(SaveWaveformToUserFile(folder.Path("saved.usr"), waveform), kOk);
  ASSERT_EQ(Run({ImportRow("T", "WaveformY(\"" + folder.Path("saved.usr") + "\",\"square\")")}), kOk)
      << ::testing::PrintToString(MessageTexts());
  const auto imported = Points(0);
  ASSERT_EQ(imported.size(), plotted.size());
  for (size_t i = 0; i < plotted.size(); ++i) {
    EXPECT_DOUBLE_EQ(imported[i].first, plotted[i].first) << i;
    EXPECT_NEAR(imported[i].second, plotted[i].second, 1e-12 + 1e-9 * plotted[i].second) << i;
  }
}

// A digital quantity imported (D(X) of a circuit with the digital node X) plots as a digital
// waveform of the file's states, and the run places a point at each imported change, so every
// state shows from the very time it was imported at.
TEST_F(PlottedImportTest, AnImportedDigitalColumnPlotsAsADigitalWaveform) {
  WriteFile("states.txt",
            "Temperature = 27\n"
            " T  D(X)\n"
            " 0  0\n"
            " 0.3337E-3  1\n"
            " 0.5551E-3  X\n"
            " 0.8123E-3  0\n");
  SetProgramDataDirectory(QNTR_DATA_DIR);  // the digital supply subcircuits
  const int result = Run({ImportRow("T", "IMPORT(" + folder.Path("states.txt") + ",D(X))")},
                         "US STIM(1,1) $G_DPWR $G_DGND X IO\n+ 0NS 0\n.MODEL IO UIO ()\n");
  SetProgramDataDirectory("");
  ASSERT_EQ(result, kOk) << ::testing::PrintToString(MessageTexts());
  ASSERT_TRUE(data.Graphs()[0].digital);
  // A digital graph keeps its first point, its changes and the run's last point: each change at
  // its imported time, within the run's time resolution (a billionth of its 1 ms), with the
  // state at full strength.
  const auto points = Points(0);
  const std::pair<double, double> changes[] = {{0.3337e-3, 0x1F8 | 3}, {0.5551e-3, 0x1F8 | 4}, {0.8123e-3, 0x1F8 | 0}};
  ASSERT_EQ(points.size(), std::size(changes) + 2) << ::testing::PrintToString(points);
  EXPECT_LT(points.front().first, 1e-6);
  EXPECT_EQ(points.front().second, 0x1F8 | 0);
  for (size_t i = 0; i < std::size(changes); ++i) {
    EXPECT_NEAR(points[i + 1].first, changes[i].first, 1.01e-12) << i;
    EXPECT_EQ(points[i + 1].second, changes[i].second) << i;
  }
  EXPECT_EQ(points.back(), std::make_pair(1e-3, double{0x1F8 | 0}));
  // An analog quantity of the same file's layout stays an analog curve.
  WriteFile("levels.txt", "Temperature = 27\n T  V(X)\n 0  0\n 1E-3  5\n");
  ASSERT_EQ(Run({ImportRow("T", "IMPORT(" + folder.Path("levels.txt") + ",V(X))")}), kOk);
  EXPECT_FALSE(data.Graphs()[0].digital);
}

TEST_F(PlottedImportTest, ACallTheRunCannotHonourStopsItWithItsMessage) {
  WriteFile("columns.txt", "Temperature = 27\n T V(OUT)\n 0 1\n 1E-3 2\n");
  const std::string file = folder.Path("columns.txt");
  struct Case {
    std::string x, y;
    std::string message;  // a part of the message shown
  };
  const Case cases[] = {
      {"V(1)", "IMPORT(" + file + ",V(OUT))", "Import must have T in Transient."},
      {"T", "IMPORT(" + folder.Path("missing.txt") + ",V(OUT))", "Can't open import input file"},
      {"T", "IMPORT(" + file + ",V(NONE))", "Couldn't find import waveform 'T' vs. 'V(NONE)'"},
      {"T", "IMPORT(" + file + ")", "Illegal import expression."},
      {"T", "IMPORT(" + file + ",V(OUT)", "Missing ')'."},
      // The numeric output file this run writes cannot be read while it is written.
      {"T", "IMPORT(" + NumericOutputFileName(folder.Path("import.cir"), kKindTransient) + ",V(OUT))",
       "Can't read from import file while it is being written to."},
  };
  for (const Case& c : cases) {
    const size_t before = MessageTexts().size();
    EXPECT_NE(Run({ImportRow(c.x, c.y)}), kOk) << c.y;
    const std::vector<std::string> shown = MessageTexts();
    ASSERT_GT(shown.size(), before) << c.y;
    EXPECT_NE(shown[before].find(c.message), std::string::npos) << shown[before];
  }
}

// The run places a point where a plotted STP steps (its argument a constant) and at the three
// corners of a plotted IMPULSE, none of which its own steps would meet.
TEST_F(PlottedImportTest, PlottedStepAndImpulseTimesAreRunPoints) {
  auto point_at = [](const std::vector<std::pair<double, double>>& points, double time) {
    for (const auto& point : points) {
      if (std::abs(point.first - time) <= 1e-12) return true;
    }
    return false;
  };
  // Steps of at most 10 us; IMPULSE(4000) has its corners at 25 ns, 250.025 us and 250.05 us.
  struct Case {
    const char* y;
    std::vector<double> times;
  };
  const Case cases[] = {
      {"V(1)+STP(153.7U)", {153.7e-6}},
      {"V(1)*IMPULSE(4000)", {25e-9, 250.025e-6, 250.05e-6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    ASSERT_EQ(Run({ImportRow("T", "V(1)"), ImportRow("T", c.y)}), kOk) << ::testing::PrintToString(MessageTexts());
    const auto points = Points(1);
    for (const double time : c.times) EXPECT_TRUE(point_at(points, time)) << time;
    // Plotted without the function, the run has no point there.
    ASSERT_EQ(Run({ImportRow("T", "V(1)")}), kOk);
    for (const double time : c.times) EXPECT_FALSE(point_at(Points(0), time)) << time;
  }
}

}  // namespace

// Run counting, the walks of plot specifications over stored runs, and their titles and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plots/analysis_data.h"
#include "specialplots/plot_spec.h"
#include "specialplots/run_counting.h"
#include "tests/specialplots/synthetic_waveforms.h"

namespace {

// A grid of enabled entries with their step counts (0: off).
RunGrid SteppingGrid(std::vector<int> counts, bool simultaneous = false, int stored = 0) {
  // The position in the list is the entry's index, so a 0 in the middle keeps the later entries in
  // place: {3, 0, 4} turns on entries 0 and 2 and leaves 1 off.
  RunGrid grid;
  grid.simultaneous = simultaneous;
  for (size_t i = 0; i < counts.size(); ++i) {
    grid.entryOn[i] = counts[i] > 0;
    grid.stepCount[i] = counts[i];
    // One enabled entry is enough; a list of zeros leaves stepping off as a whole.
    grid.steppingOn = grid.steppingOn || counts[i] > 0;
  }
  grid.storedRuns = stored;
  return grid;
}

// The product multiplies the step counts of the enabled entries after the given one, and -1 takes
// them all in: 3 * 4 * 2 = 24, after entry 0 it is 4 * 2 = 8. With nested stepping this is also
// the distance in runs between two neighbouring values of that entry. Simultaneous entries advance
// together, so 5 and 5 make 5 runs, not 25.
TEST(RunCountingTest, CountsOfNestedAndSimultaneousStepping) {
  const struct {
    const char* what;
    RunGrid grid;
    int entry;
    int product;
  } cases[] = {
      {"all entries", SteppingGrid({3, 0, 4, 2}), -1, 24},
      {"after entry 0", SteppingGrid({3, 0, 4, 2}), 0, 8},
      {"after entry 2", SteppingGrid({3, 0, 4, 2}), 2, 2},
      {"after the last", SteppingGrid({3, 0, 4, 2}), 3, 1},
      {"entry 9 or more", SteppingGrid({3, 0, 4, 2}), 9, 1},
      {"simultaneous: the first enabled entry", SteppingGrid({0, 5, 5}, true), -1, 5},
      {"simultaneous: 1 after any entry", SteppingGrid({0, 5, 5}, true), 0, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(GetRunCountProduct(c.grid, c.entry), c.product) << c.what;

  EXPECT_EQ(GetRunCount(RunGrid{}), 1);  // nothing repeats the analysis
  EXPECT_EQ(GetRunCount(SteppingGrid({3, 0, 4})), 12);
  EXPECT_EQ(CountSteppedDimensions(SteppingGrid({3, 0, 4})), 2);
  // Entries stepped together span one dimension, however many are on.
  EXPECT_EQ(CountSteppedDimensions(SteppingGrid({0, 5, 5}, true)), 1);
  EXPECT_EQ(CountSteppedDimensions(RunGrid{}), 0);
  RunGrid mc;
  mc.monteCarloOn = true;
  mc.monteCarloRuns = 10;
  mc.storedRuns = 30;  // three temperatures
  // The run count is that of one temperature; the stored runs divided by it give the groups, 30 /
  // 10 = 3.
  EXPECT_EQ(GetRunCount(mc), 10);
  EXPECT_EQ(GetRunGroupCount(mc), 3);
  mc.storedRuns = 25;  // stopped in the third temperature
  // 25 / 10 is rounded up, so a group that was only begun still counts.
  EXPECT_EQ(GetRunGroupCount(mc), 3);
}

// Cases are numbered from 1 up to the number of Monte Carlo runs. The odd starting values -7 and 7
// show whether a call wrote its outputs: an unknown code must leave both alone.
TEST(RunCountingTest, AxisRangesOfCaseAndUnknownCodes) {
  RunGrid mc;
  mc.monteCarloOn = true;
  mc.monteCarloRuns = 10;
  double low = -7, high = 7;
  AxisDataRange(mc, kStepVariableCase, 0, low, high);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 10);
  // Set again because the call above has replaced them with 1 and 10.
  low = -7, high = 7;
  AxisDataRange(mc, 42, 0, low, high);
  EXPECT_EQ(low, -7);
  EXPECT_EQ(high, 7);
}

TEST(RunCountingTest, EntryAndTemperatureRangesComeFromTheStoredRuns) {
  // Two temperatures (0 and 50) of three R values 2k, 1k, 4k: the value farthest from the first
  // run's ends the range.
  AnalysisData data;
  std::vector<RunRecord> records;
  // Temperature is the outer loop, so R changes fastest, in the order the runs are stored.
  for (double t : {0.0, 50.0}) {
    for (double r : {2e3, 1e3, 4e3}) {
      RunRecord record;
      record.runNumber = static_cast<int32_t>(records.size() + 1);
      record.temperature = t;
      // Slot 1 belongs to entry 1, the one the grid below turns on with its counts {0, 3}.
      record.stepValues[1] = r;
      records.push_back(record);
    }
  }
  SyntheticGraph graph;
  // Each record needs a run of samples beside it; their values play no part in the ranges checked
  // here.
  graph.runs.assign(records.size(), SamplesOf({0, 1}));
  StoreSyntheticGraphs(data, {graph}, records);
  RunGrid grid = SteppingGrid({0, 3}, false, 6);
  grid.view = &data;
  grid.temperatureList = true;
  double low = 0, high = 0;
  AxisDataRange(grid, kStepVariableEntry + 1, 0, low, high);
  // The range starts at the first run's 2k, not at the smallest value: 1k lies 1k away from it and
  // 4k lies 2k away, so 4k becomes the other end.
  EXPECT_EQ(low, 2e3);
  EXPECT_EQ(high, 4e3);
  AxisDataRange(grid, kStepVariableTemperature, 0, low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 50);
}

// Init chooses the X variable from the grid's settings: a temperature list goes before Monte
// Carlo, and with neither it falls back to the first stepping entry even though none is on.
TEST(PlotSpecTest, InitWithoutAnalysis) {
  const struct {
    const char* what;
    bool temperatureList, monteCarlo;
    int xData;
  } cases[] = {
      {"nothing", false, false, kStepVariableEntry},
      {"temperature list", true, false, kStepVariableTemperature},
      {"Monte Carlo", false, true, kStepVariableCase},
      {"both: the temperature", true, true, kStepVariableTemperature},
  };
  for (const auto& c : cases) {
    RunGrid grid;
    grid.temperatureList = c.temperatureList;
    grid.monteCarloOn = c.monteCarlo;
    PlotSpec spec;
    // Text from earlier use must not survive Init when there is no graph to take an expression
    // from.
    spec.expression = "left over";
    spec.Init(3, grid);
    EXPECT_EQ(spec.xData, c.xData) << c.what;
    EXPECT_TRUE(spec.expression.empty()) << c.what;
    EXPECT_EQ(spec.rangeMin[1], 0.0);
    EXPECT_EQ(spec.rangeMax[1], 0.0);
    EXPECT_EQ(spec.boolean, "1");
    EXPECT_EQ(spec.args, (std::array<double, 3>{1, 1, 2}));
    EXPECT_EQ(spec.autoScale, (std::array<int, 2>{1, 1}));
  }
}

// A walk starts at the sum of each held case times its stride and moves by the stride of the
// walked variable. Here the strides are 12 runs for the temperature, 4 for entry 0 and 1 for entry
// 2. Entry 2 at the second temperature with entry 0 at its second value starts at 12 + 4 = 16 and
// takes 4 runs, to 19.
TEST(PlotSpecTest, StepRangesWalkOneVariableWithTheOthersHeld) {
  // Two temperatures of entry 0 (3 values) nested over entry 2 (4 values): 24 runs, entry 2
  // fastest.
  RunGrid grid = SteppingGrid({3, 0, 4}, false, 24);
  grid.temperatureList = true;
  const struct {
    const char* what;
    int xData, tempCase;
    std::array<int, 3> steppingCase;
    StepRange range;
  } cases[] = {
      {"entry 0 at the first temperature, entry 2 at its first", kStepVariableEntry, 0, {0, 0, 0}, {0, 8, 4}},
      {"entry 0 with entry 2 held at its third", kStepVariableEntry, 0, {0, 0, 2}, {2, 10, 4}},
      {"entry 2 at the second temperature, entry 0 held at its second", kStepVariableEntry + 2, 1, {1, 0, 0}, {16, 19, 1}},
      {"temperature with both entries held", kStepVariableTemperature, 0, {2, 0, 3}, {11, 23, 12}},
  };
  for (const auto& c : cases) {
    PlotSpec spec;
    spec.xData = c.xData;
    spec.tempCase = c.tempCase;
    for (size_t i = 0; i < 3; ++i) spec.steppingCase[i] = c.steppingCase[i];
    const StepRange range = GetStepRange(spec, kAxisXData, grid);
    EXPECT_EQ(range.first, c.range.first) << c.what;
    EXPECT_EQ(range.last, c.range.last) << c.what;
    EXPECT_EQ(range.step, c.range.step) << c.what;
  }
  // Monte Carlo: the cases of the held temperature; the walk ends at the stored runs.
  RunGrid mc;
  mc.monteCarloOn = true;
  mc.monteCarloRuns = 10;
  mc.temperatureList = true;
  mc.storedRuns = 15;
  PlotSpec spec;
  spec.xData = kStepVariableCase;
  spec.tempCase = 1;
  // The second temperature starts at run 1 * 10 = 10 and would reach 19, but with 15 runs stored
  // the last index is 14.
  const StepRange range = GetStepRange(spec, kAxisXData, mc);
  EXPECT_EQ(range.first, 10);
  EXPECT_EQ(range.last, 14);
  EXPECT_EQ(range.step, 1);
}

TEST(PlotSpecTest, TitleNamesTheCallTheVariableAndTheHeldTemperature) {
  AnalysisData data;
  std::vector<RunRecord> records;
  for (double t : {27.0, 50.0}) {
    for (double r : {1e3, 2e3}) {
      RunRecord record;
      record.temperature = t;
      record.stepValues[0] = r;
      records.push_back(record);
    }
  }
  SyntheticGraph graph;
  graph.runs.assign(records.size(), SamplesOf({0, 1}));
  StoreSyntheticGraphs(data, {graph}, records);
  // Written under kind 0 before RunGridOf reads the same kind, as the grid takes its step counts
  // and the title its variable name from here.
  StepEntryTexts& entry = data.Setups().kinds[0].stepping.entries[0];
  entry.name = "R1";
  entry.param = "Value";
  entry.from = "1k";
  entry.to = "2k";
  entry.value = "1k";
  entry.flags = kStepOn | kStepLinear | kStepComponent;
  data.Setups().kinds[0].temperatureType = kTemperatureList;
  const RunGrid grid = RunGridOf(&data, 0);
  // Four runs are stored, but the count covers one temperature: 1k and 2k.
  ASSERT_EQ(GetRunCount(grid), 2);
  PlotSpec spec;
  spec.Init(0, grid);
  EXPECT_EQ(spec.expression, "V(OUT)");
  // Walking R1 leaves the temperature held, which is why the title goes on to name it; case 1 is
  // the second in the list, 50.
  spec.xData = kStepVariableEntry;
  spec.tempCase = 1;
  // The call lists the expression, then the boolean "1", then the three arguments 1, 1 and 2.
  EXPECT_EQ(BuildTitle({spec}, grid), "Rise_Time(V(OUT),1,1,1,2) vs R1 : Temperature = 50");
  EXPECT_EQ(BuildTitle({}, grid), "Blank");
  EXPECT_EQ(spec.FormatPerformanceCall(false), "Rise_Time(V(OUT))");
}

TEST(PlotSpecTest, KeysRoundTripAndOlderNames) {
  PlotSpec spec;
  spec.perfFunction = 18;
  spec.expression = "V(OUT)";
  spec.boolean = "V(OUT)>2.5";
  // 1e-9 has no exact binary form, so the equality check below holds only if the key's text
  // carries enough digits to give back the same double.
  spec.args = {2, 0.125, 1e-9};
  spec.style.lineColor = 4;
  spec.style.textColor = 5;
  spec.style.lineWidth = 2;
  spec.style.linePattern = 3;
  spec.plotNum = 2;
  spec.xData = 1002;
  spec.zData = 1;
  spec.hidden = 1;
  spec.autoScale = {0, 1};
  spec.rangeMin = {1e3, -0.5};
  spec.rangeMax = {3e3, 0.25};
  SetFormatCode(spec.valueFormat[0], "4E");
  SetFormatCode(spec.scaleFormat[1], "2");
  spec.tempCase = 1;
  spec.steppingCase[7] = 3;
  PlotSpec read;
  // Each key written must be recognised on reading, and a fresh spec receives them, so what
  // matches below has come through the text or is a default.
  for (const auto& [key, value] : PlotSpecKeys(spec, kPlotSpecKeysPerformance, true)) {
    EXPECT_TRUE(ReadPlotSpecKey(read, key, value)) << key;
  }
  EXPECT_EQ(read.perfFunction, 18);
  EXPECT_EQ(read.expression, spec.expression);
  EXPECT_EQ(read.boolean, spec.boolean);
  EXPECT_EQ(read.args, spec.args);
  EXPECT_EQ(read.style.lineColor, 4);
  EXPECT_EQ(read.style.textColor, 5);
  EXPECT_EQ(read.style.lineWidth, 2);
  EXPECT_EQ(read.style.linePattern, 3);
  EXPECT_EQ(read.plotNum, 2);
  EXPECT_EQ(read.xData, 1002);
  EXPECT_EQ(read.zData, 1);
  EXPECT_EQ(read.hidden, 1);
  EXPECT_EQ(read.autoScale, spec.autoScale);
  EXPECT_EQ(read.rangeMin, spec.rangeMin);
  EXPECT_EQ(read.rangeMax, spec.rangeMax);
  EXPECT_EQ(read.valueFormat[0].code, "4E");
  EXPECT_EQ(read.tempCase, 1);
  EXPECT_EQ(read.steppingCase[7], 3);

  // The Monte Carlo window writes no axis, style or scaling keys.
  for (const auto& [key, value] : PlotSpecKeys(spec, kPlotSpecKeysMonteCarlo, true)) {
    // This limits which keys may appear; it does not require each of them to be present.
    EXPECT_TRUE(key == "Function" || key == "Expression" || key == "Boolean" || key.starts_with("Arg ") ||
                key == "TempCase")
        << key;
  }
  PlotSpec older;
  // The function is given by name here and is turned into its number.
  EXPECT_TRUE(ReadPlotSpecKey(older, "Function", "Peak"));
  EXPECT_EQ(older.perfFunction, 3);
  EXPECT_TRUE(ReadPlotSpecKey(older, "Color", "7"));
  EXPECT_EQ(older.style.textColor, 7);
  // A key that is not the spec's own is reported by false rather than taken in.
  EXPECT_FALSE(ReadPlotSpecKey(older, "Window Placement", "1,2,3"));

  PlotSpec blank;
  // Set to something other than "1" first, so that the reset by the empty text shows.
  blank.boolean = "V(OUT)>1";
  EXPECT_TRUE(ReadPlotSpecKey(blank, "Boolean", ""));
  EXPECT_EQ(blank.boolean, "1");  // as when the key is left out

  // A plot group the window does not offer reads as the nearest one, which writes and reads back
  // as itself (0 would be left out when written and read back as 1).
  struct GroupCase {
    const char* text;
    int group;
  };
  for (const GroupCase& c : {GroupCase{"0", 1}, GroupCase{"-4", 1}, GroupCase{"12", kPlotGroupCount},
                             GroupCase{"3", 3}}) {
    PlotSpec edited;
    // Reading succeeds even when the number is moved into the range 1 to kPlotGroupCount.
    EXPECT_TRUE(ReadPlotSpecKey(edited, "PlotNum", c.text));
    EXPECT_EQ(edited.plotNum, c.group) << c.text;
    PlotSpec back;
    for (const auto& [key, value] : PlotSpecKeys(edited, kPlotSpecKeysPerformance, true)) {
      // The result is not checked: only the group matters here, and a key left out would leave the
      // fresh spec's default in place.
      ReadPlotSpecKey(back, key, value);
    }
    EXPECT_EQ(back.plotNum, c.group) << c.text;
  }
}

}  // namespace

/*
 * Runs transient and AC analyses of small circuits and checks that AnalysisData stores the points
 * the engine solved. The driver sends its results to AnalysisRunResults, which feeds the data and
 * also records each run, and that record is what the stored graphs are compared with. A run goes
 * through ResetRunControl, StartAnalysis, the naming of nodes and parts, RunSetUpAnalysis and
 * EndAnalysis, in this order. Other tests save, replay and damage the run-data file, thin the
 * points, provoke row errors and read the batch log.
 */
#include "plots/analysis_data.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/circuit_kinds.h"
#include "core/error_codes.h"
#include "core/message_routes.h"
#include "core/message_subjects.h"
#include "core/scoped_override.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/spice_node_names.h"
#include "plots/analysis_run_inputs.h"
#include "plots/analysis_run_results.h"
#include "plots/analysis_setups_target.h"
#include "plots/circuit_plot_names.h"
#include "plots/default_plot_expressions.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

// Reports that no memory is left, which makes the store reach its limit at once and spill its
// blocks.
MemoryStatus NoMemory() { return {0, 0}; }

// The process's file size limit, lowered for as long as this lives: a write past it fails with
// EFBIG (the signal it would raise is ignored meanwhile).
class FileSizeLimit {
 public:
  // The signal is ignored before the limit is lowered, because its default action would end the
  // process at the first write past the limit.
  explicit FileSizeLimit(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // Only the soft limit changes. The hard limit stays, so that an ordinary process may raise the
    // soft one again in the destructor.
    rlimit lowered = previous_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Undone in reverse order: the limit is back before the signal regains its old handling.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, handler_);
  }
  // A copy would restore the limit and the handler a second time, at a moment of its own.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  void (*handler_)(int);
  rlimit previous_{};
};

// Makes a row with automatic ranges, linear on both axes unless the options say otherwise. Leaving
// out a linear flag makes that axis logarithmic. The group is a character: '1' and '2' name plots,
// while the number 0 leaves the row unplotted.
WaveformRow Row(const char* x, const char* y, char group, uint16_t options = kWaveformLinearX | kWaveformLinearY) {
  WaveformRow row;
  InitWaveformRow(row);
  row.xExpression = x;
  row.yExpression = y;
  row.xRange = "Auto";
  row.yRange = "Auto";
  row.plotGroup = group;
  row.options = options;
  return row;
}

// An RC circuit charging from 0 V through its transient analysis, run by the analysis run
// driver with the analysis data as the plot view: V1 (1 V) on N1, R1 1k from N1 to N2, C1 1u
// from N2 to ground.
class AnalysisDataTest : public SchematicCircuitTest {
 protected:
  void SetUp() override {
    SchematicCircuitTest::SetUp();
    DcPathToGroundCheck = true;
    V("V1", 1, 0, "1");
    R("R1", 1, 2, "1k");
    C("C1", 2, 0, "1u");
    AnalysisKindSetup& transient = data.Setups().kinds[kKindTransient];
    // Two plotted rows and one for output only. The third has V(N2) as its X, so a graph whose X
    // is not time is covered as well.
    transient.rows = {Row("T", "V(N2)", '1'), Row("T", "V(N1)-V(N2)", '2'), Row("V(N2)", "I(R1)", '0', kWaveformOutput)};
    // 3 ms is three time constants of 1k and 1u. With steps of at most 2 us the run has at least
    // 1500 points, enough to fill more than one block of the store.
    transient.limits[kTransientTimeRange] = "3m";
    transient.limits[kTransientMaxStep] = "2u";
    transient.options = 0;  // no operating point: the capacitor starts empty
    // The circuit file itself need not exist; its path decides where the run-data file goes, here
    // rc.TSA in the temporary folder.
    data.circuitPath = folder.Path("rc.cir");
  }

  // One transient analysis from its start to its end; the run's result.
  int Run() {
    // The record then holds this run alone, so Runs().back() and the number of runs refer to it.
    results.ClearRecord();
    ResetRunControl(run_);  // each analysis starts without the error flags of the one before
    AnalysisRunDriver driver(circuit_);
    if (const int start = driver.StartAnalysis(kKindTransient); start != kOk) return start;
    data.nodeNames = {{"N1", Node(1)}, {"N2", Node(2)}};
    data.partNames.clear();
    // The device records belong to this driver's context, so the part names are filled anew for
    // each run.
    for (const DeviceRecord* r = driver.Context().deviceLists[kResistorList].items.head; r != nullptr; r = r->next) {
      data.partNames["R1"] = r;
    }
    const int result = driver.RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindTransient), results);
    driver.EndAnalysis(true);
    return result;
  }

  // The mode occupies bits 8 and 9 of the options and must lie between 0 and 3. Mode 2, for
  // example, sets 0x200 and leaves the other options alone.
  void SetRunDataMode(int mode) {
    uint32_t& options = data.Setups().kinds[kKindTransient].options;
    options = (options & ~0x300u) | (static_cast<uint32_t>(mode) << 8);
  }

  // The stored (x, y) points of a graph.
  std::vector<std::pair<double, double>> Stored(int graph) {
    std::vector<std::pair<double, double>> points;
    const int32_t newest = data.Store().Graphs()[static_cast<size_t>(graph)].newestIndex;
    for (int32_t i = 0; i <= newest; ++i) points.emplace_back(data.StoredX(graph, i), data.StoredY(graph, i));
    return points;
  }

  // What the engine computed: (time, V(N1), V(N2)) at each accepted point of the last run.
  struct EnginePoint {
    double t, v1, v2;
  };
  // Needs at least one recorded run. The values of a point start with node 1, as ground is not an
  // unknown, so node n is found at index n - 1.
  std::vector<EnginePoint> EnginePoints() const {
    std::vector<EnginePoint> points;
    const RecordedRun& run = results.Runs().back();
    for (size_t i = 0; i < run.x.size(); ++i) {
      points.push_back({run.x[i], run.values[i][static_cast<size_t>(Node(1) - 1)],
                        run.values[i][static_cast<size_t>(Node(2) - 1)]});
    }
    return points;
  }

  // Every graph's stored points equal the engine's values at the accepted points.
  void ExpectStoredEqualsEngine() {
    const std::vector<EnginePoint> engine = EnginePoints();
    // A run of few points or none would make the loop below prove little.
    ASSERT_GT(engine.size(), 100u);
    ASSERT_EQ(data.Graphs().size(), 3u);
    const auto vc = Stored(0);
    const auto vr = Stored(1);
    const auto current = Stored(2);
    ASSERT_EQ(vc.size(), engine.size());
    ASSERT_EQ(vr.size(), engine.size());
    ASSERT_EQ(current.size(), engine.size());
    for (size_t i = 0; i < engine.size(); ++i) {
      ASSERT_EQ(vc[i].first, engine[i].t) << i;
      ASSERT_EQ(vc[i].second, engine[i].v2) << i;
      ASSERT_EQ(vr[i].second, engine[i].v1 - engine[i].v2) << i;
      ASSERT_EQ(current[i].first, engine[i].v2) << i;
      ASSERT_NEAR(current[i].second, (engine[i].v1 - engine[i].v2) / 1000.0, 1e-12) << i;
    }
  }

  TemporaryFolder folder;
  AnalysisData data;
  // Built on data, so it is declared after it: data is constructed first and destroyed last.
  AnalysisRunResults results{data};
};

TEST_F(AnalysisDataTest, ATransientRunStoresEveryGraphsPointsAsTheEngineComputedThem) {
  ASSERT_EQ(Run(), kOk) << testing::PrintToString(MessageTexts());
  ASSERT_EQ(data.PlottedGraphCount(), 2) << "the output-only row comes after the plotted ones";
  EXPECT_EQ(data.Graphs()[2].flags, kGraphOutput);
  EXPECT_EQ(data.Graphs()[0].flags, kGraphPlot);
  EXPECT_EQ(data.Store().Graphs()[0].rows[kStoreRowX], 0) << "T on a linear axis shares row 0";
  EXPECT_NE(data.Store().Graphs()[2].rows[kStoreRowX], 0);
  ExpectStoredEqualsEngine();
  // The capacitor charges towards 1 V with tau = 1 ms.
  const auto vc = Stored(0);
  // At 3 ms the exact value is 1 - e^-3, about 0.950 V; the margin leaves room for the integration
  // error.
  EXPECT_NEAR(vc.back().second, 1.0 - std::exp(-3.0), 2e-3);
  EXPECT_EQ(data.Store().RunCount(), 1);
  EXPECT_EQ(data.Store().Run(0).temperature, 27.0);
}

TEST_F(AnalysisDataTest, TheStoreSpillsAtItsMemoryLimitAndReadsTheSameValuesBack) {
  // Set before the run, since blocks are spilled while points are being stored.
  data.Store().SetMemoryStatusReader(&NoMemory);
  ASSERT_EQ(Run(), kOk) << testing::PrintToString(MessageTexts());
  ASSERT_GT(data.Store().BlockCount(), 1) << "the run is longer than one block";
  EXPECT_EQ(data.Store().SpilledCount(), data.Store().BlockCount()) << "every block went to the spill file";
  ExpectStoredEqualsEngine();
}

TEST_F(AnalysisDataTest, ARunSavedAndRetrievedGivesTheSameStoredPoints) {
  SetRunDataMode(kRunDataSave);
  ASSERT_EQ(Run(), kOk) << testing::PrintToString(MessageTexts());
  const std::string saved = folder.Path("rc.TSA");
  ASSERT_TRUE(std::filesystem::exists(saved));
  // Copied now, because the next Run clears the record and stores the graphs anew.
  const std::vector<EnginePoint> simulated = EnginePoints();
  std::vector<std::vector<std::pair<double, double>>> stored = {Stored(0), Stored(1), Stored(2)};
  EXPECT_EQ(data.RunData().RecordCount(), static_cast<int64_t>(simulated.size())) << "save divisor 1: every point";

  SetRunDataMode(kRunDataRetrieve);
  ASSERT_EQ(Run(), kOk) << testing::PrintToString(MessageTexts());
  EXPECT_TRUE(NewMessageIds().empty());
  const std::vector<EnginePoint> replayed = EnginePoints();
  ASSERT_EQ(replayed.size(), simulated.size());
  for (size_t i = 0; i < simulated.size(); ++i) {
    // Exact equality: the file must keep the values at full precision.
    EXPECT_EQ(replayed[i].t, simulated[i].t);
    EXPECT_EQ(replayed[i].v2, simulated[i].v2);
  }
  for (int g = 0; g < 3; ++g) EXPECT_EQ(Stored(g), stored[static_cast<size_t>(g)]) << "graph " << g;
}

TEST_F(AnalysisDataTest, ATemperatureSweepKeepsItsRunsApartAndReplaysThemInTurn) {
  // The list reads highest, lowest, step, so the runs are made at 0, 50 and 100 degrees.
  data.Setups().kinds[kKindTransient].limits[kTransientTemperature] = "100,0,50";
  SetRunDataMode(kRunDataSave);
  ASSERT_EQ(Run(), kOk) << testing::PrintToString(MessageTexts());
  ASSERT_EQ(data.Store().RunCount(), 3);
  std::vector<size_t> simulated_points;
  for (const RecordedRun& run : results.Runs()) simulated_points.push_back(run.x.size());
  const StoreGraph& graph = data.Store().Graphs()[0];
  int32_t first = 0;
  for (int run = 0; run < 3; ++run) {
    EXPECT_EQ(data.Store().Run(run).temperature, 50.0 * run);
    // The runs of a graph lie end to end in one index range. Runs of 5 and 7 points would take the
    // indexes 0 to 4 and 5 to 11.
    EXPECT_EQ(graph.firstIndex[static_cast<size_t>(run)], first);
    first += static_cast<int32_t>(simulated_points[static_cast<size_t>(run)]);
    EXPECT_EQ(graph.lastIndex[static_cast<size_t>(run)], first - 1);
  }
  const auto stored = Stored(0);

  SetRunDataMode(kRunDataRetrieve);
  ASSERT_EQ(Run(), kOk) << testing::PrintToString(MessageTexts());
  std::vector<size_t> replayed_points;
  for (const RecordedRun& run : results.Runs()) replayed_points.push_back(run.x.size());
  EXPECT_EQ(replayed_points, simulated_points);
  EXPECT_EQ(Stored(0), stored);
}

TEST_F(AnalysisDataTest, ASaveDivisorKeepsEveryNthPointAndEachRunsFirstAndLast) {
  SetRunDataMode(kRunDataSave);
  data.saveDivisor[kKindTransient] = 10;
  ASSERT_EQ(Run(), kOk);
  const int64_t points = static_cast<int64_t>(EnginePoints().size());
  // Every tenth point from index 0 is kept, and the last one too if it is not among them. 1601
  // points give 160 + 1 = 161 records; 1605 points give 161 and one more for index 1604.
  const int64_t expected = (points - 1) / 10 + 1 + ((points - 1) % 10 != 0 ? 1 : 0);
  EXPECT_EQ(data.RunData().RecordCount(), expected);
}

TEST_F(AnalysisDataTest, AStaleOrTruncatedRunDataFileGivesAClearMessage) {
  SetRunDataMode(kRunDataSave);
  ASSERT_EQ(Run(), kOk);
  const std::string saved = folder.Path("rc.TSA");
  // Taking the ids empties the list, so the next check sees only the messages of the run that
  // follows.
  NewMessageIds();

  // Cut short in the middle of a record.
  const auto size = std::filesystem::file_size(saved);
  std::filesystem::resize_file(saved, size - 12);
  SetRunDataMode(kRunDataRetrieve);
  EXPECT_EQ(Run(), kErrorReported);
  EXPECT_EQ(NewMessageIds(), std::vector<int>{kRunDataCutShort});
  EXPECT_NE(LastMessageText().find(saved), std::string::npos) << LastMessageText();

  // A header alone, cut inside its own fields.
  std::filesystem::resize_file(saved, 30);
  EXPECT_EQ(Run(), kErrorReported);
  EXPECT_EQ(NewMessageIds(), std::vector<int>{kRunDataCutShort});

  // Saved for a circuit that has changed since: another number of unknowns.
  SetRunDataMode(kRunDataSave);
  // Saving once more puts a sound file in place, so the changed circuit is the only thing left to
  // object to.
  ASSERT_EQ(Run(), kOk);
  // The two parts add node 3 and with it one more unknown.
  R("R2", 2, 3, "1k");
  C("C2", 3, 0, "1u");
  SetRunDataMode(kRunDataRetrieve);
  NewMessageIds();
  EXPECT_EQ(Run(), kErrorReported);
  EXPECT_EQ(NewMessageIds(), std::vector<int>{kRunDataObsolete});
  EXPECT_EQ(LastMessageText().rfind("Obsolete data file, please rerun the simulation.", 0), 0u);

  // Not a run-data file at all.
  folder.Write("rc.TSA", std::string(200, 'x'));
  EXPECT_EQ(Run(), kErrorReported);
  EXPECT_EQ(NewMessageIds(), std::vector<int>{kErrorUnrecognisedFileHeader});
}

TEST_F(AnalysisDataTest, AShortWriteReportsTheSystemsErrorAndKeepsTheFileSavedBefore) {
  SetRunDataMode(kRunDataSave);
  ASSERT_EQ(Run(), kOk);
  const std::string before = folder.Read("rc.TSA");
  // The file has to be well over the 4096 bytes allowed below, or the second save would fit and
  // nothing would fail.
  ASSERT_GT(before.size(), 8192u);
  NewMessageIds();
  int result = kOk;
  {
    // The limit applies to the whole process, so it is lifted before the checks read files or
    // print anything.
    const FileSizeLimit limit(4096);
    result = Run();
  }
  EXPECT_EQ(result, kErrorReported);
  EXPECT_EQ(NewMessageIds(), std::vector<int>{SystemErrorCode(EFBIG)});
  EXPECT_EQ(folder.Read("rc.TSA"), before) << "the run-data file saved before is kept";
  EXPECT_EQ(data.Graphs().size(), 3u) << "the graphs of the run are kept";
  // The newest index counts from 0. The failed write must not have cost the store any of the run's
  // points.
  EXPECT_EQ(data.Store().Graphs()[0].newestIndex + 1, static_cast<int32_t>(EnginePoints().size()));
}

TEST_F(AnalysisDataTest, GraphsOfOneGroupThatDisagreeStopTheAnalysisAtTheRowThatDiffers) {
  struct Case {
    const char* what;
    std::vector<WaveformRow> rows;
    int message;  // 0: the analysis runs
    int row;      // the row the message points at
    const char* text;
  };
  // Rows are compared within their group, and the message points at the later row that differs. In
  // the second case row 1 belongs to another group, so row 2 is reported. X expressions count as
  // equal when they differ only in case and surrounding spaces.
  const Case cases[] = {
      {"log Y beside linear Y", {Row("T", "V(N2)", '1'), Row("T", "V(N1)", '1', kWaveformLinearX)},
       kGroupLogLinearDiffers, 1, "Waveforms in the same graph must have the same log/linear option."},
      {"log X beside linear X, after a row of another group",
       {Row("T", "V(N2)", '1'), Row("T", "V(N1)", '2'), Row("T", "V(N1)-V(N2)", '1', kWaveformLinearY)},
       kGroupLogLinearDiffers, 2, "Waveforms in the same graph must have the same log/linear option."},
      {"another X expression", {Row("T", "V(N2)", '1'), Row("V(N1)", "V(N2)", '1')}, kGroupXExpressionDiffers, 1,
       "Different X expressions for the same graph."},
      {"the same X written otherwise", {Row("T", "V(N2)", '1'), Row(" t ", "V(N1)", '1')}, 0, 0, ""},
      {"differing rows in groups of their own",
       {Row("T", "V(N2)", '1'), Row("V(N1)", "V(N2)", '2', kWaveformLinearY), Row("T", "V(N1)", '0', kWaveformOutput)},
       0, 0, ""},
  };
  // The Analysis Limits dialog the run error opens, at the row it points at.
  struct LimitsDialog : MessageWindow {
    int WindowKind() const override { return 0; }
    std::string FrameTitle() const override { return "Transient Analysis Limits"; }
  } limits;
  results.SetLimitsDialog(&limits);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data.Setups().kinds[kKindTransient].rows = c.rows;
    NewMessageIds();
    const int result = Run();
    if (c.message == 0) {
      EXPECT_EQ(result, kOk) << LastMessageText();
      EXPECT_TRUE(NewMessageIds().empty());
      EXPECT_FALSE(results.Runs().empty());
      continue;
    }
    EXPECT_EQ(result, kErrorReported);
    EXPECT_EQ(NewMessageIds(), std::vector<int>{c.message});
    EXPECT_EQ(LastMessageText().rfind(c.text, 0), 0u) << LastMessageText();
    EXPECT_EQ(results.FocusedWaveformRow(), std::optional<int>(c.row));
    EXPECT_TRUE(results.Runs().empty()) << "no run starts";
  }
}

TEST_F(AnalysisDataTest, TheDisplayDivisorAndPointReductionKeepEveryNthAndTheLastPoint) {
  data.displayDivisor[kKindTransient] = 10;
  ASSERT_EQ(Run(), kOk);
  const std::vector<EnginePoint> engine = EnginePoints();
  const auto vc = Stored(0);
  std::vector<std::pair<double, double>> expected;
  for (size_t i = 0; i < engine.size(); ++i) {
    // Of 25 points this keeps the indexes 0, 10, 20 and 24.
    if (i % 10 == 0 || i + 1 == engine.size()) expected.emplace_back(engine[i].t, engine[i].v2);
  }
  EXPECT_EQ(vc, expected) << "stored while running";

  // Every point stored, then thinned now.
  data.displayDivisor[kKindTransient] = 1;
  // The run is repeated with the same circuit and limits, so it gives the same points and the
  // expected list still holds.
  ASSERT_EQ(Run(), kOk);
  data.displayDivisor[kKindTransient] = 10;
  data.ReduceStoredPoints();
  EXPECT_EQ(Stored(0), expected) << "thinned after the run";
  const StoreGraph& graph = data.Store().Graphs()[0];
  EXPECT_EQ(graph.firstIndex[0], 0);
  EXPECT_EQ(graph.lastIndex[0], static_cast<int32_t>(expected.size()) - 1);
  // The curve rises throughout, so its largest value is its last point, which thinning keeps.
  EXPECT_EQ(data.Graphs()[0].dataMaxY, expected.back().second);
}

TEST_F(AnalysisDataTest, BadRowsStopTheAnalysisWithTheirMessage) {
  struct Case {
    std::vector<WaveformRow> rows;
    int message;
  };
  // A row in group 0 leaves nothing to plot. A logarithmic Y axis is accepted when the row is
  // alone in its group, even though V(N2) starts at 0 V.
  const Case cases[] = {
      {{Row("T", "V(N2)", 0)}, kNoExpressionToPlot},
      {{Row("T", "V(N2)", '1', kWaveformLinearX)}, 0},
  };
  for (const Case& c : cases) {
    data.Setups().kinds[kKindTransient].rows = c.rows;
    NewMessageIds();
    const int result = Run();
    if (c.message == 0) {
      EXPECT_EQ(result, kOk) << testing::PrintToString(MessageTexts());
      continue;
    }
    EXPECT_EQ(result, kErrorReported);
    EXPECT_EQ(NewMessageIds(), std::vector<int>{c.message});
  }
  WaveformRow bad_range = Row("T", "V(N2)", '1');
  // Both ends are the same, so the range has no width.
  bad_range.yRange = "5,5";
  data.Setups().kinds[kKindTransient].rows = {bad_range};
  NewMessageIds();
  EXPECT_EQ(Run(), kErrorReported);
  EXPECT_EQ(NewMessageIds(), std::vector<int>{kIllegalRange});
}

// A run that a bad row stopped does not stop the next run of the same analysis: with the row
// mended it runs to its end.
TEST_F(AnalysisDataTest, ARunAfterOneThatFailedOnARowRunsToItsEnd) {
  ResetRunControl(run_);
  // One driver makes both runs without a new start or reset between them, unlike the fixture's
  // Run, so anything the failed run left behind would show in the second.
  AnalysisRunDriver driver(circuit_);
  ASSERT_EQ(driver.StartAnalysis(kKindTransient), kOk);
  data.nodeNames = {{"N1", Node(1)}, {"N2", Node(2)}};
  // No node has this name, so the row fails before anything is solved.
  data.Setups().kinds[kKindTransient].rows = {Row("T", "V(NOPE)", '1')};
  results.ClearRecord();
  EXPECT_EQ(driver.RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindTransient), results), kErrorReported);
  EXPECT_FALSE(MessageTexts().empty());
  NewMessageIds();
  data.Setups().kinds[kKindTransient].rows = {Row("T", "V(N2)", '1')};
  results.ClearRecord();
  EXPECT_EQ(driver.RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindTransient), results), kOk)
      << testing::PrintToString(MessageTexts());
  EXPECT_TRUE(NewMessageIds().empty());
  driver.EndAnalysis(true);
  EXPECT_NEAR(Stored(0).back().second, 1.0 - std::exp(-3.0), 2e-3);
}

// While a batch run logs, each point of an analog difference graph that differs is written to the
// log, at most 20 lines per run, with the circuit and the graph's expressions.
TEST_F(AnalysisDataTest, TheDifferencePointsOfARunGoToTheBatchLog) {
  // Keeps the plain lines in the order written and ignores the messages, which this test does not
  // examine.
  class LineLog : public MessageLog {
   public:
    void WriteMessage(const MessageSpec&) override {}
    void WriteLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
  } log;
  // The earlier route returns at the end of the scope, also after a failed ASSERT, so the program
  // is not left pointing at this local log.
  ScopedOverride<MessageLog*> batch(ProgramMessageRoutes().batch_log, &log);
  // V(N2) charges towards 1 V: it leaves 0 +- 0.1 early in the run.
  data.Setups().kinds[kKindTransient].rows = {Row("T", "V(N2)", '1'), Row("T", "DIFA(V(N2),0,0.1)", '2')};
  ASSERT_EQ(Run(), kOk) << testing::PrintToString(MessageTexts());
  // V(N2) passes 0.1 V after about 0.105 ms of the 3 ms, so more than a thousand points differ and
  // the limit of 20 lines takes effect.
  ASSERT_EQ(log.lines.size(), 20u);
  EXPECT_EQ(log.lines[0].rfind("rc.cir At T = ", 0), 0u) << log.lines[0];
  EXPECT_NE(log.lines[0].find(", DIFA(V(N2),0,0.1) generated an error.\n"), std::string::npos) << log.lines[0];
  // The first logged point is the first stored point whose V(N2) is above 0.1 V (the log
  // writes X with six digits).
  const double t = std::stod(log.lines[0].substr(std::string("rc.cir At T = ").size()));
  // If no point exceeds 0.1 V this stays negative, the tolerance below becomes negative too and
  // the check fails.
  double first_above = -1.0;
  for (const auto& [x, y] : Stored(0)) {
    if (y > 0.1) {
      first_above = x;
      break;
    }
  }
  EXPECT_NEAR(t, first_above, 1e-5 * first_above);
  // Without the log nothing is written.
  ProgramMessageRoutes().batch_log = nullptr;
  log.lines.clear();
  ASSERT_EQ(Run(), kOk);
  EXPECT_TRUE(log.lines.empty());
}

// Kinds 0, 1 and 2 give the letters T, A and D. When the second argument is false the old
// extension is joined to the name, so amp.cir and amp.ckt get separate files. A dot in a folder
// name, as in u.d, is not taken for an extension.
TEST(RunDataFileName, TheAnalysisLetterAndSaReplaceTheExtension) {
  EXPECT_EQ(RunDataFileName("/home/u/amp.cir", true, 0), "/home/u/amp.TSA");
  EXPECT_EQ(RunDataFileName("/home/u/amp.ckt", false, 0), "/home/u/amp_ckt.TSA");
  EXPECT_EQ(RunDataFileName("/home/u/amp.cir", true, 1), "/home/u/amp.ASA");
  EXPECT_EQ(RunDataFileName("/home/u.d/amp", true, 2), "/home/u.d/amp.DSA");
}

}  // namespace

namespace {

TEST(RunDataIsStale, ChangedLimitsOrANewerCircuitMakeASavedRunStale) {
  const TemporaryFolder folder;
  const std::string circuit = folder.Path("amp.cir");
  const std::string saved = folder.Path("amp.TSA");
  EXPECT_FALSE(RunDataIsStale(circuit, saved, false)) << "no circuit file: nothing to compare with";
  folder.Write("amp.cir", "x");
  EXPECT_TRUE(RunDataIsStale(circuit, saved, false)) << "no run-data file";
  folder.Write("amp.TSA", "x");
  // Both times are set explicitly, so the outcome does not depend on how fast the files were
  // written or how finely the file system keeps time.
  const auto now = std::filesystem::last_write_time(circuit);
  std::filesystem::last_write_time(saved, now);
  EXPECT_FALSE(RunDataIsStale(circuit, saved, false)) << "saved at the same time";
  EXPECT_TRUE(RunDataIsStale(circuit, saved, true)) << "the limits changed since";
  std::filesystem::last_write_time(saved, now - std::chrono::seconds(5));
  EXPECT_TRUE(RunDataIsStale(circuit, saved, false)) << "the circuit is newer";
}

}  // namespace

namespace {

// A text circuit's statements give the rows and limits; its graphs store what the engine solved.
TEST_F(AnalysisDataTest, ATextCircuitsStatementsSetItsGraphsWhichStoreTheEngineValues) {
  ClearSchematic();
  circuit_.kind = kCircuitText;
  circuit_.textArea = "RC charging\nV1 N1 0 1\nR1 N1 N2 1k\nC1 N2 0 1u\n.TRAN 10u 3m 0 2u UIC\n.PRINT TRAN V(N2)\n.END\n";
  // Starts from blank setups, so that the limits checked below can come only from the circuit's
  // text.
  data.Setups() = AnalysisSetups{};
  AnalysisSetupsTarget settings(data.Setups());
  // Attached before StartAnalysis, which passes the text's statements on to it. The target is a
  // local object, so the pointer is cleared again before the function ends.
  CircuitBuild(circuit_).analysisSettings = &settings;
  results.ClearRecord();
  ResetRunControl(run_);
  AnalysisRunDriver driver(circuit_);
  ASSERT_EQ(driver.StartAnalysis(kKindTransient), kOk) << testing::PrintToString(MessageTexts());
  // The text's 3m comes back in capitals; in SPICE notation M still means milli.
  EXPECT_EQ(data.Setups().kinds[kKindTransient].limits[kTransientTimeRange], "3M");
  int n2 = -1;
  for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit_))) {
    // Net 0 is ground, which is no unknown of the solution, so it is left out.
    if (entry.net > 0) data.nodeNames.emplace(entry.name, entry.net);
    if (entry.name == "N2") n2 = entry.net;
  }
  ASSERT_GT(n2, 0);
  // Called after the start, once the .PRINT statement has been read; that statement is what
  // provides the single graph expected below.
  SetDefaultPlotExpressions(data.Setups().kinds[kKindTransient], kKindTransient, {}, false, false);
  ASSERT_EQ(driver.RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindTransient), results), kOk)
      << testing::PrintToString(MessageTexts());
  driver.EndAnalysis(true);
  CircuitBuild(circuit_).analysisSettings = nullptr;

  ASSERT_EQ(data.Graphs().size(), 1u);
  EXPECT_EQ(data.Graphs()[0].yText, "V(N2)");
  const RecordedRun& run = results.Runs().back();
  const auto stored = Stored(0);
  ASSERT_EQ(stored.size(), run.x.size());
  ASSERT_GT(stored.size(), 100u);
  for (size_t i = 0; i < stored.size(); ++i) {
    ASSERT_EQ(stored[i].first, run.x[i]) << i;
    ASSERT_EQ(stored[i].second, run.values[i][static_cast<size_t>(n2 - 1)]) << i;
  }
  EXPECT_NEAR(stored.back().second, 1.0 - std::exp(-3.0), 2e-3);
}

}  // namespace

namespace {

// An AC run's graphs store the magnitude and the complex value of each point at its frequency;
// noise cannot be plotted with node voltages.
class AnalysisDataAcTest : public AnalysisDataTest {
 protected:
  // Starts the AC analysis of the RC text (with the extra lines) with two rows of the given Y
  // expressions (X is F).
  void StartRc(const char* first, const char* second, const std::string& extra = "") {
    ClearSchematic();
    circuit_.kind = kCircuitText;
    circuit_.textArea = "RC low-pass\nV1 N1 0 DC 0 AC 1\nR1 N1 N2 1k\nC1 N2 0 1u\n" + extra + ".AC DEC 5 10 100K\n.END\n";
    // Assigned in place, so settings_, which was built on this same object, still applies to it.
    data.Setups() = AnalysisSetups{};
    CircuitBuild(circuit_).analysisSettings = &settings_;
    results.ClearRecord();
    ResetRunControl(run_);
    driver_ = std::make_unique<AnalysisRunDriver>(circuit_);
    ASSERT_EQ(driver_->StartAnalysis(kKindAc), kOk) << testing::PrintToString(MessageTexts());
    for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit_))) {
      if (entry.net > 0) data.nodeNames.emplace(entry.name, entry.net);
    }
    AnalysisKindSetup& ac = data.Setups().kinds[kKindAc];
    SetDefaultPlotExpressions(ac, kKindAc, {}, false, false);
    ASSERT_FALSE(ac.rows.empty());
    // The second row, if there is one, starts as a copy of the default row. A null second
    // expression leaves a single graph.
    ac.rows.resize(second == nullptr ? 1 : 2, ac.rows[0]);
    for (WaveformRow& row : ac.rows) {
      row.xExpression = "F";
      row.plotGroup = '1';
    }
    ac.rows[0].yExpression = first;
    if (second != nullptr) ac.rows[1].yExpression = second;
  }
  // Hides the transient Run of the base class. It ends the analysis that StartRc began, so each
  // call needs a StartRc of its own.
  int Run() {
    const int result = driver_->RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindAc), results);
    driver_->EndAnalysis(true);
    CircuitBuild(circuit_).analysisSettings = nullptr;
    return result;
  }

  // The base class and its data are constructed before this member, so the setups it is built on
  // already exist.
  AnalysisSetupsTarget settings_{data.Setups()};
  std::unique_ptr<AnalysisRunDriver> driver_;
};

TEST_F(AnalysisDataAcTest, AnAcRunStoresTheMagnitudeAndTheComplexValueAtEachFrequency) {
  StartRc("V(N2)", nullptr);
  ASSERT_EQ(Run(), kOk) << testing::PrintToString(MessageTexts());
  const auto stored = Stored(0);
  // Four decades from 10 Hz to 100 kHz with 5 points each, plus the starting point, make 21.
  ASSERT_EQ(stored.size(), 21u);
  for (const auto& [f, magnitude] : stored) {
    // R times C is 1e-3 s. At 10 Hz this gives 0.063 and a magnitude of 0.998.
    const double wrc = 2 * std::numbers::pi * f * 1e-3;
    EXPECT_NEAR(magnitude, 1.0 / std::sqrt(1.0 + wrc * wrc), 1e-9) << f;
  }
  EXPECT_DOUBLE_EQ(stored.front().first, 10.0);
  EXPECT_EQ(stored.back().first, 1e5);
}

// A row may plot what the circuit's text defines, as the analysis window and the batch run name
// the solution: the ideal response of the RC defined in the Laplace variable equals the node's,
// and the curve keeps the name it was written with.
TEST_F(AnalysisDataAcTest, ARowPlotsANameTheCircuitsTextDefines) {
  // LP uses TAU before the line that defines it, so definitions must not depend on their order.
  // The row writes the name in another case to check that it is still found.
  StartRc("DB(V(N2))", "db(Lp)", ".define LP 1/(1+TAU*S)\n.define TAU 1m\n");
  data.partNames.clear();
  // Adds the names defined in the text to the plain node names from StartRc. It reads the driver's
  // context, so it comes after the start and before the run.
  driver_->InContext([this] { NameSolution(data, circuit_, driver_->Context()); });
  ASSERT_EQ(Run(), kOk) << testing::PrintToString(MessageTexts());
  const auto node = Stored(0);
  const auto ideal = Stored(1);
  ASSERT_EQ(node.size(), 21u);
  ASSERT_EQ(ideal.size(), node.size());
  for (size_t i = 0; i < node.size(); ++i) EXPECT_NEAR(ideal[i].second, node[i].second, 1e-9) << node[i].first;
  // At 100 kHz the product w R C is about 628, so the level is close to -56 dB.
  EXPECT_NEAR(node.back().second, 20 * std::log10(1 / std::hypot(1.0, 2 * std::numbers::pi * 1e5 * 1e-3)), 1e-6);
  EXPECT_EQ(data.Graphs()[1].yText, "db(Lp)");
}

TEST_F(AnalysisDataAcTest, NoisePlottedWithANodeVoltageStopsTheRunBeforeAnyPoint) {
  StartRc("V(N2)", "ONOISE");
  EXPECT_EQ(Run(), kErrorReported);
  const std::vector<std::string> texts = MessageTexts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
    return t.find("Can't plot noise with other expressions.") != std::string::npos;
  })) << testing::PrintToString(texts);
  // Either no run was recorded or the recorded one has no points.
  EXPECT_TRUE(results.Runs().empty() || results.Runs().back().x.empty());
}

}  // namespace

namespace {

// An AC run saved to its run-data file and replayed: the replay solves nothing and stores the
// same points, node voltages and device currents alike.
TEST_F(AnalysisDataAcTest, AnAcRunReplayedFromItsFileStoresTheSamePointsWithoutSolving) {
  // Does for the AC kind what SetRunDataMode does for the transient one. StartRc resets the
  // setups, so the mode has to be set after each call of it.
  const auto set_mode = [this](int mode) {
    uint32_t& options = data.Setups().kinds[kKindAc].options;
    options = (options & ~0x300u) | (static_cast<uint32_t>(mode) << 8);
  };
  data.circuitPath = folder.Path("rc_ac.ckt");
  StartRc("V(N2)", "I(C1)");
  data.partNames.clear();
  driver_->InContext([this] { NameSolution(data, circuit_, driver_->Context()); });
  set_mode(kRunDataSave);
  ASSERT_EQ(Run(), kOk) << testing::PrintToString(MessageTexts());
  ASSERT_TRUE(std::filesystem::exists(RunDataFileName(data.circuitPath, data.schematic, kKindAc)));
  const auto voltage = Stored(0);
  const auto current = Stored(1);
  ASSERT_EQ(voltage.size(), 21u);
  for (const auto& [f, magnitude] : current) {
    // The capacitor's current is V(N2) j w C.
    const double wrc = 2 * std::numbers::pi * f * 1e-3;
    // w C equals w R C divided by 1k, which is where the factor 1e-3 comes from.
    EXPECT_NEAR(magnitude, wrc / std::sqrt(1.0 + wrc * wrc) * 1e-3, 1e-12) << f;
  }

  StartRc("V(N2)", "I(C1)");
  data.partNames.clear();
  driver_->InContext([this] { NameSolution(data, circuit_, driver_->Context()); });
  set_mode(kRunDataRetrieve);
  // Read after the start, so that only solutions made by the run itself are counted.
  const long solves = driver_->Engine()->solveCount;
  // Run is not used here, because it ends the analysis before the solve count can be read.
  const int result = driver_->RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindAc), results);
  EXPECT_EQ(driver_->Engine()->solveCount, solves);
  driver_->EndAnalysis(true);
  CircuitBuild(circuit_).analysisSettings = nullptr;
  ASSERT_EQ(result, kOk) << testing::PrintToString(MessageTexts());
  EXPECT_EQ(Stored(0), voltage);
  EXPECT_EQ(Stored(1), current);

  // Noise is not kept in the file: plotting it simulates again.
  StartRc("ONOISE", nullptr);
  // Output noise needs an input source and an output node, which the text does not give.
  data.Setups().kinds[kKindAc].limits[kAcNoiseInput] = "V1";
  data.Setups().kinds[kKindAc].limits[kAcNoiseOutput] = "N2";
  set_mode(kRunDataRetrieve);
  const long before_noise = driver_->Engine()->solveCount;
  ASSERT_EQ(driver_->RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindAc), results), kOk)
      << testing::PrintToString(MessageTexts());
  // Replay mode is still set, so a higher count shows that the run solved the circuit in spite of
  // it.
  EXPECT_GT(driver_->Engine()->solveCount, before_noise);
  driver_->EndAnalysis(true);
  CircuitBuild(circuit_).analysisSettings = nullptr;
}

// The quantities of diodes and transistors in plotted expressions read what the devices
// computed: terminal currents obey Kirchhoff's current law and equal the currents of the
// resistors in series with them, terminal voltages are the node differences, and the
// dissipated power is the sum of the terminal currents times the voltages.
class SemiconductorQuantitiesTest : public AnalysisDataTest {
 protected:
  // The value of each expression at the end of a short transient of the circuit.
  std::vector<double> Values(const std::vector<std::string>& expressions) {
    ClearSchematic();
    circuit_.kind = kCircuitText;
    circuit_.textArea =
        "semiconductors\n"
        "VCC VCC 0 12\nRB VCC B 470K\nQ1 C B E QN\nRC VCC C 4.7K\nRE E 0 1K\n"
        "VA A 0 5\nRD A DA 1K\nD1 DA 0 DN\n"
        "VG G 0 3\nRM VCC DM 2K\nM1 DM G 0 0 MN\n"
        "RJ VCC DJ 2K\nJ1 DJ 0 0 JN\n"
        "RG VCC DG 1K\nB1 DG 0 0 GX\n"
        ".MODEL QN NPN (IS=1E-14 BF=100 CJE=1P CJC=1P)\n.MODEL DN D (IS=1E-14 CJO=1P)\n"
        ".MODEL MN NMOS (VTO=1 KP=100U)\n.MODEL JN NJF (VTO=-2 BETA=1M)\n"
        ".MODEL GX GASFET (LEVEL=1 VTO=-1.5 BETA=20M ALPHA=3 LAMBDA=0.05)\n"
        ".TRAN 1U 10U\n.END\n";
    data.Setups() = AnalysisSetups{};
    AnalysisSetupsTarget settings(data.Setups());
    CircuitBuild(circuit_).analysisSettings = &settings;
    results.ClearRecord();
    ResetRunControl(run_);
    AnalysisRunDriver driver(circuit_);
    EXPECT_EQ(driver.StartAnalysis(kKindTransient), kOk) << testing::PrintToString(MessageTexts());
    // The expressions name nodes and devices, so the names must be in place before the run
    // evaluates the rows.
    NameSolution(data, circuit_, driver.Context());
    AnalysisKindSetup& transient = data.Setups().kinds[kKindTransient];
    transient.rows.clear();
    for (const std::string& y : expressions) transient.rows.push_back(Row("T", y.c_str(), '1'));
    const int result = driver.RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindTransient), results);
    driver.EndAnalysis(true);
    CircuitBuild(circuit_).analysisSettings = nullptr;
    EXPECT_EQ(result, kOk) << testing::PrintToString(MessageTexts());
    std::vector<double> values;
    // The last point is read, at the end of the 10 us run.
    for (size_t g = 0; g < data.Graphs().size(); ++g) values.push_back(Stored(static_cast<int>(g)).back().second);
    return values;
  }
};

TEST_F(SemiconductorQuantitiesTest, TerminalCurrentsVoltagesAndPowersReadWhatTheDevicesComputed) {
  // Each device quantity stands beside another expression that must give the same value, such as
  // IC(Q1) and I(RC), which flow in series.
  const std::vector<std::string> rows = {
      "IC(Q1)", "IB(Q1)", "IE(Q1)", "IS(Q1)", "I(RC)", "I(RB)", "VBE(Q1)", "V(B)-V(E)", "VCE(Q1)",
      "PD(Q1)", "IC(Q1)*VCE(Q1)+IB(Q1)*VBE(Q1)",
      "I(D1)", "I(RD)", "I(DA,0)", "V(D1)", "PD(D1)", "I(D1)*V(DA)",
      "ID(M1)", "I(RM)", "IG(M1)", "ID(J1)", "I(RJ)", "ID(B1)", "I(RG)", "VGS(M1)", "QBE(Q1)", "CBE(Q1)"};
  const std::vector<double> v = Values(rows);
  ASSERT_EQ(v.size(), rows.size()) << testing::PrintToString(MessageTexts());
  // The name must be spelt exactly as in the list above; any other would give an index past the
  // end of the values.
  const auto at = [&](const char* name) {
    const auto it = std::find(rows.begin(), rows.end(), name);
    return v[static_cast<size_t>(it - rows.begin())];
  };
  // Agreement to one part in a million, so 2 mA may differ by 2 nA. The floor of 1e-9 keeps the
  // tolerance from vanishing for values near zero.
  const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(std::fabs(b), 1e-9); };
  // By hand, the base current is about (12 - 0.7) / (470k + 101 * 1k), or 20 uA, and a gain of 100
  // makes that 2 mA. The lower bounds here and below keep the comparisons from passing on devices
  // that are off.
  EXPECT_GT(at("IC(Q1)"), 1e-3);
  EXPECT_TRUE(near(at("IC(Q1)"), at("I(RC)"))) << at("IC(Q1)") << " " << at("I(RC)");
  EXPECT_TRUE(near(at("IB(Q1)"), at("I(RB)"))) << at("IB(Q1)") << " " << at("I(RB)");
  // All four currents are counted into the device, so they add up to zero within rounding, and the
  // emitter's is negative.
  EXPECT_NEAR(at("IC(Q1)") + at("IB(Q1)") + at("IE(Q1)") + at("IS(Q1)"), 0.0, 1e-12 * at("IC(Q1)"));
  EXPECT_EQ(at("VBE(Q1)"), at("V(B)-V(E)"));
  EXPECT_GT(at("VBE(Q1)"), 0.5);
  EXPECT_TRUE(near(at("PD(Q1)"), at("IC(Q1)*VCE(Q1)+IB(Q1)*VBE(Q1)"))) << at("PD(Q1)");
  EXPECT_GT(at("I(D1)"), 1e-3);
  EXPECT_TRUE(near(at("I(D1)"), at("I(RD)")));
  EXPECT_EQ(std::fabs(at("I(DA,0)")), at("I(D1)"));
  // The cathode is at ground, so V(DA) is the whole voltage across the diode.
  EXPECT_TRUE(near(at("PD(D1)"), at("I(D1)*V(DA)")));
  EXPECT_GT(at("V(D1)"), 0.5);
  EXPECT_GT(at("ID(M1)"), 1e-5);
  EXPECT_TRUE(near(at("ID(M1)"), at("I(RM)")));
  // The gate is insulated and its voltage is constant, so its current is exactly zero.
  EXPECT_EQ(at("IG(M1)"), 0.0);
  EXPECT_EQ(at("VGS(M1)"), 3.0);
  EXPECT_GT(at("ID(J1)"), 1e-4);
  EXPECT_TRUE(near(at("ID(J1)"), at("I(RJ)")));
  EXPECT_GT(at("ID(B1)"), 1e-4);
  EXPECT_TRUE(near(at("ID(B1)"), at("I(RG)")));
  EXPECT_GT(at("CBE(Q1)"), 1e-13);
  EXPECT_GT(at("QBE(Q1)"), 0.0);
}

}  // namespace

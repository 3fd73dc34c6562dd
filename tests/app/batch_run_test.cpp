#include "app/batch_run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/batch_circuit_host.h"
#include "app/startup_state.h"
#include "circuit/component_libraries.h"
#include "circuit/shape_library.h"
#include "circuitfiles/circuit_document.h"
#include "core/case_compare.h"
#include "core/file_names.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "core/scoped_override.h"
#include "core/text_stream.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/recording_run_status.h"
#include "engine/run_context.h"
#include "engine/run_status.h"
#include "engine/simulation_options.h"
#include "plots/analysis_setups_target.h"
#include "platform/system/locations.h"
#include "tests/support/temporary_folder.h"

namespace {

// A host that opens the files that exist, runs every analysis in one second of its clock and
// records what the batch asked of it.
class FakeBatchHost : public BatchCircuitHost {
 public:
  std::string ActiveCircuitPath() const override { return active_; }
  std::string ActiveCircuitTitle() const override { return active_.substr(active_.find_last_of('/') + 1); }
  MessageWindow* ActiveCircuitWindow() const override { return nullptr; }
  bool OpenCircuit(const std::string& path) override {
    calls.push_back("open " + ActiveTitleOf(path));
    opened.push_back(path);
    if (!std::filesystem::exists(path)) return false;
    active_ = path;
    return true;
  }
  void CloseCircuit() override {
    if (!active_.empty()) calls.push_back("close");
    active_.clear();
  }
  void RunAnalysis(int kind, int runDataMode, BatchAnalysisFigures& figures) override {
    calls.push_back("run " + std::to_string(kind) + " mode " + std::to_string(runDataMode));
    figures = {5, 120, 3, 60, clock_, clock_ + 1.0};
    clock_ += 1.0;
  }
  bool AnalysisSetUp() const override { return true; }
  void CloseAnalysisWindow() override {}
  void PrintCircuit() override { calls.push_back("print circuit"); }
  void PrintAnalysis() override { calls.push_back("print analysis"); }
  void WriteSpiceNetlist() override { calls.push_back("spice netlist"); }
  bool EscPressed() override { return false; }
  double Now() override { return clock_; }
  void CloseMainWindow() override { calls.push_back("end"); }

  std::vector<std::string> calls;
  std::vector<std::string> opened;  // the full paths asked for

 private:
  static std::string ActiveTitleOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }
  std::string active_;
  double clock_ = 100.0;
};

class BatchRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }

  // Runs the command file (its lines may name files of the folder as @/name) and returns the
  // log's lines.
  std::vector<std::string> Run(std::string commands) {
    for (size_t at; (at = commands.find("@/")) != std::string::npos;) commands.replace(at, 1, folder_.path());
    BatchMode = 8;
    BatchFileName = folder_.Write("runs.bat", commands);
    EXPECT_EQ(BatchRunStart(host_), 0);
    BatchRunNext(host_);
    CIO log;
    EXPECT_EQ(log.OpenReadPlain(folder_.Path("runs.DOC")), 0);
    std::vector<std::string> lines;
    for (std::string line; log.GetLine(line) == 0;) lines.push_back(line);
    return lines;
  }

  TemporaryFolder folder_;
  FakeBatchHost host_;
};

TEST_F(BatchRunTest, LinesWithoutAnalysesWriteOnlyTheHeaderAndTheTotals) {
  folder_.Write("a.ckt", "");
  const std::vector<std::string> log = Run("@/a.ckt\n; comment /T\n* star /T\n: colon /T\n@/a.ckt /PC\n");
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].rfind(folder_.Path("runs.bat") + " ", 0), 0u);
  EXPECT_EQ(log[1].substr(0, 7), "Circuit");
  EXPECT_EQ(log[3], "Total run time     0");
  EXPECT_EQ(log[4].substr(0, 18), "Total elapsed time");
  EXPECT_EQ(host_.calls, std::vector<std::string>{"end"});
}

// Printing needs the windowed program: only a line that runs and asks for it counts.
TEST_F(BatchRunTest, OnlyARunLineWithAPrintSwitchAsksForPrinting) {
  const struct {
    const char* commands;
    bool asks;
  } cases[] = {
      {"a.ckt /T\nb.ckt /A /S\n", false},
      {"a.ckt /T\nb.cir /pc /d\n", true},
      {"a.ckt /PA /T\n", true},
      {"a.ckt /P /A\n", true},
      {"a.ckt /P\n", false},  // runs nothing, so prints nothing
      {"* a.ckt /P /T\n; a.ckt /P /T\nb.ckt /T ; /P\n", false},
      {"GOTO END\nLABEL END\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BatchFileAsksForPrinting(folder_.Write("print.bat", c.commands)), c.asks) << c.commands;
  }
  EXPECT_FALSE(BatchFileAsksForPrinting(folder_.Path("missing.bat")));
  EXPECT_FALSE(BatchFileAsksForPrinting(""));
}

TEST_F(BatchRunTest, EachAnalysisWritesItsStatisticsLineAndTheTotalsAddUp) {
  folder_.Write("averyverylongname.ckt", "");
  const std::vector<std::string> log = Run("@/averyverylongname.ckt /d /t /a /s\n@/averyverylongname.ckt /T\n");
  ASSERT_EQ(log.size(), 3u + 4u + 2u);
  // The title is cut to 12 characters before its extension; the analyses run T, A, D.
  EXPECT_EQ(log[3], "averyverylon.ckt   /T      5         120          3         60      1.000");
  EXPECT_EQ(log[4].substr(0, 21), "averyverylon.ckt   /A");
  EXPECT_EQ(log[5].substr(0, 21), "averyverylon.ckt   /D");
  EXPECT_EQ(log[7], "Total run time     4");
  // The circuit still open is not opened again for the next line.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"open averyverylongname.ckt", "run 0 mode 2", "run 1 mode 2",
                                                  "run 2 mode 2", "run 0 mode 8", "close", "end"}));
}

TEST_F(BatchRunTest, GotoSkipsToItsLabelAndAMissingLabelEndsTheBatch) {
  folder_.Write("a.ckt", "");
  folder_.Write("b.ckt", "");
  std::vector<std::string> log = Run("GOTO later\n@/a.ckt /T\nLABEL later\n@/b.ckt /T\nGOTO nowhere\n@/a.ckt /T\n");
  ASSERT_EQ(log.size(), 3u + 1u + 2u + 2u);
  EXPECT_EQ(log[3].substr(0, 21), "b.ckt              /T");
  EXPECT_EQ(log[5], "\tCan't Find LABEL nowhere");
  EXPECT_EQ(log[6].substr(0, 14), "Total run time");
}

TEST_F(BatchRunTest, AJumpBackThatRunsNothingOnTheWayEndsTheBatchInsteadOfLoopingForever) {
  const std::vector<std::string> log = Run("LABEL again\n@/missing.ckt /T\nGOTO again\n");
  ASSERT_EQ(log.size(), 3u + 2u + 2u);
  EXPECT_EQ(log[4].rfind("\tThe batch file goes back to LABEL again", 0), 0u) << log[4];
  EXPECT_EQ(log[5].substr(0, 14), "Total run time");
}

TEST_F(BatchRunTest, AFileThatCannotBeOpenedOrALineWithLeftoverTextIsSkipped) {
  folder_.Write("b.ckt", "");
  const std::vector<std::string> log = Run("@/missing.ckt /T\n@/b.ckt extra /T\n@/b.ckt /T /P\n");
  // The missing file and the bad line write no statistics; the good line runs and prints.
  ASSERT_GE(log.size(), 6u);
  EXPECT_NE(std::find(log.begin(), log.end(), "\tError in command line 'extra'."), log.end());
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("/T ") == 19; }), 1);
  EXPECT_EQ(log.back().substr(0, 18), "Total elapsed time");
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"open missing.ckt", "open b.ckt", "run 0 mode 8",
                                                  "print analysis", "close", "end"}));
}

TEST_F(BatchRunTest, ANameWithoutAFolderIsAFileOfTheCurrentFolderBeforeTheDataFolders) {
  TemporaryFolder data;
  SetDataDirectory(data.path() + "/");
  data.Write("here.ckt", "");
  data.Write("data_only.ckt", "");
  folder_.Write("here.ckt", "");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  Run("here.ckt /T\ndata_only.ckt /T\n");
  std::filesystem::current_path(before);
  SetDataDirectory("");
  ASSERT_EQ(host_.calls.size(), 7u);
  EXPECT_EQ(host_.calls[0], "open here.ckt");
  EXPECT_EQ(host_.calls[3], "open data_only.ckt");
  EXPECT_EQ(host_.opened, (std::vector<std::string>{folder_.Path("here.ckt"), data.Path("data_only.ckt")}));
}

TEST(BatchLogTest, MessagesAreWrittenTabIndentedWithoutEmptyLines) {
  TemporaryFolder folder;
  const std::string path = folder.Path("m.DOC");
  CIO log;
  ASSERT_EQ(log.OpenWrite(path), 0);
  LogBatchMessage(log, "rc.ckt", "Error", "A\r\n\r\nB\r\n");
  ASSERT_EQ(log.Close(), 0);
  EXPECT_EQ(folder.Read("m.DOC"), "Error rc.ckt\r\n\tA\r\n\tB\r\n");
}

// A fresh program state with the device kinds, the program's own shapes and its component
// library, as a schematic's batch run needs them; 0 when the library loaded.
int StartWithTheProgramsLibraries() {
  ResetProgramState();
  InitDeviceLists(ThreadRun().deviceLists);
  SetProgramDataDirectory(QNTR_DATA_DIR);
  LoadDefaultShapes();
  return LoadComponentLibraries();
}

}  // namespace

namespace {

// The example circuits run headless as a batch does, each analysis with its statistics.
TEST(HeadlessBatchHostTest, TextCircuitsRunTheirTransientAndAnEmptySchematicFileIsRefused) {
  ResetProgramState();
  InitDeviceLists(ThreadRun().deviceLists);
  TemporaryFolder folder;
  HeadlessBatchHost host;
  // A copy, so that the numeric output is written beside it and not into the source folder.
  std::filesystem::copy_file(std::string(QNTR_SOURCE_DIR) + "/examples/rc_filter.ckt", folder.Path("rc_filter.ckt"));
  ASSERT_TRUE(host.OpenCircuit(folder.Path("rc_filter.ckt")));
  EXPECT_EQ(host.ActiveCircuitTitle(), "rc_filter.ckt");
  BatchAnalysisFigures figures;
  host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
  EXPECT_EQ(figures.analogNodes, 2u);
  EXPECT_GT(figures.totalSolutions, 10u);
  EXPECT_GE(figures.totalIterations, figures.totalSolutions);
  // A second run of the same circuit gives the same figures.
  BatchAnalysisFigures again;
  host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, again);
  EXPECT_EQ(again.totalSolutions, figures.totalSolutions);
  EXPECT_FALSE(host.OpenCircuit(folder.Write("amp.cir", "")));
  EXPECT_TRUE(host.ActiveCircuitPath().empty());
  ResetProgramState();
}

// A host given a status of its own reads its circuits, runs their analyses and writes their
// SPICE netlists on it: the program's status shows nothing of them.
TEST(HeadlessBatchHostTest, AHostGivenAStatusShowsItsCircuitsAndAnalysesThereAlone) {
  ASSERT_EQ(StartWithTheProgramsLibraries(), 0);
  RecordingRunStatus program;
  SetRunStatus(&program);
  RecordingRunStatus own;
  TemporaryFolder folder;
  const std::string examples = std::string(QNTR_SOURCE_DIR) + "/examples/";
  // The emitter follower's .TF and .SENS are solved after its transient, on the host's status too.
  for (const char* name : {"rc_filter.cir", "rc_filter.ckt", "transfer_function.ckt"}) {
    SCOPED_TRACE(name);
    std::filesystem::copy_file(examples + name, folder.Path(name));
    HeadlessBatchHost host(own);
    ASSERT_TRUE(host.OpenCircuit(folder.Path(name)));
    BatchAnalysisFigures figures;
    host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
    EXPECT_GT(figures.totalSolutions, 10u);
    host.WriteSpiceNetlist();
    EXPECT_TRUE(std::filesystem::exists(host.LastSpiceNetlistPath())) << host.LastSpiceNetlistPath();
  }
  EXPECT_NE(std::find(own.StatusPrompts().begin(), own.StatusPrompts().end(), "Wait"), own.StatusPrompts().end())
      << ::testing::PrintToString(own.StatusPrompts());
  EXPECT_TRUE(program.StatusPrompts().empty()) << ::testing::PrintToString(program.StatusPrompts());
  EXPECT_TRUE(program.StatusTexts().empty()) << ::testing::PrintToString(program.StatusTexts());
  EXPECT_EQ(program.ModeTextShown(), 0);
  EXPECT_EQ(program.KeyReads(), 0);
  SetRunStatus(nullptr);
  ResetProgramState();
}

// The schematic twins of the example text circuits, built with the default component library,
// solve the same circuit: the same nodes, and the same steps and iterations of the transient.
TEST(HeadlessBatchHostTest, SchematicTwinsOfTheExamplesRunAsTheirTextCircuits) {
  ASSERT_EQ(StartWithTheProgramsLibraries(), 0);
  struct Twin {
    const char* name;
    std::array<const char*, 3> limits;  // time range, maximum step, points: the text's .TRAN
  };
  for (const Twin& twin : {Twin{"rc_filter", {"5M", "20U", "251"}}, Twin{"diode_bridge", {"2M", "2U", "101"}}}) {
    SCOPED_TRACE(twin.name);
    TemporaryFolder folder;
    const std::string examples = std::string(QNTR_SOURCE_DIR) + "/examples/";
    for (const char* extension : {".ckt", ".cir"}) {
      std::filesystem::copy_file(examples + twin.name + extension, folder.Path(std::string(twin.name) + extension));
    }
    HeadlessBatchHost text_host;
    ASSERT_TRUE(text_host.OpenCircuit(folder.Path(std::string(twin.name) + ".ckt")));
    BatchAnalysisFigures text_figures;
    text_host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, text_figures);
    text_host.CloseCircuit();

    HeadlessBatchHost host;
    ASSERT_TRUE(host.OpenCircuit(folder.Path(std::string(twin.name) + ".cir")));
    ASSERT_NE(host.ActiveDocument(), nullptr);
    // The file's limits and rows, set here as the text's .TRAN and .PRINT set them while the
    // Limits and WaveForm sections are kept unread.
    AnalysisSetups& setups = host.ActiveDocument()->analyses;
    LimitsFieldTexts& limits = setups.kinds[kKindTransient].limits;
    if (limits[kTransientTimeRange].empty()) {
      limits[kTransientTimeRange] = twin.limits[0];
      limits[kTransientMaxStep] = twin.limits[1];
      limits[kTransientPoints] = twin.limits[2];
      setups.kinds[kKindTransient].options |= kLimitsOperatingPoint;
      AnalysisSetupsTarget rows(setups);
      ASSERT_EQ(rows.SetOutputRow(kKindTransient, 0, "V(OUT)", 'A', kWaveformOutput), 0);
      rows.MergeRows(kKindTransient);
    }
    BatchAnalysisFigures figures;
    host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
    EXPECT_EQ(figures.analogNodes, text_figures.analogNodes);
    EXPECT_GT(figures.totalSolutions, 10u);
    EXPECT_EQ(figures.totalSolutions, text_figures.totalSolutions);
    EXPECT_EQ(figures.totalIterations, text_figures.totalIterations);
    EXPECT_EQ(figures.rejectedSolutions, text_figures.rejectedSolutions);
  }
  ResetProgramState();
  SetProgramDataDirectory("");
}

// Lines of a text file.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A batch run writes the numeric output beside the circuit: the header with the limits, the
// operating-point report and the table of the printed waveform at evenly spaced times.
TEST(HeadlessBatchHostTest, ARunWritesTheNumericOutputWithTheOperatingPointAndTheTable) {
  ResetProgramState();
  InitDeviceLists(ThreadRun().deviceLists);
  TemporaryFolder folder;
  const std::string circuit = folder.Write("divider.ckt",
                                           "Divider with a ramp\n"
                                           "V1 IN 0 PULSE(0 1 0 1M 1M 10M 20M)\n"
                                           "R1 IN OUT 1K\nR2 OUT 0 1K\n"
                                           ".TRAN 0.1M 1M\n.PRINT TRAN V(OUT)\n.END\n");
  HeadlessBatchHost host;
  ASSERT_TRUE(host.OpenCircuit(circuit));
  BatchAnalysisFigures figures;
  host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
  const std::vector<std::string> lines = Lines(folder.Read("divider.TNO"));
  const auto has = [&](const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  };
  EXPECT_TRUE(has("Time Range           1M"));
  EXPECT_TRUE(has("Number of Points     11"));
  EXPECT_TRUE(has("Temperature          Linear 27"));
  EXPECT_TRUE(has("Operating Point      On"));
  const auto report = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& line) { return line.find("DC Operating Point Voltages") != std::string::npos; });
  EXPECT_NE(report, lines.end());
  // The table: TMIN 0 to TMAX 1m in N = 11 lines; the ramp halved by the divider.
  const auto heading = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.find("V(OUT)") != std::string::npos; });
  ASSERT_NE(heading, lines.end());
  ASSERT_GE(lines.end() - heading, 13);
  EXPECT_NE((heading + 1)->find("(mV)"), std::string::npos) << *(heading + 1);
  for (int k = 0; k <= 10; ++k) {
    std::istringstream row(*(heading + 2 + k));
    double t = 0.0;
    double v = 0.0;
    row >> t >> v;
    EXPECT_NEAR(t, 0.1 * k, 1e-9) << *(heading + 2 + k);  // in ms, the axis's scale
    EXPECT_NEAR(v, 50.0 * k, 1e-3) << *(heading + 2 + k);  // in mV
  }
  ResetProgramState();
}

// An AC run whose state variables start at zero starts from an operating point, as the Limits
// dialog shows it: a schematic whose AC limits were never set writes the same numeric output
// from a batch as from its window, with the operating point in it. With the state variables
// left from a run before and no operating point asked for, nothing is written.
TEST(HeadlessBatchHostTest, TheAcRunOfASchematicWithoutAcLimitsReportsItsOperatingPoint) {
  ASSERT_EQ(StartWithTheProgramsLibraries(), 0);
  struct Case {
    const char* name;
    uint32_t options;  // the AC option word the file holds
    bool written;
  };
  for (const Case& c : {Case{"never set: state variables zero", 0, true},
                        Case{"state variables left, no operating point", uint32_t{kStateVariablesLeave} << kLimitsStateVariablesShift, false}}) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    std::filesystem::copy_file(std::string(QNTR_SOURCE_DIR) + "/examples/rc_filter.cir", folder.Path("rc_filter.cir"));
    HeadlessBatchHost host;
    ASSERT_TRUE(host.OpenCircuit(folder.Path("rc_filter.cir")));
    ASSERT_NE(host.ActiveDocument(), nullptr);
    host.ActiveDocument()->analyses.kinds[kKindAc].options = c.options;
    BatchAnalysisFigures figures;
    host.RunAnalysis(kKindAc, kBatchModeNoSwitch, figures);
    EXPECT_GT(figures.totalSolutions, 0u);
    ASSERT_EQ(std::filesystem::exists(folder.Path("rc_filter.ANO")), c.written);
    if (!c.written) continue;
    const std::vector<std::string> lines = Lines(folder.Read("rc_filter.ANO"));
    const auto has = [&](const std::string& text) {
      return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
               return line.find(text) != std::string::npos;
             }) != lines.end();
    };
    EXPECT_TRUE(has("State Variables  Zero"));
    EXPECT_TRUE(has("Operating Point  On"));
    EXPECT_TRUE(has("DC Operating Point Voltages"));
  }
  ResetProgramState();
  SetProgramDataDirectory("");
}

// `.OPTIONS TRYTOCOMPACT` in a text circuit thins the lossy line's histories, and the printed
// table of the lossy RLC example stays within 0.1 % of each column's range of the run without
// it (the compaction once left 13 of 8,000 points and printed V(B) at several times its range).
TEST(HeadlessBatchHostTest, TheCompactionOptionKeepsTheLossyLineExampleWithinATenthOfAPercent) {
  ResetProgramState();
  InitDeviceLists(ThreadRun().deviceLists);
  TemporaryFolder folder;
  const std::string example = std::string(QNTR_SOURCE_DIR) + "/examples/tline_rlc.ckt";
  std::ifstream in(example, std::ios::binary);
  ASSERT_TRUE(in.good());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t end = text.rfind(".END");
  ASSERT_NE(end, std::string::npos);
  // The table's rows: time, V(A), V(B).
  const auto table = [&](const std::string& name, const std::string& circuit) {
    HeadlessBatchHost host;
    EXPECT_TRUE(host.OpenCircuit(folder.Write(name + ".ckt", circuit)));
    BatchAnalysisFigures figures;
    host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
    std::vector<std::array<double, 3>> rows;
    for (const std::string& line : Lines(folder.Read(name + ".TNO"))) {
      std::istringstream in(line);
      std::array<double, 3> row{};
      std::string rest;
      if (in >> row[0] >> row[1] >> row[2] && !(in >> rest)) rows.push_back(row);
    }
    return rows;
  };
  const auto plain = table("plain", text);
  const auto compacted = table("compacted", text.substr(0, end) + ".OPTIONS TRYTOCOMPACT\n.END\n");
  ThreadRun().options.TRYTOCOMPACT = 0;
  ASSERT_EQ(plain.size(), 801u);
  ASSERT_EQ(compacted.size(), plain.size());
  for (const int column : {1, 2}) {
    double low = 1e300, high = -1e300, worst = 0.0;
    for (const auto& row : plain) {
      low = std::min(low, row[static_cast<size_t>(column)]);
      high = std::max(high, row[static_cast<size_t>(column)]);
    }
    bool differs = false;
    for (size_t k = 0; k < plain.size(); ++k) {
      const double difference = std::fabs(plain[k][static_cast<size_t>(column)] - compacted[k][static_cast<size_t>(column)]);
      worst = std::max(worst, difference);
      differs = differs || difference > 0.0;
    }
    EXPECT_TRUE(differs) << column;  // the option reached the run
    EXPECT_LT(worst, 1e-3 * (high - low)) << column;
  }
  ResetProgramState();
}

// A schematic's Pulse Source, driven by a waveform of the default model library, is a part that
// V() and I() name: V(V1) is the voltage across it, I(V1) its current.
TEST(HeadlessBatchHostTest, APulseSourceOfASchematicIsNamedByV) {
  ASSERT_EQ(StartWithTheProgramsLibraries(), 0);
  TemporaryFolder folder;
  const auto part = [](const char* name, int x, int y, const std::string& attributes) {
    return std::string("[Comp]\nName=") + name + "\nGrid=" + std::to_string(x) + "," + std::to_string(y) + "\n\n" +
           attributes;
  };
  const auto attribute = [](const char* key, const char* value) {
    return std::string("[Attr]\nONV=12,4,") + key + "," + value + "\nStyle=8192\n\n";
  };
  const std::string circuit = folder.Write(
      "step.cir", "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\n\n" +
                      part("Pulse Source", 10, 10, attribute("PART", "V1") + attribute("MODEL", "STEP_1V")) +
                      part("Ground", 10, 14, "") +
                      part("Resistor", 10, 10, attribute("PART", "R1") + attribute("VALUE", "1K")) +
                      part("Resistor", 14, 10, attribute("PART", "R2") + attribute("VALUE", "3K")) +
                      part("Ground", 18, 10, "") + "[Grid Text]\nText=OUT\nGrid=14,10\n\n");
  HeadlessBatchHost host;
  ASSERT_TRUE(host.OpenCircuit(circuit));
  ASSERT_NE(host.ActiveDocument(), nullptr);
  AnalysisSetups& setups = host.ActiveDocument()->analyses;
  LimitsFieldTexts& limits = setups.kinds[kKindTransient].limits;
  limits[kTransientTimeRange] = "1M";
  limits[kTransientMaxStep] = "10U";
  limits[kTransientPoints] = "11";
  AnalysisSetupsTarget rows(setups);
  ASSERT_EQ(rows.SetOutputRow(kKindTransient, 0, "V(V1)", 'A', kWaveformOutput), 0);
  ASSERT_EQ(rows.SetOutputRow(kKindTransient, 1, "I(V1)*1K", 'A', kWaveformOutput), 0);
  ASSERT_EQ(rows.SetOutputRow(kKindTransient, 2, "V(OUT)", 'A', kWaveformOutput), 0);
  rows.MergeRows(kKindTransient);
  BatchAnalysisFigures figures;
  host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
  const std::vector<std::string> lines = Lines(folder.Read("step.TNO"));
  const auto heading = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.find("V(V1)") != std::string::npos; });
  ASSERT_NE(heading, lines.end()) << folder.Read("step.TNO");
  // The last row, at 1 ms (1000 us), after the 1 V step at 0.1 ms: 1 V across V1, 0.25 mA
  // through it (negative: into its plus pin; times 1K printed as -250 mV), 750 mV at OUT.
  std::istringstream last(lines.back().empty() ? *(lines.end() - 2) : lines.back());
  double t = 0.0, v = 0.0, i = 0.0, out = 0.0;
  last >> t >> v >> i >> out;
  EXPECT_NEAR(t, 1000.0, 1e-3) << lines.back();
  EXPECT_NEAR(v, 1.0, 1e-3) << lines.back();
  EXPECT_NEAR(i, -250.0, 1e-2) << lines.back();
  EXPECT_NEAR(out, 750.0, 1e-2) << lines.back();
  ResetProgramState();
  SetProgramDataDirectory("");
}

// A transistor without base resistance shows RX as infinite in the operating-point report. The
// report's division by zero is its own: the AC and transient runs after it solve every point.
TEST(HeadlessBatchHostTest, AnInfiniteValueInTheOperatingPointReportDoesNotStopTheRun) {
  ResetProgramState();
  InitDeviceLists(ThreadRun().deviceLists);
  TemporaryFolder folder;
  const std::string circuit = folder.Write("amp.ckt",
                                           "Common emitter\nV1 1 0 0.7 AC 1 SIN(0.7 1M 100K)\nVCC 5 0 10\n"
                                           "RC 5 3 10K\nQ1 3 1 0 QN\n.MODEL QN NPN IS=1E-16 BF=100\n"
                                           ".AC DEC 2 1K 100K\n.TRAN 1U 10U\n.PRINT AC VM(3)\n.PRINT TRAN V(3)\n.END\n");
  HeadlessBatchHost host;
  ASSERT_TRUE(host.OpenCircuit(circuit));
  BatchAnalysisFigures ac;
  host.RunAnalysis(kKindAc, kBatchModeNoSwitch, ac);
  EXPECT_EQ(ac.totalSolutions, 5u);
  const std::vector<std::string> lines = Lines(folder.Read("amp.ANO"));
  const auto has_text = [&](const std::string& text) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_NE(has_text("RX"), lines.end());
  const auto heading = has_text("MAG(V(3))");
  ASSERT_NE(heading, lines.end());
  ASSERT_GE(lines.end() - heading, 7);
  // The gain is gm x RC: IC / VT x 10k, the same at every frequency of the resistive stage.
  std::istringstream first(*(heading + 2));
  double f = 0.0;
  double gain = 0.0;
  first >> f >> gain;
  EXPECT_NEAR(gain, 21.9, 0.2) << *(heading + 2);
  BatchAnalysisFigures tran;
  host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, tran);
  EXPECT_GT(tran.totalSolutions, 10u);
  ResetProgramState();
}

// Far along a long RC ladder the response underflows at high frequencies: those points are
// zeros, printed at the decibel floor, and the sweep runs to its end without a math fault.
TEST(HeadlessBatchHostTest, ALongLadderPrintsTheDecibelsOfItsFarEndAtEveryPoint) {
  ResetProgramState();
  InitDeviceLists(ThreadRun().deviceLists);
  TemporaryFolder folder;
  std::string text = "RC ladder\nV1 N0 0 DC 0 AC 1\n";
  constexpr int kSections = 1000;
  for (int k = 1; k <= kSections; ++k) {
    text += "R" + std::to_string(k) + " N" + std::to_string(k - 1) + " N" + std::to_string(k) + " 1K\n";
    text += "C" + std::to_string(k) + " N" + std::to_string(k) + " 0 1P\n";
  }
  text += ".AC DEC 5 1 1G\n.PRINT AC VDB(N1000)\n.END\n";
  const std::string circuit = folder.Write("ladder.ckt", text);
  RecordingMessageSink sink(nullptr, true);
  const ScopedOverride route(ProgramMessageRoutes().sink, static_cast<MessageSink*>(&sink));
  HeadlessBatchHost host;
  ASSERT_TRUE(host.OpenCircuit(circuit));
  BatchAnalysisFigures ac;
  host.RunAnalysis(kKindAc, kBatchModeNoSwitch, ac);
  for (const auto& message : sink.Messages()) ADD_FAILURE() << message.text;
  EXPECT_EQ(ac.totalSolutions, 46u);
  const std::vector<std::string> lines = Lines(folder.Read("ladder.ANO"));
  const auto heading = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.find("DB(V(N1000))") != std::string::npos; });
  ASSERT_NE(heading, lines.end());
  ASSERT_GE(lines.end() - heading, 2 + 46);
  std::istringstream low(*(heading + 2));
  std::istringstream high(*(heading + 2 + 45));
  double f = 0.0;
  double db_low = 0.0;
  double db_high = 0.0;
  low >> f >> db_low;
  high >> f >> db_high;
  EXPECT_NEAR(db_low, 0.0, 0.01) << *(heading + 2);
  EXPECT_LE(db_high, -1000.0) << *(heading + 2 + 45);
  ResetProgramState();
}

// The S switch saves the run's data beside the circuit; the R switch replays it, and the replay
// prints the same table as the run that solved the circuit.
TEST(HeadlessBatchHostTest, TheSaveAndRetrieveSwitchesReplayTheSavedRun) {
  ResetProgramState();
  InitDeviceLists(ThreadRun().deviceLists);
  TemporaryFolder folder;
  const std::string circuit = folder.Write("rc.ckt",
                                           "RC\nV1 IN 0 PULSE(0 1 0 1U 1U 1 2)\nR1 IN OUT 1K\nC1 OUT 0 1U\n"
                                           ".TRAN 0.2M 2M\n.PRINT TRAN V(OUT)\n.END\n");
  HeadlessBatchHost host;
  ASSERT_TRUE(host.OpenCircuit(circuit));
  BatchAnalysisFigures saved;
  host.RunAnalysis(kKindTransient, kBatchModeS, saved);
  ASSERT_TRUE(std::filesystem::exists(folder.Path("rc_ckt.TSA")));
  const std::string solved = folder.Read("rc.TNO");
  ASSERT_NE(solved.find("V(OUT)"), std::string::npos);
  BatchAnalysisFigures replayed;
  host.RunAnalysis(kKindTransient, kBatchModeR, replayed);
  EXPECT_EQ(replayed.totalSolutions, 0u);
  const std::string replay = folder.Read("rc.TNO");
  EXPECT_EQ(replay.substr(replay.find("V(OUT)")), solved.substr(solved.find("V(OUT)")));
  ResetProgramState();
}

}  // namespace

namespace {

// A batch line with /D runs the sweep of the text's .DC statement.
TEST(HeadlessBatchHostTest, TextCircuitsRunTheirDcSweep) {
  ResetProgramState();
  InitDeviceLists(ThreadRun().deviceLists);
  TemporaryFolder folder;
  // A copy, so that the numeric output is written beside it and not into the source folder.
  std::filesystem::copy_file(std::string(QNTR_SOURCE_DIR) + "/examples/diode_curve.ckt", folder.Path("diode_curve.ckt"));
  HeadlessBatchHost host;
  ASSERT_TRUE(host.OpenCircuit(folder.Path("diode_curve.ckt")));
  BatchAnalysisFigures figures;
  host.RunAnalysis(kKindDc, kBatchModeNoSwitch, figures);
  EXPECT_TRUE(std::filesystem::exists(folder.Path("diode_curve.DNO")));
  EXPECT_EQ(figures.analogNodes, 1u);
  EXPECT_EQ(figures.totalSolutions, 21u) << "five points a decade over four decades";
  EXPECT_GE(figures.totalIterations, figures.totalSolutions);
  EXPECT_EQ(figures.rejectedSolutions, 0u);
  ResetProgramState();
}

}  // namespace

namespace {

TEST_F(BatchRunTest, ToSpiceWritesTheNetlistBeforeTheLinesAnalyses) {
  folder_.Write("a.ckt", "");
  Run("@/a.ckt /TOSPICE\n@/a.ckt /tospice /T\n");
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"open a.ckt", "spice netlist", "spice netlist", "run 0 mode 8",
                                                  "close", "end"}));
}

TEST(HeadlessBatchHostTest, ToSpiceWritesTextAndSchematicCircuitsBesideThemselves) {
  ASSERT_EQ(StartWithTheProgramsLibraries(), 0);
  TemporaryFolder folder;
  EXPECT_EQ(BatchSpiceNetlistPath("/x/amp.cir"), "/x/amp.CKT");
  EXPECT_EQ(BatchSpiceNetlistPath("/x/amp.ckt"), "/x/amp_SPICE.CKT");
  // The text circuit first: the schematic's netlist may not replace it (nor the text circuit's
  // own netlist), whatever the case of its name.
  const std::vector<std::string> expected = {folder.Path("rc_filter_SPICE.CKT"), folder.Path("rc_filter_SPICE2.CKT")};
  std::filesystem::copy_file(std::string(QNTR_SOURCE_DIR) + "/examples/rc_filter.ckt", folder.Path("rc_filter.ckt"));
  const std::string text_circuit = folder.Read("rc_filter.ckt");
  for (size_t k = 0; k < 2; ++k) {
    const std::string name = k == 0 ? "rc_filter.ckt" : "rc_filter.cir";
    if (k == 1) std::filesystem::copy_file(std::string(QNTR_SOURCE_DIR) + "/examples/" + name, folder.Path(name));
    HeadlessBatchHost host;
    ASSERT_TRUE(host.OpenCircuit(folder.Path(name)));
    const std::string before = folder.Read(name);
    host.WriteSpiceNetlist();
    EXPECT_EQ(host.LastSpiceNetlistPath(), expected[k]);
    CIO netlist;
    ASSERT_EQ(netlist.OpenReadPlain(host.LastSpiceNetlistPath()), 0) << name;
    std::vector<std::string> lines;
    for (std::string line; netlist.GetLine(line) == 0;) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], UpperCased(name) + " Transient Analysis");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "R1 IN OUT 1K"), lines.end()) << name;
    EXPECT_EQ(lines.back(), ".END");
    EXPECT_EQ(folder.Read(name), before) << "the circuit's own file is left as it was";
  }
  EXPECT_EQ(folder.Read("rc_filter.ckt"), text_circuit) << "a file the user did not name is never replaced";
  ResetProgramState();
  SetProgramDataDirectory("");
}

}  // namespace

// A batch transient whose operating point or time loop gives up leaves the devices and
// nodes that did not settle in a report: in the batch log when the batch keeps one, else at the
// end of the numeric output after a line with the failure's time. A run that converges writes
// no report.
#include <gtest/gtest.h>

#include <string>

#include "app/batch_circuit_host.h"
#include "app/batch_run.h"
#include "app/startup_state.h"
#include "core/program_state.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "tests/support/temporary_folder.h"

namespace {

// A diode clamp with the options line `options` (empty: the default limits). With ".OPTIONS
// ITL1=1", one Newton iteration is never enough for the forward-biased diode's operating point:
// the iteration, source stepping and Gmin stepping all give up; with the default limits it
// converges.
std::string Clamp(const std::string& options) {
  return "Diode clamp\n"
         "V1 IN 0 DC 5\n"
         "R1 IN A 10\n"
         "D1 A 0 DMOD\n"
         "C1 A 0 1P\n"
         ".MODEL DMOD D(IS=1E-14)\n" +
         options +
         ".TRAN 0.1U 2U\n"
         ".PRINT TRAN V(A)\n"
         ".END\n";
}
const std::string kStuckClamp = Clamp(".OPTIONS ITL1=1\n");
const std::string kSettlingClamp = Clamp("");

constexpr const char* kReportHead = "the following devices failed to converge.";

class NonConvergenceBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    InitDeviceLists(ThreadRun().deviceLists);
  }
  void TearDown() override { ResetProgramState(); }

  // Runs the circuit's transient as the batch host does without a batch file (no log is open).
  std::string RunWithoutLog(const std::string& text) {
    HeadlessBatchHost host;
    EXPECT_TRUE(host.OpenCircuit(folder_.Write("clamp.ckt", text)));
    BatchAnalysisFigures figures;
    host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
    host.CloseCircuit();
    return folder_.Read("clamp.TNO");
  }

  TemporaryFolder folder_;
};

// The first of the clamp's report texts that the log holds.
std::string NamesTheClampAt(const std::string& text) {
  return text.find("Diode D1 failed") != std::string::npos ? "Diode D1 failed" : "Failed On node A ";
}

// Whether a line of the text names the diode or its anode node.
bool NamesTheClamp(const std::string& text) {
  return text.find("Diode D1 failed") != std::string::npos || text.find("Failed On node A ") != std::string::npos;
}

TEST_F(NonConvergenceBatchTest, WithoutABatchLogTheReportEndsTheNumericOutput) {
  const struct {
    const std::string& circuit;
    bool fails;
  } cases[] = {{kStuckClamp, true}, {kSettlingClamp, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.circuit);
    const std::string output = RunWithoutLog(c.circuit);
    const size_t head = output.find("At Time= ");
    if (!c.fails) {
      EXPECT_EQ(head, std::string::npos) << output;
      EXPECT_EQ(output.find(kReportHead), std::string::npos);
      EXPECT_FALSE(NamesTheClamp(output));
      continue;
    }
    ASSERT_NE(head, std::string::npos) << output;
    // The time line, then one line per device or node, each ending its line.
    const size_t end = output.find('\n', head);
    ASSERT_NE(end, std::string::npos);
    const std::string time_line = output.substr(head, end - head);
    EXPECT_NE(time_line.find(kReportHead), std::string::npos) << time_line;
    const std::string rest = output.substr(end + 1);
    EXPECT_TRUE(NamesTheClamp(rest)) << rest;
    EXPECT_EQ(output.back(), '\n');
    // The header came first: the report follows the file's limits.
    EXPECT_LT(output.find("Time Range"), head);
  }
}

TEST_F(NonConvergenceBatchTest, WithABatchLogTheReportGoesToTheLogWithoutTheTimeLine) {
  folder_.Write("clamp.ckt", kStuckClamp);
  folder_.Write("fine.ckt", kSettlingClamp);
  BatchMode = 8;
  BatchFileName = folder_.Write("runs.bat", folder_.Path("clamp.ckt") + " /T\n" + folder_.Path("fine.ckt") + " /T\n");
  HeadlessBatchHost host;
  ASSERT_EQ(BatchRunStart(host), 0);
  BatchRunNext(host);
  const std::string log = folder_.Read("runs.DOC");
  EXPECT_TRUE(NamesTheClamp(log)) << log;
  EXPECT_EQ(log.find("At Time= "), std::string::npos) << log;
  // The numeric output keeps its tables and gets no report.
  const std::string output = folder_.Read("clamp.TNO");
  EXPECT_FALSE(NamesTheClamp(output)) << output;
  EXPECT_EQ(output.find(kReportHead), std::string::npos);
  // The run that converged after it (past the clamp's statistics line) adds nothing.
  const size_t clamp_end = log.rfind("clamp.ckt");
  ASSERT_NE(clamp_end, std::string::npos);
  EXPECT_LT(log.find(NamesTheClampAt(log)), clamp_end);
  EXPECT_FALSE(NamesTheClamp(log.substr(clamp_end))) << log;
}

}  // namespace

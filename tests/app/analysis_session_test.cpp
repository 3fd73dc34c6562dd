// The headless analysis session on real circuits: the events it raises around a start, the runs
// and the end; a failed build's place; and a text circuit's analysis statements written back
// from the limits it ran with when its analysis ends normally (not in a batch).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_circuit_host.h"
#include "circuit/circuit.h"
#include "core/circuit_kinds.h"
#include "core/program_state.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "plots/analysis_data.h"
#include "plots/analysis_run_results.h"
#include "plots/analysis_session.h"
#include "plots/open_analysis.h"
#include "tests/support/temporary_folder.h"

namespace {

using SessionCalls = std::vector<std::string>;

class RecordingSessionEvents : public AnalysisSessionEvents {
 public:
  void Starting(int kind) override { calls.push_back("starting " + std::to_string(kind)); }
  void Started(int kind, bool arranged) override {
    calls.push_back("started " + std::to_string(kind) + (arranged ? " arranged" : ""));
  }
  void Point(double) override { ++points; }
  void RunEnded(int result) override { calls.push_back("run ended " + std::to_string(result)); }
  void Ended(const AnalysisEnd& end) override {
    calls.push_back(std::string("ended") + (end.final ? " final" : "") + (end.statementsRewritten ? " rewritten" : ""));
  }
  void Failed(const AnalysisFailure& failure) override {
    calls.push_back("failed");
    place = failure.place;
  }
  SessionCalls calls;
  int points = 0;
  ErrorLocation place;
};

class HeadlessAnalysisSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    InitDeviceLists(ThreadRun().deviceLists);
  }
  void TearDown() override { ResetProgramState(); }

  // A text circuit read from the text, its file in the folder.
  void TextCircuit(const std::string& text) {
    circuit_.kind = kCircuitText;
    circuit_.filePath = folder_.Path("filter.ckt");
    circuit_.textArea = text;
    data_.circuitPath = circuit_.filePath;
    data_.schematic = false;
  }

  TemporaryFolder folder_;
  Circuit circuit_;
  AnalysisData data_;
  RecordingSessionEvents events_;
};

const char* const kFilter =
    "RC low-pass filter\n"
    "V1 IN 0 PULSE(1 2 0.1M 1N 1N 10M 20M)\n"
    "R1 IN OUT 1K\n"
    "C1 OUT 0 1U\n"
    ".TRAN 20U 5M 0\n"
    "+ 20U\n"
    "* a comment inside the statement stays\n"
    ".PRINT TRAN V(OUT)\n"
    ".PRINT DC V(OUT)\n"
    ".END\n";

TEST_F(HeadlessAnalysisSessionTest, EventsFollowTheStartTheRunsAndTheEndAndTheTextGetsItsStatementsBack) {
  TextCircuit(kFilter);
  {
    // The results outlive the session, whose end still reports to them.
    AnalysisRunResults results(data_);
    results.KeepSolutions(false);
    AnalysisSession session(circuit_, data_, &events_);
    ASSERT_TRUE(session.Start(kKindTransient));
    EXPECT_EQ(events_.calls, (SessionCalls{"starting 0", "started 0 arranged"}));
    // The statements set the limits while the circuit was built.
    EXPECT_EQ(data_.Setups().kinds[kKindTransient].limits[kTransientTimeRange], "5M");
    EXPECT_EQ(session.Run(results), 0);
    EXPECT_GT(events_.points, 10);
    EXPECT_EQ(events_.calls.back(), "run ended 0");
    EXPECT_TRUE(std::filesystem::exists(session.NumericOutputPath())) << session.NumericOutputPath();
    // The user ran with another end time: the text keeps it.
    data_.Setups().kinds[kKindTransient].limits[kTransientTimeRange] = "2M";
    session.End(false);
    EXPECT_FALSE(session.SetUp());
  }
  EXPECT_EQ(events_.calls.back(), "ended rewritten");
  const std::string& text = circuit_.textArea;
  // The old .TRAN and its continuation line went; the comment inside it and the DC statement
  // stayed; the new statements stand before .END, which ends the text.
  EXPECT_EQ(text.find(".TRAN 20U 5M 0\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("+ 20U\n"), std::string::npos) << text;
  EXPECT_NE(text.find("* a comment inside the statement stays\n"), std::string::npos) << text;
  EXPECT_NE(text.find(".PRINT DC V(OUT)\n"), std::string::npos) << text;
  const size_t tran = text.find(".TRAN ");
  ASSERT_NE(tran, std::string::npos) << text;
  EXPECT_NE(text.find(" 0.002 ", tran), std::string::npos) << text;
  EXPECT_NE(text.find(".TEMP", tran), std::string::npos) << text;
  EXPECT_NE(text.find(".PRINT TRAN", tran), std::string::npos) << text;
  EXPECT_EQ(text.rfind(".END\n"), text.size() - 5) << text;
  EXPECT_GT(text.rfind(".END\n"), text.find(".PRINT TRAN", tran));
}

// A text circuit's parts serve its build only: the start lets them go once the circuit is built,
// the built parts keep their names for the run, and the next start reads the text again into the
// same circuit and the same numeric output.
TEST_F(HeadlessAnalysisSessionTest, AStartLetsATextCircuitsPartsGoAndTheNextStartReadsTheTextAgain) {
  TextCircuit(kFilter);
  std::string first_output;
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    AnalysisRunResults results(data_);
    results.KeepSolutions(false);
    AnalysisSession session(circuit_, data_, &events_);
    ASSERT_TRUE(session.Start(kKindTransient));
    EXPECT_EQ(circuit_.items.count, 0);
    EXPECT_EQ(circuit_.items.head, nullptr);
    // Expressions still find the parts by name.
    EXPECT_NE(data_.partNames.find("R1"), data_.partNames.end());
    EXPECT_NE(data_.partNames.find("C1"), data_.partNames.end());
    EXPECT_NE(data_.nodeNames.find("OUT"), data_.nodeNames.end());
    ASSERT_EQ(session.Run(results), 0);
    const std::string path = session.NumericOutputPath();
    session.End(true);
    std::ifstream in(path);
    std::stringstream output;
    output << in.rdbuf();
    ASSERT_FALSE(output.str().empty());
    // The output's rows (its header names the time of the run).
    const size_t header = output.str().find("V(OUT)");
    ASSERT_NE(header, std::string::npos) << output.str();
    const std::string rows = output.str().substr(header);
    if (start == 0) {
      first_output = rows;
    } else {
      EXPECT_EQ(rows, first_output);
    }
  }
}

TEST_F(HeadlessAnalysisSessionTest, AFinalEndLeavesTheTextAsItWas) {
  TextCircuit(kFilter);
  AnalysisSession session(circuit_, data_, &events_);
  ASSERT_TRUE(session.Start(kKindTransient));
  session.End(true);
  EXPECT_EQ(circuit_.textArea, kFilter);
  EXPECT_EQ(events_.calls.back(), "ended final");
}

TEST_F(HeadlessAnalysisSessionTest, AFailedBuildRaisesFailedWithTheLineOfItsError) {
  TextCircuit("bad circuit\nR1 1 0 1K\nQ1 1 2\n.TRAN 1M 1M\n.END\n");
  AnalysisSession session(circuit_, data_, &events_);
  EXPECT_FALSE(session.Start(kKindTransient));
  EXPECT_FALSE(session.SetUp());
  EXPECT_EQ(events_.calls, (SessionCalls{"starting 0", "failed"}));
  EXPECT_EQ(session.Failure().kind, kKindTransient);
  EXPECT_NE(session.Failure().buildError, 0);
  // The third line, counted from 0.
  EXPECT_EQ(events_.place.textLine, 2);
}

// What the program's windows would find open at each event of a session.
class OpenKindEvents : public AnalysisSessionEvents {
 public:
  void Starting(int) override { seen.push_back("starting " + std::to_string(OpenAnalysisKind())); }
  void Started(int, bool) override { seen.push_back("started " + std::to_string(OpenAnalysisKind())); }
  void Point(double) override {
    if (seen.back().rfind("point", 0) != 0) seen.push_back("point " + std::to_string(OpenAnalysisKind()));
  }
  void Ended(const AnalysisEnd&) override { seen.push_back("ended " + std::to_string(OpenAnalysisKind())); }
  void Failed(const AnalysisFailure&) override { seen.push_back("failed " + std::to_string(OpenAnalysisKind())); }
  SessionCalls seen;
};

TEST_F(HeadlessAnalysisSessionTest, TheProgramsAnalysisIsOpenWhileItsNamedSessionHasItBuiltAndNoLonger) {
  TextCircuit(kFilter);
  OpenKindEvents events;
  {
    AnalysisRunResults results(data_);
    results.KeepSolutions(false);
    AnalysisSession session(circuit_, data_, &events);
    SetProgramAnalysisSession(&session);
    ASSERT_TRUE(session.Start(kKindTransient));
    EXPECT_EQ(OpenAnalysisKind(), kKindTransient);
    EXPECT_EQ(session.Run(results), 0);
    EXPECT_EQ(OpenAnalysisKind(), kKindTransient);
    session.End(true);
    EXPECT_EQ(OpenAnalysisKind(), -1);
    // The end's events hear of an analysis that is closed already; the start's first did not
    // hear of one open yet.
    EXPECT_EQ(events.seen, (SessionCalls{"starting -1", "started 0", "point 0", "ended -1"}));
    // Set up again, then gone with its session.
    ASSERT_TRUE(session.Start(kKindTransient));
    EXPECT_EQ(OpenAnalysisKind(), kKindTransient);
    EXPECT_EQ(ProgramAnalysisSession(), &session);
  }
  EXPECT_EQ(ProgramAnalysisSession(), nullptr);
  EXPECT_EQ(OpenAnalysisKind(), -1);

  // A session the program does not name opens nothing for the windows, even set up.
  AnalysisSession unnamed(circuit_, data_);
  ASSERT_TRUE(unnamed.Start(kKindTransient));
  EXPECT_EQ(unnamed.OpenKind(), kKindTransient);
  EXPECT_EQ(OpenAnalysisKind(), -1);
  unnamed.End(true);
  EXPECT_EQ(unnamed.OpenKind(), -1);

  // A start that fails has closed its analysis before the failure is told.
  TextCircuit("bad circuit\nR1 1 0 1K\nQ1 1 2\n.TRAN 1M 1M\n.END\n");
  OpenKindEvents failing_events;
  AnalysisSession failing(circuit_, data_, &failing_events);
  SetProgramAnalysisSession(&failing);
  EXPECT_FALSE(failing.Start(kKindTransient));
  EXPECT_EQ(failing_events.seen, (SessionCalls{"starting -1", "failed -1"}));
  EXPECT_EQ(OpenAnalysisKind(), -1);
}

TEST_F(HeadlessAnalysisSessionTest, RewritingKeepsOtherStatementsLineBreaksAndAddsAnEndlessTextsStatementsAtTheEnd) {
  struct Case {
    const char* text;
    int kind;
    const char* kept;     // a line that stays
    const char* dropped;  // a line that goes
  };
  const Case cases[] = {
      {"T\r\nR1 1 0 1K\r\n.AC DEC 10 1 1K\r\n.TRAN 1M 1M\r\n.END\r\n", kKindAc, ".TRAN 1M 1M\r\n", ".AC DEC 10 1 1K\r\n"},
      {"T\nR1 1 0 1K\n.TEMP 27 50\n.TRAN 1M 1M\n", kKindTransient, "R1 1 0 1K\n", ".TEMP 27 50\n"},
      {"T\nR1 1 0 1K\n.DC V1 0 1 0.1\n.PRINT TRAN V(1)\n.END\n", kKindDc, ".PRINT TRAN V(1)\n", ".DC V1 0 1 0.1\n"},
  };
  for (const Case& c : cases) {
    AnalysisSetups setups;
    setups.kinds[kKindTransient].limits[kTransientTimeRange] = "1M";
    const std::string text = RewriteAnalysisStatements(circuit_, c.text, setups, c.kind, 0);
    EXPECT_NE(text.find(c.kept), std::string::npos) << text;
    EXPECT_EQ(text.find(c.dropped), std::string::npos) << text;
    EXPECT_NE(text.find(".TEMP 27"), std::string::npos) << text;
    const bool crlf = std::string(c.text).find('\r') != std::string::npos;
    EXPECT_EQ(text.find("\r\n") != std::string::npos, crlf) << text;
    if (std::string(c.text).find(".END") == std::string::npos) {
      // No .END: the new statements end the text.
      EXPECT_EQ(text.substr(text.size() - 9), ".TEMP 27\n") << text;
    } else {
      EXPECT_EQ(text.rfind(".END"), text.size() - (crlf ? 6 : 5)) << text;
    }
  }
}

}  // namespace

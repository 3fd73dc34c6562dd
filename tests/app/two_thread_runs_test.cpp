// Two different circuits simulated at the same time in two threads give exactly the numeric
// output each gives alone: a run keeps its state in its own run context and its netlist build in
// its own build state, so the two share nothing but the user's data (libraries, settings).
// scripts/tsan.sh builds this test under ThreadSanitizer.
#include <array>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/batch_circuit_host.h"
#include "core/program_state.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/recording_run_status.h"
#include "engine/run_status.h"
#include "models/device_kind_table.h"
#include "tests/support/temporary_folder.h"

namespace {

struct ExampleRun {
  const char* file;    // in examples/
  int kind;            // the analysis run
  const char* output;  // the numeric output file the run writes beside the circuit
};

// A transient with diodes, an AC sweep of a transistor stage and a DC sweep of a CMOS inverter.
constexpr std::array<ExampleRun, 3> kExamples{{
    {"diode_bridge.ckt", kKindTransient, "diode_bridge.TNO"},
    {"bjt_ce_stage_ac.ckt", kKindAc, "bjt_ce_stage_ac.ANO"},
    {"cmos_inverter_dc.ckt", kKindDc, "cmos_inverter_dc.DNO"},
}};

// Runs the example's analysis headless as a batch does, in a folder of its own, and returns its
// numeric output. The run's status texts go to a status of its own thread.
std::string RunExample(const ExampleRun& example) {
  RecordingRunStatus status;
  const RunStatusScope own_status(status);
  TemporaryFolder folder;
  std::filesystem::copy_file(std::string(QNTR_SOURCE_DIR) + "/examples/" + example.file, folder.Path(example.file));
  HeadlessBatchHost host;
  if (!host.OpenCircuit(folder.Path(example.file))) return std::string("not opened: ") + example.file;
  BatchAnalysisFigures figures;
  host.RunAnalysis(example.kind, kBatchModeNoSwitch, figures);
  host.CloseCircuit();
  return folder.Read(example.output);
}

TEST(TwoThreadRunsTest, TwoCircuitsRunAtOnceGiveWhatEachGivesAlone) {
  ResetProgramState();
  InitDeviceLists();
  InstallModelDeviceKinds();
  std::array<std::string, kExamples.size()> alone;
  for (size_t i = 0; i < kExamples.size(); ++i) {
    alone[i] = RunExample(kExamples[i]);
    // A header, the operating point and a table.
    ASSERT_GT(alone[i].size(), 500u) << kExamples[i].file << ": " << alone[i];
  }
  // Every pair of different circuits, each pair twice, the two circuits in two threads at once.
  for (size_t first = 0; first < kExamples.size(); ++first) {
    for (size_t second = 0; second < kExamples.size(); ++second) {
      if (first == second) continue;
      SCOPED_TRACE(std::string(kExamples[first].file) + " beside " + kExamples[second].file);
      std::string first_output;
      std::string second_output;
      std::thread other([&] { second_output = RunExample(kExamples[second]); });
      first_output = RunExample(kExamples[first]);
      other.join();
      EXPECT_EQ(first_output, alone[first]);
      EXPECT_EQ(second_output, alone[second]);
    }
  }
  ResetProgramState();
}

}  // namespace

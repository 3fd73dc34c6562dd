// Two different circuits simulated at the same time in two threads give exactly the numeric
// output each gives alone: a run keeps its state in its own run context and its netlist build in
// its own build state, so the two share nothing but the user's data (libraries, settings).
// The schematics among them need the component library. scripts/tsan.sh builds this test under
// ThreadSanitizer.
#include <array>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/batch_circuit_host.h"
#include "circuit/component_libraries.h"
#include "circuit/shape_library.h"
#include "core/program_state.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/recording_run_status.h"
#include "engine/run_context.h"
#include "platform/system/locations.h"
#include "tests/support/temporary_folder.h"

namespace {

struct ExampleRun {
  const char* file;            // in examples/, or written from `text`
  int kind;                    // the analysis run
  const char* output;          // the numeric output file the run writes beside the circuit
  const char* text = nullptr;  // the circuit's text when it is no example
  const char* shows = "";      // a text its output holds
};

// A BSIM3 inverter's transfer curve: its models' temperature update gives a model warning (K1
// without K2), which the run's output lists.
constexpr const char* kBsim3Inverter =
    "BSIM3 inverter\nVDD 1 0 3.3\nVIN 2 0 DC 0\nM1 3 2 0 0 NM W=2U L=0.35U\nM2 3 2 1 1 PM W=4U L=0.35U\n"
    ".MODEL NM NMOS (LEVEL=8 TOX=7.5N K1=0.53)\n.MODEL PM PMOS (LEVEL=8 TOX=7.5N)\n.DC VIN 0 3.3 0.1\n.PRINT DC V(3)\n.END\n";
// The output noise of a transistor stage beside its gain.
constexpr const char* kNoiseStage =
    "Noise of a BJT stage\nVCC 1 0 DC 12\nVIN 5 0 DC 0.68 AC 1\nRS 5 3 1K\nRC 1 2 4.7K\nQ1 2 3 0 QN\n"
    ".MODEL QN NPN(IS=1E-15 BF=100 VAF=50 RB=100 CJE=1P CJC=0.5P KF=1E-15 AF=1)\n"
    ".AC DEC 10 1K 100MEG\n.NOISE V(2) VIN\n.PRINT NOISE ONOISE INOISE\n.END\n";

// A transient with diodes, an AC sweep of a transistor stage, a DC sweep of a CMOS inverter, a
// schematic's AC sweep stepped over 25 cases, a schematic's stepped transient, a BSIM3 DC sweep,
// a noise analysis and the transient of a relaxation oscillator closed through digital gates (the
// digital engine and the analog/digital interfaces in the run).
const std::array<ExampleRun, 8> kExamples{{
    {"diode_bridge.ckt", kKindTransient, "diode_bridge.TNO"},
    {"bjt_ce_stage_ac.ckt", kKindAc, "bjt_ce_stage_ac.ANO"},
    {"cmos_inverter_dc.ckt", kKindDc, "cmos_inverter_dc.DNO"},
    {"rc_filter_3d.cir", kKindAc, "rc_filter_3d.ANO", nullptr, "Case= 25"},
    {"rc_step_rise.cir", kKindTransient, "rc_step_rise.TNO", nullptr, "Case= 2"},
    {"bsim3_inverter.ckt", kKindDc, "bsim3_inverter.DNO", kBsim3Inverter, "k2 should be specified with k1"},
    {"noise_stage.ckt", kKindAc, "noise_stage.ANO", kNoiseStage, "ONOISE"},
    {"mixed_relaxation_oscillator.ckt", kKindTransient, "mixed_relaxation_oscillator.TNO"},
}};

// Runs the example's analysis headless as a batch does, in a folder of its own, and returns its
// numeric output. The run's status texts go to a status of its own.
std::string RunExample(const ExampleRun& example) {
  RecordingRunStatus status;
  TemporaryFolder folder;
  if (example.text != nullptr) {
    folder.Write(example.file, example.text);
  } else {
    std::filesystem::copy_file(std::string(QNTR_SOURCE_DIR) + "/examples/" + example.file, folder.Path(example.file));
  }
  HeadlessBatchHost host(status);
  if (!host.OpenCircuit(folder.Path(example.file))) return std::string("not opened: ") + example.file;
  BatchAnalysisFigures figures;
  host.RunAnalysis(example.kind, kBatchModeNoSwitch, figures);
  host.CloseCircuit();
  return folder.Read(example.output);
}

TEST(TwoThreadRunsTest, TwoCircuitsRunAtOnceGiveWhatEachGivesAlone) {
  ResetProgramState();
  InitDeviceLists(ThreadRun().deviceLists);
  SetProgramDataDirectory(QNTR_DATA_DIR);
  LoadDefaultShapes();
  ASSERT_EQ(LoadComponentLibraries(), 0);
  std::array<std::string, kExamples.size()> alone;
  for (size_t i = 0; i < kExamples.size(); ++i) {
    alone[i] = RunExample(kExamples[i]);
    // A header, the operating point and a table.
    ASSERT_GT(alone[i].size(), 500u) << kExamples[i].file << ": " << alone[i];
    EXPECT_NE(alone[i].find(kExamples[i].shows), std::string::npos) << kExamples[i].file << ": " << alone[i];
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

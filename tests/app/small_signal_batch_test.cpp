// A text circuit's .TF and .SENS in a batch run: their results follow the transient analysis's
// numeric output, the transfer function as ngspice's `tf` gives it on the same circuit.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "app/batch_circuit_host.h"
#include "core/program_state.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "models/device_kind_table.h"
#include "tests/support/ngspice_reference.h"
#include "tests/support/temporary_folder.h"

namespace {

// The number after "key =" in the text; NaN when the key is missing.
double ValueAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key + " =");
  if (at == std::string::npos) return std::nan("");
  return std::strtod(text.c_str() + at + key.size() + 2, nullptr);
}

// ngspice's `tf` of the deck (given without its .END).
std::map<std::string, double> NgspiceTf(const std::string& deck) {
  std::map<std::string, double> values;
  const std::string path = WriteNgspiceDeck(deck + ".control\nset numdgt=15\ntf v(out) vin\nprint all\n.endc\n.end\n");
  const std::string command = "ngspice -b " + path + " 2>/dev/null";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr) {
      const std::string text(line);
      const size_t equals = text.find(" = ");
      if (equals == std::string::npos) continue;
      for (const char* key : {"transfer_function", "output_impedance", "input_impedance"}) {
        if (text.find(key) != std::string::npos) values[key] = std::strtod(text.c_str() + equals + 3, nullptr);
      }
    }
    pclose(pipe);
  }
  std::filesystem::remove(path);
  return values;
}

TEST(SmallSignalBatchTest, TransferFunctionAndSensitivitiesFollowTheTransientTable) {
  REQUIRE_NGSPICE();
  ResetProgramState();
  InitDeviceLists();
  InstallModelDeviceKinds();
  TemporaryFolder folder;
  const std::string example = std::string(QNTR_SOURCE_DIR) + "/examples/transfer_function.ckt";
  std::filesystem::copy_file(example, folder.Path("follower.ckt"));
  HeadlessBatchHost host;
  ASSERT_TRUE(host.OpenCircuit(folder.Path("follower.ckt")));
  BatchAnalysisFigures figures;
  host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
  const std::string output = folder.Read("follower.TNO");
  ASSERT_NE(output.find("Output Expression =V(OUT)\r\nInput Source Name =VIN\r\n"), std::string::npos) << output;

  std::string deck = folder.Read("follower.ckt");
  deck = deck.substr(0, deck.rfind(".END"));
  const std::map<std::string, double> reference = NgspiceTf(deck);
  ASSERT_EQ(reference.size(), 3u);
  // A transistor stage: the differences over 1e-6 carry its curvature, within 1e-4.
  const auto near = [](double ours, double theirs) { EXPECT_NEAR(ours, theirs, 1e-4 * std::fabs(theirs)); };
  near(ValueAfter(output, "Transfer Function"), reference.at("transfer_function"));
  near(ValueAfter(output, "Input Impedance"), reference.at("input_impedance"));
  near(ValueAfter(output, "Output Impedance"), reference.at("output_impedance"));

  // The sensitivity table comes after the transfer function, a line per variable.
  const size_t table = output.find("Sensitivity Analysis");
  ASSERT_NE(table, std::string::npos);
  EXPECT_GT(table, output.find("Output Impedance ="));
  EXPECT_NE(output.find("RE.Value ", table), std::string::npos);
  EXPECT_NE(output.find("NPN QN.BF ", table), std::string::npos);
  ResetProgramState();
}

}  // namespace

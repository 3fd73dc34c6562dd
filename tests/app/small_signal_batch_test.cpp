// A text circuit's .TF and .SENS in a batch run: their results follow the transient analysis's
// numeric output, the transfer function as ngspice's `tf` gives it on the same circuit and the
// sensitivities as the slopes between ngspice's operating points before and after the change.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_circuit_host.h"
#include "core/program_state.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "tests/support/ngspice_reference.h"
#include "tests/support/temporary_folder.h"

namespace {

// The number after "key =" in the text; NaN when the key is missing.
double ValueAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key + " =");
  if (at == std::string::npos) return std::nan("");
  return std::strtod(text.c_str() + at + key.size() + 2, nullptr);
}

// The lines `ngspice -b` prints for the deck (given without its .END) and the control commands.
std::vector<std::string> NgspiceLines(const std::string& deck, const std::string& control) {
  std::vector<std::string> lines;
  const std::string path = WriteNgspiceDeck(deck + ".control\nset numdgt=15\n" + control + ".endc\n.end\n");
  const std::string command = "ngspice -b " + path + " 2>/dev/null";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr) lines.emplace_back(line);
    pclose(pipe);
  }
  std::filesystem::remove(path);
  return lines;
}

// ngspice's `tf` of the deck from the input source to V(OUT).
std::map<std::string, double> NgspiceTf(const std::string& deck, const std::string& input) {
  std::map<std::string, double> values;
  for (const std::string& text : NgspiceLines(deck, "tf v(out) " + input + "\nprint all\n")) {
    const size_t equals = text.find(" = ");
    if (equals == std::string::npos) continue;
    for (const char* key : {"transfer_function", "output_impedance", "input_impedance"}) {
      if (text.find(key) != std::string::npos) values[key] = std::strtod(text.c_str() + equals + 3, nullptr);
    }
  }
  return values;
}

// V(OUT) as ngspice's operating point gives it, and again after the alter command.
std::vector<double> NgspiceOutputBeforeAndAfter(const std::string& deck, const std::string& alter) {
  std::vector<double> values;
  for (const std::string& text : NgspiceLines(deck, "op\nprint v(out)\n" + alter + "\nop\nprint v(out)\n")) {
    if (text.rfind("v(out) = ", 0) == 0) values.push_back(std::strtod(text.c_str() + 9, nullptr));
  }
  return values;
}

// The numbers of the report line that begins with the variable's name: its value, then the
// Sensitivity and Sensitivity (%/%) of each output.
std::vector<double> SensitivityLine(const std::string& output, const std::string& variable) {
  std::vector<double> numbers;
  const size_t at = output.find("\r\n" + variable + " ");
  if (at == std::string::npos) return numbers;
  std::istringstream line(output.substr(at + 2 + variable.size(), output.find("\r\n", at + 2) - at - 2 - variable.size()));
  for (double value = 0.0; line >> value;) numbers.push_back(value);
  return numbers;
}

TEST(SmallSignalBatchTest, TransferFunctionAndSensitivitiesFollowTheTransientTable) {
  REQUIRE_NGSPICE();
  ResetProgramState();
  InitDeviceLists(ThreadRun().deviceLists);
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
  const std::map<std::string, double> reference = NgspiceTf(deck, "vin");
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

// The RC filter example with .TF and .SENS added: a linear circuit, whose results agree with
// ngspice's to the six digits the numeric output prints ("%g").
TEST(SmallSignalBatchTest, ALinearCircuitsResultsInTheNumericOutputFollowNgspice) {
  REQUIRE_NGSPICE();
  ResetProgramState();
  InitDeviceLists(ThreadRun().deviceLists);
  TemporaryFolder folder;
  std::ifstream example(std::string(QNTR_SOURCE_DIR) + "/examples/rc_filter.ckt", std::ios::binary);
  std::stringstream text;
  text << example.rdbuf();
  std::string deck = text.str();
  deck = deck.substr(0, deck.rfind(".END")) + ".OPTIONS RELTOL=1E-9 VNTOL=1E-12 ABSTOL=1E-15\n";
  std::ofstream(folder.Path("filter.ckt"), std::ios::binary) << deck << ".TF V(OUT) V1\n.SENS V(OUT)\n.END\n";
  HeadlessBatchHost host;
  ASSERT_TRUE(host.OpenCircuit(folder.Path("filter.ckt")));
  BatchAnalysisFigures figures;
  host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
  const std::string output = folder.Read("filter.TNO");
  constexpr double kPrinted = 5e-6;  // half a unit of the sixth digit
  const auto near = [&](double ours, double theirs) { EXPECT_NEAR(ours, theirs, kPrinted * std::fabs(theirs)); };

  const std::map<std::string, double> reference = NgspiceTf(deck, "v1");
  ASSERT_EQ(reference.size(), 3u);
  near(ValueAfter(output, "Transfer Function"), reference.at("transfer_function"));
  near(ValueAfter(output, "Input Impedance"), reference.at("input_impedance"));
  near(ValueAfter(output, "Output Impedance"), reference.at("output_impedance"));

  struct Variable {
    const char* name;   // the report's name
    const char* alter;  // ngspice's command that raises it by 0.1 %
    double value;
  };
  for (const Variable& v : {Variable{"R1.Value", "alter r1 = 1001", 1e3}, Variable{"R2.Value", "alter r2 = 10010", 1e4}}) {
    SCOPED_TRACE(v.name);
    const std::vector<double> y = NgspiceOutputBeforeAndAfter(deck, v.alter);
    ASSERT_EQ(y.size(), 2u);
    const double slope = (y[0] - y[1]) / (v.value - v.value * 1.001);
    const std::vector<double> line = SensitivityLine(output, v.name);
    ASSERT_EQ(line.size(), 3u) << output;
    EXPECT_EQ(line[0], v.value);
    near(line[1], slope);
    near(line[2], v.value / y[0] * slope);
  }
  ResetProgramState();
}

}  // namespace

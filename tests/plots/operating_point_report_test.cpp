/*
 * Checks the operating point report by solving small circuits and comparing the printed text with
 * values worked out by hand or from the solved node voltages. Some tests pin the layout to the
 * exact column: centred headings, right-aligned device cells and the number of cells to a line.
 * Others look for one device family and then for the rows below its heading, so the position of
 * the heading is the starting point of the later searches. A circuit must be built and solved
 * before its report is written.
 */
#include "plots/operating_point_report.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/circuit_kinds.h"
#include "core/text_stream.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/netlist_build_state.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

// There are two ways to a report. Report() prints the fixture's own state_, so Build and
// OperatingPoint must have succeeded before it; TextCircuitReport starts from netlist text and
// prints the engine of a driver that it creates and ends itself.
class OperatingPointReportTest : public SchematicCircuitTest {
 protected:
  // The report of the circuit's operating point, as lines.
  std::vector<std::string> Report(int width = 80,
                                  std::vector<OperatingPointReportSetup::DigitalNode> digital = {}) {
    OperatingPointReportSetup setup;
    setup.lineWidth = width;
    setup.digitalNodes = std::move(digital);
    setup.format.digits = 2;
    // The setup holds a pointer to the names in the circuit's build state, not a copy, so the
    // build must outlive the writing of the report.
    setup.analogNodeNames = &CircuitBuild(circuit_).analogNodeNames;
    CIO out;
    EXPECT_EQ(out.OpenWrite(folder_.Path("op.TNO")), 0);
    WriteOperatingPointReport(out, state_, setup);
    EXPECT_EQ(out.Close(), 0);
    std::vector<std::string> lines;
    std::istringstream text(folder_.Read("op.TNO"));
    for (std::string line; std::getline(text, line);) {
      // The report's lines end in CR LF and getline takes off the LF alone, so the CR is removed
      // here to let tests compare whole lines.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // Matches at the start of a line only. The result for no match is lines.size(), which is no
  // valid index, so callers check it before they read a line at or after the position.
  static size_t Find(const std::vector<std::string>& lines, const std::string& prefix, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i) {
      if (lines[i].rfind(prefix, 0) == 0) return i;
    }
    return lines.size();
  }

  // Builds the text circuit, runs its operating point and returns the report's text.
  std::string TextCircuitReport(const std::string& text, const std::string& file) {
    circuit_.kind = kCircuitText;
    circuit_.textArea = text;
    AnalysisRunDriver driver(circuit_);
    driver.RunAnalysis(kKindTransient, false);
    EXPECT_EQ(driver.BuildError, 0) << LastMessageText();
    // The fatal ASSERT macros need a void function, so this helper records the failure with EXPECT
    // and returns by hand. The empty text then makes the caller's search for its family heading
    // fail too.
    if (driver.BuildError != 0) return std::string();
    inputs_.options = kLimitsOperatingPoint | kLimitsOperatingPointOnly;
    inputs_.limits[kTransientTimeRange] = "1m";
    EXPECT_EQ(driver.RunSetUpAnalysis(inputs_, results_), 0) << LastMessageText();
    OperatingPointReportSetup setup;
    setup.format.digits = 2;
    CIO out;
    EXPECT_EQ(out.OpenWrite(folder_.Path(file)), 0);
    WriteOperatingPointReport(out, *driver.Engine(), setup);
    EXPECT_EQ(out.Close(), 0);
    // The analysis ends only after the report is written, because the report reads the driver's
    // engine.
    driver.EndAnalysis(true);
    return folder_.Read(file);
  }

  TemporaryFolder folder_;
};

TEST_F(OperatingPointReportTest, TwelveDiodesFillThreeGroupsOfFiveAndTheSectionsOfAbsentKindsAreLeftOut) {
  circuit_.textArea = ".MODEL DX D(IS=1E-14)\n.MODEL RM RES(R=1)";
  V("V1", 1, 0, "5");
  R("R1", 1, 2, "1K");
  // R2 has a model and R1 has none, which gives the resistor family a model line with one name and
  // one placeholder.
  Part(2, "R2", {2, 0}, "10K", "RM");
  for (int i = 1; i <= 12; ++i) {
    const std::string name = "D" + std::to_string(i);
    D(name.c_str(), 2, 0, "DX");
  }
  ASSERT_EQ(Build(), 0) << LastMessageText();
  ASSERT_EQ(OperatingPoint(), 0) << LastMessageText();
  const std::vector<std::string> lines = Report();

  // Headings are centred in the line width with the half dropped: this one has 25 characters, and
  // (80 - 25) / 2 gives 27 blanks.
  EXPECT_EQ(lines[1], std::string(27, ' ') + "DC Operating Point Values");
  // If the heading were missing, Find would give lines.size() and the sum would be one more than
  // any result, so the check cannot pass by accident.
  EXPECT_EQ(Find(lines, "Node    "), Find(lines, std::string(26, ' ') + "DC Operating Point Voltages") + 1);
  // No inductors, no digital nodes: no sections for them.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Inductor") != std::string::npos; }), 0);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Digital") != std::string::npos; }), 0);

  // Names lines: the first device in w + 9 = 19 characters after a blank, the others in 13.
  const size_t diodes = Find(lines, std::string(37, ' ') + "Diodes");
  ASSERT_LT(diodes, lines.size());
  // The first cell ends at column 20 and each further one adds 14, so five devices take 20 + 4 *
  // 14 = 76 of the 80 characters and a sixth would need 90.
  EXPECT_EQ(lines[diodes + 1], std::string(" ") + std::string(17, ' ') + "D1" + std::string(12, ' ') + "D2" +
                                   std::string(12, ' ') + "D3" + std::string(12, ' ') + "D4" + std::string(12, ' ') + "D5");
  // Names are right-aligned, so the longer D11 has one blank less before it than D6: 18 + 2 and 17
  // + 3 both end at column 20.
  const size_t second = Find(lines, std::string(18, ' ') + "D6", diodes);
  const size_t third = Find(lines, std::string(17, ' ') + "D11", diodes);
  ASSERT_LT(second, lines.size());
  ASSERT_LT(third, lines.size());
  std::string models = "Model ";
  // The label takes up part of the first cell's blanks: 6 + 12 + 2 is again 20, which puts each DX
  // under its diode's name.
  for (int i = 0; i < 5; ++i) models += std::string(12, ' ') + "DX";
  EXPECT_EQ(lines[second + 1], models);
  // Searching from the third group skips the State rows of the first two. The diodes are forward
  // biased from node 2 to ground, hence ON.
  const size_t state_row = Find(lines, "State  ", third);
  ASSERT_LT(state_row, lines.size());
  EXPECT_NE(lines[state_row].find("ON"), std::string::npos);

  // The resistor's current is the voltage across it over its resistance.
  const size_t resistors = Find(lines, std::string(32, ' ') + "Resistor Devices");
  ASSERT_LT(resistors, lines.size());
  const size_t ir = Find(lines, "Ir     ", resistors);
  ASSERT_LT(ir, lines.size());
  // The part without a model shows N\A beside the one with a model.
  EXPECT_EQ(lines[resistors + 2].rfind("Model ", 0), 0u);
  EXPECT_NE(lines[resistors + 2].find("N\\A"), std::string::npos);
  // V with one argument reads a solved node voltage, while V with a name added the source above. A
  // drop of 4.3 V across the 1K would print as 4.30m; the blanks around the expected text keep it
  // from matching part of a longer number.
  const double current = (V(1) - V(2)) / 1000.0;
  char expected[32];
  std::snprintf(expected, sizeof expected, " %.2fm ", current * 1000.0);
  EXPECT_NE(lines[ir].find(expected), std::string::npos) << lines[ir];
}

TEST_F(OperatingPointReportTest, NodeCellsLineUpAsTheirPrintfFormatsWould) {
  // Nodes three to a line (80 / (11 + 12 + 3)), the last line short; digital states in cells of
  // the longest name and five characters for the state, four to a line (80 / (12 + 8)).
  V("V1", 1, 0, "5");
  // The chain totals 5K across 5 V, so 1 mA flows and nodes 1 to 4 lie at about 5, 4, 3 and 2 V.
  R("R1", 1, 2, "1K");
  R("R2", 2, 3, "1K");
  R("R3", 3, 4, "1K");
  R("R4", 4, 0, "2K");
  ASSERT_EQ(Build(), 0) << LastMessageText();
  ASSERT_EQ(OperatingPoint(), 0) << LastMessageText();
  const std::vector<std::string> names = CircuitBuild(circuit_).analogNodeNames;
  const std::vector<OperatingPointReportSetup::DigitalNode> digital = {
      {"CLK", '1'}, {"LONG_NAME_12", '0'}, {"Q", 'X'}, {"QB", 'Z'}, {"EN", '1'}};
  const std::vector<std::string> lines = Report(80, digital);

  auto printed = [](const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return std::string(text);
  };
  const size_t header = Find(lines, "Node    ");
  ASSERT_LT(header + 3, lines.size());
  int n = 8;
  // Node 0 is ground and is not listed, so the loop starts at 1. The name column is never narrower
  // than 8 characters.
  for (int node = 1; node <= 4; ++node) n = std::max(n, static_cast<int>(names[static_cast<size_t>(node)].size()));
  std::vector<std::string> cells;
  for (int node = 1; node <= 4; ++node) {
    char value[32];
    std::snprintf(value, sizeof value, "%.2f", state_.solution[static_cast<size_t>(node)]);
    // A cell is the name, a blank, the value in 11 characters and another blank. With the blank
    // that joins two cells this makes 11 + n + 3, the divisor used for the column count below.
    cells.push_back(printed("%-*.*s%c%*s ", n, n, names[static_cast<size_t>(node)].c_str(), ' ', 11, value));
  }
  const int columns = 80 / (11 + n + 3);
  // With n = 8 this is 80 / 22 = 3, and names of up to 12 characters still give 3. The comparisons
  // that follow rely on it, as they put three cells on the first line and one on the second.
  ASSERT_EQ(columns, 3);
  EXPECT_EQ(lines[header + 1], cells[0] + " " + cells[1] + " " + cells[2]);
  EXPECT_EQ(lines[header + 2], cells[3]);
  EXPECT_EQ(lines[header + 3], "");

  const size_t states = Find(lines, std::string(23, ' ') + "DC Operating Point Digital States");
  ASSERT_LT(states + 4, lines.size());
  std::string first;
  for (size_t j = 0; j < 4; ++j) {
    if (j != 0) first += ' ';
    const char state[2] = {digital[j].state, 0};
    first += printed("%-*.*s%c%-*.*s", 12, 12, digital[j].name.c_str(), ' ', 5, 5, state);
  }
  EXPECT_EQ(lines[states + 2], first);
  EXPECT_EQ(lines[states + 3], printed("%-*.*s%c%-*.*s", 12, 12, "EN", ' ', 5, 5, "1"));
}

}  // namespace

namespace {

// A text circuit's MOSFET shows in its own family, its bias voltages read from the nodes.
TEST_F(OperatingPointReportTest, AMosfetShowsItsBiasAndCurrentInItsFamily) {
  // The 100 uA leave the drain at 5 - 10K * 100u = 4 V. That is above VGS - VTO = 1 V, so the
  // transistor is saturated and the square law used below applies.
  const std::string report = TextCircuitReport(
      "Common source\nVDD 1 0 5\nVIN 2 0 2\nRD 1 3 10K\nM1 3 2 0 0 NM L=1U W=10U\n"
      ".MODEL NM NMOS(LEVEL=1 VTO=1 KP=20U)\n.END\n",
      "mos.TNO");
  const size_t family = report.find("MOSFET Devices");
  ASSERT_NE(family, std::string::npos) << report;
  EXPECT_NE(report.find("M1", family), std::string::npos);
  EXPECT_NE(report.find("Model" + std::string(13, ' ') + "NM", family), std::string::npos) << report;
  const size_t vgs = report.find("VGS", family);
  ASSERT_NE(vgs, std::string::npos);
  EXPECT_NE(report.find("2.00", vgs), std::string::npos);
  EXPECT_NE(report.find("CGSOVL", family), std::string::npos);
  // 100 uA through the 10k load: KP/2 * W/L * (VGS - VTO)^2.
  const size_t id = report.find("ID", family);
  ASSERT_NE(id, std::string::npos);
  EXPECT_NE(report.find("100.00u", id), std::string::npos) << report.substr(id, 80);
}

TEST_F(OperatingPointReportTest, PolynomialSourcesShowTheirPowerAndOutputCurrent) {
  // 4 mA from G1 into the 1K load (2 V squared, in mA); E1 drives 8 V into 2K: 4 mA out of it.
  const std::string report = TextCircuitReport(
      "Poly\nV1 1 0 2\nR1 1 0 1K\nG1 0 2 POLY(1) 1 0 0 0 1M\nR2 2 0 1K\n"
      "E1 3 0 POLY(1) 1 0 0 4\nR3 3 0 2K\n.END\n",
      "poly.TNO");
  const size_t family = report.find("SPICE Poly Devices");
  ASSERT_NE(family, std::string::npos) << report;
  EXPECT_NE(report.find("G1", family), std::string::npos);
  EXPECT_NE(report.find("E1", family), std::string::npos);
  const size_t power = report.find("PG", family);
  ASSERT_NE(power, std::string::npos);
  // G1 gives 4 mA at 4 V: 16 mW; E1 gives 4 mA at 8 V: 32 mW.
  const std::string power_line = report.substr(power, report.find('\n', power) - power);
  EXPECT_NE(power_line.find("16.00m"), std::string::npos) << power_line;
  EXPECT_NE(power_line.find("32.00m"), std::string::npos) << power_line;
  const size_t current = report.find("ISource", family);
  ASSERT_NE(current, std::string::npos);
  const std::string current_line = report.substr(current, report.find('\n', current) - current);
  EXPECT_NE(current_line.find("4.00m"), std::string::npos) << current_line;
}

}  // namespace

namespace {

// Opamps have a family of their own with the model line and the condition only.
TEST_F(OperatingPointReportTest, OpampsShowTheirModelAndCondition) {
  circuit_.textArea = ".MODEL OA OPA (LEVEL=1)\n.MODEL OB OPA (LEVEL=2)";
  V("VCC", 5, 0, "15");
  V("VEE", 4, 0, "-15");
  V("VIN", 1, 0, "0.1");
  R("RG", 2, 0, "1K");
  R("RF", 2, 3, "1K");
  // RG and RF feed the output at node 3 back to node 2 with a gain of 2, so 0.1 V in gives about
  // 0.2 V out, far from the 15 V supplies. U2 is wired the same way, so both opamps stay linear.
  Part(19, "U1", {1, 2, 4, 3, 5}, nullptr, "OA");
  R("RL", 6, 0, "1K");
  Part(19, "U2", {1, 6, 4, 7, 5}, nullptr, "OB");
  R("RF2", 7, 6, "1K");
  ASSERT_EQ(Build(), 0) << LastMessageText();
  ASSERT_EQ(OperatingPoint(), 0) << LastMessageText();
  const std::vector<std::string> lines = Report();
  const size_t family = Find(lines, std::string(33, ' ') + "Opamp Devices");
  ASSERT_LT(family, lines.size());
  EXPECT_EQ(lines[family + 1], std::string(" ") + std::string(17, ' ') + "U1" + std::string(12, ' ') + "U2");
  EXPECT_EQ(lines[family + 2], "Model " + std::string(12, ' ') + "OA" + std::string(12, ' ') + "OB");
  // No rows and no blank line before the condition.
  EXPECT_EQ(lines[family + 3], "Condition:");
  EXPECT_EQ(lines[family + 4].rfind("State  ", 0), 0u);
  // The row's label has no capital L, so two of them mean that both devices read LIN.
  EXPECT_EQ(std::count(lines[family + 4].begin(), lines[family + 4].end(), 'L'), 2);
  EXPECT_NE(lines[family + 4].find("LIN"), std::string::npos) << lines[family + 4];
}

}  // namespace

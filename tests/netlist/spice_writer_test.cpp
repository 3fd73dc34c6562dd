// The SPICE netlist writer: text circuits written in each dialect, checked line by line, and the
// statement writers' edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "engine/analysis_limits.h"
#include "engine/simulation_options.h"
#include "expr/expr_engine_values.h"
#include "netlist/spice_analysis_statements.h"
#include "netlist/spice_export_settings.h"
#include "netlist/spice_writer.h"
#include "plots/spice_export_analyses.h"
#include "plots/waveform_rows.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

namespace fs = std::filesystem;

class SpiceWriterTest : public SchematicCircuitTest {
 protected:
  void SetUp() override {
    SchematicCircuitTest::SetUp();
    circuit_.kind = kCircuitText;
    path_ = fs::temp_directory_path() / ("quanterel_spice_" + std::to_string(::getpid()) + ".ckt");
  }
  void TearDown() override {
    fs::remove(path_);
    SchematicCircuitTest::TearDown();
  }
  // The lines of the netlist written for the text (line ends without CR).
  std::vector<std::string> Write(const std::string& text, int dialect, int analyses = kSpiceAnalysisTransient) {
    SpiceExportSettings.SpiceDialect = dialect;
    circuit_.items.FreeAll();
    circuit_.textArea = text;
    result_ = ExportTextCircuitToSpice(circuit_, analyses, path_.string(), "test.ckt");
    std::ifstream in(path_, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }
  fs::path path_;
  int result_ = -1;
};

TEST_F(SpiceWriterTest, DialectsWriteTheirOwnForms) {
  struct Case {
    int dialect;
    const char* text;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  };
  const Case cases[] = {
      // Node names in PSpice and SPICE3, numbers in SPICE 2G, which also upper-cases and drops
      // .LIB and .PROBE.
      {kSpiceDialectPSpice, "t\nV1 IN 0 DC 5\nR1 IN OUT 1k\nR2 OUT 0 1k\n.END\n",
       {"R1 IN OUT 1K", "V1 IN 0 DC 5", ".PROBE", ".END"}, {}},
      {kSpiceDialect2G, "t\nV1 IN 0 DC 5\nR1 IN OUT 1k\nR2 OUT 0 1k\n.END\n", {"R1 1 2 1K", "V1 1 0 DC 5"}, {".PROBE"}},
      // A model named with a leading digit gets "_" in SPICE 2G, at the part and the .MODEL.
      {kSpiceDialect2G, "t\nV1 1 0 DC 1\nD1 1 0 1N4148\n.MODEL 1N4148 D(IS=1E-14 ISR=1N)\n.END\n",
       {"D1 1 0 _1N4148", ".MODEL _1N4148 D IS=1E-14"}, {"ISR"}},
      // PSpice keeps ISR; so does SPICE3.
      {kSpiceDialectPSpice, "t\nV1 1 0 DC 1\nD1 1 0 DX\n.MODEL DX D(IS=1E-14 ISR=1N)\n.END\n",
       {".MODEL DX D (IS=1E-14 ISR=1N)"}, {}},
      {kSpiceDialect3, "t\nV1 1 0 DC 1\nD1 1 0 DX\n.MODEL DX D(IS=1E-14 ISR=1N)\n.END\n", {".MODEL DX D (IS=1E-14 ISR=1N)"}, {}},
      // An expression value is braced; a plain number stays.
      {kSpiceDialectPSpice, "t\n.PARAM RVAL=2K\nV1 1 0 DC 1\nR1 1 0 {RVAL*2}\nR2 1 0 10\n.END\n",
       {".PARAM RVAL=2K", "R1 1 0 { RVAL*2 }", "R2 1 0 10"}, {}},
      // A diode's area alone in PSpice; its whole value in SPICE 2G.
      {kSpiceDialectPSpice, "t\nV1 1 0 DC 1\nD1 1 0 DX 2 OFF\n.MODEL DX D\n.END\n", {"D1 1 0 DX 2"}, {}},
      {kSpiceDialect2G, "t\nV1 1 0 DC 1\nD1 1 0 DX 2 OFF\n.MODEL DX D\n.END\n", {"D1 1 0 DX 2 OFF"}, {}},
      // SPICE 2G takes a MOSFET's L and W out of its model onto its line.
      {kSpiceDialect2G, "t\nV1 1 0 DC 1\nM1 1 1 0 0 NM\n.MODEL NM NMOS(VTO=1 L=2U W=10U)\n.END\n",
       {"M1 1 1 0 0 NM L=2U W=10U", ".MODEL NM NMOS VTO=1"}, {}},
      {kSpiceDialectPSpice, "t\nV1 1 0 DC 1\nM1 1 1 0 0 NM L=1U W=3U\n.MODEL NM NMOS(VTO=1)\n.END\n",
       {"M1 1 1 0 0 NM L=1U W=3U"}, {}},
  };
  for (const Case& c : cases) {
    const auto lines = Write(c.text, c.dialect);
    EXPECT_EQ(result_, 0) << c.text << LastMessageText();
    for (const char* line : c.present) EXPECT_TRUE(Has(lines, line)) << line << "\n" << Joined(lines);
    for (const char* text : c.absent) {
      EXPECT_EQ(Joined(lines).find(text), std::string::npos) << text << "\n" << Joined(lines);
    }
  }
}

// The WIDTH the circuit's .OPTIONS give is the width the written lines are broken at; without it
// a line breaks at 80 columns.
TEST_F(SpiceWriterTest, TheCircuitsWidthOptionBreaksTheWrittenLines) {
  const std::string value = "{1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16}";
  const auto resistor_lines = [](const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("R1 "); });
    for (auto line = first; line != lines.end() && (line == first || line->starts_with("+")); ++line) found.push_back(*line);
    return found;
  };
  const auto narrow = resistor_lines(
      Write("t\n.OPTIONS WIDTH=30\nV1 1 0 DC 1\nR1 1 0 " + value + "\n.END\n", kSpiceDialectPSpice));
  ASSERT_GT(narrow.size(), 1u) << Joined(narrow);
  for (const std::string& line : narrow) EXPECT_LT(line.size(), 30u) << line;
  const auto wide = resistor_lines(Write("t\nV1 1 0 DC 1\nR1 1 0 " + value + "\n.END\n", kSpiceDialectPSpice));
  EXPECT_EQ(wide.size(), 1u) << Joined(wide);
}

// The libraries the circuit lists are written as .LIB lines; the circuit's own file, which the
// build registers too, is not.
TEST_F(SpiceWriterTest, TheCircuitsOwnFileIsNoLibraryOfItsNetlist) {
  circuit_.filePath = (fs::temp_directory_path() / "amp.test.ckt").string();
  const auto lines = Write("t\n.LIB \"parts.lib\"\nV1 1 0 DC 1\nR1 1 0 1K\n.END\n", kSpiceDialectPSpice);
  EXPECT_EQ(result_, 0) << LastMessageText();
  std::vector<std::string> libraries;
  for (const std::string& line : lines) {
    if (line.rfind(".LIB", 0) == 0) libraries.push_back(line);
  }
  ASSERT_EQ(libraries.size(), 1u) << Joined(lines);
  EXPECT_NE(libraries[0].find("PARTS.LIB"), std::string::npos) << libraries[0];
}

TEST_F(SpiceWriterTest, TheNetlistHasItsSectionsInOrder) {
  run_.options.WIDTH = 80;
  const auto lines = Write("t\nV1 IN 0 DC 1 SIN(0 1 1K)\nR10 IN OUT 1K\nR2 OUT 0 1K\nC1 OUT 0 1U\n.TRAN 20U 1M\n"
                           ".PRINT TRAN V(OUT)\n.END\n",
                           kSpiceDialectPSpice);
  ASSERT_EQ(result_, 0) << LastMessageText();
  ASSERT_GT(lines.size(), 8u);
  EXPECT_EQ(lines[0], "TEST.CKT Transient Analysis");
  // Element lines in natural order, then the models, the options, the analysis, the probe, the
  // parts count and the end.
  const auto at = [&](const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(prefix, 0) == 0) return static_cast<long>(i);
    }
    return -1L;
  };
  EXPECT_LT(at("C1 "), at("R2 "));
  EXPECT_LT(at("R2 "), at("R10 "));
  EXPECT_LT(at("R10 "), at(".OPTIONS ACCT LIST OPTS"));
  EXPECT_LT(at(".OPTIONS"), at(".TEMP 27"));
  EXPECT_LT(at(".TEMP"), at(".TRAN 2e-05 0.001 0"));
  EXPECT_LT(at(".TRAN"), at(".PRINT TRAN V([OUT])"));
  EXPECT_LT(at(".PRINT"), at(".PROBE"));
  EXPECT_LT(at(".PROBE"), at("***  Parts Count"));
  EXPECT_TRUE(Has(lines, "** Resistor         2"));
  EXPECT_TRUE(Has(lines, "V1 IN 0 DC 1 SIN (0 1 1K)"));
  EXPECT_EQ(lines.back(), ".END");
  for (const std::string& line : lines) EXPECT_LT(line.size(), 80u) << line;
}

TEST_F(SpiceWriterTest, EachTickedAnalysisGetsItsOwnOutputRowsAndTheThreadsRunStaysAsItWas) {
  // An analysis of another kind is open in the run this thread works in.
  run_.expr.values.runningAnalysisKind = kKindDc;
  const auto lines = Write("t\nV1 IN 0 DC 1 AC 1\nR1 IN OUT 1K\nC1 OUT 0 1U\n.TRAN 20U 1M\n.AC DEC 10 1 1MEG\n"
                           ".PRINT TRAN V(OUT)\n.PRINT AC V(OUT)\n.END\n",
                           kSpiceDialectPSpice, kSpiceAnalysisTransient | kSpiceAnalysisAc);
  const int running = run_.expr.values.runningAnalysisKind;
  run_.expr.values.runningAnalysisKind = -1;
  ASSERT_EQ(result_, 0) << LastMessageText();
  EXPECT_TRUE(Has(lines, ".PRINT TRAN V([OUT])")) << Joined(lines);
  EXPECT_NE(Joined(lines).find(".PRINT AC "), std::string::npos) << Joined(lines);
  EXPECT_EQ(running, kKindDc);
}

TEST_F(SpiceWriterTest, NoAnalysisTickedWritesMultipleAnalysisAndNoStatements) {
  const auto lines = Write("t\nV1 1 0 DC 1\nR1 1 0 1K\n.TRAN 1U 1M\n.END\n", kSpiceDialectPSpice, 0);
  ASSERT_EQ(result_, 0);
  EXPECT_EQ(lines[0], "TEST.CKT Multiple Analysis");
  EXPECT_EQ(Joined(lines).find(".TRAN"), std::string::npos);
  EXPECT_NE(Joined(lines).find(".OPTIONS"), std::string::npos);
}

TEST_F(SpiceWriterTest, ControlledSourcesGetTheirSensingSourceOrLoad) {
  const auto lines = Write("t\nV1 1 0 DC 1\nR1 1 2 1K\nVS 2 0 DC 0\nF1 0 3 VS 2\nR3 3 0 1K\n"
                           "E1 4 0 1 0 2\nR4 4 0 1K\n.END\n",
                           kSpiceDialectPSpice);
  ASSERT_EQ(result_, 0) << LastMessageText();
  EXPECT_TRUE(Has(lines, "F1 0 3 VS 2")) << Joined(lines);
  EXPECT_TRUE(Has(lines, "E1 4 0 1 0 2")) << Joined(lines);
}

// Opamps of a schematic become one generated subcircuit per model; the netlist solves as the
// schematic does, in Quanterel's reading and in ngspice.
TEST_F(SpiceWriterTest, OpampsShareOneMacroPerModelAndSolveAsTheSchematic) {
  circuit_.kind = kCircuitSchematic;
  V("VCC", 5, 0, "DC 15");
  V("VEE", 4, 0, "DC -15");
  V("VIN", 1, 0, "DC 0.01");
  Part(19, "U1", {1, 2, 4, 3, 5}, nullptr, "OA");  // non-inverting, gain 11
  R("RF", 3, 2, "10K");
  R("RG", 2, 0, "1K");
  Part(19, "U2", {3, 6, 4, 6, 5}, nullptr, "OA");  // follower
  R("RL", 6, 0, "10K");
  circuit_.textArea = ".MODEL OA OPA (LEVEL=1)\n";
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  run_.options.RELTOL = 1e-9;
  run_.options.VNTOL = 1e-12;
  run_.options.ABSTOL = 1e-18;
  ASSERT_EQ(OperatingPoint(), kOk);
  const double out = V(6);
  const int outNode = Node(6);
  ClearAllDeviceLists(run_.deviceLists);

  SpiceExportSettings.SpiceDialect = kSpiceDialect3;
  AnalysisSetups setups;
  ASSERT_EQ(ExportSchematicToSpice(circuit_, setups, 0, path_.string(), "amp.cir"), 0) << LastMessageText();
  std::ifstream in(path_, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  EXPECT_EQ(std::count(lines.begin(), lines.end(), ".SUBCKT OA 1 2 3 4 5"), 1) << Joined(lines);
  EXPECT_TRUE(Has(lines, "ROUT 4 0 200")) << Joined(lines);
  EXPECT_TRUE(Has(lines, "GOUT 0 4 1 2 1000")) << Joined(lines);  // A/R: 200000 over 200 ohms
  const auto element = [&](const char* prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(element("XU1 ") && element("XU2 ")) << Joined(lines);

  if (!NgspiceAvailable()) {
    if (NgspiceRequired()) FAIL() << "ngspice is needed as a reference";
    return;
  }
  std::string body;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].rfind(".OPTIONS", 0) == 0 || lines[i].rfind("+", 0) == 0 || lines[i].rfind(".END", 0) == 0 ||
        lines[i].rfind(".LIB", 0) == 0 || lines[i].rfind(".PROBE", 0) == 0) {
      if (lines[i].rfind(".ENDS", 0) != 0) continue;
    }
    body += lines[i] + "\n";
  }
  const std::string name = "v(" + std::to_string(outNode) + ")";
  const auto reference = NgspiceOperatingPoint(body, {name}, 27.0);
  ASSERT_TRUE(reference.has_value()) << body;
  EXPECT_NEAR(reference->at(name), out, 1e-6 * std::fabs(out));
  EXPECT_NEAR(out, 0.11, 1e-3);
}

TEST(SpiceAnalysisStatements, TransientAcTemperatureAndNeedsBraces) {
  SpiceAnalysisSettings tran;
  tran.limits[kTransientTimeRange] = "1u";
  tran.limits[kTransientPoints] = "51";
  EXPECT_EQ(WriteTranStatement(tran), ".TRAN 2e-08 1e-06 0 UIC");
  tran.options = kLimitsOperatingPoint;
  tran.limits[kTransientMaxStep] = "5n";
  EXPECT_EQ(WriteTranStatement(tran), ".TRAN 2e-08 1e-06 0 5e-09 ");

  SpiceAnalysisSettings ac;
  ac.limits[kAcFrequencyRange] = "1e8,1e6";
  ac.limits[kAcPoints] = "51";
  EXPECT_EQ(WriteAcStatement(ac), ".AC DEC 25 1e+06 1e+08");
  ac.options = 0x1000;
  EXPECT_EQ(WriteAcStatement(ac), ".AC LIN 50 1e+06 1e+08");

  // Points per decade: one point less than the count over the decades, truncated.
  struct AcCase {
    const char* range;
    const char* points;
    int options;
    const char* statement;
  };
  const AcCase ac_cases[] = {
      {"1e4,1e3", "21", 0, ".AC DEC 20 1000 10000"},     // one decade: the count less one
      {"1MEG,1", "61", 0, ".AC DEC 10 1 1e+06"},         // six decades
      {"1e5,1e3", "100", 0, ".AC DEC 49 1000 100000"},   // 49.5 truncated, not rounded
      {"1e5,1e3", "0", 0, ".AC DEC 25 1000 100000"},     // no count: 51 points
      {"1e5,0", "51", 0, ".AC DEC 11 0 100000"},         // from 0 Hz: 11 a decade
      {"2K,1K", "101", 0x1000, ".AC LIN 100 1000 2000"},  // linear: the count less one
      {"2K,0", "101", 0x1000, ".AC LIN 11 0 2000"},
  };
  for (const AcCase& c : ac_cases) {
    SpiceAnalysisSettings sweep;
    sweep.limits[kAcFrequencyRange] = c.range;
    sweep.limits[kAcPoints] = c.points;
    sweep.options = c.options;
    EXPECT_EQ(WriteAcStatement(sweep), c.statement) << c.range << " " << c.points;
  }

  EXPECT_EQ(FormatTempStatement(false, "100,0,25"), ".TEMP 0 25 50 75 100");
  EXPECT_EQ(FormatTempStatement(false, "0,100,-25"), ".TEMP 0 25 50 75 100");
  EXPECT_EQ(FormatTempStatement(false, "50"), ".TEMP 50");
  EXPECT_EQ(FormatTempStatement(true, "0, 27,  85"), ".TEMP 0 27 85");

  EXPECT_FALSE(NeedsBraces("10k"));
  EXPECT_FALSE(NeedsBraces("1E-14"));
  EXPECT_FALSE(NeedsBraces("{X}"));
  EXPECT_TRUE(NeedsBraces("RVAL*2"));
  EXPECT_TRUE(NeedsBraces("RVAL"));
}

}  // namespace

// Text circuits whose netlists once failed to read back the same: digit node names taken for
// node numbers, the "=" of TABLE, FREQ and LAPLACE sources written twice, a VALUE's braces
// doubled, digital pins written with the name of the analog node of the same number, and an
// interface line that lost its model.
TEST_F(SpiceWriterTest, WrittenLinesReadBackAsTheCircuit) {
  struct Case {
    int dialect;
    const char* text;
    std::vector<const char*> present;
  };
  const Case cases[] = {
      {kSpiceDialectPSpice, "t\nE1 2 0 VALUE = {V(1)*2}\nV1 1 0 1\nR1 2 0 1K\n.END\n", {"E1 2 0 VALUE = {V(1)*2}"}},
      {kSpiceDialect3, "t\nE1 2 0 VALUE = {V(1)*2}\nV1 1 0 1\nR1 2 0 1K\n.END\n", {"BE1 2 0 V = V(1)*2"}},
      // Numbered: node "2" is the first node met, so it is 1 at the part and in .PRINT alike.
      {kSpiceDialect2G, "t\nR2 2 0 1K\nV1 5 0 1\nR1 5 2 1K\n.PRINT TRAN V(2)\n.END\n",
       {"R2 1 0 1K", "R1 2 1 1K", ".PRINT TRAN V(1)"}},
      {kSpiceDialectPSpice, "t\nV1 1 0 1\nE1 2 0 TABLE {V(1)} = (0,0) (1,2)\nR1 2 0 1K\n.END\n",
       {"E1 2 0 TABLE {V(1,0)} = (0,0) (1,2)"}},
      {kSpiceDialectPSpice, "t\nV1 1 0 1\nE1 2 0 LAPLACE {V(1)} = {1/(1+s)}\nR1 2 0 1K\n.END\n",
       {"E1 2 0 LAPLACE {V(1,0)} = {1/(1+S)}"}},
      {kSpiceDialect3, "t\nV1 1 0 1\nE1 2 0 FREQ {V(1)} = (0,0,0) (1k,-3,-45)\nR1 2 0 1K\n.END\n",
       {"E1 2 0 FREQ {V(1,0)} = (0,0,0) (1K,-3,-45)"}},
      {kSpiceDialectPSpice,
       "t\nV1 A 0 1\nR1 A 0 1K\nU1 STIM(1,1) $G_DPWR $G_DGND D IO_STM\n+ 0 0\n+ 1u 1\n"
       "U2 BUF $G_DPWR $G_DGND D E IO_STD\n.END\n",
       {"U1 STIM(1,1) $G_DPWR $G_DGND  D", "U2 BUF $G_DPWR $G_DGND  D E"}},
      {kSpiceDialectPSpice,
       "t\nV1 A 0 1\nR1 A 0 1K\nOX A 0 DM DGTLNET=D IO_DEFAULT\n.MODEL DM DOUTPUT()\n"
       "U1 STIM(1,1) $G_DPWR $G_DGND D IO_STM\n+ 0 0\n.END\n",
       {"OX A 0 DM DGTLNET=D IO_DEFAULT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto lines = Write(c.text, c.dialect);
    ASSERT_EQ(result_, 0) << LastMessageText();
    for (const char* line : c.present) EXPECT_TRUE(Has(lines, line)) << line << "\n" << Joined(lines);
    EXPECT_EQ(Joined(lines).find("= ="), std::string::npos) << Joined(lines);
    EXPECT_EQ(Joined(lines).find("{="), std::string::npos) << Joined(lines);
    EXPECT_EQ(Joined(lines).find("{{"), std::string::npos) << Joined(lines);
  }
}

// A write that fails part way (a model the circuit does not have) keeps the earlier netlist.
TEST_F(SpiceWriterTest, AFailedWriteKeepsTheEarlierNetlist) {
  const auto first = Write("t\nV1 1 0 1\nR1 1 0 1K\n.END\n", kSpiceDialect2G);
  ASSERT_EQ(result_, 0);
  const auto failed = Write("t\nV1 1 0 1\nM1 1 1 0 0 NOSUCH\n.END\n", kSpiceDialect2G);
  EXPECT_NE(result_, 0);
  EXPECT_NE(LastMessageText().find("NOSUCH"), std::string::npos) << LastMessageText();
  EXPECT_EQ(failed, first);
}

// Batch runs of circuits whose definitions live in a model library the circuit lists: a text
// circuit takes its .PARAM values, a .FUNC and a .SUBCKT from the library; a schematic's macro
// part names a .MACRO of the library, which names the macro file and its values. Each run prints
// the values of its flat twin.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/batch_circuit_host.h"
#include "app/batch_run.h"
#include "circuit/component_libraries.h"
#include "circuit/shape_library.h"
#include "circuitfiles/circuit_document.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "core/scoped_override.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "plots/analysis_setups_target.h"
#include "platform/system/locations.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace {

class LibraryDefinitionsBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    InitDeviceLists(ThreadRun().deviceLists);
    SetProgramDataDirectory(QNTR_DATA_DIR);
    LoadDefaultShapes();
    ASSERT_EQ(LoadComponentLibraries(), 0);
  }
  void TearDown() override {
    ResetProgramState();
    SetProgramDataDirectory("");
  }

  // The values of the V(OUT) table that a batch transient of the file prints (in volts); the
  // messages of the run fail the test.
  std::vector<double> BatchTableOfOut(const std::string& path) {
    RecordingMessageSink sink(nullptr, true);
    const ScopedOverride route(ProgramMessageRoutes().sink, static_cast<MessageSink*>(&sink));
    HeadlessBatchHost host;
    EXPECT_TRUE(host.OpenCircuit(path));
    // A schematic's output row is set here; a text circuit's .PRINT sets its own.
    if (std::filesystem::path(path).extension() == ".cir") {
      if (host.ActiveDocument() == nullptr) return {};
      AnalysisSetupsTarget rows(host.ActiveDocument()->analyses);
      EXPECT_EQ(rows.SetOutputRow(kKindTransient, 0, "V(OUT)", 'A', kWaveformOutput), 0);
      rows.MergeRows(kKindTransient);
    }
    BatchAnalysisFigures figures;
    host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
    host.CloseCircuit();
    for (const auto& message : sink.Messages()) ADD_FAILURE() << message.text;
    std::filesystem::path output = path;
    output.replace_extension(".TNO");
    std::istringstream in(folder_.Read(output.filename().string()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    std::vector<double> values;
    size_t at = 0;
    while (at < lines.size() && lines[at].find("V(OUT)") == std::string::npos) ++at;
    if (at + 1 >= lines.size()) {
      ADD_FAILURE() << "no V(OUT) table in " << output;
      return values;
    }
    const double scale = lines[at + 1].find("(mV)") != std::string::npos ? 1e-3 : 1.0;
    for (size_t k = at + 2; k < lines.size(); ++k) {
      std::istringstream row(lines[k]);
      double t = 0.0;
      double v = 0.0;
      if (!(row >> t >> v)) break;
      values.push_back(v * scale);
    }
    return values;
  }

  TemporaryFolder folder_;
  ScopedEnvironment cache_{"QUANTEREL_CACHE_DIR", folder_.Path("cache")};
};

void ExpectAllNear(const std::vector<double>& values, double expected) {
  ASSERT_FALSE(values.empty());
  // The table prints four digits.
  for (const double v : values) EXPECT_NEAR(v, expected, 1e-3);
}

TEST_F(LibraryDefinitionsBatchTest, ATextCircuitTakesParametersFunctionsAndSubcircuitsFromItsLibrary) {
  folder_.Write("defs.lib",
                "* definitions of the divider\n.PARAM RTOP=1K RHALF=1.5K\n.FUNC TWICE(X) 2*X\n"
                ".SUBCKT DIV A B PARAMS: R=5K\nR1 A B {R}\n.ENDS\n");
  const std::string circuit = folder_.Write("library.ckt",
                                            "Library divider\n.LIB \"defs.lib\"\nV1 IN 0 DC 10\n"
                                            "X1 IN OUT DIV PARAMS: R={RTOP}\nRL OUT 0 {TWICE(RHALF)}\n"
                                            ".TRAN 0.1M 1M\n.PRINT TRAN V(OUT)\n.END\n");
  const std::string flat = folder_.Write("flat.ckt",
                                         "Flat divider\nV1 IN 0 DC 10\nR1 IN OUT 1K\nRL OUT 0 3K\n"
                                         ".TRAN 0.1M 1M\n.PRINT TRAN V(OUT)\n.END\n");
  const std::vector<double> flat_values = BatchTableOfOut(flat);
  ExpectAllNear(flat_values, 7.5);
  const std::vector<double> values = BatchTableOfOut(circuit);
  EXPECT_EQ(values, flat_values);
}

// The schematic: V1 on IN, a macro part X1 from IN to OUT, a light load on OUT.
std::string SchematicWithMacro(const std::string& call, const std::string& text_area) {
  std::string file =
      "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n"
      "\n[Comp]\nName=V\nGrid=10,10\n\n[Attr]\nONV=8,0,PART,V1\nStyle=8192\n\n[Attr]\nONV=8,12,VALUE,DC 10\n"
      "Style=8192\n"
      "\n[Comp]\nName=Ground\nGrid=10,14\n"
      "\n[Comp]\nName=Macro\nGrid=10,10\n\n[Attr]\nONV=0,-12,PART,X1\nStyle=8192\n\n[Attr]\nONV=0,12,VALUE," +
      call +
      "\nStyle=8192\n"
      "\n[Comp]\nName=Resistor\nGrid=14,10\n\n[Attr]\nONV=0,-12,PART,RL\nStyle=8192\n\n[Attr]\nONV=0,12,VALUE,1G\n"
      "Style=8192\n"
      "\n[Comp]\nName=Ground\nGrid=18,10\n"
      "\n[Grid Text]\nText=IN\nGrid=10,10\n\n[Grid Text]\nText=OUT\nGrid=14,10\n"
      "\n[Limits]\nAnalysis=Transient\nTRange=1M\nTStep=10U\nNPts=11\nOPT=64\n";
  if (!text_area.empty()) {
    file += "\n[Text Area]\nFont=Height=-15,FStyle=0,Color=0,Name=Courier New\nComment Color=2\nBackground Color=15\n"
            "Len=" +
            std::to_string(text_area.size()) + "\n" + text_area;
  }
  return file;
}

// A divider macro: IN -[RTOP]- OUT -[1K]- ground, RTOP its one parameter.
constexpr const char* kDividerMacro =
    "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n"
    "\n[Comp]\nName=Resistor\nGrid=10,10\n\n[Attr]\nONV=0,-12,PART,R1\nStyle=8192\n\n[Attr]\nONV=0,12,VALUE,RTOP\n"
    "Style=8192\n"
    "\n[Comp]\nName=Resistor\nGrid=14,10\n\n[Attr]\nONV=0,-12,PART,R2\nStyle=8192\n\n[Attr]\nONV=0,12,VALUE,1K\n"
    "Style=8192\n"
    "\n[Comp]\nName=Ground\nGrid=18,10\n"
    "\n[Grid Text]\nText=IN\nGrid=10,10\n\n[Grid Text]\nText=OUT\nGrid=14,10\n"
    "\n[Grid Text]\nText=.PARAMETERS(RTOP=1K)\nGrid=30,30\n";

TEST_F(LibraryDefinitionsBatchTest, ASchematicsMacroPartTakesItsFileAndValuesFromALibraryMacroStatement) {
  folder_.Write("parts/LOWER.MAC", kDividerMacro);
  folder_.Write("parts/macros.lib", "* macros\n.MACRO THIRD LOWER.MAC(2K)\n");
  const std::string circuit =
      folder_.Write("library.cir", SchematicWithMacro("THIRD", ".LIB \"" + folder_.Path("parts/macros.lib") + "\"\n"));
  // The same macro named with its values in the part.
  const std::string twin = folder_.Write("twin.cir", SchematicWithMacro(folder_.Path("parts/LOWER.MAC") + "(2K)", ""));
  const std::vector<double> twin_values = BatchTableOfOut(twin);
  ExpectAllNear(twin_values, 10.0 / 3.0);
  EXPECT_EQ(BatchTableOfOut(circuit), twin_values);
}

}  // namespace

// Make Macro on circuits: the boxed selection becomes a macro whose pins are where the circuit
// crosses the box, one part of the new library component takes its place, and the circuit with
// the macro runs as the flat one did.
#include "editors/components/make_macro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "circuit/node_numbering.h"
#include "circuit/shape_library.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/last_error.h"
#include "core/program_state.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/recording_run_results.h"
#include "engine/run_inputs.h"
#include "engine/run_status.h"
#include "engine/simulation_options.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/netlist_build.h"
#include "engine/run_context.h"
#include "netlist/netlist_build_state.h"
#include "netlist/one_off_build.h"
#include "netlist/simulation_arrays.h"
#include "platform/system/locations.h"
#include "tests/circuit/schematic_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

// The headless checks and the pins of a box drawn by hand.
class MakeMacroTest : public SchematicFixture {
 protected:
  void SetUp() override {
    SchematicFixture::SetUp();
    ResetProgramState();
    // A library to add the macro's component to.
    ComponentLibraries().push_back(std::make_unique<ComponentLibrary>());
  }
  void TearDown() override {
    ResetProgramState();
    SchematicFixture::TearDown();
  }
  void SelectAll() {
    for (SchematicItem* item = circuit_.items.head; item != nullptr; item = item->next) item->selection |= kSelectedBit;
  }
  Circuit macro_;
};

TEST_F(MakeMacroTest, FileNamesMustBeMacroOrCircuitFilesOtherThanTheSource) {
  struct Case {
    const char* name;
    int expected;
  };
  for (const Case& c : {Case{"/m/amp.txt", 12516}, Case{"/m/AMP.CIR", 17231}, Case{"/m/amp.mac", 0},
                        Case{"/m/amp2.cir", 0}}) {
    std::string path = c.name;
    EXPECT_EQ(CheckMacroFileName(path, "/m/amp.cir"), c.expected) << c.name;
  }
  std::string bare = "/m/filter";
  EXPECT_EQ(CheckMacroFileName(bare, "/m/amp.cir"), 0);
  EXPECT_EQ(bare, "/m/filter.MAC");
}

// A resistor whose wires leave through the left and right edges: the macro gets the resistor and
// the inside halves of the wires, its pins Pin1 and Pin2 sit where the wires cross, and one part
// X1 of the new component takes their place.
TEST_F(MakeMacroTest, WiresCrossingTheBoxBecomePins) {
  Place(Resistor(), 10, 10, "R1");
  Wire(4, 10, 10, 10);
  Wire(14, 10, 20, 10);
  Place(Ground(), 4, 10);
  Place(Ground(), 20, 10);
  ASSERT_EQ(UpdateNodeNumbers(circuit_, true, false, ProgramRunStatus()), 0);
  for (SchematicItem* item = circuit_.items.head; item != nullptr; item = item->next) {
    if (item->kind != kItemComponent || item->component != &Ground()) item->selection |= kSelectedBit;
  }
  const GridBox box{8, 6, 16, 14};
  MadeMacro made;
  ASSERT_EQ(MakeMacro(circuit_, 0, box, "/m/DIVIDE.MAC", macro_, nullptr, made), 0);
  EXPECT_EQ(made.pinNames, (std::vector<std::string>{"Pin1", "Pin2"}));
  ASSERT_NE(made.part, nullptr);
  EXPECT_EQ(GetAttributeValue(made.part, kAttrValue), "DIVIDE.MAC");
  EXPECT_EQ(GetAttributeValue(made.part, kAttrPart), "X1");
  EXPECT_EQ(made.component->name, "DIVIDE");
  EXPECT_TRUE(made.component->autoMacro);
  EXPECT_EQ(made.component->pins[0].x, 0);
  EXPECT_EQ(made.component->pins[0].y, 4);
  EXPECT_EQ(made.component->pins[1].x, 8);
  // The rectangle is drawn in on the two edges with pins.
  EXPECT_EQ(made.component->autoMacroRect, (std::array<int16_t, 4>{2, 0, 6, 8}));
  EXPECT_TRUE(made.componentAdded);
  // The resistor moved; the source keeps the outside halves of its wires.
  int resistors = 0;
  std::vector<std::array<int, 4>> wires;
  for (const SchematicItem* item = circuit_.items.head; item != nullptr; item = item->next) {
    resistors += item->component == &Resistor() ? 1 : 0;
    if (item->kind == kItemWire) wires.push_back({item->x1, item->y1, item->x2, item->y2});
  }
  EXPECT_EQ(resistors, 0);
  EXPECT_EQ(wires, (std::vector<std::array<int, 4>>{{4, 10, 8, 10}, {16, 10, 20, 10}}));
  int macro_wires = 0;
  for (const SchematicItem* item = macro_.items.head; item != nullptr; item = item->next) {
    macro_wires += item->kind == kItemWire ? 1 : 0;
  }
  EXPECT_EQ(macro_wires, 2);
  std::vector<std::string> texts;
  for (const GridTextItem* text = macro_.gridTexts.head; text != nullptr; text = text->next) texts.push_back(text->text);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Pin1");
  EXPECT_EQ(texts[1], "Pin2");
  EXPECT_TRUE(texts[2].starts_with("DIVIDE Macro"));
}

TEST_F(MakeMacroTest, AWireAlongTheBoxEdgeOrABoxTooSmallStopsIt) {
  Place(Resistor(), 10, 10, "R1");
  Wire(8, 6, 8, 14);
  ASSERT_EQ(UpdateNodeNumbers(circuit_, true, false, ProgramRunStatus()), 0);
  SelectAll();
  MadeMacro made;
  EXPECT_EQ(MakeMacro(circuit_, 0, GridBox{8, 6, 16, 14}, "/m/EDGE.MAC", macro_, nullptr, made), 17232);

  circuit_.items.FreeAll();
  Place(Component(2, {{0, 0}, {1, 0}}, "SHORTR"), 10, 10, "R1");
  Wire(4, 10, 10, 10);
  Wire(11, 10, 20, 10);
  ASSERT_EQ(UpdateNodeNumbers(circuit_, true, false, ProgramRunStatus()), 0);
  SelectAll();
  Circuit macro;
  EXPECT_EQ(MakeMacro(circuit_, 0, GridBox{10, 10, 11, 11}, "/m/TINY.MAC", macro, nullptr, made), 17233);
}

// A node label of the source on a crossing wire's node names the pin; of two labels the chooser
// picks one.
TEST_F(MakeMacroTest, NodeLabelsNameThePins) {
  class PickSecond : public MacroPinNameChooser {
   public:
    int ChoosePinName(const std::vector<std::string>& names) override {
      offered = names;
      return 1;
    }
    std::vector<std::string> offered;
  } chooser;
  Place(Resistor(), 10, 10, "R1");
  Wire(4, 10, 10, 10);
  Wire(14, 10, 20, 10);
  Text("IN", 4, 10);
  Text("OUT", 20, 10);
  Text("LOAD", 20, 10);
  ASSERT_EQ(UpdateNodeNumbers(circuit_, true, false, ProgramRunStatus()), 0);
  for (SchematicItem* item = circuit_.items.head; item != nullptr; item = item->next) item->selection |= kSelectedBit;
  MadeMacro made;
  ASSERT_EQ(MakeMacro(circuit_, 0, GridBox{8, 6, 16, 14}, "/m/NAMED.MAC", macro_, &chooser, made), 0);
  EXPECT_EQ(made.pinNames, (std::vector<std::string>{"IN", "LOAD"}));
  EXPECT_EQ(chooser.offered, (std::vector<std::string>{"OUT", "LOAD"}));
}

// The RC filter example with its resistor made into a macro, saved beside it, runs as before.
class MakeMacroRunTest : public ::testing::Test {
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
  // V(OUT) of the circuit's transient, at every accepted point.
  static std::vector<double> OutWave(Circuit& circuit) {
    AnalysisRunDriver driver(circuit);
    driver.RunAnalysis(kKindTransient, false);
    if (driver.BuildError != 0) return {};
    RunInputs inputs;
    RecordingRunResults results;
    inputs.options = kLimitsOperatingPoint;
    inputs.limits[kTransientTimeRange] = "5M";
    inputs.limits[kTransientMaxStep] = "20U";
    std::vector<double> wave;
    if (driver.RunSetUpAnalysis(inputs, results) == 0) {
      const std::vector<std::string>& names = CircuitBuild(circuit).analogNodeNames;
      const auto out = std::find(names.begin(), names.end(), "OUT");
      if (out != names.end() && !results.Runs().empty()) {
        const size_t index = static_cast<size_t>(out - names.begin()) - 1;
        for (const std::vector<double>& point : results.Runs().back().values) wave.push_back(point[index]);
      }
    }
    driver.EndAnalysis(true);
    return wave;
  }
  TemporaryFolder folder_;
};

// V1 drives IN; R1 and C1 form the filter, R2 loads OUT. The box takes R1, C1 and C1's ground
// with the wires to IN and OUT, which cross its left and bottom edges.
constexpr const char* kLowPassCircuit =
    "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n"
    "\n[Comp]\nName=V\nGrid=4,10\n\n[Attr]\nONV=8,0,PART,V1\nStyle=8192\n"
    "\n[Attr]\nONV=8,12,VALUE,PULSE(0 1 0.1M 1N 1N 1M 2M)\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=4,14\n"
    "\n[Wire]\nGrids=4,10,10,10\n"
    "\n[Comp]\nName=Resistor\nGrid=10,10\n\n[Attr]\nONV=0,-12,PART,R1\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,1K\nStyle=8192\n"
    "\n[Comp]\nName=Capacitor\nGrid=14,10\n\n[Attr]\nONV=0,-12,PART,C1\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,1U\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=18,10\n"
    "\n[Wire]\nGrids=14,10,14,18\n"
    "\n[Comp]\nName=Resistor\nGrid=14,18\n\n[Attr]\nONV=0,-12,PART,R2\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,10K\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=18,18\n"
    "\n[Grid Text]\nText=IN\nGrid=4,10\n"
    "\n[Grid Text]\nText=OUT\nGrid=14,10\n"
    "\n[Grid Text]\nText=OUT\nGrid=14,18\n";

TEST_F(MakeMacroRunTest, ACircuitWithItsFilterMadeIntoAMacroRunsAsTheFlatCircuit) {
  const std::string source_path = folder_.Write("lowpass.cir", kLowPassCircuit);
  std::unique_ptr<CircuitDocument> source;
  ASSERT_EQ(OpenCircuitDocument(source_path, kOpenQuiet | kOpenHidden, source, ProgramRunStatus()), 0);
  const std::vector<double> flat = OutWave(source->circuit);
  ASSERT_GT(flat.size(), 10u);

  ASSERT_EQ(UpdateNodeNumbers(source->circuit, true, false, ProgramRunStatus()), 0);
  const GridBox box{8, 6, 20, 14};
  for (SchematicItem* item = source->circuit.items.head; item != nullptr; item = item->next) {
    const bool wire_into_box = item->kind == kItemWire && (item->x2 == 10 || item->y2 == 18);
    if (wire_into_box || (item->kind == kItemComponent && item->x1 > 8 && item->x1 < 20 && item->y1 < 14)) {
      item->selection |= kSelectedBit;
    }
  }
  CircuitDocument macro;
  std::string macro_path = folder_.Path("lowrc");
  ASSERT_EQ(CheckMacroFileName(macro_path, source_path), 0);
  MadeMacro made;
  ASSERT_EQ(MakeMacro(source->circuit, 0, box, macro_path, macro.circuit, nullptr, made), 0);
  EXPECT_EQ(made.pinNames, (std::vector<std::string>{"IN", "OUT"}));
  EXPECT_EQ(made.component->autoMacroRect, (std::array<int16_t, 4>{2, 0, 12, 6}));
  ASSERT_EQ(SaveCircuitFile(macro, macro_path), 0);
  ASSERT_EQ(SaveCircuitFile(*source, source_path), 0);

  // The circuit read again from its file: the macro part expands from the file beside it.
  std::unique_ptr<CircuitDocument> again;
  ASSERT_EQ(OpenCircuitDocument(source_path, kOpenQuiet | kOpenHidden, again, ProgramRunStatus()), 0) << LastErrorText();
  int parts = 0;
  for (const SchematicItem* item = again->circuit.items.head; item != nullptr; item = item->next) {
    parts += item->kind == kItemComponent ? 1 : 0;
  }
  EXPECT_EQ(parts, 5);  // V1, its ground, R2, its ground and the macro
  const std::vector<double> with_macro = OutWave(again->circuit);
  ASSERT_EQ(with_macro.size(), flat.size());
  for (size_t i = 0; i < flat.size(); ++i) EXPECT_NEAR(with_macro[i], flat[i], 1e-9) << i;

  // Saved while a build's macro parts are in the circuit (an analysis is set up), the file holds
  // the circuit's own parts only.
  const std::string saved = folder_.Path("saved.cir");
  {
    OneOffNetlistBuild built;
    ASSERT_EQ(BuildSimulatorNetlist(built.build, built.run, again->circuit, 1), 0);
    EXPECT_GT(again->circuit.items.count, 9);
    ASSERT_EQ(SaveCircuitFile(*again, saved), 0);
    FinishSimulationRun(built.build, built.run, again->circuit);
  }
  std::unique_ptr<CircuitDocument> reread;
  ASSERT_EQ(OpenCircuitDocument(saved, kOpenQuiet | kOpenHidden, reread, ProgramRunStatus()), 0);
  EXPECT_EQ(reread->circuit.items.count, again->circuit.items.count);
}

}  // namespace

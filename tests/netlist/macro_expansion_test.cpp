// Macros and subcircuit symbols on a schematic, expanded by the netlist build: a macro file's
// parts join the circuit in a scope of their own, its pin labels tie them to the caller's nodes,
// its .PARAMETERS take the call's values, and the circuit solves as its flat twin does.
#include "netlist/macro_expansion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "circuit/shape_library.h"
#include "engine/recording_run_status.h"
#include "engine/run_status.h"
#include "netlist/defines.h"
#include "netlist/netlist_build.h"
#include "netlist/one_off_build.h"
#include "netlist/simulation_arrays.h"
#include "platform/system/locations.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace {

// A resistor of the default library from (x, y) to (x + 4, y).
std::string ResistorRecord(int x, int y, const char* part, const char* value) {
  return "\n[Comp]\nName=Resistor\nGrid=" + std::to_string(x) + "," + std::to_string(y) + "\n\n[Attr]\nONV=0,-12,PART," +
         part + "\nStyle=8192\n\n[Attr]\nONV=0,12,VALUE," + value + "\nStyle=8192\n";
}

std::string CapacitorRecord(int x, int y, const char* part, const char* value) {
  return "\n[Comp]\nName=Capacitor\nGrid=" + std::to_string(x) + "," + std::to_string(y) +
         "\n\n[Attr]\nONV=0,-12,PART," + part + "\nStyle=8192\n\n[Attr]\nONV=0,12,VALUE," + value + "\nStyle=8192\n";
}

// A Macro symbol of the default library (pins IN at its origin, OUT 4 to the right).
std::string MacroRecord(int x, int y, const char* part, const char* call) {
  return "\n[Comp]\nName=Macro\nGrid=" + std::to_string(x) + "," + std::to_string(y) + "\n\n[Attr]\nONV=0,-12,PART," +
         part + "\nStyle=8192\n\n[Attr]\nONV=0,12,VALUE," + call + "\nStyle=8192\n";
}

std::string GroundRecord(int x, int y) {
  return "\n[Comp]\nName=Ground\nGrid=" + std::to_string(x) + "," + std::to_string(y) + "\n";
}

std::string TextRecord(int x, int y, const std::string& text) {
  return "\n[Grid Text]\nText=" + text + "\nGrid=" + std::to_string(x) + "," + std::to_string(y) + "\n";
}

std::string MacroFile(const std::string& records) {
  return "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n" + records;
}

// IN -[RTOP]- OUT -[1K]- ground; RTOP is the macro's one parameter (1K by default).
std::string DividerMacro() {
  return MacroFile(ResistorRecord(10, 10, "R1", "RTOP") + ResistorRecord(14, 10, "R2", "1K") + GroundRecord(18, 10) +
                   TextRecord(10, 10, "IN") + TextRecord(14, 10, "OUT") + TextRecord(30, 30, ".PARAMETERS(RTOP=1K)"));
}

class MacroExpansionTest : public SchematicCircuitTest {
 protected:
  void SetUp() override {
    SchematicCircuitTest::SetUp();
    SetProgramDataDirectory(QNTR_DATA_DIR);
    LoadDefaultShapes();
    ASSERT_EQ(LoadComponentLibraries(), 0);
    circuit_.filePath = folder_.Path("main.cir");
    folder_.Write("DIVIDER.MAC", DividerMacro());
  }
  void TearDown() override {
    FinishSimulationRun(build_, run_, circuit_);
    SchematicCircuitTest::TearDown();
    SetProgramDataDirectory("");
  }

  // A call of the kind (22 a macro, 49 a subcircuit) between the nodes, its pins named.
  SchematicItem& Call(int code, const char* part, std::vector<int> nodes, std::vector<const char*> pins,
                      const char* value = nullptr) {
    SchematicItem& call = Part(code, part, std::move(nodes), value);
    for (size_t i = 0; i < pins.size(); ++i) call.component->SetPinName(static_cast<int>(i), 'a', pins[i], "");
    return call;
  }

  // 10 V on node 1, a call from 1 to 2, and a light load on node 2; V(2) after the build.
  double DividerOutput(const std::function<void()>& place_call) {
    V("V1", 1, 0, "10");
    place_call();
    R("RL", 2, 0, "1G");
    if (Build() != 0 || OperatingPoint() != 0) return NAN;
    return V(2);
  }

  TemporaryFolder folder_;
  // Calls the circuit does not define search the libraries, whose indexes go here.
  TemporaryFolder cacheFolder_;
  ScopedEnvironment cache_{"QUANTEREL_CACHE_DIR", cacheFolder_.Path("cache")};
};

// A divider macro whose lower resistor RBOT is defined by the files its text includes.
std::string IncludingDividerMacro(const std::string& include) {
  return MacroFile(ResistorRecord(10, 10, "R1", "RTOP") + ResistorRecord(14, 10, "R2", "RBOT") + GroundRecord(18, 10) +
                   TextRecord(10, 10, "IN") + TextRecord(14, 10, "OUT") + TextRecord(30, 30, ".PARAMETERS(RTOP=1K)") +
                   TextRecord(30, 34, include));
}

// The macro's parts solve as the flat circuit does; a value in the call replaces the default of
// its parameter, and the parts and nodes of the instance carry the caller's name.
TEST_F(MacroExpansionTest, AMacroSolvesAsItsFlatTwinWithTheCallsValues) {
  struct Case {
    const char* call;
    const char* top;  // the flat twin's upper resistor
  };
  for (const Case& c : {Case{"DIVIDER", "1K"}, Case{"DIVIDER(3K)", "3K"}, Case{"divider.mac(3K)", "3K"}}) {
    SCOPED_TRACE(c.call);
    ClearSchematic();
    const double flat = DividerOutput([&] {
      R("R1", 1, 2, c.top);
      R("R2", 2, 0, "1K");
    });
    ClearSchematic();
    const double macro = DividerOutput([&] { Call(22, "X1", {1, 2}, {"IN", "OUT"}, c.call); });
    ASSERT_TRUE(sink_.Messages().empty()) << LastMessageText();
    EXPECT_NEAR(macro, flat, 1e-9);
    EXPECT_GT(flat, 0.0);
    // The macro's resistors are devices named after the instance.
    std::vector<std::string> names;
    for (const SchematicItem* part = circuit_.items.head; part != nullptr; part = part->next) {
      if (part->scopeIndex > 1) names.push_back(GetPartQualifiedName(CircuitDefinitions(circuit_), *part));
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "X1.R1"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "X1.R2"), names.end());
  }
}

// A flattening (an export's) numbers the macro files it opens on the status of its run, as it
// numbers the circuit itself: the program's status shows nothing of it.
TEST_F(MacroExpansionTest, AFlatteningNumbersItsMacrosOnItsRunsStatus) {
  V("V1", 1, 0, "10");
  Call(22, "X1", {1, 2}, {"IN", "OUT"}, "DIVIDER");
  R("RL", 2, 0, "1G");
  RecordingRunStatus run_status;
  OneOffNetlistBuild flattening(&run_status);
  ASSERT_EQ(flattening.Flatten(circuit_, nullptr, kFlattenExpandMacros), 0) << LastMessageText();
  EXPECT_NE(std::find(run_status.StatusPrompts().begin(), run_status.StatusPrompts().end(), "Processing nodes."),
            run_status.StatusPrompts().end())
      << ::testing::PrintToString(run_status.StatusPrompts());
  EXPECT_TRUE(status_.StatusPrompts().empty()) << ::testing::PrintToString(status_.StatusPrompts());
  ClearSimulationArrays(flattening.build, CircuitDefinitions(circuit_), kReleaseAfterSuccess);
  FinishSimulationRun(flattening.build, flattening.run, circuit_);
}

// A macro that calls another macro passes its own parameter down; two instances keep their
// nodes apart; the copies leave the schematic when the run ends.
TEST_F(MacroExpansionTest, NestedMacrosPassTheirParametersAndLeaveTheSchematicAsItWas) {
  folder_.Write("OUTER.MAC", MacroFile(ResistorRecord(10, 10, "R1", "1K") + MacroRecord(14, 10, "X1", "DIVIDER(R)") +
                                       TextRecord(10, 10, "IN") + TextRecord(18, 10, "OUT") +
                                       TextRecord(30, 30, ".PARAMETERS(R)")));
  V("V1", 1, 0, "10");
  Call(22, "X1", {1, 2}, {"IN", "OUT"}, "OUTER(2K)");
  Call(22, "X2", {2, 3}, {"IN", "OUT"}, "OUTER(6K)");
  R("RL", 3, 0, "1G");
  const int own_items = circuit_.items.count;
  ASSERT_EQ(Build(), 0) << LastMessageText();
  ASSERT_EQ(OperatingPoint(), 0);
  // X1: 1K + 2K + 1K to ground, loaded by X2 (1K + 6K + 1K = 8K): the flat solution.
  const double load = 1.0 / (1.0 / 1e3 + 1.0 / 8e3);  // X1's lower resistor with X2 across it
  const double v2 = 10.0 * load / (3e3 + load);
  // (The 1G load moves the values by parts in a million.)
  EXPECT_NEAR(V(2), v2, 1e-5);
  EXPECT_NEAR(V(3), v2 * 1e3 / 8e3, 1e-5);
  EXPECT_GT(circuit_.items.count, own_items);
  FinishSimulationRun(build_, run_, circuit_);
  EXPECT_EQ(circuit_.items.count, own_items);
  for (const SchematicItem* part = circuit_.items.head; part != nullptr; part = part->next) {
    for (const ComponentAttribute* a = part->attributes.head; a != nullptr; a = a->next) {
      EXPECT_FALSE(a->ownName.starts_with("$")) << std::string_view(a->ownName);
    }
  }
}

// What a call can get wrong is reported naming the part, and the build stops.
TEST_F(MacroExpansionTest, FaultyCallsAreReportedAndStopTheBuild) {
  folder_.Write("SELF.MAC", MacroFile(MacroRecord(10, 10, "X1", "SELF") + TextRecord(10, 10, "IN") +
                                      TextRecord(14, 10, "OUT")));
  folder_.Write("LOOPA.MAC", MacroFile(MacroRecord(10, 10, "X1", "LOOPB") + TextRecord(10, 10, "IN") +
                                       TextRecord(14, 10, "OUT")));
  folder_.Write("LOOPB.MAC", MacroFile(MacroRecord(10, 10, "X1", "LOOPA") + TextRecord(10, 10, "IN") +
                                       TextRecord(14, 10, "OUT")));
  folder_.Write("NOPIN.MAC", MacroFile(ResistorRecord(10, 10, "R1", "1K") + TextRecord(10, 10, "IN") +
                                       TextRecord(14, 10, "OUTPUT")));
  folder_.Write("NEEDS.MAC", MacroFile(ResistorRecord(10, 10, "R1", "A") + ResistorRecord(14, 10, "R2", "B") +
                                       GroundRecord(18, 10) + TextRecord(10, 10, "IN") + TextRecord(14, 10, "OUT") +
                                       TextRecord(30, 30, ".PARAMETERS(A, B)")));
  struct Case {
    const char* call;
    const char* message;
  };
  for (const Case& c : {
           Case{"MISSING", "File not found"},
           Case{"NOPIN", "Pin 'OUT' not defined."},
           Case{"SELF", "Recursive macro found 'SELF'."},
           Case{"LOOPA", "Recursive macro found 'LOOPA'."},
           Case{"NEEDS(1K)", "Missing value for 'B'."},
           Case{"DIVIDER(1K,2K)", "Parameter count mismatch or .parameters statement not found."},
           Case{"DIVIDER(1K", "Bad parameters 'DIVIDER(1K'."},
       }) {
    SCOPED_TRACE(c.call);
    ClearSchematic();
    const size_t before = sink_.Messages().size();
    V("V1", 1, 0, "10");
    const SchematicItem& call = Call(22, "X1", {1, 2}, {"IN", "OUT"}, c.call);
    R("RL", 2, 0, "1G");
    EXPECT_NE(Build(), 0);
    ASSERT_EQ(sink_.Messages().size(), before + 1);
    EXPECT_NE(LastMessageText().find(c.message), std::string::npos) << LastMessageText();
    // The message names the calling part.
    std::string shown = LastMessageText();
    for (const MessageContextLine& line : sink_.Messages().back().context_lines) shown += line.label + line.text;
    EXPECT_NE(shown.find("X1"), std::string::npos) << shown;
    EXPECT_EQ(GetAttributeValue(&call, kAttrValue), c.call);
  }
}

// A macro's include statement reads its file (beside the macro, then in the data folder): its
// .DEFINE and .PARAM statements are defined in the instance, its .SUBCKT blocks keep their own
// statements, and the files it includes are read in turn.
TEST_F(MacroExpansionTest, AMacrosIncludeFilesDefineItsValues) {
  struct Case {
    const char* include;
    double expected;  // V(2) of 10 V over RTOP = 1K and RBOT
  };
  folder_.Write("values.inc",
                "* the lower resistor\n.DEFINE RBOT RLOW\n.SUBCKT UNUSED A\n.PARAM RLOW=1\n.ENDS\n"
                ".INC \"deeper.inc\"\n");
  folder_.Write("deeper.inc", ".PARAM RLOW=3K\n");
  folder_.Write("plain.inc", ".define RBOT\n+ 1K\n");
  for (const Case& c : {Case{".INC \"values.inc\"", 7.5}, Case{".INCLUDE plain.inc", 5.0}}) {
    SCOPED_TRACE(c.include);
    ClearSchematic();
    folder_.Write("INCDIV.MAC", IncludingDividerMacro(c.include));
    const double v = DividerOutput([&] { Call(22, "X1", {1, 2}, {"IN", "OUT"}, "INCDIV"); });
    ASSERT_TRUE(sink_.Messages().empty()) << LastMessageText();
    EXPECT_NEAR(v, c.expected, 1e-5);
  }
}

// A model statement of a macro's include file serves the macro's parts: the instance solves as
// its flat twin with the model in the circuit's text.
TEST_F(MacroExpansionTest, AModelOfAMacrosIncludeFileServesItsParts) {
  folder_.Write("dmodel.inc", "* the rectifier's diode\n.MODEL DX D(IS=1E-12 RS=10)\n");
  folder_.Write("RECT.MAC",
                MacroFile("\n[Comp]\nName=Diode\nGrid=10,10\n\n[Attr]\nONV=0,-12,PART,D1\nStyle=8192\n"
                          "\n[Attr]\nONV=0,12,MODEL,DX\nStyle=8192\n" +
                          ResistorRecord(14, 10, "R2", "1K") + GroundRecord(18, 10) + TextRecord(10, 10, "IN") +
                          TextRecord(14, 10, "OUT") + TextRecord(30, 34, ".INC dmodel.inc")));
  circuit_.textArea = ".MODEL DX D(IS=1E-12 RS=10)\n";
  const double flat = DividerOutput([&] {
    D("D1", 1, 2, "DX");
    R("R2", 2, 0, "1K");
  });
  ASSERT_TRUE(sink_.Messages().empty()) << LastMessageText();
  ClearSchematic();
  circuit_.textArea.clear();
  const double macro = DividerOutput([&] { Call(22, "X1", {1, 2}, {"IN", "OUT"}, "RECT"); });
  ASSERT_TRUE(sink_.Messages().empty()) << LastMessageText();
  EXPECT_GT(flat, 8.0);
  EXPECT_LT(flat, 9.6);
  EXPECT_NEAR(macro, flat, 1e-9);
}

// A subcircuit symbol inside a macro takes its .SUBCKT from the macro's own text area, before
// one of the same name in the circuit; the circuit's own symbols never take the macro's.
TEST_F(MacroExpansionTest, ASubcircuitSymbolOfAMacroTakesItsDefinitionFromTheMacrosText) {
  std::string macro = MacroFile("\n[Comp]\nName=subckt\nGrid=10,10\n\n[Attr]\nONV=0,-12,PART,X1\nStyle=8192\n"
                                "\n[Attr]\nONV=0,12,NAME,DIV3\nStyle=8192\n" +
                                GroundRecord(12, 12) + TextRecord(10, 10, "IN") + TextRecord(14, 10, "OUT"));
  // The body's .PARAM is the subcircuit's, not the macro's (the macro has no RX of its own).
  const std::string text = ".SUBCKT DIV3 1 2 3\n.PARAM RX=3K\nR1 1 2 1K\nR2 2 3 {RX}\n.ENDS\n";
  macro += "\n[Text Area]\nFont=Height=-15,FStyle=0,Color=0,Name=Courier New\nComment Color=2\nBackground Color=15\nLen=" +
           std::to_string(text.size()) + "\n" + text;
  folder_.Write("SUBHOST.MAC", macro);
  const double v = DividerOutput([&] { Call(22, "X1", {1, 2}, {"IN", "OUT"}, "SUBHOST"); });
  ASSERT_TRUE(sink_.Messages().empty()) << LastMessageText();
  EXPECT_NEAR(v, 7.5, 1e-5);

  // The circuit's own DIV3 serves the circuit's symbol, the macro's the macro's.
  ClearSchematic();
  circuit_.textArea = ".SUBCKT DIV3 1 2 3\nR1 1 2 3K\nR2 2 3 1K\n.ENDS\n";
  V("V1", 1, 0, "10");
  Call(22, "X1", {1, 2}, {"IN", "OUT"}, "SUBHOST");
  R("RL", 2, 0, "1G");
  SetAttribute(circuit_, Call(49, "X2", {1, 3, 0}, {"1", "2", "3"}), kAttrName, "DIV3");
  R("RL3", 3, 0, "1G");
  ASSERT_EQ(Build(), 0) << LastMessageText();
  ASSERT_EQ(OperatingPoint(), 0) << LastMessageText();
  EXPECT_NEAR(V(2), 7.5, 1e-5);
  EXPECT_NEAR(V(3), 2.5, 1e-5);

  // Without its own, the circuit's symbol finds none: the macro's is the macro's only.
  ClearSchematic();
  circuit_.textArea.clear();
  V("V1", 1, 0, "10");
  Call(22, "X1", {1, 2}, {"IN", "OUT"}, "SUBHOST");
  R("RL", 2, 0, "1G");
  SetAttribute(circuit_, Call(49, "X2", {1, 3, 0}, {"1", "2", "3"}), kAttrName, "DIV3");
  R("RL3", 3, 0, "1G");
  EXPECT_NE(Build(), 0);
  EXPECT_NE(LastMessageText().find("Can't find subckt DIV3."), std::string::npos) << LastMessageText();
}

// An include that cannot be read stops the build with one message naming the file or the chain
// of includes; nothing runs forever.
TEST_F(MacroExpansionTest, BadIncludesOfAMacroAreReportedOnce) {
  folder_.Write("self.inc", ".DEFINE RBOT 1K\n.INC self.inc\n");
  folder_.Write("ping.inc", ".INC pong.inc\n");
  folder_.Write("pong.inc", ".DEFINE RBOT 1K\n.INC \"ping.inc\"\n");
  folder_.Write("twice.inc", ".DEFINE RBOT 1K\n.DEFINE RBOT 2K\n");
  struct Case {
    const char* include;
    const char* message;
  };
  for (const Case& c : {
           Case{".INC \"nowhere.inc\"", "NOWHERE.INC"},
           Case{".INC", "Must specify filename."},
           Case{".INC self.inc", "The file self.inc includes itself."},
           Case{".INC ping.inc", "The file ping.inc includes itself."},
           Case{".INC twice.inc", "Duplicate .define 'RBOT'."},
       }) {
    SCOPED_TRACE(c.include);
    ClearSchematic();
    const size_t before = sink_.Messages().size();
    folder_.Write("INCDIV.MAC", IncludingDividerMacro(c.include));
    V("V1", 1, 0, "10");
    Call(22, "X1", {1, 2}, {"IN", "OUT"}, "INCDIV");
    R("RL", 2, 0, "1G");
    EXPECT_NE(Build(), 0);
    ASSERT_EQ(sink_.Messages().size(), before + 1);
    std::string shown = LastMessageText();
    for (const MessageContextLine& line : sink_.Messages().back().context_lines) shown += line.label + line.text;
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
  }
}

// The schematic's own text area includes files too: their definitions serve the circuit's
// parts, the subcircuits they hold its subcircuit symbols and their .MACRO statements its macro
// parts.
TEST_F(MacroExpansionTest, TheTextAreasIncludeFilesServeTheSchematic) {
  folder_.Write("subs.inc", "* dividers\n.SUBCKT DIV2 A B\nR1 A B 1K\nR2 B 0 3K\n.ENDS\n.INC lower.inc\n");
  folder_.Write("lower.inc", ".DEFINE RLOW 3K\n");
  circuit_.textArea = ".INC \"subs.inc\"\n";
  const double v = DividerOutput([&] {
    SchematicItem& x = Call(49, "X1", {1, 2}, {"A", "B"});
    SetAttribute(circuit_, x, kAttrName, "DIV2");
  });
  ASSERT_TRUE(sink_.Messages().empty()) << LastMessageText();
  EXPECT_NEAR(v, 7.5, 1e-5);

  // A resistor of the schematic itself takes the included definition.
  ClearSchematic();
  const double own = DividerOutput([&] {
    R("R1", 1, 2, "1K");
    R("R2", 2, 0, "RLOW");
  });
  ASSERT_TRUE(sink_.Messages().empty()) << LastMessageText();
  EXPECT_NEAR(own, 7.5, 1e-5);

  // A .MACRO statement of an included file names a macro call's file and values.
  ClearSchematic();
  folder_.Write("macros.inc", ".MACRO HALF DIVIDER(3K)\n");
  circuit_.textArea = ".INC macros.inc\n";
  const double half = DividerOutput([&] { Call(22, "X1", {1, 2}, {"IN", "OUT"}, "HALF"); });
  ASSERT_TRUE(sink_.Messages().empty()) << LastMessageText();
  EXPECT_NEAR(half, 2.5, 1e-5);

  // A file that includes itself: one message, no run.
  ClearSchematic();
  folder_.Write("loop.inc", ".INC loop.inc\n");
  circuit_.textArea = ".INC loop.inc\n";
  EXPECT_TRUE(std::isnan(DividerOutput([&] { R("R1", 1, 2, "1K"); })));
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_NE(LastMessageText().find("The file loop.inc includes itself."), std::string::npos) << LastMessageText();
}

// A macro call without values that names no file takes the .MACRO statement of a library the
// circuit lists: its file (beside the library) and values.
TEST_F(MacroExpansionTest, AMacroStatementOfALibraryNamesTheFileAndValues) {
  TemporaryFolder library_folder;
  library_folder.Write("LOWER.MAC", DividerMacro());
  const std::string library = library_folder.Write("macros.lib", "* macros\n.MACRO HALF3 LOWER.MAC(3K)\n");
  circuit_.textArea = ".LIB \"" + library + "\"\n";
  const double v = DividerOutput([&] { Call(22, "X1", {1, 2}, {"IN", "OUT"}, "HALF3"); });
  ASSERT_TRUE(sink_.Messages().empty()) << LastMessageText();
  EXPECT_NEAR(v, 2.5, 1e-5);

  // A name that neither the circuit nor a library knows stays a missing file.
  ClearSchematic();
  EXPECT_TRUE(std::isnan(DividerOutput([&] { Call(22, "X1", {1, 2}, {"IN", "OUT"}, "HALF4"); })));
  EXPECT_NE(LastMessageText().find("File not found"), std::string::npos) << LastMessageText();
}

// A subcircuit symbol takes its .SUBCKT from the file its FILE attribute names (beside the
// circuit) or from the schematic's text area, its nodes bound to the pins of the same names.
TEST_F(MacroExpansionTest, SubcircuitSymbolsExpandFromTheirFileOrTheTextArea) {
  folder_.Write("div.lib", ".SUBCKT DIV IN OUT PARAMS: R=1K\nR1 IN OUT {R}\nR2 OUT 0 1K\n.ENDS\n");
  const double from_file = DividerOutput([&] {
    // The symbol's pins are listed the other way round: they bind by name.
    SchematicItem& x = Call(49, "X1", {2, 1}, {"OUT", "IN"});
    SetAttribute(circuit_, x, kAttrFile, "div.lib");
    SetAttribute(circuit_, x, kAttrName, "DIV");
    SetAttribute(circuit_, x, kAttrParams, "R=3K");
  });
  ASSERT_TRUE(sink_.Messages().empty()) << LastMessageText();
  EXPECT_NEAR(from_file, 10.0 * 1e3 / 4e3, 1e-5);

  ClearSchematic();
  circuit_.textArea = ".SUBCKT DIV2 A B\nR1 A B 1K\nR2 B 0 1K\n.ENDS\n";
  const double from_text = DividerOutput([&] {
    SchematicItem& x = Call(49, "X1", {1, 2}, {"A", "B"});
    SetAttribute(circuit_, x, kAttrName, "DIV2");
  });
  ASSERT_TRUE(sink_.Messages().empty()) << LastMessageText();
  EXPECT_NEAR(from_text, 5.0, 1e-5);

  // A .SUBCKT node that no pin bears.
  ClearSchematic();
  circuit_.textArea = ".SUBCKT DIV3 A C\nR1 A C 1K\n.ENDS\n";
  V("V1", 1, 0, "10");
  SchematicItem& x = Call(49, "X1", {1, 2}, {"A", "B"});
  SetAttribute(circuit_, x, kAttrName, "DIV3");
  R("RL", 2, 0, "1G");
  EXPECT_NE(Build(), 0);
  EXPECT_NE(LastMessageText().find("Node C from subckt DIV3 does not match any defined pin name"), std::string::npos)
      << LastMessageText();
}

// An RC low-pass macro driven by a pulse gives ngspice's waveform of the same circuit written
// with a subcircuit.
TEST_F(MacroExpansionTest, AnRcMacroFollowsNgspicesSubcircuitTwin) {
  folder_.Write("LOWPASS.MAC", MacroFile(ResistorRecord(10, 10, "R1", "RVAL") + CapacitorRecord(14, 10, "C1", "1U") +
                                         GroundRecord(18, 10) + TextRecord(10, 10, "IN") + TextRecord(14, 10, "OUT") +
                                         TextRecord(30, 30, ".PARAMETERS(RVAL=1K)")));
  V("V1", 1, 0, "PULSE(0 1 0.1M 1N 1N 1M 2M)");
  Call(22, "X1", {1, 2}, {"IN", "OUT"}, "LOWPASS(2K)");
  R("RL", 2, 0, "1G");
  ASSERT_EQ(Build(), 0) << LastMessageText();
  run_.options.RELTOL = 1e-5;
  ASSERT_EQ(Transient("4M", "10U"), 0) << LastMessageText();
  const auto wave = Waveform(2);
  const auto reference = NgspicePrintedRows(
      "macro twin\nV1 1 0 PULSE(0 1 0.1M 1N 1N 1M 2M)\nX1 1 2 LOWPASS\nRL 2 0 1G\n"
      ".SUBCKT LOWPASS IN OUT\nR1 IN OUT 2K\nC1 OUT 0 1U\n.ENDS\n"
      ".OPTIONS RELTOL=1E-5\n.TRAN 10U 4M 0 10U\n.PRINT TRAN V(2)\n.END\n");
  if (reference.empty()) {
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
    GTEST_SKIP() << "ngspice not available";
  }
  for (size_t i = 0; i < reference.size(); i += 20) {
    const auto& [t, v] = reference[i];
    if (t < 1e-5) continue;
    EXPECT_NEAR(At(wave, t), v, 0.01) << "t = " << t;
  }
}

}  // namespace

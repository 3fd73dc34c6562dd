#include "netlist/netlist_build.h"
#include "netlist/one_off_build.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/scoped_override.h"
#include "core/show_message.h"
#include "engine/simulation_options.h"
#include "tests/core/allocation_limit.h"
#include "engine/device_list_table.h"
#include "core/message_buttons.h"
#include "circuit/attribute_list.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {

using TextsNetlistBuild = std::vector<std::string>;

// The build's stages on real circuits: each stage's owner is called in turn, and a circuit that
// fails a stage stops the build there.
class NetlistBuildStagesTest : public SchematicCircuitTest {};

TEST_F(NetlistBuildStagesTest, StagesRunInOrderWithTheirPrompts) {
  R("R1", 1, 0, "1k");
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(status_.StatusPrompts(),
            (TextsNetlistBuild{"Processing nodes.", "", "Processing macros.", "Scan for AtoD interface.", "", "",
                               "Processing digital components.", "", "Processing device expressions.", "",
                               "Checking for voltage loops.", ""}));
  ASSERT_EQ(run_.deviceLists[kResistorList].items.count, 1);
  EXPECT_FALSE(build_.noAnalogNodes);
  EXPECT_EQ(build_.unknownCount, 1);
  EXPECT_TRUE(sink_.Messages().empty());
}

// A part that cannot be built (a sample-and-hold source with neither a trigger nor a period)
// fails the build with a message naming it.
TEST_F(NetlistBuildStagesTest, PartThatCannotBeBuiltFailsTheBuildNamingThePart) {
  R("R1", 1, 0, "1k");
  SchematicItem& b1 = Part(135, "B1", {1, 0}, "1");
  run_.expr.values.runningAnalysisKind = 0;

  EXPECT_EQ(BuildNetlist(circuit_, 1), kErrorReported);
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_EQ(sink_.Messages()[0].message_id, 10864);
  EXPECT_NE(sink_.Messages()[0].text.find("Either SAMPLE EXPR or PERIOD must be specified."), std::string::npos);
  EXPECT_NE(sink_.Messages()[0].text.find("B1"), std::string::npos);
  EXPECT_TRUE(CircuitDefinitions(circuit_).buildError);
  EXPECT_EQ(build_.errorPart, &b1);

  // The next build starts with a clear error flag.
  ClearSchematic();
  R("R1", 1, 0, "1k");
  EXPECT_EQ(Build(), 0);
  EXPECT_FALSE(CircuitDefinitions(circuit_).buildError);
}

// The build reads the option texts of the settings and writes none of them back: an empty text
// gives its default, a text out of range its limit, and the texts stay as the user left them.
// The values are those a load of the settings gives.
TEST_F(NetlistBuildStagesTest, BuildReadsTheOptionTextsWithoutWritingThem) {
  struct OptionText {
    const char* name;
    const char* text;
  };
  const OptionText kTexts[] = {
      {"ABSTOL", ""},       // empty: the default, 1pA
      {"RELTOL", "5"},      // above the maximum, 1
      {"ITL1", "-3"},       // below the minimum, 1
      {"GMIN", "2n"},       // in range, a field of the expression values
      {"TNOM", ""},
  };
  for (const OptionText& given : kTexts) {
    const int row = FindSimulationOption(given.name);
    ASSERT_GE(row, 0) << given.name;
    SimulationOptionTexts[row] = given.text;
  }
  MethodSetting = kMethodGear;
  const auto texts_before = SimulationOptionTexts;
  R("R1", 1, 0, "1k");

  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(SimulationOptionTexts, texts_before);
  EXPECT_EQ(MethodSetting, kMethodGear);
  EXPECT_EQ(run_.methodInUse, kMethodGear);
  EXPECT_DOUBLE_EQ(run_.options.ABSTOL, 1e-12);
  EXPECT_DOUBLE_EQ(run_.options.RELTOL, 1.0);
  EXPECT_EQ(run_.options.ITL1, 1);
  EXPECT_DOUBLE_EQ(run_.expr.values.gmin, 2e-9);

  // A load of the settings (which does write the texts) gives every row the same value.
  const SimulationOptionValues built_options = run_.options;
  const ExprEngineValues built_values = run_.expr.values;
  LoadSimulationOptions(run_, OptionRows::kAll);
  for (const SimulationOptionRow& row : SimulationOptionTable) {
    EXPECT_EQ(SimulationOptionValue(row, built_options, built_values), SimulationOptionValue(row, run_.options, run_.expr.values)) << row.name;
  }
  EXPECT_NE(SimulationOptionTexts, texts_before);
}

// Two voltage sources side by side form a loop: the build refuses it, except in the special
// run of an analysis dialog, which skips the loop checks.
TEST_F(NetlistBuildStagesTest, SpecialRunSkipsTheLoopChecks) {
  V("V1", 1, 0, "1");
  V("V2", 1, 0, "2");
  R("R1", 1, 0, "1k");
  EXPECT_EQ(Build(), kErrorReported);
  EXPECT_FALSE(NewMessageIds().empty());
  const int dialog_active = 1;
  CircuitBuild(circuit_).BuildOnlyRequest = &dialog_active;
  EXPECT_EQ(Build(), 0);
  EXPECT_TRUE(NewMessageIds().empty());
  CircuitBuild(circuit_).BuildOnlyRequest = nullptr;
}

// The DC-path-to-ground preference decides whether the build runs that check: a node behind a
// capacitor fails it only with the preference on.
TEST_F(NetlistBuildStagesTest, DcPathCheckRunsOnlyWithItsPreference) {
  R("R1", 1, 2, "1k");
  C("C1", 2, 0, "1u");
  for (const bool check : {false, true}) {
    SCOPED_TRACE(check);
    ScopedOverride preference(DcPathToGroundCheck, check);
    EXPECT_EQ(Build(), check ? kErrorReported : kOk);
    EXPECT_EQ(NewMessageIds().empty(), !check);
  }
}

// The statements of a schematic are read by the build: .OPTIONS values reach the simulation
// options, and the nodes of .IC and .NODESET statements must exist.
TEST_F(NetlistBuildTest, OptionsAndNodeValueStatementsOfASchematic) {
  struct Case {
    const char* text;
    int message;
  };
  WithValue(Place(Resistor(), 0, 0, "R1"));
  Place(Ground(), 4, 0);
  for (const Case& c : {Case{".OPTIONS ITL1=200", 0}, Case{".IC V(NOSUCH)=2", 10924},
                        Case{".NODESET V(NOSUCH)=1", 10924}, Case{"* a comment", 0}}) {
    SCOPED_TRACE(c.text);
    const size_t shown_before = sink_.Messages().size();
    circuit_.textArea = c.text;
    EXPECT_EQ(BuildNetlist(circuit_, 1), c.message == 0 ? kOk : kErrorReported);
    std::vector<int> shown = MessageIds();
    shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(shown_before));
    EXPECT_EQ(shown, c.message == 0 ? std::vector<int>{} : std::vector<int>{c.message});
    if (c.text[1] == 'O') {
      EXPECT_EQ(run_.options.ITL1, 200);
    }
  }
}

TEST_F(NetlistBuildTest, MissingGroundIsReportedOnlyWhenTheCircuitHasAnalogNodes) {
  EXPECT_EQ(BuildNetlist(circuit_, 1), 0);  // nothing at all: no analog node
  EXPECT_TRUE(build_.noAnalogNodes);

  WithValue(Place(Resistor(), 0, 0, "R1"));
  EXPECT_EQ(BuildNetlist(circuit_, 1), kErrorReported);
  EXPECT_EQ(MessageIds(), (std::vector<int>{10831}));

  // An ANALOG STATE part grounds the circuit as a Ground part does.
  Place(Component(kDefinitionAnalogState, {{0, 0}}), 4, 0, "V1");
  EXPECT_EQ(BuildNetlist(circuit_, 1), 0);
}

TEST_F(NetlistBuildTest, TextCircuitWithoutNodeZeroNamesItsMissingGroundNode) {
  circuit_.kind = kCircuitText;
  circuit_.textArea = "Title\nR1 1 2 1K\n";
  EXPECT_EQ(BuildNetlist(circuit_, 1), kErrorReported);
  EXPECT_EQ(MessageIds(), (std::vector<int>{10838}));

  circuit_.textArea = "Title\nR1 1 0 1K\n";
  EXPECT_EQ(BuildNetlist(circuit_, 1), 0);
}

TEST_F(NetlistBuildTest, ADigitalPartNeedsItsTimingModel) {
  Place(Component(58, {{0, 0}, {4, 0}}), 0, 0, "U1");
  EXPECT_EQ(BuildNetlist(circuit_, 1), kErrorReported);
  EXPECT_EQ(MessageIds(), (std::vector<int>{10834}));  // "Missing model statement"
}

TEST_F(NetlistBuildTest, HiddenNodeWithoutItsLabelStopsTheBuild) {
  LibraryComponent& macro = Component(kDefinitionMacro, {{0, 0}, {0, 4}}, "AMP");
  macro.SetPinName(0, 'a', "IN", "");
  macro.SetPinName(1, 'a', "PWR", "VCC");
  Place(macro, 0, 0, "X1");
  // Stopped before the expansion: the macro's missing file is never looked for.
  EXPECT_EQ(BuildNetlist(circuit_, 1), kErrorReported);
  ASSERT_EQ(MessageIds(), (std::vector<int>{10860}));
  EXPECT_NE(sink_.Messages()[0].text.find("Hidden node VCC is missing."), std::string::npos);
}

// A numbering that runs out of memory says so once and stops the build, leaving no labels and
// the connectivity marked as changed so that the next numbering tries again.
TEST_F(NetlistBuildTest, NumberingOutOfMemoryStopsTheBuild) {
  WithValue(Place(Resistor(), 0, 0, "R1"));
  Place(Ground(), 4, 0);
  {
    ScopedAllocationLimit limit(0);
    EXPECT_EQ(BuildNetlist(circuit_, 1), kErrorReported);
  }
  EXPECT_EQ(MessageIds(), (std::vector<int>{15002}));
  EXPECT_EQ(circuit_.nodes.labelCount, 0);
  EXPECT_TRUE(circuit_.nodes.connectivityChanged);
  EXPECT_EQ(run_.deviceLists[kResistorList].items.count, 0);
  EXPECT_EQ(BuildNetlist(circuit_, 1), 0);
  EXPECT_EQ(run_.deviceLists[kResistorList].items.count, 1);
}

TEST_F(NetlistBuildTest, ACircuitThatGoesStopsBeingCurrent) {
  {
    Circuit closed;
    EXPECT_EQ(BuildNetlist(closed, 1), 0);
    EXPECT_EQ(build_.definitions, &CircuitDefinitions(closed));
  }
  EXPECT_EQ(build_.definitions, nullptr);
  EXPECT_EQ(build_.circuit, nullptr);
  ShowMessage("E", 10831);  // a later error message marks no build as failed
  EXPECT_FALSE(BuildFailed(build_));
}

// A part name the build refuses is renamed when the user agrees, and the circuit is built again
// under the new names.
TEST_F(NetlistBuildTest, RenameRequestRenamesThePartsAndBuildsAgain) {
  SchematicItem& r = WithValue(Place(Resistor(), 0, 0, "R#1"));
  Place(Ground(), 4, 0);
  sink_.ScriptReplies({kButtonYes});
  EXPECT_EQ(PrepareNetlist(circuit_, 1), 0);
  EXPECT_FALSE(CircuitDefinitions(circuit_).renamePartsRequested);
  EXPECT_NE(GetAttributeValue(&r, kAttrPart), "R#1");
  EXPECT_EQ(run_.deviceLists[kResistorList].items.count, 1);
}

TEST_F(NetlistBuildTest, LargeCircuitShowsItsProgressOncePerHundredth) {
  status_.SetStatusText("Ready");
  status_.ClearRecord();
  results_.ClearRecord();
  status_.SetStatusBarShown(true);
  // A chain of resistors from ground.
  for (int i = 0; i < 1500; ++i) WithValue(Place(Resistor(), 4 * i, 0, ("R" + std::to_string(i + 1)).c_str()));
  Place(Ground(), 0, 0);
  ASSERT_EQ(BuildNetlist(circuit_, 1), 0);
  const TextsNetlistBuild& shown = status_.StatusTexts();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0], "Processing component 15 of 1501 0%");
  EXPECT_EQ(shown[shown.size() - 3], "Processing component 1500 of 1501 99%");
  EXPECT_EQ(shown[shown.size() - 2], "");       // cleared after the parts of a large circuit
  EXPECT_EQ(shown.back(), "Ready");             // and the saved text comes back at the end
  EXPECT_EQ(shown.size(), 102u);
}

// Flattening counts the parts of each kind and asks for the models they name: a resistor's
// empty MODEL is not looked up, an array gate's timing model has the type of the gate it
// repeats, and an empty I/O model asks for nothing.
TEST_F(NetlistBuildTest, FlattenCountsKindsAndLooksUpTheModelsNamed) {
  Place(Resistor(), 0, 0, "R1");
  Place(Resistor(), 0, 8, "R2");
  SchematicItem& d1 = Place(Component(5, {{0, 0}, {2, 0}}, "D"), 0, 16, "D1");
  SetAttribute(circuit_, d1, kAttrModel, "dx");
  SchematicItem& u1 = Place(Component(68, {}, "ANDA"), 0, 24, "U1");
  SetAttribute(circuit_, u1, kAttrTimingModel, "gt");

  OneOffNetlistBuild flattening;
  EXPECT_EQ(flattening.Flatten(circuit_, nullptr, kFlattenFindModels), 0);
  EXPECT_EQ(ComponentKindCounts[2], 2);
  EXPECT_EQ(ComponentKindCounts[5], 1);
  EXPECT_TRUE(sink_.Messages().empty());

  circuit_.textArea = ".MODEL DX D(IS=1n)";
  EXPECT_EQ(flattening.Flatten(circuit_, &d1, kFlattenFindModels), 0);
  EXPECT_EQ(CircuitDefinitions(circuit_).modelStatements.size(), 1u);
  EXPECT_EQ(ComponentKindCounts[2], 2);  // counted over all parts all the same
  EXPECT_EQ(flattening.CollectDefinitions(nullptr), 0);
}

// Flattening numbers the schematic first, so a hidden node that has just gone missing is the one
// reported.
TEST_F(NetlistBuildTest, FlattenReportsAHiddenNodeMissingNow) {
  LibraryComponent& macro = Component(kDefinitionMacro, {{0, 0}, {0, 4}}, "AMP");
  macro.SetPinName(1, 'a', "PWR", "VCC");
  Place(macro, 0, 0, "X1");
  OneOffNetlistBuild flattening;
  EXPECT_EQ(flattening.Flatten(circuit_, nullptr, 0), kErrorReported);
  EXPECT_EQ(MessageIds(), (std::vector<int>{10860}));
}

}  // namespace

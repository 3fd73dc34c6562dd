/*
 * Tests merging a component library or a list of packages into the program's own, and reading the
 * optional nodes of subcircuit definitions. In a component merge, groups are matched by name, new
 * ones get free ids, and the components are moved over to those ids. Names that are already taken
 * are reported back instead of being overwritten. The packages and libraries merged into are
 * program-wide, so the fixture clears them after each test. The data directory points at a
 * temporary folder, where the last test writes the library it wants searched.
 */
#include "libraries/components/library_merge.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "circuit/package_library.h"
#include "core/file_names.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "libraries/components/package_editing.h"
#include "libraries/components/package_optional_pins.h"
#include "tests/support/temporary_folder.h"

namespace {

class LibraryMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
    SetDataDirectory(folder_.path());
  }
  // The packages are freed explicitly before the general reset, and the routes let go of sink_
  // while it still exists.
  void TearDown() override {
    PackageLibrary().FreeAll();
    SetDataDirectory("");
    ResetMessageRoutes();
    ResetProgramState();
  }
  static ComponentGroup& Group(ComponentGroup& in, const char* name, uint16_t id) {
    ComponentGroup* group = in.AddGroup(false);
    group->name = name;
    group->id = id;
    return *group;
  }
  static LibraryComponent& Component(ComponentLibrary& library, const char* name, uint16_t group) {
    LibraryComponent* c = library.components.NewItem(kLibraryComponentTag);
    c->name = name;
    c->groupId = group;
    return *c;
  }

  TemporaryFolder folder_;
  RecordingMessageSink sink_;
};

TEST_F(LibraryMergeTest, GroupsJoinTheirNamesakesAndTakenComponentNamesAreLeftOut) {
  // The target is taken from the program's list because FindComponent, used for the checks below,
  // is given no library and searches the program's own.
  ComponentLibrary& target = *ComponentLibraries()[static_cast<size_t>(FindOrAddLibraryFile(folder_.Path("t.cmp")))];
  Group(target.rootGroup, "Analog", 1);
  Component(target, "R", 1);

  // The source stays a local object outside that list, so a component found by name later must be
  // the merged one.
  ComponentLibrary source;
  ComponentGroup& analog = Group(source.rootGroup, "ANALOG", 7);
  Group(analog, "Filters", 8);
  Group(source.rootGroup, "Digital", 9);
  Component(source, "r", 7);          // taken, in any case
  Component(source, "LOWPASS", 8);    // goes to the new Analog/Filters
  Component(source, "NAND", 9);       // goes to the new Digital
  Component(source, "TOP", source.rootGroup.id);
  LibraryComponent& memo = Component(source, "OPA", 7);
  memo.memo = "kept";
  memo.pins.resize(2);

  const LibraryMergeResult result = MergeComponentLibrary(target, source);
  // LOWPASS, NAND, TOP and OPA are added. The fifth, r, meets the target's R and is skipped.
  EXPECT_EQ(result.added, 4);
  EXPECT_EQ(result.skipped, std::vector<std::string>{"r"});
  ASSERT_EQ(target.rootGroup.children.size(), 2u);
  const ComponentGroup& merged_analog = target.rootGroup.children[0];
  // ANALOG joins the existing group, which keeps its own spelling and id.
  EXPECT_EQ(merged_analog.name, "Analog");
  ASSERT_EQ(merged_analog.children.size(), 1u);
  const ComponentGroup& filters = merged_analog.children[0];
  EXPECT_EQ(filters.name, "Filters");
  const ComponentGroup& digital = target.rootGroup.children[1];
  EXPECT_EQ(digital.name, "Digital");
  // New groups take ids the target does not use yet.
  EXPECT_NE(filters.id, 1);
  EXPECT_NE(digital.id, 1);
  EXPECT_NE(digital.id, filters.id);

  const LibraryComponent* lowpass = FindComponent("LOWPASS");
  ASSERT_NE(lowpass, nullptr);
  EXPECT_EQ(lowpass->groupId, filters.id);
  EXPECT_EQ(FindComponent("NAND")->groupId, digital.id);
  // The root groups are matched with each other too, so a component at the top of the source lands
  // at the top of the target.
  EXPECT_EQ(FindComponent("TOP")->groupId, target.rootGroup.id);
  const LibraryComponent* opa = FindComponent("OPA");
  // Group 7 of the source became the target's group 1, and the component's id was translated with
  // it.
  EXPECT_EQ(opa->groupId, 1);
  EXPECT_EQ(opa->memo, "kept");
  EXPECT_EQ(opa->PinCount(), 2);
  // The target's own component is untouched.
  EXPECT_EQ(target.components.head->name, "R");
  EXPECT_EQ(target.components.head->groupId, 1);
}

TEST_F(LibraryMergeTest, PackagesWhoseDisplayNamesAreTakenAreLeftOut) {
  LibraryComponent opamp;
  opamp.name = "OPAMP";
  opamp.ResizePins(3);
  PackageEntry* own = AddPackage(opamp, false);
  own->master = "DIP8";

  // A list of its own plays the part of the packages read from a file. Both entries use the same
  // component, so their display names differ by the master alone.
  ItemList<PackageEntry> file;
  PackageEntry* same = file.NewItem(kPackageEntryTag);
  same->component = &opamp;
  // This differs from DIP8 in case only, which still counts as the same display name.
  same->master = "dip8";
  PackageEntry* other = file.NewItem(kPackageEntryTag);
  other->component = &opamp;
  other->master = "SO8";
  other->accel = "SOIC8";
  other->pins.resize(3);
  other->pins[2].name = "7";

  int added = 0;
  const std::vector<std::string> skipped = MergePackages(file, added);
  EXPECT_EQ(added, 1);
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_EQ(skipped[0], same->PackageDisplayName());
  const PackageEntry* merged = FindPackageByDisplayName(other->PackageDisplayName());
  ASSERT_NE(merged, nullptr);
  // The merged package is a new entry, so the file's list can be freed without taking it away.
  EXPECT_NE(merged, other);
  EXPECT_EQ(merged->accel, "SOIC8");
  EXPECT_EQ(merged->pins[2].name, "7");
  EXPECT_EQ(merged->component, &opamp);
  // The fixture frees just the program's packages, so this list is freed here.
  file.FreeAll();
}

TEST_F(LibraryMergeTest, TheOptionalListOfASubcktLineGivesItsNodeNames) {
  const struct {
    const char* line;
    std::vector<std::string> names;
  } cases[] = {
      {".SUBCKT U1 A B OPTIONAL: DPWR=$G_DPWR DGND=$G_DGND", {"DPWR", "DGND"}},
      {".SUBCKT U1 A OPTIONAL:  VCC = 5  VEE=-5 PARAMS: GAIN=1", {"VCC", "VEE"}},
      {".SUBCKT U1 A OPTIONAL: VCC=5 TEXT: T=1", {"VCC"}},
      {".SUBCKT U1 A OPTIONAL: VCC VEE=1", {"VCC"}},   // a name without "=" ends the list
      {".SUBCKT U1 A OPTIONAL: =1 VCC=2", {}},          // an empty name ends it at once
      {".SUBCKT U1 A PARAMS: OPTIONAL: X=1", {}},       // the list lies past the cut
      {".SUBCKT U1 A B", {}},
      {"X1 A B OPTIONAL: D=1", {}},
      {".SUBCKT U1 A OPTIONAL: AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=1", {}},  // 50 characters
  };
  // Blanks around the equals sign are allowed, and PARAMS: or TEXT: ends the list. In the second
  // case VCC = 5 and VEE=-5 give two names, and GAIN is no longer read.
  for (const auto& c : cases) EXPECT_EQ(OptionalNodeNames(c.line), c.names) << c.line;
}

TEST_F(LibraryMergeTest, ASubcktPackageOffersTheOptionalNodesOfItsLibraryDefinition) {
  {
    // The inner scope closes the file before it is searched. Its lower case keywords and the
    // continuation line with a plus sign must be understood as well.
    std::ofstream nom(folder_.Path("NOM.LIB"), std::ios::binary);
    nom << "* parts\r\n.subckt ls00 a b y\r\n+ optional: dpwr=$G_DPWR dgnd=$G_DGND\r\n.ends\r\n";
  }
  LibraryComponent gate;
  gate.name = "LS00";
  gate.definition = kDefinitionSubcircuit;
  gate.ResizePins(3);
  PackageEntry* package = AddPackage(gate, false);
  ASSERT_NE(package, nullptr);
  package->otherNames = {"OLD"};
  ImportOptionalPins(*package);
  // The names found replace the old list, so OLD is gone and not merely joined by the new ones.
  EXPECT_EQ(package->otherNames, (std::vector<std::string>{"DPWR", "DGND"}));
  const std::vector<std::string> choices = PackagePinChoices(*package);
  // This must hold before the next line, where taking 3 from a smaller unsigned size would wrap
  // around.
  ASSERT_GE(choices.size(), 3u);
  EXPECT_EQ(choices[choices.size() - 3], "DPWR");

  // A subcircuit no library holds leaves no further names.
  gate.name = "NOSUCH";
  // The package refers to the component and reads its name anew, so renaming the component is
  // enough to make the search fail.
  ImportOptionalPins(*package);
  EXPECT_TRUE(package->otherNames.empty());
}

}  // namespace

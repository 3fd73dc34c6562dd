#include "app/program_libraries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "circuit/package_library.h"
#include "core/file_names.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "platform/system/locations.h"

namespace {

// The program's libraries as built into the data folder beside the test programs.
class ProgramLibrariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramDataDirectory(QNTR_DATA_DIR);
    ProgramMessageRoutes().sink = &sink_;
  }
  void TearDown() override {
    ResetProgramState();
    PackageOption() = false;
    ProgramMessageRoutes().sink = nullptr;
    SetProgramDataDirectory("");
  }

  RecordingMessageSink sink_;
};

bool HasGroup(const ComponentGroup& group, uint16_t id) {
  if (group.id == id) return true;
  for (const ComponentGroup& child : group.children) {
    if (HasGroup(child, id)) return true;
  }
  return false;
}

TEST_F(ProgramLibrariesTest, TheDefaultLibrariesLoadAtStartUpWithNoMessage) {
  PackageOption() = true;
  ASSERT_EQ(LoadProgramLibraries(), 0);
  EXPECT_TRUE(sink_.Messages().empty());
  ASSERT_EQ(ComponentLibraries().size(), 1u);
  const ComponentLibrary& library = *ComponentLibraries()[0];
  EXPECT_EQ(library.fileName, DefaultComponentLibraryName());
  EXPECT_EQ(library.nameIndex.size(), static_cast<size_t>(library.components.count));
  EXPECT_GT(PackageLibrary().count, 0);
}

TEST_F(ProgramLibrariesTest, EveryComponentResolvesItsDefinitionPinsAndGroup) {
  ASSERT_EQ(LoadProgramLibraries(), 0);
  const ComponentLibrary& library = *ComponentLibraries()[0];
  // Shapes are checked once a shape library is installed beside the component library.
  const bool shapes_installed = FileExists(ProgramFilePath("Standard.shp")) == 0;
  std::set<int> kinds;
  for (const LibraryComponent* c = library.components.head; c != nullptr; c = c->next) {
    SCOPED_TRACE(c->name);
    const ComponentDefinition* row = FindComponentDefinition(c->definition);
    ASSERT_NE(row, nullptr);
    kinds.insert(c->definition);
    const std::string_view kind_name = ComponentDisplayName(c->definition);
    if (!kind_name.empty()) {
      EXPECT_EQ(c->shapeName, kind_name);
    }
    EXPECT_FALSE(c->shapeName.empty());
    EXPECT_EQ(FindComponent(c->name), c);
    EXPECT_TRUE(HasGroup(library.rootGroup, c->groupId));
    EXPECT_NE(c->groupId, library.rootGroup.id);
    // AND-OR groups hold groups of first-count inputs, which the kind's count does not give.
    const bool and_or_groups = c->definition >= 74 && c->definition <= 77;
    const int pins = GetComponentPinCount(c);
    EXPECT_GE(pins, 0);
    if (pins > 0 && !and_or_groups) {
      EXPECT_EQ(pins, c->PinCount());
    }
    if (shapes_installed) {
      EXPECT_NE(c->shape, nullptr);
    }
  }
  // Every kind a user places has a component: all but NULL and the unnamed row.
  for (int code = 1; code < kComponentDefinitionCount; ++code) {
    if (code == 126) continue;
    EXPECT_EQ(kinds.count(code), 1u) << "no component of kind " << code << " "
                                     << ComponentDisplayName(code);
  }
}

TEST_F(ProgramLibrariesTest, EveryDefaultPackageFindsItsComponentWithOnePinRecordPerPin) {
  PackageOption() = true;
  ASSERT_EQ(LoadProgramLibraries(), 0);
  for (const PackageEntry* p = PackageLibrary().head; p != nullptr; p = p->next) {
    SCOPED_TRACE(p->master + " " + p->componentName);
    ASSERT_NE(p->component, nullptr);
    EXPECT_EQ(p->PinCount(), p->component->PinCount());
    EXPECT_FALSE(p->protel.empty());
  }
}

TEST_F(ProgramLibrariesTest, AListedLibraryThatCannotBeReadIsDroppedAndTheDefaultTakesItsPlace) {
  FindOrAddLibraryFile(DataDirectory() + "missing.cmp");
  ASSERT_EQ(LoadProgramLibraries(), 0);
  ASSERT_EQ(sink_.Messages().size(), 1u);
  ASSERT_EQ(ComponentLibraries().size(), 1u);
  EXPECT_EQ(ComponentLibraries()[0]->fileName, DefaultComponentLibraryName());
}

TEST_F(ProgramLibrariesTest, WithoutItsDefaultLibraryStartUpFailsAfterAMessage) {
  SetProgramDataDirectory("/nonexistent-quanterel-data");
  EXPECT_EQ(LoadProgramLibraries(), 15055);
  // One message for the shape library, one for the component library.
  EXPECT_EQ(sink_.Messages().size(), 2u);
  EXPECT_TRUE(ComponentLibraries().empty());
}

}  // namespace

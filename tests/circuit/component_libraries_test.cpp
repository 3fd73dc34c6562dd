/*
 * Tests the program-wide list of component libraries and the search for a component by name across
 * it. Libraries are searched in the order they were added. Within one, the search either walks the
 * components or uses a name index built beforehand, and the two differ in how they treat an
 * excluded component. Because the list outlives a test, the program state is reset before and
 * after each one.
 */
#include "circuit/component_libraries.h"

#include <gtest/gtest.h>

#include "circuit/component_definition.h"
#include "core/program_state.h"

namespace {

class ComponentLibrariesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }

  ComponentLibrary& Library(const char* file) {
    return *ComponentLibraries()[static_cast<size_t>(FindOrAddLibraryFile(file))];
  }
  LibraryComponent* Add(ComponentLibrary& library, const char* name, int definition = 1) {
    LibraryComponent* c = library.components.NewItem(kLibraryComponentTag);
    c->name = name;
    c->definition = static_cast<int16_t>(definition);
    return c;
  }
};

TEST_F(ComponentLibrariesTest, NoLibrariesHoldNoComponents) {
  EXPECT_EQ(TotalComponents(), 0);
  EXPECT_EQ(FindComponent("R"), nullptr);
  EXPECT_EQ(FindComponent(""), nullptr);
}

TEST_F(ComponentLibrariesTest, TheFirstLibraryWinsEvenOverALaterExactMatch) {
  ComponentLibrary& first = Library("/a.cmp");
  ComponentLibrary& second = Library("/b.cmp");
  LibraryComponent* lower = Add(first, "resistor");
  Add(second, "RESISTOR");
  // The exact match in the second library is never reached, because a match that ignores case in
  // the first one ends the search.
  EXPECT_EQ(FindComponent("RESISTOR"), lower);
  EXPECT_EQ(FindOrAddLibraryFile("/B.CMP"), 1);
  EXPECT_EQ(TotalComponents(), 2);
}

TEST_F(ComponentLibrariesTest, TheExactCaseIsPreferredWithinALibraryWithoutAnIndex) {
  ComponentLibrary& library = Library("/a.cmp");
  LibraryComponent* lower = Add(library, "diode");
  LibraryComponent* upper = Add(library, "DIODE");
  EXPECT_EQ(FindComponent("DIODE"), upper);
  // No name has this exact case, so the first one that matches without regard to case is taken.
  EXPECT_EQ(FindComponent("Diode"), lower);
}

TEST_F(ComponentLibrariesTest, TheIndexIgnoresTheExclusionAndTheWalksHonourIt) {
  ComponentLibrary& library = Library("/a.cmp");
  LibraryComponent* only = Add(library, "X1");
  EXPECT_EQ(FindComponent("x1", only), nullptr);
  library.BuildNameIndex();
  // Once the index exists, the same call returns the very component it was told to exclude.
  EXPECT_EQ(FindComponent("x1", only), only);
}

TEST_F(ComponentLibrariesTest, ShortComponentsAreSkippedOnRequest) {
  ComponentLibrary& library = Library("/a.cmp");
  Add(library, "S", kDefinitionShort);
  LibraryComponent* other = Add(library, "s");
  EXPECT_EQ(FindComponent("S", nullptr, true), other);
}

TEST_F(ComponentLibrariesTest, ThePlaceholderIsFoundByNameUnlessExcluded) {
  // The placeholder is found while no library is loaded.
  EXPECT_EQ(FindComponent("component not found"), &NotFoundComponent());
  EXPECT_EQ(NotFoundComponent().definition, kDefinitionBlank);
  ComponentLibrary& library = Library("/a.cmp");
  LibraryComponent* own = Add(library, "Component Not Found");
  EXPECT_EQ(FindComponent("Component Not Found", &NotFoundComponent()), own);
}

TEST_F(ComponentLibrariesTest, RemovingALibraryKeepsTheOthersInOrder) {
  Library("/a.cmp");
  Library("/b.cmp");
  Library("/c.cmp").rootGroup.AddGroup(false)->name = "G";
  ComponentGroup* root = &ComponentLibraries()[2]->rootGroup;
  RemoveComponentLibrary(1);
  ASSERT_EQ(ComponentLibraries().size(), 2u);
  EXPECT_EQ(ComponentLibraries()[1]->fileName, "/c.cmp");
  // The root group keeps its address when its library moves from position 2 to 1, so the parent
  // pointers into it stay valid.
  EXPECT_EQ(ComponentLibraries()[1]->rootGroup.children[0].parent, root);
}

TEST_F(ComponentLibrariesTest, PurgingRemovesOnlyTemporaryComponents) {
  ComponentLibrary& library = Library("/a.cmp");
  Add(library, "KEEP");
  Add(library, "TEMP")->flags = kComponentTemporary;
  library.temporaryCount = 1;
  library.BuildNameIndex();
  PurgeDeletedComponents(&library);
  ASSERT_EQ(library.components.count, 1);
  EXPECT_EQ(library.components.tail, library.components.head);
  // The index was built while TEMP existed, so the purge must also take it out of there, or the
  // search would return a freed record.
  EXPECT_EQ(FindComponent("TEMP"), nullptr);
  EXPECT_EQ(library.temporaryCount, 0);
  PurgeDeletedComponents(nullptr);
}

}  // namespace

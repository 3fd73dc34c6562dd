/*
 * Checks how palettes pick their components, size their lists, word their labels and keep the
 * chosen component valid. The tests work on program-wide state (the library list, the palette
 * names and the current component), so the fixture resets it before and after each test. Tests
 * that need components fill libraries through the fixture's helpers and then ask the palette
 * functions, which find a component by the palette number in its flags.
 */
#include "app/component_palettes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/component_libraries.h"
#include "core/program_state.h"

namespace {

class ComponentPalettesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ApplyDefaultComponentButtons();
  }
  void TearDown() override { ResetProgramState(); }

  // The library's place in the list follows from the first call for its file, so the order of
  // these calls sets the library order a test sees.
  static ComponentLibrary& Library(const char* file) {
    return *ComponentLibraries()[static_cast<size_t>(FindOrAddLibraryFile(file))];
  }
  static LibraryComponent* Add(ComponentLibrary& library, const char* name, int palette) {
    LibraryComponent* c = library.components.NewItem(kLibraryComponentTag);
    c->name = name;
    c->definition = 1;
    // The palette number sits in the low bits, so palette 3 gives 0x1003.
    c->flags = static_cast<uint16_t>(0x1000 | palette);
    return c;
  }
  static std::vector<std::string> Names(const std::vector<LibraryComponent*>& components) {
    std::vector<std::string> names;
    for (const LibraryComponent* c : components) names.push_back(c->name);
    return names;
  }
};

// L is added after C but belongs to the first library, so it is listed before C: insertion order
// counts only within one library.
TEST_F(ComponentPalettesTest, APaletteListsItsComponentsInLibraryAndListOrder) {
  ComponentLibrary& first = Library("/a.cmp");
  ComponentLibrary& second = Library("/b.cmp");
  Add(first, "R", 1);
  Add(first, "AND", 3);
  Add(first, "None", 0);
  Add(second, "C", 1);
  Add(first, "L", 1);
  EXPECT_EQ(Names(PaletteComponents(1)), (std::vector<std::string>{"R", "L", "C"}));
  EXPECT_EQ(Names(PaletteComponents(3)), (std::vector<std::string>{"AND"}));
  // Palette 0 is "no palette", never a palette of its own.
  EXPECT_TRUE(PaletteComponents(0).empty());
  EXPECT_TRUE(PaletteComponents(10).empty());
}

// From 20 components on the list stops growing: 45 give 13 * 20 + 8 = 268, just as 20 do. The
// combo's drop height has room for one item more than the list, so an empty palette still gets 15
// + 12 = 27.
TEST_F(ComponentPalettesTest, TwentyComponentsMakeTheListScroll) {
  struct Case {
    int count;
    PaletteSizes expected;
  };
  // Widest name 50, list items 13, combo items 15, scroll bar 16.
  const Case cases[] = {
      {19, {62, 13 * 19 + 6, 69, 13 * 19 + 12, 74, 15 * 20 + 12, 81, 22}},
      {20, {70, 13 * 20 + 8, 77, 13 * 20 + 14, 74, 15 * 21 + 12, 81, 22}},
      {45, {70, 13 * 20 + 8, 77, 13 * 20 + 14, 74, 15 * 21 + 12, 81, 22}},
      {0, {62, 6, 69, 12, 74, 15 + 12, 81, 22}},
  };
  for (const Case& c : cases) {
    const PaletteSizes sizes = ComputePaletteSizes(50, 13, 15, c.count, 16);
    EXPECT_EQ(sizes.list_width, c.expected.list_width) << c.count;
    EXPECT_EQ(sizes.list_height, c.expected.list_height) << c.count;
    EXPECT_EQ(sizes.list_button_width, c.expected.list_button_width) << c.count;
    EXPECT_EQ(sizes.list_button_height, c.expected.list_button_height) << c.count;
    EXPECT_EQ(sizes.combo_width, c.expected.combo_width) << c.count;
    EXPECT_EQ(sizes.combo_drop_height, c.expected.combo_drop_height) << c.count;
    EXPECT_EQ(sizes.combo_button_width, c.expected.combo_button_width) << c.count;
  }
  // Item heights of 0 count as 1.
  EXPECT_EQ(ComputePaletteSizes(0, 0, 0, 3, 16).list_height, 9);
}

// These functions take an index from 0 and show it plus one, so 2 reads as Ctrl+3.
// PaletteComponents counts from 1 instead, with 0 for none.
TEST_F(ComponentPalettesTest, TextsCarryThePalettesNameAndNumber) {
  EXPECT_EQ(PaletteMenuText(2), "&3:Digital\tCtrl+3");
  EXPECT_EQ(PaletteToolTipText(0), "Analog (Ctrl+1)");
  EXPECT_EQ(PaletteHintText(2), "Component Palette. Digital");
  PaletteNames()[8] = "Mine";
  EXPECT_EQ(PaletteMenuText(8), "&9:Mine\tCtrl+9");
}

TEST_F(ComponentPalettesTest, TheChosenComponentNeverOutlivesItsLibrary) {
  ComponentLibrary& library = Library("/a.cmp");
  Add(library, "Capacitor", 1);
  // Placed second and in lower case, so choosing it shows that the search for RESISTOR ignores
  // case and comes before the fallback to the first component.
  LibraryComponent* resistor = Add(library, "resistor", 1);
  SelectDefaultComponent();
  EXPECT_EQ(CurrentComponent(), resistor);
  SelectDefaultComponent("capacitor");
  EXPECT_EQ(CurrentComponent()->name, "Capacitor");
  // A recent name no library has falls back to RESISTOR; the placeholder is never chosen.
  SelectDefaultComponent("Component Not Found");
  EXPECT_EQ(CurrentComponent(), resistor);
  library.Free();
  EXPECT_EQ(CurrentComponent(), nullptr);
  // The freed library still holds index 0; once it is removed, /b.cmp is the first library.
  RemoveComponentLibrary(0);

  ComponentLibrary& other = Library("/b.cmp");
  LibraryComponent* first = Add(other, "X1", 2);
  SelectDefaultComponent();
  EXPECT_EQ(CurrentComponent(), first);  // no RESISTOR: the first component of the first library
  RemoveComponentLibrary(FindOrAddLibraryFile("/b.cmp"));
  EXPECT_EQ(CurrentComponent(), nullptr);
}

}  // namespace

/*
 * Checks the menu entries built from the recent-file list and from the component libraries: their
 * texts, order, command ids, greying and column breaks. The component tests fill libraries held in
 * program-wide state, then ask for the entries of one group at a time, passing the index of the
 * library's first component so that command ids stay distinct across libraries. A fixture resets
 * that state around each of them.
 */
#include "app/menu_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "core/last_used.h"
#include "core/program_state.h"

namespace {

std::vector<std::string> Texts(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> texts;
  for (const MenuEntry& entry : entries) {
    // Column breaks become a trailing "|", so a comparison of texts also catches an unexpected
    // break.
    texts.push_back(entry.kind == MenuEntry::Kind::separator ? "-" : entry.text + (entry.column_break ? "|" : ""));
  }
  return texts;
}

TEST(MenuEntriesTest, RecentFilesAreNumberedOverTheShownSlots) {
  CLastUsed files;
  files.Init(8, "FILE_", "");
  files.Add("/c/third.cir");
  files.Add("/c/second.cir");
  files.Add("/c/first.cir");
  files.Add("/c/second.cir");  // to the front: second, first, third
  std::vector<MenuEntry> entries = RecentFileMenuEntries(files);
  // Three distinct paths, the separator and Exit make five; adding second.cir again only reorders
  // the list. The assertion stops the test before a short result is indexed.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].text, "&1 /c/second.cir");
  EXPECT_EQ(entries[0].id, 57616);
  EXPECT_EQ(entries[2].id, 57618);
  EXPECT_EQ(entries[3].kind, MenuEntry::Kind::separator);
  EXPECT_EQ(entries[3].id, 57615);
  EXPECT_EQ(entries[4].id, 12512);
  EXPECT_EQ(entries[4].text, "E&xit\tAlt+F4");

  CLastUsed empty;
  empty.Init(8, "FILE_", "");
  entries = RecentFileMenuEntries(empty);
  ASSERT_EQ(entries.size(), 1u);  // Exit directly after the File menu's own separator
  EXPECT_EQ(entries[0].id, 12512);
}

TEST(MenuEntriesTest, LongTextsAreShortenedAfterFortyCharacters) {
  const std::string forty(40, 'a');
  EXPECT_EQ(ShortMenuText(forty), forty);
  // 41 characters become 35 plus three dots, 38 in all, while exactly 40 stay whole.
  EXPECT_EQ(ShortMenuText(forty + "b"), std::string(35, 'a') + "...");
  EXPECT_EQ(ShortMenuText(""), "");
}

class ComponentMenuEntriesTest : public ::testing::Test {
 protected:
  // Libraries left by an earlier test would shift the component indices, and with them the
  // expected command ids.
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }

  static ComponentLibrary& Library(const char* file) {
    return *ComponentLibraries()[static_cast<size_t>(FindOrAddLibraryFile(file))];
  }
  static LibraryComponent* Add(ComponentLibrary& library, const std::string& name, uint16_t group, int definition = 1) {
    LibraryComponent* c = library.components.NewItem(kLibraryComponentTag);
    c->name = name;
    c->definition = static_cast<int16_t>(definition);
    c->groupId = group;
    c->autoMacro = true;  // drawn without a shape: not greyed
    return c;
  }
};

TEST_F(ComponentMenuEntriesTest, GroupsComeFirstThenASeparatorThenTheGroupsComponents) {
  ComponentLibrary& first = Library("/a.cmp");
  ComponentLibrary& library = Library("/b.cmp");
  Add(first, "Other", 0);
  library.rootGroup.id = 0;
  library.rootGroup.AddGroup(true);
  library.rootGroup.AddGroup(true);
  // Taken after both groups are added, so a later AddGroup cannot move the element the pointer
  // refers to.
  ComponentGroup* analog = &library.rootGroup.children[0];
  analog->name = "Analog";
  library.rootGroup.children[1].name.clear();  // a group without a name has no popup
  Add(library, "R", 0);
  Add(library, "Q1", analog->id);
  LibraryComponent* greyed = Add(library, "NoShape", 0);
  greyed->autoMacro = false;
  Add(library, "S", 0, kDefinitionShort);
  // 0xFFFF is not the root's id 0, yet the component is expected in the root menu.
  Add(library, "Loose", 0xFFFF);

  const int first_index = FirstComponentIndexOf(library);
  // The one component of /a.cmp comes before this library's.
  EXPECT_EQ(first_index, 1);
  const std::vector<MenuEntry> root = ComponentMenuEntries(library, library.rootGroup, first_index);
  EXPECT_EQ(Texts(root), (std::vector<std::string>{"Analog", "-", "R", "NoShape", "Loose"}));
  EXPECT_EQ(root[0].kind, MenuEntry::Kind::popup);
  EXPECT_EQ(root[0].group, analog);
  // Commands count every component of the library, the skipped ones too.
  EXPECT_EQ(root[2].id, 32001);
  // Ids are 32000 plus the first index plus the position in the library: NoShape is at position 2,
  // so 32000 + 1 + 2. S takes 32004 without being shown, which leaves 32005 for Loose.
  EXPECT_EQ(root[3].id, 32003);
  EXPECT_TRUE(root[3].greyed);
  EXPECT_FALSE(root[2].greyed);
  EXPECT_EQ(root[4].id, 32005);

  const std::vector<MenuEntry> group = ComponentMenuEntries(library, *analog, first_index);
  EXPECT_EQ(Texts(group), (std::vector<std::string>{"Q1"}));
  // Numbering does not restart within a group: Q1 is at position 1 of the library, so 32000 + 1 +
  // 1.
  EXPECT_EQ(group[0].id, 32002);
}

TEST_F(ComponentMenuEntriesTest, ThirtyComponentsFillAColumnOfTwentyFiveAndStartAnother) {
  ComponentLibrary& library = Library("/a.cmp");
  library.rootGroup.id = 0;
  for (int i = 1; i <= 30; ++i) Add(library, "C" + std::to_string(i), 0);
  const std::vector<MenuEntry> entries = ComponentMenuEntries(library, library.rootGroup, 0);
  ASSERT_EQ(entries.size(), 30u);
  // The break is set on the entry that opens the new column, index 25 being the 26th component.
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].column_break, i == 25) << i;
}

}  // namespace

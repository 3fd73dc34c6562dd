/*
 * Exercises editing of the component libraries: adding components, changing definitions, dragging
 * items in the tree, the recent list, searching and saving. The libraries live in a program-wide
 * list, so the fixture resets that state around each test and keeps its files in a temporary
 * folder. Small helpers build libraries, groups and components directly. The tests then call the
 * editing functions and read the results back as lists of names, in list order. A component
 * belongs to a group by id alone, which is why many checks compare groupId with a group's id.
 */
#include "libraries/components/component_editing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/component_library_file.h"
#include "circuit/library_component.h"
#include "circuit/shape_library.h"
#include "core/file_names.h"
#include "core/key_value_file.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "libraries/components/component_tree_drop.h"
#include "libraries/components/library_file_sections.h"
#include "libraries/components/recent_components.h"
#include "tests/support/temporary_folder.h"

namespace {

class ComponentEditingTest : public ::testing::Test {
 protected:
  // The state is reset before the sink and the data directory are set, as a later reset could undo
  // them. Messages go to sink_, where a test can read them.
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
    SetDataDirectory(folder_.path());
  }
  // The routes hold a plain pointer to sink_, a member of the fixture, so they are reset here,
  // before the fixture is destroyed.
  void TearDown() override {
    ResetMessageRoutes();
    ResetProgramState();
  }

  // Registers a file name in the program's list and returns its library. The list holds pointers,
  // so the reference still names the same library after the list is reordered.
  ComponentLibrary& Library(const std::string& name) {
    const int index = FindOrAddLibraryFile(folder_.Path(name));
    ComponentLibrary& library = *ComponentLibraries()[static_cast<size_t>(index)];
    library.rootGroup.name = name;
    return library;
  }
  // Adds a group under the given parent, or under the library's root when the parent is null. The
  // id is set by hand and not checked, so a test must choose ids that are free.
  static ComponentGroup& Group(ComponentLibrary& library, const char* name, uint16_t id,
                               ComponentGroup* parent = nullptr) {
    ComponentGroup& in = parent != nullptr ? *parent : library.rootGroup;
    ComponentGroup* group = in.AddGroup(false);
    group->name = name;
    group->id = id;
    return *group;
  }
  // Appends a component without checking its name or whether a group with this id exists.
  static LibraryComponent& Component(ComponentLibrary& library, const char* name, uint16_t group) {
    LibraryComponent* c = library.components.NewItem(kLibraryComponentTag);
    c->name = name;
    c->groupId = group;
    return *c;
  }
  static std::vector<std::string> Names(const ComponentLibrary& library) {
    std::vector<std::string> names;
    for (const LibraryComponent* c = library.components.head; c != nullptr; c = c->next) names.push_back(c->name);
    return names;
  }
  static std::vector<std::string> Children(const ComponentGroup& group) {
    std::vector<std::string> names;
    for (const ComponentGroup& child : group.children) names.push_back(child.name);
    return names;
  }

  TemporaryFolder folder_;
  RecordingMessageSink sink_;
};

TEST_F(ComponentEditingTest, NewComponentsTakeTheFirstFreeNumberedNameAndTheirPlace) {
  ComponentLibrary& library = Library("a.cmp");
  LibraryComponent& first = Component(library, "new_1", 3);
  Component(library, "R", 3);
  // new_1 is taken, so the number goes on to 2. The new component stands directly after the one
  // passed in, not at the end, and joins that one's group 3.
  LibraryComponent* made = AddLibraryComponent(library, &first, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "new_2");
  EXPECT_EQ(made->groupId, 3);
  EXPECT_EQ(made->flags, kComponentShowPart);
  EXPECT_EQ(Names(library), (std::vector<std::string>{"new_1", "new_2", "R"}));
  // The count is kept beside the links, so an insertion in the middle has to update both.
  EXPECT_EQ(library.components.count, 3);
}

TEST_F(ComponentEditingTest, ADefinitionChangeTakesTheFirstLegalPairOfCounts) {
  ComponentLibrary& library = Library("a.cmp");
  LibraryComponent& c = Component(library, "X", 1);
  // Counts of 7 and 9 are set first, so that the pair found afterwards must come from
  // ChangeDefinition.
  c.firstCount = 7;
  c.secondCount = 9;
  ChangeDefinition(c, kDefinitionStimulus);
  // A stimulus needs at least one node: (0, 1) is the first legal pair.
  EXPECT_EQ(c.firstCount, 0);
  EXPECT_EQ(c.secondCount, 1);
  EXPECT_TRUE(ValidatePinCounts(c, false));
  c.secondCount = 40;
  EXPECT_FALSE(ValidatePinCounts(c, false));
}

TEST_F(ComponentEditingTest, LibraryRootNamesGetTheComponentLibraryExtension) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"parts", "parts.CMP"}, {"parts.lib", "parts.CMP"}, {"parts.cmp", "parts.cmp"}, {"/d/x.Cmp", "/d/x.Cmp"}};
  // A different extension is replaced, while .cmp in any mix of case stays as typed.
  for (const auto& [typed, kept] : cases) EXPECT_EQ(LibraryRootName(typed), kept) << typed;
}

TEST_F(ComponentEditingTest, GroupsInUseAreKeptAndGroupIdsAreFreeInBothLibraries) {
  ComponentLibrary& a = Library("a.cmp");
  ComponentLibrary& b = Library("b.cmp");
  ComponentGroup& g1 = Group(a, "G1", 1);
  Group(b, "G2", 2);
  Component(a, "R", 1);
  EXPECT_TRUE(GroupIsUsed(g1));
  ComponentGroup fresh;
  // Id 1 is used in the first library and id 2 in the second, so 3 is the lowest id free in both.
  AssignFreeGroupId(fresh, 1, &a, &b);
  EXPECT_EQ(fresh.id, 3);
}

// In each drop the first pair is the dragged item and the second the target, with the pointer that
// does not apply left null. The third argument asks for a copy, the fourth for a drop into the
// target instead of beside it. Groups are looked up by index again for each drop, because a drop
// changes which group stands at an index.
TEST_F(ComponentEditingTest, DropsMoveAndCopyComponentsAndGroups) {
  ComponentLibrary& a = Library("a.cmp");
  Group(a, "Analog", 1);
  Group(a, "Digital", 2);
  Group(a, "Other", 3);
  LibraryComponent& r = Component(a, "R", 1);
  LibraryComponent& c = Component(a, "C", 1);
  LibraryComponent& gate = Component(a, "AND", 2);

  // Ctrl held: a copy with the same name directly after the target.
  DropResult copied = DropTreeItem({nullptr, &r}, {nullptr, &gate}, true, false);
  ASSERT_TRUE(copied.changed);
  EXPECT_EQ(Names(a), (std::vector<std::string>{"R", "C", "AND", "R"}));
  // The copy takes the target's group 2, not group 1 of the component it was copied from.
  EXPECT_EQ(copied.current.component->groupId, 2);

  // A component dropped after a first-level group would land in the root: nothing happens.
  EXPECT_FALSE(DropTreeItem({nullptr, &c}, {&a.rootGroup.children[0], nullptr}, false, false).changed);
  // Into a group: moved to the front with the group's id.
  ASSERT_TRUE(DropTreeItem({nullptr, &c}, {&a.rootGroup.children[2], nullptr}, false, true).changed);
  // The move changes both the place in the component list and the group id. Either one alone would
  // leave the tree and the list at odds.
  EXPECT_EQ(Names(a).front(), "C");
  EXPECT_EQ(c.groupId, 3);

  // Groups: onto a later sibling it goes after it, onto an earlier one before it.
  DropResult after = DropTreeItem({&a.rootGroup.children[0], nullptr}, {&a.rootGroup.children[1], nullptr}, false, false);
  ASSERT_TRUE(after.changed);
  EXPECT_EQ(Children(a.rootGroup), (std::vector<std::string>{"Digital", "Analog", "Other"}));
  EXPECT_EQ(after.current.group->name, "Analog");
  // Other, at index 2, lands on Digital, at index 0. The target comes earlier, so Other goes in
  // front of it.
  ASSERT_TRUE(DropTreeItem({&a.rootGroup.children[2], nullptr}, {&a.rootGroup.children[0], nullptr}, false, false).changed);
  EXPECT_EQ(Children(a.rootGroup), (std::vector<std::string>{"Other", "Digital", "Analog"}));
  // Into another group's expand button: its first child; never into its own subgroup.
  ASSERT_TRUE(DropTreeItem({&a.rootGroup.children[0], nullptr}, {&a.rootGroup.children[1], nullptr}, false, true).changed);
  // Other stood before Digital, so taking it out of the root moves Digital from index 1 to 0. The
  // checks below use the new index.
  EXPECT_EQ(Children(a.rootGroup), (std::vector<std::string>{"Digital", "Analog"}));
  EXPECT_EQ(Children(a.rootGroup.children[0]), (std::vector<std::string>{"Other"}));
  // The parent pointer has to follow the move, since it must point at the group where it stands
  // now.
  EXPECT_EQ(a.rootGroup.children[0].children[0].parent, &a.rootGroup.children[0]);
  EXPECT_FALSE(
      DropTreeItem({&a.rootGroup.children[0], nullptr}, {&a.rootGroup.children[0].children[0], nullptr}, false, true).changed);
}

TEST_F(ComponentEditingTest, AGroupCopiedToAnotherLibraryKeepsItsComponentsUnderNewIds) {
  ComponentLibrary& a = Library("a.cmp");
  ComponentLibrary& b = Library("b.cmp");
  // The ids 2 and 3 used below Top meet an id 2 already taken in the other library. Keeping them
  // would put R into the group Used as well.
  ComponentGroup& top = Group(a, "Top", 1);
  Group(a, "S1", 2, &top);
  Component(a, "R", 2);
  Group(a, "S2", 3, &a.rootGroup.children[0]);
  Component(a, "C", 3);
  Group(b, "Existing", 1);
  Group(b, "Used", 2);
  DropResult moved = DropTreeItem({&a.rootGroup.children[0], nullptr}, {&b.rootGroup, nullptr}, false, false);
  ASSERT_TRUE(moved.changed);
  // Moved to another library: the copy is there, the original and its components are gone.
  EXPECT_TRUE(a.rootGroup.children.empty());
  EXPECT_EQ(a.components.count, 0);
  // The moved group comes first, in front of Existing and Used.
  ASSERT_EQ(b.rootGroup.children.size(), 3u);
  const ComponentGroup& copy = b.rootGroup.children[0];
  EXPECT_EQ(copy.name, "Top");
  ASSERT_EQ(copy.children.size(), 2u);
  EXPECT_NE(copy.children[0].id, copy.children[1].id);
  for (const ComponentGroup& g : copy.children) EXPECT_NE(g.id, 0);
  ASSERT_EQ(b.components.count, 2);
  // The components are renumbered together with their groups: R follows the copy of S1 and C the
  // copy of S2.
  EXPECT_EQ(b.components.head->groupId, copy.children[0].id);
  EXPECT_EQ(b.components.tail->groupId, copy.children[1].id);
}

TEST_F(ComponentEditingTest, LibraryRootsDroppedOnRootsReorderTheList) {
  ComponentLibrary& first = Library("1.cmp");
  ComponentLibrary& second = Library("2.cmp");
  ComponentLibrary& third = Library("3.cmp");
  ASSERT_TRUE(DropTreeItem({&first.rootGroup, nullptr}, {&third.rootGroup, nullptr}, false, false).changed);
  // Gives the list order as the first characters of the root names, so 1.cmp, 2.cmp and 3.cmp read
  // as 123.
  auto order = [] {
    std::string text;
    for (const auto& l : ComponentLibraries()) text += l->rootGroup.name.substr(0, 1);
    return text;
  };
  EXPECT_EQ(order(), "231");
  (void)second;
  // The first library is now last and is dropped on the one at index 0. The target is earlier, so
  // it goes before it and the old order returns.
  ASSERT_TRUE(DropTreeItem({&first.rootGroup, nullptr}, {&ComponentLibraries()[0]->rootGroup, nullptr}, false, false).changed);
  EXPECT_EQ(order(), "123");
}

TEST_F(ComponentEditingTest, RecentComponentsKeepTenMostRecentFirstAndNumberTheMenuFromOneToZero) {
  // The eleventh entry pushes out C1. Adding c5 then finds C5 without regard to case and moves it
  // to the front in the new spelling, so ten entries remain, from c5 and C11 down to C2.
  for (int i = 1; i <= 11; ++i) AddRecentComponent("C" + std::to_string(i));
  AddRecentComponent("c5");
  const std::vector<RecentComponentItem> items = RecentComponentMenuItems();
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[0].text, "&1 c5");
  EXPECT_EQ(items[0].command, 17350);
  // The tenth entry takes the digit 0, which keeps the menu key a single character.
  EXPECT_EQ(items[9].text, "&0 C2");
  for (const RecentComponentItem& item : items) EXPECT_NE(item.text, "C1");
}

TEST_F(ComponentEditingTest, FindPatternsMatchTheNameBeginningAndSkipShorts) {
  ComponentLibrary& a = Library("a.cmp");
  Component(a, "RES", 1);
  Component(a, "Ris", 1);
  Component(a, "RS", 1);
  Component(a, "Relay", 1);
  Component(a, "RE_SHORT", 1).definition = kDefinitionShort;
  // Text without wildcards is compared with the beginning of the name, ignoring case. RE_SHORT
  // begins with it too but is left out for its definition.
  EXPECT_EQ(ComponentsMatching("re"), (std::vector<std::string>{"RES", "Relay"}));
  // The question mark stands for exactly one character, so RS fails: after its S is used up,
  // nothing is left for the S in the pattern.
  EXPECT_EQ(ComponentsMatching("R?S*"), (std::vector<std::string>{"RES", "Ris"}));
}

TEST_F(ComponentEditingTest, TheLibraryListIsKeptInTheSettingsAndReadBackInOrder) {
  Library("one.cmp");
  Library("two.cmp");
  IOKEYS out;
  const std::string path = folder_.Path("settings.txt");
  ASSERT_EQ(out.OpenWrite(path), 0);
  out.WriteSectionHeader("Component Files");
  // The same function writes or reads the section, depending on how the IOKEYS object was opened.
  ComponentFilesSection(out);
  ASSERT_EQ(out.Close(), 0);
  // The list is emptied first, so the two libraries found below must come from the file.
  FreeAllComponentLibraries();
  IOKEYS in;
  ASSERT_EQ(in.OpenRead(path), 0);
  std::string header;
  EXPECT_EQ(in.NextKeyLine(header), 0);  // the section's header line
  ComponentFilesSection(in);
  ASSERT_EQ(ComponentLibraries().size(), 2u);
  EXPECT_EQ(ComponentLibraries()[1]->fileName, folder_.Path("two.cmp"));
}

TEST_F(ComponentEditingTest, AFailedSaveSaysWhyAndTheNextLibraryIsStillWritten) {
  // The folder in this name does not exist, so the library can be listed but its file cannot be
  // written.
  ComponentLibrary& lost = Library("no-such-folder/lost.cmp");
  Component(lost, "R", 0);
  ComponentLibrary& kept = Library("kept.cmp");
  Component(kept, "C", 0);
  // The error code of the failed library is returned even though the one after it is saved.
  EXPECT_EQ(SaveComponentLibraries(), 15055);
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_NE(sink_.Messages()[0].text.find("lost.cmp"), std::string::npos) << sink_.Messages()[0].text;
  EXPECT_TRUE(std::filesystem::exists(folder_.Path("kept.cmp")));
  // Nothing but the libraries is left in the folder: no temporary file stays behind.
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"kept.cmp"}));
}

}  // namespace

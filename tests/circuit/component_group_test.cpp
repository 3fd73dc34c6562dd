/*
 * Tests the tree of component groups: searching it by name, adding groups at the end or at the
 * front, and handing out ids and default names. Groups hold their children by value and point back
 * to their parent, so adding a sibling can move groups, and the links below them have to follow.
 */
#include "circuit/component_group.h"

#include <gtest/gtest.h>

#include "core/message_routes.h"
#include "core/recording_message_sink.h"

namespace {

class ComponentGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
  }
  // The program-wide routes point at sink_, a member of the fixture, so they are reset before it
  // is destroyed.
  void TearDown() override { ResetMessageRoutes(); }

  ComponentGroup& Add(ComponentGroup& parent, const char* name, uint16_t id) {
    ComponentGroup* group = parent.AddGroup(false);
    group->name = name;
    group->id = id;
    return *group;
  }

  RecordingMessageSink sink_;
  ComponentGroup root_;
};

TEST_F(ComponentGroupTest, FindGroupSearchesDescendantsDepthFirst) {
  root_.name = "Analog";
  ComponentGroup& passives = Add(root_, "Passives", 1);
  Add(passives, "Shared", 2);
  Add(root_, "Shared", 3);
  EXPECT_EQ(root_.FindGroup("analog"), nullptr);  // the group itself is not tested
  ASSERT_NE(root_.FindGroup("SHARED"), nullptr);
  // Depth first means the Shared inside Passives (id 2) is met before the root's own child of that
  // name (id 3).
  EXPECT_EQ(root_.FindGroup("SHARED")->id, 2);
}

TEST_F(ComponentGroupTest, InsertingAtTheFrontKeepsEveryParentLink) {
  ComponentGroup& a = Add(root_, "A", 1);
  Add(a, "A1", 2);
  Add(root_, "B", 3);
  ComponentGroup* front = root_.AddGroup(false, 0);
  ASSERT_NE(front, nullptr);
  ASSERT_EQ(root_.children.size(), 3u);
  EXPECT_EQ(root_.children[1].name, "A");
  for (ComponentGroup& child : root_.children) {
    EXPECT_EQ(child.parent, &root_);
    for (ComponentGroup& grandchild : child.children) EXPECT_EQ(grandchild.parent, &child);
  }
}

TEST_F(ComponentGroupTest, NamedGroupTakesTheLowestFreeIdAndTheDefaultName) {
  root_.id = 0;
  Add(root_, "A", 1);
  Add(root_.children[0], "A1", 3);
  ComponentGroup* added = root_.AddGroup(true);
  ASSERT_NE(added, nullptr);
  // Ids 0, 1 and 3 are in use, so the gap at 2 is filled instead of continuing with 4.
  EXPECT_EQ(added->id, 2);
  EXPECT_EQ(added->name, "New Group");
}

TEST_F(ComponentGroupTest, TooDeepAGroupGetsNoChildAndNoMessage) {
  root_.depth = kMaxGroupDepth;
  EXPECT_EQ(root_.AddGroup(true), nullptr);
  EXPECT_TRUE(root_.children.empty());
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(ComponentGroupTest, FindOrAddGroupAddsOnceAndTellsTheMenu) {
  static int menu_resets = 0;
  // The callback captures nothing, so its counter must be static, and a static needs setting back
  // if the test runs again.
  menu_resets = 0;
  ComponentGroupsChanging = [] { ++menu_resets; };
  ComponentGroup* macros = root_.FindOrAddGroup("Macros");
  ASSERT_NE(macros, nullptr);
  EXPECT_EQ(macros->name, "Macros");
  EXPECT_EQ(root_.FindOrAddGroup("MACROS"), macros);
  EXPECT_EQ(menu_resets, 1);
  ComponentGroupsChanging = nullptr;
  root_.FreeTree();
  EXPECT_TRUE(root_.children.empty());
}

}  // namespace

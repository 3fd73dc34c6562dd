// ComponentGroup: a node of the tree in which a component library sorts its components for
// menus and the component editor. A group holds its children by value; each child links back
// to its parent. The root lives in its library and is never freed itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr uint16_t kComponentGroupTag = 99;
// Groups nest at most this deep below the root, as the component editor counts depth.
constexpr int kMaxGroupDepth = 12;

struct ComponentGroup {
  std::string name;
  uint16_t tag = kComponentGroupTag;  // tells a group from a component where both are handled
  uint16_t id = 0;                    // unique within the library's tree
  std::vector<ComponentGroup> children;
  int16_t depth = 0;         // set by the component editor when it fills its tree view
  bool expanded = false;     // editor state
  void* treeItem = nullptr;  // editor state: the group's item in the editor's tree view
  ComponentGroup* parent = nullptr;

  // The first descendant (the group itself is not tested) whose name equals the text without
  // regard to case, depth first: each child, then its subtree, then the next child. Null for
  // none.
  ComponentGroup* FindGroup(std::string_view group_name);

  // FindGroup, else a new last child with that name; null when none can be added.
  ComponentGroup* FindOrAddGroup(std::string_view group_name);

  // A new zero child at `position` (-1: the end). A named child gets the lowest id no group of
  // the tree uses and the name "New Group". Null without a message for a group of depth 12 or
  // more; null with the message "Insufficient memory." when the children cannot grow.
  ComponentGroup* AddGroup(bool named, int position = -1);

  // Frees every descendant; the group keeps its own record and loses its name.
  void FreeTree();
};

// Points each child's parent link at the group and each grandchild's at its child: after a
// children array or the record holding a root has moved.
void RelinkGroupTree(ComponentGroup& group);

// Called before a group is added by FindOrAddGroup, so that the Component menu drops its group
// submenus; installed by the application shell.
extern void (*ComponentGroupsChanging)();

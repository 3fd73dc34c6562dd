/*
 * Searches, grows and empties a tree of component groups held by value, and keeps its parent links
 * right. Adding a group inserts a record into the children array, relinks the records that the
 * insertion may have moved, and only then climbs the links to the root to pick a free id. A
 * pointer to a group is good only until the array holding it next changes.
 */
#include "circuit/component_group.h"

#include <new>
#include <set>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/string_table.h"

void (*ComponentGroupsChanging)() = nullptr;

namespace {

constexpr int kNewGroupNameId = 17950;

// The ids of the groups of a tree, leaving out one group (the one that gets an id).
void CollectIds(const ComponentGroup& group, const ComponentGroup* left_out, std::set<uint16_t>& ids) {
  if (&group != left_out) ids.insert(group.id);
  for (const ComponentGroup& child : group.children) CollectIds(child, left_out, ids);
}

// The lowest id, counting from 0, that no other group of the tree holding `group` uses.
uint16_t FreeGroupId(const ComponentGroup& group) {
  // The climb needs correct parent links up to the root, whose own link is null. If the other
  // groups use 0, 1 and 3, the result is 2.
  const ComponentGroup* root = &group;
  while (root->parent != nullptr) root = root->parent;
  std::set<uint16_t> used;
  CollectIds(*root, &group, used);
  uint16_t id = 0;
  while (used.count(id) != 0) ++id;
  return id;
}

}  // namespace

ComponentGroup* ComponentGroup::FindGroup(std::string_view group_name) {
  for (ComponentGroup& child : children) {
    if (EqualsNoCase(child.name, group_name)) return &child;
    if (ComponentGroup* found = child.FindGroup(group_name)) return found;
  }
  return nullptr;
}

ComponentGroup* ComponentGroup::FindOrAddGroup(std::string_view group_name) {
  if (ComponentGroup* found = FindGroup(group_name)) return found;
  // Runs before the tree changes, and only when the name was not found.
  if (ComponentGroupsChanging != nullptr) ComponentGroupsChanging();
  ComponentGroup* added = AddGroup(true);
  if (added != nullptr) added->name.assign(group_name);
  return added;
}

ComponentGroup* ComponentGroup::AddGroup(bool named, int position) {
  if (depth >= kMaxGroupDepth) return nullptr;
  const size_t index = position < 0 ? children.size() : static_cast<size_t>(position);
  try {
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(index), ComponentGroup());
  } catch (const std::bad_alloc&) {
    ShowMessage("AE", kErrorOutOfMemory);
    return nullptr;
  }
  // The insertion can move each child record, leaving grandchildren with stale parent links. This
  // must come before FreeGroupId, which climbs from the new child.
  RelinkGroupTree(*this);
  ComponentGroup& child = children[index];
  if (named) {
    child.id = FreeGroupId(child);
    child.name = StringText(kNewGroupNameId);
  }
  return &child;
}

void ComponentGroup::FreeTree() {
  children.clear();
  children.shrink_to_fit();
  name.clear();
}

// Two levels are enough: moving a group record hands over its children array without moving the
// elements, so links further down still hold.
void RelinkGroupTree(ComponentGroup& group) {
  for (ComponentGroup& child : group.children) {
    child.parent = &group;
    for (ComponentGroup& grandchild : child.children) grandchild.parent = &child;
  }
}

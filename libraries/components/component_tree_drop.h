// What a drop in the component editor's tree does to the libraries: a component dropped on a
// component or group, a group on a group, a library root on a library root; moved, or copied
// while Ctrl is held; after the target, or into it when dropped on its expand button.
//
// Groups hold their children by value, so a group's place in memory changes when its parent's
// children change; the operations find groups again by their path of child indexes.
#pragma once

#include <cstddef>
#include <vector>

struct ComponentGroup;
struct ComponentLibrary;
struct LibraryComponent;

// An item of the tree: a group (a library's root included) or a component.
struct TreeEntry {
  ComponentGroup* group = nullptr;
  LibraryComponent* component = nullptr;
  bool Empty() const { return group == nullptr && component == nullptr; }
};

// The outcome of a drop: whether the libraries changed, and the item to show as current.
struct DropResult {
  bool changed = false;
  TreeEntry current;
};

DropResult DropTreeItem(TreeEntry dragged, TreeEntry target, bool copy, bool into);

// Whether `entry` is `ancestor` itself or lies inside it (a subgroup, or a component of it or
// of a subgroup, in the same library).
bool TreeEntryWithin(TreeEntry entry, const ComponentGroup* ancestor);

// Copies the group `source` with its subgroups and their components into `target` as its first
// child (into) or at the target's place among its parent's children; the copy, or null.
ComponentGroup* CopyGroupInto(ComponentGroup& target, const ComponentGroup& source, bool into);

// Deletes the group, its subgroups and every component of the library in any of them.
void RemoveGroupTree(ComponentLibrary& library, ComponentGroup& group);

// The child indexes that lead from the library's root to the group (empty for the root).
std::vector<size_t> GroupPath(const ComponentGroup* group);
ComponentGroup* GroupAtPath(ComponentGroup& root, const std::vector<size_t>& path);
// Points every group of the tree at its parent again.
void RelinkWholeGroupTree(ComponentGroup& group);

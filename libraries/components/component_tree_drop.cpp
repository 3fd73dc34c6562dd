#include "libraries/components/component_tree_drop.h"

#include <algorithm>
#include <set>

#include "circuit/component_group.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "libraries/components/component_editing.h"

namespace {

size_t IndexAmongSiblings(const ComponentGroup& group) {
  const ComponentGroup* parent = group.parent;
  if (parent == nullptr) return 0;
  return static_cast<size_t>(&group - parent->children.data());
}

bool IsPrefix(const std::vector<size_t>& prefix, const std::vector<size_t>& path) {
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// A copy of the component in the library: directly after `after`, or first when `after` is null.
LibraryComponent* CopyComponentTo(ComponentLibrary& library, const LibraryComponent& source,
                                  LibraryComponent* after, uint16_t group_id) {
  LibraryComponent* copy = library.components.NewItem(kLibraryComponentTag);
  if (copy == nullptr) return nullptr;
  CopyComponentContent(*copy, source);
  copy->flags &= static_cast<uint16_t>(~kComponentInUse);
  copy->groupId = group_id;
  MoveComponentAfter(library, copy, after);
  library.FreeNameIndex();
  return copy;
}

void DeleteComponentFrom(ComponentLibrary& library, LibraryComponent* component) {
  if (CurrentComponent() == component) CurrentComponent() = nullptr;
  library.components.Delete(component);
  library.FreeNameIndex();
}

void CollectGroupIds(const ComponentGroup& group, std::set<uint16_t>& ids) {
  ids.insert(group.id);
  for (const ComponentGroup& child : group.children) CollectGroupIds(child, ids);
}

// The first id from `start` that neither the library's tree nor the ids given out by this copy
// use; id 0 is never given out.
uint16_t FreeId(const ComponentLibrary& library, std::set<uint16_t>& taken, int start) {
  for (int id = std::max(start, 1); id <= 0xFFFF; ++id) {
    const auto candidate = static_cast<uint16_t>(id);
    if (GroupTreeUsesId(library.rootGroup, candidate) || taken.contains(candidate)) continue;
    taken.insert(candidate);
    return candidate;
  }
  return 0;
}

// Builds the copy of `source` for `library`, appending copies of its components there.
ComponentGroup CopyGroupTree(const ComponentGroup& source, const ComponentLibrary& source_library,
                             ComponentLibrary& library, std::set<uint16_t>& taken, int start) {
  ComponentGroup copy;
  copy.name = source.name;
  copy.id = FreeId(library, taken, start);
  copy.expanded = source.expanded;
  // The components are gathered first: with the same library as target the copies are appended
  // to the list being read.
  std::vector<const LibraryComponent*> members;
  for (const LibraryComponent* c = source_library.components.head; c != nullptr; c = c->next) {
    if (c->groupId == source.id) members.push_back(c);
  }
  for (const LibraryComponent* c : members) {
    if (CopyComponentTo(library, *c, library.components.tail, copy.id) == nullptr) break;
  }
  copy.children.reserve(source.children.size());
  for (const ComponentGroup& child : source.children) {
    copy.children.push_back(CopyGroupTree(child, source_library, library, taken, copy.id + 1));
  }
  return copy;
}

DropResult DropComponentOnComponent(LibraryComponent& a, LibraryComponent& t, bool copy) {
  DropResult result;
  if (&a == &t) return result;
  ComponentLibrary* from = FindLibraryOfComponent(&a);
  ComponentLibrary* to = FindLibraryOfComponent(&t);
  if (from == nullptr || to == nullptr) return result;
  if (!copy && from == to) {
    MoveComponentAfter(*to, &a, &t);
    a.groupId = t.groupId;
    result.current.component = &a;
  } else {
    LibraryComponent* made = CopyComponentTo(*to, a, &t, t.groupId);
    if (made == nullptr) return result;
    if (!copy) DeleteComponentFrom(*from, &a);
    result.current.component = made;
  }
  result.changed = true;
  return result;
}

DropResult DropComponentOnGroup(LibraryComponent& a, ComponentGroup& t, bool copy, bool into) {
  DropResult result;
  if (t.parent == nullptr) return result;
  if (!into && t.parent->parent == nullptr) return result;
  ComponentGroup& receiving = into ? t : *t.parent;
  ComponentLibrary* from = FindLibraryOfComponent(&a);
  ComponentLibrary* to = FindLibraryOfGroup(&receiving);
  if (from == nullptr || to == nullptr) return result;
  if (!copy && from == to) {
    MoveComponentAfter(*to, &a, nullptr);
    a.groupId = receiving.id;
    result.current.component = &a;
  } else {
    LibraryComponent* made = CopyComponentTo(*to, a, nullptr, receiving.id);
    if (made == nullptr) return result;
    if (!copy) DeleteComponentFrom(*from, &a);
    result.current.component = made;
  }
  result.changed = true;
  return result;
}

DropResult MoveGroupWithinLibrary(ComponentGroup& a, ComponentGroup& t, bool into) {
  DropResult result;
  if (a.parent == nullptr) return result;
  ComponentGroup* p = into ? &t : t.parent;
  // After a library's root there is no place among its parent's children.
  if (p == nullptr) return result;
  ComponentLibrary* library = FindLibraryOfGroup(&a);
  if (library == nullptr) return result;
  const std::vector<size_t> path_a = GroupPath(&a);
  std::vector<size_t> path_p = GroupPath(p);
  if (IsPrefix(path_a, path_p)) return result;  // into itself or a subgroup of its own
  if (static_cast<int>(path_p.size()) >= kMaxGroupDepth) return result;
  const size_t t_index = IndexAmongSiblings(t);
  const std::vector<size_t> path_q(path_a.begin(), path_a.end() - 1);
  const size_t a_index = path_a.back();

  ComponentGroup moved = std::move(a);
  ComponentGroup* q = GroupAtPath(library->rootGroup, path_q);
  q->children.erase(q->children.begin() + static_cast<std::ptrdiff_t>(a_index));
  // P lies after the removed group in Q's children: its index there went down by one.
  if (path_p.size() > path_q.size() && IsPrefix(path_q, path_p) && path_p[path_q.size()] > a_index) {
    --path_p[path_q.size()];
  }
  ComponentGroup* parent = GroupAtPath(library->rootGroup, path_p);
  const size_t k = into ? 0 : std::min(t_index, parent->children.size());
  parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(k), std::move(moved));
  RelinkWholeGroupTree(library->rootGroup);
  path_p.push_back(k);
  result.current.group = GroupAtPath(library->rootGroup, path_p);
  result.changed = true;
  return result;
}

DropResult DropGroupOnGroup(ComponentGroup& a, ComponentGroup& t, bool copy, bool into) {
  DropResult result;
  ComponentLibrary* from = FindLibraryOfGroup(&a);
  ComponentLibrary* to = FindLibraryOfGroup(&t);
  if (from == nullptr || to == nullptr || &a == &t) return result;
  const bool a_root = a.parent == nullptr;
  const bool t_root = t.parent == nullptr;
  if (copy) {
    if (a_root) return result;
    if (t_root) into = true;
    result.current.group = CopyGroupInto(t, a, into);
    result.changed = result.current.group != nullptr;
    return result;
  }
  if (from == to) return MoveGroupWithinLibrary(a, t, into);
  if (a_root && t_root) {
    // The library files change places in the list.
    auto& libraries = ComponentLibraries();
    auto position = [&](const ComponentLibrary* library) {
      return static_cast<size_t>(std::find_if(libraries.begin(), libraries.end(),
                                              [&](const auto& l) { return l.get() == library; }) -
                                 libraries.begin());
    };
    const size_t a_index = position(from);
    const size_t t_index = position(to);
    auto taken = std::move(libraries[a_index]);
    libraries.erase(libraries.begin() + static_cast<std::ptrdiff_t>(a_index));
    libraries.insert(libraries.begin() + static_cast<std::ptrdiff_t>(t_index), std::move(taken));
    result.current.group = &from->rootGroup;
    result.changed = true;
    return result;
  }
  if (a_root) return result;
  if (t_root) into = true;
  ComponentGroup* made = CopyGroupInto(t, a, into);
  if (made == nullptr) return result;
  const std::vector<size_t> made_path = GroupPath(made);
  RemoveGroupTree(*from, a);
  result.current.group = GroupAtPath(to->rootGroup, made_path);
  result.changed = true;
  return result;
}

}  // namespace

std::vector<size_t> GroupPath(const ComponentGroup* group) {
  std::vector<size_t> path;
  for (; group != nullptr && group->parent != nullptr; group = group->parent) {
    path.push_back(IndexAmongSiblings(*group));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

ComponentGroup* GroupAtPath(ComponentGroup& root, const std::vector<size_t>& path) {
  ComponentGroup* group = &root;
  for (size_t index : path) {
    if (index >= group->children.size()) return nullptr;
    group = &group->children[index];
  }
  return group;
}

void RelinkWholeGroupTree(ComponentGroup& group) {
  for (ComponentGroup& child : group.children) {
    child.parent = &group;
    RelinkWholeGroupTree(child);
  }
}

bool TreeEntryWithin(TreeEntry entry, const ComponentGroup* ancestor) {
  if (ancestor == nullptr) return false;
  const ComponentGroup* group = entry.group;
  if (entry.component != nullptr) {
    if (FindLibraryOfComponent(entry.component) != FindLibraryOfGroup(ancestor)) return false;
    group = GroupOfComponent(entry.component);
  }
  for (; group != nullptr; group = group->parent) {
    if (group == ancestor) return true;
  }
  return false;
}

ComponentGroup* CopyGroupInto(ComponentGroup& target, const ComponentGroup& source, bool into) {
  ComponentGroup* parent = into ? &target : target.parent;
  if (parent == nullptr) return nullptr;
  ComponentLibrary* library = FindLibraryOfGroup(parent);
  const ComponentLibrary* source_library = FindLibraryOfGroup(&source);
  if (library == nullptr || source_library == nullptr) return nullptr;
  if (static_cast<int>(GroupPath(parent).size()) >= kMaxGroupDepth) return nullptr;
  const size_t k = into ? 0 : IndexAmongSiblings(target);
  std::vector<size_t> path = GroupPath(parent);
  std::set<uint16_t> taken;
  ComponentGroup copy = CopyGroupTree(source, *source_library, *library, taken, 0);
  parent = GroupAtPath(library->rootGroup, path);
  parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(k), std::move(copy));
  RelinkWholeGroupTree(library->rootGroup);
  path.push_back(k);
  return GroupAtPath(library->rootGroup, path);
}

void RemoveGroupTree(ComponentLibrary& library, ComponentGroup& group) {
  std::set<uint16_t> ids;
  CollectGroupIds(group, ids);
  for (LibraryComponent* c = library.components.head; c != nullptr;) {
    LibraryComponent* after = c->next;
    if (ids.contains(c->groupId)) DeleteComponentFrom(library, c);
    c = after;
  }
  ComponentGroup* parent = group.parent;
  if (parent == nullptr) return;
  RemoveChildGroup(*parent, IndexAmongSiblings(group));
  RelinkWholeGroupTree(library.rootGroup);
}

DropResult DropTreeItem(TreeEntry dragged, TreeEntry target, bool copy, bool into) {
  if (dragged.Empty() || target.Empty()) return {};
  if (dragged.component != nullptr && target.component != nullptr) {
    return DropComponentOnComponent(*dragged.component, *target.component, copy);
  }
  if (dragged.component != nullptr) return DropComponentOnGroup(*dragged.component, *target.group, copy, into);
  if (target.group != nullptr) return DropGroupOnGroup(*dragged.group, *target.group, copy, into);
  return {};
}

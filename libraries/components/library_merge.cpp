#include "libraries/components/library_merge.h"

#include <map>

#include "circuit/component_group.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "core/case_compare.h"
#include "libraries/components/component_editing.h"

namespace {

using GroupIdMap = std::map<uint16_t, uint16_t>;

// Maps every group below `from` to its counterpart below `into` (by name, without regard to
// case), making the ones `into` lacks. Groups nested deeper than the tree allows join their
// deepest parent.
void MergeGroups(ComponentGroup& into, const ComponentGroup& from, GroupIdMap& ids) {
  for (const ComponentGroup& child : from.children) {
    ComponentGroup* match = nullptr;
    for (ComponentGroup& existing : into.children) {
      if (EqualsNoCase(existing.name, child.name)) {
        match = &existing;
        break;
      }
    }
    if (match == nullptr) {
      // Adding a child moves its siblings: nothing but `into` is held across this call.
      match = into.AddGroup(true);
      if (match != nullptr) {
        match->name = child.name;
        match->depth = static_cast<int16_t>(into.depth + 1);
      }
    }
    if (match == nullptr) {
      ids[child.id] = into.id;
      MergeGroups(into, child, ids);
      continue;
    }
    ids[child.id] = match->id;
    MergeGroups(*match, child, ids);
  }
}

}  // namespace

LibraryMergeResult MergeComponentLibrary(ComponentLibrary& target, const ComponentLibrary& source) {
  LibraryMergeResult result;
  GroupIdMap ids;
  ids[source.rootGroup.id] = target.rootGroup.id;
  MergeGroups(target.rootGroup, source.rootGroup, ids);
  target.FreeNameIndex();
  for (const LibraryComponent* c = source.components.head; c != nullptr; c = c->next) {
    if (FindComponent(c->name) != nullptr) {
      result.skipped.push_back(c->name);
      continue;
    }
    LibraryComponent* made = target.components.NewItem(kLibraryComponentTag);
    if (made == nullptr) break;
    // The new node goes last; its content is the file's component, in the group it maps to.
    CopyComponentContent(*made, *c);
    const auto group = ids.find(c->groupId);
    made->groupId = group != ids.end() ? group->second : target.rootGroup.id;
    ++result.added;
  }
  return result;
}

// Merging a component library file into a loaded library (the component editor's Merge): the
// groups of the file join the groups of the same name at the same place in the target's tree
// (new ones are made where the target has none), and each component the loaded libraries do not
// already know by name is added to its group. Components whose names are taken are left out,
// so nothing of the target changes under its users.
#pragma once

#include <string>
#include <vector>

struct ComponentLibrary;

struct LibraryMergeResult {
  int added = 0;
  std::vector<std::string> skipped;  // names of the components left out, in file order
};

// Merges `source` into `target`. The target's name index is freed (the lookups scan the lists,
// as while the editor runs).
LibraryMergeResult MergeComponentLibrary(ComponentLibrary& target, const ComponentLibrary& source);

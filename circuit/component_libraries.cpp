/*
 * Keeps the list of loaded component libraries, finds components in them by name or running index,
 * and tracks the component chosen for placement. The list, the placeholder and the current choice
 * are function-local statics that the functions here share. Each library is held through a
 * unique_ptr, so its address stays the same while the list grows or shrinks. The current choice
 * and the name indexes are plain pointers into the component lists, so whatever deletes components
 * must also clear or rebuild them.
 */
#include "circuit/component_libraries.h"

#include <algorithm>
#include <new>

#include "circuit/component_definition.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/program_state.h"
#include "core/show_message.h"

namespace {

// Built on the first call, so the list exists even if static initialisation in another source file
// asks for it.
std::vector<std::unique_ptr<ComponentLibrary>>& LibraryList() {
  static std::vector<std::unique_ptr<ComponentLibrary>> libraries;
  return libraries;
}

// Orders texts without regard to case, as the name index is sorted.
int CompareNames(std::string_view a, std::string_view b) {
  // The common length is compared first, then the shorter text sorts first: "cap" comes before
  // "Capacitor", while "RES" and "res" compare as equal.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = ToUpperChar(a[i]);
    const int cb = ToUpperChar(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

LibraryComponent* FindInIndex(const ComponentLibrary& library, std::string_view name) {
  const auto& index = library.nameIndex;
  // Relies on the index being sorted by CompareNames. The search lands on the first name not below
  // the wanted one, so of several names that differ only in case, the one earliest in the
  // component list is returned.
  auto it = std::lower_bound(index.begin(), index.end(), name,
                             [](const LibraryComponent* c, std::string_view n) {
                               return CompareNames(c->name, n) < 0;
                             });
  if (it != index.end() && CompareNames((*it)->name, name) == 0) return *it;
  return nullptr;
}

bool Skipped(const LibraryComponent* c, const LibraryComponent* excluded, bool skip_short) {
  return c == excluded || (skip_short && c->definition == kDefinitionShort);
}

// Builds the placeholder that stands in for a component no library has: "Component Not Found",
// of the Blank kind, drawn with the missing-shape placeholder.
LibraryComponent InitNotFoundComponent() {
  LibraryComponent c;
  c.name = std::string(kNotFoundComponentName);
  c.definition = kDefinitionBlank;
  c.shape = &MissingShape();
  c.shapeName = std::string(kMissingShapeName);
  return c;
}

// One object for the whole run, so callers can recognise the placeholder by comparing addresses.
LibraryComponent& Placeholder() {
  static LibraryComponent placeholder = InitNotFoundComponent();
  return placeholder;
}

LibraryComponent*& CurrentComponentSlot() {
  static LibraryComponent* current = nullptr;
  return current;
}

// Clears the component chosen for placement when the library holds it.
void ForgetCurrentComponentIn(const ComponentLibrary& library) {
  LibraryComponent*& current = CurrentComponentSlot();
  // Only addresses are compared, and the walk ends as soon as the choice is cleared. The
  // components must still exist, so call this before freeing them.
  for (const LibraryComponent* c = library.components.head; c != nullptr && current != nullptr; c = c->next) {
    if (c == current) current = nullptr;
  }
}

const ProgramStateJoin kComponentLibrariesReset([] { FreeAllComponentLibraries(); });

}  // namespace

// The index holds raw pointers, so it has to be rebuilt or dropped when components are deleted.
// Having no index is not an error: FindComponent then finds names by walking the list.
void ComponentLibrary::BuildNameIndex() {
  FreeNameIndex();
  if (components.count == 0) return;
  try {
    // Reserving the full count first puts the allocation inside the try block; the loop below then
    // adds pointers without growing the array.
    nameIndex.reserve(static_cast<size_t>(components.count));
  } catch (const std::bad_alloc&) {
    return;
  }
  for (LibraryComponent* c = components.head; c != nullptr; c = c->next) nameIndex.push_back(c);
  // A stable sort keeps list order among names that are equal without regard to case, which
  // decides the one FindInIndex returns.
  std::stable_sort(nameIndex.begin(), nameIndex.end(),
                   [](const LibraryComponent* a, const LibraryComponent* b) {
                     return CompareNames(a->name, b->name) < 0;
                   });
}

void ComponentLibrary::FreeNameIndex() {
  nameIndex.clear();
  nameIndex.shrink_to_fit();
}

void ComponentLibrary::Free() {
  // Has to come first, since it walks the components that FreeAll deletes below.
  ForgetCurrentComponentIn(*this);
  FreeNameIndex();
  rootGroup.FreeTree();
  components.FreeAll();
  temporaryCount = 0;
}

std::vector<std::unique_ptr<ComponentLibrary>>& ComponentLibraries() { return LibraryList(); }

int FindOrAddLibraryFile(std::string_view file_name) {
  auto& libraries = LibraryList();
  for (size_t i = 0; i < libraries.size(); ++i) {
    if (EqualsNoCase(libraries[i]->fileName, file_name)) return static_cast<int>(i);
  }
  // The library is complete before it joins the list. If memory runs out at any step, the
  // unique_ptr frees it and the list is unchanged.
  try {
    auto library = std::make_unique<ComponentLibrary>();
    library->fileName.assign(file_name);
    libraries.push_back(std::move(library));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int>(libraries.size()) - 1;
}

void RemoveComponentLibrary(int index) {
  auto& libraries = LibraryList();
  if (index < 0 || static_cast<size_t>(index) >= libraries.size()) return;
  // The walk needs the library's components, so it comes before the erase that destroys them.
  ForgetCurrentComponentIn(*libraries[static_cast<size_t>(index)]);
  libraries.erase(libraries.begin() + index);
}

int LoadComponentLibraries(ConvertedLibraryName* chooser) {
  for (size_t i = 0; i < LibraryList().size();) {
    // A library that fails is removed, so the same index then holds the next one.
    if (ReloadComponentLibrary(static_cast<int>(i), chooser) == 0) ++i;
  }
  // One surviving library is enough for success, even if others were dropped. The default is tried
  // only when the list is empty, which includes a list that was empty from the start.
  if (!LibraryList().empty()) return 0;
  const int index = FindOrAddLibraryFile(DefaultComponentLibraryName());
  if (index < 0) {
    ShowMessage("E", kErrorOutOfMemory);
    return kErrorReported;
  }
  return ReloadComponentLibrary(index, chooser) == 0 ? 0 : kErrorReported;
}

std::string DefaultComponentLibraryName() {
  // The component editor saves the program's own library as a copy in the data directory; that
  // copy is the one to load when it exists.
  const std::string user_copy = DataDirectory() + std::string(kDefaultComponentLibraryFile);
  // FileExists gives 0 when the file is there.
  if (FileExists(user_copy) == 0) return user_copy;
  return ProgramFilePath(kDefaultComponentLibraryFile);
}

void FreeAllComponentLibraries() {
  // Cleared before the list, so that the choice does not point at a destroyed component.
  CurrentComponentSlot() = nullptr;
  LibraryList().clear();
}

LibraryComponent*& CurrentComponent() { return CurrentComponentSlot(); }

void SelectDefaultComponent(std::string_view recent) {
  LibraryComponent*& current = CurrentComponentSlot();
  // Excluding the placeholder turns off the match on its own name, so a recent name of "Component
  // Not Found" does not select it.
  current = recent.empty() ? nullptr : FindComponent(recent, &Placeholder(), true);
  if (current == nullptr) current = FindComponent("RESISTOR", &Placeholder(), true);
  // The last resort takes the head of the first library whatever its kind, and stays null if that
  // library is empty.
  if (current == nullptr && !LibraryList().empty()) current = LibraryList().front()->components.head;
}

int TotalComponents() {
  int total = 0;
  for (const auto& library : LibraryList()) total += library->components.count;
  return total;
}

LibraryComponent* LoadedComponentAt(int index) {
  if (index < 0) return nullptr;
  // Each library passed over takes its count off the index. With libraries of 5 and 3 components,
  // index 6 becomes 1 in the second library, and one step from its head gives that library's
  // second component.
  for (const auto& library : LibraryList()) {
    if (index >= library->components.count) {
      index -= library->components.count;
      continue;
    }
    LibraryComponent* component = library->components.head;
    for (int i = 0; i < index && component != nullptr; ++i) component = component->next;
    return component;
  }
  return nullptr;
}

void PurgeDeletedComponents(ComponentLibrary* library) {
  if (library == nullptr) return;
  // The count only decides whether a walk is worth making; the flag on each component decides what
  // is deleted.
  if (library->temporaryCount != 0) {
    bool removed = false;
    for (LibraryComponent* c = library->components.head; c != nullptr;) {
      if ((c->flags & kComponentTemporary) != 0) {
        if (c == CurrentComponentSlot()) CurrentComponentSlot() = nullptr;
        // Delete returns the component to go on with, as the link in the deleted one can no longer
        // be read.
        c = library->components.Delete(c);
        removed = true;
      } else {
        c = c->next;
      }
    }
    // The old index still points at deleted components. A library that had no index does not get
    // one here.
    if (removed && !library->nameIndex.empty()) library->BuildNameIndex();
  }
  library->temporaryCount = 0;
}

LibraryComponent& NotFoundComponent() { return Placeholder(); }

LibraryComponent* FindComponent(std::string_view name, const LibraryComponent* excluded,
                                bool skip_short) {
  if (name.empty()) return nullptr;
  LibraryComponent& placeholder = Placeholder();
  // Tested before the libraries, so a library component with this name is reached only when the
  // placeholder is excluded.
  if (excluded != &placeholder && EqualsNoCase(name, kNotFoundComponentName)) return &placeholder;
  // All the tries are made in one library before the next is looked at, so a name differing in
  // case in an earlier library wins over an exact match in a later one. A miss in the index still
  // leads to the walks.
  for (const auto& library : LibraryList()) {
    if (!library->nameIndex.empty()) {
      if (LibraryComponent* hit = FindInIndex(*library, name)) return hit;
    }
    for (LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
      if (!Skipped(c, excluded, skip_short) && c->name == name) return c;
    }
    for (LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
      if (!Skipped(c, excluded, skip_short) && EqualsNoCase(c->name, name)) return c;
    }
  }
  return nullptr;
}

// Entry k is the name of the component that LoadedComponentAt(k) returns, as both go through the
// libraries and lists in the same order.
std::vector<std::string> LoadedComponentNames() {
  std::vector<std::string> names;
  for (const auto& library : ComponentLibraries()) {
    for (const LibraryComponent* component = library->components.head; component != nullptr;
         component = component->next) {
      names.push_back(component->name);
    }
  }
  return names;
}

#include "libraries/components/component_editing.h"

#include <algorithm>
#include <array>

#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/component_library_file.h"
#include "circuit/component_pins.h"
#include "circuit/shape.h"
#include "circuit/shape_library.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/program_state.h"
#include "core/show_message.h"

namespace {

LibraryComponent copied_component;

const ProgramStateJoin kCopiedComponentReset([] { FreeCopiedComponent(); });

bool UsesId(const ComponentGroup& group, uint16_t id) {
  if (group.id == id) return true;
  return std::any_of(group.children.begin(), group.children.end(),
                     [id](const ComponentGroup& child) { return UsesId(child, id); });
}

bool ShapeNameHasPoint(const LibraryComponent& c) {
  if (c.autoMacro) return false;
  return c.shape == nullptr || c.shape->name.find('.') != std::string::npos;
}

// The first shape of the first shape file, or null when none is loaded.
const Shape* FirstShape() {
  const auto& files = ShapeFiles();
  return files.empty() ? nullptr : files.front()->shapes.head;
}

// The shape file whose list holds the shape, or null.
const ShapeFile* FileOfShape(const Shape* shape) {
  for (const auto& file : ShapeFiles()) {
    for (const Shape* s = file->shapes.head; s != nullptr; s = s->next) {
      if (s == shape) return file.get();
    }
  }
  return nullptr;
}

}  // namespace

ComponentLibrary* FindLibraryOfGroup(const ComponentGroup* group) {
  if (group == nullptr) return nullptr;
  while (group->parent != nullptr) group = group->parent;
  for (const auto& library : ComponentLibraries()) {
    if (&library->rootGroup == group) return library.get();
  }
  return nullptr;
}

ComponentLibrary* FindLibraryOfComponent(const LibraryComponent* component) {
  if (component == nullptr) return nullptr;
  for (const auto& library : ComponentLibraries()) {
    for (const LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
      if (c == component) return library.get();
    }
  }
  return nullptr;
}

namespace {

ComponentGroup* FindGroupById(ComponentGroup& group, uint16_t id) {
  if (group.id == id) return &group;
  for (ComponentGroup& child : group.children) {
    if (ComponentGroup* found = FindGroupById(child, id)) return found;
  }
  return nullptr;
}

}  // namespace

ComponentGroup* GroupOfComponent(const LibraryComponent* component) {
  ComponentLibrary* library = FindLibraryOfComponent(component);
  if (library == nullptr) return nullptr;
  // The root's own id is never a component's group: components live in the groups below it.
  for (ComponentGroup& child : library->rootGroup.children) {
    if (ComponentGroup* found = FindGroupById(child, component->groupId)) return found;
  }
  return &library->rootGroup;
}

bool GroupTreeUsesId(const ComponentGroup& root, uint16_t id) { return UsesId(root, id); }

void AssignFreeGroupId(ComponentGroup& group, int start, const ComponentLibrary* first,
                       const ComponentLibrary* second) {
  for (int id = std::max(start, 0); id <= 0xFFFF; ++id) {
    const auto candidate = static_cast<uint16_t>(id);
    if (first != nullptr && UsesId(first->rootGroup, candidate)) continue;
    if (second != nullptr && UsesId(second->rootGroup, candidate)) continue;
    group.id = candidate;
    return;
  }
}

std::string TextWithNumber(std::string_view text, int number) {
  return std::string(text) + std::to_string(number);
}

LibraryComponent& CopiedComponent() { return copied_component; }

bool HasCopiedComponent() { return copied_component.tag == kLibraryComponentTag; }

void FreeCopiedComponent() { copied_component = LibraryComponent{}; }

void CopyComponentContent(LibraryComponent& target, const LibraryComponent& source) {
  LibraryComponent* const next = target.next;
  const int32_t tag = target.tag;
  static_cast<ItemNode<LibraryComponent>&>(target) = {};
  target.definition = source.definition;
  target.flags = source.flags;
  target.groupId = source.groupId;
  target.firstCount = source.firstCount;
  target.secondCount = source.secondCount;
  target.memo = source.memo;
  target.textBox = source.textBox;
  target.name = source.name;
  target.pins = source.pins;
  target.shapeName = source.shapeName;
  target.shape = source.shape;
  target.autoMacro = source.autoMacro;
  target.autoMacroRect = source.autoMacroRect;
  target.next = next;
  target.tag = tag;
}

std::string NewComponentName() {
  for (int n = 1;; ++n) {
    std::string name = TextWithNumber("new_", n);
    if (FindComponent(name) == nullptr) return name;
  }
}

void MoveComponentAfter(ComponentLibrary& library, LibraryComponent* component,
                        LibraryComponent* after) {
  if (component == nullptr || component == after) return;
  auto& list = library.components;
  bool listed = false;
  for (const LibraryComponent* c = list.head; c != nullptr && !listed; c = c->next) listed = c == component;
  if (!listed) return;
  list.Unlink(component);
  if (after == nullptr) {
    component->next = list.head;
    list.head = component;
    if (list.tail == nullptr) list.tail = component;
  } else {
    component->next = after->next;
    after->next = component;
    if (list.tail == after) list.tail = component;
  }
  ++list.count;
}

LibraryComponent* AddLibraryComponent(ComponentLibrary& library, LibraryComponent* after,
                                      uint16_t group_id) {
  const std::string name = NewComponentName();
  LibraryComponent* c = library.components.NewItem(kLibraryComponentTag);
  if (c == nullptr) return nullptr;
  if (after != nullptr) {
    MoveComponentAfter(library, c, after);
    c->groupId = after->groupId;
  } else {
    c->groupId = group_id;
  }
  c->flags = kComponentShowPart;
  c->name = name;
  library.FreeNameIndex();
  return c;
}

void CountLogicPins(LibraryComponent& component) {
  switch (component.definition) {
    case kDefinitionLogicExpression:
    case kDefinitionPinDelay:
      component.firstCount = static_cast<int16_t>(component.CountPins('i'));
      component.secondCount = static_cast<int16_t>(component.CountPins('o'));
      break;
    case kDefinitionConstraint:
      component.firstCount = static_cast<int16_t>(component.PinCount());
      component.secondCount = 0;
      break;
    default:
      break;
  }
}

bool EnsureSelectableShape(LibraryComponent& component) {
  if (!ShapeNameHasPoint(component)) return false;
  const Shape* const old = component.shape;
  const Shape* shape = component.shape;
  if (shape == nullptr || FileOfShape(shape) == nullptr) shape = FirstShape();
  // Walks on through the file past names with a point; at the file's end the first shape of the
  // first file is taken and the walk stops.
  while (shape != nullptr && shape->name.find('.') != std::string::npos) {
    shape = shape->next;
    if (shape == nullptr) {
      shape = FirstShape();
      break;
    }
  }
  if (shape == nullptr) return false;
  SetComponentShape(component, shape, shape->name);
  return shape != old;
}

bool ValidatePinCounts(LibraryComponent& component, bool search) {
  int n = GetComponentPinCount(&component);
  if (n == -1 && search) {
    constexpr std::array<std::pair<int16_t, int16_t>, 4> kPairs{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    for (const auto& [first, second] : kPairs) {
      component.firstCount = first;
      component.secondCount = second;
      n = GetComponentPinCount(&component);
      if (n != -1) break;
    }
  }
  if (n == -1) return false;
  if (n != component.PinCount()) component.ResizePins(n);
  return true;
}

void ChangeDefinition(LibraryComponent& component, int definition) {
  component.firstCount = 0;
  component.secondCount = 0;
  component.ResizePins(0);
  component.definition = static_cast<int16_t>(definition);
  ValidatePinCounts(component, true);
}

bool ChangeShape(LibraryComponent& component, const Shape* shape, bool auto_macro) {
  if (auto_macro == component.autoMacro && (auto_macro || shape == component.shape)) return false;
  const bool was_auto_macro = component.autoMacro;
  if (auto_macro) {
    SetComponentAutoMacro(component);
  } else {
    SetComponentShape(component, shape, shape != nullptr ? shape->name : std::string_view{});
  }
  if (was_auto_macro || auto_macro) {
    component.firstCount = 0;
    component.secondCount = 0;
    component.ResizePins(0);
    ValidatePinCounts(component, true);
  }
  return true;
}

bool GroupIsUsed(const ComponentGroup& group) {
  if (!group.children.empty()) return true;
  const ComponentLibrary* library = FindLibraryOfGroup(&group);
  if (library == nullptr) return false;
  for (const LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
    if (c->groupId == group.id) return true;
  }
  return false;
}

void RemoveChildGroup(ComponentGroup& parent, size_t index) {
  if (index >= parent.children.size()) return;
  parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(index));
  // The later children moved: their own children point at them again.
  RelinkGroupTree(parent);
}

std::string LibraryRootName(std::string text) {
  if (!EqualsNoCase(PathExtension(text), ".CMP")) ReplaceExtension(text, "CMP");
  return text;
}

void ChooseDefaultComponent() {
  LibraryComponent*& chosen = CurrentComponent();
  auto usable = [](const LibraryComponent* c) {
    return c != nullptr && c != &NotFoundComponent() && (c->shape != nullptr || c->autoMacro) &&
           c->definition != kDefinitionShort;
  };
  if (usable(chosen) && FindLibraryOfComponent(chosen) != nullptr) return;
  chosen = nullptr;
  for (const auto& library : ComponentLibraries()) {
    if (library->fileName.empty()) continue;
    for (LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
      if (usable(c)) {
        chosen = c;
        return;
      }
    }
  }
}

int SaveComponentLibraries() {
  int result = 0;
  for (const auto& library : ComponentLibraries()) {
    if (library->fileName.empty()) continue;
    const int error = WriteComponentLibrary(*library);
    if (error == 0) continue;
    result = kErrorReported;
    ShowMessage("ME", "File:", library->fileName, error);
  }
  return result;
}

void RedirectProgramLibrary(ComponentLibrary& library) {
  const std::string program_folder = ProgramFilePath("");
  if (program_folder.empty() || !library.fileName.starts_with(program_folder)) return;
  library.fileName = DataDirectory() + library.fileName.substr(program_folder.size());
  library.fileTime = 0;
}

void RedirectProgramLibraries() {
  for (const auto& library : ComponentLibraries()) RedirectProgramLibrary(*library);
}

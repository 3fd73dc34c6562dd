// The component library editor's operations on the program-wide component libraries: finding
// the library of a group or component, giving out group ids, adding, copying, pasting and
// deleting components and groups, keeping a component's counts, pins and shape legal for its
// definition, and choosing the component placement uses. The editor window calls them; they
// work on the libraries alone, so they are tested without a window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct ComponentGroup;
struct ComponentLibrary;
struct LibraryComponent;

// Message ids of the editor.
constexpr int kComponentNameUsedId = 13621;
constexpr int kComponentInUseId = 13622;
constexpr int kGroupInUseId = 13623;
constexpr int kStimulusNodesId = 13624;
constexpr int kPinNamesFixedId = 13625;
constexpr int kSaveComponentChangesId = 13626;
constexpr int kIllegalInputNodeId = 13627;
constexpr int kIllegalOutputCountId = 13628;
constexpr int kComponentsNotMergedId = 31580;

// While the editor is open: a component that a part of an open schematic uses.
constexpr uint16_t kComponentInUse = 0x8000;

// The library whose root group the group's tree climbs to; null for a group of no library.
ComponentLibrary* FindLibraryOfGroup(const ComponentGroup* group);
// The library whose list holds the component; null for none.
ComponentLibrary* FindLibraryOfComponent(const LibraryComponent* component);
// The group of the component's library with the component's group id; the library's root when
// no group has it.
ComponentGroup* GroupOfComponent(const LibraryComponent* component);

// Gives the group the first id, counting up from `start`, that no group of either library
// (null: none) uses.
void AssignFreeGroupId(ComponentGroup& group, int start, const ComponentLibrary* first,
                       const ComponentLibrary* second);
// Whether a group of the tree (the root included) has the id.
bool GroupTreeUsesId(const ComponentGroup& root, uint16_t id);

// The text followed by the number in decimal: "Total Components 12", "new_3".
std::string TextWithNumber(std::string_view text, int number);

// The component kept by the editor's Copy command, outside every library.
LibraryComponent& CopiedComponent();
bool HasCopiedComponent();
void FreeCopiedComponent();
// Copies every field of a component (name, memo, shape, pins...), keeping the target's list
// link.
void CopyComponentContent(LibraryComponent& target, const LibraryComponent& source);

// The first name "new_1", "new_2"... that no loaded component has.
std::string NewComponentName();
// A new component (PART shown, no shape yet, a new name) in the library: directly after
// `after` with its group when `after` is given, else last with `group_id`. Null when memory
// runs out.
LibraryComponent* AddLibraryComponent(ComponentLibrary& library, LibraryComponent* after,
                                      uint16_t group_id);
// Moves a component of the library to directly after `after` (null: to the front).
void MoveComponentAfter(ComponentLibrary& library, LibraryComponent* component,
                        LibraryComponent* after);

// LOGICEXP and PINDLY: the counts follow the 'i' and 'o' pins; CONSTRAINT: the first count is
// the pin count.
void CountLogicPins(LibraryComponent& component);
// Links a component without a shape, or with a shape whose name holds a '.', to a shape that may
// be chosen in the editor; true when the shape changed.
bool EnsureSelectableShape(LibraryComponent& component);
// Whether the counts are legal for the definition; legal counts size the pins. With `search`
// the pairs (0,0), (1,0), (0,1), (1,1) are tried in turn and the first legal one is kept.
bool ValidatePinCounts(LibraryComponent& component, bool search);
// Takes a new definition: counts and pins cleared, then the first legal pair of counts.
void ChangeDefinition(LibraryComponent& component, int definition);
// Takes a new shape (null with `auto_macro` for the AutoMacro outline); leaving or entering
// AutoMacro clears the counts and pins and takes the first legal pair. True when it changed.
bool ChangeShape(LibraryComponent& component, const struct Shape* shape, bool auto_macro);

// Whether a component of the group's library carries the group's id, or the group has
// subgroups: such a group cannot be deleted.
bool GroupIsUsed(const ComponentGroup& group);
// Removes child `index` of the parent (later children move up).
void RemoveChildGroup(ComponentGroup& parent, size_t index);

// The name typed for a library root: a name whose extension is not .CMP (in any case) gets the
// extension CMP in its place.
std::string LibraryRootName(std::string text);

// Keeps the component placement uses when it exists, has a shape and is not a Short; else the
// first such component of the libraries with a file name; null when none.
void ChooseDefaultComponent();

// Writes every listed library that has a file name; a failed write is shown with the library's
// name and its error, and the next library is written. 0, or 15055 when any write failed.
int SaveComponentLibraries();

// The program's own data folder is never written: a library read from it is saved as a copy of
// the same name in the data directory, which is read from then on.
void RedirectProgramLibraries();
// The same for one library.
void RedirectProgramLibrary(ComponentLibrary& library);

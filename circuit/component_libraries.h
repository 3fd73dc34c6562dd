// The component libraries the program has loaded, in load order, and the lookup of a component
// by name across them. Each library holds the components of one component library file, the
// file's group tree and a name index for fast lookup.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/component_group.h"
#include "circuit/library_component.h"
#include "core/item_list.h"

// The name of the component circuits use for a part whose library entry is missing.
constexpr std::string_view kNotFoundComponentName = "Component Not Found";

class ConvertedLibraryName;

struct ComponentLibrary {
  ItemList<LibraryComponent> components;
  int32_t temporaryCount = 0;  // temporary components added since the last purge
  std::string fileName;        // full path of the library file; empty for no file
  std::string savedFileName;   // the name a converted library was saved under
  // The components sorted by name without regard to case; empty when none was built.
  std::vector<LibraryComponent*> nameIndex;
  int32_t fileTime = 0;  // time stamp of the file when last read or written; 0 = not known
  ComponentGroup rootGroup;
  int32_t version = 0;   // format version of the file read: 13 or 14 (old raw file) or 15

  ComponentLibrary() = default;
  ComponentLibrary(const ComponentLibrary&) = delete;
  ComponentLibrary& operator=(const ComponentLibrary&) = delete;

  // Rebuilds the name index; with no components, or when memory runs out, there is none.
  void BuildNameIndex();
  void FreeNameIndex();
  // Frees the index, the group tree and the components; the file name stays.
  void Free();
};

// The loaded libraries in load order. Each library keeps its place in memory while it is
// loaded, so group parent links and pointers into it stay valid when others come and go.
std::vector<std::unique_ptr<ComponentLibrary>>& ComponentLibraries();

// The index of the library whose file name equals the name without regard to case; otherwise
// a new empty library with that file name is added at the end. -1 when memory runs out.
int FindOrAddLibraryFile(std::string_view file_name);
// Frees library `index` and moves the later ones down; an index outside the list does nothing.
void RemoveComponentLibrary(int index);
// Reads every listed library (ReloadComponentLibrary: one that fails is dropped, an old one is
// converted under the name the chooser gives); when none is left, the default component library
// of the program's data folder. 0, or 15055 when not even the default library could be read.
int LoadComponentLibraries(ConvertedLibraryName* chooser = nullptr);

// The program's default component library file, in its data folder.
constexpr std::string_view kDefaultComponentLibraryFile = "Standard.cmp";
std::string DefaultComponentLibraryName();

// Frees every library and empties the list.
void FreeAllComponentLibraries();

// The number of components in all loaded libraries (the component commands from 32000 stand for
// them in library order).
int TotalComponents();
// The component with that running index over all loaded libraries (library order, then list
// order), or null past the last.
LibraryComponent* LoadedComponentAt(int index);
// The names of the loaded components in library order and list order (the order of the
// component commands from 32000).
std::vector<std::string> LoadedComponentNames();

// Removes the temporary components of a library (those a netlist build made); null does
// nothing.
void PurgeDeletedComponents(ComponentLibrary* library);

// The placeholder component, named "Component Not Found", of the Blank kind and in no library.
LibraryComponent& NotFoundComponent();

// The component chosen for placement (the palettes and the Component menu choose it; a
// schematic's Component mode places it); null for none. It never outlives its library: freeing
// or removing the library, or purging the component, clears it.
LibraryComponent*& CurrentComponent();

// The start-up choice of the component for placement: "RESISTOR" (without regard to case), else
// the first component of the first library; null without libraries. `recent` is the most
// recently placed component's name, tried first when not empty.
void SelectDefaultComponent(std::string_view recent = {});

// The component of that name: the placeholder for its name (without regard to case) unless the
// placeholder is `excluded`; otherwise the libraries are searched in load order, each by its
// name index first (a hit there is taken whatever `excluded` and `skip_short`), then by a walk
// for the name with regard to case, then by a walk without, both skipping `excluded` and, when
// `skip_short` is set, Short components. An empty name, or one no library has, gives null.
LibraryComponent* FindComponent(std::string_view name, const LibraryComponent* excluded = nullptr,
                                bool skip_short = false);

// Make Macro: the selected objects of a boxed region of a schematic page move into a new
// schematic, the macro; every place where the circuit crosses the box becomes a pin of the macro
// (a node label in the macro, named after a node label of the source on that node, else
// "Pin1", "Pin2"...); a library component of kind Macro drawn as an AutoMacro rectangle with
// those pins is made (or replaced) in the first component library, and one part of it takes the
// place of the moved objects in the source. The window side (the dialog, saving the macro file
// and the library, the macro's window) is the schematic window's.
#pragma once

#include <string>
#include <vector>

#include "editors/schematic/region_operations.h"

class Circuit;
struct LibraryComponent;
struct SchematicItem;

// Chooses the name of a pin whose node bears several node labels: the index of the chosen name,
// or -1 for none. The window side shows "Select a Pin Name"; without one the first is taken.
class MacroPinNameChooser {
 public:
  virtual ~MacroPinNameChooser() = default;
  virtual int ChoosePinName(const std::vector<std::string>& names) = 0;
};

// The checks of a macro file name before anything moves: the name completed to a full path (a
// name without extension gets .MAC), the extension CIR or MAC, and not the source's own file.
// 0, or the message id to show: 12516 (extension), 17231 (the source's name).
int CheckMacroFileName(std::string& path, const std::string& source_path);

// Whether the selection of the page has anything inside the box to make a macro of.
bool HasMacroSelection(const Circuit& source, int page, const GridBox& box);

// What MakeMacro made: the new part in the source, its library component, and whether that
// component was added to the library (a replaced one keeps its place).
struct MadeMacro {
  SchematicItem* part = nullptr;
  LibraryComponent* component = nullptr;
  bool componentAdded = false;
  std::vector<std::string> pinNames;
};

// Moves the boxed selection of the source page into `macro` (an empty schematic), makes the
// pins, the library component named after the macro file's title and the part that replaces the
// selection; the source is numbered first (its pins and wires carry their nodes). 0, 15055 after
// a numbering failure (reported), or the id of the message to show: 17232 (a wire along the box's edge), 17233 (a box too small for its pins),
// 15002 (memory); after a failure the caller restores the source from its undo copy and removes
// a component that was added (result.componentAdded).
int MakeMacro(Circuit& source, int page, const GridBox& box, const std::string& macro_path, Circuit& macro,
              MacroPinNameChooser* chooser, MadeMacro& result);

// Circuit: the data of one circuit window as a plain object: its items (components, wires,
// graphic objects), its grid texts, its pages and its text area, with the node numbering's
// results and the netlist build's data. The circuit view owns one; files, node
// numbering and netlist builds work on it without a window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circuit/grid_text.h"
#include "circuit/node_numbering_state.h"
#include "circuit/part_renaming.h"
#include "circuit/schematic_item.h"
#include "core/circuit_kinds.h"
#include "core/font_spec.h"
#include "core/item_list.h"
#include "core/window_placement.h"

class MessageWindow;

struct SchematicPage {
  std::string name;
  IntRect contents;  // extent of what the page holds, grid units
};

// What the netlist build keeps with a circuit between builds (its definitions context: model
// statements, scopes, text lines, the build error flag; its node counts and run flags). The
// netlist layer makes it on the circuit's first build; its destructor lets go of whatever still
// refers to it. The circuit only owns it.
class CircuitNetlistData {
 public:
  virtual ~CircuitNetlistData() = default;
};

class Circuit {
 public:
  int kind = kCircuitSchematic;
  ItemList<SchematicItem> items;
  ItemList<GridTextItem> gridTexts;
  std::vector<SchematicPage> pages;
  int16_t currentPage = 0;
  std::string textArea;  // the schematic's text pane, or the text of a text circuit
  // The file the circuit was read from or last saved to; empty for a new circuit. Macro files
  // named without a folder are looked for beside it.
  std::string filePath;

  // Fonts of the schematic: grid texts, attributes, and the default object font whose colour
  // new items take.
  FontSpec gridTextFont;
  FontSpec attributeTextFont;
  FontSpec objectDefaultFont;

  // The window that shows the circuit (owner of its messages); null without one.
  MessageWindow* window = nullptr;
  // The texts kept with the circuit that name its parts (set by the document that holds it);
  // null for a circuit alone.
  PartNameReferences* partNameReferences = nullptr;
  // The highest part number in use per SPICE letter (NextPartName).
  PartNumberCounters partNumbers{};

  NodeNumberingState nodes;
  // The netlist build's data (netlist/netlist_build_state.h: CircuitDefinitions, CircuitBuild);
  // null until the circuit's first build.
  std::unique_ptr<CircuitNetlistData> netlistData;

  Circuit() = default;
  Circuit(const Circuit&) = delete;
  Circuit& operator=(const Circuit&) = delete;

  bool IsSchematic() const { return kind == kCircuitSchematic; }

  // Appends a new component item (the caller sets its kind and the rest): live, box stale, no
  // fill pattern, solid line; a schematic's item also goes on the current page with no fill
  // colour, line weight 1 and the object default colour. Null when memory runs out.
  SchematicItem* NewComponentObject();
  // Appends a new grid text: live, node -1, no colours, line weight 1, no fill pattern; a
  // schematic's text takes the grid-text font and the current page. Null when memory runs out.
  GridTextItem* NewGridTextObject();
};

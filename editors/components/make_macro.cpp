/*
 * Turns the selected part of a schematic page into a macro: the objects move to a second circuit,
 * wires crossing the box are cut at its edge, and one macro part with matching pins takes their
 * place. MakeMacro numbers the source's nodes and then runs the steps of MacroMaker in a fixed
 * order, because pins can be found only after the selection has left the source, and the library
 * component needs their final names. The steps share the pin list. A failed allocation is thrown
 * and becomes an error code in MakeMacro.
 */
#include "editors/components/make_macro.h"

#include <algorithm>
#include <new>

#include "circuit/attribute_layout.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "circuit/component_pins_table.h"
#include "circuit/library_component.h"
#include "circuit/node_numbering.h"
#include "circuit/part_renaming.h"
#include "core/case_compare.h"
#include "core/date_time_text.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/text_edit.h"
#include "editors/components/component_placement.h"
#include "editors/drawing/wire_rewiring.h"
#include "engine/run_status.h"

namespace {

constexpr int kMacroExtensionId = 12516;   // "%EMacro file's extension must be CIR or MAC."
constexpr int kMacroSameNameId = 17231;    // "%EMacro file name can't be same as source file name."
constexpr int kMacroWireOnEdgeId = 17232;  // "%ECircuit wire can't be coincident with a macro box ..."
constexpr int kMacroBoxTooSmallId = 17233;  // "%ESelect Box to Small."

constexpr const char* kMacroGroupName = "Macros";

bool IsMacroSelected(uint8_t selection) { return (selection & kSelectedBit) != 0; }

// The edge itself does not count as inside. A component pin on the edge can therefore become a
// macro pin, and a text on the edge stays in the source.
bool MacroStrictlyInside(const GridBox& box, GridPoint p) {
  return p.x > box.left && p.x < box.right && p.y > box.top && p.y < box.bottom;
}

// Both tests need the other coordinate within range, so a point on the extension of an edge beyond
// a corner is not on the boundary.
bool OnMacroBoundary(const GridBox& box, GridPoint p) {
  const bool within_x = p.x >= box.left && p.x <= box.right;
  const bool within_y = p.y >= box.top && p.y <= box.bottom;
  return ((p.x == box.left || p.x == box.right) && within_y) || ((p.y == box.top || p.y == box.bottom) && within_x);
}

// A wire along one of the box's edges: vertical on the left or right edge, horizontal on the top
// or bottom edge, overlapping it.
bool MacroWireAlongEdge(const GridBox& box, const SchematicItem& wire) {
  // The comparisons are strict, so merely touching a corner is no overlap: with the box's top at
  // 10, a wire on the left edge from y 0 to 10 passes, while one from 0 to 11 is refused.
  if (wire.x1 == wire.x2 && (wire.x1 == box.left || wire.x1 == box.right)) {
    return std::max(wire.y1, wire.y2) > box.top && std::min(wire.y1, wire.y2) < box.bottom;
  }
  if (wire.y1 == wire.y2 && (wire.y1 == box.top || wire.y1 == box.bottom)) {
    return std::max(wire.x1, wire.x2) > box.left && std::min(wire.x1, wire.x2) < box.right;
  }
  return false;
}

// The new wire takes style, colour and node from the wire it is cut from. The node is needed
// later, when MakePins uses it to find the label that names the pin.
SchematicItem* NewMacroWire(Circuit& circuit, const SchematicItem& like, GridPoint a, GridPoint b, int page) {
  SchematicItem* wire = circuit.NewComponentObject();
  if (wire == nullptr) throw std::bad_alloc();
  wire->kind = kItemWire;
  wire->x1 = a.x;
  wire->y1 = a.y;
  wire->x2 = b.x;
  wire->y2 = b.y;
  wire->page = static_cast<int16_t>(page);
  wire->style = like.style;
  wire->lineColor = like.lineColor;
  wire->wireNode = like.wireNode;
  wire->digitalWire = like.digitalWire;
  return wire;
}

// A place where the macro connects to the rest of the schematic. The point is in page coordinates,
// and the node is the source's number, used to look up a label; below 0 there is none. The name
// may stay empty until NamePins.
struct MacroPin {
  GridPoint point;
  int node = -1;
  bool digital = false;
  std::string name;
};

// Holds references to both circuits and a chooser that may be null, and owns none of them.
// MakePins fills pins_, NamePins completes the names, and MakeComponent turns the list into
// library pins in the same order, so these three must run in that sequence after MoveSelection.
class MacroMaker {
 public:
  MacroMaker(Circuit& source, int page, const GridBox& box, Circuit& macro, MacroPinNameChooser* chooser)
      : source_(source), page_(page), box_(box), macro_(macro), chooser_(chooser) {}

  int MoveSelection();
  void MakePins();
  void NamePins();
  int MakeComponent(const std::string& path, MadeMacro& result);
  int PlacePart(const std::string& path, MadeMacro& result);
  void MoveGridTexts();
  void CopyMacroDefinitions();
  void WriteMacroHeader(const std::string& name);

 private:
  void AddMacroPin(GridPoint point, int node, bool digital);
  bool SourceConnectsAt(GridPoint point) const;

  Circuit& source_;
  int page_;
  GridBox box_;
  Circuit& macro_;
  MacroPinNameChooser* chooser_;
  std::vector<MacroPin> pins_;
};

int MacroMaker::MoveSelection() {
  // The selection is gathered first because the loop below unlinks items and adds new wires, which
  // would disturb a walk over the list itself.
  std::vector<SchematicItem*> selected;
  for (SchematicItem* item = source_.items.head; item != nullptr; item = item->next) {
    if (item->live == 1 && item->page == page_ && IsMacroSelected(item->selection)) selected.push_back(item);
  }
  // The whole selection is tested before anything moves, so this error leaves the objects of both
  // circuits in place.
  for (SchematicItem* item : selected) {
    if (item->kind == kItemWire && MacroWireAlongEdge(box_, *item)) return kMacroWireOnEdgeId;
  }
  for (SchematicItem* item : selected) {
    // A wire that turns out to lie outside the box is deselected as well, although it stays in the
    // source.
    item->selection &= static_cast<uint8_t>(~kSelectedBit);
    if (item->kind == kItemWire) {
      const GridPoint a{item->x1, item->y1};
      const GridPoint c{item->x2, item->y2};
      std::array<SegmentCrossing, 2> crossings{};
      const int count = SegmentBoxCrossings(box_, a, c, crossings);
      if (count < 0) continue;  // wholly outside: stays as it is
      if (count == 0) {
        source_.items.Unlink(item);
        macro_.items.Link(item);
        item->page = 0;
        continue;
      }
      if (count == 1) {
        // The outside part stays, the inside part goes into the macro.
        const bool outside_first = crossings[0].end == a;
        // Example: in a box from x 10 to 20, a wire from (5,15) to (15,15) crosses at (10,15). The
        // macro gets (10,15) to (15,15) and the source wire shrinks to (5,15) to (10,15). The two
        // pieces share the edge point, where MakePins later finds the pin.
        NewMacroWire(macro_, *item, crossings[0].point, outside_first ? c : a, 0);
        if (outside_first) {
          item->x2 = crossings[0].point.x;
          item->y2 = crossings[0].point.y;
        } else {
          item->x1 = crossings[0].point.x;
          item->y1 = crossings[0].point.y;
        }
      } else {
        // The wire passes right through and becomes three pieces. In the same box, (5,15) to
        // (25,15) gives the macro (10,15) to (20,15), a new source wire covers one outer piece and
        // the original item is cut down to the other.
        NewMacroWire(macro_, *item, crossings[0].point, crossings[1].point, 0);
        NewMacroWire(source_, *item, crossings[1].point, crossings[1].end, page_);
        item->x1 = crossings[0].end.x;
        item->y1 = crossings[0].end.y;
        item->x2 = crossings[0].point.x;
        item->y2 = crossings[0].point.y;
      }
      item->boxStale = 1;
      continue;
    }
    source_.items.Unlink(item);
    macro_.items.Link(item);
    item->page = 0;
    item->boxStale = 1;
  }
  return kOk;
}

// Called after MoveSelection, so it sees what stayed behind, including the outer pieces of cut
// wires. Graphics have no say in connections and are skipped.
bool MacroMaker::SourceConnectsAt(GridPoint point) const {
  for (const SchematicItem* item = source_.items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->page != page_ || item->kind == kItemGraphic) continue;
    for (const GridPoint& p : GetConnectionPoints(*item)) {
      if (p == point) return true;
    }
  }
  return false;
}

// One pin at a point where the macro's circuit leaves the box; named after the source's node
// label of its node when it has one.
void MacroMaker::AddMacroPin(GridPoint point, int node, bool digital) {
  // A point yields one pin even when several parts or wires meet there; the first one found
  // decides its node and whether it is digital.
  for (const MacroPin& pin : pins_) {
    if (pin.point == point) return;
  }
  // On the edge a pin is made even if nothing is attached outside. Elsewhere, as for a component
  // pin that sticks out of the box, something left in the source has to connect at the point.
  if (!SourceConnectsAt(point) && !OnMacroBoundary(box_, point)) return;
  MacroPin pin{point, node, digital, std::string()};
  if (node >= 0) {
    std::vector<GridTextItem*> labels;
    for (GridTextItem* text = source_.gridTexts.head; text != nullptr; text = text->next) {
      if (text->live == 1 && text->page == page_ && text->IsNodeName() && text->node == node) labels.push_back(text);
    }
    // A single label is used directly. Among several the chooser decides, or the first is taken
    // when there is no chooser. An answer outside the list, such as -1, leaves the name empty for
    // NamePins to fill.
    int chosen = labels.size() == 1 ? 0 : -1;
    if (labels.size() > 1) {
      std::vector<std::string> names;
      for (const GridTextItem* label : labels) names.push_back(label->text);
      chosen = chooser_ != nullptr ? chooser_->ChoosePinName(names) : 0;
    }
    if (chosen >= 0 && chosen < static_cast<int>(labels.size())) {
      // Deselecting the label keeps MoveGridTexts from copying it, since NamePins puts a text of
      // its own at the pin.
      labels[static_cast<size_t>(chosen)]->selection &= static_cast<uint8_t>(~kSelectedBit);
      pin.name = labels[static_cast<size_t>(chosen)]->text;
    }
  }
  pins_.push_back(std::move(pin));
}

void MacroMaker::MakePins() {
  for (const SchematicItem* item = macro_.items.head; item != nullptr; item = item->next) {
    if (item->kind == kItemComponent) {
      // Limited by both counts because the loop indexes pinNodes by pin number.
      const int count = std::min(item->NodePinCount(), static_cast<int>(item->pinNodes.size()));
      for (int pin = 0; pin < count; ++pin) {
        const GridPoint point = PinPosition(item, pin);
        if (MacroStrictlyInside(box_, point)) continue;
        AddMacroPin(point, item->pinNodes[static_cast<size_t>(pin)], IsDigitalPin(item, pin) == 1);
      }
    } else if (item->kind == kItemWire) {
      for (const GridPoint end : {GridPoint{item->x1, item->y1}, GridPoint{item->x2, item->y2}}) {
        // Crossing wires were already cut at the edge, so an end strictly inside cannot lead out.
        // A wire with both ends on the edge can give two pins.
        if (!OnMacroBoundary(box_, end)) continue;
        const GridPoint other = end == GridPoint{item->x1, item->y1} ? GridPoint{item->x2, item->y2}
                                                                       : GridPoint{item->x1, item->y1};
        // Digital when a digital pin of the macro lies at the wire's other end, else by the
        // wire's own style bit.
        bool digital = (item->style & 1) != 0;
        for (const SchematicItem* part = macro_.items.head; part != nullptr; part = part->next) {
          if (part->kind != kItemComponent) continue;
          for (int pin = 0; pin < static_cast<int>(part->pinNodes.size()); ++pin) {
            if (PinPosition(part, pin) == other) digital = IsDigitalPin(part, pin) == 1;
          }
        }
        AddMacroPin(end, item->wireNode, digital);
      }
    }
  }
}

// Pins without a name become "Pin1", "Pin2"...; a name another pin bears already is replaced in
// the same way.
void MacroMaker::NamePins() {
  int counter = 1;
  for (size_t i = 0; i < pins_.size(); ++i) {
    // Example with the names "", "", "out", "OUT": the first becomes Pin1; the second tries Pin1,
    // finds it taken and becomes Pin2; "out" clashes with "OUT" regardless of case and becomes
    // Pin3; "OUT" is then unique and stays. The counter is shared by the pins and only grows, so
    // the search ends.
    if (pins_[i].name.empty()) pins_[i].name = "Pin" + std::to_string(counter);
    while (true) {
      bool taken = false;
      for (size_t j = 0; j < pins_.size(); ++j) {
        if (j != i && EqualsNoCase(pins_[j].name, pins_[i].name)) taken = true;
      }
      if (!taken) break;
      pins_[i].name = "Pin" + std::to_string(++counter);
    }
  }
  // The names also go into the macro as node name texts. Moved objects keep their page
  // coordinates, so the pin's point fits both circuits.
  for (const MacroPin& pin : pins_) {
    GridTextItem* text = macro_.NewGridTextObject();
    if (text == nullptr) throw std::bad_alloc();
    text->text = pin.name;
    text->x = pin.point.x;
    text->y = pin.point.y;
    text->page = 0;
    text->flags |= kGridTextNodeName;
  }
}

int MacroMaker::MakeComponent(const std::string& path, MadeMacro& result) {
  const std::string name = PathFileTitle(path);
  // An existing component of this name is reused and its definition, flags, memo and pins are
  // overwritten, so parts already using it change with it. Otherwise a new one is added to the
  // first library.
  LibraryComponent* component = FindComponent(name);
  ComponentLibrary* library = nullptr;
  for (const std::unique_ptr<ComponentLibrary>& candidate : ComponentLibraries()) {
    // Finds the library that owns the existing component, which is needed for its group and name
    // index. It stays null if no library lists the component, and those steps are then skipped.
    for (LibraryComponent* c = candidate->components.head; c != nullptr && component != nullptr; c = c->next) {
      if (c == component) library = candidate.get();
    }
  }
  if (component == nullptr) {
    // With no library loaded there is nowhere to put a new component.
    if (ComponentLibraries().empty()) return kErrorOutOfMemory;
    library = ComponentLibraries().front().get();
    component = library->components.NewItem(kLibraryComponentTag);
    if (component == nullptr) throw std::bad_alloc();
    // Recorded as soon as the component exists, so the caller can tell an added component from a
    // reused one even if a later step fails.
    result.componentAdded = true;
    if (component->SetName(name) != kOk) throw std::bad_alloc();
  }
  result.component = component;
  component->definition = kDefinitionMacro;
  component->flags = kComponentModelIsName;
  component->memo.clear();
  component->textBox = {24, 24, -24, 24};
  if (library != nullptr) {
    if (ComponentGroup* group = library->rootGroup.FindOrAddGroup(kMacroGroupName)) component->groupId = group->id;
  }
  SetComponentAutoMacro(*component);
  // The pins have to exist before the loop below fills them by index.
  if (component->ResizePins(static_cast<int>(pins_.size())) != kOk) throw std::bad_alloc();
  // The AutoMacro rectangle: the box at the origin, drawn in by 2 on each edge that has pins.
  const int width = box_.right - box_.left;
  const int height = box_.bottom - box_.top;
  bool left = false;
  bool top = false;
  bool right = false;
  bool bottom = false;
  for (size_t i = 0; i < pins_.size(); ++i) {
    // Pin positions are stored relative to the box's top left corner, which is where PlacePart
    // puts the part.
    const int x = pins_[i].point.x - box_.left;
    const int y = pins_[i].point.y - box_.top;
    if (component->SetPinName(static_cast<int>(i), pins_[i].digital ? 'd' : 'a', pins_[i].name, "") != kOk) {
      throw std::bad_alloc();
    }
    component->pins[i].x = static_cast<int16_t>(x);
    component->pins[i].y = static_cast<int16_t>(y);
    // Pins may also lie beyond the edge, hence the inequalities. A pin at a corner marks two
    // edges.
    left = left || x <= 0;
    top = top || y <= 0;
    right = right || x >= width;
    bottom = bottom || y >= height;
  }
  std::array<int, 4> rect{left ? 2 : 0, top ? 2 : 0, right ? width - 2 : width, bottom ? height - 2 : height};
  // Example: with pins on the left and right, a box 20 wide gives 2 to 18. A width of 4 gives 2 to
  // 2 and is refused, while 5 leaves 2 to 3 and passes.
  if (rect[2] - rect[0] < 1 || rect[3] - rect[1] < 1) return kMacroBoxTooSmallId;
  for (size_t i = 0; i < 4; ++i) component->autoMacroRect[i] = static_cast<int16_t>(rect[i]);
  if (library != nullptr) library->BuildNameIndex();
  return kOk;
}

int MacroMaker::PlacePart(const std::string& path, MadeMacro& result) {
  SchematicItem* part = source_.NewComponentObject();
  if (part == nullptr) throw std::bad_alloc();
  // Set before the part is filled in, so the caller knows of it even when a later step fails.
  result.part = part;
  part->kind = kItemComponent;
  part->component = result.component;
  // Placing the part at the corner that MakeComponent subtracted brings the pins back to their old
  // points: with the corner at (10,5), a pin at (30,15) was stored as (20,10) and lands on (30,15)
  // again, where the remaining wires end.
  part->x1 = box_.left;
  part->y1 = box_.top;
  part->page = static_cast<int16_t>(page_);
  part->style |= kStyleShowPinText;
  if (!part->AllocPinNodes() || UpdateComponentPins(*part) == nullptr) throw std::bad_alloc();
  SetDefaultAttributes(source_, *part, AttributeDefaults{}, true);
  std::string file = PathFileTitle(path) + PathExtension(path);
  // Must follow SetDefaultAttributes, which sets a macro's VALUE to the component name. The file
  // name is stored with its extension but without a directory.
  if (SetAttribute(source_, *part, kAttrValue, file) == nullptr) throw std::bad_alloc();
  const ComponentDefinition* definition = FindComponentDefinition(kDefinitionMacro);
  if (definition == nullptr) return kErrorOutOfMemory;
  // The defaults leave PART empty, so the next free macro name is assigned here.
  if (SetAttribute(source_, *part, kAttrPart, NextPartName(source_.partNumbers, kDefinitionMacro, *definition)) ==
      nullptr) {
    throw std::bad_alloc();
  }
  LayoutAttributeTexts(*part);
  return kOk;
}

// Selected grid texts go into the macro with the objects; those left strictly inside the box
// leave the source.
void MacroMaker::MoveGridTexts() {
  GridTextItem* text = source_.gridTexts.head;
  while (text != nullptr) {
    // Taken before the text may be deleted below.
    GridTextItem* next = text->next;
    if (text->live == 1 && text->page == page_) {
      if (IsMacroSelected(text->selection)) {
        GridTextItem* copy = macro_.NewGridTextObject();
        if (copy == nullptr) throw std::bad_alloc();
        copy->text = text->text;
        copy->secondText = text->secondText;
        copy->x = text->x;
        copy->y = text->y;
        copy->font = text->font;
        copy->flags = text->flags;
        copy->lineColor = text->lineColor;
        copy->fillColor = text->fillColor;
        copy->page = 0;
        copy->selection = 0;
        // Copied texts outside the box or on its edge remain in the source, no longer selected.
        text->selection &= static_cast<uint8_t>(~kSelectedBit);
      }
      // Applies to unselected texts too, so a text strictly inside the box leaves the source even
      // if it was not copied.
      if (MacroStrictlyInside(box_, GridPoint{text->x, text->y})) source_.gridTexts.Delete(text);
    }
    text = next;
  }
}

// The source's top-level .MODEL and .DEFINE statements go with the macro: those of its text
// area into the macro's text area, those of its grid texts as grid texts.
void MacroMaker::CopyMacroDefinitions() {
  std::string collected;
  int depth = 0;
  size_t pos = 0;
  const std::string& text = source_.textArea;
  std::string statement;
  // Handles one complete statement. The depth counts open .SUBCKT blocks, so a .MODEL inside a
  // subcircuit is left out. Keywords are compared in upper case, but the statement is collected as
  // it was written.
  const auto flush = [&]() {
    std::string upper = UpperCased(statement);
    Trim(upper);
    if (upper.starts_with(".SUBCKT ")) ++depth;
    if ((upper == ".ENDS" || upper.starts_with(".ENDS ")) && depth > 0) {
      --depth;
    } else if (depth == 0 && (upper.starts_with(".MODEL ") || upper.starts_with(".DEFINE "))) {
      collected += statement + "\r\n";
    }
    statement.clear();
  };
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a line feed runs to the end of the text; pos then passes the size and
    // the loop ends.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = end + 1;
    // Continuation lines are joined to the statement before them, so ".MODEL N1 NMOS" followed by
    // "+ VTO=1" is judged and copied as one. Without an open statement a '+' line is dropped.
    if (!line.empty() && line[0] == '+' && !statement.empty()) {
      statement += "\r\n" + line;
      continue;
    }
    // Any line that is not a continuation closes the open statement, but only one starting with
    // '.' opens the next.
    if (!statement.empty()) flush();
    if (!line.empty() && line[0] == '.') statement = line;
  }
  // The last statement has no following line to close it.
  if (!statement.empty()) flush();
  // Replaces whatever the macro's text area held before.
  macro_.textArea = collected;
  for (const GridTextItem* source_text = source_.gridTexts.head; source_text != nullptr;
       source_text = source_text->next) {
    if (source_text->live != 1 || IsMacroSelected(source_text->selection)) continue;
    const std::string upper = UpperCased(source_text->text);
    if (!upper.starts_with(".MODEL ") && !upper.starts_with(".DEFINE ")) continue;
    GridTextItem* copy = macro_.NewGridTextObject();
    if (copy == nullptr) throw std::bad_alloc();
    copy->text = source_text->text;
    copy->x = source_text->x;
    copy->y = source_text->y;
    copy->page = 0;
  }
}

void MacroMaker::WriteMacroHeader(const std::string& name) {
  GridTextItem* header = macro_.NewGridTextObject();
  if (header == nullptr) throw std::bad_alloc();
  header->text = name + " Macro";
  const std::string when = FormatDateTime(false);
  if (!when.empty()) header->text += "\r\nCreated on " + when;
  const int lines = when.empty() ? 1 : 2;
  header->x = 1;
  // The position depends on the number of lines: 4 with the date line, 3 without it.
  header->y = lines + 2;
  header->page = 0;
}

}  // namespace

int CheckMacroFileName(std::string& path, const std::string& source_path) {
  // The path is completed in place, so the caller's text changes even when an error is returned:
  // "amp" gains .MAC and is then normalised.
  Trim(path);
  if (PathExtension(path).empty()) path += ".MAC";
  NormalisePath(path, kBaseDataDirectory);
  const std::string extension = UpperCased(PathExtension(path));
  if (extension != ".CIR" && extension != ".MAC") return kMacroExtensionId;
  // Compared only after normalising, so that a short form of the source's own path is recognised.
  // An empty source path skips the test.
  if (!source_path.empty() && EqualsNoCase(path, source_path)) return kMacroSameNameId;
  return kOk;
}

bool HasMacroSelection(const Circuit& source, int page, const GridBox& box) {
  // The box only has to be set; whether the selected objects lie inside it is not tested here.
  if (box.IsUnset()) return false;
  for (const SchematicItem* item = source.items.head; item != nullptr; item = item->next) {
    if (item->live == 1 && item->page == page && IsMacroSelected(item->selection)) return true;
  }
  return false;
}

int MakeMacro(Circuit& source, int page, const GridBox& box, const std::string& macro_path, Circuit& macro,
              MacroPinNameChooser* chooser, MadeMacro& result) {
  // Cleared first, so that an early error leaves no values from a previous call.
  result = MadeMacro();
  // The pins take the nodes of what crosses the box: the circuit numbered as it is now, its
  // wires with the nodes they touch.
  if (UpdateNodeNumbers(source, true, false, ProgramRunStatus()) != kOk) return kErrorReported;
  // Wires need their nodes before MoveSelection cuts them, because the pieces copy the node of the
  // original wire.
  PropagateWireNodes(source);
  try {
    MacroMaker maker(source, page, box, macro, chooser);
    if (const int error = maker.MoveSelection(); error != kOk) return error;
    maker.MakePins();
    maker.NamePins();
    if (const int error = maker.MakeComponent(macro_path, result); error != kOk) return error;
    if (const int error = maker.PlacePart(macro_path, result); error != kOk) return error;
    maker.MoveGridTexts();
    maker.CopyMacroDefinitions();
    maker.WriteMacroHeader(PathFileTitle(macro_path));
    // The names are read back from the finished component, so their order matches its pin numbers.
    for (const LibraryPin& pin : result.component->pins) result.pinNames.emplace_back(pin.Name());
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  // Objects have left one circuit and entered the other, so the connections of both are marked as
  // changed.
  source.nodes.connectivityChanged = true;
  MarkWiresChanged(source);
  macro.nodes.connectivityChanged = true;
  MarkWiresChanged(macro);
  return kOk;
}

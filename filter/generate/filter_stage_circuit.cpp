/*
 * Turns the item records of a stage template into a scratch circuit and measures the result. The
 * library parts are looked up once and passed in, so that several stages can share them.
 * PlaceFilterStage has BuildFilterStageCircuit add the items one by one, then walks the finished
 * circuit for its connection texts and its extent. Running out of memory travels as std::bad_alloc
 * inside the build and comes out as a null circuit.
 */
#include "filter/generate/filter_stage_circuit.h"

#include <algorithm>
#include <new>

#include "circuit/attribute.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_pins.h"
#include "circuit/grid_text_names.h"
#include "circuit/library_component.h"
#include "core/case_compare.h"
#include "filter/generate/stage_template_file.h"
#include "netlist/element_line.h"

namespace {

// These are compared with StageTemplateItem::Kind, so they must stay equal to the codes stored in
// the template file. Texts and wires use negative kinds and cannot collide with them.
constexpr int kTemplateBattery = 1;
constexpr int kTemplateResistor = 2;
constexpr int kTemplateInductor = 3;
constexpr int kTemplateCapacitor = 4;
constexpr int kTemplatePulseSource = 13;
constexpr int kTemplateGroundPart = 18;
constexpr int kTemplateOpamp = 19;

// Adds one item, and throws std::bad_alloc when an object, its pin nodes or an attribute cannot be
// made. BuildFilterStageCircuit catches that, so call it only where a handler stands around it.
void AddTemplateItem(Circuit& circuit, const StageTemplateItem& item, const FilterLibraryParts& parts) {
  if (item.Kind == kTemplateGridText) {
    GridTextItem* text = circuit.NewGridTextObject();
    if (text == nullptr) throw std::bad_alloc();
    text->text = item.Text;
    text->x = item.X;
    text->y = item.Y;
    UpdateNodeNameFlag(*text);
    return;
  }
  SchematicItem* part = circuit.NewComponentObject();
  if (part == nullptr) throw std::bad_alloc();
  part->x1 = item.X;
  part->y1 = item.Y;
  if (item.Kind == kTemplateWire) {
    part->kind = kItemWire;
    part->x2 = item.X2;
    part->y2 = item.Y2;
    return;
  }
  part->kind = kItemComponent;
  part->orientation = static_cast<int16_t>(item.Orientation);
  part->component = parts.OfDefinition(item.Kind);
  // Pin nodes are allocated only for a part that has its library component. Without one the item
  // still stays in the circuit and gets its attributes.
  if (part->component != nullptr && !part->AllocPinNodes()) throw std::bad_alloc();
  // A ground part takes neither name nor value, so its template text is not used.
  if (item.Kind == kTemplateGroundPart) return;
  ComponentAttribute* name = SetAttribute(circuit, *part, kAttrPart, item.Text);
  if (name == nullptr) throw std::bad_alloc();
  name->displayFlags |= kAttributeShowValue;
  name->xOffset = item.NameOffsetX;
  name->yOffset = item.NameOffsetY;
  // Only these three kinds get a value, "1" at first; sources, batteries and opamps get just their
  // name.
  if (item.Kind == kTemplateResistor || item.Kind == kTemplateCapacitor || item.Kind == kTemplateInductor) {
    ComponentAttribute* value = SetAttribute(circuit, *part, kAttrValue, "1");
    if (value == nullptr) throw std::bad_alloc();
    value->xOffset = item.ValueOffsetX;
    value->yOffset = item.ValueOffsetY;
  }
}

// Works from the inverted start box of StageExtent (left 30000, right 0): a first point (40, 25)
// makes all four sides 40, 25, 40, 25. If left is still greater than right afterwards, nothing was
// measured.
void Widen(StageExtent& extent, GridPoint p) {
  extent.left = std::min(extent.left, p.x);
  extent.top = std::min(extent.top, p.y);
  extent.right = std::max(extent.right, p.x);
  extent.bottom = std::max(extent.bottom, p.y);
}

}  // namespace

FilterLibraryParts FilterLibraryParts::Find() {
  FilterLibraryParts parts;
  parts.GroundPart = FindLibraryComponent(kTemplateGroundPart);
  parts.ResistorPart = FindLibraryComponent(kTemplateResistor);
  parts.CapacitorPart = FindLibraryComponent(kTemplateCapacitor);
  parts.InductorPart = FindLibraryComponent(kTemplateInductor);
  parts.PulseSourcePart = FindLibraryComponent(kTemplatePulseSource);
  parts.OpampPart = FindLibraryComponent(kTemplateOpamp);
  parts.BatteryPart = FindLibraryComponent(kTemplateBattery);
  return parts;
}

LibraryComponent* FilterLibraryParts::OfDefinition(int code) const {
  switch (code) {
    case kTemplateGroundPart: return GroundPart;
    case kTemplateResistor: return ResistorPart;
    case kTemplateCapacitor: return CapacitorPart;
    case kTemplateInductor: return InductorPart;
    case kTemplatePulseSource: return PulseSourcePart;
    case kTemplateOpamp: return OpampPart;
    case kTemplateBattery: return BatteryPart;
    default: return nullptr;
  }
}

std::unique_ptr<Circuit> BuildFilterStageCircuit(const StageTemplateTable& table, std::string_view name,
                                                 const FilterLibraryParts& parts) {
  const int index = table.Find(name);
  if (index < 0) return nullptr;
  try {
    auto circuit = std::make_unique<Circuit>();
    circuit->pages.push_back(SchematicPage{});
    const auto first = static_cast<size_t>(table.TemplateFirstItem[static_cast<size_t>(index)]);
    const auto length = static_cast<size_t>(table.TemplateLength[static_cast<size_t>(index)]);
    // The second bound keeps the loop inside the item list for a table that did not pass the range
    // checks of ParseStageTemplateFile.
    for (size_t i = first; i < first + length && i < table.TemplateItems.size(); ++i) {
      AddTemplateItem(*circuit, table.TemplateItems[i], parts);
    }
    return circuit;
  } catch (const std::bad_alloc&) {
    // The partly filled circuit has already been released by its unique_ptr when the handler runs.
    return nullptr;
  }
}

std::unique_ptr<Circuit> PlaceFilterStage(const StageTemplateTable& table, std::string_view name,
                                          const FilterLibraryParts& parts, StageExtent& extent, GridPoint& in,
                                          GridPoint& out) {
  // Reset before the build, so a failed call leaves the empty box and no extent from an earlier
  // stage.
  extent = StageExtent{};
  std::unique_ptr<Circuit> circuit = BuildFilterStageCircuit(table, name, parts);
  if (circuit == nullptr) return nullptr;
  // There is no early exit, so a later text of the same name replaces the position found before.
  for (const GridTextItem* text = circuit->gridTexts.head; text != nullptr; text = text->next) {
    if (EqualsNoCase(text->text, "In")) in = {text->x, text->y};
    if (EqualsNoCase(text->text, "Out")) out = {text->x, text->y};
  }
  // Grid texts do not count towards the box; a label outside the parts does not widen it.
  for (const SchematicItem* item = circuit->items.head; item != nullptr; item = item->next) {
    if (item->kind == kItemWire) {
      Widen(extent, {item->x1, item->y1});
      Widen(extent, {item->x2, item->y2});
    } else if (item->kind == kItemComponent) {
      const int pins = static_cast<int>(item->PinTable().size());
      for (int pin = 0; pin < pins; ++pin) Widen(extent, PinPosition(item, pin));
    }
  }
  return circuit;
}

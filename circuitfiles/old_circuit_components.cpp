// The component records of 4.00 and 5.0x circuit files: components, wires and graphic objects
// with their attributes, and the conversion of a 4.00 component's value line into attributes.
#include <string>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "circuit/schematic_item.h"
#include "circuitfiles/analysis_section_support.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file_stream.h"
#include "circuitfiles/circuit_sections.h"
#include "circuitfiles/old_circuit_file.h"
#include "circuitfiles/old_circuit_records.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/last_error.h"

namespace {

constexpr size_t kMinAttributeBytes = 12;  // the smallest attribute record a file can hold
constexpr const char* kDigitalTimingModel = "D0_GATE";

bool IsVersion5(const CCirIO& stream) { return stream.version() != kCircuitVersion400; }

// Sets an attribute shown by value in the program's attribute font.
void SetShownAttribute(const Circuit& circuit, SchematicItem& item, AttributeKey key, const std::string& text) {
  if (ComponentAttribute* attribute = SetAttribute(circuit, item, key, text)) {
    attribute->displayFlags |= kAttributeShowValue;
    attribute->font = DefaultAttributeFont;
  }
}

void SetAttributeInDefaultFont(const Circuit& circuit, SchematicItem& item, AttributeKey key,
                               const std::string& text) {
  if (ComponentAttribute* attribute = SetAttribute(circuit, item, key, text)) {
    attribute->font = DefaultAttributeFont;
  }
}

// A 4.00 component keeps its part name, value and model in one value line.
void ConvertVersion4Component(const Circuit& circuit, SchematicItem& item, std::string text) {
  // An item whose component has no definition keeps its place in the circuit but gets nothing from
  // the value line.
  const ComponentDefinition* definition = FindComponentDefinition(item.Definition());
  if (definition == nullptr) return;
  const int code = item.Definition();
  // True when the definition has a model type and its model may not be empty. The value is then
  // only what follows the first blank, not the whole line.
  const bool has_model_word = definition->modelType >= 0 && (definition->flags & kDefinitionModelMayBeEmpty) == 0;
  // Converted before the line is split, so every attribute taken from it has the same spelling:
  // "2^3" becomes "2**3".
  ConvertCaretToPower(text);
  const size_t blank = text.find(' ');
  // Without a blank the length is npos, and substr then takes the whole line as the part name.
  if (code != kDefinitionBlank) SetShownAttribute(circuit, item, kAttrPart, text.substr(0, blank));
  const int first = definition->attributes[0];
  if (code != kDefinitionTie && first != 0) {
    // With a model word, "ABC 10" gives the value "10", and "ABC" alone gives an empty value.
    // Without one, the value is the whole line, although the part name above still took only its
    // first word.
    std::string value = text;
    if (has_model_word) value = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    SetShownAttribute(circuit, item, first, value);
  }
  if (has_model_word) {
    if (definition->domain == kDomainDigital) {
      SetAttributeInDefaultFont(circuit, item, kAttrTimingModel, kDigitalTimingModel);
    } else {
      SetAttributeInDefaultFont(circuit, item, kAttrModel, text);
    }
  }
  // A subcircuit's line names its file as well, so the first attribute set above is set again
  // here. "amp.cir,OPA" gives OPA for the first attribute and amp.cir for the file. Without a
  // comma the whole line is the file and its title becomes the first attribute.
  if (code == kDefinitionSubcircuit && first != 0) {
    const size_t comma = text.find(',');
    if (comma != std::string::npos) {
      SetAttribute(circuit, item, first, text.substr(comma + 1));
      SetAttribute(circuit, item, kAttrFile, text.substr(0, comma));
    } else {
      SetAttribute(circuit, item, first, PathFileTitle(text));
      SetAttribute(circuit, item, kAttrFile, text);
    }
  }
}

// Reads one attribute record; with a holder the attribute is set on it, else dropped.
int ReadOldAttribute(const Circuit& circuit, CCirIO& stream, SchematicItem* holder) {
  std::string name;
  std::string value;
  uint16_t flags = 0;
  FontSpec font;
  int32_t x = 0;
  int32_t y = 0;
  // The whole record is read before the holder is looked at, so a dropped attribute still moves
  // the stream on to the next record.
  stream.FieldText(name, kFieldEndsLine);
  stream.FieldHeapText(value);
  stream.FieldUInt16(flags, 0);
  OldFont(stream, font, 0);
  const int result = stream.FieldIntPair(x, y, kFieldEndsLine);
  if (result != kOk || holder == nullptr || name.empty()) return result;
  ComponentAttribute* attribute = SetAttribute(circuit, *holder, AttributeKey(name), value);
  // The record itself was read correctly here; a null attribute is reported as lack of memory.
  if (attribute == nullptr) return kErrorOutOfMemory;
  attribute->displayFlags = flags;
  attribute->font = font;
  attribute->xOffset = x;
  attribute->yOffset = y;
  ClampAttributeOffset(*attribute);
  return kOk;
}

// One component, wire or graphic-object record; the new item, or null (no item for a record
// without a component, or an error in `error`).
SchematicItem* ReadOldComponent(CircuitDocument& document, CCirIO& stream, int& error) {
  Circuit& circuit = document.circuit;
  const bool v5 = IsVersion5(stream);
  error = kOk;
  std::string name;
  error = stream.FieldText(name, kFieldEndsLine);
  if (error != kOk) return nullptr;
  // The masked flags are compared with the whole constant, so a constant of several bits counts
  // only when all of them are set. The name is then left as the last error text.
  if ((stream.openFlags & kOpenNamesAsPendingText) == kOpenNamesAsPendingText) SetLastErrorText(name);
  // An empty name must not reach LookupOldComponent, which would answer with the placeholder. Null
  // marks a record without a component, as wires and graphic objects are written.
  LibraryComponent* component = name.empty() ? nullptr : LookupOldComponent(stream, name);

  // A 4.00 record has no kind field, so it stays a component.
  int16_t kind = kItemComponent;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint8_t color = 0;
  uint16_t style = 0;
  int32_t orientation = 0;
  if (v5) stream.FieldInt16(kind, 0);
  // The kind is checked here because it decides which fields follow: a second point for wires and
  // graphic objects, and a fill instead of an orientation for graphic objects.
  if (kind < kItemComponent || kind > kItemGraphic) {
    error = kErrorBadFormat;
    return nullptr;
  }
  stream.FieldIntPair(x1, y1, 0);
  if (v5 && kind != kItemComponent) stream.FieldIntPair(x2, y2, 0);
  if (v5) {
    stream.FieldUInt8(color, 0);
    stream.FieldUInt16(style, 0);
  }
  if (kind == kItemGraphic) {
    // The fill field is read only to pass it; ConvertOldObjectStyle below derives the fill from
    // the style word and the line colour.
    uint8_t dropped_fill = 0;
    error = stream.FieldUInt8(dropped_fill, 0);
  } else {
    error = stream.FieldInt32(orientation, 0);
  }
  if (error != kOk) return nullptr;
  CheckOldPosition(stream, x1, y1);
  if (kind == kItemComponent && RotationInvalid(stream, orientation)) {
    error = kErrorBadFormat;
    return nullptr;
  }
  // A component record without a name makes no item, but the rest of it must still be read. Wires
  // and graphic objects need no component.
  const bool make = component != nullptr || kind != kItemComponent;

  // Attributes come before the page in the file, so they are gathered on a local item. The circuit
  // gets its new item only once the whole record was read, and an error on the way leaves no
  // half-read item behind.
  SchematicItem holder;
  holder.live = 1;
  int16_t page = 0;
  std::string value_line;
  if (v5) {
    int32_t count = 0;
    stream.FieldInt32(count, kFieldEndsLine);
    // The count comes from the file, so it is checked against the smallest record size before the
    // loop relies on it.
    error = stream.CheckCount(count, kMinAttributeBytes);
    for (int32_t i = 0; error == kOk && i < count; ++i) {
      error = ReadOldAttribute(circuit, stream, make ? &holder : nullptr);
    }
    if (error == kOk) error = stream.FieldInt16(page, kFieldEndsLine);
  } else {
    int32_t skip = 0;
    stream.FieldInt32(skip, 0);
    // The number read is checked before it is used as a length; the skip is one longer than that
    // number.
    error = stream.CheckCount(skip, 1);
    if (error == kOk) error = stream.FieldSkipN(skip + 1);
    if (error == kOk) error = stream.FieldHeapText(value_line);
  }
  // The stream is past the whole record here, so null with no error lets ReadOldComponents go on
  // with the next one.
  if (error != kOk || !make) return nullptr;

  SchematicItem* item = circuit.NewComponentObject();
  if (item == nullptr) {
    error = kErrorOutOfMemory;
    return nullptr;
  }
  if (v5) CopyAttributes(*item, holder);
  item->component = component;
  if (component == &NotFoundComponent()) AddNotFoundTextAttribute(document, *item, name);
  const int definition = item->Definition();
  // Short, ground and jumper components take nothing from the value line.
  if (!v5 && definition != kDefinitionShort && definition != kDefinitionGround && definition != kDefinitionJumper) {
    ConvertVersion4Component(circuit, *item, value_line);
  }
  item->x1 = x1;
  item->y1 = y1;
  item->orientation = static_cast<int16_t>(orientation);
  if (v5) {
    item->kind = kind;
    item->style = style;
    item->lineColor = color;
    if (kind == kItemGraphic) {
      // The braces bind references to the item's own fields, so the conversion writes weight,
      // pattern and fill straight into the item and strips those bits from its style. The style
      // must therefore be set before this call.
      ConvertOldObjectStyle({item->lineWeight, item->linePattern, item->fillColor, item->style}, color);
    }
    if (kind != kItemComponent) {
      item->x2 = x2;
      item->y2 = y2;
    }
    item->page = page;
  } else {
    // Runs after position, orientation and component are set, because the pin points of a Short
    // are worked out from the item.
    ConvertVersion4Short(*item);
  }
  return item;
}

// The field order and separators must match ReadOldAttribute, which reads these records back.
int WriteOldAttribute(CCirIO& stream, ComponentAttribute& attribute) {
  std::string name(attribute.Name());
  stream.FieldText(name, kFieldEndsLine);
  stream.FieldHeapText(attribute.value);
  stream.FieldUInt16(attribute.displayFlags, 0);
  OldFont(stream, attribute.font, 0);
  return stream.FieldIntPair(attribute.xOffset, attribute.yOffset, kFieldEndsLine);
}

}  // namespace

void ConvertVersion4Short(SchematicItem& item) {
  // Does nothing for other items, so it can be called for every 4.00 item.
  if (item.kind != kItemComponent || item.Definition() != kDefinitionShort) return;
  const auto& pins = item.PinTable();
  if (pins.size() < 2) return;
  // Both pin points are taken before the item changes, since moving x1 and y1 or clearing the
  // component would alter what the second call sees.
  const GridPoint first = PinPosition(&item, 0);
  const GridPoint second = PinPosition(&item, 1);
  item.x1 = first.x;
  item.y1 = first.y;
  item.x2 = second.x;
  item.y2 = second.y;
  item.kind = kItemWire;
  item.orientation = 0;
  item.component = nullptr;
}

int ReadOldComponents(CircuitDocument& document, CCirIO& stream) {
  int result = kOk;
  if (IsVersion5(stream)) result = stream.SectionMark("components");
  int32_t count = 0;
  if (result == kOk) result = stream.FieldInt32(count, kFieldEndsLine);
  if (result == kOk) result = stream.CheckCount(count, 4);
  // The new item already belongs to the circuit, so the return value is not needed; an error comes
  // back through result and ends the loop.
  for (int32_t i = 0; result == kOk && i < count; ++i) ReadOldComponent(document, stream, result);
  // Only a 5.03 file is in the form WriteOldCircuitFile produces; a document from another version
  // counts as changed from the start.
  if (stream.version() != kCircuitVersion503) document.modified = true;
  if (result != kOk) return result;
  // The list is followed by one more number, for which the writer puts 0. It is read so that the
  // next section starts at the right place.
  int32_t trailing = 0;
  return stream.FieldInt32(trailing, kFieldEndsLine);
}

int WriteOldComponents(CircuitDocument& document, CCirIO& stream) {
  Circuit& circuit = document.circuit;
  stream.SectionMark("components");
  stream.Printf("%d\n", circuit.items.count);
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->kind == kItemComponent) {
      stream.Printf("%s\n%d,", item->component != nullptr ? item->component->name.c_str() : "", item->kind);
      stream.FieldIntPair(item->x1, item->y1, 0);
    } else {
      // The empty line stands where a component has its name, which tells the reader that there is
      // nothing to look up.
      stream.Printf("\n%d,", item->kind);
      stream.FieldIntPair(item->x1, item->y1, 0);
      stream.FieldIntPair(item->x2, item->y2, 0);
    }
    // The file holds colour slots 0 to 15; a higher one keeps its low four bits, so 20 is written
    // as 4.
    uint8_t color = item->lineColor > 15 ? item->lineColor & 0x0F : item->lineColor;
    stream.FieldUInt8(color, 0);
    // This resets the orientation in the open document too, not just in the file.
    if (item->kind == kItemWire) item->orientation = 0;
    const bool graphic = item->kind == kItemGraphic;
    // Weight, pattern and the filled bit have no fields of their own in this format, so a graphic
    // object's are packed into the style word.
    const uint16_t style =
        graphic ? OldObjectStyleWord(item->lineWeight, item->linePattern, item->fillColor, item->style) : item->style;
    // One field serves two uses: the fill colour for a graphic object, the orientation for the
    // others. The attribute count ends the line, and that many records follow.
    stream.Printf("%d,%d,%d\n", style, graphic ? item->fillColor : item->orientation, item->attributes.count);
    for (ComponentAttribute* attribute = item->attributes.head; attribute != nullptr; attribute = attribute->next) {
      WriteOldAttribute(stream, *attribute);
    }
    stream.FieldInt16(item->page, kFieldEndsLine);
  }
  return stream.Write("0\n");
}

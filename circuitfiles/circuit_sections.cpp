// The item sections of a circuit file: Comp, Attr, Wire, Object, Grid Text and Flag, with the
// graphic objects' kinds and draw attributes and the checks every read item passes.
#include "circuitfiles/circuit_sections.h"

#include <algorithm>
#include <array>
#include <new>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "circuit/component_pins_table.h"
#include "circuit/grid_text_names.h"
#include "circuit/library_component.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/key_value_parsers.h"
#include "core/last_error.h"
#include "core/line_pattern.h"
#include "core/show_message.h"
#include "core/text_format.h"
#include "netlist/macro_expansion.h"

namespace {

constexpr int kNoShapeWarning = 13507;  // "%WComponent has no shape linked to it."
constexpr int kSampleAndHoldDefinition = 135;
constexpr size_t kShapeWarningNameLength = 49;

// Ties the kind bits of a style word to the name used in the Object key, and tells whether the
// shape takes a fill.
struct ObjectKindRow {
  uint16_t code;
  const char* name;
  bool fillable;
};
// Used in both directions, name to code when reading and code to name when writing, so a changed
// name would no longer match existing files.
constexpr std::array<ObjectKindRow, 11> kObjectKinds = {{
    {kObjectLine, "Line", false},       {kObjectEllipse, "Ellipse", true},
    {kObjectRectangle, "Rectangle", true}, {kObjectDiamond, "Diamond", true},
    {kObjectArc, "Arc", false},         {kObjectPie, "Pie", true},
    {kObjectMeasureV, "MeasureV", false}, {kObjectTag, "Tag", false},
    {kObjectMeasureH, "MeasureH", false}, {kObjectPoly, "Poly", true},
    {kObjectText, "Text", false},
}};

// The index is the value stored in fillPattern, so the order must not change: "Cross" is 4. A
// stored value of 6 or more has no name, and no key is written for it.
constexpr std::array<const char*, 6> kFillPatternNames = {"Horizontal", "Vertical", "F Diagonal",
                                                          "B Diagonal", "Cross", "Diagonal Cross"};

// Looks only at the kind bits, so a word with lock or arrow flags set still finds its row. Null
// when no row has the kind.
const ObjectKindRow* KindRow(uint16_t word) {
  for (const ObjectKindRow& row : kObjectKinds) {
    if (row.code == (word & kObjectKindMask)) return &row;
  }
  return nullptr;
}

// For these kinds the two arrow bits are written as EndPoint keys. On a rectangle the
// kObjectArrowBack bit stands for rounded corners instead, so the bits must not be read without
// the kind.
bool IsArrowKind(uint16_t word) {
  const uint16_t kind = word & kObjectKindMask;
  return kind == kObjectLine || kind == kObjectMeasureV || kind == kObjectTag || kind == kObjectMeasureH;
}

// 5.20 itself counts as older here, whereas the writers test for versions below 6.00.
bool Older(const CCirIO& stream) { return stream.version() <= kCircuitVersion520; }

Circuit& TheCircuit(CCirIO& stream) { return stream.document->circuit; }

// Items and grid texts hold the same five fields without a common base. Copying them into
// DrawAttributes lets both use one style reader and writer; changes reach the record only through
// SetDraw.
DrawAttributes DrawOf(const SchematicItem& item) {
  return {item.lineWeight, item.linePattern, item.lineColor, item.fillColor, item.fillPattern};
}
DrawAttributes DrawOf(const GridTextItem& text) {
  return {text.lineWeight, text.linePattern, text.lineColor, text.fillColor, text.fillPattern};
}
template <class T>
void SetDraw(T& record, const DrawAttributes& draw) {
  record.lineWeight = draw.lineWeight;
  record.linePattern = draw.linePattern;
  record.lineColor = draw.lineColor;
  record.fillColor = draw.fillColor;
  record.fillPattern = draw.fillPattern;
}

// Must run before the next section header is written, or the lines would land in another section.
// The lookup uses find, so a record without kept lines gets no empty entry in the map.
void WriteKeptLines(CCirIO& stream, const void* record) {
  const auto& kept = stream.document->keptRecordLines;
  if (const auto found = kept.find(record); found != kept.end()) {
    for (const std::string& line : found->second) stream.WriteLineAsRead(line);
  }
}

// Reads the key lines of the section one by one: each split into the upper-cased key and the
// value, the raw line kept for a record's unknown keys.
template <class Handle>
int ForEachKey(CCirIO& stream, Handle handle) {
  std::string key;
  std::string value;
  while (stream.NextLine()) {
    stream.SplitLine(key, value);
    // The handler cannot end the loop, because the section has to be read up to the next header in
    // any case. A handler that fails has to note the error itself and ignore the remaining keys,
    // as AttrSection does.
    handle(key, value);
  }
  return stream.error();
}

// A face name as a font key gives it: a stored font lists its parts separated by commas, so a
// face name ends before the first one.
std::string_view FaceNameOf(std::string_view value) { return value.substr(0, value.find_first_of(",\r\n")); }

// The record's address is the map key and its entry is made with the first line. The raw line is
// stored, not the split key and value, so that it can be written back as it was read.
void KeepRaw(CCirIO& stream, const void* record) {
  stream.document->keptRecordLines[record].push_back(stream.last_raw_line());
}

// The kept lines go before the record does. The map is keyed by address, so a later record
// allocated at the same place would otherwise inherit them.
template <class T>
void DeleteRecord(CCirIO& stream, ItemList<T>& list, T* record) {
  stream.document->keptRecordLines.erase(record);
  list.Delete(record);
}

}  // namespace

// Gives 0 for an unknown name. ObjectSection ORs the result into its style word, so such an object
// ends up without a kind and is dropped.
uint16_t ObjectKindFromName(std::string_view name) {
  for (const ObjectKindRow& row : kObjectKinds) {
    if (EqualsNoCase(name, row.name)) return row.code;
  }
  return 0;
}

const char* ObjectKindName(uint16_t word) {
  const ObjectKindRow* row = KindRow(word);
  return row != nullptr ? row->name : nullptr;
}

bool ObjectKindFillable(uint16_t word) {
  const ObjectKindRow* row = KindRow(word);
  return row != nullptr && row->fillable;
}

// Line weight and pattern go into draw, the other words into the returned bits. "ArrowF" and
// "Fill" share bit 0x1, and "Arrow" and "Rounded" share 0x2; the object's kind decides which is
// meant. "Weight2,ArrowF" sets lineWeight to 2 and returns 0x1.
uint16_t ParseStyleWords(std::string_view text, DrawAttributes& draw) {
  uint16_t bits = 0;
  while (!text.empty()) {
    const std::string word = NextCommaField(text);
    if (EqualsNoCase(word, "Weight2")) {
      draw.lineWeight = 2;
    } else if (EqualsNoCase(word, "Weight3")) {
      draw.lineWeight = 3;
    } else if (EqualsNoCase(word, "ArrowF") || EqualsNoCase(word, "Fill")) {
      bits |= 0x1;
    } else if (EqualsNoCase(word, "Arrow") || EqualsNoCase(word, "Rounded")) {
      bits |= 0x2;
    } else if (EqualsNoCase(word, "Border")) {
      bits |= kObjectBorder;
    } else if (EqualsNoCase(word, "ShowPinText")) {
      bits |= kStyleShowPinText;
    } else {
      // A word that is not listed above is tried as the name of a line pattern.
      ParseLinePatternChar(draw.linePattern, word);
    }
  }
  return bits;
}

// Expects the key in upper case, as ForEachKey passes it. Returns 1 when the key was used and 0
// when the caller has to deal with it, usually by keeping the line. Bits in word are only set, not
// cleared, so a Locked key with a false value changes nothing.
int ReadStyleKey(std::string_view key, std::string_view value, DrawAttributes& draw, uint16_t& word, bool older) {
  if (key == "LOCKED") {
    if (IsTrue(value)) word |= kObjectLocked;
  } else if (key == "WEIGHT") {
    // Clamped before the cast to one byte: 300 becomes 255, where the cast alone would give 44.
    // Text that is not a number gives 0.
    draw.lineWeight = static_cast<uint8_t>(std::clamp(std::atoi(std::string(value).c_str()), 0, 255));
  } else if (key == "CFILL") {
    draw.fillColor = static_cast<uint8_t>(ParseColorIndex(value));
  } else if (key == "CBORDER" || (older && key == "COLOR")) {
    // Color means the border only in older files. Grid texts have a Color key for their font, and
    // their reader handles it before it calls this function.
    draw.lineColor = static_cast<uint8_t>(ParseColorIndex(value));
  } else if (key == "PATTERN") {
    ParseLinePatternChar(draw.linePattern, value);
  } else if (key == "FILL PATTERN") {
    // A name not in the table leaves the fill pattern as it was, and the key still counts as used.
    for (size_t i = 0; i < kFillPatternNames.size(); ++i) {
      if (EqualsNoCase(value, kFillPatternNames[i])) draw.fillPattern = static_cast<uint8_t>(i);
    }
  } else if (key == "ENDPOINT") {
    if (EqualsNoCase(value, "ArrowF")) {
      word |= kObjectArrowForward;
    } else if (EqualsNoCase(value, "Arrow")) {
      word |= kObjectArrowBack;
    } else {
      // An unknown end point counts as an unused key, so that the caller keeps the line for the
      // next save.
      return 0;
    }
  } else if (key == "ROUNDED") {
    if (IsTrue(value)) word |= kObjectArrowBack;
  } else {
    return 0;
  }
  return 1;
}

// Writes nothing below 6.00, where WriteObjectKind puts the same properties into a Style list.
// Values that match the default are left out: a weight of 0 or 1, and a border in default_border.
// Grid texts pass kNoColorSlot as that default and 0 as the word, so they get no lock, rounding or
// arrow keys.
void WriteStyleKeys(CCirIO& stream, const DrawAttributes& draw, uint8_t default_border, uint16_t word) {
  if (stream.version() < kCircuitVersion600) return;
  if ((word & kObjectLocked) != 0) stream.WriteKeyBool("Locked", 1);
  if ((word & kObjectKindMask) == kObjectRectangle && (word & kObjectArrowBack) != 0) stream.WriteKeyBool("Rounded", 1);
  if (draw.lineWeight > 1) stream.WriteKeyInt("Weight", draw.lineWeight);
  // The kinds with end points have no fill, so CFill is written only in the other branch.
  if (IsArrowKind(word)) {
    if ((word & kObjectArrowForward) != 0) stream.WriteKeyText("EndPoint", "ArrowF");
    if ((word & kObjectArrowBack) != 0) stream.WriteKeyText("EndPoint", "Arrow");
  } else if (draw.fillColor != kNoColorSlot) {
    stream.WriteKeyColor("CFill", draw.fillColor);
  }
  if (draw.lineColor != default_border) stream.WriteKeyColor("CBorder", draw.lineColor);
  if (const char* pattern = LinePatternName(draw.linePattern)) stream.WriteKeyText("Pattern", pattern);
  if (draw.fillPattern < kFillPatternNames.size()) stream.WriteKeyText("Fill Pattern", kFillPatternNames[draw.fillPattern]);
}

// Writes the Object key and, for 5.20 only, the Style list. A rounded rectangle with a border, no
// fill and weight 3 gives "Border,Rounded,Weight3", followed by the pattern if it has a name. The
// result tells WriteObjectSection whether a fill colour may follow.
bool WriteObjectKind(CCirIO& stream, uint16_t word, const DrawAttributes& draw) {
  const ObjectKindRow* row = KindRow(word);
  if (row != nullptr) stream.WriteKeyText("Object", row->name);
  if (stream.version() == kCircuitVersion520) {
    std::string style;
    auto add = [&style](std::string_view w) {
      if (!style.empty()) style += ",";
      style += w;
    };
    const uint16_t kind = word & kObjectKindMask;
    if (kind == kObjectLine && (word & kObjectArrowForward) != 0) {
      add("ArrowF");
    } else if (kind == kObjectLine && (word & kObjectArrowBack) != 0) {
      add("Arrow");
    }
    // The reader of older files takes a missing Border or Fill word to mean that there is none, so
    // the words are needed whenever a colour is set.
    if (draw.lineColor != kNoColorSlot) add("Border");
    if (draw.fillColor != kNoColorSlot) add("Fill");
    if (kind == kObjectRectangle && (word & kObjectArrowBack) != 0) add("Rounded");
    // The list has words for two weights only, so a weight of 5 is written as Weight3 and comes
    // back as 3.
    if (draw.lineWeight >= 2) add(draw.lineWeight == 2 ? "Weight2" : "Weight3");
    if (kind != kObjectText) {
      if (const char* pattern = LinePatternName(draw.linePattern)) add(pattern);
    }
    if (!style.empty()) stream.WriteKeyText("Style", style);
  }
  return row != nullptr && row->fillable;
}

// Checks shared with the older readers.

void CheckOldPosition(CCirIO& stream, int32_t& x, int32_t& y) {
  // Both coordinates must lie in 1 to 32000. One bad value replaces the pair: (0, 500) becomes
  // (10, 10). Only a flag is set here, so that the load shows a single message at its end however
  // many points were moved.
  if ((stream.openFlags & kOpenNoChecks) != 0) return;
  if (x < 1 || x > 32000 || y < 1 || y > 32000) {
    x = 10;
    y = 10;
    stream.load.illegalCoordinates = true;
  }
}

// Orientations run from 0 to 7. With kOpenNoChecks any value passes, so a caller that sets the
// flag must cope with others.
bool RotationInvalid(const CCirIO& stream, int32_t rotation) {
  return (stream.openFlags & kOpenNoChecks) == 0 && (rotation < 0 || rotation > 7);
}

// Limits each offset by itself: (1500, -20) becomes (1000, -20).
void ClampAttributeOffset(ComponentAttribute& attribute) {
  attribute.xOffset = std::clamp(attribute.xOffset, -1000, 1000);
  attribute.yOffset = std::clamp(attribute.yOffset, -1000, 1000);
}

// Never returns null: an empty or unknown name gives the shared placeholder. An unknown name is
// also added, quoted, to the list that the load reports at its end, while an empty one is not.
LibraryComponent* LookupOldComponent(CCirIO& stream, std::string_view name) {
  if (name.empty()) return &NotFoundComponent();
  LibraryComponent* component = FindComponent(name, nullptr, stream.version() != kCircuitVersion400);
  if (component == nullptr) {
    const std::string quoted = "'" + std::string(name) + "'";
    std::string& list = stream.load.notFound;
    bool listed = false;
    // Walks the list entry by entry so that a name used by several components is listed once.
    // Skipping two characters passes the comma and the blank but leaves the opening quote, so each
    // piece can be compared with the quoted name directly. For the last entry comma is npos and
    // substr takes the whole rest.
    for (std::string_view rest = list; !rest.empty();) {
      const size_t comma = rest.find(", '");
      if (rest.substr(0, comma) == quoted) listed = true;
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
    }
    if (!listed) list += (list.empty() ? "" : ", ") + quoted;
    stream.load.redrawNeeded = true;
    component = &NotFoundComponent();
  }
  CheckComponentShape(stream, *component, name);
  return component;
}

// Warns only; the component is used either way. Just the last name is remembered, so components A,
// A, B, A without shapes give three messages.
void CheckComponentShape(CCirIO& stream, const LibraryComponent& component, std::string_view name) {
  // The placeholder is drawn as its own outline; a library component without a shape is warned
  // about once in a row.
  if (&component != &NotFoundComponent() && component.shape == nullptr && !component.autoMacro) {
    if ((stream.openFlags & kOpenQuiet) == 0 && !EqualsNoCase(name, stream.load.lastShapeWarning)) {
      ShowMessage("Et", kNoShapeWarning, std::string(name));
    }
    stream.load.lastShapeWarning = std::string(name.substr(0, kShapeWarningNameLength));
    stream.load.redrawNeeded = true;
  }
}

// The item points to a placeholder shared by all missing components, so this text is what shows
// the user which name was wanted. The name is cut to 50 characters in it.
void AddNotFoundTextAttribute(CircuitDocument& document, SchematicItem& item, std::string_view name) {
  const std::string text = StrSprintf("Component '%.50s' Not Found", std::string(name).c_str());
  if (ComponentAttribute* attribute = SetAttribute(document.circuit, item, kAttrText, text)) {
    attribute->displayFlags |= kAttributeShowValue;
  }
}

// Comp

namespace {

// An attribute's name as its line in a file holds it: without the commas and equals signs that
// would split the line elsewhere.
std::string AttributeNameInFile(std::string name) {
  std::erase_if(name, [](char c) { return c == ',' || c == '='; });
  return name;
}

// Writes one Attr section for each attribute. They must directly follow their item's section,
// because the reader gives them to the item it read last. Attributes that hold nothing worth
// saving are skipped.
void WriteAttrSections(CCirIO& stream, const SchematicItem& item) {
  const Circuit& circuit = TheCircuit(stream);
  const bool older = stream.version() < kCircuitVersion600;
  for (const ComponentAttribute* a = item.attributes.head; a != nullptr; a = a->next) {
    const int id = a->id;
    // Attributes in this id range are not written below 6.00. The test needs the ids from
    // kAttrPackage to kAttrSliderMax to stay consecutive.
    if (older && id >= kAttrPackage && id <= kAttrSliderMax) continue;
    // The limits are compared as text, so a minimum of "0" is left out but "0.0" is written.
    if (id == kAttrSliderMin && (a->value.empty() || a->value == "0")) continue;
    if (id == kAttrSliderMax && (a->value.empty() || a->value == "1")) continue;
    if (id == kAttrPackage && a->value.empty()) continue;
    // An empty attribute with an id is still written when it has display flags or a font of its
    // own, since those would be lost. One with id 0 is written even if it is wholly empty.
    if (id != 0 && a->value.empty() && a->displayFlags == 0 && !FontSpec::Differs(a->font, circuit.attributeTextFont)) continue;
    std::string name(a->Name());
    // Below 6.00 the sample expression of this definition is left out, and its input expression
    // goes under the name EXPR.
    if (older && item.Definition() == kSampleAndHoldDefinition) {
      if (id == kAttrSampleExpression) continue;
      if (id == kAttrInputExpression) name = "EXPR";
    }
    name = AttributeNameInFile(std::move(name));
    stream.WriteSectionHeader("Attr");
    // Offsets, name and value in one line, such as "10,-5,PART,R1". The value stands last because
    // the reader takes everything after the third comma, so it may hold commas itself; the name
    // may not, which is why it was stripped.
    stream.WriteKeyText("ONV", StrSprintf("%d,%d,", a->xOffset, a->yOffset) + name + "," + a->value);
    if (a->displayFlags != 0) stream.WriteKeyInt("Style", a->displayFlags);
    stream.WriteFontChanges(a->font, circuit.attributeTextFont);
    WriteKeptLines(stream, a);
  }
}

void WriteCompSection(CCirIO& stream, const SchematicItem& item) {
  stream.WriteSectionHeader("Comp");
  stream.WriteKeyText("Name", item.component != nullptr ? item.component->name : std::string());
  if ((item.style & kStyleShowPinText) != 0) stream.WriteKeyText("Style", "ShowPinText");
  // 0 stands for no choice and writes no key; 1 is written as true, any other value as false.
  if (item.showPackagePins != 0) stream.WriteKeyBool("ShowPackagePins", item.showPackagePins == 1);
  stream.WriteKeyText("Grid", StrSprintf("%d,%d", item.x1, item.y1));
  if (item.orientation != 0) stream.WriteKeyInt("Rot", item.orientation);
  if (item.page != 0) stream.WriteKeyInt("Page", item.page);
  // The order matters to CompSection: it makes the pin table at the first AutoMacroPin line, and
  // by then it needs the component from Name as well as the rectangle and the count.
  if (stream.version() >= kCircuitVersion600 && item.component != nullptr && item.component->autoMacro &&
      item.pinTable != nullptr) {
    stream.WriteKeyRect("AutoMacroRect", item.pinTable->rectangle);
    const int count = static_cast<int>(item.pinTable->pins.size());
    stream.WriteKeyInt("AutoMacroPinCnt", count);
    for (int i = 0; i < count; ++i) {
      const LibraryPin& pin = item.pinTable->pins[static_cast<size_t>(i)];
      // Pins are identified by name, not by position, so their places survive a change in the
      // macro's pin order. The quotes keep a comma inside a name from splitting the line.
      stream.WriteKeyText("AutoMacroPin", StrSprintf("\"%s\",%d,%d,%d,%d",
                                                     GetComponentPinName(item.component, i).c_str(), pin.x,
                                                     pin.y, pin.textX, pin.textY));
    }
  }
  WriteKeptLines(stream, &item);
  WriteAttrSections(stream, item);
}

void WriteWireSection(CCirIO& stream, const SchematicItem& item) {
  stream.WriteSectionHeader("Wire");
  stream.WriteKeyText("Grids", StrSprintf("%d,%d,%d,%d", item.x1, item.y1, item.x2, item.y2));
  // Left out for page 0, where a newly read item starts.
  if (item.page != 0) stream.WriteKeyInt("Page", item.page);
  WriteKeptLines(stream, &item);
}

void WriteObjectSection(CCirIO& stream, const SchematicItem& item) {
  const uint8_t default_border = TheCircuit(stream).objectDefaultFont.colorSlot;
  const DrawAttributes draw = DrawOf(item);
  stream.WriteSectionHeader("Object");
  const bool fillable = WriteObjectKind(stream, item.style, draw);
  WriteStyleKeys(stream, draw, default_border, item.style);
  stream.WriteKeyText("Grids", StrSprintf("%d,%d,%d,%d", item.x1, item.y1, item.x2, item.y2));
  // Below 6.00 the Style list only says that there is a border or fill; their colours follow here
  // in keys of their own.
  if (stream.version() < kCircuitVersion600) {
    if (draw.lineColor != kNoColorSlot && draw.lineColor != default_border) stream.WriteKeyColor("Color", draw.lineColor);
    if (fillable && draw.fillColor != kNoColorSlot) stream.WriteKeyColor("CFill", draw.fillColor);
  }
  if (item.page != 0) stream.WriteKeyInt("Page", item.page);
  WriteKeptLines(stream, &item);
  WriteAttrSections(stream, item);
}

// A new item of the circuit on page 0; null (after noting nothing) when memory runs out.
SchematicItem* NewFileItem(CCirIO& stream, int16_t kind) {
  // The item already belongs to the circuit's list when this returns, so a handler that rejects it
  // must take it out with DeleteRecord. The current page is switched to 0 only for the call that
  // makes the item and is put back even when that fails.
  Circuit& circuit = TheCircuit(stream);
  const int16_t page = circuit.currentPage;
  circuit.currentPage = 0;
  SchematicItem* item = circuit.NewComponentObject();
  circuit.currentPage = page;
  if (item == nullptr) return nullptr;
  item->kind = kind;
  item->page = 0;
  item->style = 0;
  return item;
}

}  // namespace

// Writes components, wires and graphic objects in list order, mixed as they come, instead of
// grouped by kind. currentItem follows the loop and is cleared at the end, so that a later call of
// an item handler in write mode writes nothing twice.
void WriteItemSections(CCirIO& stream) {
  for (SchematicItem* item = TheCircuit(stream).items.head; item != nullptr; item = item->next) {
    // The parts an expanded macro or subcircuit brings for a run are not the circuit's own.
    if ((item->buildFlags & kItemExpansionCopy) != 0) continue;
    stream.currentItem = item;
    if (item->kind == kItemComponent) {
      WriteCompSection(stream, *item);
    } else if (item->kind == kItemWire) {
      WriteWireSection(stream, *item);
    } else if (item->kind == kItemGraphic) {
      WriteObjectSection(stream, *item);
    }
  }
  stream.currentItem = nullptr;
}

// Creates the component first and fills it in from the keys. If no Name key turns up, it is
// deleted again and currentItem stays null, so that the Attr sections after it are read without
// effect instead of going to the component before.
int CompSection(CCirIO& stream) {
  if (stream.mode() != kStreamRead) {
    if (stream.currentItem != nullptr && stream.currentItem->kind == kItemComponent) WriteCompSection(stream, *stream.currentItem);
    return stream.error();
  }
  stream.currentItem = nullptr;
  SchematicItem* item = NewFileItem(stream, kItemComponent);
  if (item == nullptr) return kErrorOutOfMemory;
  // All bits of the mask must be set. It shares bits with kOpenQuiet and kOpenHidden, so a test
  // for any bit would already succeed for an ordinary quiet load.
  const bool names_as_pending = (stream.openFlags & kOpenNamesAsPendingText) == kOpenNamesAsPendingText;
  IntRect macro_rect;
  int32_t macro_pins = 0;
  const int result = ForEachKey(stream, [&](const std::string& key, const std::string& value) {
    std::string_view fields = value;
    if (key == "AUTOMACRORECT") {
      ParseRect(macro_rect, value);
    } else if (key == "AUTOMACROPINCNT") {
      // The upper limit keeps a wrong count in the file from asking for an enormous pin table.
      macro_pins = std::clamp(std::atoi(value.c_str()), 0, 10000);
    } else if (key == "AUTOMACROPIN") {
      // The table can only be made here, once the component is known to be an auto macro and its
      // pin count has been read. Without these, the pin lines are ignored and the pins are worked
      // out after the loop.
      if (item->pinTable == nullptr && item->component != nullptr && item->component->autoMacro && macro_pins > 0) {
        if (ComponentPinTable* table = AllocComponentPins(*item, macro_pins)) table->rectangle = macro_rect;
      }
      if (item->pinTable != nullptr) {
        const std::string pin_name = NextQuotedField(fields);
        // A pin the component no longer has is skipped, and the other pins keep the places read
        // for them.
        const int index = FindPinIndex(item->component, pin_name);
        if (index >= 0 && index < static_cast<int>(item->pinTable->pins.size())) {
          LibraryPin& pin = item->pinTable->pins[static_cast<size_t>(index)];
          pin.x = static_cast<int16_t>(NextCommaInt(fields));
          pin.y = static_cast<int16_t>(NextCommaInt(fields));
          pin.textX = static_cast<int16_t>(NextCommaInt(fields));
          pin.textY = static_cast<int16_t>(NextCommaInt(fields));
        }
      }
    } else if (key == "GRID") {
      item->x1 = NextCommaInt(fields);
      item->y1 = NextCommaInt(fields);
    } else if (key == "NAME") {
      if (names_as_pending) SetLastErrorText(value);
      item->component = LookupOldComponent(stream, value);
      if (item->component == &NotFoundComponent() && !value.empty() && !EqualsNoCase(value, kNotFoundComponentName)) {
        AddNotFoundTextAttribute(*stream.document, *item, value);
      }
    } else if (key == "PAGE") {
      // Clamped to what an int16_t holds: -3 gives page 0 and 40000 gives 32767. FixPageCount
      // later extends the page table up to this number.
      item->page = static_cast<int16_t>(std::clamp(std::atoi(value.c_str()), 0, 32767));
    } else if (key == "ROT") {
      const int32_t rotation = std::atoi(value.c_str());
      // A rotation out of range, such as 8, becomes 0 and raises no message.
      item->orientation = static_cast<int16_t>(RotationInvalid(stream, rotation) ? 0 : rotation);
    } else if (key == "STYLE") {
      DrawAttributes ignored;
      item->style |= ParseStyleWords(value, ignored);
    } else if (key == "SHOWPACKAGEPINS") {
      item->showPackagePins = static_cast<uint8_t>(IsTrue(value));
    } else {
      KeepRaw(stream, item);
    }
  });
  // Null only when the section had no Name key, because LookupOldComponent gives the placeholder
  // for names it cannot find.
  if (item->component == nullptr) {
    DeleteRecord(stream, TheCircuit(stream).items, item);
    return result;
  }
  // Checked once the section is read, so that a component without a Grid key is placed too.
  CheckOldPosition(stream, item->x1, item->y1);
  // An auto macro whose pins the file did not list gets them here. The bounds come after that, so
  // they cover the final pins in both cases.
  if (item->component->autoMacro && item->pinTable == nullptr) UpdateComponentPins(*item);
  if (item->pinTable != nullptr) ComputePinBounds(*item->pinTable);
  stream.currentItem = item;
  return result;
}

// Reads one attribute of the item read last. The ONV key creates it, so it has to come before the
// style and font keys of the section. With no current item the section is read through and
// dropped.
int AttrSection(CCirIO& stream) {
  if (stream.mode() != kStreamRead) {
    if (stream.currentItem != nullptr) WriteAttrSections(stream, *stream.currentItem);
    return stream.error();
  }
  SchematicItem* item = stream.currentItem;
  ComponentAttribute* attribute = nullptr;
  int error = 0;
  const int result = ForEachKey(stream, [&](const std::string& key, const std::string& value) {
    if (item == nullptr || error != 0) return;
    if (key == "ONV") {
      std::string_view fields = value;
      const int32_t x = NextCommaInt(fields);
      const int32_t y = NextCommaInt(fields);
      const size_t comma = fields.find(',');
      // A name with an equals sign (only a hand-edited file has one) reads as the writer would
      // write it, so that a save and a second open give the same attribute.
      const std::string name = AttributeNameInFile(std::string(fields.substr(0, comma)));
      const std::string text(comma == std::string_view::npos ? std::string_view() : fields.substr(comma + 1));
      if (name.empty()) {
        attribute = nullptr;
        return;
      }
      attribute = SetAttribute(TheCircuit(stream), *item, AttributeKey(name), text);
      if (attribute == nullptr) {
        error = kErrorOutOfMemory;
        return;
      }
      attribute->xOffset = x;
      attribute->yOffset = y;
      return;
    }
    // Keys before the ONV line, or after one with an empty name, have no attribute to go to and
    // are dropped.
    if (attribute == nullptr) return;
    if (key == "STYLE") {
      attribute->displayFlags = static_cast<uint16_t>(std::atoi(value.c_str()));
    } else if (key == "HEIGHT") {
      attribute->font.height = static_cast<int16_t>(std::atoi(value.c_str()));
    } else if (key == "FSTYLE") {
      attribute->font.flags = static_cast<uint8_t>(std::atoi(value.c_str()));
    } else if (key == "COLOR") {
      attribute->font.colorSlot = static_cast<uint8_t>(ParseColorIndex(value));
    } else if (key == "FONT") {
      attribute->font.faceIndex = FontFaceIndex(FaceNameOf(value));
    } else {
      KeepRaw(stream, attribute);
    }
  });
  if (attribute != nullptr) {
    if (attribute->Name().empty()) {
      DeleteRecord(stream, item->attributes, attribute);
    } else {
      // Unlike positions and rotations, offsets are limited even when kOpenNoChecks is set.
      ClampAttributeOffset(*attribute);
    }
  }
  // Running out of memory takes precedence, since the stream itself may have read the section
  // without an error.
  return error != 0 ? error : result;
}

int WireSection(CCirIO& stream) {
  if (stream.mode() != kStreamRead) {
    if (stream.currentItem != nullptr && stream.currentItem->kind == kItemWire) WriteWireSection(stream, *stream.currentItem);
    return stream.error();
  }
  SchematicItem* wire = NewFileItem(stream, kItemWire);
  if (wire == nullptr) return kErrorOutOfMemory;
  const int result = ForEachKey(stream, [&](const std::string& key, const std::string& value) {
    std::string_view fields = value;
    if (key == "GRIDS") {
      wire->x1 = NextCommaInt(fields);
      wire->y1 = NextCommaInt(fields);
      wire->x2 = NextCommaInt(fields);
      wire->y2 = NextCommaInt(fields);
    } else if (key == "PAGE") {
      wire->page = static_cast<int16_t>(std::clamp(std::atoi(value.c_str()), 0, 32767));
    } else {
      KeepRaw(stream, wire);
    }
  });
  // Each end is checked by itself, so a wire with one bad end keeps the other and is drawn from
  // there to (10, 10).
  CheckOldPosition(stream, wire->x1, wire->y1);
  CheckOldPosition(stream, wire->x2, wire->y2);
  stream.currentItem = wire;
  return result;
}

// Collects the kind and flags in word and the colours in draw, and stores both after the loop,
// because the keys may come in any order and older files need adjusting first.
int ObjectSection(CCirIO& stream) {
  if (stream.mode() != kStreamRead) {
    if (stream.currentItem != nullptr && stream.currentItem->kind == kItemGraphic) WriteObjectSection(stream, *stream.currentItem);
    return stream.error();
  }
  stream.currentItem = nullptr;
  SchematicItem* object = NewFileItem(stream, kItemGraphic);
  if (object == nullptr) return kErrorOutOfMemory;
  const bool older = Older(stream);
  // Starts from the new object's own values, so a key missing from the section leaves the default.
  DrawAttributes draw = DrawOf(*object);
  uint16_t word = 0;
  const int result = ForEachKey(stream, [&](const std::string& key, const std::string& value) {
    std::string_view fields = value;
    if (key == "OBJECT") {
      word |= ObjectKindFromName(value);
    } else if (key == "STYLE") {
      word |= ParseStyleWords(value, draw);
    } else if (key == "GRIDS") {
      object->x1 = NextCommaInt(fields);
      object->y1 = NextCommaInt(fields);
      object->x2 = NextCommaInt(fields);
      object->y2 = NextCommaInt(fields);
    } else if (ReadStyleKey(key, value, draw, word, older) != 0) {
    } else if (key == "PAGE") {
      object->page = static_cast<int16_t>(std::clamp(std::atoi(value.c_str()), 0, 32767));
    } else {
      KeepRaw(stream, object);
    }
  });
  // Without a known kind the object could not be drawn or written back. currentItem is still null
  // here, so its Attr sections are dropped with it.
  if ((word & kObjectKindMask) == 0 || KindRow(word) == nullptr) {
    DeleteRecord(stream, TheCircuit(stream).items, object);
    return result;
  }
  if (older) {
    const uint16_t kind = word & kObjectKindMask;
    // Border only passes on a word from the Style list and is cleared before the style is stored.
    // Where the word is missing, an older object has no border, except for lines and arcs, which
    // would vanish without their colour.
    if ((word & kObjectBorder) != 0) {
      word &= static_cast<uint16_t>(~kObjectBorder);
    } else if (kind != kObjectLine && kind != kObjectArc) {
      draw.lineColor = kNoColorSlot;
    }
    if ((word & 0x1) != 0) {
      word &= static_cast<uint16_t>(~0x1);
    } else {
      draw.fillColor = kNoColorSlot;
    }
  }
  // An object with neither border nor fill could not be seen: it takes the default border.
  if (draw.lineColor == kNoColorSlot && draw.fillColor == kNoColorSlot) {
    draw.lineColor = TheCircuit(stream).objectDefaultFont.colorSlot;
  }
  object->style = word;
  SetDraw(*object, draw);
  stream.currentItem = object;
  return result;
}

// Grid Text and Flag

int GridTextSection(CCirIO& stream) {
  Circuit& circuit = TheCircuit(stream);
  if (stream.mode() != kStreamRead) {
    // One call writes every grid text and flag of the circuit, unlike the item handlers, which
    // write just the current item. A save therefore calls this once and makes no separate call for
    // flags.
    for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
      stream.currentGridText = text;
      stream.WriteSectionHeader(text->IsFlag() ? "Flag" : "Grid Text");
      stream.WriteKeyText("Text", text->text);
      stream.WriteKeyText("Grid", StrSprintf("%d,%d", text->x, text->y));
      stream.WriteFontChanges(text->font, circuit.gridTextFont);
      if (text->page != 0) stream.WriteKeyInt("Page", text->page);
      WriteStyleKeys(stream, DrawOf(*text), kNoColorSlot, 0);
      WriteKeptLines(stream, text);
    }
    stream.currentGridText = nullptr;
    return stream.error();
  }
  // Asked before the keys are read, because reading them moves the stream on to the name of the
  // next section.
  const bool is_flag = EqualsNoCase(stream.section_name(), "[Flag]");
  // Keeps an Attr section that follows a grid text from being added to the component read before
  // it.
  stream.currentItem = nullptr;
  const int16_t page = circuit.currentPage;
  circuit.currentPage = 0;
  GridTextItem* text = circuit.NewGridTextObject();
  circuit.currentPage = page;
  if (text == nullptr) return kErrorOutOfMemory;
  text->page = 0;
  if (is_flag) text->flags |= kGridTextIsFlag;
  // Matches the default border the write branch passes to WriteStyleKeys: a missing CBorder key
  // means no border.
  text->lineColor = kNoColorSlot;
  DrawAttributes draw = DrawOf(*text);
  uint16_t word = 0;
  const bool older = Older(stream);
  const int result = ForEachKey(stream, [&](const std::string& key, const std::string& value) {
    std::string_view fields = value;
    if (key == "TEXT") {
      // The value holds the text's line breaks, restored by the line reader.
      text->text = value.empty() ? std::string("Missing text!") : value;
    } else if (key == "GRID") {
      text->x = NextCommaInt(fields);
      text->y = NextCommaInt(fields);
    } else if (key == "HEIGHT") {
      text->font.height = static_cast<int16_t>(std::atoi(value.c_str()));
    } else if (key == "FSTYLE") {
      text->font.flags = static_cast<uint8_t>(std::atoi(value.c_str()));
    } else if (key == "COLOR") {
      // The font colour. This test stands before ReadStyleKey, which in older files would take the
      // same key for the border.
      text->font.colorSlot = static_cast<uint8_t>(ParseColorIndex(value));
    } else if (key == "FONT") {
      text->font.faceIndex = FontFaceIndex(FaceNameOf(value));
    } else if (key == "PAGE") {
      text->page = static_cast<int16_t>(std::clamp(std::atoi(value.c_str()), 0, 32767));
    } else if (ReadStyleKey(key, value, draw, word, older) == 0) {
      KeepRaw(stream, text);
    }
  });
  // Covers a section with no Text key at all; the branch above handles only a key with an empty
  // value.
  if (text->text.empty()) text->text = "Missing text!";
  SetDraw(*text, draw);
  // Called once the text is final, after the substitute for a missing one has been put in.
  UpdateNodeNameFlag(*text);
  CheckOldPosition(stream, text->x, text->y);
  stream.currentGridText = text;
  return result;
}

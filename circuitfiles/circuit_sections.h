// The circuit sections of a circuit file and what they share with the older readers: the
// handlers of the section table for the circuit's items, grid texts, pages, text area and window
// settings, the graphic objects' kinds and draw attributes, and the checks a read item passes.
#pragma once

#include "circuitfiles/circuit_window_data.h"

#include <cstdint>
#include <string>
#include <string_view>

class CCirIO;
struct CircuitDocument;
struct ComponentAttribute;
struct LibraryComponent;
struct PrintPreviewSetting;
struct SchematicItem;

// Section handlers: in write mode each writes its section(s) for the stream's document, in read
// mode each reads the key lines of the section whose header was just read. 0 or the error.
int MainSection(CCirIO& stream);
int CompSection(CCirIO& stream);
int AttrSection(CCirIO& stream);
int WireSection(CCirIO& stream);
int ObjectSection(CCirIO& stream);
int GridTextSection(CCirIO& stream);
int PageSection(CCirIO& stream);
int TextAreaSection(CCirIO& stream);
int CircuitSection(CCirIO& stream);
int FontAndColorSection(CCirIO& stream);
int WindowPlacementSection(CCirIO& stream);
int SchematicSection(CCirIO& stream);
int ToolsSection(CCirIO& stream);
int AObjectSection(CCirIO& stream);
int PrinterSection(CCirIO& stream);
int NodeOffsetsFileSection(CCirIO& stream);
int ConditionOffsetsSection(CCirIO& stream);

// Writes every item of the document in list order: Comp, Wire or Object, each with its Attr
// sections.
void WriteItemSections(CCirIO& stream);

// A print-preview key "<T|A|D>.PrintPreview=On|Off,n1,n2,n3,n4" of an analysis kind (nothing is
// written for a setting that is off with four zeros), and its value read back.
void WritePrintPreview(CCirIO& stream, const PrintPreviewSetting& setting, int kind);
void ReadPrintPreview(std::string_view text, PrintPreviewSetting& setting);

// Graphic-object kinds (bits 8 to 11 of the object word) and other bits of the word.
constexpr uint16_t kObjectKindMask = 0x0F00;
constexpr uint16_t kObjectLine = 0x100;
constexpr uint16_t kObjectEllipse = 0x200;
constexpr uint16_t kObjectRectangle = 0x300;
constexpr uint16_t kObjectDiamond = 0x400;
constexpr uint16_t kObjectArc = 0x500;
constexpr uint16_t kObjectPie = 0x600;
constexpr uint16_t kObjectMeasureV = 0x800;
constexpr uint16_t kObjectTag = 0x900;
constexpr uint16_t kObjectMeasureH = 0xA00;
constexpr uint16_t kObjectPoly = 0xC00;
constexpr uint16_t kObjectText = 0xF00;
constexpr uint16_t kObjectLocked = 0x10;
constexpr uint16_t kObjectArrowForward = 0x1;  // lines and measures; in 5.20 files: filled
constexpr uint16_t kObjectArrowBack = 0x2;     // lines and measures; rectangles: rounded
constexpr uint16_t kObjectBorder = 0x80;       // 5.20 files only

// The code of a kind name (without regard to case), 0 when unknown; the name of a code, null
// when unknown; whether the kind can be filled.
uint16_t ObjectKindFromName(std::string_view name);
const char* ObjectKindName(uint16_t word);
bool ObjectKindFillable(uint16_t word);

// The draw attributes of an object or grid text, as the style keys read and write them.
struct DrawAttributes {
  uint8_t lineWeight = 1;
  uint8_t linePattern = 0;
  uint8_t lineColor = 0;
  uint8_t fillColor = 0;
  uint8_t fillPattern = 0;
};

// The comma-separated words of a Style value: weights and the line pattern go into the draw
// attributes, the bit words are ORed together and returned.
uint16_t ParseStyleWords(std::string_view text, DrawAttributes& draw);
// One draw-attribute key (upper-cased); 1 when it was one. `older` accepts Color for CBorder.
int ReadStyleKey(std::string_view key, std::string_view value, DrawAttributes& draw, uint16_t& word, bool older);
// The 6.00 draw-attribute keys (nothing for older versions).
void WriteStyleKeys(CCirIO& stream, const DrawAttributes& draw, uint8_t default_border, uint16_t word);
// Object=<kind> and, for 5.20, the Style value; whether the kind can be filled.
bool WriteObjectKind(CCirIO& stream, uint16_t word, const DrawAttributes& draw);

// The library component of a name read from a file: the placeholder for an empty name or one
// no library has (listed once in the load's not-found list), with the shape check.
LibraryComponent* LookupOldComponent(CCirIO& stream, std::string_view name);
// Warns once in a row (not in a quiet open) about a library component that has no shape, and
// asks for a redraw.
void CheckComponentShape(CCirIO& stream, const LibraryComponent& component, std::string_view name);
// The "Component 'name' Not Found" text attribute of a placeholder part.
void AddNotFoundTextAttribute(CircuitDocument& document, SchematicItem& item, std::string_view name);
// Unless the open flags take points as read: a point outside 1 to 32000 becomes (10, 10) and the
// load notes illegal coordinates.
void CheckOldPosition(CCirIO& stream, int32_t& x, int32_t& y);
bool RotationInvalid(const CCirIO& stream, int32_t rotation);
void ClampAttributeOffset(ComponentAttribute& attribute);

// A print-preview setting: "%c.PrintPreview" of the analysis kind's letter with On or Off and its
// four numbers; nothing when it is off and its numbers are 0. Reading takes the value of the key.
void WritePrintPreview(CCirIO& stream, const PrintPreviewSetting& setting, int kind);
void ReadPrintPreview(std::string_view text, PrintPreviewSetting& setting);

// The scale a 5.20 file gets for a schematic scale.
double ScaleForVersion5(double scale);

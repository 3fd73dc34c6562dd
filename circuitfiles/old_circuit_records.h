// The records of the 4.00 and 5.0x circuit files that the reader and the 5.03 writer share: the
// font record, the window placement, the older object style word of graphic objects, the
// component records and everything after them (one routine for both directions, by the
// stream's mode).
#pragma once

#include <cstdint>

class CCirIO;
struct CircuitDocument;
struct FontSpec;
struct SchematicItem;
struct WindowPlacement;

// One font record: height; style, face number and a reserved byte when the height is not 0; the
// colour slot unless the height is 0 in a 5.00 or 4.00 file. The last field written ends with
// `flags`' separator. Reading maps the face number through the file's font table.
int OldFont(CCirIO& stream, FontSpec& font, int flags);
// What a writer without a font writes: one field 0. Reading reads a whole font and drops it.
int OldNoFont(CCirIO& stream, int flags);
// Flags, show command, minimised and maximised positions, normal rectangle (ending its line). A
// placement read with a rectangle that is not empty becomes one to apply.
int OldWindowPlacement(CCirIO& stream, WindowPlacement& placement);

// The older object style word: line pattern in bits 4 to 6, line weight 2 for bit 2 and 3 for
// bit 3, and for kinds other than Line and Arc bit 0 for filled. Reading turns it into the draw
// attributes and leaves the kind and the remaining bits in the word.
struct OldObjectStyle {
  uint8_t& lineWeight;
  uint8_t& linePattern;
  uint8_t& fillColor;
  uint16_t& word;
};
void ConvertOldObjectStyle(OldObjectStyle style, uint8_t color);
// The older word for a graphic object's draw attributes (the inverse of ConvertOldObjectStyle).
uint16_t OldObjectStyleWord(uint8_t lineWeight, uint8_t linePattern, uint8_t fillColor, uint16_t word);

// Item 1 of the layout: the component, wire and graphic-object records.
int ReadOldComponents(CircuitDocument& document, CCirIO& stream);
int WriteOldComponents(CircuitDocument& document, CCirIO& stream);
// Items 2 to 17 of the layout (4.00: 2 to 10) in the stream's direction; reading ends with the
// fix-ups of an older file and, for 4.00, the conversion of the circuit.
int OldCircuitRest(CircuitDocument& document, CCirIO& stream);
// A 4.00 Short component becomes a wire between its two pin points.
void ConvertVersion4Short(SchematicItem& item);
// The fix-ups after every older file: colours, waveform styles, page names, the AC option word,
// the attributes.
void FinishOldCircuitRead(CircuitDocument& document);

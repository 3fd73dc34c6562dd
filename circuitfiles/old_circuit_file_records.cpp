/*
 * Moves fonts, window placements and object styles between the older record format and the
 * program's structures. The stream's mode sets the direction: the same field calls read or write,
 * and results are stored back only when reading, so field order is kept in one place. The two
 * style functions work on the packed word alone, without a stream, and must stay each other's
 * counterpart. A change to a bit or field here affects both reading older files and writing 5.03.
 */
#include <string>

#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file_stream.h"
#include "circuitfiles/circuit_sections.h"
#include "circuitfiles/old_circuit_records.h"
#include "core/error_codes.h"
#include "core/font_spec.h"
#include "core/window_placement.h"

namespace {

constexpr uint16_t kOldFilled = 0x01;
constexpr uint16_t kOldWeight2 = 0x04;
constexpr uint16_t kOldWeight3 = 0x08;
constexpr uint16_t kOldPatternMask = 0x70;
constexpr int kOldPatternShift = 4;
constexpr uint8_t kNoFillOldCircuitFileRecords = 74;

bool IsLineOrArc(uint16_t word) {
  const uint16_t kind = word & kObjectKindMask;
  return kind == kObjectLine || kind == kObjectArc;
}

}  // namespace

int OldFont(CCirIO& stream, FontSpec& font, int flags) {
  const bool reading = stream.mode() == kStreamRead;
  // Tells whether a colour field follows. In a 5.00 file a height of 0 is the whole record, so the
  // height itself must carry the caller's separator; in a 5.03 file the colour still follows and
  // carries it.
  auto has_color = [&stream](int16_t height) { return height != 0 || stream.version() > kCircuitVersion500; };
  int16_t height = font.height;
  int result = stream.FieldInt16(height, has_color(height) ? 0 : flags);
  if (result != kOk) return result;
  if (reading) font.height = height;
  if (height != 0) {
    uint8_t style = font.flags;
    uint16_t face = font.faceIndex;
    uint8_t reserved = 0;
    stream.FieldUInt8(style, 0);
    stream.FieldUInt16(face, 0);
    result = stream.FieldUInt8(reserved, 0);
    if (result != kOk) return result;
    if (reading) {
      font.flags = style;
      const std::vector<std::string>& faces = stream.load.oldFaceNames;
      // A face number beyond the file's table becomes face 0 rather than an index out of range.
      font.faceIndex = face < faces.size() ? FontFaceIndex(faces[face]) : 0;
    }
  }
  if (!has_color(height)) return result;
  // Slots above 15 are reduced to their low four bits, so 18 becomes 2; the font itself is not
  // changed when writing.
  uint8_t slot = font.colorSlot > 15 ? font.colorSlot & 0x0F : font.colorSlot;
  result = stream.FieldUInt8(slot, flags);
  if (reading && result == kOk) font.colorSlot = slot;
  return result;
}

int OldNoFont(CCirIO& stream, int flags) {
  if (stream.mode() == kStreamRead) {
    FontSpec dropped;
    return OldFont(stream, dropped, flags);
  }
  uint8_t zero = 0;
  return stream.FieldUInt8(zero, flags);
}

int OldWindowPlacement(CCirIO& stream, WindowPlacement& placement) {
  uint32_t flags = static_cast<uint32_t>(placement.flags);
  uint32_t show = static_cast<uint32_t>(placement.show_command);
  stream.FieldUInt32(flags, 0);
  stream.FieldUInt32(show, 0);
  stream.FieldIntPair(placement.min_position.x, placement.min_position.y, 0);
  stream.FieldIntPair(placement.max_position.x, placement.max_position.y, 0);
  const int result = stream.FieldRect(placement.normal);
  // The converted values are stored only after a complete read. A rectangle with equal left and
  // right edges leaves the length as it was.
  if (stream.mode() == kStreamRead && result == kOk) {
    placement.flags = static_cast<int32_t>(flags);
    placement.show_command = static_cast<int32_t>(show);
    if (placement.normal.left != placement.normal.right) placement.length = kWindowPlacementLength;
  }
  return result;
}

void ConvertOldObjectStyle(OldObjectStyle style, uint8_t color) {
  uint16_t& word = style.word;
  // Bits 0x35 give pattern 3 and weight 2, and, for a kind that can be filled, the line colour as
  // fill; 0 is left of these bits.
  style.linePattern = static_cast<uint8_t>((word & kOldPatternMask) >> kOldPatternShift);
  // Weight 3 wins when both weight bits are set; with neither the weight is 1.
  style.lineWeight = (word & kOldWeight3) != 0 ? 3 : (word & kOldWeight2) != 0 ? 2 : 1;
  const bool line_or_arc = IsLineOrArc(word);
  // For a Line or Arc the fill is left alone and bit 0 stays in the word.
  if (!line_or_arc) style.fillColor = (word & kOldFilled) != 0 ? color : kNoFillOldCircuitFileRecords;
  word &= static_cast<uint16_t>(~(kOldWeight2 | kOldWeight3 | kOldPatternMask));
  if (!line_or_arc) word &= static_cast<uint16_t>(~kOldFilled);
}

uint16_t OldObjectStyleWord(uint8_t lineWeight, uint8_t linePattern, uint8_t fillColor, uint16_t word) {
  uint16_t old = word & static_cast<uint16_t>(~(kOldWeight2 | kOldWeight3 | kOldPatternMask));
  // Only three bits are available, so a pattern above 7 loses its higher bits: 9 is stored as 1.
  old |= static_cast<uint16_t>((linePattern & 7) << kOldPatternShift);
  if (lineWeight >= 3) {
    old |= kOldWeight3;
  } else if (lineWeight == 2) {
    old |= kOldWeight2;
  }
  if (!IsLineOrArc(word)) {
    old &= static_cast<uint16_t>(~kOldFilled);
    // The word records only that there is a fill, not its colour; read back, the fill takes the
    // line colour.
    if (fillColor != kNoFillOldCircuitFileRecords) old |= kOldFilled;
  }
  return old;
}

/*
 * Packs texts and included shapes into byte records, unpacks a text's font and string again, and
 * walks the include tree to find cycles. A buffer starts zero-filled at its full size and the
 * fields are then written at fixed offsets, so bytes left unwritten serve as terminators and
 * defaults. Replacing a text's font rebuilds the whole record and leaves the rectangle empty, so
 * the text has to be measured afterwards.
 */
#include "libraries/shapes/shape_records.h"

#include <algorithm>
#include <cstring>

#include "core/show_message.h"

namespace {

constexpr int kMaxIncludeDepth = 32;

// Searches depth first from depth 0. Past depth 32 a branch counts as not containing the target,
// which also ends the recursion when the includes already form a loop.
bool IncludesAtDepth(const Shape* outer, const Shape* target, int depth) {
  if (outer == nullptr || depth > kMaxIncludeDepth) return false;
  if (outer == target) return true;
  for (const Shape* inner : outer->includes) {
    if (IncludesAtDepth(inner, target, depth + 1)) return true;
  }
  return false;
}

}  // namespace

std::vector<uint8_t> MakeTextRecord(ShapePoint anchor, const std::string& text, const FontSpec& font) {
  std::vector<uint8_t> data(kTextStringOffset + text.size() + 1, 0);
  SetShapeDataInt32(data, 0, anchor.x);
  SetShapeDataInt32(data, 4, anchor.y);
  SetShapeDataInt32(data, 8, anchor.x);
  SetShapeDataInt32(data, 12, anchor.y);
  SetShapeDataInt16(data, kTextFontOffset, font.height);
  SetShapeDataInt16(data, kTextFontOffset + 2, static_cast<int16_t>(font.faceIndex));
  data[kTextFontOffset + 4] = font.flags;
  data[kTextFontOffset + 5] = font.colorSlot;
  const std::string& face = FaceName(font.faceIndex);
  // At most kTextFaceNameSize - 1 bytes are copied, so a long face name still ends in a zero byte.
  std::memcpy(data.data() + kTextFaceNameOffset, face.data(), std::min(face.size(), kTextFaceNameSize - 1));
  std::memcpy(data.data() + kTextStringOffset, text.data(), text.size());
  return data;
}

FontSpec TextRecordFont(const std::vector<uint8_t>& data) {
  FontSpec font;
  font.height = ShapeDataInt16(data, kTextFontOffset);
  font.flags = data.size() > kTextFontOffset + 4 ? data[kTextFontOffset + 4] : 0;
  font.colorSlot = data.size() > kTextFontOffset + 5 ? data[kTextFontOffset + 5] : 0;
  const std::string face = ShapeDataText(data, kTextFaceNameOffset, kTextFaceNameSize);
  // The face is found by its stored name, not by the stored index; an empty name leaves FontSpec's
  // default.
  if (!face.empty()) font.faceIndex = FontFaceIndex(face);
  return font;
}

std::string TextRecordText(const std::vector<uint8_t>& data) {
  return ShapeDataText(data, kTextStringOffset, data.size());
}

void SetTextRecordFont(ShapeObject& object, const FontSpec& font) {
  const ShapeRect r = ShapeObjectRect(object);
  object.data = MakeTextRecord({r.left, r.top}, TextRecordText(object.data), font);
  object.rect = {r.left, r.top, r.left, r.top};
}

std::vector<uint8_t> MakeIncludedRecord(ShapePoint at, const Shape& shape) {
  std::vector<uint8_t> data(kIncludedDataSize, 0);
  SetShapeDataInt32(data, 0, at.x);
  SetShapeDataInt32(data, 4, at.y);
  std::memcpy(data.data() + kIncludedNameOffset, shape.name.data(), std::min(shape.name.size(), kMaxShapeNameLength));
  return data;
}

bool ShapeIncludesShape(const Shape* outer, const Shape* target) { return IncludesAtDepth(outer, target, 0); }

void ReportIncludeCycle(const Shape& chosen) { ShowMessage("E", kIncludeCycleId, chosen.name); }

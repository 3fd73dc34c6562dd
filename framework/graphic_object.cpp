/*
 * Keeps one remembered style per graphic kind in a shared table and applies it to new objects, and
 * converts polygon coordinates to text and back. A schematic item's attributes are copied into
 * DrawAttributes, changed there and stored back, so items and plot objects share the same styling
 * code.
 */
#include "framework/graphic_object.h"

#include <cmath>
#include <cstdio>

#include "circuit/schematic_item.h"
#include "core/case_compare.h"
#include "core/program_state.h"
#include "core/text_edit.h"
#include "expr/constant_expression.h"

std::array<RememberedGraphicStyle, kGraphicKindCount> GraphicStyleTable;

// Defined after the table, so that the table is constructed first.
const ProgramStateJoin kGraphicStyleTableJoin(&InitGraphicStyleTables);

void InitGraphicStyleTables() { GraphicStyleTable.fill(RememberedGraphicStyle()); }

uint16_t GetGraphicStyleFlags(uint16_t style) {
  const int kind = GraphicKind(style);
  return (kind == kGraphicEllipse || kind == kGraphicRectangle || kind == kGraphicDiamond) ? kGraphicHasInterior : 0;
}

uint16_t MapGraphicKind(uint16_t style) {
  const uint16_t remembered = GraphicStyleTable[GraphicKind(style)].style;
  // A style word of 0 stands for nothing remembered. Otherwise only the kind comes from the
  // argument: 0x0300 with 0x0302 remembered gives 0x0302, a rectangle with round corners.
  if (remembered == 0) return style;
  return static_cast<uint16_t>((remembered & ~kGraphicKindMask) | (style & kGraphicKindMask));
}

// Fill pattern and object flags are left as they were, so a selected object stays selected. The -1
// values must be replaced before the cast, which would turn them into 255.
void ApplyGraphicObjectStyle(DrawAttributes& attributes, int kind, int default_object_color) {
  const RememberedGraphicStyle& remembered = GraphicStyleTable[kind & 0xF];
  attributes.lineColor = static_cast<uint8_t>(remembered.lineColor == -1 ? default_object_color : remembered.lineColor);
  attributes.fillColor = static_cast<uint8_t>(remembered.fillColor);
  attributes.lineWidth = static_cast<uint8_t>(remembered.lineWidth == -1 ? 1 : remembered.lineWidth);
  attributes.linePattern = 0;
}

DrawAttributes ItemDrawAttributes(const SchematicItem& item) {
  // The values are matched by position, so their order must follow the members of DrawAttributes.
  return DrawAttributes{item.lineWeight, item.linePattern, item.lineColor,
                        item.fillColor,  item.fillPattern, item.selection};
}

void StoreItemDrawAttributes(const DrawAttributes& attributes, SchematicItem& item) {
  item.lineWeight = attributes.lineWidth;
  item.linePattern = attributes.linePattern;
  item.lineColor = attributes.lineColor;
  item.fillColor = attributes.fillColor;
  item.fillPattern = attributes.fillPattern;
  item.selection = attributes.objectFlags;
}

void SetItemDrawAttributes(int default_object_color, SchematicItem& item) {
  DrawAttributes attributes = ItemDrawAttributes(item);
  ApplyGraphicObjectStyle(attributes, GraphicKind(item.style), default_object_color);
  StoreItemDrawAttributes(attributes, item);
}

std::string FormatMinMaxValue(double value, int32_t mode) {
  // For MIN and MAX the number is ignored.
  if (mode == kPointMin) return "MIN";
  if (mode == kPointMax) return "MAX";
  char text[40];
  std::snprintf(text, sizeof text, "%.16g", value);
  return text;
}

namespace {

constexpr double kLargestCoordinate = 1e300;

}  // namespace

// Both outputs are written only on success. " min " gives kPointMin with the value set to 0, so no
// old number lingers beside the mode.
bool ParseMinMaxValue(const std::string& text, double& value, int32_t& mode) {
  std::string word = text;
  Trim(word);
  if (EqualsNoCase(word, "MIN") || EqualsNoCase(word, "MAX")) {
    mode = EqualsNoCase(word, "MIN") ? kPointMin : kPointMax;
    value = 0.0;
    return true;
  }
  if (word.empty()) return false;
  int error = 0;
  const double number = ParseValueEx(word, &error);
  // A coordinate must read back from its own text, whose exponent the number reader limits to
  // 300 ("11E300" reads, but is written "1.1e+301").
  if (error != 0 || !std::isfinite(number) || std::fabs(number) > kLargestCoordinate) return false;
  value = number;
  mode = kPointNumber;
  return true;
}

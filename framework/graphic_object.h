// Graphic objects drawn by the user in schematic and plot windows: lines, ellipses, rectangles,
// diamonds, arcs, pies, closed polygons and, in plots, measure lines, data-point tags and texts.
// Their style word (kind and style bits), the six drawing attribute bytes they share, polygon
// points, and the style remembered per kind from the last edit and given to new objects.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/font_spec.h"
#include "core/window_placement.h"

struct SchematicItem;

// Graphic kinds (bits 8-11 of the style word).
constexpr int kGraphicLine = 1;
constexpr int kGraphicEllipse = 2;
constexpr int kGraphicRectangle = 3;
constexpr int kGraphicDiamond = 4;
constexpr int kGraphicArc = 5;
constexpr int kGraphicPie = 6;
constexpr int kGraphicVerticalMeasure = 8;
constexpr int kGraphicTag = 9;
constexpr int kGraphicHorizontalMeasure = 10;
constexpr int kGraphicPolygon = 12;
constexpr int kGraphicText = 15;
constexpr int kGraphicKindCount = 16;

constexpr uint16_t kGraphicKindMask = 0x0F00;
constexpr uint16_t kGraphicEndStyleMask = 0x0003;  // lines, measures, tags: 0 plain, 1 filled, 2 open arrow
constexpr uint16_t kGraphicRoundCorners = 0x0002;  // rectangles
constexpr uint16_t kGraphicLocked = 0x0010;        // measures, tags, polygons
constexpr uint16_t kGraphicHasInterior = 0x8000;

constexpr int GraphicKind(uint16_t style) { return (style & kGraphicKindMask) >> 8; }
constexpr uint16_t GraphicKindBits(int kind) { return static_cast<uint16_t>((kind & 0xF) << 8); }
constexpr bool IsMeasureOrTag(int kind) {
  return kind == kGraphicVerticalMeasure || kind == kGraphicTag || kind == kGraphicHorizontalMeasure;
}

// Line end styles.
constexpr int kLineEndPlain = 0;
constexpr int kLineEndFilledArrow = 1;
constexpr int kLineEndOpenArrow = 2;

// Fill pattern codes: 0-5 the six hatch styles, 10 solid.
constexpr uint8_t kFillSolid = 10;
constexpr uint8_t kNoFillColor = 74;

// The drawing attributes of schematic items and plot objects.
struct DrawAttributes {
  uint8_t lineWidth = 1;    // 1-10
  uint8_t linePattern = 0;  // 0 solid, 1 Dash, 2 Dot, 3 DashDot, 4 DashDotDot
  uint8_t lineColor = 0;    // colour index
  uint8_t fillColor = kNoFillColor;
  uint8_t fillPattern = kFillSolid;
  uint8_t objectFlags = 0;  // bit 0 selected
  bool operator==(const DrawAttributes&) const = default;
};

// A polygon point: each coordinate is a number or the plot axis's MIN or MAX.
constexpr int32_t kPointNumber = 0;
constexpr int32_t kPointMin = 1;
constexpr int32_t kPointMax = 2;

struct PolygonPoint {
  double x = 0.0;
  int32_t xMode = kPointNumber;
  double y = 0.0;
  int32_t yMode = kPointNumber;
  bool operator==(const PolygonPoint&) const = default;
};

struct PolygonData {
  std::vector<PolygonPoint> points;
  int32_t background = 0;
};

// A polygon keeps at least this many points.
constexpr size_t kMinPolygonPoints = 3;

// The text of a polygon coordinate: "MIN", "MAX" or the number ("%.16g"); and back. Reading is
// without regard to case; a text that is neither MIN, MAX nor a number reads false and changes
// nothing.
std::string FormatMinMaxValue(double value, int32_t mode);
bool ParseMinMaxValue(const std::string& text, double& value, int32_t& mode);

// One graphic object as its views and its properties dialog see it: the style word, the drawing
// attributes, its rectangle (x1, y1 the start, x2, y2 the end of a line; grid units on schematics,
// pixels on plots), a polygon's points and, for measures, tags and texts, their font and text.
struct GraphicObject {
  uint16_t style = 0;
  DrawAttributes attributes;
  IntRect rect;
  PolygonData polygon;
  FontSpec font;
  std::string text;

  int Kind() const { return GraphicKind(style); }
  bool Selected() const { return (attributes.objectFlags & 1) != 0; }
  bool Locked() const { return (style & kGraphicLocked) != 0; }
};

// The style remembered for new objects of one kind.
struct RememberedGraphicStyle {
  uint16_t style = 0;
  int32_t lineColor = -1;  // -1: the view's default object colour
  int32_t fillColor = kNoFillColor;
  int32_t lineWidth = 1;   // -1 reads as 1
};
extern std::array<RememberedGraphicStyle, kGraphicKindCount> GraphicStyleTable;

// Start-up values of the remembered styles (also the program-state reset).
void InitGraphicStyleTables();

// kGraphicHasInterior for ellipses, rectangles and diamonds, else 0.
uint16_t GetGraphicStyleFlags(uint16_t style);

// The remembered style word of the kind with the kind bits of `style`; `style` itself when none
// is remembered. Used when a drawing drag begins.
uint16_t MapGraphicKind(uint16_t style);

// Gives a new object of the kind its remembered colours and width, with a solid line.
void ApplyGraphicObjectStyle(DrawAttributes& attributes, int kind, int default_object_color);
// The same for a new schematic graphic item (its kind from its style word).
void SetItemDrawAttributes(int default_object_color, SchematicItem& item);

// The attribute bytes of a schematic item, and back.
DrawAttributes ItemDrawAttributes(const SchematicItem& item);
void StoreItemDrawAttributes(const DrawAttributes& attributes, SchematicItem& item);

// Drawing shapes: a placed component from its library component's shape at the item's position
// and orientation (schematics), and the shape editor's object list at the editor's zoom with the
// handles of the selected objects. DrawShapeObject draws any one object; the other routines walk
// a shape's data block or an object list and nest included shapes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "circuit/shape.h"

class CCTDraw;
class DrawContext;
class RunContext;
struct SchematicItem;

// The colour slots of the digital levels 0, R, F, 1, X and Z, as a circuit view shows them.
using DigitalStateColors = std::array<int32_t, 6>;

// Where the current arrows of a placed component's shape point: the schematic's analysis values
// (implemented by the schematic's painting).
class CurrentArrowSource {
 public:
  virtual ~CurrentArrowSource() = default;
  // 1 for the arrow as the shape draws it, -1 reversed, 0 not drawn. (x, y) is the arrow's
  // right-top corner on the page, in eighths: a part with more than two terminals shows the
  // current of its terminal nearest to it.
  virtual int CurrentArrowDirection(const SchematicItem& item, int x, int y) const = 0;
};

// What a drawing goes to: the context, the circuit view being painted and the placed item being
// drawn (both null in the shape editor), the view's colours of the digital states (null: the
// defaults of a new circuit window), and the analysis values that turn its current arrows (null:
// no arrows on a placed component).
struct PinPainter {
  DrawContext* context = nullptr;
  CCTDraw* view = nullptr;
  const SchematicItem* item = nullptr;
  const DigitalStateColors* digitalColors = nullptr;
  const CurrentArrowSource* currentArrows = nullptr;
  // The run of the analysis whose states the placed displays show (null: none shows states).
  const RunContext* run = nullptr;
};

// Drawing flags.
constexpr int kShapeDrawSkipSelected = 0x08;  // object lists: leave the selected objects out
constexpr int kShapeDrawObject = 0x20;        // draw the object (else only handles)
constexpr int kShapeDrawHandles = 0x80;       // the handles of a selected object
constexpr int kShapeDrawNoZoom = 0x100;       // coordinates are device units (schematics)
constexpr int kShapeDrawCircuit = 0x800;      // colours and live states come from the circuit
constexpr int kShapeDrawPlacedComponent = kShapeDrawCircuit | kShapeDrawNoZoom | kShapeDrawObject;

// The program's drawing mode for shapes: normal, outline (rubber bands) and the erasing repaint.
constexpr int kShapeModeNormal = 0;
constexpr int kShapeModeOutline = 2;
constexpr int kShapeModeErase = 4;
extern int ShapeDrawingMode;
// The colour slots of objects and of selected objects (never the background's colour).
extern int ShapeObjectColor;
extern int SelectedShapeObjectColor;
// The background the colours are kept apart from.
extern int ShapeBackgroundColor;

// A placed component: its shape at the item's orientation, offset by its grid position x 8.
// AutoMacro components are drawn by the pin drawing of the schematic.
void DrawComponentShape(PinPainter& painter, const SchematicItem& item);
// Every stored object of the shape, included shapes nested; 0 when the shape or its data is
// missing, else 1.
int DrawShapeData(PinPainter& painter, const Shape* shape, int orientation, int32_t x, int32_t y, int flags);
// Every object of an object list at no offset and orientation 0.
void DrawShapeObjectList(PinPainter& painter, const ShapeObjectList& list, int flags, bool use_fill, int flag_word);
void DrawOneShapeObject(PinPainter& painter, const ShapeObject& object, int flags);
void DrawShapeObject(PinPainter& painter, const ShapeRect& rect, int16_t kind, int16_t object_flags,
                     std::span<const uint8_t> data, int orientation, int32_t dx, int32_t dy, int flags);
// The handles of a selected object around its rectangle (ARC: its two points too).
void DrawObjectHandles(PinPainter& painter, const ShapeRect& rect, int16_t kind, std::span<const uint8_t> arc_data);
void DrawHandleSquare(PinPainter& painter, int32_t x, int32_t y, int32_t r);
void DrawHandleCircle(PinPainter& painter, int32_t x, int32_t y, int32_t r);
// The handle size for the editor's zoom: 1 below zoom 1, 3 above 8, else 2.
int HandleRadius();

// The points a DIAMOND is drawn through, and the points of a seven-segment bar.
std::array<ShapePoint, 5> DiamondPoints(const ShapeRect& rect);

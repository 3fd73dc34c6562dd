// Painting one pane of a schematic view: the mapping from eighths to the pane's pixels, the clip,
// and the layers of the page in their fixed order: grid, graphic objects, wires, components,
// grid texts and flags, connection dots and node labels, analysis values, and the printed
// sheets' frames with their title blocks. Only items whose display box touches
// the damaged part of the pane are drawn.
#pragma once

#include <string_view>

#include <QRect>
#include <QRegion>

class CCirDraw;
class DrawContext;
class QPainter;
struct GridTextItem;
struct SchematicItem;
struct ComponentAttribute;

struct PanePaintParams {
  QPoint origin;          // the eighths shown at the pane's top-left corner
  QRect paneRect;         // client pixels
  int displayFlags = 0;
  double scale = 1.0;     // eighths per pixel
  QRect update;           // the part to paint, client pixels
  int pageCount = 0;
  int page = 0;
  int pane = 0;
  DrawContext* context = nullptr;
  // The damaged part in eighths, inflated by 2 (items are drawn when their box touches it).
  QRect paintRect;

  // Sets `paintRect` from the damaged part of the pane (client pixels) at the pane's origin and
  // scale (a scale of 0 becomes 1).
  void ComputePaintRect(const QRect& damaged);
  // Whether a rectangle in eighths touches the painted part, so that what it bounds is drawn.
  bool IntersectsPaintRect(const QRect& eighths) const { return eighths.intersects(paintRect); }
};

// How a paint treats the analysis value labels: drawn over the rest (normal); kept, left out of
// the paint and out of its clip so that their pixels stay as they are; or drawn alone.
enum class ValueLabelPaint { normal, kept, only };
extern ValueLabelPaint PaneValueLabelPaint;
// Sets the switch for its lifetime.
class ValueLabelPaintScope {
 public:
  explicit ValueLabelPaintScope(ValueLabelPaint mode) : saved_(PaneValueLabelPaint) { PaneValueLabelPaint = mode; }
  ~ValueLabelPaintScope() { PaneValueLabelPaint = saved_; }
  ValueLabelPaintScope(const ValueLabelPaintScope&) = delete;
  ValueLabelPaintScope& operator=(const ValueLabelPaintScope&) = delete;

 private:
  ValueLabelPaint saved_;
};
// The part of a pane's damaged rectangle a paint covers: all of it, or with the labels kept,
// all but their pixels.
QRegion PanePaintRegion(CCirDraw& view, int pane, const QRect& damaged);

void InitPanePaint(CCirDraw& view, DrawContext& context, PanePaintParams& params, int pane);
void PaintSchematicPane(CCirDraw& view, PanePaintParams& params);

// The layers (the schematic's drawing modules).
void DrawGrid(CCirDraw& view, PanePaintParams& params);
void DrawPaneGraphicObjects(CCirDraw& view, PanePaintParams& params);
void DrawPaneWires(CCirDraw& view, PanePaintParams& params);
void DrawPaneComponents(CCirDraw& view, PanePaintParams& params);
void DrawGridTexts(CCirDraw& view, PanePaintParams& params);
// One grid text or flag with its box, in its own colour or, selected, in `select_slot`.
void DrawGridText(CCirDraw& view, PanePaintParams& params, const GridTextItem& text, int select_slot);
void DrawDotsAndNodeLabels(CCirDraw& view, PanePaintParams& params);
// The sheets the page prints on, each framed in the Select Box Color, with the title block in
// each (or with One Title in the last), while Border or Title is shown.
void DrawPageBorders(CCirDraw& view, PanePaintParams& params);

// The outline of the current component at the view's ghost point in its ghost pane (nothing
// when there is none), drawn over what the context already shows.
void PaintComponentGhost(CCirDraw& view, DrawContext& context);

// The dot of a connection or a pin at a point in eighths, in the slot's colour; its rectangle.
QRect DrawConnectionDot(QPainter& p, QPoint at, int slot);

// A colour equal to the background becomes the opposite entry of the 16-colour palette.
int SwapIfBackgroundColor(int background, int slot);

// Rectangles in eighths, measured with the screen's fonts.
QRect GetBoundsRect(const GridTextItem& text);
QRect GetAttributeTextRect(const SchematicItem& item, const ComponentAttribute& attribute);
// The rectangle of a text placed at the item's position plus the attribute's offset, in the
// attribute's font; empty for no text.
QRect GetTextRect(const SchematicItem& item, const ComponentAttribute& attribute, std::string_view text);
// The points of a wire or graphic object, normalised.
QRect GetBox(const SchematicItem& item);
QRect NodeLabelRect(CCirDraw& view, int node);
// A component's display box from its shape and pins, or a wire's or object's from its points.
QRect ComputeDisplayBox(const SchematicItem& item);

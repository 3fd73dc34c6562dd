// The component and text layers of a schematic pane: components drawn from their shapes with
// their pin texts and attribute texts, and the grid texts and flags; with the display boxes and
// text rectangles that painting and the view's hit tests share.
#include <algorithm>
#include <cstdio>

#include <QPainter>

#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "circuit/shape_geometry.h"
#include "circuit/ui/shape_render.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/drawing/ui/value_label_drawing.h"
#include "editors/drawing/ui/schematic_text.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "plots/open_analysis.h"

namespace {

// The fillPattern value that DrawGridText paints as a solid fill; other values get the diagonal
// hatch.
constexpr int kSolidHatch = 10;

std::string MissingShapeText(const SchematicItem& item) {
  const std::string& name = item.component != nullptr ? item.component->shapeName : std::string();
  char text[128];
  // The name is cut at 50 characters, which keeps the whole message inside the buffer.
  std::snprintf(text, sizeof text, "Shape '%.50s' not Found", name.c_str());
  return text;
}

// An AutoMacro component is drawn from its rectangle, so having no shape is normal for it; an item
// without a component does not count as missing its shape either.
bool ShapeMissing(const SchematicItem& item) {
  return item.component != nullptr && !item.component->autoMacro && item.component->shape == nullptr;
}

// Pin and item positions are in grid steps and are scaled to eighths before the transform, so
// turning and shifting work in the same units as the shapes.
QPoint PinPixel(const SchematicItem& item, const LibraryPin& pin) {
  const ShapePoint p = TransformPoint(item.orientation, pin.x * 8, pin.y * 8, item.x1 * 8, item.y1 * 8);
  return QPoint(p.x, p.y);
}

// Pin names share the circuit's attribute text font; a pin has a text offset but no font of its
// own here.
const FontSpec& PinFont(const CCirDraw& view) { return view.circuit.attributeTextFont; }

// The box and pin squares of a component drawn as an AutoMacro box, in the painter's pen.
void DrawAutoMacroHandles(QPainter& p, const SchematicItem& item) {
  // The rectangle is relative to the item's origin, and its corners may come in either order.
  // ComputeDisplayBox works out the same rectangle, and the two must stay alike or a partial
  // repaint could skip a visible edge.
  const auto& r = item.component->autoMacroRect;
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(QPoint((item.x1 + r[0]) * 8, (item.y1 + r[1]) * 8),
                   QPoint((item.x1 + r[2]) * 8, (item.y1 + r[3]) * 8)).normalized());
  for (const LibraryPin& pin : item.PinTable()) {
    const QPoint at = PinPixel(item, pin);
    p.drawRect(QRect(at - QPoint(2, 2), at + QPoint(2, 2)));
  }
}

// The pin names of a component in `text_slot` (turned with the component), each with its pin's
// dot in the pin colour.
void DrawPinTexts(const CCirDraw& view, QPainter& p, const SchematicItem& item, int text_slot, int pin_slot) {
  const QFont& font = FontOfSpec(PinFont(view));
  // Only the rotation bits of the font are kept, and the odd orientations replace them altogether:
  // 1 and 7 give 270 degrees, 3 and 5 give 90. At the even orientations the font's own rotation
  // stands.
  int flags = PinFont(view).flags & (kFontRotated90 | kFontRotated180 | kFontRotated270);
  const int o = item.orientation & 7;
  if (o == 1 || o == 7) flags = kFontRotated270;
  if (o == 3 || o == 5) flags = kFontRotated90;
  const LibraryComponent& component = *item.component;
  const std::vector<LibraryPin>& pins = item.PinTable();
  for (size_t i = 0; i < pins.size(); ++i) {
    // The hidden test goes by the pin's index in the table, so `i` must keep counting over hidden
    // pins; such a pin loses both its name and its dot.
    if (component.IsHiddenPin(static_cast<int>(i))) continue;
    const LibraryPin& pin = pins[i];
    // textX and textY are already in eighths, so they are added after the scaling. Adding them
    // before the transform makes the text keep its place beside the pin when the component is
    // turned.
    const ShapePoint text_at =
        TransformPoint(item.orientation, pin.x * 8 + pin.textX, pin.y * 8 + pin.textY, item.x1 * 8, item.y1 * 8);
    p.setPen(ColorSlotColor(text_slot));
    DrawAnchoredText(p, font, pin.Name(), flags, QPoint(text_at.x, text_at.y));
    DrawConnectionDot(p, PinPixel(item, pin), pin_slot);
  }
}

// The shown attribute texts of a component that touch the painted part, each in its own font and
// colour; those of a selected component, and the selected attribute, in the select colour.
void DrawAttributeTexts(CCirDraw& view, const PanePaintParams& params, const SchematicItem& item, bool selected,
                        const ComponentAttribute* selected_attribute, int select_slot) {
  QPainter& p = params.context->Painter();
  for (const ComponentAttribute* a = item.attributes.head; a != nullptr; a = a->next) {
    if ((a->displayFlags & (kAttributeShowName | kAttributeShowValue)) == 0) continue;
    const std::string text = AttributeDisplayText(a, a->displayFlags);
    if (text.empty()) continue;
    const QRect r = GetTextRect(item, *a, text);
    // Tested for each text, because the caller tested only the item's whole display box, and a
    // text may lie far from the part of that box being painted.
    if (!params.IntersectsPaintRect(r)) continue;
    const int slot =
        selected || a == selected_attribute ? select_slot : SwapIfBackgroundColor(view.backgroundSlot, a->font.colorSlot);
    p.setPen(ColorSlotColor(slot));
    DrawAnchoredText(p, FontOfSpec(a->font), text, a->font.flags,
                     QPoint(item.x1 * 8 + a->xOffset, item.y1 * 8 + a->yOffset));
  }
}

}  // namespace

// The offsets are eighths from the item's origin and are not turned with the component, unlike the
// pin texts. An empty text gives a null rectangle, which contains no point and adds nothing to a
// union.
QRect GetTextRect(const SchematicItem& item, const ComponentAttribute& attribute, std::string_view text) {
  if (text.empty()) return {};
  const QPoint anchor(item.x1 * 8 + attribute.xOffset, item.y1 * 8 + attribute.yOffset);
  return AnchoredTextRect(FontOfSpec(attribute.font), text, attribute.font.flags, anchor);
}

// Measures the text with the same display flags that DrawAttributeTexts paints it with, so hit
// tests and display boxes agree with what is on screen.
QRect GetAttributeTextRect(const SchematicItem& item, const ComponentAttribute& attribute) {
  return GetTextRect(item, attribute, AttributeDisplayText(&attribute, attribute.displayFlags));
}

// The two end points may lie in either order, hence the normalising. Both corners are inclusive,
// so a horizontal or vertical item still gets a rectangle one unit thick rather than an empty one.
QRect GetBox(const SchematicItem& item) {
  return QRect(QPoint(item.x1 * 8, item.y1 * 8), QPoint(item.x2 * 8, item.y2 * 8)).normalized();
}

QRect GetBoundsRect(const GridTextItem& text) {
  if (text.text.empty()) return {};
  QRect r = AnchoredTextRect(FontOfSpec(text.font), text.text, text.font.flags, QPoint(text.x * 8, text.y * 8));
  // These margins match the dotted frame that DrawGridText puts around a flag; change both
  // together, or the frame falls outside the area used for repainting and hit tests.
  if (text.IsFlag()) r.adjust(-4, -3, 4, 3);
  return r;
}

// Works out the extent in eighths of a grid step, with no use of the cached box. Painting skips an
// item whose box misses the painted part, so whatever is drawn for an item should be covered here.
// GetDisplayBox is the cached way in.
QRect ComputeDisplayBox(const SchematicItem& item) {
  if (item.kind != kItemComponent) {
    return GetBox(item).adjusted(-3, -3, 3, 3);
  }
  // The one-unit start puts the item's origin into the box and keeps the box from being empty when
  // there is nothing else to add.
  QRect box(QPoint(item.x1 * 8, item.y1 * 8), QSize(1, 1));
  const LibraryComponent* component = item.component;
  if (component != nullptr) {
    if (component->autoMacro) {
      const auto& r = component->autoMacroRect;
      box |= QRect(QPoint((item.x1 + r[0]) * 8, (item.y1 + r[1]) * 8), QPoint((item.x1 + r[2]) * 8, (item.y1 + r[3]) * 8))
                 .normalized();
    } else if (component->shape != nullptr) {
      // Turning or mirroring can exchange left with right or top with bottom, so the edges are put
      // in order before the union.
      const ShapeRect r =
          NormalizeRect(TransformRectForDraw(component->shape->rect, item.orientation, item.x1 * 8, item.y1 * 8));
      box |= QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    } else {
      // Must use the same text, font and anchor as the placeholder in DrawPaneComponents. The
      // placeholder's frame is one unit wider on each side, which the final margin of 3 takes in.
      box |= AnchoredTextRect(FontOfSpec(FontSpec{}), MissingShapeText(item), 0, QPoint(item.x1 * 8, item.y1 * 8));
    }
    // Pins may lie outside the shape or the macro rectangle. Each adds one unit, and the final
    // margin of 3 covers the AutoMacro pin squares, which reach 2 units from the pin.
    for (const LibraryPin& pin : item.PinTable()) box |= QRect(PinPixel(item, pin), QSize(1, 1));
  }
  for (const ComponentAttribute* a = item.attributes.head; a != nullptr; a = a->next) {
    if ((a->displayFlags & (kAttributeShowName | kAttributeShowValue)) == 0) continue;
    const QRect r = GetAttributeTextRect(item, *a);
    if (!r.isEmpty()) box |= r;
  }
  return box.adjusted(-3, -3, 3, 3);
}

// Returns the cached box and works it out again when either flag is set or when all four numbers
// are zero, the state of a box not yet computed. Both flags are cleared here, so code that moves
// an item or changes its texts must set one of them again, or painting goes on with the old box.
QRect CCirDraw::GetDisplayBox(SchematicItem& item) {
  if (item.boxStale != 0 || item.attributesChanged != 0 ||
      (item.displayBox[0] == 0 && item.displayBox[1] == 0 && item.displayBox[2] == 0 && item.displayBox[3] == 0)) {
    const QRect box = ComputeDisplayBox(item);
    item.displayBox = {box.left(), box.top(), box.right(), box.bottom()};
    item.boxStale = 0;
    item.attributesChanged = 0;
  }
  // The stored right and bottom are Qt's inclusive edges, so building the rectangle from two
  // corner points gives back exactly the one that was stored.
  return QRect(QPoint(item.displayBox[0], item.displayBox[1]), QPoint(item.displayBox[2], item.displayBox[3]));
}

// Joins the boxes in eighths and converts to grid steps once at the end, so rounding happens on
// the total and not on each object. Going through GetDisplayBox also refreshes stale boxes on the
// way.
bool CCirDraw::GetObjectsBounds(int page, bool selected_only, QRect& grid) {
  QRect eighths;
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->page != page) continue;
    if (selected_only && (item->selection & kSelectedBit) == 0) continue;
    eighths |= GetDisplayBox(*item);
  }
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->live != 1 || text->page != page) continue;
    if (selected_only && (text->selection & kSelectedBit) == 0) continue;
    eighths |= GetBoundsRect(*text);
  }
  // With nothing to measure the caller still gets a defined rectangle, the single cell at 0,0, and
  // must look at the result to tell it from a real one.
  if (eighths.isEmpty()) {
    grid = QRect(QPoint(0, 0), QPoint(0, 0));
    return false;
  }
  auto div8 = [](int v) { return v / 8; };
  // The far edges gain one step so that a partly covered cell is included: eighths from 13 to 50
  // become grid steps 1 to 7.
  grid = QRect(QPoint(div8(eighths.left()), div8(eighths.top())),
               QPoint(div8(eighths.right()) + 1, div8(eighths.bottom()) + 1));
  return true;
}

// Paints in two passes over the item list: first shapes, placeholders and pin texts, then the
// attribute texts, so that no later component's shape covers an attribute text. Both passes skip
// items whose display box misses the painted part.
void DrawPaneComponents(CCirDraw& view, PanePaintParams& params) {
  const CircuitWindowData& data = view.Document().windowData;
  const int background = view.backgroundSlot;
  // The window's colours are swapped against the background once here, so the code for each item
  // can use these slots as they are.
  const int component_slot = SwapIfBackgroundColor(background, data.componentColor);
  const int select_slot = SwapIfBackgroundColor(background, data.selectColor);
  const int pin_slot = SwapIfBackgroundColor(background, data.pinColor);
  const int path_slot = SwapIfBackgroundColor(background, data.digitalPathColor);
  // The displays show their digital states in the window's colours, none the background's.
  DigitalStateColors digital_colors{};
  for (size_t level = 0; level < digital_colors.size(); ++level) {
    digital_colors[level] = SwapIfBackgroundColor(background, data.digitalStateColors[level]);
  }
  // While an analysis is open, selected parts and the selected attribute are painted in their
  // ordinary colours.
  const bool running = OpenAnalysisKind() != -1;
  // The displays show the states of the analysis open, as the value labels show its values.
  const RunContext* displays_run = OpenAnalysisRun();
  // The current arrows of the shapes follow the analysis values the view shows.
  const ValueLabelArrows arrows(view);
  DrawContext& context = *params.context;
  QPainter& p = context.Painter();
  // These two are shared variables, not arguments of DrawComponentShape, so they are set before
  // the loop; otherwise the values left by an earlier paint would apply.
  ShapeBackgroundColor = background;
  ShapeDrawingMode = kShapeModeNormal;
  for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
    if (item->kind != kItemComponent || item->live != 1 || item->page != params.page) continue;
    const QRect box = view.GetDisplayBox(*item);
    if (!params.IntersectsPaintRect(box)) continue;
    const bool selected = (item->selection & kSelectedBit) != 0 && !running;
    // A part of the highlighted digital path takes the path colour.
    const int slot = selected ? select_slot : (item->selection & kPathMark) != 0 ? path_slot : component_slot;
    // Set anew for each item, because the placeholder, the AutoMacro box and the pin texts leave
    // the painter with a different pen or brush.
    p.setPen(CosmeticPen(slot));
    p.setBrush(ColorSlotBrush(slot));
    context.SetTextColorIndex(slot);
    if (ShapeMissing(*item)) {
      // A placeholder stands where the shape would: its text in a box.
      const std::string text = MissingShapeText(*item);
      const QFont& font = FontOfSpec(FontSpec{});
      const QPoint anchor(item->x1 * 8, item->y1 * 8);
      p.setBrush(Qt::NoBrush);
      p.drawRect(AnchoredTextRect(font, text, 0, anchor).adjusted(-1, 0, 1, 0));
      p.setPen(ColorSlotColor(slot));
      DrawAnchoredText(p, font, text, 0, anchor);
    } else if (item->component != nullptr && item->component->autoMacro) {
      DrawAutoMacroHandles(p, *item);
    } else {
      // The painter holds the addresses of locals of this function and of the current item, so it
      // must not be kept beyond this call.
      PinPainter painter{&context, &view, item, &digital_colors, &arrows, displays_run};
      DrawComponentShape(painter, *item);
    }
    if ((item->style & kStyleShowPinText) != 0 && item->component != nullptr) {
      // Selection changes the colour of the pin names only; the dots keep the pin colour.
      DrawPinTexts(view, p, *item, selected ? select_slot : pin_slot, pin_slot);
    }
  }
  // The attribute texts, each in its own font and colour.
  if ((params.displayFlags & kDisplayAttributeText) == 0) return;
  const ComponentAttribute* selected_attribute = running ? nullptr : view.SelectedAttribute();
  for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->page != params.page || item->component == nullptr) continue;
    // The first pass has already refreshed the boxes of the page's components, so this test
    // normally just reads the cache.
    if (!params.IntersectsPaintRect(view.GetDisplayBox(*item))) continue;
    const bool selected = (item->selection & kSelectedBit) != 0 && !running;
    DrawAttributeTexts(view, params, *item, selected, selected_attribute, select_slot);
  }
}

// Draws in layers: the filled box first, the text over it, and a flag's dotted frame last. Both
// frames are measured from the same text rectangle `r`.
void DrawGridText(CCirDraw& view, PanePaintParams& params, const GridTextItem& text, int select_slot) {
  QPainter& p = params.context->Painter();
  const bool selected = (text.selection & kSelectedBit) != 0 && OpenAnalysisKind() == -1;
  const int slot = selected ? select_slot : SwapIfBackgroundColor(view.backgroundSlot, text.font.colorSlot);
  const QPoint anchor(text.x * 8, text.y * 8);
  const QFont& font = FontOfSpec(text.font);
  const QRect r = AnchoredTextRect(font, text.text, text.font.flags, anchor);
  // Its box, in its line and fill colours.
  if (text.lineColor != kNoColorSlot || text.fillColor != kNoColorSlot) {
    // A line weight of 1 becomes pen width 0 and a weight of 3 becomes 2; a weight of 0 is held at
    // 0 instead of going negative. A text with only a fill colour gets no outline.
    p.setPen(text.lineColor == kNoColorSlot ? QPen(Qt::NoPen) : CosmeticPen(text.lineColor, std::max(0, text.lineWeight - 1)));
    if (text.fillColor == kNoColorSlot) {
      p.setBrush(Qt::NoBrush);
    } else if (text.fillPattern == kSolidHatch) {
      p.setBrush(ColorSlotBrush(text.fillColor));
    } else {
      p.setBrush(QBrush(ColorSlotColor(text.fillColor), Qt::BDiagPattern));
    }
    p.drawRect(r.adjusted(-1, 0, 1, 0));
  }
  p.setPen(ColorSlotColor(slot));
  DrawAnchoredText(p, font, text.text, text.font.flags, anchor);
  if (text.IsFlag()) {
    // Without a line colour the frame follows the text's colour, so a selected flag then shows its
    // frame in the select colour too.
    const int frame_slot = text.lineColor != kNoColorSlot ? text.lineColor : slot;
    QPen pen = CosmeticPen(frame_slot, 3, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(-4, -3, 4, 3));
  }
}

void DrawGridTexts(CCirDraw& view, PanePaintParams& params) {
  if ((params.displayFlags & (kDisplayGridText | kDisplayCommandText)) == 0) return;
  if ((params.displayFlags & kDisplayGridText) == 0) return;
  const int select_slot = SwapIfBackgroundColor(view.backgroundSlot, view.Document().windowData.selectColor);
  for (GridTextItem* text = view.circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->live != 1 || text->page != params.page || text->text.empty()) continue;
    // A text that begins with a dot counts as a command and needs the command bit as well as the
    // grid text bit. Empty texts were skipped just before, so there is a first character to look
    // at.
    if (text->text[0] == '.' && (params.displayFlags & kDisplayCommandText) == 0) continue;
    // The bounds include a flag's margins, so a flag is redrawn even when only its frame touches
    // the painted part.
    if (!params.IntersectsPaintRect(GetBoundsRect(*text))) continue;
    DrawGridText(view, params, *text, select_slot);
  }
}

// ---- Hit tests of the view

ComponentAttribute* CCirDraw::AttributeAtPoint(const QPoint& point, SchematicItem** hit_item) {
  // Cleared before any return, so a miss leaves the caller with null rather than an item from an
  // earlier call.
  if (hit_item != nullptr) *hit_item = nullptr;
  QRect pane_rect;
  const int pane = PaneFromPoint(point, &pane_rect);
  // Points outside the panes or in the text pane hit nothing, and neither do attribute texts that
  // are switched off in the view.
  if (pane < 0 || pane == TextPane() || (displayFlags & kDisplayAttributeText) == 0) return nullptr;
  const QPoint origin = PaneScrollPos(pane);
  const QPoint local = point - pane_rect.topLeft();
  // Turns a window point into eighths on the page: the offset within the pane times the zoom,
  // rounded, plus the scroll position. With a zoom of 1.5 and a scroll of 100, a point 15 pixels
  // into the pane lies at 100 + 23 = 123.
  const QPoint at(origin.x() + static_cast<int>(local.x() * zoom + 0.5), origin.y() + static_cast<int>(local.y() * zoom + 0.5));
  const int page = paneCurrentPage[static_cast<size_t>(pane)];
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->page != page) continue;
    for (ComponentAttribute* a = item->attributes.head; a != nullptr; a = a->next) {
      if ((a->displayFlags & (kAttributeShowName | kAttributeShowValue)) == 0) continue;
      // Each text's own rectangle is tested, not the item's display box, which also covers the
      // shape and the gaps between texts. Where texts overlap, the first in list order is
      // returned.
      if (GetAttributeTextRect(*item, *a).contains(at)) {
        if (hit_item != nullptr) *hit_item = item;
        return a;
      }
    }
  }
  return nullptr;
}

GridTextItem* CCirDraw::GridTextAtPoint(const QPoint& point) {
  QRect pane_rect;
  const int pane = PaneFromPoint(point, &pane_rect);
  if (pane < 0 || pane == TextPane() || (displayFlags & kDisplayGridText) == 0) return nullptr;
  const QPoint origin = PaneScrollPos(pane);
  const QPoint local = point - pane_rect.topLeft();
  const QPoint at(origin.x() + static_cast<int>(local.x() * zoom + 0.5), origin.y() + static_cast<int>(local.y() * zoom + 0.5));
  const int page = paneCurrentPage[static_cast<size_t>(pane)];
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->live != 1 || text->page != page) continue;
    // A flag can be hit on its frame as well as on its text, since the bounds include the frame.
    // An empty text has a null rectangle and cannot be hit.
    if (GetBoundsRect(*text).contains(at)) return text;
  }
  return nullptr;
}

int CCirDraw::NodeLabelAtPoint(const QPoint& point) {
  // Node labels can be hit only with no analysis open and with node numbers or node voltages
  // shown. The result 0 stands for no hit, which works because the search starts at node 1.
  if (OpenAnalysisKind() != -1 || (displayFlags & (kDisplayNodeNumbers | kDisplayNodeVoltages)) == 0) return 0;
  QRect pane_rect;
  const int pane = PaneFromPoint(point, &pane_rect);
  if (pane < 0 || pane == TextPane()) return 0;
  const QPoint origin = PaneScrollPos(pane);
  const QPoint local = point - pane_rect.topLeft();
  const QPoint at(origin.x() + static_cast<int>(local.x() * zoom + 0.5), origin.y() + static_cast<int>(local.y() * zoom + 0.5));
  const int page = paneCurrentPage[static_cast<size_t>(pane)];
  const NodeNumberingState& nodes = circuit.nodes;
  // Labels are indexed directly by node number. The second condition keeps the index inside the
  // vector if labelCount runs ahead of its size.
  for (int node = 1; node <= nodes.labelCount && static_cast<size_t>(node) < nodes.labels.size(); ++node) {
    if (nodes.labels[static_cast<size_t>(node)].page != page) continue;
    if (NodeLabelRect(*this, node).contains(at)) return node;
  }
  return 0;
}

// The outline of the component about to be placed: in Component mode it follows the mouse over
// the panes, drawn over the painted pane at the grid point under the cursor, with the
// orientation the component keeps for new parts. It is drawn after every paint and vanishes with
// the next repaint, so it never touches the pane's own picture.
#include <QPainter>

#include "circuit/component_libraries.h"
#include "circuit/component_pins_table.h"
#include "circuit/library_component.h"
#include "circuit/ui/shape_render.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/drawing/ui/schematic_text.h"
#include "editors/schematic/ui/schematic_tools.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"

void PaintComponentGhost(CCirDraw& view, DrawContext& context) {
  const SchematicComponentTool& tool = view.Tools().component;
  const int pane = tool.ghostPane;
  if (pane < 0 || pane == view.TextPane() || !view.IsPaneVisible(pane)) return;
  LibraryComponent* component = CurrentComponent();
  if (component == nullptr || (!component->autoMacro && component->shape == nullptr)) return;
  // A temporary item, never in the circuit: the component at the point with its orientation.
  SchematicItem item;
  item.kind = kItemComponent;
  item.component = component;
  item.page = static_cast<int16_t>(view.paneCurrentPage[static_cast<size_t>(pane)]);
  item.x1 = tool.ghostPoint.x();
  item.y1 = tool.ghostPoint.y();
  item.orientation = static_cast<int16_t>((component->flags & kComponentOrientationMask) >> kComponentOrientationShift);
  // A component with its own pin table needs it made; without it nothing is drawn.
  if (component->autoMacro && UpdateComponentPins(item) == nullptr) return;

  PanePaintParams params;
  InitPanePaint(view, context, params, pane);
  QPainter& p = context.Painter();
  p.save();
  p.setClipRect(params.paneRect);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.translate(params.paneRect.topLeft());
  p.scale(1.0 / params.scale, 1.0 / params.scale);
  p.translate(-params.origin);
  const int slot = SwapIfBackgroundColor(view.backgroundSlot, view.document.windowData.componentColor);
  p.setPen(CosmeticPen(slot));
  p.setBrush(Qt::NoBrush);
  if (component->autoMacro) {
    const auto& r = component->autoMacroRect;
    p.drawRect(QRect(QPoint((item.x1 + r[0]) * 8, (item.y1 + r[1]) * 8), QPoint((item.x1 + r[2]) * 8, (item.y1 + r[3]) * 8))
                   .normalized());
  } else {
    const int mode = ShapeDrawingMode;
    ShapeDrawingMode = kShapeModeOutline;
    PinPainter painter{&context, &view, &item, nullptr};
    DrawComponentShape(painter, item);
    ShapeDrawingMode = mode;
  }
  p.restore();
}

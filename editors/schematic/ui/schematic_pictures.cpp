/*
 * Turns a schematic window into images and ties them to the picture commands. One path grabs what
 * the window widget currently shows, cut to the pane area or to the select box. The other lays the
 * whole page out afresh in a bitmap, borrowing the pane's settings and page but not its scroll
 * position or size. An empty result stands for "nothing to picture".
 */
#include "editors/schematic/ui/schematic_pictures.h"

#include "editors/drawing/ui/pane_painting.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/draw_context.h"
#include "platform/ui/command_state.h"
#include "platform/ui/system_clipboard.h"

namespace {

// The margin around a whole drawing, in eighths.
constexpr int kDrawingMargin = 16;

}  // namespace

QImage SchematicScreenPicture(CCirDraw& view, bool box_only) {
  QRect rect;
  if (box_only) {
    const GridBox region = view.Box();
    const int pane = view.GetActivePane();
    if (region.IsUnset() || pane < 0 || pane == view.TextPane()) return {};
    const QPoint origin = view.PaneRect(pane).topLeft();
    // The far corner's own pixel belongs to the picture.
    rect = QRect(view.GridToPane(QPoint(region.left, region.top), pane) + origin,
                 view.GridToPane(QPoint(region.right, region.bottom), pane) + origin)
               .normalized()
               .intersected(view.PaneRect(pane));
  } else {
    // The extra pixel can reach past the window when the scroll bar size is 0; the intersection
    // with the view's own rectangle below trims it.
    rect = QRect(0, 0, view.width() - view.ScrollBarSize() + 1, view.height() - view.ScrollBarSize() + 1);
  }
  rect = rect.intersected(view.rect());
  if (rect.isEmpty()) return {};
  // Painted afresh, so the picture shows the current state.
  return view.grab(rect).toImage();
}

QImage SchematicDrawingPicture(CCirDraw& view) {
  const int pane = view.GetActivePane() >= 0 ? view.GetActivePane() : view.GetMainPane();
  if (pane < 0) return {};
  const int page = view.paneCurrentPage[static_cast<size_t>(pane)];
  QRect grid;
  if (!view.GetObjectsBounds(page, false, grid)) return {};
  // Both corners are inclusive, in eighths. A grid span of 10 to 20 becomes 80 to 168, and with
  // the margin 64 to 184, so the image is 121 pixels wide.
  const QRect eighths = QRect(grid.topLeft() * 8, (grid.bottomRight() + QPoint(1, 1)) * 8)
                            .adjusted(-kDrawingMargin, -kDrawingMargin, kDrawingMargin, kDrawingMargin);
  QImage image(eighths.size(), QImage::Format_RGB32);
  // The pane's marks stay those of its last paint on the screen.
  const std::vector<QRect> marks = view.paneMarks[static_cast<size_t>(pane)];
  {
    DrawContext context(image);
    context.FillRect(image.rect(), view.backgroundSlot);
    PanePaintParams params;
    InitPanePaint(view, context, params, pane);
    // At scale 1.0 one eighth is one pixel, and this origin puts the margin's corner at pixel (0,
    // 0).
    params.origin = eighths.topLeft();
    params.paneRect = image.rect();
    params.scale = 1.0;
    params.update = image.rect();
    params.displayFlags = view.displayFlags & ~kDisplayGrid;
    params.pageCount = view.PageCount();
    PaintSchematicPane(view, params);
  }
  view.paneMarks[static_cast<size_t>(pane)] = marks;
  return image;
}

void MapSchematicPictureCommands(CCirDraw& view) {
  view.MapCommand(kCommandCopyVisiblePicture, [&view](int) { PutClipboardImage(SchematicScreenPicture(view, false)); });
  view.MapUpdate(kCommandCopyVisiblePicture, [](CommandState& state) { state.Enable(true); });
  view.MapCommand(kCommandCopyBoxPicture, [&view](int) { PutClipboardImage(SchematicScreenPicture(view, true)); });
  // Only the box decides this state; the pane is checked when the command runs.
  view.MapUpdate(kCommandCopyBoxPicture, [&view](CommandState& state) { state.Enable(!view.Box().IsUnset()); });
  MapWindowPictureCommands(
      view, [&view] { return SchematicDrawingPicture(view); }, [&view] { return !view.textArea->hasFocus(); });
}

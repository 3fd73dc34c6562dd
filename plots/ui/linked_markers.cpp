// The linked cursor markers of the analysis plot: the points a 3D window's cursors stand for,
// each marked with two nested squares (half sizes 2 and 3 pixels) on its graph, drawn
// exclusive-or in white and kept inside the graph's plot.
#include <QPainter>

#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "plots/ui/analysis_plot_window.h"

namespace {

// The colour the markers are drawn exclusive-or with.
constexpr int kMarkerSlot = 15;

// One square of a marker around a point, filled exclusive-or in the marker colour.
void DrawMarkerSquare(QPainter& p, const QPoint& at, int half) {
  p.setPen(Qt::NoPen);
  p.setBrush(ColorSlotColor(kMarkerSlot));
  p.drawRect(QRect(QPoint(at.x() - half - 1, at.y() - half - 1), QPoint(at.x() + half + 1, at.y() + half + 1)));
}

}  // namespace

void CG2DDraw::ToggleLinkedCursorMarkers(DrawContext& dc) {
  if (linkedMarkerGraph < 0 || static_cast<size_t>(linkedMarkerGraph) >= Layouts().size()) return;
  const QRect plot = Layouts()[static_cast<size_t>(linkedMarkerGraph)].plot;
  QPainter& p = dc.Painter();
  p.save();
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.setClipRect(plot.adjusted(0, 0, 1, 1));
  for (const int half : {2, 3}) {
    for (size_t k = 0; k < 2; ++k) {
      if (k == 1 && linkedPoints[1] == linkedPoints[0]) continue;
      const QPoint at(PlotValueToPixel(linkedMarkerGraph, 0, linkedPoints[k][0]),
                      PlotValueToPixel(linkedMarkerGraph, 1, linkedPoints[k][1]));
      DrawMarkerSquare(p, at, half);
    }
  }
  p.restore();
}

void CG2DDraw::LinkCursorMarkers(QObject& owner, int graph, const std::array<std::array<double, 2>, 2>& points) {
  DrawContext dc;
  GetWindowDC(dc);
  ToggleLinkedCursorMarkers(dc);
  linkedMarkerGraph = graph;
  linkedMarkerOwner = &owner;
  linkedPoints = points;
  ToggleLinkedCursorMarkers(dc);
  ShowDrawing();
}

void CG2DDraw::ClearCursorMarkers(const QObject* owner) {
  if (owner != nullptr && linkedMarkerOwner != owner) return;
  DrawContext dc;
  GetWindowDC(dc);
  ToggleLinkedCursorMarkers(dc);
  linkedMarkerGraph = -1;
  linkedMarkerOwner = nullptr;
  ShowDrawing();
}

void CG2DDraw::OnDraw(DrawContext& dc) {
  CAPDraw::OnDraw(dc);
  // On the screen only: printed pages show the plot without them.
  if (dc.IsDisplay() && !printing) ToggleLinkedCursorMarkers(dc);
}

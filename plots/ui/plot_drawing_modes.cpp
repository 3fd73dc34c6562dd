// Drawing the graphic objects of an analysis view's plot with the mouse: the shapes of the Line, Ellipse,
// Rectangle, Diamond, Arc and Pie modes are dragged out between two points; the polygon mode
// adds a point with each click and closes the polygon with a double click or the right button.
// A shape is anchored to the graph under its first point (in that graph's units, so it follows
// the curves through zooms) or, outside every graph, to the window.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include <QMouseEvent>
#include <QRubberBand>

#include "framework/ui/draw_context.h"
#include "plots/ui/plot_view.h"

namespace {

struct PlotDrawingMode {
  int mode;
  uint16_t kind;
};

constexpr PlotDrawingMode kPlotDrawingModes[] = {
    {kModeLine, kPlotLine},       {kModeEllipse, kPlotEllipse}, {kModeRectangle, kPlotRectangle},
    {kModeDiamond, kPlotDiamond}, {kModeArc, kPlotArc},         {kModePie, kPlotPie},
};

// The pixels beyond a plot's edge where a point kept on that side stands.
constexpr int kPolygonSideDistance = 100;

uint16_t ShapeKindOfMode(int mode) {
  for (const PlotDrawingMode& row : kPlotDrawingModes) {
    if (row.mode == mode) return row.kind;
  }
  return 0;
}

}  // namespace

PlotPolygonPoint CANDraw::PolygonPointFromScreen(const PlotObject& object, const QPoint& pixel) const {
  PlotPolygonPoint point;
  point.x = PixelToPlotValue(object.graph1, pixel.x(), 0);
  point.y = PixelToPlotValue(object.graph1, pixel.y(), 1);
  const std::optional<QRect> plot_rect = GraphPlotRect(object.graph1);
  if (!plot_rect) return point;
  const QRect& plot = *plot_rect;
  if (pixel.x() < plot.left()) point.xSide = 1;
  if (pixel.x() > plot.right()) point.xSide = 2;
  if (pixel.y() > plot.bottom()) point.ySide = 1;
  if (pixel.y() < plot.top()) point.ySide = 2;
  if (point.xSide != 0) point.x = 0.0;
  if (point.ySide != 0) point.y = 0.0;
  return point;
}

QPoint CANDraw::PolygonPointToScreen(const PlotObject& object, const PlotPolygonPoint& point) const {
  QPoint pixel = DataPointToScreen(object.graph1, point.x, point.y);
  const std::optional<QRect> plot_rect = GraphPlotRect(object.graph1);
  if (!plot_rect) return pixel;
  const QRect& plot = *plot_rect;
  if (point.xSide == 1) pixel.setX(plot.left() - kPolygonSideDistance);
  if (point.xSide == 2) pixel.setX(plot.right() + kPolygonSideDistance);
  if (point.ySide == 1) pixel.setY(plot.bottom() + kPolygonSideDistance);
  if (point.ySide == 2) pixel.setY(plot.top() - kPolygonSideDistance);
  return pixel;
}

bool CANDraw::IsDrawingPlotPolygon() const {
  return mode == kModePolygon && polygonObject_ >= 0 && static_cast<size_t>(polygonObject_) < plotObjects.size();
}

bool CANDraw::DrawingPress(QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  if (mode == kModePolygon) {
    if (event.button() == Qt::RightButton) {
      if (IsDrawingPlotPolygon()) ClosePlotPolygon();
      return true;
    }
    if (event.button() != Qt::LeftButton) return true;
    if (!IsDrawingPlotPolygon()) {
      polygonObject_ = CreatePlotObject(kPlotPolygon, GraphAtPoint(at), at, at);
      PlotObject& polygon = plotObjects[static_cast<size_t>(polygonObject_)];
      polygon.points.clear();
      polygon.points.push_back(PolygonPointFromScreen(polygon, at));
    } else {
      PlotObject& polygon = plotObjects[static_cast<size_t>(polygonObject_)];
      polygon.points.push_back(PolygonPointFromScreen(polygon, at));
    }
    InvalidateAll();
    return true;
  }
  if (ShapeKindOfMode(mode) == 0) return false;
  if (event.button() != Qt::LeftButton) return true;
  pressPoint_ = at;
  pressedGraph_ = GraphAtPoint(at);
  if (shapeBand_ == nullptr) shapeBand_ = new QRubberBand(QRubberBand::Rectangle, this);
  shapeBand_->setGeometry(QRect(at, QSize()));
  shapeBand_->show();
  return true;
}

bool CANDraw::DrawingMove(QMouseEvent& event) {
  if (shapeBand_ == nullptr || !shapeBand_->isVisible()) return false;
  shapeBand_->setGeometry(QRect(pressPoint_, event.position().toPoint()).normalized());
  return true;
}

bool CANDraw::DrawingRelease(QMouseEvent& event) {
  if (shapeBand_ == nullptr || !shapeBand_->isVisible() || event.button() != Qt::LeftButton) return false;
  shapeBand_->hide();
  const QPoint at = event.position().toPoint();
  const uint16_t kind = ShapeKindOfMode(mode);
  // A click without a drag draws nothing.
  if (kind == 0 || (std::abs(at.x() - pressPoint_.x()) < 2 && std::abs(at.y() - pressPoint_.y()) < 2)) return true;
  CreatePlotObject(kind, pressedGraph_, pressPoint_, at);
  pressedGraph_ = -1;
  PlotObjectsChanged();
  InvalidateAll();
  return true;
}

void CANDraw::ClosePlotPolygon() {
  if (!IsDrawingPlotPolygon()) return;
  PlotObject& polygon = plotObjects[static_cast<size_t>(polygonObject_)];
  polygonObject_ = -1;
  if (polygon.points.size() < 2) {
    // A single point is no polygon.
    plotObjects.erase(plotObjects.begin() + (&polygon - plotObjects.data()));
    InvalidateAll();
    return;
  }
  polygon.points.push_back(polygon.points.front());
  polygon.firstPointRepeated = true;
  PlotObjectsChanged();
  InvalidateAll();
}

void CANDraw::SetMode(int new_mode) {
  if (new_mode != kModePolygon) ClosePlotPolygon();
  CDraw::SetMode(new_mode);
}

void CANDraw::mouseDoubleClickEvent(QMouseEvent* event) {
  if (mode == kModePolygon && event->button() == Qt::LeftButton) {
    // The double click's first press added the last point already.
    ClosePlotPolygon();
    return;
  }
  CDraw::mouseDoubleClickEvent(event);
}

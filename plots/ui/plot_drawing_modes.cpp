// Drawing the graphic objects of an analysis view's plot with the mouse: the shapes of the Line, Ellipse,
// Rectangle, Diamond, Arc and Pie modes are dragged out between two points; the polygon mode
// adds a point with each click and closes the polygon with a double click or the right button.
// A shape is anchored to the graph under its first point (in that graph's units, so it follows
// the curves through zooms) or, outside every graph, to the window.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <QMouseEvent>
#include <QRubberBand>

#include "framework/ui/draw_context.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"
#include "plots/ui/plot_tools.h"
#include "plots/ui/plot_view.h"

namespace {

// The prompts of the analysis views.
constexpr int kPromptDoubleClickOptions = 17899;  // "Double-click in the window for more options."
constexpr int kPromptPolygonVertices = 17911;     // "Click mouse to add additional vertices, or ESC to close..."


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

}  // namespace

CPointPoly CANDraw::PolygonPointFromScreen(const PlotObject& object, const QPoint& pixel) const {
  CPointPoly point;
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

QPoint CANDraw::PolygonPointToScreen(const PlotObject& object, const CPointPoly& point) const {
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

PlotTools::PlotTools(CANDraw& view) : select(view), text(view), polygon(view) {
  for (const PlotDrawingMode& row : kPlotDrawingModes) {
    shapes.emplace_back(row.mode, std::make_unique<PlotShapeTool>(view, row.kind));
  }
}

PlotMouseTool* PlotTools::Drawing(int mode) {
  if (mode == kModePolygon) return &polygon;
  for (const auto& [shape_mode, tool] : shapes) {
    if (shape_mode == mode) return tool.get();
  }
  return nullptr;
}

CANDraw::~CANDraw() = default;

PlotTools& CANDraw::Tools() {
  if (tools_ == nullptr) tools_ = std::make_unique<PlotTools>(*this);
  return *tools_;
}

PlotMouseTool* CANDraw::DrawingTool() { return Tools().Drawing(mode); }

bool PlotTextTool::Press(QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return false;
  const QPoint at = event.position().toPoint();
  view_.PlacePlotTag(at, view_.GraphAtPoint(at));
  return true;
}

bool PlotPolygonTool::IsDrawingPlotPolygon() const {
  return view_.mode == kModePolygon && object_ >= 0 && static_cast<size_t>(object_) < view_.plotObjects.size();
}

bool PlotPolygonTool::Press(QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  if (event.button() == Qt::RightButton) {
    if (IsDrawingPlotPolygon()) ClosePlotPolygon();
    return true;
  }
  if (event.button() != Qt::LeftButton) return true;
  std::vector<PlotObject>& objects = view_.plotObjects;
  if (!IsDrawingPlotPolygon()) {
    object_ = view_.CreatePlotObject(kPlotPolygon, view_.GraphAtPoint(at), at, at);
    PlotObject& polygon = objects[static_cast<size_t>(object_)];
    polygon.points.clear();
    polygon.points.push_back(view_.PolygonPointFromScreen(polygon, at));
  } else {
    PlotObject& polygon = objects[static_cast<size_t>(object_)];
    polygon.points.push_back(view_.PolygonPointFromScreen(polygon, at));
  }
  view_.InvalidateAll();
  return true;
}

bool PlotPolygonTool::DoubleClick(QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return false;
  // The double click's first press added the last point already.
  ClosePlotPolygon();
  return true;
}

void PlotPolygonTool::ClosePlotPolygon() {
  if (!IsDrawingPlotPolygon()) return;
  std::vector<PlotObject>& objects = view_.plotObjects;
  PlotObject& polygon = objects[static_cast<size_t>(object_)];
  object_ = -1;
  if (polygon.points.size() < 2) {
    // A single point is no polygon.
    objects.erase(objects.begin() + (&polygon - objects.data()));
    view_.InvalidateAll();
    return;
  }
  polygon.points.push_back(polygon.points.front());
  polygon.firstPointRepeated = true;
  view_.PlotObjectsChanged();
  view_.InvalidateAll();
}

bool PlotShapeTool::Press(QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return true;
  const QPoint at = event.position().toPoint();
  pressPoint_ = at;
  pressedGraph_ = view_.GraphAtPoint(at);
  if (band_ == nullptr) band_ = new QRubberBand(QRubberBand::Rectangle, &view_);
  band_->setGeometry(QRect(at, QSize()));
  band_->show();
  return true;
}

bool PlotShapeTool::Dragging() const { return band_ != nullptr && band_->isVisible(); }

bool PlotShapeTool::Move(QMouseEvent& event) {
  if (!Dragging()) return false;
  band_->setGeometry(QRect(pressPoint_, event.position().toPoint()).normalized());
  return true;
}

bool PlotShapeTool::Release(QMouseEvent& event) {
  if (!Dragging() || event.button() != Qt::LeftButton) return false;
  band_->hide();
  const QPoint at = event.position().toPoint();
  // A click without a drag draws nothing.
  if (std::abs(at.x() - pressPoint_.x()) < 2 && std::abs(at.y() - pressPoint_.y()) < 2) return true;
  view_.CreatePlotObject(kind_, pressedGraph_, pressPoint_, at);
  pressedGraph_ = -1;
  view_.PlotObjectsChanged();
  view_.InvalidateAll();
  return true;
}

void CANDraw::SetMode(int new_mode) {
  if (new_mode != kModePolygon) Tools().polygon.ClosePlotPolygon();
  CDraw::SetMode(new_mode);
}

int CANDraw::ViewPromptId() {
  if (mode == kModePolygon && Tools().polygon.IsDrawingPlotPolygon()) return kPromptPolygonVertices;
  if (GraphsPlotted() || kind == kWindowMonteCarlo) return kPromptDoubleClickOptions;
  return 0;
}

bool CANDraw::event(QEvent* event) {
  const QEvent::Type type = event->type();
  const bool handled = CDraw::event(event);
  if (type == QEvent::Enter || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease ||
      type == QEvent::KeyRelease) {
    UiApplication* app = UiApplication::Current();
    if (MdiMainFrame* main = app != nullptr ? app->MainWindow() : nullptr) main->ShowCommandPrompt(ViewPromptId());
  }
  return handled;
}

bool CAPDraw::GraphsPlotted() const { return data != nullptr && data->PlottedGraphCount() > 0; }

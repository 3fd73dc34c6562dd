// The mouse and the cursors of the 3D view: a left press on an end of an axis (the box's corner
// at X max, Y max or Z max) drags it, turning the plot so that the corner follows the mouse while
// a dotted outline shows the box; in Cursor mode the left and right buttons place the two cursors
// on the surface point under the mouse, the arrows step them, and a table at the bottom lists
// their X, Y and Z values, the differences and the slopes against Y. In Select mode a press picks
// the plot object under it and a drag moves it; a double click opens it (a text in its sheet), or
// on no object the window's properties sheet.
#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include "core/format_code.h"
#include "core/number_format.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/font_ui.h"
#include "plots/digital_value_text.h"
#include "plots/ui/plot_tools.h"
#include "specialplots/ui/graph3d_window.h"

namespace {

constexpr const char* kTableHeaders[] = {"Left", "Right", "Delta", "Slope"};
// The table's rows from the top: Y, X, Z.
constexpr int kTableAxes[] = {kSurfaceY, kSurfaceX, kSurfaceZ};
// The cursors are drawn exclusive-or in the colour of white.
constexpr int kCursorSlot = 15;
// The name cell holds at most this many characters.
constexpr size_t kNameCellLength = 71;
// Flags of the slope numbers: three digits in exponent notation.
constexpr int kSlopeNumberFlags = 17;

// A text in a cell of the cursor table; a text wider than its cell shows as a run of "#".
void DrawTableCell(QPainter& p, const QFontMetrics& metrics, const QRect& box, const std::string& text,
                   Qt::Alignment align) {
  QString shown = QString::fromStdString(text);
  if (metrics.horizontalAdvance(shown) > box.width()) {
    shown = QString(std::max(1, box.width() / std::max(1, metrics.horizontalAdvance('#'))), '#');
  }
  p.drawText(box, align | Qt::AlignTop | Qt::TextSingleLine, shown);
}

bool ShiftAndControl(const QMouseEvent& event) {
  return (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) == (Qt::ShiftModifier | Qt::ControlModifier);
}

}  // namespace

// ---- The corner drag and the cursors by the mouse

void CG3DDraw::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (!surface.HasGrid()) return;
  if (event->button() == Qt::LeftButton && dragAxis < 0) {
    const int axis = HitAxisCorner(transform, surface, {at.x(), at.y()});
    if (axis >= 0) {
      dragAxis = axis;
      dragFirstMove_ = true;
      return;
    }
  }
  if (SourceBusy() || dragAxis >= 0) return;
  if (mode == kModeCursor && !(event->modifiers() & Qt::ControlModifier)) {
    if (event->button() == Qt::LeftButton) MouseToCursor(0, at);
    if (event->button() == Qt::RightButton) MouseToCursor(1, at);
    return;
  }
  // New objects take the window's object font, which its sheet edits.
  objectFont = settings.objectFont;
  if (event->button() == Qt::LeftButton && (mode == kModeSelect || ShiftAndControl(*event))) {
    PressOnObjects(at);
    return;
  }
  if (event->button() == Qt::LeftButton && mode == kModeText) {
    PlacePlotTag(at, -1);
    return;
  }
  if (PlotMouseTool* tool = DrawingTool(); tool != nullptr && tool->Press(*event)) return;
  CANDraw::mousePressEvent(event);
}

void CG3DDraw::PressOnObjects(const QPoint& point) {
  const int index = PlotObjectAt(point);
  if (index < 0) {
    if (SelectPlotObject(-1)) InvalidateAll();
    return;
  }
  if (!plotObjects[static_cast<size_t>(index)].Selected()) {
    SelectPlotObject(index);
    InvalidateAll();
  }
  movingObjects_ = true;
  pressPoint_ = point;
}

void CG3DDraw::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (dragAxis >= 0) {
    const std::array<double, 3> turned = RotateToPoint(scaleTransform, surface, settings.rotation, dragAxis, {at.x(), at.y()});
    DrawContext dc;
    GetWindowDC(dc);
    if (dragFirstMove_) {
      // The first move clears the window: while dragging, painting shows the background only.
      dragFirstMove_ = false;
      InvalidateAll();
      GetWindowDC(dc);
    } else if (outlineShown_) {
      DrawDragOutline(dc);  // with the angles it was drawn with: it goes
    }
    settings.rotation = turned;
    transform = scaleTransform;
    RotateView(transform, settings.rotation, false);
    DrawDragOutline(dc);
    outlineShown_ = true;
    update();
    return;
  }
  if (!surface.HasGrid() || SourceBusy()) return;
  if (movingObjects_ && (event->buttons() & Qt::LeftButton)) {
    if (moveBand_ == nullptr) moveBand_ = new QRubberBand(QRubberBand::Rectangle, this);
    moveBand_->setGeometry(SelectedPlotObjectsRect().translated(at - pressPoint_));
    moveBand_->show();
    return;
  }
  if (PlotMouseTool* tool = DrawingTool(); tool != nullptr && tool->Move(*event)) return;
  // A cursor follows the mouse while its button is held.
  if (mode == kModeCursor) {
    if (event->buttons() & Qt::LeftButton) MouseToCursor(0, at);
    else if (event->buttons() & Qt::RightButton) MouseToCursor(1, at);
  }
}

void CG3DDraw::mouseReleaseEvent(QMouseEvent* event) {
  if (dragAxis >= 0 && event->button() == Qt::LeftButton) {
    dragAxis = -1;
    dragFirstMove_ = false;
    InvalidateAll();  // the plot with the new angles, then the cursors
    return;
  }
  if (movingObjects_ && event->button() == Qt::LeftButton) {
    movingObjects_ = false;
    if (moveBand_ != nullptr) moveBand_->hide();
    // A click without a drag moves nothing.
    const QPoint offset = event->position().toPoint() - pressPoint_;
    if (offset.manhattanLength() >= 2) MoveSelectedPlotObjects(offset);
    return;
  }
  if (PlotMouseTool* tool = DrawingTool(); tool != nullptr && tool->Release(*event)) return;
  CANDraw::mouseReleaseEvent(event);
}

void CG3DDraw::mouseDoubleClickEvent(QMouseEvent* event) {
  if (mode == kModePolygon) {
    CANDraw::mouseDoubleClickEvent(event);  // closes the polygon being drawn
    return;
  }
  if (event->button() != Qt::LeftButton || SourceBusy() || dragAxis >= 0) return;
  // The object under the mouse opens; on none, the window's sheet.
  if (PickObjectAtMouse(*event)) return;
  ShowG3DProperties(1);
}

bool CG3DDraw::MouseToCursor(int cursor, const QPoint& point) {
  if (!surface.HasGrid()) return false;
  const std::optional<SurfaceCursor> found = CursorAtPoint(transform, surface, {point.x(), point.y()});
  if (!found.has_value()) return false;
  cursors[static_cast<size_t>(cursor)] = *found;
  activeCursor = cursor;
  InvalidateAll();
  PublishCursors();
  return true;
}

void CG3DDraw::StepCursor(int cursor, int direction, int function) {
  if (mode != kModeCursor || !surface.HasGrid() || cursor < 0 || cursor > 1) return;
  StepSurfaceCursor(surface, cursors[static_cast<size_t>(cursor)], direction, function);
  activeCursor = cursor;
  InvalidateAll();
  PublishCursors();
}

bool CG3DDraw::GotoCursorValue(int cursor, int axis, double value) {
  if (!surface.HasGrid() || cursor < 0 || cursor > 1) return false;
  if (!GotoSurfaceCursorValue(surface, cursors[static_cast<size_t>(cursor)], axis == 0 ? kSurfaceX : kSurfaceY, value)) {
    return false;
  }
  activeCursor = cursor;
  InvalidateAll();
  PublishCursors();
  return true;
}

// ---- Drawing the cursors and their table

void CG3DDraw::DrawCursor(DrawContext& dc, int which) {
  if (mode != kModeCursor || !surface.HasGrid()) return;
  if (settings.plotSpec.graphIndex < 0 || settings.plotSpec.expression.empty()) return;
  QPainter& p = dc.Painter();
  p.save();
  const int old_mode = dc.SetDrawMode(kDrawModeXorPen);
  p.setBrush(Qt::NoBrush);
  const int last_column = surface.Columns() - 1;
  const int last_row = surface.RowCount() - 1;
  for (int i = 0; i < 2; ++i) {
    if (which >= 0 && which != i) continue;
    const SurfaceCursor& k = cursors[static_cast<size_t>(i)];
    if (!k.placed) continue;
    p.setPen(QPen(ColorSlotColor(kCursorSlot), i + 1));
    const int column = std::clamp(k.column, 0, last_column);
    const int row = std::clamp(k.row, 0, last_row);
    const SurfacePoint at = SurfaceCursorPoint(surface, k);
    const QPoint target = QtPointOf(transform.Project(at));
    const auto grid_point = [&](int c, int r) {
      return QtPointOf(transform.Project(surface.xValues[static_cast<size_t>(c)], surface.Y(c, r), surface.zValues[static_cast<size_t>(r)]));
    };
    const bool on_column = k.x == surface.xValues[static_cast<size_t>(column)];
    if (column > 0 && on_column) p.drawLine(grid_point(column - 1, row), target);
    if (column < last_column) p.drawLine(grid_point(column + 1, row), on_column ? target : grid_point(column, row));
    for (const int r : {row - 1, row + 1}) {
      if (r < 0 || r > last_row) continue;
      const SurfacePoint side{k.x, InterpolateRowY(surface, column, r, k.x), surface.zValues[static_cast<size_t>(r)]};
      p.drawLine(QtPointOf(transform.Project(side)), target);
    }
  }
  dc.SetDrawMode(old_mode);
  p.restore();
}

std::string CG3DDraw::FormatCursorValue(int axis, double value) const {
  const RunGrid grid = Grid();
  if (axis == kSurfaceY && surface.digital && grid.view != nullptr && settings.plotSpec.graphIndex >= 0 &&
      static_cast<size_t>(settings.plotSpec.graphIndex) < grid.view->Graphs().size()) {
    const CRPNHeader& expr = grid.view->Graphs()[static_cast<size_t>(settings.plotSpec.graphIndex)].compiledY;
    return FormatDigitalValue(expr, std::trunc(value), MaxRadixWidth(expr));
  }
  const size_t a = static_cast<size_t>(axis);
  return FormatWithCode(settings.axisValueFormat[a], value, surface.linear[a]);
}

std::string CG3DDraw::CursorTableText(int axis, int column) const {
  const SurfacePoint left = SurfaceCursorPoint(surface, cursors[0]);
  const SurfacePoint right = SurfaceCursorPoint(surface, cursors[1]);
  const auto value_of = [](const SurfacePoint& p, int a) { return a == kSurfaceX ? p.x : a == kSurfaceY ? p.y : p.z; };
  // A digital waveform: only the X row has differences and slopes.
  if (surface.digital && column >= 3 && axis != kSurfaceX) return {};
  switch (column) {
    case 0: {
      std::string name = surface.axisNames[static_cast<size_t>(axis)];
      if (name.size() > kNameCellLength) name.resize(kNameCellLength);
      return name;
    }
    case 1: return FormatCursorValue(axis, value_of(left, axis));
    case 2: return FormatCursorValue(axis, value_of(right, axis));
    case 3: return FormatCursorValue(axis, value_of(right, axis) - value_of(left, axis));
    default: {
      // The row's difference over the Y difference.
      if (axis == kSurfaceY) return FormatNumber(1.0, 3, 'E', kSlopeNumberFlags);
      const double dy = right.y - left.y;
      if (dy == 0.0) return "INF";
      return FormatNumber((value_of(right, axis) - value_of(left, axis)) / dy, 3, 'E', kSlopeNumberFlags);
    }
  }
}

void CG3DDraw::DrawCursorTable(DrawContext& dc, const QRect& area) {
  if (!surface.HasGrid()) return;
  QPainter& p = dc.Painter();
  p.save();
  CFont2 font;
  CreateFontFromSpec(font, settings.font);
  p.setFont(font.Font());
  const QFontMetrics metrics(font.Font());
  const int m = metrics.maxWidth();
  const int line = metrics.height() + metrics.leading();
  const int column_width = (area.width() - 4 * m) / 5;
  if (column_width <= 1) {
    p.restore();
    return;
  }
  const auto cell = [&](int column, int top) { return QRect(area.left() + 2 * m + column * column_width, top, column_width - 1, line); };
  // The table's rows cleared to the background first, so that it can be drawn again in place.
  p.fillRect(QRect(area.left(), area.bottom() + 1 - 5 * line, area.width(), 4 * line), ColorSlotColor(GetBackgroundColorSlot(dc)));
  p.setPen(ColorSlotColor(dc.IsMonochrome() && settings.font.colorSlot != 15 ? 0 : settings.font.colorSlot));
  const int header_top = area.bottom() + 1 - 5 * line;
  const int headers = surface.digital ? 2 : 4;
  for (int c = 0; c < headers; ++c) {
    DrawTableCell(p, metrics, cell(c + 1, header_top), kTableHeaders[c], Qt::AlignRight);
  }
  for (int r = 0; r < 3; ++r) {
    const int axis = kTableAxes[r];
    const int top = area.bottom() + 1 - (4 - r) * line;
    DrawTableCell(p, metrics, cell(0, top), CursorTableText(axis, 0), Qt::AlignLeft);
    for (int c = 1; c <= 4; ++c) {
      const std::string text = CursorTableText(axis, c);
      if (!text.empty()) DrawTableCell(p, metrics, cell(c, top), text, Qt::AlignRight);
    }
  }
  p.restore();
}

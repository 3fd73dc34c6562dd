/*
 * Shows the shape being edited and turns mouse and keyboard input into edits of it. Repaint draws
 * the objects into image_, and paintEvent copies that image to the screen; bands and polygon
 * segments are XORed over it. A press picks an interaction, kept as bits in state_; Move advances
 * it and Release completes it, though a polygon stays open over several clicks. Points pass from
 * widget pixels to canvas pixels, which include the scroll offset, and then to shape units by
 * dividing by the zoom. The global rubber band holds a pointer to band_rect_ and a callback into
 * this widget.
 */
#include "libraries/shapes/ui/shape_draw_area.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "circuit/shape_geometry.h"
#include "circuit/shape_rubber_band.h"
#include "circuit/shape_selection.h"
#include "circuit/ui/shape_render.h"
#include "framework/color_slots.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "libraries/shapes/shape_edit_commands.h"
#include "libraries/shapes/shape_edit_modes.h"
#include "libraries/shapes/shape_editor_state.h"
#include "libraries/shapes/ui/shape_edit_dialog.h"
#include "libraries/shapes/shape_records.h"
#include "libraries/shapes/ui/shape_small_dialogs.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kBackgroundSlot = kFirstSystemSlot;
// The room reserved when a polygon is started. The vector grows beyond it, so this is not a limit
// on the points.
constexpr int kPolygonCapacity = 200;
// The pin spacing in shape units. Blocks are built with it, and Move keeps their longer side a
// multiple of it.
constexpr int kBlockStep = 16;

// The keys of the area and the commands they send to the editor.
struct AreaKey {
  int key;
  Qt::KeyboardModifiers modifiers;
  int command;
};
// Modifiers must match exactly, so Delete and Shift+Delete send different commands. An entry with
// KeypadModifier answers to the keypad key alone; the other entries accept either key.
const AreaKey kAreaKeys[] = {
    {Qt::Key_Delete, Qt::NoModifier, 17204},       {Qt::Key_Delete, Qt::ShiftModifier, 17201},
    {Qt::Key_Insert, Qt::ShiftModifier, 17203},    {Qt::Key_Insert, Qt::ControlModifier, 17202},
    {Qt::Key_C, Qt::ControlModifier, 17202},       {Qt::Key_X, Qt::ControlModifier, 17201},
    {Qt::Key_V, Qt::ControlModifier, 17203},       {Qt::Key_Z, Qt::ControlModifier, 17200},
    {Qt::Key_A, Qt::ControlModifier, 17205},       {Qt::Key_E, Qt::ControlModifier, 17313},
    {Qt::Key_N, Qt::ControlModifier, 12118},       {Qt::Key_O, Qt::ControlModifier, 12119},
    {Qt::Key_Home, Qt::ControlModifier, 17632},    {Qt::Key_End, Qt::ControlModifier, 17633},
    {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 17504},
    {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 17505},
    {Qt::Key_Backspace, Qt::AltModifier, 17200},
};

int CanvasPixels() { return ScaleCoordinate(kShapeCanvasExtent, 1.0, ShapeEditorZoom); }

// Never less than 1: DrawGrid divides by the step and advances its loops by it, so a step rounded
// down to 0 would break both.
int GridStep() { return std::max(1, ScaleCoordinate(kShapeGrid, 1.0, ShapeEditorZoom)); }

// The kind the band's outline is drawn as.
int16_t OutlineKind(int16_t kind) {
  // The outline object carries just a rectangle, without points, text or pins, so these kinds are
  // drawn as a plain rectangle.
  if (kind == kShapePolyClosed || kind == kShapePolyOpen || kind == kShapeText || kind == kShapeBlock) {
    return kShapeRectangle;
  }
  return kind;
}

// Kinds whose direction matters. BandWord leaves their corners unordered, so a line dragged from
// right to left keeps its start and end.
bool IsLineForm(int16_t kind) {
  return kind == kShapeArc || kind == kShapeLine || kind == kShapeSwitch || kind == kShapeCurrent;
}

// The mode tells which edges follow the mouse. FirstMove passes the part that was hit as the mode,
// so the hit bits and the band's edge bits must share their values.
int BandWord(int type, int16_t kind, int mode) {
  int word = type | kBandFromTrackedRect | mode;
  if (!IsLineForm(kind)) word |= kBandNormaliseAtEnd;
  return word;
}

// Zero counts as positive, so a square drag that moves straight down still gets a width, to the
// right.
int StepSign(int v) { return v < 0 ? -1 : 1; }

}  // namespace

CShapeDraw::CShapeDraw(CShapeEditDlg& editor, QScrollBar& horizontal, QScrollBar& vertical)
    : QWidget(&editor), editor_(editor), horizontal_(horizontal), vertical_(vertical) {
  SetControlId(*this, kShapeDrawArea);
  setFocusPolicy(Qt::StrongFocus);
  // Moves with no button held are needed for the coordinate readout and for the loose segment of
  // an open polygon.
  setMouseTracking(true);
  // paintEvent covers the widget with image_, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 200);
  // The callback captures this widget, so the destructor has to remove it.
  ShapeBand().drawer = [this](const ShapeRubberBand& band) { DrawRubberBand(band); };
}

CShapeDraw::~CShapeDraw() {
  // The band tracks this area's rectangle: it ends with the area.
  ShapeBand().drawer = nullptr;
  ShapeBand().tracked = nullptr;
  ShapeBand().drawn = false;
}

// Rounds toward zero: at zoom 2, canvas pixel 37 becomes unit 18 and -3 becomes -1.
ShapePoint CShapeDraw::CanvasToUnits(QPoint canvas) const {
  return {static_cast<int32_t>(std::trunc(canvas.x() / ShapeEditorZoom)),
          static_cast<int32_t>(std::trunc(canvas.y() / ShapeEditorZoom))};
}

QPoint CShapeDraw::SnapCanvas(QPoint canvas, bool cross_grid) const {
  // The cross grid grows with the zoom, while the other grid stays 8 canvas pixels wide. At zoom 2
  // the first snaps every 8 units and the second every 4.
  const int step = cross_grid ? GridStep() : kShapeGrid;
  return {SnapToGrid(canvas.x(), step, step), SnapToGrid(canvas.y(), step, step)};
}

bool CShapeDraw::GridSnapOn() const { return (ShapeEditor().viewFlags & kViewGridSnap) != 0; }

// Painting.

void CShapeDraw::MeasureTexts() {
  for (ShapeObject* o = ShapeEditor().objects.head; o != nullptr; o = o->next) {
    if (o->kind == kShapeText) MeasureTextObject(*o);
  }
}

void CShapeDraw::DrawGrid(QPainter& painter) {
  if ((ShapeEditor().viewFlags & kViewGrid) == 0 || ShapeEditorZoom < 1.0) return;
  // The grid is drawn in color slot 0, or in slot 15 when slot 0 has the background's color and
  // the dots would vanish.
  const int grid_slot = ColorSlotColor(0) == ColorSlotColor(kBackgroundSlot) ? 15 : 0;
  painter.setPen(ColorSlotPen(grid_slot));
  const int extent = CanvasPixels();
  const int right = std::min(extent, scroll_x_ + width());
  const int bottom = std::min(extent, scroll_y_ + height());
  // Starts at the grid multiple at or before the scroll position, so the dots stay fixed to the
  // canvas: with a grid of 8, a scroll of 21 starts at 16.
  const int first_x = (scroll_x_ / kShapeGrid) * kShapeGrid;
  const int first_y = (scroll_y_ / kShapeGrid) * kShapeGrid;
  for (int y = first_y; y <= bottom; y += kShapeGrid) {
    for (int x = first_x; x <= right; x += kShapeGrid) painter.drawPoint(x, y);
  }
  // Above zoom 1 the crosses mark the grid in shape units; at zoom 1 their spacing would be that
  // of the dots.
  if (ShapeEditorZoom <= 1.0) return;
  const int step = GridStep();
  for (int y = (scroll_y_ / step) * step; y <= bottom; y += step) {
    for (int x = (scroll_x_ / step) * step; x <= right; x += step) {
      painter.drawLine(x - 3, y, x + 3, y);
      painter.drawLine(x, y - 3, x, y + 3);
    }
  }
}

void CShapeDraw::Repaint(bool skip_selected) {
  if (image_.size() != size()) image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  // Text rectangles are measured before the drawing, since a new text record arrives with an empty
  // one.
  MeasureTexts();
  image_.fill(ColorSlotColor(kBackgroundSlot));
  DrawContext context(image_);
  QPainter& painter = context.Painter();
  // From here on drawing is in canvas pixels, and the scroll offset places it in the image.
  painter.translate(-scroll_x_, -scroll_y_);
  DrawGrid(painter);
  int flags = kViewObjects | kViewHandles;
  if (skip_selected || (ShapeEditor().viewFlags & kViewSkipSelected) != 0) flags |= kShapeDrawSkipSelected;
  PinPainter pin{&context, nullptr, nullptr};
  DrawShapeObjectList(pin, ShapeEditor().objects, flags, false, 0);
  if (PolygonActive() && polygon_.size() > 1) {
    context.SelectPenIndex(ShapeObjectColor);
    QPolygon line;
    for (const ShapePoint& p : polygon_) {
      const ShapePoint z = ScaleRectToView(p, 1.0, ShapeEditorZoom);
      line << QPoint(z.x, z.y);
    }
    painter.drawPolyline(line);
  }
  // The painter has to end before DrawRubberBand opens another one on the same image.
  painter.end();
  // The fresh picture has no loose segment on it. With the flag left on, the next attempt to erase
  // the segment would draw it instead.
  segment_drawn_ = false;
  // A band on the screen is drawn again over the new picture.
  if ((state_ & (kStateSelecting | kStateCreating | kStateResizing)) != 0 && ShapeBand().drawn) DrawRubberBand(ShapeBand());
  update();
}

// XORs the band onto the image, so a second call with the same rectangle removes it. The picture
// beneath must not change between the two calls unless it is redrawn in full, as Repaint does.
void CShapeDraw::DrawRubberBand(const ShapeRubberBand& band) {
  if (image_.isNull()) return;
  DrawContext context(image_);
  QPainter& painter = context.Painter();
  painter.translate(-scroll_x_, -scroll_y_);
  context.SetDrawMode(kDrawModeXorPen);
  painter.setPen(QPen(Qt::white));
  painter.setBrush(Qt::NoBrush);
  const ShapeRect r = band.tracked != nullptr ? *band.tracked : band.band;
  if (band.type == kBandSelectionBox) {
    const ShapeRect z = ZoomRect(r);
    // The frame is split into two lines that share no pixel: the second starts one pixel below the
    // top left corner and stops one pixel short of the bottom right. A pixel drawn twice would
    // cancel itself out.
    QPolygon top_right;
    top_right << QPoint(z.left, z.top) << QPoint(z.right, z.top) << QPoint(z.right, z.bottom);
    QPolygon bottom_left;
    bottom_left << QPoint(z.left, z.top + 1) << QPoint(z.left, z.bottom) << QPoint(z.right - 1, z.bottom);
    painter.drawPolyline(top_right);
    painter.drawPolyline(bottom_left);
  } else {
    // The other bands are drawn as a temporary object of the band's kind, so the outline looks
    // like the object to come.
    ShapeObject outline;
    outline.kind = OutlineKind(band.kind);
    outline.flags = kShapeObjectSelected;
    outline.rect = (band.beginWord & kBandNormaliseAtEnd) != 0 ? NormalizeRect(r) : r;
    if (outline.kind == kShapeArc) {
      ShapePoint start;
      ShapePoint end;
      ShapeBandArcPoints(band, start, end);
      outline.data.assign(kArcDataSize, 0);
      SetShapeDataInt32(outline.data, 0, r.left);
      SetShapeDataInt32(outline.data, 4, r.top);
      SetShapeDataInt32(outline.data, 8, r.right);
      SetShapeDataInt32(outline.data, 12, r.bottom);
      SetShapeDataInt32(outline.data, 16, start.x);
      SetShapeDataInt32(outline.data, 20, start.y);
      SetShapeDataInt32(outline.data, 24, end.x);
      SetShapeDataInt32(outline.data, 28, end.y);
    }
    // The drawing mode is a global, so it is put back after the outline is drawn.
    const int mode = ShapeDrawingMode;
    ShapeDrawingMode = kShapeModeOutline;
    PinPainter pin{&context, nullptr, nullptr};
    if (outline.kind < 0) DrawOneShapeObject(pin, outline, kShapeDrawObject);
    ShapeDrawingMode = mode;
  }
  painter.end();
  update();
}

void CShapeDraw::DrawPolygonSegment() {
  // XORs the line from the last fixed point to segment_end_, so callers use the same call to show
  // and to erase it. Neither end may change between the two calls.
  if (!segment_drawn_ || polygon_.empty()) return;
  DrawContext context(image_);
  QPainter& painter = context.Painter();
  painter.translate(-scroll_x_, -scroll_y_);
  context.SetDrawMode(kDrawModeXorPen);
  painter.setPen(QPen(Qt::white));
  const ShapePoint a = ScaleRectToView(polygon_.back(), 1.0, ShapeEditorZoom);
  const ShapePoint b = ScaleRectToView(segment_end_, 1.0, ShapeEditorZoom);
  painter.drawLine(a.x, a.y, b.x, b.y);
  painter.end();
  update();
}

void CShapeDraw::paintEvent(QPaintEvent*) {
  if (image_.size() != size()) Repaint();
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void CShapeDraw::resizeEvent(QResizeEvent*) {
  LayOut(false);
}

// Layout and scrolling.

void CShapeDraw::LayOut(bool reset) {
  const int extent = CanvasPixels();
  const int max_x = std::max(0, extent - width());
  const int max_y = std::max(0, extent - height());
  // Treats both axes alike. A canvas of 1000 pixels in a view of 400 gives a scroll range of 0 to
  // 600; if the canvas fits, the range is 0, the position returns to 0 and the bar is disabled.
  for (auto [bar, position, maximum] : {std::tuple{&horizontal_, &scroll_x_, max_x}, std::tuple{&vertical_, &scroll_y_, max_y}}) {
    if (reset || maximum == 0) *position = 0;
    *position = std::min(*position, maximum);
    // The position is already updated here, so the bar must not report the change back.
    const QSignalBlocker quiet(bar);
    bar->setRange(0, maximum);
    bar->setSingleStep(GridStep());
    bar->setPageStep(GridStep() * 10);
    bar->setValue(*position);
    bar->setEnabled(maximum > 0);
  }
  Repaint();
}

bool CShapeDraw::ScrollBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return false;
  const int old_x = scroll_x_;
  const int old_y = scroll_y_;
  {
    const QSignalBlocker quiet_h(&horizontal_);
    const QSignalBlocker quiet_v(&vertical_);
    horizontal_.setValue(scroll_x_ + dx);
    vertical_.setValue(scroll_y_ + dy);
    // The bars do the clamping and the result is read back: from position 10, a dx of -30 ends at
    // 0. The return value tells whether anything moved.
    scroll_x_ = horizontal_.value();
    scroll_y_ = vertical_.value();
  }
  if (scroll_x_ == old_x && scroll_y_ == old_y) return false;
  Repaint();
  return true;
}

void CShapeDraw::ScrollToStart() { ScrollBy(-scroll_x_, -scroll_y_); }

void CShapeDraw::ScrollToEnd() { ScrollBy(horizontal_.maximum() - scroll_x_, vertical_.maximum() - scroll_y_); }

void CShapeDraw::OnScrollAction(QScrollBar& bar, int action) {
  // A reference to the position of whichever axis the bar controls, so the rest serves both.
  int& position = &bar == &horizontal_ ? scroll_x_ : scroll_y_;
  const int step = GridStep();
  int wanted = position;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: wanted -= step; break;
    case QAbstractSlider::SliderSingleStepAdd: wanted += step; break;
    case QAbstractSlider::SliderPageStepSub: wanted -= 10 * step; break;
    case QAbstractSlider::SliderPageStepAdd: wanted += 10 * step; break;
    case QAbstractSlider::SliderMove: wanted = bar.sliderPosition(); break;
    default: return;
  }
  wanted = std::max(0, wanted);
  const QSignalBlocker quiet(&bar);
  bar.setValue(wanted);
  // Qt applies the slider position after this handler returns, so it has to equal the clamped
  // value.
  bar.setSliderPosition(bar.value());
  if (bar.value() == position) return;
  position = bar.value();
  segment_drawn_ = false;
  Repaint();
}

void CShapeDraw::AutoScrollTick() {
  // Keeps a drag scrolling while the mouse rests outside the area, by repeating Move with the
  // current cursor position. An open polygon does not scroll this way.
  if (state_ == 0 || state_ == kStatePolygon) return;
  const QPoint cursor = mapFromGlobal(QCursor::pos());
  if (rect().adjusted(1, 1, -1, -1).contains(cursor)) return;
  Move(cursor);
}

// Keys.

void CShapeDraw::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    editor_.ToggleSelectMode();
    return;
  }
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
  for (const AreaKey& key : kAreaKeys) {
    const bool keypad_key = (key.modifiers & Qt::KeypadModifier) != 0;
    // For ordinary entries the keypad flag is dropped before comparing, so Delete on the keypad
    // works like the other Delete key.
    const Qt::KeyboardModifiers compared = keypad_key ? modifiers : (modifiers & ~Qt::KeypadModifier);
    if (event->key() == key.key && compared == key.modifiers) {
      editor_.OnCommand(key.command);
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

// The mouse.

void CShapeDraw::mousePressEvent(QMouseEvent* event) {
  if (ShapeEditor().currentShape == nullptr) return;
  const bool right = event->button() == Qt::RightButton;
  if (event->button() != Qt::LeftButton && !right) return;
  const QPoint point = event->position().toPoint();
  // A right click ends an open polygon: Release adds the clicked point, then the polygon is
  // finished. If that point already closed it, the second call finds no active polygon and
  // returns.
  if (right && PolygonActive()) {
    Release(point);
    FinishPolygonObject();
  }
  Press(point, event->modifiers(), right);
  editor_.UpdateControls();
  setFocus();
}

void CShapeDraw::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const QPoint canvas = ToCanvas(point);
  editor_.ShowReadout(CanvasToUnits(canvas).x, CanvasToUnits(canvas).y);
  if (ShapeEditor().currentShape == nullptr) return;
  // With no button held, an open polygon is the one interaction that still follows the mouse.
  if (event->buttons() == Qt::NoButton && !PolygonActive()) return;
  Move(point);
}

void CShapeDraw::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // Releasing the right button ends panning but leaves other interactions running, so a right
    // click that swaps the band during a left drag does not end the drag.
    if ((state_ & kStatePanning) != 0) state_ = 0;
    pressed_ = false;
    return;
  }
  if (event->button() != Qt::LeftButton || ShapeEditor().currentShape == nullptr) return;
  press_pending_ = false;
  Release(event->position().toPoint());
  editor_.UpdateControls();
}

void CShapeDraw::mouseDoubleClickEvent(QMouseEvent* event) {
  if (ShapeEditor().currentShape == nullptr) return;
  // Qt sends the second press of a double-click here instead of to mousePressEvent, so this is
  // where a double-click ends an open polygon.
  if (state_ != 0) {
    FinishPolygonObject();
  } else {
    DoubleClick(event->position().toPoint());
  }
  editor_.UpdateControls();
}

void CShapeDraw::Press(QPoint point, Qt::KeyboardModifiers modifiers, bool right) {
  ShapeEditorState& s = ShapeEditor();
  s.pasteCount = 0;
  press_point_ = point;
  last_point_ = point;
  press_pending_ = true;
  if (!rect().contains(point)) {
    FinishPolygonObject();
    return;
  }
  // A right press while a band is being drawn swaps the band instead of starting to pan.
  if (right && (state_ & (kStateCreating | kStateResizing)) != 0) {
    TrackShapeRubberBand(kBandSwap);
    return;
  }
  // Another interaction is still open. For a polygon the press is ignored and the following
  // Release adds the point.
  if (state_ != 0) return;
  pressed_ = true;
  shift_at_press_ = (modifiers & Qt::ShiftModifier) != 0;
  ctrl_at_press_ = (modifiers & Qt::ControlModifier) != 0;
  if (right) {
    state_ = kStatePanning;
    return;
  }
  const ShapeEditMode& mode = ShapeEditModes()[static_cast<size_t>(s.mode)];
  // Ctrl forces selection in whatever mode is set, by treating the mode as one without an object
  // kind.
  const int16_t kind = ctrl_at_press_ ? 0 : mode.kind;
  ShapePoint units = CanvasToUnits(ToCanvas(point));
  if (kind == 0) {
    if (ctrl_at_press_ || s.mode == kShapeModeSelect) {
      SelectPress(units, shift_at_press_);
    } else if (s.mode == kModeIncludedShape) {
      // Cleared before the dialog opens, so that mouse moves after it closes are not taken for the
      // start of a drag.
      pressed_ = false;
      PlaceIncludedShape(units);
    } else if (s.mode == kModePan) {
      state_ = kStatePanning;
    }
    return;
  }
  if (kind == kShapeText) {
    pressed_ = false;
    PlaceText(units);
    return;
  }
  // Blocks snap to the cross grid even when grid snapping is off, because their pins depend on it;
  // other kinds snap to the finer grid when it is on.
  if (GridSnapOn() || kind == kShapeBlock) units = CanvasToUnits(SnapCanvas(ToCanvas(point), kind == kShapeBlock));
  if (kind == kShapePolyClosed || kind == kShapePolyOpen) {
    polygon_kind_ = kind;
    StartPolygon(units);
    return;
  }
  start_point_ = units;
  // The band starts empty at the press, and its right and bottom edges follow the mouse.
  band_rect_ = {units.x, units.y, units.x, units.y};
  state_ = kStateCreating;
  if (kind == kShapeEllipse && shift_at_press_) state_ |= kStateSquare;
  if (kind == kShapeBlock) {
    state_ |= kStateBlock;
    // The corner that stays put; Move measures the block's sides from it.
    anchor_ = units;
  }
  band_kind_ = kind;
  StartBand(band_rect_, BandWord(kBandObjectOutline, kind, kBandRight | kBandBottom), kind, nullptr);
}

void CShapeDraw::StartBand(ShapeRect rect, int word, int16_t kind, ShapeObject* object) {
  // Copied into a member because the band keeps the address and uses it until it ends; the address
  // of the parameter would not last past this call.
  band_rect_ = rect;
  ShapeBandArgument begin;
  begin.rect = &band_rect_;
  TrackShapeRubberBand(kBandBegin | word, begin);
  ShapeBandArgument set_kind;
  set_kind.kind = kind;
  TrackShapeRubberBand(kBandSetKind, set_kind);
  ShapeBandArgument set_object;
  set_object.object = object;
  TrackShapeRubberBand(kBandSetObject, set_object);
}

void CShapeDraw::SelectPress(ShapePoint point, bool shift) {
  ShapeEditorState& s = ShapeEditor();
  int part = 0;
  ShapeObject* object = ShapeObjectAtPoint(s.objects, point, &part);
  if (object == nullptr) {
    // A press on empty space clears the selection, with or without Shift.
    MarkAllShapeObjects(s.objects, 0);
    Repaint();
    return;
  }
  // Shift toggles the object. A plain press on an object that is already selected changes nothing,
  // so a group stays selected and can be dragged.
  if (shift) {
    object->flags = static_cast<int16_t>(object->flags ^ kShapeObjectSelected);
  } else if ((object->flags & kShapeObjectSelected) == 0) {
    MarkAllShapeObjects(s.objects, 0);
    object->flags = static_cast<int16_t>(object->flags | kShapeObjectSelected);
  }
  editor_.UpdateControls();
  Repaint();
}

void CShapeDraw::FirstMove() {
  // A press becomes a drag at the first move after it. The hit test uses the press point, not the
  // present one, so a quick move off a small handle still grabs it.
  ShapeEditorState& s = ShapeEditor();
  pressed_ = false;
  press_pending_ = false;
  if (s.mode == kShapeModeSelect) {
    int part = 0;
    ShapeObject* object = ShapeObjectAtPoint(s.objects, CanvasToUnits(ToCanvas(press_point_)), &part);
    if (object != nullptr && (object->flags & kShapeObjectSelected) != 0) {
      // A handle was hit, so this is a resize. Included shapes, with kinds of 0 and above, are
      // moved instead.
      if (part != 0 && object->kind < 0) {
        resized_ = object;
        // Kept for undoing the resize, which Release records.
        s.savedRect = ShapeObjectRect(*object);
        state_ = kStateResizing;
        // An arc's corners come from its record, which keeps their order; the object's own
        // rectangle may have been normalised.
        ShapeRect rect = object->kind == kShapeArc
                             ? ShapeRect{ShapeDataInt32(object->data, 0), ShapeDataInt32(object->data, 4),
                                         ShapeDataInt32(object->data, 8), ShapeDataInt32(object->data, 12)}
                             : ShapeObjectRect(*object);
        if (object->kind == kShapeEllipse && shift_at_press_) state_ |= kStateSquare;
        if (object->kind == kShapeBlock) {
          state_ |= kStateBlock;
          // The anchor is the corner opposite the part being pulled: dragging the left edge fixes
          // the right one.
          anchor_ = {(part & kShapeHitLeft) != 0 ? rect.right : rect.left,
                     (part & kShapeHitTop) != 0 ? rect.bottom : rect.top};
        }
        band_kind_ = object->kind;
        StartBand(rect, BandWord(kBandObjectOutline, object->kind, part) | kBandKeepCornerOrder, object->kind, object);
        return;
      }
      moved_ = {};
      first_step_ = true;
      state_ = kStateMoving;
      return;
    }
  }
  // What remains is a selection box. In modes other than selecting, a Ctrl drag comes here even
  // when it starts on a selected object.
  MarkAllShapeObjects(s.objects, 0);
  Repaint();
  state_ = kStateSelecting;
  band_kind_ = 0;
  const ShapePoint start = CanvasToUnits(ToCanvas(press_point_));
  start_point_ = start;
  StartBand({start.x, start.y, start.x, start.y}, BandWord(kBandSelectionBox, 0, kBandRight | kBandBottom), 0, nullptr);
}

void CShapeDraw::Move(QPoint point) {
  // The outermost pixel counts as outside, so scrolling also starts when the view touches the edge
  // of the screen and the cursor cannot go further.
  const bool outside = !rect().adjusted(1, 1, -1, -1).contains(point);
  if (state_ != 0 && state_ != kStatePolygon && outside) {
    const int step = GridStep();
    const int dx = point.x() < 1 ? -step : point.x() >= width() - 1 ? step : 0;
    const int dy = point.y() < 1 ? -step : point.y() >= height() - 1 ? step : 0;
    // Selected objects are left out of the repaint made by the scroll. When they are being moved,
    // the Repaint below brings them back.
    ShapeEditor().viewFlags |= kViewSkipSelected;
    ScrollBy(dx, dy);
    ShapeEditor().viewFlags &= ~kViewSkipSelected;
    if ((state_ & kStateMoving) != 0) Repaint();
  }
  if (pressed_ && state_ == 0) {
    if (!rect().contains(point)) return;
    FirstMove();
  }
  // While panning, last_point_ must keep its old value until the scroll distance has been worked
  // out from it.
  if ((state_ & kStatePanning) == 0) last_point_ = point;
  if ((state_ & kStateSquare) != 0) {
    const int dx = point.x() - press_point_.x();
    const int dy = point.y() - press_point_.y();
    // The larger distance sets both sides. From a press at (100, 100) with the mouse at (130, 90),
    // dx is 30 and dy is -10, so the point becomes (130, 70).
    const int m = std::max(std::abs(dx), std::abs(dy));
    point = press_point_ + QPoint(StepSign(dx) * m, StepSign(dy) * m);
  }
  QPoint canvas = ToCanvas(point);
  const bool block = (state_ & kStateBlock) != 0;
  const bool snapping_state = (state_ & (kStateResizing | kStateCreating | kStateMoving | kStatePolygon)) != 0;
  // Selection boxes and panning are not snapped, while blocks are snapped whatever the setting.
  if ((snapping_state && GridSnapOn()) || block) canvas = SnapCanvas(canvas, block);
  ShapePoint units = CanvasToUnits(canvas);
  if (block) {
    // The longer side of a block stays a multiple of its pin step.
    const int dx = units.x - anchor_.x;
    const int dy = units.y - anchor_.y;
    if (std::abs(dx) >= std::abs(dy)) {
      // Snapped points lie 8 units apart, so an odd step is 8 off: a dx of 24 becomes 16, and -24
      // becomes -32.
      if (dx % kBlockStep != 0) units.x -= kShapeGrid;
    } else if (dy % kBlockStep != 0) {
      units.y -= kShapeGrid;
    }
  }
  if ((state_ & (kStateSelecting | kStateCreating | kStateResizing)) != 0) {
    ShapeBandArgument move;
    move.point = units;
    TrackShapeRubberBand(kBandMove, move);
  } else if ((state_ & kStateMoving) != 0) {
    // Passes the unsnapped point, because MoveStep aligns the selection itself.
    MoveStep(ToCanvas(point));
  } else if ((state_ & kStatePanning) != 0) {
    const QPoint before(scroll_x_, scroll_y_);
    if (ScrollBy(last_point_.x() - point.x(), last_point_.y() - point.y())) {
      last_point_ = point + (QPoint(scroll_x_, scroll_y_) - before);
    }
    last_point_ = point;
  } else if (PolygonActive()) {
    // The first call erases the old segment, if one is shown, and the second draws the new one.
    // The end point may change only between them.
    DrawPolygonSegment();
    segment_end_ = units;
    segment_drawn_ = true;
    DrawPolygonSegment();
  }
}

// Moves the selection by whole units as the mouse goes. What is too small to apply is not lost:
// press_point_ advances by the applied distance, so the remainder counts in the next step.
void CShapeDraw::MoveStep(QPoint canvas) {
  ShapeEditorState& s = ShapeEditor();
  const QPoint press = ToCanvas(press_point_);
  int dx = canvas.x() - press.x();
  int dy = canvas.y() - press.y();
  const bool snap = GridSnapOn() && ShapeEditorZoom > 0.5 && ShapeEditorZoom < 8.0;
  ShapeRect bounds;
  if (!TrueSelectionBounds(bounds)) return;
  if (snap) {
    if (first_step_) {
      // The selection's top-left corner lands on the 8-pixel grid.
      const int left = ScaleCoordinate(bounds.left, 1.0, ShapeEditorZoom);
      const int top = ScaleCoordinate(bounds.top, 1.0, ShapeEditorZoom);
      dx = SnapToGrid(left + dx, kShapeGrid, 0) - left;
      dy = SnapToGrid(top + dy, kShapeGrid, 0) - top;
    } else {
      // After the first step has aligned the selection, it moves by whole grid steps, rounded
      // toward zero: 19 pixels become 16 and -19 become -16.
      dx = dx / kShapeGrid * kShapeGrid;
      dy = dy / kShapeGrid * kShapeGrid;
    }
  }
  int ux = static_cast<int>(std::trunc(dx / ShapeEditorZoom));
  int uy = static_cast<int>(std::trunc(dy / ShapeEditorZoom));
  if (ux == 0 && uy == 0) return;
  // Keeps the whole selection on the canvas. With bounds.left at 5, a step of -8 is cut to -5, and
  // at the border it becomes 0.
  ux = std::clamp(ux, -bounds.left, kShapeCanvasExtent - bounds.right);
  uy = std::clamp(uy, -bounds.top, kShapeCanvasExtent - bounds.bottom);
  if (ux == 0 && uy == 0) return;
  first_step_ = false;
  moved_.x += ux;
  moved_.y += uy;
  // Advances by the distance after clamping, converted back to pixels: 4 units at zoom 2 are 8
  // pixels.
  press_point_ += QPoint(ScaleCoordinate(ux, 1.0, ShapeEditorZoom), ScaleCoordinate(uy, 1.0, ShapeEditorZoom));
  for (ShapeObject* o = s.objects.head; o != nullptr; o = o->next) {
    if ((o->flags & kShapeObjectSelected) != 0) OffsetShapeObject(*o, ux, uy);
  }
  Repaint();
}

void CShapeDraw::Release(QPoint point) {
  ShapeEditorState& s = ShapeEditor();
  pressed_ = false;
  QPoint canvas = ToCanvas(point);
  if (PolygonActive() && GridSnapOn()) canvas = SnapCanvas(canvas, false);
  const ShapePoint units = CanvasToUnits(canvas);
  if (PolygonActive()) {
    AddPolygonPoint(units);
    return;
  }
  if ((state_ & (kStateSelecting | kStateCreating | kStateResizing)) != 0) {
    ShapeRect band;
    ShapeBandArgument end;
    end.rect = &band;
    const int sized = TrackShapeRubberBand(kBandEnd, end);
    // The state is copied and cleared before the result is handled, so the repaints that follow do
    // not see an interaction still running.
    const int state = state_;
    state_ = 0;
    // A band that ended without a size creates, resizes and selects nothing.
    if (sized == 0) {
      Repaint();
      return;
    }
    if ((state & kStateCreating) != 0) {
      std::vector<uint8_t> data;
      if (band_kind_ == kShapeArc) {
        ShapePoint start;
        ShapePoint finish;
        ShapeBandArgument out;
        out.pointOut = &start;
        TrackShapeRubberBand(kBandArcStartOut, out);
        out.pointOut = &finish;
        TrackShapeRubberBand(kBandArcEndOut, out);
        data.assign(kArcDataSize, 0);
        // The same layout that the object editor reads: two corners of the rectangle, then the
        // start and the end point.
        const int32_t values[8] = {band.left, band.top, band.right, band.bottom, start.x, start.y, finish.x, finish.y};
        for (size_t i = 0; i < 8; ++i) SetShapeDataInt32(data, 4 * i, values[i]);
      } else if (band_kind_ == kShapeBlock) {
        data = BuildBlockPoints(band, {}, kBlockStep, -1);
      } else {
        data.assign(kRectDataSize, 0);
        const int32_t values[4] = {band.left, band.top, band.right, band.bottom};
        for (size_t i = 0; i < 4; ++i) SetShapeDataInt32(data, 4 * i, values[i]);
      }
      // Empty data means no object could be built, and the repaint clears what the band left
      // behind.
      if (data.empty() || AddObject(data, band_kind_, 0) == nullptr) Repaint();
    } else if ((state & kStateResizing) != 0) {
      if (resized_ != nullptr) {
        SetShapeObjectRect(band, *resized_);
        // Together with savedRect, taken when the drag began, this gives the undo what it needs.
        s.resizedObject = resized_;
        SetShapeUndo(ShapeUndo::kResize);
      }
      resized_ = nullptr;
      Repaint();
    } else {
      if (SelectShapeObjectsInRect(s.objects, band, shift_at_press_) > 0) editor_.UpdateControls();
      Repaint();
    }
  } else if ((state_ & kStateMoving) != 0) {
    if (moved_.x != 0 || moved_.y != 0) {
      // The offset is stored reversed, ready to move the objects back: a move of (16, -8) stores
      // (-16, 8).
      s.storedOffset = {-moved_.x, -moved_.y};
      SetShapeUndo(ShapeUndo::kMove);
    }
    state_ = 0;
    Repaint();
  }
  // Also ends panning. An open polygon has already returned further up.
  if (!PolygonActive()) state_ = 0;
}

ShapeObject* CShapeDraw::AddObject(std::span<const uint8_t> data, int16_t kind, int16_t flags, const Shape* included) {
  ShapeEditorState& s = ShapeEditor();
  // The editor's current pattern is applied to the new object's flags before it is made.
  flags = ApplyPatternToFlags(kind, flags, s.pattern);
  ShapeObject* object = NewShapeObject(s.objects, data, {0, 0}, kind, flags, 0, included);
  if (object == nullptr) {
    Repaint();
    return nullptr;
  }
  s.modified = true;
  // The new object becomes the sole selected one.
  MarkAllShapeObjects(s.objects, 0);
  object->flags = static_cast<int16_t>(object->flags | kShapeObjectSelected);
  SetShapeUndo(ShapeUndo::kAdd);
  editor_.MarkModified();
  Repaint();
  return object;
}

// Polygons.

void CShapeDraw::StartPolygon(ShapePoint point) {
  polygon_.clear();
  polygon_.reserve(kPolygonCapacity);
  state_ = kStatePolygon;
  segment_drawn_ = false;
  polygon_.push_back(point);
}

void CShapeDraw::AddPolygonPoint(ShapePoint point) {
  // With two or more points, a click within 1 unit of the first one in both directions closes the
  // polygon; the closing click is not stored as a point.
  if (polygon_.size() >= 2 && std::abs(point.x - polygon_.front().x) <= 1 && std::abs(point.y - polygon_.front().y) <= 1) {
    FinishPolygonObject();
    return;
  }
  // The release of the click that started the polygon lands on its first point and is ignored. If
  // the mouse was dragged in between, the release sets the second point.
  if (polygon_.size() == 1 && point.x == polygon_.front().x && point.y == polygon_.front().y) return;
  // The loose segment starts at polygon_.back(), so it must be erased before a new last point is
  // added.
  DrawPolygonSegment();
  segment_drawn_ = false;
  polygon_.push_back(point);
  Repaint();
}

void CShapeDraw::FinishPolygonObject() {
  if (!PolygonActive()) return;
  // Cleared first, so a repeated call returns at once and the repaint does not draw the unfinished
  // line.
  state_ = 0;
  std::vector<ShapePoint> points;
  points.swap(polygon_);
  // A single point makes no polygon and is dropped.
  if (points.size() < 2) {
    Repaint();
    return;
  }
  std::vector<uint8_t> data(kPolyHeaderSize + 8 * points.size(), 0);
  SetShapeDataInt16(data, 0, static_cast<int16_t>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    SetShapeDataInt32(data, kPolyHeaderSize + 8 * i, points[i].x);
    SetShapeDataInt32(data, kPolyHeaderSize + 8 * i + 4, points[i].y);
  }
  // The bounds are worked out from the record, so the count and the points must be in it already.
  const ShapeRect bounds = PolyPointsBounds(data);
  for (size_t i = 0; i < 4; ++i) {
    const int32_t values[4] = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    SetShapeDataInt32(data, 4 + 4 * i, values[i]);
  }
  AddObject(data, polygon_kind_, 0);
}

void CShapeDraw::CancelInteraction() {
  // Ends the band without asking for its rectangle, so nothing is made from it.
  if ((state_ & (kStateSelecting | kStateCreating | kStateResizing)) != 0) TrackShapeRubberBand(kBandEnd);
  state_ = 0;
  pressed_ = false;
  polygon_.clear();
}

// Texts, included shapes and double-clicks.

void CShapeDraw::PlaceText(ShapePoint point) {
  ShapeEditorState& s = ShapeEditor();
  FontSpec font = s.defaultFont;
  std::string text;
  if (!AskShapeText(&editor_, text, font) || text.empty()) return;
  s.defaultFont = font;
  // The record's rectangle is empty; the Repaint inside AddObject measures the text.
  AddObject(MakeTextRecord(point, text, font), kShapeText, 0);
}

void CShapeDraw::EditTextObject(ShapeObject& object) {
  ShapeEditorState& s = ShapeEditor();
  FontSpec font = TextRecordFont(object.data);
  std::string text = TextRecordText(object.data);
  if (!AskShapeText(&editor_, text, font)) return;
  // Copied before the text changes, so that undo has the old version. DoubleClick lets through
  // selected objects only, so this text is among those copied.
  CopySelectedShapeObjects(s.undoList, s.objects, {0, 0}, kCopyEmptiesTarget);
  s.undo = ShapeUndo::kText;
  s.modified = true;
  if (text.empty()) {
    // Clearing the text removes the object. The reference is dead from here on and must not be
    // used below.
    DeleteShapeObject(s.objects, &object);
  } else {
    const ShapeRect old = ShapeObjectRect(object);
    object.data = MakeTextRecord({old.left, old.top}, text, font);
    // Keeps the top left corner and empties the rectangle, which the measuring below fills for the
    // new text and font.
    object.rect = {old.left, old.top, old.left, old.top};
    MeasureTextObject(object);
    s.defaultFont = font;
  }
  editor_.MarkModified();
  Repaint();
}

void CShapeDraw::PlaceIncludedShape(ShapePoint point) {
  const Shape* chosen = ChooseRootShape(&editor_);
  ShapeEditorState& s = ShapeEditor();
  if (chosen == nullptr || chosen == s.currentShape) return;
  // The current shape must not be reachable from the chosen one, or including it would make a
  // shape contain itself.
  if (ShapeIncludesShape(chosen, s.currentShape)) {
    ReportIncludeCycle(*chosen);
    return;
  }
  AddObject(MakeIncludedRecord(point, *chosen), kShapeIncluded, kShapeObjectFromInclude, chosen);
}

void CShapeDraw::DoubleClick(QPoint point) {
  ShapeEditorState& s = ShapeEditor();
  int part = 0;
  ShapeObject* object = ShapeObjectAtPoint(s.objects, CanvasToUnits(ToCanvas(point)), &part);
  // The first click of the double-click normally selects the object; one that Shift has just
  // deselected is left alone.
  if (object == nullptr || (object->flags & kShapeObjectSelected) == 0) return;
  // Cleared before a dialog opens, so that the next mouse move does not start dragging the object.
  pressed_ = false;
  if (object->kind == kShapeText) {
    EditTextObject(*object);
  } else if (editor_.RunObjectEditor(object)) {
    editor_.MarkModified();
    Repaint();
  }
}

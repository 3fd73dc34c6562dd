// The keys and the mouse of the 2D plot view: F7 and F8 choose Scale and Cursor mode; in Cursor
// mode the arrows step the cursors and the buttons move them; in Scale mode a left-button drag
// draws the box to zoom to and a right-button drag pans; Ctrl with the wheel, the keypad's plus
// and minus, the arrows and Home zoom, pan and restore the scales, Ctrl+Z takes the last change
// back. The drawing modes draw the plot's shapes (plot_drawing_modes.cpp). Nothing of the mouse
// counts while a run draws.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QToolTip>
#include <QWheelEvent>

#include "plots/plot_zoom.h"
#include "plots/ui/cursor_goto_sheet.h"
#include "plots/ui/plot_view.h"

void CAPDraw::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier && (key == Qt::Key_F7 || key == Qt::Key_F8)) {
    ExecuteCommand(*this, key == Qt::Key_F7 ? kModeScale : kModeCursor);
    return;
  }
  if (modifiers == Qt::ControlModifier) {
    int command = 0;
    if (key == Qt::Key_Plus) command = kCommandPlotZoomIn;
    if (key == Qt::Key_Minus) command = kCommandPlotZoomOut;
    if (key == Qt::Key_Home) command = kCommandRestoreLimitScales;
    if (key == Qt::Key_Left) command = kPanLeft;
    if (key == Qt::Key_Right) command = kPanRight;
    if (key == Qt::Key_Up) command = kPanUp;
    if (key == Qt::Key_Down) command = kPanDown;
    if (key == Qt::Key_Z) command = kCommandUndo;
    if (command != 0) {
      ExecuteCommand(*this, command);
      return;
    }
  }
  if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && (key == Qt::Key_X || key == Qt::Key_Y)) {
    ExecuteCommand(*this, key == Qt::Key_X ? kCommandGotoX : kCommandGotoY);
    return;
  }
  // The tag, tracker and object mode keys.
  struct TagKey {
    Qt::KeyboardModifiers modifiers;
    int key;
    int command;
  };
  static const TagKey kTagKeys[] = {
      {Qt::ControlModifier, Qt::Key_L, 17184},
      {Qt::ControlModifier, Qt::Key_R, 17185},
      {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_H, 17186},
      {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_V, 17187},
      {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_C, kCommandTrackerCursor},
      {Qt::ControlModifier, Qt::Key_I, kCommandTrackerIntercept},
      {Qt::ControlModifier, Qt::Key_M, kCommandTrackerMouse},
      {Qt::ControlModifier, Qt::Key_T, kModeText},
      {Qt::ControlModifier, Qt::Key_N, kCommandNormalizeAtCursor},
      {Qt::ControlModifier, Qt::Key_E, kModeSelect},
  };
  for (const TagKey& entry : kTagKeys) {
    if (modifiers == entry.modifiers && key == entry.key) {
      ExecuteCommand(*this, entry.command);
      return;
    }
  }
  if (mode == kModeCursor && !running && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
    int direction = 0;
    if (key == Qt::Key_Left) direction = kCursorLeft;
    if (key == Qt::Key_Right) direction = kCursorRight;
    if (key == Qt::Key_Up) direction = kCursorUp;
    if (key == Qt::Key_Down) direction = kCursorDown;
    if (direction != 0) {
      // The plain arrows move the left cursor, with Shift the right one.
      cursorDirection = direction;
      StepCursor(direction, modifiers == Qt::ShiftModifier ? 1 : 0);
      return;
    }
  }
  CANDraw::keyPressEvent(event);
}

void CAPDraw::mousePressEvent(QMouseEvent* event) {
  if (running || data == nullptr || data->PlottedGraphCount() == 0) return;
  setFocus();
  const QPoint at = event->position().toPoint();
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  const int graph = GraphAtPoint(at);
  if (mode == kModeCursor && !control) {
    // The graph under the press becomes current first.
    if (graph >= 0 && graph != CurrentGraph()) SetCurrentGraph(graph);
    MouseToCursor(event->buttons(), at);
    return;
  }
  const bool shift_control = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) ==
                             (Qt::ShiftModifier | Qt::ControlModifier);
  if (event->button() == Qt::LeftButton && (mode == kModeSelect || shift_control)) {
    EditPlotObjectAt(at);
    return;
  }
  if (event->button() == Qt::LeftButton && mode == kModeText) {
    PlacePlotTag(at, graph);
    return;
  }
  if (DrawingPress(*event)) return;
  if (mode != kModeScale && mode != kModeCursor) {
    CANDraw::mousePressEvent(event);
    return;
  }
  pressPoint_ = at;
  lastPoint_ = at;
  if (event->button() == Qt::RightButton) {
    SaveScales();
    return;
  }
  if (event->button() != Qt::LeftButton || graph < 0) return;
  pressedGraph_ = graph;
  if (zoomBox_ == nullptr) zoomBox_ = new QRubberBand(QRubberBand::Rectangle, this);
  zoomBox_->setGeometry(QRect(at, QSize()));
  zoomBox_->show();
}

void CAPDraw::mouseMoveEvent(QMouseEvent* event) {
  if (running || data == nullptr) return;
  const QPoint at = event->position().toPoint();
  // With the Mouse option the tool tip follows the mouse with the values under it.
  if (trackerMouse && data->PlottedGraphCount() > 0) {
    const std::string tip = CursorTipText(at);
    if (tip.empty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(event->globalPosition().toPoint(), QString::fromStdString(tip), this);
    }
  }
  if (zoomBox_ != nullptr && zoomBox_->isVisible()) {
    zoomBox_->setGeometry(QRect(pressPoint_, at).normalized());
    return;
  }
  if (DrawingMove(*event)) return;
  if (mode == kModeCursor && (event->modifiers() & Qt::ControlModifier) == 0) {
    if ((event->buttons() & (Qt::LeftButton | Qt::RightButton)) != 0) MouseToCursor(event->buttons(), at);
    return;
  }
  if ((event->buttons() & Qt::RightButton) != 0 && at != lastPoint_) {
    if (PanByDrag(at, lastPoint_)) lastPoint_ = at;
    return;
  }
  CANDraw::mouseMoveEvent(event);
}

void CAPDraw::mouseReleaseEvent(QMouseEvent* event) {
  if (running || data == nullptr) return;
  if (zoomBox_ != nullptr && zoomBox_->isVisible() && event->button() == Qt::LeftButton) {
    zoomBox_->hide();
    ZoomToBox(pressPoint_, event->position().toPoint(), pressedGraph_);
    pressedGraph_ = -1;
    return;
  }
  if (DrawingRelease(*event)) return;
  CANDraw::mouseReleaseEvent(event);
}

void CAPDraw::wheelEvent(QWheelEvent* event) {
  if ((event->modifiers() & Qt::ControlModifier) != 0 && event->angleDelta().y() != 0) {
    ExecuteCommand(*this, event->angleDelta().y() > 0 ? kCommandPlotZoomIn : kCommandPlotZoomOut);
    event->accept();
    return;
  }
  CANDraw::wheelEvent(event);
}

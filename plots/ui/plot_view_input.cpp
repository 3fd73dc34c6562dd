// The keys and the mouse of the 2D plot view: F7 and F8 choose Scale and Cursor mode; in Cursor
// mode the arrows step the cursors and the buttons move them; in Scale mode a left-button drag
// draws the box to zoom to and a right-button drag pans; Ctrl with the wheel, the keypad's plus
// and minus, the arrows and Home zoom, pan and restore the scales, Ctrl+Z takes the last change
// back. The mouse goes to the tool of the mode (plot_tools.h). Nothing of the mouse counts while
// a run draws.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include "plots/plot_zoom.h"
#include "plots/ui/cursor_goto_sheet.h"
#include "plots/ui/plot_tools.h"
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

PlotMouseTool* CAPDraw::ModeTool(const QMouseEvent& event) {
  const bool control = (event.modifiers() & Qt::ControlModifier) != 0;
  if (mode == kModeCursor && !control) return cursorTool_.get();
  const bool shift_control = (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) ==
                             (Qt::ShiftModifier | Qt::ControlModifier);
  if (event.button() == Qt::LeftButton && (mode == kModeSelect || shift_control)) return &Tools().select;
  if (event.button() == Qt::LeftButton && mode == kModeText) return &Tools().text;
  if (PlotMouseTool* drawing = DrawingTool(); drawing != nullptr) return drawing;
  // Ctrl in Cursor mode makes the mouse zoom and pan as in Scale mode.
  if (mode == kModeScale || mode == kModeCursor) return zoomTool_.get();
  return nullptr;
}

void CAPDraw::mousePressEvent(QMouseEvent* event) {
  if (running || data == nullptr || data->PlottedGraphCount() == 0) return;
  setFocus();
  pressedTool_ = ModeTool(*event);
  if (pressedTool_ != nullptr && pressedTool_->Press(*event)) return;
  CANDraw::mousePressEvent(event);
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
  // A drag in progress (a zoom box, a shape) follows the mouse whatever the mode is now.
  if (pressedTool_ != nullptr && pressedTool_->Dragging()) {
    pressedTool_->Move(*event);
    return;
  }
  if (PlotMouseTool* tool = ModeTool(*event); tool != nullptr && tool->Move(*event)) return;
  // A right-button drag pans in every mode whose tool does not take it.
  if (zoomTool_->Pan(*event)) return;
  CANDraw::mouseMoveEvent(event);
}

void CAPDraw::mouseReleaseEvent(QMouseEvent* event) {
  if (running || data == nullptr) return;
  if (pressedTool_ != nullptr && pressedTool_->Dragging() && pressedTool_->Release(*event)) return;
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

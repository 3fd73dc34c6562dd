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
#include "plots/ui/plot_view_keys.h"

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

constexpr PlotViewKey kPlotViewKeys[] = {
    {kNone, Qt::Key_F7, kModeScale},
    {kNone, Qt::Key_F8, kModeCursor},
    {kCtrl, Qt::Key_Plus, kCommandPlotZoomIn},
    {kCtrl, Qt::Key_Minus, kCommandPlotZoomOut},
    {kCtrl, Qt::Key_Home, kCommandRestoreLimitScales},
    {kCtrl, Qt::Key_Left, kPanLeft},
    {kCtrl, Qt::Key_Right, kPanRight},
    {kCtrl, Qt::Key_Up, kPanUp},
    {kCtrl, Qt::Key_Down, kPanDown},
    {kCtrl, Qt::Key_Z, kCommandUndo},
    {kCtrlShift, Qt::Key_X, kCommandGotoX},
    {kCtrlShift, Qt::Key_Y, kCommandGotoY},
    {kCtrl, Qt::Key_L, kCommandTagLeftCursor},
    {kCtrl, Qt::Key_R, kCommandTagRightCursor},
    {kCtrlShift, Qt::Key_H, kCommandTagHorizontal},
    {kCtrlShift, Qt::Key_V, kCommandTagVertical},
    {kCtrlShift, Qt::Key_C, kCommandTrackerCursor},
    {kCtrl, Qt::Key_I, kCommandTrackerIntercept},
    {kCtrl, Qt::Key_M, kCommandTrackerMouse},
    {kCtrl, Qt::Key_T, kModeText},
    {kCtrl, Qt::Key_N, kCommandNormalizeAtCursor},
    {kCtrl, Qt::Key_E, kModeSelect},
    {kCtrl, Qt::Key_A, kCommandSelectAll},
    {kCtrlAlt, Qt::Key_S, kCommandTableRounding},
};

}  // namespace

std::span<const PlotViewKey> PlotViewKeys() { return kPlotViewKeys; }

int PlotKeyCommand(std::span<const PlotViewKey> keys, Qt::KeyboardModifiers modifiers, int key) {
  for (const PlotViewKey& entry : keys) {
    if (entry.modifiers == modifiers && entry.key == key) return entry.command;
  }
  return 0;
}

void CAPDraw::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (const int command = PlotKeyCommand(kPlotViewKeys, modifiers, key); command != 0) {
    ExecuteCommand(*this, command);
    return;
  }
  if (mode == kModeCursor && !running && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
    int direction = 0;
    if (key == Qt::Key_Left) direction = kCursorLeft;
    if (key == Qt::Key_Right) direction = kCursorRight;
    if (key == Qt::Key_Up) direction = kCursorUp;
    if (key == Qt::Key_Down) direction = kCursorDown;
    if (direction != 0) {
      // The plain arrows move the left cursor, with Shift the right one.
      OnCursorKey(direction, modifiers == Qt::ShiftModifier ? 1 : 0);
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

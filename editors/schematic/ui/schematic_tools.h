// The mouse modes of the schematic view, each a tool object that holds the state of its own drag.
// The view (CCirDraw, schematic_mouse.cpp) picks the tool of a left press from the edit mode
// (Select while Shift or Ctrl is held); that tool then gets the moves with the left button down,
// the right presses during its drag and the release. A press that a run or probe mode takes goes
// to the probe tool first, whatever the mode. Double clicks and key changes go to the tool of the
// mode. The view keeps the drag word `dragState`, which the tools set and clear, so the rest of
// the view (painting, the slider release, the path view) can see what is in progress.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QPoint>

#include "editors/drawing/ui/selection_drag.h"
#include "editors/schematic/ui/schematic_window.h"

class QKeyEvent;
class QPainter;

class SchematicMouseTool {
 public:
  explicit SchematicMouseTool(CCirDraw& view) : view_(view) {}
  virtual ~SchematicMouseTool() = default;
  SchematicMouseTool(const SchematicMouseTool&) = delete;
  SchematicMouseTool& operator=(const SchematicMouseTool&) = delete;

  // A left press at a client point in a pane, `at` its grid point on the pane's page (already the
  // circuit's current page).
  virtual void Press(const QPoint& point, int pane, GridPoint at, Qt::KeyboardModifiers keys) = 0;
  // A move with the left button down after this tool took the press.
  virtual void Drag(const QPoint& /*point*/, Qt::MouseButtons /*buttons*/, Qt::KeyboardModifiers /*keys*/) {}
  // The left release after this tool took the press.
  virtual void Release(const QPoint& /*point*/, Qt::KeyboardModifiers /*keys*/) {}
  // A right press after this tool took the left press: true when its drag took it (a turn of
  // what is dragged, the other bend of a wire).
  virtual bool RightPress(const QPoint& /*point*/, Qt::KeyboardModifiers /*keys*/) { return false; }
  // A left double click in the tool's mode.
  virtual void DoubleClick(const QPoint& /*point*/, Qt::KeyboardModifiers /*keys*/) {}
  // Shift or Ctrl went down (`pressed`) or up, with the keys held after the change.
  virtual void KeyChanged(Qt::KeyboardModifiers /*keys*/, bool /*pressed*/) {}
  // Draws what the tool's drag shows over the panes (a rubber band); erased by repainting.
  virtual void PaintFeedback(QPainter& /*painter*/) {}

 protected:
  CCirDraw& view_;
};

// A rubber band in grid units of one pane: a box select, a wire with a right-angle bend, a
// diagonal wire or a graphic object being drawn.
constexpr int kTrackerBox = 4;
constexpr int kTrackerWire = 5;
constexpr int kTrackerWireDiagonal = 6;
constexpr int kTrackerGraphic = 7;

struct DragTracker {
  int kind = 0;  // 0: none
  int pane = 0;
  GridPoint anchor;
  GridPoint current;
  // -1 until the first real move; then 1 when it was more horizontal than vertical, else 0. The
  // wire's corner follows it.
  int bend = -1;
  int objectKind = 0;  // the graphic object being drawn

  // The grid point under the mouse as the band takes it: Shift squares a graphic object and keeps
  // a wire on the anchor's row or column.
  GridPoint Constrained(const CCirDraw& view, const QPoint& point, Qt::KeyboardModifiers keys) const;
  // The band reaches `to`; `dx`, `dy` the way from the anchor that decides the first bend. The
  // pane follows the mouse and the view repaints.
  void Reach(CCirDraw& view, const QPoint& point, GridPoint to, int dx, int dy);
  void Paint(CCirDraw& view, QPainter& painter) const;
};

// Select mode: a press selects what it hits and drags the selection, a handle of a selected wire
// or graphic object, an attribute text alone, or (in empty space, from the first move) a box; a
// press on a handle of the select box resizes the box in any mode; a press on a Dynamic DC value
// slider drags its knob. A double click opens the editor of what it hits.
class SchematicSelectTool : public SchematicMouseTool {
 public:
  using SchematicMouseTool::SchematicMouseTool;
  void Press(const QPoint& point, int pane, GridPoint at, Qt::KeyboardModifiers keys) override;
  void Drag(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) override;
  void Release(const QPoint& point, Qt::KeyboardModifiers keys) override;
  bool RightPress(const QPoint& point, Qt::KeyboardModifiers keys) override;
  void DoubleClick(const QPoint& point, Qt::KeyboardModifiers keys) override;
  void PaintFeedback(QPainter& painter) override;

  // A press on a value slider in Select mode; whether it took the press.
  bool PressSlider(const QPoint& point);
  // A press on an analysis value label in Select mode starts moving it; whether it did.
  bool PressValueLabel(const QPoint& point);
  // A press on a node label in Select mode starts moving it; whether it did.
  bool PressNodeLabel(const QPoint& point);
  // A press on a handle of the select box starts resizing the box; whether it did.
  bool BeginSelectBoxResize(const QPoint& point);
  // The right button with the left one down starts the selection drag at once.
  void StartSelectionDragIfWaiting(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys);
  // The select box of the active pane with its eight handles, in the Select Box Color.
  void PaintSelectBox(QPainter& painter) const;

 private:
  // Moves the pressed handle's end or edges to the grid point under the mouse.
  void MoveHandle(const QPoint& point);
  // Moves the selected attribute text by the mouse's way since the press, in eighths.
  void MoveAttribute(const QPoint& point);
  void ReleaseBox();

  // The value label being moved, where the press took it, and whether it moved yet.
  int pressedLabel = -1;
  QPoint labelGrab_;
  bool labelMoved_ = false;
  // The node whose label is being moved (0 none), and whether it moved yet.
  int pressedNode_ = 0;
  bool nodeLabelMoved_ = false;

  // The box select deferred to the first move after a press in empty space, and Shift then.
  bool pendingBox_ = false;
  bool pendingBoxShift_ = false;
  DragTracker tracker_;
  // A select-box handle being dragged (its code, 0 for a new box) and the box it started from.
  int boxHandle_ = 0;
  GridBox boxStart_;
  SelectionDrag selectionDrag_;
  // A selection drag waits for the first move before it starts.
  bool selectionDragStarted_ = false;
  // The item whose handle is dragged, the handle's code, and whether it moved its object yet.
  SchematicItem* handleItem_ = nullptr;
  int pressedHandle = 0;
  bool handleMoved_ = false;
  // An attribute text dragged alone: the press point and the attribute's offset then, in eighths.
  QPoint attributeStart_;
  QPoint attributeOffset_;
  bool attributeMoved_ = false;
};

// Component mode: a press places the palette's current component and drags it until the release,
// which names it and opens its attribute dialog; the right button turns it. Without a button the
// component's outline follows the mouse over the panes.
class SchematicComponentTool : public SchematicMouseTool {
 public:
  using SchematicMouseTool::SchematicMouseTool;
  void Press(const QPoint& point, int pane, GridPoint at, Qt::KeyboardModifiers keys) override;
  void Drag(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) override;
  void Release(const QPoint& point, Qt::KeyboardModifiers keys) override;
  bool RightPress(const QPoint& point, Qt::KeyboardModifiers keys) override;
  void KeyChanged(Qt::KeyboardModifiers keys, bool pressed) override;

  // The outline follows the mouse in Component mode while no button, Shift or Ctrl is down (and
  // the "Component Cursor" preference is on); anything else removes it.
  void TrackComponentAt(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys);
  // The same at the mouse's present place, with the buttons held now.
  void TrackComponentAtCursor(Qt::KeyboardModifiers keys);
  void RemoveComponentGhost();
  void DrawComponentGhost();

  // The component being placed (null when none).
  SchematicItem* placingItem = nullptr;
  QPoint ghostPoint;   // grid point of the component outline
  int ghostPane = -1;  // its pane, -1 none

 private:
  SelectionDrag drag_;
};

// Wire and WireD modes: a rubber-band wire from the press to the release, with a right-angle bend
// (the right button flips it) or diagonal.
class SchematicWireTool : public SchematicMouseTool {
 public:
  SchematicWireTool(CCirDraw& view, bool diagonal) : SchematicMouseTool(view), diagonal_(diagonal) {}
  void Press(const QPoint& point, int pane, GridPoint at, Qt::KeyboardModifiers keys) override;
  void Drag(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) override;
  void Release(const QPoint& point, Qt::KeyboardModifiers keys) override;
  bool RightPress(const QPoint& point, Qt::KeyboardModifiers keys) override;
  void PaintFeedback(QPainter& painter) override;

 private:
  bool diagonal_;
  DragTracker tracker_;
};

// The drawing modes (Line, Ellipse, Rectangle, Diamond, Arc, Pie): the object is dragged out from
// the press to the release; Shift makes it square.
class SchematicGraphicTool : public SchematicMouseTool {
 public:
  SchematicGraphicTool(CCirDraw& view, int object_kind) : SchematicMouseTool(view), objectKind_(object_kind) {}
  void Press(const QPoint& point, int pane, GridPoint at, Qt::KeyboardModifiers keys) override;
  void Drag(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) override;
  void Release(const QPoint& point, Qt::KeyboardModifiers keys) override;
  void PaintFeedback(QPainter& painter) override;

 private:
  int objectKind_;
  DragTracker tracker_;
};

// Text and Flag modes: a press opens the grid-text sheet for a new text (a flag) there.
class SchematicTextTool : public SchematicMouseTool {
 public:
  SchematicTextTool(CCirDraw& view, bool flag) : SchematicMouseTool(view), flag_(flag) {}
  void Press(const QPoint& point, int pane, GridPoint at, Qt::KeyboardModifiers keys) override;

 private:
  bool flag_;
};

// Help mode: a press opens the help on the object under it.
class SchematicHelpTool : public SchematicMouseTool {
 public:
  using SchematicMouseTool::SchematicMouseTool;
  void Press(const QPoint& point, int pane, GridPoint at, Qt::KeyboardModifiers keys) override;
};

// Info mode: a press opens what defines the component under it.
class SchematicInfoTool : public SchematicMouseTool {
 public:
  using SchematicMouseTool::SchematicMouseTool;
  void Press(const QPoint& point, int pane, GridPoint at, Qt::KeyboardModifiers keys) override;
};

// Point to End Paths and Point to Point Paths: a press picks the part a digital path runs from
// (or to).
class SchematicPathTool : public SchematicMouseTool {
 public:
  SchematicPathTool(CCirDraw& view, bool point_to_point) : SchematicMouseTool(view), pointToPoint_(point_to_point) {}
  void Press(const QPoint& point, int pane, GridPoint at, Qt::KeyboardModifiers keys) override;

 private:
  bool pointToPoint_;
};

// While a run goes or the analysis is in probe mode the presses belong to the run, in any mode:
// a DIGITAL SWITCH under the press flips during a run, and in probe mode what lies under the
// press is plotted (schematic_probe.cpp).
class SchematicProbeTool : public SchematicMouseTool {
 public:
  using SchematicMouseTool::SchematicMouseTool;
  void Press(const QPoint& point, int pane, GridPoint at, Qt::KeyboardModifiers keys) override;
  // Whether the press at a client point is the run's or the probe's; it is handled when it is.
  bool TakesPress(const QPoint& point);

 private:
  // The part drawn last (on top) on the pane's page whose display box holds the client point
  // itself (not its grid point, which may lie in a neighbour's texts); grounds and the other
  // parts without a device of their own are passed over. Null when there is none.
  SchematicItem* TopmostPartAt(const QPoint& point, int pane);
  // In probe mode: what lies under the point is plotted. False when not probing.
  bool ProbeClickAt(const QPoint& point);
  // While a run of the circuit's analysis goes on: when the part on top at the press's own point
  // is a DIGITAL SWITCH, it flips, drawn at once, and its node follows from the run's next step.
  // True when the press was taken (every press is, during a run).
  bool ToggleDigitalSwitchAtRun(const QPoint& point);
};

// The view's tools, one per mode that acts in a schematic.
class SchematicTools {
 public:
  explicit SchematicTools(CCirDraw& view);
  // The tool of an edit mode; null for a mode that does nothing in a schematic.
  SchematicMouseTool* ForMode(int mode) const;

  SchematicSelectTool select;
  SchematicComponentTool component;
  SchematicWireTool wire;
  SchematicWireTool wireDiagonal;
  SchematicTextTool text;
  SchematicTextTool flag;
  SchematicHelpTool help;
  SchematicInfoTool info;
  SchematicPathTool endPaths;
  SchematicPathTool pointPaths;
  SchematicProbeTool probe;
  std::vector<std::unique_ptr<SchematicGraphicTool>> drawing;

 private:
  std::vector<std::pair<int, SchematicMouseTool*>> byMode_;
};

// Shift or Ctrl held at a press makes it act as Select mode whatever the mode.
inline bool SelectsByKeys(Qt::KeyboardModifiers keys) {
  return (keys & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
}
// Whether the schematic may be edited now: not while the path-delay view is open (its paths point
// at the parts), nor while a run goes outside probe mode.
bool SchematicEditingAllowed();
bool SchematicPathViewShown();
// A client point in eighths of the page shown by its pane.
QPoint PaneEighthsAt(const CCirDraw& view, const QPoint& point, int pane);

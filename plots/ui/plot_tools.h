// The mouse modes of the analysis views, each a tool object that holds the state of its own drag.
// The view hands a press to the tool of its mode (Select while Shift and Ctrl are held, the
// zoom box while Ctrl is held in Cursor mode); a tool whose drag is in progress (a zoom box, a
// shape being dragged out) gets the moves and the release whatever the mode. An event no tool
// takes goes to the view's base. The drawing tools (plot_drawing_modes.cpp) serve every analysis
// view; the cursor and zoom tools the 2D plot view (plot_cursor_mode.cpp, plot_zoom_mode.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QPoint>

class CANDraw;
class CAPDraw;
class QMouseEvent;
class QRubberBand;

class PlotMouseTool {
 public:
  virtual ~PlotMouseTool() = default;
  // Each returns whether the tool took the event.
  virtual bool Press(QMouseEvent& event) = 0;
  virtual bool Move(QMouseEvent& /*event*/) { return false; }
  virtual bool Release(QMouseEvent& /*event*/) { return false; }
  virtual bool DoubleClick(QMouseEvent& /*event*/) { return false; }
  // Whether a drag of the tool goes on: it then gets the moves and the release.
  virtual bool Dragging() const { return false; }
};

// Select mode (and Shift+Ctrl in any mode): a left press selects the object under it (with
// Shift it toggles that object and keeps the others), a press on nothing takes the selection
// off. Dragging then moves the selected objects (a frame shows where they go), drags the end or
// the polygon point whose handle was pressed, or spans a box whose objects become selected.
// A double click opens the object under it: a text in the Analysis Text sheet, the other kinds
// in their properties dialog.
class PlotSelectTool : public PlotMouseTool {
 public:
  explicit PlotSelectTool(CANDraw& view) : view_(view) {}
  bool Press(QMouseEvent& event) override;
  bool Move(QMouseEvent& event) override;
  bool Release(QMouseEvent& event) override;
  bool DoubleClick(QMouseEvent& event) override;
  bool Dragging() const override { return drag_ != Drag::none; }

 private:
  enum class Drag { none, objects, handle, box };
  CANDraw& view_;
  Drag drag_ = Drag::none;
  bool extendSelection = false;  // Shift was held at the press
  bool started_ = false;         // the mouse went far enough from the press to count as a drag
  QRubberBand* band_ = nullptr;  // a child of the view
  QPoint pressPoint_;
  int object_ = -1;  // the object whose handle is dragged
  int handle_ = -1;
};

// Text mode: a left press places a new text there, edited in the Analysis Text sheet.
class PlotTextTool : public PlotMouseTool {
 public:
  explicit PlotTextTool(CANDraw& view) : view_(view) {}
  bool Press(QMouseEvent& event) override;

 private:
  CANDraw& view_;
};

// Line, Ellipse, Rectangle, Diamond, Arc and Pie modes: a left-button drag draws the shape between
// the press and the release, anchored to the graph under the press (the window when none).
class PlotShapeTool : public PlotMouseTool {
 public:
  PlotShapeTool(CANDraw& view, uint16_t kind) : view_(view), kind_(kind) {}
  bool Press(QMouseEvent& event) override;
  bool Move(QMouseEvent& event) override;
  bool Release(QMouseEvent& event) override;
  bool Dragging() const override;

 private:
  CANDraw& view_;
  uint16_t kind_;
  QRubberBand* band_ = nullptr;  // a child of the view
  QPoint pressPoint_;
  int pressedGraph_ = -1;
};

// Polygon mode: each left click adds a point; a double click or the right button closes it.
class PlotPolygonTool : public PlotMouseTool {
 public:
  explicit PlotPolygonTool(CANDraw& view) : view_(view) {}
  bool Press(QMouseEvent& event) override;
  bool DoubleClick(QMouseEvent& event) override;
  // Whether a polygon is being drawn (in Polygon mode).
  bool IsDrawingPlotPolygon() const;
  // Ends the polygon being drawn: the first point is appended again and the polygon is drawn; a
  // single point is no polygon and goes.
  void ClosePlotPolygon();
  // The objects were replaced (Undo, Delete All): no polygon is being drawn any more.
  void Forget() { object_ = -1; }

 private:
  CANDraw& view_;
  int object_ = -1;  // the polygon being drawn, -1 none
};

// The tools every analysis view has.
class PlotTools {
 public:
  explicit PlotTools(CANDraw& view);
  // The drawing tool of a mode; null for the other modes.
  PlotMouseTool* Drawing(int mode);

  PlotSelectTool select;
  PlotTextTool text;
  PlotPolygonTool polygon;
  std::vector<std::pair<int, std::unique_ptr<PlotShapeTool>>> shapes;
};

// Cursor mode of the 2D plot: a press makes the graph under it current and moves a cursor (left
// button the left one, right button the right one) to the mouse's X; so does a drag.
class PlotCursorTool : public PlotMouseTool {
 public:
  explicit PlotCursorTool(CAPDraw& view) : view_(view) {}
  bool Press(QMouseEvent& event) override;
  bool Move(QMouseEvent& event) override;

 private:
  CAPDraw& view_;
};

// Scale mode of the 2D plot (and Cursor mode with Ctrl): a left-button drag draws the box the
// graph's group zooms to; a right press keeps the scales for Undo, and a right-button drag pans
// (in every mode where no other tool takes the move).
class PlotZoomTool : public PlotMouseTool {
 public:
  explicit PlotZoomTool(CAPDraw& view) : view_(view) {}
  bool Press(QMouseEvent& event) override;
  bool Move(QMouseEvent& event) override;
  bool Release(QMouseEvent& event) override;
  bool Dragging() const override;
  // A move with the right button down pans the group under the mouse.
  bool Pan(QMouseEvent& event);

 private:
  CAPDraw& view_;
  QRubberBand* box_ = nullptr;  // a child of the view
  QPoint pressPoint_;
  QPoint lastPoint_;
  int pressedGraph_ = -1;
};

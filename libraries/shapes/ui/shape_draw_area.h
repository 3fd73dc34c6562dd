// The drawing area of the shape editor (window class "ShapeArea"): it shows the current shape's
// objects on a 750 by 750 unit canvas at the editor's zoom, with the grid, and turns the mouse
// into the editing modes: selecting by click or box, moving and resizing, drawing every kind of
// object with a rubber band, polygons point by point, texts and included shapes, and panning.
//
// Three coordinate systems meet here: area pixels (the widget's client), canvas pixels (area
// pixels plus the scroll position) and shape units (canvas pixels divided by the zoom). Every
// conversion truncates toward zero. The area draws into its own image, so rubber bands are drawn
// in XOR straight into it and erased by drawing them again.
#pragma once

#include <span>
#include <vector>

#include <QImage>
#include <QWidget>

#include "circuit/shape.h"

class CShapeEditDlg;
class QScrollBar;
struct ShapeRubberBand;

// Interaction states (one word, 0 when idle).
constexpr int kStateSquare = 0x001;
constexpr int kStateMoving = 0x002;
constexpr int kStatePolygon = 0x008;
constexpr int kStateSelecting = 0x010;
constexpr int kStateCreating = 0x080;
constexpr int kStateResizing = 0x100;
constexpr int kStatePanning = 0x400;
constexpr int kStateBlock = 0x800;

class CShapeDraw : public QWidget {
 public:
  CShapeDraw(CShapeEditDlg& editor, QScrollBar& horizontal, QScrollBar& vertical);
  ~CShapeDraw() override;

  // A full repaint: background, grid and every object (with `skip_selected`, the selected ones
  // are left out).
  void Repaint(bool skip_selected = false);
  // Lays the area out after a shape change (`reset`: scroll positions to 0) or a zoom change.
  void LayOut(bool reset);
  // Scrolls by a pixel delta (clamped by the scroll bars); false when nothing moved.
  bool ScrollBy(int dx, int dy);
  void ScrollToStart();
  void ScrollToEnd();
  // A scroll-bar action (QAbstractSlider's action codes) on one of the two bars.
  void OnScrollAction(QScrollBar& bar, int action);

  int State() const { return state_; }
  bool PolygonActive() const { return (state_ & kStatePolygon) != 0; }
  // Finishes a polygon being drawn: with more than one point it becomes an object.
  void FinishPolygonObject();
  // Ends any interaction without making anything.
  void CancelInteraction();
  // The last press in the area is pending until its left-button release or the first move of
  // a drag (a right press keeps it pending until a later left release); Paste uses it.
  bool PressPending() const { return press_pending_; }
  QPoint PressPoint() const { return press_point_; }
  QPoint ScrollPosition() const { return {scroll_x_, scroll_y_}; }
  // What the area shows (for the status bar readout and tests).
  const QImage& Image() const { return image_; }
  // The auto-scroll timer's tick: scrolls while a state is active and the cursor is outside.
  void AutoScrollTick();

  // Adds an object made by the mouse or the editor: the pattern rule, append, select only it,
  // the add record for Undo, repaint. Null when it could not be made.
  ShapeObject* AddObject(std::span<const uint8_t> data, int16_t kind, int16_t flags, const Shape* included = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Conversions of an area point.
  QPoint ToCanvas(QPoint area) const { return {area.x() + scroll_x_, area.y() + scroll_y_}; }
  ShapePoint CanvasToUnits(QPoint canvas) const;
  QPoint SnapCanvas(QPoint canvas, bool cross_grid) const;
  bool GridSnapOn() const;

  void Press(QPoint point, Qt::KeyboardModifiers modifiers, bool right);
  void SelectPress(ShapePoint point, bool shift);
  void FirstMove();
  void Move(QPoint point);
  void MoveStep(QPoint canvas);
  void Release(QPoint point);
  void DoubleClick(QPoint point);
  void StartBand(ShapeRect rect, int word, int16_t kind, ShapeObject* object);
  void StartPolygon(ShapePoint point);
  void AddPolygonPoint(ShapePoint point);
  void PlaceText(ShapePoint point);
  void PlaceIncludedShape(ShapePoint point);
  void EditTextObject(ShapeObject& object);

  void DrawRubberBand(const ShapeRubberBand& band);
  void DrawPolygonSegment();
  void DrawGrid(QPainter& painter);
  void MeasureTexts();

  CShapeEditDlg& editor_;
  QScrollBar& horizontal_;
  QScrollBar& vertical_;
  QImage image_;
  int scroll_x_ = 0;
  int scroll_y_ = 0;

  int state_ = 0;
  bool pressed_ = false;
  bool press_pending_ = false;
  bool shift_at_press_ = false;
  bool ctrl_at_press_ = false;
  QPoint press_point_;  // area pixels
  QPoint last_point_;   // area pixels
  ShapePoint start_point_;
  ShapeRect band_rect_;
  ShapeObject* resized_ = nullptr;
  ShapePoint anchor_;  // a Block's fixed corner
  ShapePoint moved_;   // the accumulated move in units
  bool first_step_ = false;
  int16_t band_kind_ = 0;

  std::vector<ShapePoint> polygon_;
  int16_t polygon_kind_ = 0;
  bool segment_drawn_ = false;
  ShapePoint segment_end_;
};

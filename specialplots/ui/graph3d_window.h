// The 3D plot window of an analysis: the runs of a stepped, temperature-list or Monte Carlo
// analysis shown as a surface (specialplots/surface_grid.h), one run variable along X, another
// along Z, and along Y the waveform itself or a performance function of it. The surface is
// turned with the keys (X, Y, Z look along an axis, Q W E and A S D turn by 10 degrees, C shows
// the flat contour view) or by dragging a corner of the axis box; in Cursor mode two cursors sit
// on the surface, placed by the mouse and stepped by the arrows, and a table lists their
// values. Texts and shapes are drawn over the surface in window units (Text mode and the drawing
// modes), selected and moved in Select mode and opened by a double click. Everything the window
// stores is edited in its properties sheet and kept with the circuit ("Graph 3D" sections, with an
// AObject section per object). It is rebuilt after every run of its analysis.
#pragma once

#include "plots/ui/analysis_menus.h"

#include <array>
#include <string>

#include <QPoint>

#include "circuitfiles/plot_window_records.h"
#include "plots/ui/cursor_goto_sheet.h"
#include "plots/ui/plot_view.h"
#include "specialplots/surface_grid.h"
#include "specialplots/surface_projection.h"
#include "specialplots/ui/measuring_plot_view.h"

class QRubberBand;
class QTimer;

// A pixel of the projection as a Qt point.
inline QPoint QtPointOf(ScreenPoint p) { return {p.x, p.y}; }

// "&Add 3D Window..." of the analysis menus.
// "&Font..." of the 3D view.
constexpr int kCommand3DFont = 17452;
// The cursor keys: 760 to 763 step the left cursor, 764 to 767 (with Shift) the right one.
constexpr int kCommandRightCursorLeft = 764;
constexpr int kCommandRightCursorDown = 767;
// The flashing cursor's timer: every 750 ms the cursors go for an eighth of a second.
constexpr int kFlashCursorInterval = 750;
constexpr int kFlashCursorGap = 125;
// The accelerator table of the 3D view.
constexpr int k3DViewKeysTable = 513;
// The longest caption of a 3D window ("Graph3D:" and the title).
constexpr size_t kGraph3DCaptionLength = 499;

class CG3DDraw : public CANDraw, public MeasuringPlotView, public CursorGotoTarget {
 public:
  CG3DDraw();
  ~CG3DDraw() override;

  uint32_t& DisplayOptions() override { return displayOptions_; }
  bool HasPlotData() const override { return surface.HasGrid(); }

  // What the window stores (its circuit file keeps this record).
  Graph3DWindowRecord settings;
  // The grid built from the runs, the cursors on it, and the transform of the last paint (the
  // corner drag and the mouse's cursor placing read it).
  SurfaceGrid surface;
  std::array<SurfaceCursor, 2> cursors{};
  SurfaceTransform transform;
  // The same without the rotation: the scale matrix and the fit of the last paint, which the
  // corner drag turns.
  SurfaceTransform scaleTransform;
  // The corner being dragged (-1 none).
  int dragAxis = -1;

  // Builds the grid from the source's runs again (with the title, formats and cursors) and
  // draws the window.
  void RebuildData() override;
  // The data ranges back on all three axes and the rotation 30, 30, 0.
  void ResetView();
  // The caption "Graph3D:<title>".
  void UpdateTitle();
  // The properties sheet: mode 1 edits the window, mode 2 a new one. True when it ended with OK
  // (the circuit then changed). Nothing while a run is in progress or paused.
  bool ShowG3DProperties(int mode);

  // ---- The window as its circuit keeps it.
  void ApplyRecord(const Graph3DWindowRecord& saved);
  void StoreRecord(AnalysisFileData& file) override;

  // ---- Drawing (graph3d_painter.cpp): the title, scales, axis planes, patches and contours in
  // the rectangle `area`, then in Cursor mode the cursor table.
  void OnDraw(DrawContext& dc) override;
  // The plot over the whole view and, in Cursor mode, both cursors; nothing while a corner is
  // dragged.
  void PaintAll(DrawContext& dc);
  void DrawPlot(DrawContext& dc, const QRect& area);
  // The XOR outline of the axis planes that a drag shows; drawn twice it goes.
  void DrawDragOutline(DrawContext& dc);
  // How long the last paint of the plot took, in milliseconds.
  double lastPaintMilliseconds = 0.0;

  // ---- Cursors (graph3d_mouse.cpp).
  // The crosses of one cursor (0 left, 1 right) or of both (-1), drawn exclusive-or.
  void DrawCursor(DrawContext& dc, int which);
  // The table of the cursors' X, Y and Z values, differences and slopes.
  void DrawCursorTable(DrawContext& dc, const QRect& area);
  // A cursor value as the table shows it.
  std::string FormatCursorValue(int axis, double value) const;
  // The text of a table cell: row axis (0 X, 1 Y, 2 Z), column 1 left, 2 right, 3 delta, 4 slope.
  std::string CursorTableText(int axis, int column) const;
  // Moves a cursor by a cursor function in a direction and shows it.
  void StepCursor(int cursor, int direction, int function);
  // Places a cursor (0 left, 1 right) at the surface point under the mouse; false when the point
  // is on no patch.
  bool MouseToCursor(int cursor, const QPoint& point);
  // The cursors as markers on the analysis plot's graph: while the window is the active one, in
  // Cursor mode and the waveform itself is plotted (a performance Y has no points on the graph).
  void PublishCursors();
  // Go To X and Go To Y (Shift+Ctrl+X, Shift+Ctrl+Y): the cursor moves along its grid row.
  bool GotoValuesDigital() const override { return surface.digital; }
  bool GotoCursorValue(int cursor, int axis, double value) override;
  int activeCursor = 0;
  int nextCursorFunction = kCursorNext;
  int cursorDirection = kCursorRight;

  // ---- Printing: the window is one tile of its circuit's page of windows.
  int PrintTileCount() const override { return MeasuringTileCount(); }
  PrintPreviewSetting* PrintTileArrangement(int /*tile*/, int kind) override { return ArrangementOfKind(kind); }
  void PrintTile(QPainter& painter, const QRect& rect, double to_printer, int tile, bool monochrome) override;

  bool PreTranslateKey(QKeyEvent& event) override;
  // Entering or leaving Cursor mode shows or hides the cursors and their table.
  void SetMode(int new_mode) override;

  // ---- Plot objects: a change of them changes the circuit, which keeps them in its file.
  void PlotObjectsChanged() override { MarkCircuitModified(); }
  // The objects stay as they are while the analysis runs.
  bool ObjectsBusy() const override { return SourceBusy(); }
  // Edit > Clear (Del) deletes the selected objects; Undo takes back the last change of the
  // objects, and a second Undo redoes it.
  void EditClear() override;
  void UpdateEditCommand(CommandState& state) override;

 protected:
  // Objects are kept in units of the drawn area: the window's, or a printed tile's.
  QRect WindowUnitsArea() const override { return printing ? drawArea_ : rect(); }
  int PlotObjectSelectSlot() const override { return settings.selectColor; }
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void InstallCommands();
  void OnFlashTimer();
  // A left press in Select mode: the object under it becomes the selected one and a drag moves
  // the selection; a press on nothing takes the selection off.
  void PressOnObjects(const QPoint& point);
  // The selected objects being moved: a band shows where they go until the release.
  bool movingObjects_ = false;
  QPoint pressPoint_;  // where the move of the selected objects began
  QRubberBand* moveBand_ = nullptr;
  uint32_t displayOptions_ = 0;
  QTimer* flashTimer_ = nullptr;
  // The rotation the drag outline was last drawn with, and the first move of a drag still to
  // come (it clears the window).
  std::array<double, 3> outlineRotation_{};
  bool dragFirstMove_ = false;
  bool outlineShown_ = false;
  // The flashing cursor has taken the cursors off for a moment.
  bool flashHidden_ = false;
  // The rectangle of the last paint (the window's or a printed tile's).
  QRect drawArea_;
};

class CG3DFrame : public CANFrame {
 public:
  CG3DFrame();
  CG3DDraw& View() { return view_; }

 private:
  CG3DDraw view_;
};

// The analysis menus' command: a new 3D window over the plot view's runs, built and shown
// maximised, then its properties sheet; cancelling the sheet closes the window. The window, or
// null when it closed.
CG3DFrame* New3DPlotWindow(CG2DDraw& plot);
// A 3D window over the plot view's runs as its circuit keeps it: placed and built at once,
// without the sheet.
CG3DFrame* Open3DPlotWindow(CG2DDraw& plot, const Graph3DWindowRecord& saved);

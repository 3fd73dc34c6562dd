// The bases of the analysis windows and of the 2D plot views: CANFrame and CANDraw (the analysis
// kind, the display options, scale and cursor modes, the label font) and CAPFrame and CAPDraw,
// the 2D plot that shows the graphs of an AnalysisData in horizontal bands, one per plot group,
// with frames, grids, scale numbers, labels and a title line. While a run goes, the view draws
// each stored point as the newest segment of its graph (the data tell it through
// StoredPointListener); a repaint lays the bands out again and draws every stored point, thinned
// to what the pixels can show.
#pragma once

#include <array>
#include <cfenv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFont>
#include <QRect>

#include "core/floating_point_flags.h"
#include "framework/ui/document_window.h"
#include "plots/analysis_data.h"
#include "plots/plot_axis.h"
#include "plots/plot_cursors.h"
#include "plots/plot_normalize.h"
#include "plots/plot_object.h"
#include "plots/ui/cursor_trackers.h"
#include "plots/ui/plot_text_lines.h"

class DrawContext;
class PlotCursorTool;
class PlotMouseTool;
class PlotTools;
class PlotZoomTool;
class QMouseEvent;

// Display options of an analysis kind's option word.
constexpr uint32_t kDisplayDataPoints = 0x01;
constexpr uint32_t kDisplayRuler = 0x02;
constexpr uint32_t kDisplayTokens = 0x04;
constexpr uint32_t kDisplayXGrid = 0x08;
constexpr uint32_t kDisplayYGrid = 0x10;
constexpr uint32_t kDisplayMinorLogGrids = 0x20;
constexpr uint32_t kDisplayBaseline = 0x10000;

// The View commands of the display options: command 18400 + n toggles bit 1 << n, 18406 the
// baseline.
constexpr int kCommandDataPoints = 18400;
constexpr int kCommandRuler = 18401;
constexpr int kCommandTokens = 18402;
constexpr int kCommandXGrid = 18403;
constexpr int kCommandYGrid = 18404;
constexpr int kCommandMinorLogGrids = 18405;
constexpr int kCommandBaseline = 18406;

// The display-option bit a View option command toggles.
constexpr uint32_t OptionBitOfCommand(int id) {
  return id == kCommandBaseline ? kDisplayBaseline : uint32_t{1} << (id - kCommandDataPoints);
}
static_assert(OptionBitOfCommand(kCommandRuler) == kDisplayRuler &&
              OptionBitOfCommand(kCommandMinorLogGrids) == kDisplayMinorLogGrids);

constexpr int kCommandAutoScale = 17167;  // "&Auto Scale\tF6"
constexpr int kCommandPreviousGraph = 768;  // Shift+Tab
constexpr int kCommandNextGraph = 769;      // Tab
constexpr int kCommandAlignCursors = 17188;
constexpr int kCommandNormalizeAtCursor = 17268;  // "&Normalize At Cursor\tCtrl+N"
constexpr int kCommandSameYScales = 17189;
constexpr int kCommandHorizontalCursor = 18047;
constexpr int kCommandPlotZoomIn = 17504;            // "Zoom-In\tCtrl+Num+"
constexpr int kCommandPlotZoomOut = 17505;           // "Zoom-Out\tCtrl+Num-"
constexpr int kCommandRestoreLimitScales = 17632;  // "Restore Limit Scales\tCtrl+Home"
constexpr int kCommandPlotFont = 17452;            // "&Font..."
constexpr int kCommandTagLeftCursor = 17184;       // "Tag &Left Cursor\tCtrl+L"
constexpr int kCommandTagRightCursor = 17185;      // "Tag &Right Cursor\tCtrl+R"
constexpr int kCommandTagHorizontal = 17186;       // "Tag &Horizontal\tShift+Ctrl+H"
constexpr int kCommandTagVertical = 17187;         // "Tag &Vertical\tShift+Ctrl+V"
constexpr int kCommandDeleteAllObjects = 17166;
constexpr int kCommandKeepCursorsOnSameBranch = 17193;
constexpr int kCommandTableRounding = 40010;  // Ctrl+Alt+S

// Colour slots of the plots (the default plot properties).
constexpr int kPlotGridSlot = 8;
constexpr int kPlotBackgroundSlot = 15;
constexpr int kPlotTextSlot = 0;


// Exit Analysis (F3).
constexpr int kCommandExitAnalysis = 17215;

// The base of every analysis window (2D plot, performance, Monte Carlo, 3D): Exit Analysis (F3)
// from any of them closes the analysis plot window of the analysis set up, which ends it.
class CANFrame : public CMDIFrame {
 public:
  CANFrame();
  // F3: the current analysis plot frame closes (after the command returns).
  static void OnExitAnalysis();
};

class CANDraw : public CDraw {
 public:
  CANDraw();
  ~CANDraw() override;

  // The analysis kind the view shows (0 transient, 1 AC, 2 DC).
  int analysisKind = 0;
  // The display option word of the view's analysis kind (the options the View commands toggle).
  virtual uint32_t& DisplayOptions() = 0;
  // A new window that measures a plot takes the plot's display options.
  void CopyDisplayWordFromPlot(CANDraw& plot) { DisplayOptions() = plot.DisplayOptions(); }
  // Erases the whole view at once.
  void EraseNow();
  void MarkModified() override {}

  // The font of the labels and scale numbers.
  QFont labelFont;

  // The graph under a point; -1 none (a view without graphs anchors everything to the window).
  virtual int GraphAtPoint(const QPoint& point) const;

  // ---- Plot objects (plot_objects.cpp): texts and the other graphic objects drawn over the
  // plot, in the units of their graphs or, anchored to no graph, in window units; kept with the
  // circuit. Views with graphs add the tags made from the cursors.
  std::vector<PlotObject> plotObjects;
  // The font (with its colour) that new objects take.
  FontSpec objectFont;
  // The objects changed: the owner keeps them with its document.
  virtual void PlotObjectsChanged() {}
  // A point of a graph's data (graph -1: window units) in pixels, and one axis back. The base
  // knows window units only.
  virtual QPoint DataPointToScreen(int graph, double x, double y) const;
  virtual double PixelToPlotValue(int graph, int pixel, int axis) const;
  // Sets an object's points from two pixels in the units of its graphs; tags snap to curves.
  void SetPlotObjectPoints(PlotObject& object, const QPoint& p1, const QPoint& p2) const;
  virtual void UpdatePlotObjectPoints(PlotObject& /*object*/, const QPoint& /*p1*/, const QPoint& /*p2*/) const {}
  // A new object of the view's analysis kind between two pixels; its index.
  int CreatePlotObject(uint16_t kind_word, int graph, const QPoint& p1, const QPoint& p2);
  // The pixels an object covers, and whether a point hits it.
  QRect PlotObjectScreenRect(const PlotObject& object);
  bool PlotObjectHitTest(const PlotObject& object, const QPoint& point);
  // The topmost object of the view's kind under a point; -1 none.
  int PlotObjectAt(const QPoint& point);
  // Draws the objects of the view's kind on a layer (1 behind the curves, 0 over them), of one
  // plot group or all (-1).
  void DrawPlotObjectsIn(DrawContext& dc, int group, int layer);
  // A click in Text mode: the Analysis Text sheet edits a new text placed at the point.
  int PlacePlotTag(const QPoint& point, int graph);
  // Opens the object under a point for editing (a text in its sheet); false when none is there.
  // A click on nothing takes the selection off.
  bool EditPlotObjectAt(const QPoint& point);
  // Delete All Objects: the objects of the view's analysis kind.
  void OnDeleteAllObjects();
  // Selects one object alone (-1: none); true when the selection changed.
  bool SelectPlotObject(int index);
  // Moves the selected objects of the view's kind by a pixel offset.
  void MoveSelectedPlotObjects(const QPoint& offset);
  // The pixels the selected objects of the view's kind cover (empty when none is selected).
  QRect SelectedPlotObjectsRect();
  // Whether an object of the view's kind is selected, and deletes those; false when none was.
  bool HasSelectedPlotObjects() const;
  bool DeleteSelectedPlotObjects();
  // The Font command on the selected objects: the font dialog on the last selected one's font,
  // which every selected object of the view's kind then takes. False when none is selected (the
  // command then changes the view's own font).
  bool ChangeSelectedTextFont();
  // The Color command on the selected objects: the colour dialog on the last selected one's line
  // colour; every selected object of the view's kind takes the chosen colour for its text, and
  // the shapes and tags for their lines and, where they are filled, their fill. False when none
  // is selected or the dialog was cancelled.
  bool ChangeSelectedObjectsColor();
  // Adding, editing, moving and deleting objects and the colour and font commands keep the
  // objects as they were for Undo, which exchanges them with the shown ones.
  void ClearUndo(bool marks) override;
  void SaveViewForUndo() override;
  void SwapSavedView() override;

  // ---- Editing the objects with the mouse and the Edit menu (plot_object_editing.cpp).
  // Whether the objects may not change now (while a run draws the plot).
  virtual bool ObjectsBusy() const { return false; }
  // Cut, Copy, Paste, Clear and Select All on the selected objects of the view's kind, through
  // the program-wide clipboard of plot objects. Tags belong to their curves and stay behind.
  void EditCut(bool redraw) override;
  void EditCopy() override;
  void EditPaste() override;
  void EditClear() override;
  void EditSelectAll() override;
  void UpdateEditCommand(CommandState& state) override;
  // Bring to Front and Send to Back on the one selected object; false when it did not move.
  bool BringPlotObjectToFront(bool to_front);
  // Selects the objects of the view's kind that lie wholly inside a box; without `add` the others
  // are unselected. True when the selection changed.
  bool MarkGraphicObjectsInRect(const QRect& box, bool add);
  // Flips the selection of one object, keeping the others'.
  void TogglePlotObjectSelection(int index);
  // The handles of a selected object: a polygon's points, the two ends of a shape or a tag
  // (none for a text), in pixels.
  std::vector<QPoint> PlotObjectHandles(const PlotObject& object) const;
  // The handle of a selected object under a point; false when there is none.
  bool PlotObjectHandleAt(const QPoint& point, int& object, int& handle) const;
  // Puts a handle of an object at a pixel: a polygon point moves, a shape's end moves, a tag's
  // end snaps to the nearest curve point.
  void MovePlotObjectHandle(int object, int handle, const QPoint& to);
  // A double click in Select mode: the object under the point becomes the only one selected
  // and opens (a text in the Analysis Text sheet, the other kinds in their properties dialog).
  // False when no object is there.
  bool EditPickedObject(const QPoint& point);
  // A left double click in Select mode (or with Shift and Ctrl held) opens the object under the
  // mouse (EditPickedObject); false when it opened none.
  bool PickObjectAtMouse(const QMouseEvent& event);

  // ---- The mouse modes as tools (plot_tools.h): the drawing modes' tools (Line, Ellipse,
  // Rectangle, Diamond, Arc, Pie, Polygon), Select and Text, made with the first use.
  PlotTools& Tools();
  // The drawing tool of the current mode; null in the other modes.
  PlotMouseTool* DrawingTool();
  // Leaving the polygon mode ends the polygon being drawn.
  void SetMode(int new_mode) override;
  // The status bar's prompt while the mouse is over the view: how to go on with a polygon being
  // drawn, else, over plotted graphs (or a Monte Carlo histogram), that a double click offers
  // more; 0 none.
  int ViewPromptId();
  // A polygon point from a pixel, in the units of the object's graph: a coordinate beyond the
  // plot's side keeps only that side (1 left or bottom, 2 right or top). And back to pixels: a
  // side gives the pixel 100 beyond that edge of the plot, whatever the zoom.
  CPointPoly PolygonPointFromScreen(const PlotObject& object, const QPoint& pixel) const;
  QPoint PolygonPointToScreen(const PlotObject& object, const CPointPoly& point) const;

 protected:
  // What the views with graphs tell the object drawing: the plot rectangle of a graph (none for
  // -1 or a view without graphs), the area window units span, whether an object of a plot group
  // (-1 all) can be drawn now, the colour slot it stands on, and the slot of selected objects.
  virtual std::optional<QRect> GraphPlotRect(int /*graph*/) const { return std::nullopt; }
  virtual QRect WindowUnitsArea() const { return rect(); }
  virtual bool PlotObjectDrawable(const PlotObject& object, int group) const;
  virtual int PlotObjectBackground(const PlotObject& /*object*/) const { return backgroundSlot; }
  virtual int PlotObjectSelectSlot() const;
  // The tags made from the cursors: drawn, or only their bounds measured (views without graphs
  // have none).
  virtual void DrawPlotTag(DrawContext& dc, const PlotObject& object, QRect* bounds);
  void DrawPlotObject(DrawContext& dc, PlotObject& object);
  // The handles of a selected object, in the selection colour.
  void DrawPlotObjectHandles(DrawContext& dc, const PlotObject& object);
  QFont PlotObjectFont(const PlotObject& object) const;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // The edit keys (Delete, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+A...) of the loaded tables.
  bool PreTranslateKey(QKeyEvent& event) override;
  // Whether graphs are plotted in the view (views with graphs tell; the others have data or not).
  virtual bool GraphsPlotted() const { return HasPlotData(); }
  // The mouse coming onto the view, moving or releasing a button over it, and a key let go show
  // the view's prompt.
  bool event(QEvent* event) override;

 private:
  std::unique_ptr<PlotTools> tools_;
  void ToggleDisplayOption(uint32_t bit);
  // The objects as they were before the last action Undo takes back.
  std::vector<PlotObject> undoObjects_;
  // Where the next Paste puts the top-left corner of the clipboard's block (-1: not yet chosen).
  QPoint pastePosition_{-1, -1};
};

// A plot's own colours and text fonts, as the plot windows' colour pages edit them.
struct PlotColorValues {
  FontSpec textFont;
  int gridSlot = 0;
  int graphBackgroundSlot = 0;
  int windowBackgroundSlot = 0;
  int selectSlot = 0;
  int selectBoxSlot = 0;
  FontSpec objectFont;
  int selectPrimarySlot = 0;
  int selectSecondarySlot = 0;
};

class CAPFrame : public CANFrame {
 public:
  CAPFrame() = default;
};

// What the layout gives each plotted graph.
struct GraphLayout {
  QRect plot;  // where the waveform is drawn
  QRect band;  // the whole band of the graph's group, labels included
  AxisMapping x;
  AxisMapping y;
  int digitalLow = 0;
  int digitalHigh = 0;
  QPoint xLabel;
  QPoint yLabel;
  int xTextWidth = 0;
  int yTextWidth = 0;
  int scaleColumnWidth = 0;
  // The point drawing of a run.
  int currentX = 0, currentY = 0;
  int previousX = 0, previousY = 0;
  // A bus's values at the newest and the previous point (its sections show them as text).
  double currentValue = 0.0, previousValue = 0.0;
  QPoint lastToken;
};

class CAPDraw : public CANDraw, public StoredPointListener {
 public:
  CAPDraw();
  ~CAPDraw() override;

  // The data the view shows (owned by the derived view or the caller).
  AnalysisData* data = nullptr;
  // The title text of the view (the title line shows GetGraphLabel of it).
  std::string title;

  // Where the graphs are laid out: the view's area, or while it prints, its tile of the page
  // (in the picture's pixels).
  QRect GetDrawRect() const { return drawRectOverride.isNull() ? rect() : drawRectOverride; }
  QRect drawRectOverride;

  // ---- Layout and full repaint.
  // Lays out every plotted graph for the current size and font; false when nothing is plotted.
  bool LayoutGraphs(DrawContext& dc);
  // The view erased, laid out and its axes drawn, ready for a run to draw point by point.
  int RedrawAll();
  // Repaints every group (-1) or the group of one graph from the stored points, into the view's
  // picture or another context (a printer's page or a tile).
  void PaintGraphs(DrawContext& dc, int graph, bool into_image);
  // Paints all graphs: the whole view on the screen, a printed page or a tile.
  void RepaintGraphs(DrawContext& dc, bool into_image);
  void OnDraw(DrawContext& dc) override;
  // The grids and scales; `erased_slot` is the colour slot the whole area was just filled with
  // (-1 when it was not), where the plots' background need not be filled again.
  void DrawAxes(DrawContext& dc, int group, int erased_slot);
  void DrawGrids(DrawContext& dc, int group, int erased_slot);
  void DrawScales(DrawContext& dc, int group);
  void DrawGraphLabels(DrawContext& dc, bool values, int group);
  virtual void DrawTitleLine(DrawContext& dc, bool range);
  // Where the title line is drawn: above the first plot of group 1 (empty when there is none).
  QRect TitleLineRect() const;
  // The title of the view, with the temperature and step legends when asked for.
  virtual std::string GetGraphLabel(bool with_legend, bool range) const;
  // Draws every stored point of every plotted graph of a group (-1: all), or of one graph only;
  // into the view's image, the thin lines' pixels are written directly.
  void DrawAllPoints(DrawContext& dc, int group, int only_graph, bool into_image);

  // ---- The current graph: the one the scale commands (Auto Scale...) act on, with its group;
  // its Y label is drawn in italics.
  int CurrentGraph() const;
  // Makes a plotted graph current (nothing for an index out of range).
  void SetCurrentGraph(int graph);
  // The next (or previous) plotted graph becomes current, wrapping around.
  void StepCurrentGraph(bool next);

  // ---- Cursor mode (plot_cursor_mode.cpp): two cursors on the stored data, moved by the mouse
  // (left button the left cursor, right button the right one), the arrow keys (Shift: the right
  // cursor) and the cursor functions; their values are read out beside the labels.
  // Enters Cursor (F8) or Scale (F7) mode; entering Cursor mode places the cursors when they
  // have no place yet. Nothing while a run goes or before the first point.
  void SetPlotMode(int new_mode);
  // The Scale and Cursor commands' state: enabled with stored points and no run going, checked
  // on the view's mode.
  void OnUpdatePlotMode(CommandState& state);
  // A cursor function command (Next, Peak, Valley...): Cursor mode is entered when it is not on,
  // and the active cursor takes the function in the last direction.
  void OnCursorFunction(int function);
  // Align Cursors: toggles the option; turned on with more than one group, every group's
  // cursors go where the current graph's are.
  void OnAlignCursors();
  // An arrow key in Cursor mode: the direction is kept for the cursor functions and the cursor
  // steps that way.
  void OnCursorKey(int direction, int cursor);
  // Moves a cursor of a graph (and of its group) to a point, or to X when given, and shows it.
  void MoveCursorTo(int graph, int cursor, int32_t point, std::optional<double> x);
  // The cursor takes the next-cursor function in a direction (the arrow keys).
  void StepCursor(int direction, int cursor);
  // The cursor of the current graph moves by a cursor function; it stays when the function
  // finds no point.
  void ApplyCursorFunction(int cursor, int direction, int function);
  // The cursors of the graphs leading a group (-1 all), drawn or taken off (exclusive or).
  void DrawCursors(DrawContext& dc, int group);
  // The pixel of a graph's cursor: its X on the graph's axis, the current graph's Y.
  QPoint CursorPixel(int graph, int cursor) const;
  // The plotted graph under a point (the current graph first); -1 none.
  int GraphAtPoint(const QPoint& point) const override;
  // A mouse press or drag in Cursor mode moves a cursor of the current graph to the mouse's X.
  bool MouseToCursor(Qt::MouseButtons buttons, const QPoint& point);
  // Moves a cursor of a graph to where its curve reaches a value on an axis (0 X, 1 Y),
  // searching run `run` from point offset `start`; false when the curve never reaches it.
  bool MoveCursorToValue(int graph, double value, int cursor, int axis, int32_t start, int run);
  // The plotted graph whose Y label text is under a point; -1 none.
  int GraphAtLabel(const QPoint& point) const;
  // A press on a plotted graph, or on its label, other than the current one makes it current.
  void HitTestPlot(const QPoint& point);
  // The read-out text of a graph's cursor column (0 left, 1 right, 2 delta, 3 slope) on an axis.
  std::string CursorValueText(int graph, int axis, int column) const;
  // The width of a read-out column.
  int CursorColumnWidth(int graph) const;
  int activeCursor = 0;
  int nextCursorFunction = kCursorNext;
  int cursorDirection = kCursorRight;
  // Placing a cursor places it in every plotted graph, not only in its group's.
  static bool alignCursors;
  // Keep Cursors on Same Branch: a step up or down (to another run) takes the other cursor to
  // that run first, so both stay on one branch of a curve with several runs.
  static bool keepCursorsOnBranch;
  // The command: toggles the option; turned on in Cursor mode, every graph's right cursor moves
  // into the left cursor's run, at its own offset in its run.
  void OnKeepCursorsOnBranch();
  // Normalize At Cursor (Ctrl+N): the current graph divided by (decibels: less) its value at the
  // active cursor, or back as it was; per graph until the next run.
  void OnNormalizeAtCursor();
  // After the Same Y Scales option changed: the groups' Y ranges united (when on) and the scale
  // labels chosen again, then the view redrawn.
  void RedrawPlotAfterScale();
  std::vector<GraphNormalization> normalizations;

  // ---- Zoom and pan (plot_zoom_mode.cpp): Zoom-In and Zoom-Out (Ctrl+Num+, Ctrl+Num-, Ctrl+
  // wheel), a box dragged in Scale mode, Ctrl+arrows and right-button drags pan, Restore Limit
  // Scales (Ctrl+Home); Undo exchanges the shown scales with those before the last change.
  void SaveScales();
  void UndoZoom();
  // The Scope menu's commands: the current graph's group zoomed in or out about its middle, or
  // panned by the key's direction (Ctrl+arrows); every graph back at its limit scales.
  void OnZoomIn();
  void OnZoomOut();
  void OnPanKey(int command);
  void OnRestoreLimitScales();
  void SwapSavedScales() override { UndoZoom(); }
  // The objects stay as they are while a run draws the plot, and in a view with no plot.
  bool ObjectsBusy() const override { return running || data == nullptr || data->PlottedGraphCount() == 0; }
  // Zooms the group of a graph to the box between the two points.
  void ZoomToBox(const QPoint& press, const QPoint& release, int graph);
  // Moves the group of the graph under `current` by the drag from `previous`; false when no
  // graph is there.
  bool PanByDrag(const QPoint& current, const QPoint& previous);

  // ---- Cursor tags (cursor_trackers.cpp): small framed labels that follow the cursors, each
  // saving the pixels under it so that it goes again without a repaint. The Cursor option shows
  // "X,Y" at the cursor point, the Intercept option X at the plot's bottom edge and Y at its left.
  std::array<CTracker, 6> trackers;
  bool trackerCursor = true;
  bool trackerIntercept = false;
  bool trackerMouse = false;
  // The horizontal cursor lines, per analysis kind.
  std::array<bool, 3> horizontalCursor{};
  // Toggles the shown tags of both cursors (takes them off, or draws them again).
  void DrawCursorTrackers(DrawContext& dc);
  // Forgets the saved pixels of every tag (after a repaint or a resize): the next toggle draws.
  void DeleteTrackerBitmaps();
  // Binds the six tags to the view, each with its cursor and kind (at the view's creation).
  void SetupToolTipAndTrackers();
  // The Cursor (16500) and Intercept (16501) commands.
  void ToggleTracker(int command);
  // The text of a cursor's value on an axis of the current graph, as the tags show it.
  std::string CursorTagText(int cursor, int axis) const;
  // The tool tip at the mouse with the Mouse option: "X,Y" of the point under it (a digital
  // graph's state at that X); empty over no graph.
  std::string CursorTipText(const QPoint& point) const;

  // ---- Plot objects: the tags made from the cursors (plot_objects.cpp).
  // The stored curve point nearest a pixel among the graphs of a graph's group: its data values
  // and graph; the given graph and unchanged values when none is within reach.
  int FindNearestCurvePoint(double& x, double& y, const QPoint& pixel, int graph) const;
  QPoint DataPointToScreen(int graph, double x, double y) const override;
  double PixelToPlotValue(int graph, int pixel, int axis) const override;
  void UpdatePlotObjectPoints(PlotObject& object, const QPoint& p1, const QPoint& p2) const override;
  // Tag Left/Right Cursor (a point tag at the cursor) and Tag Horizontal/Vertical (a dimension
  // tag between the cursors).
  void TagCursorPoint(int cursor);
  void TagCursorSpan(int command);

  // ---- Point by point. A stored point is noted, not drawn: opening a painter and asking for a
  // repaint at every point would cost the run more than its arithmetic. The noted segments are
  // drawn in one go by DrawNewPoints, which the run's key polls call a few tens of times a
  // second, and at the end of each run, segment by segment as they would have been drawn one at
  // a time.
  void PointStored(int graph, bool force) override;
  void RunEnded() override {
    if (!drawAtEventPasses) DrawNewPoints();
  }
  // Draws the segments noted since the last call and asks for the repaint of what they cover
  // (nothing while the run's picture is held).
  void DrawNewPoints();
  // Before each run: every graph starts a new line.
  void BeginRunDrawing();
  // What a run draws reaches the screen only with a pass of the window's events. With this set
  // (a run from the plot window, whose key polls hold such passes), the noted points are drawn
  // only by those passes (ShowNewPoints): a run's end and the next run's beginning leave them
  // noted (each keeps its run, for its colour), and the end of the analysis draws what is left
  // with FinishRunPicture, or passes it by when the whole plot is drawn afresh. A stepped or
  // Monte Carlo series of short runs thus draws its points once, not at each run's end and
  // again at the analysis's end.
  bool drawAtEventPasses = false;
  // A run's layout (LayoutGraphs); points noted for a layout that this one changes are drawn
  // before it changes.
  bool LayoutGraphsForRun(DrawContext& dc);
  // The title line of a run's beginning, after LayoutGraphsForRun on the same context: drawn and
  // shown now, or with drawAtEventPasses by the next pass (a series of short runs would draw
  // the text of each run's title line for nobody to see).
  void DrawRunTitleLine(DrawContext& dc);
  // At the end of an analysis, the picture the run drew made final without drawing it afresh:
  // the points still noted drawn, the labels' values and the title line drawn again. Where a
  // band holds several lines, the runs drew them in turn, pass by pass, and a picture drawn
  // afresh draws one after the other: each line after the band's first is drawn again whole,
  // over the others as it would be. Only where the picture drawn afresh would then be the same:
  // the layout is the one the points were drawn for (`live`, before the end's rescaling), the
  // picture was shown and nothing stopped its drawing, the lines are analog ones drawn as plain
  // segments, and nothing is drawn over them (plot objects, cursors). False when it left the
  // picture alone: the caller draws it afresh.
  bool FinishRunPicture(const std::vector<GraphLayout>& live);

  // ---- The run's picture held until it can be seen. What is drawn into the view's image
  // reaches the screen only when the window's events run (a run handles them a few tens of
  // times a second), and the end of an analysis draws the whole plot afresh. So the beginning
  // of an analysis need not draw its empty axes, nor each run its title line and segments, for
  // nobody to see them: HoldRunDrawing lays the graphs out and draws nothing, only each graph's
  // newest point is noted (where its line goes on from), and the image is drawn afresh with
  // every point stored so far when it is
  // first to be seen (ShowNewPoints, a paint of the view), point by point from then on. An
  // analysis over before the window's events first run draws its plot once, at its end.
  void HoldRunDrawing();
  bool RunDrawingHeld() const { return runDrawingHeld_; }
  // What the run drew is to be seen now: a held picture is drawn afresh, else the noted
  // segments are drawn.
  void ShowNewPoints();
  // The held picture will never be shown (the view is erased): the noted points are passed by.
  void DropHeldRunDrawing();

  // ---- The plot's colours and text font (the Properties sheet's Colors page).
  int gridSlot = kPlotGridSlot;
  int graphBackgroundSlot = kPlotBackgroundSlot;
  int selectSlot = 12;
  int selectBoxSlot = 12;
  std::array<int, 2> selectRunSlots{9, 10};
  // The view's font: its colour slot colours the plot's texts; the labels take the font itself
  // once the Font command changed it.
  FontSpec textFont;
  PlotColorValues PlotColors() const;
  void SetPlotColors(const PlotColorValues& colors);
  // The colours and text font of new analysis plots (the default elements of the preferences).
  void TakeNewPlotColors();
  // The Font command: the font of the selected objects, or when none is selected the view's own
  // font, which the labels and scales then take.
  void OnFont();
  // The view's own settings changed: the owner keeps them with its document.
  virtual void ViewSettingsChanged() {}
  // The Colors page changed the view's colours from those given: the owner keeps the changed
  // ones with its document.
  virtual void PlotColorsChanged(const PlotColorValues& /*before*/) {}

  const std::vector<GraphLayout>& Layouts() const { return layouts_; }
  // The pixel of a graph's value on an axis (0 X, 1 Y), as the layout maps it.
  int PlotValueToPixel(int graph, int axis, double value) const;
  // The same where a point of the graph is drawn: on the Y axis of a digital graph the state
  // code of the value instead of a pixel.
  int ValueToPixel(int graph, int axis, double value) const;
  // The plot background slot.
  int GetPlotBackgroundSlot() const { return graphBackgroundSlot; }
  int lineHeight = 0;
  int maxCharWidth = 0;
  int leftLabelWidth = 0;
  // While a run draws its points, the labels' value columns show the newest values.
  bool running = false;
  // Set when no repaint may draw the graphs (they are being rebuilt).
  bool painting = false;
  // Set by a run error: nothing more of the run is drawn.
  bool plottingStopped = false;

 protected:
  // The graph's segment from its previous point to its current one (index: the run's point
  // index when the current point was stored), with the pen and the clip the caller set.
  void DrawNewSegment(DrawContext& dc, int graph, bool force, int32_t index);
  // One segment of a graph from (x0, y0) to (x1, y1) (for a digital graph y0 and y1 are state
  // codes, and a bus's section holds `previous_value`).
  void DrawGraphPart(DrawContext& dc, int graph, int x0, int y0, int x1, int y1, bool draw, bool point,
                     double previous_value = 0.0);
  // A section of a bus from x0 to x1 with its value written in it; returns the y of its middle.
  int DrawBusSection(DrawContext& dc, int graph, double value, int x0, int x1, bool draw);
  void DrawDataPointSquare(DrawContext& dc, int graph, int x, int y);
  void DrawToken(DrawContext& dc, int kind, int graph, QPoint point);
  // The pen of a graph's run; a later run's colour depends on the number of runs (the store's
  // when `run_count` is below 1).
  QPen CreateWaveformPen(int graph, int run, int run_count = 0) const;
  void DrawScaleNumbers(DrawContext& dc, int graph);
  // The colour slot of a graph's label text: its text colour, changed when it is the window
  // background's. And the colour of its scale numbers on an axis (0 X, 1 Y): the view's text
  // colour, except on Y without Same Y Scales, where each graph's scale has its label's colour.
  int SelectLabelTextColor(int graph) const;
  int SelectScaleColor(int graph, int axis) const;
  int LinearScaleNumbers(DrawContext& dc, int graph, int axis, bool draw);
  int LogScaleNumbers(DrawContext& dc, int graph, int axis, bool draw);
  void DrawScaleNumber(DrawContext& dc, int graph, int axis, int x, int y, const std::string& text);
  void DrawAxisLabel(DrawContext& dc, int graph, int axis, bool values);
  int MeasureLeftLabels(DrawContext& dc);
  int ValueColumnWidth(DrawContext& dc, int graph, int axis);
  int DigitalRowCount(int graph) const;
  void DrawGridLine(DrawContext& dc, const QRect& plot, bool horizontal, int position);

  // Tab and Shift+Tab step the current graph instead of moving the focus.
  bool event(QEvent* event) override;
  bool GraphsPlotted() const override;
  // A held run picture is drawn afresh before it is painted (unless the view's whole picture
  // waits to be drawn anyway).
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void InstallCursorCommands();
  void InstallZoomCommands();
  void ZoomCurrentGroup(bool in);
  void InstallPlotObjectCommands();
  std::optional<QRect> GraphPlotRect(int graph) const override;
  bool PlotObjectDrawable(const PlotObject& object, int group) const override;
  int PlotObjectBackground(const PlotObject& object) const override;
  void DrawPlotTag(DrawContext& dc, const PlotObject& object, QRect* bounds) override;
  void DrawPointTag(DrawContext& dc, const PlotObject& object, QRect* bounds);
  void DrawDeltaTag(DrawContext& dc, const PlotObject& object, QRect* bounds);
  void wheelEvent(QWheelEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The tool of the mode for a mouse event (plot_view_input.cpp); null when none takes it.
  PlotMouseTool* ModeTool(const QMouseEvent& event);
  // The shown scales before the last zoom (minimum X, Y, maximum X, Y per graph).
  std::vector<std::array<double, 4>> savedScales_;
  // The Cursor and Scale modes' tools, and the tool that took the last press.
  std::unique_ptr<PlotCursorTool> cursorTool_;
  std::unique_ptr<PlotZoomTool> zoomTool_;
  PlotMouseTool* pressedTool_ = nullptr;
  void DrawGraphCursors(DrawContext& dc, int graph);
  void DrawCursorTitles(DrawContext& dc, int graph);
  void DrawCursorValues(DrawContext& dc, int graph, int axis);
  // The cursors are drawn in the image now (they go by drawing them again).
  bool cursorsShown_ = false;

  std::vector<GraphLayout> layouts_;
  int groupCount_ = 0;
  int currentGraph_ = 0;

  // A stored point not drawn yet: its graph, whether it ends a run, its run and the run's point
  // index when it was stored, and its X and Y values.
  struct NotedPoint {
    int graph = 0;
    bool force = false;
    int32_t run = 0;
    int32_t pointIndex = 0;
    double x = 0.0;
    double value = 0.0;
  };
  // The pixel of a noted point as the layout maps it (for a digital graph, its state code).
  QPoint NotedPixel(const NotedPoint& point) const;
  std::vector<NotedPoint> notedPoints_;
  // A shown picture draws its noted points already past this many, so that they stay in the
  // processor's cache (a quarter megabyte) between their noting and their drawing.
  static constexpr size_t kNotedPointsDrawn = 1 << 13;
  // A full repaint draws every stored point: the noted ones only move the lines' ends on.
  void PassNotedPoints();
  bool runDrawingHeld_ = false;
  // The font the last layout left the labels and title line in.
  QFont layoutFont_;
  // A run's title line waits for the next pass of events.
  bool titleLineDue_ = false;
  // The labels' values (X and Y of each graph) when the picture was held, which the held
  // picture shows when it is drawn.
  std::vector<std::array<double, 2>> heldLabelValues_;
  bool heldLabelsAnyPoint_ = false;
  bool drawingHeldPicture_ = false;
  // The one-line texts (scale numbers, labels, title line), laid out once for their font.
  PlotTextLines textLines_;
};

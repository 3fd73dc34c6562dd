// Cursor mode of the 2D plot view: the two cursors drawn over the graphs (exclusive or, so that
// drawing them again takes them off), moved by the mouse, the arrow keys and the cursor
// functions, with their values read out in columns beside each graph's label.
#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include "core/format_code.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "plots/digital_value_text.h"
#include "plots/plot_cursors.h"
#include "plots/plot_scaling.h"
#include "plots/ui/cursor_goto_sheet.h"
#include "plots/ui/plot_tools.h"
#include "plots/ui/plot_view.h"

namespace {

// Graphs without this flag take no part in cursor work: they are neither drawn, hit by the mouse
// nor counted in a group.
bool IsCursorGraph(const PlotGraph& graph) { return (graph.flags & kGraphPlot) != 0; }

// Indexed by the column number that CursorValueText also uses, so the two must keep the same
// order.
constexpr const char* kCursorTitles[] = {"Left", "Right", "Delta", "Slope"};
constexpr int kCursorColorSlot = 15;  // drawn exclusive-or in the background's colour

// The cursors' primitives, drawn exclusive-or by the caller's painter: a line one pixel wide in
// the cursor colour (dotted for the left cursor, dashed for the right), and the square around a
// cursor's point, one pixel beyond its rectangle on every side.
void DrawCursorLine(QPainter& p, int x1, int y1, int x2, int y2, Qt::PenStyle style) {
  QPen pen(ColorSlotColor(kCursorColorSlot));
  pen.setWidth(1);
  pen.setStyle(style);
  p.setPen(pen);
  p.drawLine(x1, y1, x2, y2);
}

void DrawCursorSquare(QPainter& p, const QRect& square) {
  QPen pen(ColorSlotColor(kCursorColorSlot));
  pen.setWidth(1);
  p.setPen(pen);
  p.drawRect(square.adjusted(-1, -1, 1, 1));
}

// Whether the view's data has a stored point for the cursors to stand on.
bool HasCursorPoints(AnalysisData* data) {
  // The order of the tests matters: front() is only reached with data present and a store that
  // isn't empty. A negative newestIndex in the store's first graph means no point yet.
  return data != nullptr && data->PlottedGraphCount() > 0 && !data->Store().Graphs().empty() &&
         data->Store().Graphs().front().newestIndex >= 0;
}

// The number of plot groups that hold a plotted graph.
size_t CursorGroupCount(const AnalysisData& data) {
  // Counts distinct group numbers: plotted graphs in groups 1, 1 and 3 give 2. Aligning cursors
  // only makes sense from two groups up.
  std::vector<int> groups;
  for (const PlotGraph& g : data.Graphs()) {
    if (IsCursorGraph(g) && std::find(groups.begin(), groups.end(), g.plotGroup) == groups.end()) groups.push_back(g.plotGroup);
  }
  return groups.size();
}

}  // namespace

// Both settings are static, so all plot views share them and a change made in one holds for the
// others.
bool CAPDraw::alignCursors = false;
bool CAPDraw::keepCursorsOnBranch = false;

void CAPDraw::InstallCursorCommands() {
  // Evaluated at each update rather than once here, so the commands follow data as it comes, grows
  // or goes away.
  const auto has_points = [this] { return HasCursorPoints(data); };
  for (const int id : {kModeScale, kModeCursor}) {
    MapCommand(id, [this](int command) { SetPlotMode(command); });
    MapUpdate(id, [this](CommandState& state) { OnUpdatePlotMode(state); });
  }
  // The command id is itself the cursor function, as the check against nextCursorFunction shows,
  // so the ids from kCursorNext to kCursorGlobalLow have to stay contiguous.
  MapCommandRange(kCursorNext, kCursorGlobalLow, [this](int function) { OnCursorFunction(function); });
  MapUpdateRange(kCursorNext, kCursorGlobalLow, [this, has_points](CommandState& state) {
    state.Enable(has_points() && !running);
    state.SetCheck(state.id == nextCursorFunction ? 1 : 0);
  });
  for (const int id : {kCommandGotoX, kCommandGotoY, kCommandGotoPerformance}) {
    MapCommand(id, [this](int command) { CursorGoTo(*this, command); });
    MapUpdate(id, [this, has_points](CommandState& state) { state.Enable(has_points() && !running); });
  }
  // Uses data without a null test, so it may only be called after has_points() has returned true,
  // as the && below ensures.
  const auto group_count = [this] { return CursorGroupCount(*data); };
  MapCommand(kCommandAlignCursors, [this](int) { OnAlignCursors(); });
  MapUpdate(kCommandAlignCursors, [this, has_points, group_count](CommandState& state) {
    state.Enable(has_points() && mode == kModeCursor && group_count() > 1);
    state.SetCheck(alignCursors ? 1 : 0);
  });
  MapCommand(kCommandKeepCursorsOnSameBranch, [this](int) { OnKeepCursorsOnBranch(); });
  MapUpdate(kCommandKeepCursorsOnSameBranch, [this, has_points](CommandState& state) {
    state.Enable(has_points() && !running && mode == kModeCursor);
    state.SetCheck(keepCursorsOnBranch ? 1 : 0);
  });
  // Same Y Scales: the graphs of a group share one Y range and one scale.
  MapCommand(kCommandSameYScales, [this](int) {
    data->sameYScales = !data->sameYScales;
    RedrawPlotAfterScale();
  });
  MapUpdate(kCommandSameYScales, [this](CommandState& state) {
    state.Enable(data != nullptr);
    state.SetCheck(data != nullptr && data->sameYScales ? 1 : 0);
  });
  // Horizontal Cursor: each cursor also draws a line across the plot at its Y.
  MapCommand(kCommandHorizontalCursor, [this](int) {
    // The setting is kept per analysis kind. A kind below 0 uses entry 0 and one above 2 uses
    // entry 2; the drawing code clamps the same way and must keep doing so.
    const size_t k = static_cast<size_t>(std::clamp(analysisKind, 0, 2));
    horizontalCursor[k] = !horizontalCursor[k];
    DeleteTrackerBitmaps();
    // A full repaint is needed because drawing over the cursors with the new setting would not
    // take off the lines drawn with the old one.
    InvalidateAll();
  });
  MapUpdate(kCommandHorizontalCursor, [this, has_points](CommandState& state) {
    state.Enable(has_points() && !running);
    state.SetCheck(horizontalCursor[static_cast<size_t>(std::clamp(analysisKind, 0, 2))] ? 1 : 0);
  });
  MapCommand(kCommandNormalizeAtCursor, [this](int) { OnNormalizeAtCursor(); });
  MapUpdate(kCommandNormalizeAtCursor, [this, has_points](CommandState& state) {
    const int current = CurrentGraph();
    const bool analog = current >= 0 && !data->Graphs()[static_cast<size_t>(current)].digital;
    const bool normalised = analog && static_cast<size_t>(current) < normalizations.size() &&
                            normalizations[static_cast<size_t>(current)].value != 0.0;
    // A graph that is already normalised keeps the command enabled outside Cursor mode; a new
    // normalisation needs the mode, since it is made at a cursor.
    state.Enable(has_points() && analog && !running && (mode == kModeCursor || normalised));
    state.SetCheck(normalised ? 1 : 0);
  });
}

void CAPDraw::OnUpdatePlotMode(CommandState& state) {
  state.Enable(HasCursorPoints(data) && !running);
  state.SetCheck(mode == state.id ? 1 : 0);
}

void CAPDraw::OnCursorFunction(int function) {
  if (mode != kModeCursor) SetPlotMode(kModeCursor);
  // SetPlotMode may have refused, for example while running or without points, so the mode is
  // tested a second time.
  if (mode != kModeCursor) return;
  // Remembered so that the arrow keys, which also go through StepCursor, repeat this function.
  nextCursorFunction = function;
  StepCursor(cursorDirection, activeCursor);
}

void CAPDraw::OnAlignCursors() {
  alignCursors = !alignCursors;
  // Turned on: the cursors of every group go where the current graph's are.
  const int current = CurrentGraph();
  // The setting was flipped above, so true means just switched on. A negative run marks a cursor
  // that hasn't been placed and has no position to pass on.
  if (alignCursors && CursorGroupCount(*data) > 1 && current >= 0 &&
      data->Graphs()[static_cast<size_t>(current)].cursors[0].run >= 0) {
    for (int k = 0; k < 2; ++k) {
      PlaceCursor(*data, current, k, CursorSampleIndex(*data, current, k),
                  data->Graphs()[static_cast<size_t>(current)].cursors[static_cast<size_t>(k)].x, true);
    }
  }
  InvalidateAll();
}

void CAPDraw::OnCursorKey(int direction, int cursor) {
  // Kept for OnCursorFunction, which moves the active cursor in the direction of the last key.
  cursorDirection = direction;
  StepCursor(direction, cursor);
}

void CAPDraw::SetPlotMode(int new_mode) {
  if (data == nullptr || running || new_mode == mode) return;
  if (new_mode == kModeCursor) {
    if (data->PlottedGraphCount() == 0 || data->Store().Graphs().empty() || data->Store().Graphs().front().newestIndex < 0) {
      return;
    }
    // Cursors placed during an earlier visit to Cursor mode stay where they were; only when no
    // plotted graph has any are all of them placed.
    const bool placed = std::any_of(data->Graphs().begin(), data->Graphs().end(),
                                    [](const PlotGraph& g) { return IsCursorGraph(g) && g.cursors[0].run >= 0; });
    if (!placed) PlaceAllCursors(*data, alignCursors);
  }
  SetMode(new_mode);
  // The labels take a line each in Cursor mode: the whole view is laid out again.
  InvalidateAll();
}

// Takes X from the given graph but Y from the current graph, so every group's horizontal line
// follows the current curve. A digital trace has no Y scale to map, so the middle of its band is
// used: levels at pixels 40 and 60 give 50. There must be a current graph and a layout for both.
QPoint CAPDraw::CursorPixel(int graph, int cursor) const {
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  const int current = CurrentGraph();
  const PlotGraph& c = data->Graphs()[static_cast<size_t>(current)];
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  const GraphLayout& current_layout = layouts_[static_cast<size_t>(current)];
  const int x = MapValueToPixel(layout.x, g.cursors[static_cast<size_t>(cursor)].x);
  int y = 0;
  if (c.digital) {
    y = (current_layout.digitalHigh + current_layout.digitalLow) / 2;
  } else {
    y = MapValueToPixel(current_layout.y, c.cursors[static_cast<size_t>(cursor)].y);
  }
  return {x, y};
}

// Draws the cursors of one plot group, given its first graph. Since everything is combined by
// exclusive or, a second call erases the first only if positions, options and layout are the same
// in both.
void CAPDraw::DrawGraphCursors(DrawContext& dc, int graph) {
  const int current = CurrentGraph();
  if (current < 0) return;
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  // Each group gets lines, but only the current graph's group also gets the squares and the tags.
  const bool in_current_group = g.plotGroup == data->Graphs()[static_cast<size_t>(current)].plotGroup;
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  // One pixel inside the frame, the area that the squares are cut to.
  const QRect current_plot = layouts_[static_cast<size_t>(current)].plot.adjusted(1, 1, -1, -1);
  // The tags show the pixels they covered again before the lines change.
  if (in_current_group) DrawCursorTrackers(dc);
  QPainter& p = dc.Painter();
  p.save();
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.setBrush(Qt::NoBrush);
  for (int k = 0; k < 2; ++k) {
    const QPoint at = CursorPixel(graph, k);
    const Qt::PenStyle style = k == 0 ? Qt::DotLine : Qt::DashLine;
    // A cursor outside the visible X range gets no vertical line instead of one pinned to the
    // edge.
    if (at.x() >= layout.plot.left() && at.x() <= layout.plot.right()) {
      DrawCursorLine(p, at.x(), layout.plot.top(), at.x(), layout.plot.bottom(), style);
    }
    if (horizontalCursor[static_cast<size_t>(std::clamp(analysisKind, 0, 2))] && at.y() >= layout.plot.top() &&
        at.y() <= layout.plot.bottom()) {
      DrawCursorLine(p, layout.plot.left(), at.y(), layout.plot.right(), at.y(), style);
    }
    if (!in_current_group) continue;
    // The left square is one pixel larger on each side (4 against 3). If both cursors stand on the
    // same point, equal squares would cancel each other in exclusive or and vanish.
    const int h = 3 + (k == 0 ? 1 : 0);
    const QRect square = QRect(QPoint(at.x() - h, at.y() - h), QPoint(at.x() + h, at.y() + h)).intersected(current_plot);
    if (!square.isEmpty()) DrawCursorSquare(p, square);
    // The cursor's tags over the line: X and Y with the Intercept option, "X,Y" with Cursor.
    p.save();
    // Cursor k owns the tags k and 2 + k here and 4 + k below, so the right cursor uses 1, 3 and
    // 5.
    if (trackerIntercept) {
      trackers[static_cast<size_t>(k)].Toggle(dc);
      trackers[static_cast<size_t>(2 + k)].Toggle(dc);
    }
    if (trackerCursor) trackers[static_cast<size_t>(4 + k)].Toggle(dc);
    p.restore();
  }
  p.restore();
}

// Draws or erases the cursors of one group, or of all groups when group is negative. Each full
// pass flips cursorsShown_, so calls have to come in pairs around a change. The size test skips
// the work while the layouts don't match the graphs, and then the flag stays as it was.
void CAPDraw::DrawCursors(DrawContext& dc, int group) {
  if (mode != kModeCursor || data == nullptr || layouts_.size() != data->Graphs().size()) return;
  const std::vector<PlotGraph>& graphs = data->Graphs();
  for (size_t i = 0; i < graphs.size(); ++i) {
    const PlotGraph& g = graphs[i];
    // One graph stands for its group. If each member drew the shared lines, a second one would
    // take off what the first had drawn.
    if (!IsCursorGraph(g) || g.positionInGroup != 0 || g.cursors[0].run < 0) continue;
    // With aligned cursors a move reaches the other groups too, so the group filter is ignored.
    if (group >= 0 && !alignCursors && g.plotGroup != group) continue;
    DrawGraphCursors(dc, static_cast<int>(i));
  }
  cursorsShown_ = !cursorsShown_;
}

int CAPDraw::CursorColumnWidth(int graph) const {
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  // The plot's width is split in five: the first part is left for the label and four hold the
  // values. A plot 500 pixels wide from 0 gives 100, with columns starting at 101, 201, 301 and
  // 401. The minimum of 1 keeps the boxes from collapsing in a tiny plot.
  return std::max(1, (layout.plot.right() - layout.plot.left()) / 5);
}

void CAPDraw::DrawCursorTitles(DrawContext& dc, int graph) {
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  if (g.positionInGroup != 0) return;
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  const int w = CursorColumnWidth(graph);
  QPainter& p = dc.Painter();
  p.setPen(ColorSlotColor(kPlotTextSlot));
  // Groups of kind 1 have their titles just below the plot and without Slope; the others have them
  // one line above the Y label.
  const int top = (g.groupKind == 1 ? layout.plot.bottom() + 1 : layout.yLabel.y() - lineHeight);
  const int columns = g.groupKind == 1 ? 3 : 4;
  for (int c = 0; c < columns; ++c) {
    const QRect box(layout.plot.left() + w + 1 + c * w, top, w, lineHeight);
    p.fillRect(box, ColorSlotColor(backgroundSlot));
    p.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, kCursorTitles[c]);
  }
}

// Gives the text of one read-out cell, with axis 0 for X and 1 for Y. Delta is right minus left,
// so cursors at 2 and 5 show 3, and it turns negative once the right cursor stands at the smaller
// value. Cells that have no meaning, such as the slope of X or the delta of a digital value, are
// empty.
std::string CAPDraw::CursorValueText(int graph, int axis, int column) const {
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  const GraphCursor& left = g.cursors[0];
  const GraphCursor& right = g.cursors[1];
  const auto value_of = [axis](const GraphCursor& k) { return axis == 0 ? k.x : k.y; };
  const FormatCode& format = g.valueFormat[static_cast<size_t>(axis)];
  const bool digital_y = axis == 1 && g.digital;
  switch (column) {
    case 0:
    case 1: {
      const double v = value_of(column == 0 ? left : right);
      return digital_y ? FormatDigitalValue(g.compiledY, v, 1) : FormatWithCode(format, v, true);
    }
    case 2:
      if (digital_y) return {};
      return FormatWithCode(format, value_of(right) - value_of(left), true);
    default: {
      // The slope between the two cursor points (the Y read-out only); a DB curve over the
      // frequency takes its row's slope unit (per octave or per decade).
      if (axis != 1 || g.digital) return {};
      return CursorSlopeText(left.x, left.y, right.x, right.y, GraphSlopeMethod(*data, graph));
    }
  }
}

void CAPDraw::DrawCursorValues(DrawContext& dc, int graph, int axis) {
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  // The graphs of a group share one X read-out, so its first graph writes it; the Y values are
  // written for each graph.
  if (axis == 0 && g.positionInGroup != 0) return;
  if (g.cursors[0].run < 0) return;
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  const QPoint at = axis == 0 ? layout.xLabel : layout.yLabel;
  const int w = CursorColumnWidth(graph);
  QPainter& p = dc.Painter();
  const int text_slot = axis == 1 ? g.style.textColor : kPlotTextSlot;
  QColor color = ColorSlotColor(text_slot);
  // Text in the background's own colour could not be read, so the general text colour replaces it.
  if (color == ColorSlotColor(backgroundSlot)) color = ColorSlotColor(kPlotTextSlot);
  for (int c = 0; c < 4; ++c) {
    const QRect box(layout.plot.left() + w + 1 + c * w, at.y(), w, lineHeight);
    // Text is not drawn by exclusive or, so the old value is painted over first. This is done for
    // empty cells too, or a former value would remain.
    p.fillRect(box, ColorSlotColor(backgroundSlot));
    p.setPen(color);
    p.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
               QString::fromStdString(CursorValueText(graph, axis, c)));
  }
}

// Moves one cursor and updates the window directly, without a repaint. The order is fixed: erase
// at the old position, place the cursor, draw at the new one, then rewrite the labels. Placing it
// first would lose the pixels needed for the erase and leave the old lines on the plot. An invalid
// graph number is ignored.
void CAPDraw::MoveCursorTo(int graph, int cursor, int32_t point, std::optional<double> x) {
  if (data == nullptr || graph < 0 || static_cast<size_t>(graph) >= data->Graphs().size()) return;
  const int group = data->Graphs()[static_cast<size_t>(graph)].plotGroup;
  DrawContext dc;
  GetWindowDC(dc);
  dc.Painter().setFont(labelFont);
  // If no cursors are on the screen, this call would draw them instead of erasing them.
  if (cursorsShown_) DrawCursors(dc, group);
  PlaceCursor(*data, graph, cursor, point, x, alignCursors);
  DrawCursors(dc, group);
  // Aligned cursors change the values in the other groups as well, so -1 asks for the labels of
  // all of them.
  DrawGraphLabels(dc, true, alignCursors ? -1 : group);
  activeCursor = cursor;
  ShowDrawing();
}

void CAPDraw::ApplyCursorFunction(int cursor, int direction, int function) {
  const int graph = CurrentGraph();
  if (mode != kModeCursor || graph < 0 || data == nullptr) return;
  const CursorCurve curve = CurveOfGraph(*data, graph);
  const int32_t point = FindCursorPoint(curve, CursorSampleIndex(*data, graph, cursor), direction, function);
  // A negative result means the search found no point; the cursor then stays and nothing is
  // redrawn.
  if (point < 0) return;
  MoveCursorTo(graph, cursor, point, std::nullopt);
}

void CAPDraw::StepCursor(int direction, int cursor) {
  if (mode != kModeCursor) return;
  // Up and Down step to another run: the other cursor goes first, to the next run that way.
  if (keepCursorsOnBranch && direction != kCursorLeft && direction != kCursorRight) {
    // 1 - cursor turns 0 into 1 and 1 into 0. The other cursor always takes the plain next step,
    // while the moved one uses the chosen function.
    ApplyCursorFunction(1 - cursor, direction, kCursorNext);
  }
  ApplyCursorFunction(cursor, direction, nextCursorFunction);
  // MoveCursorTo makes each cursor it moves the active one. Setting it here also covers a step
  // that found no point and so moved nothing.
  activeCursor = cursor;
}

void CAPDraw::OnKeepCursorsOnBranch() {
  keepCursorsOnBranch = !keepCursorsOnBranch;
  if (!keepCursorsOnBranch || mode != kModeCursor || data == nullptr) return;
  bool moved = false;
  for (size_t i = 0; i < data->Graphs().size(); ++i) {
    const PlotGraph& g = data->Graphs()[i];
    if (!IsCursorGraph(g) || g.positionInGroup != 0) continue;
    // Copies rather than references, because PlaceCursor changes the cursors while these values
    // describe the state before it.
    const GraphCursor left = g.cursors[0];
    const GraphCursor right = g.cursors[1];
    // Nothing to do for cursors that are not placed or already share a run.
    if (left.run < 0 || right.run < 0 || left.run == right.run) continue;
    const CursorCurve curve = CurveOfGraph(*data, static_cast<int>(i));
    if (static_cast<size_t>(left.run) >= curve.first.size()) continue;
    // If the left run holds points 100 to 149, a right offset of 20 gives point 120, while an
    // offset of 60 would give 160 and is held at 149.
    const size_t run = static_cast<size_t>(left.run);
    // The right cursor's offset in its own run, kept inside the left cursor's run.
    const int32_t point = std::min(curve.first[run] + right.offset, curve.last[run]);
    PlaceCursor(*data, static_cast<int>(i), 1, point, std::nullopt, alignCursors);
    moved = true;
  }
  if (!moved) return;
  DeleteTrackerBitmaps();
  InvalidateAll();
}

// Returns the plotted graph whose plot area holds the point, or -1. The current graph is tried
// first because the members of a group can cover the same area; otherwise a click there would keep
// selecting the first of them.
int CAPDraw::GraphAtPoint(const QPoint& point) const {
  if (data == nullptr || layouts_.size() != data->Graphs().size()) return -1;
  const int current = CurrentGraph();
  if (current >= 0 && IsCursorGraph(data->Graphs()[static_cast<size_t>(current)]) &&
      layouts_[static_cast<size_t>(current)].plot.contains(point)) {
    return current;
  }
  for (size_t i = 0; i < layouts_.size(); ++i) {
    if (IsCursorGraph(data->Graphs()[i]) && layouts_[i].plot.contains(point)) return static_cast<int>(i);
  }
  return -1;
}

bool CAPDraw::MouseToCursor(Qt::MouseButtons buttons, const QPoint& point) {
  const int graph = GraphAtPoint(point);
  // Only the current graph's cursors follow the mouse, so the caller has to make the graph under
  // the press current beforehand.
  if (graph < 0 || graph != CurrentGraph() || (buttons & (Qt::LeftButton | Qt::RightButton)) == 0) return false;
  // The left button (or both) moves the left cursor, the right button the right one.
  const int cursor = (buttons & Qt::LeftButton) != 0 ? 0 : 1;
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  const double value = PixelToValue(layout.x, point.x());
  const GraphCursor& k = data->Graphs()[static_cast<size_t>(graph)].cursors[static_cast<size_t>(cursor)];
  // The search gets the cursor's own offset and run to start from; a cursor not yet placed has a
  // negative run and starts in run 0.
  return MoveCursorToValue(graph, value, cursor, 0, k.offset, std::max(0, k.run));
}

bool CAPDraw::MoveCursorToValue(int graph, double value, int cursor, int axis, int32_t start, int run) {
  double x = value;
  const std::optional<int32_t> found = FindCursorValue(*data, graph, value, axis, start, run, x);
  // Without a match nothing is moved or drawn, and the caller learns it from the false.
  if (!found) return false;
  MoveCursorTo(graph, cursor, *found, x);
  return true;
}

// Finds the graph by its Y label text, or gives -1. The box is only as wide as the text, so a
// click on the value columns to its right selects nothing.
int CAPDraw::GraphAtLabel(const QPoint& point) const {
  if (data == nullptr || layouts_.size() != data->Graphs().size()) return -1;
  for (size_t i = 0; i < layouts_.size(); ++i) {
    if (!IsCursorGraph(data->Graphs()[i])) continue;
    const GraphLayout& layout = layouts_[i];
    // The label's text from its top-left corner, one label line high.
    if (QRect(layout.yLabel, QSize(layout.yTextWidth, lineHeight)).contains(point)) return static_cast<int>(i);
  }
  return -1;
}

void CAPDraw::HitTestPlot(const QPoint& point) {
  int graph = GraphAtPoint(point);
  // The plot area has precedence; the labels are only searched when the point lies in no plot. A
  // miss on both keeps the current graph.
  if (graph < 0) graph = GraphAtLabel(point);
  if (graph >= 0 && graph != CurrentGraph()) SetCurrentGraph(graph);
}

bool PlotCursorTool::Press(QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  // The graph under the press becomes current first.
  view_.HitTestPlot(at);
  // Thanks to the call before it, one press both selects a graph and moves its cursor. A press on
  // a label only selects, since the point lies outside the plot.
  view_.MouseToCursor(event.buttons(), at);
  return true;
}

bool PlotCursorTool::Move(QMouseEvent& event) {
  if ((event.buttons() & (Qt::LeftButton | Qt::RightButton)) != 0) {
    // A drag never changes the current graph: over another graph's area MouseToCursor refuses, and
    // the cursor waits where it was.
    view_.MouseToCursor(event.buttons(), event.position().toPoint());
  }
  return true;
}

void CAPDraw::RedrawPlotAfterScale() {
  std::vector<PlotGraph>& graphs = data->MutableGraphs();
  // The common range has to be set before the scale labels are chosen, because those are made from
  // the ranges.
  if (data->sameYScales) UnifyGroupRanges(graphs, 1, 1);
  ChooseScaleLabels(graphs, data->ScaleContext(false));
  DeleteTrackerBitmaps();
  InvalidateAll();
}

void CAPDraw::OnNormalizeAtCursor() {
  const int current = CurrentGraph();
  if (current < 0 || running) return;
  // When the number of graphs has changed, the stored entries no longer match by index, so all of
  // them start anew.
  if (normalizations.size() != data->Graphs().size()) normalizations.assign(data->Graphs().size(), GraphNormalization{});
  // On failure the curve is unchanged, so the cursors, scale and picture are left alone.
  if (!NormalizeGraphAtCursor(*data, current, activeCursor, normalizations[static_cast<size_t>(current)])) return;
  // The cursors go back onto the changed curve at their X, the active one first; the group is
  // scaled to the new values.
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(current)];
  for (const int k : {activeCursor, 1 - activeCursor}) {
    if (g.cursors[static_cast<size_t>(k)].run < 0) continue;
    PlaceCursor(*data, current, k, CursorSampleIndex(*data, current, k), g.cursors[static_cast<size_t>(k)].x, alignCursors);
  }
  AutoScaleGroup(data->MutableGraphs(), g.plotGroup, data->ScaleContext(false), data->AllGraphsHaveData());
  DeleteTrackerBitmaps();
  InvalidateAll();
}

/*
 * Lays out, paints and keeps up to date the 2D analysis plot, and maps the commands the analysis
 * views share. A full paint goes from OnDraw through PaintGraphs, where LayoutGraphs first fixes
 * the font, the rectangles and the value-to-pixel mappings in layouts_, which the drawing routines
 * then read. During a run PointStored only notes values; DrawNewPoints later turns them into
 * segments on the existing picture, or a held picture is drawn afresh from the store by
 * ShowNewPoints. Both paths share layouts_, whose previous and current positions say where each
 * line goes on. Code that changes the layout must therefore first draw or pass the points still
 * noted, as LayoutGraphsForRun does.
 */
#include "plots/ui/plot_view.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QTimer>

#include "app/new_window_defaults.h"
#include "core/date_time_text.h"
#include "core/format_code.h"
#include "expr/expr_classes.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/window_pictures.h"
#include "plots/digital_value_text.h"
#include "plots/plot_scaling.h"
#include "plots/ui/plot_line_pixels.h"
#include "plots/ui/plot_tools.h"

namespace {

// The height at which a layout starts. LayoutGraphs shrinks a copy of the font when the scale
// divisions get too low, so a larger window gets this size back.
constexpr int kDefaultLabelPixels = 12;

bool Plotted(const PlotGraph& graph) { return (graph.flags & kGraphPlot) != 0; }

// A colour slot that differs from the background it is drawn on.
int DistinctSlot(int slot, int background) {
  // The slots are compared by the colour they show, since two different slots may hold the same
  // one. Flipping the low four bits then picks another slot: 12 becomes 3, and 0 becomes 15.
  return ColorSlotColor(slot) == ColorSlotColor(background) ? (slot ^ 15) : slot;
}

// The colours that tell the runs of a stepped or Monte Carlo analysis apart: the first run in
// the waveform's own colour, each later one in the next of these strong colours that differs
// from it, from the background and from the other waveforms of its graph, starting at `first`.
int RunColorSlot(int run, int background, const std::vector<int>& taken, int first) {
  // The order matters: runs take these slots from the left, after the unusable ones are dropped.
  // Changing it recolours the later runs of stepped plots.
  static constexpr int kRunSlots[] = {12, 9, 2, 13, 6, 5, 3, 4, 1, 14, 10, 8};
  const auto differs = [&](int slot) {
    if (ColorSlotColor(slot) == ColorSlotColor(background)) return false;
    return std::none_of(taken.begin(), taken.end(), [slot](int t) { return ColorSlotColor(slot) == ColorSlotColor(t); });
  };
  // Sized for the whole list, so neither the filter nor the fallback below can write past its end.
  int usable[std::size(kRunSlots)] = {};
  int count = 0;
  for (const int slot : kRunSlots) {
    if (differs(slot)) usable[count++] = slot;
  }
  // When the background and the waveforms between them use up the whole list, it is taken
  // unfiltered. That also keeps count above zero for the remainder below.
  if (count == 0) {
    for (const int slot : kRunSlots) usable[count++] = slot;
  }
  // Needs a run of 1 or more, which CreateWaveformPen sees to: run 0 with `first` 0 would index
  // -1. With 12 usable slots and `first` 0, run 1 takes entry 0, run 12 entry 11, and run 13
  // starts again at entry 0.
  return usable[(first + run - 1) % count];
}

// Patterns outside 1 to 4, 0 included, give a solid line. DrawNewPoints relies on the style when
// it decides whether a line counts as thin.
Qt::PenStyle WaveformPenStyle(int pattern) {
  switch (pattern) {
    case 1:
      return Qt::DashLine;
    case 2:
      return Qt::DotLine;
    case 3:
      return Qt::DashDotLine;
    case 4:
      return Qt::DashDotDotLine;
    default:
      return Qt::SolidLine;
  }
}

// A digital graph whose Y expression asks for a radix is a bus: its sections show its value.
constexpr uint32_t kBusRadixFlags = kExprFlagBinRadix | kExprFlagOctRadix | kExprFlagDecRadix | kExprFlagHexRadix;

// The state code of a digital value: its integer part when it is 0 to 511, else 57.
int DigitalStateCode(double value) {
  // Truncation goes towards zero, so 3.9 gives 3 and -0.5 gives 0, while -1 and 600 give 57. A
  // value that is not a number fails both comparisons and gives 57 too. DrawGraphPart takes the
  // code apart bit by bit, so it must not be treated as a pixel.
  const double t = std::trunc(value);
  return t >= 0.0 && t <= 511.0 ? static_cast<int>(t) : 57;
}

}  // namespace

// ---- CANDraw

CANFrame::CANFrame() {
  MapCommand(kCommandExitAnalysis, [](int) { OnExitAnalysis(); });
  MapUpdate(kCommandExitAnalysis, [](CommandState& state) { state.Enable(CurrentAnalysisFrame != nullptr); });
}

void CANFrame::OnExitAnalysis() {
  if (CurrentAnalysisFrame == nullptr) return;
  // The close waits until the command handler has returned to the event loop, so that the frame is
  // not torn down under the code that is still running for it. The guarded pointer covers a frame
  // that goes away before the timer fires.
  QTimer::singleShot(0, CurrentAnalysisFrame, [f = QPointer<CMDIFrame>(CurrentAnalysisFrame)] {
    if (f) f->close();
  });
}

CANDraw::CANDraw() {
  labelFont = font();
  labelFont.setPixelSize(kDefaultLabelPixels);
  // Color on the selected plot objects.
  MapCommand(kModeColor, [this](int) { ChangeSelectedObjectsColor(); });
  MapUpdate(kModeColor, [this](CommandState& state) { state.Enable(HasSelectedPlotObjects()); });
  // The Graphics button's menu of the drawing modes, and the order of the selected object.
  MapCommand(kModeGraphics, [this](int) { ShowGraphicsPopup(); });
  MapCommand(kCommandBringToFront, [this](int) { BringPlotObjectToFront(true); });
  MapCommand(kCommandSendToBack, [this](int) { BringPlotObjectToFront(false); });
  MapUpdateRange(kCommandBringToFront, kCommandSendToBack, [this](CommandState& state) {
    // Changing the order needs exactly one selected object of this view's analysis kind. With two
    // selected, or while the objects are busy, both commands are disabled.
    state.Enable(!ObjectsBusy() && std::count_if(plotObjects.begin(), plotObjects.end(), [this](const PlotObject& o) {
                                     return o.Selected() && o.AnalysisKind() == analysisKind;
                                   }) == 1);
  });
  // The whole window as a picture (the filter designer's response plots have none).
  MapWindowPictureCommands(
      *this, [this] { return Image().copy(); },
      [this] { return kind == kWindowPlot2D || kind == kWindowMonteCarlo || kind == kWindowPlot3D || kind == kWindowPerformance; });
  // The loop relies on the command ids from kCommandDataPoints to kCommandBaseline being
  // consecutive. Each handler captures its own bit by value, so it stays right after the loop has
  // ended.
  for (int id = kCommandDataPoints; id <= kCommandBaseline; ++id) {
    const uint32_t bit = OptionBitOfCommand(id);
    MapCommand(id, [this, bit](int) { ToggleDisplayOption(bit); });
    MapUpdate(id, [this, bit](CommandState& state) {
      state.Enable(true);
      state.SetCheck((DisplayOptions() & bit) != 0 ? 1 : 0);
    });
  }
}

void CANDraw::ToggleDisplayOption(uint32_t bit) {
  // Exclusive or flips just this option and leaves the others. DisplayOptions hands out a
  // reference, so the change lands in the stored options, and the check mark of the command
  // follows from the same bit.
  DisplayOptions() ^= bit;
  InvalidateAll();
}

void CANDraw::EraseNow() {
  DrawContext dc;
  GetWindowDC(dc);
  dc.FillRect(QRect(0, 0, width() + 1, height() + 1), backgroundSlot);
  ShowDrawing();
}

// ---- CAPDraw

CAPDraw::CAPDraw() {
  // The kind and the mode are set before the commands and tools are installed. The two tools here
  // are the 2D plot's own and hold a reference to this view, so they must not outlive it.
  kind = kWindowPlot2D;
  // A plot opens in Scale mode: a dragged box zooms.
  mode = kModeScale;
  MapCommand(kCommandNextGraph, [this](int) { StepCurrentGraph(true); });
  MapCommand(kCommandPreviousGraph, [this](int) { StepCurrentGraph(false); });
  InstallCursorCommands();
  InstallZoomCommands();
  InstallPlotObjectCommands();
  cursorTool_ = std::make_unique<PlotCursorTool>(*this);
  zoomTool_ = std::make_unique<PlotZoomTool>(*this);
  SetupToolTipAndTrackers();
}

void CAPDraw::SetupToolTipAndTrackers() {
  // The X tags of the left and right cursor, their Y tags, their "X,Y" tags. (The tool tip of
  // the Mouse option is shown at each move, with the values under the mouse.)
  for (int i = 0; i < 6; ++i) trackers[static_cast<size_t>(i)].Init(this, i / 2, i % 2);
}

PlotColorValues CAPDraw::PlotColors() const {
  // The values are matched by position, so this order must follow PlotColorValues; SetPlotColors
  // below is the reverse by name. A colour added to one belongs in the other too, or a round trip
  // through the properties loses it.
  return {textFont,     gridSlot,   graphBackgroundSlot, backgroundSlot,   selectSlot,
          selectBoxSlot, objectFont, selectRunSlots[0],   selectRunSlots[1]};
}

void CAPDraw::SetPlotColors(const PlotColorValues& colors) {
  // This only stores the values and does not repaint. The caller has to redraw the view for the
  // new colours to show.
  textFont = colors.textFont;
  gridSlot = colors.gridSlot;
  graphBackgroundSlot = colors.graphBackgroundSlot;
  backgroundSlot = colors.windowBackgroundSlot;
  selectSlot = colors.selectSlot;
  selectBoxSlot = colors.selectBoxSlot;
  objectFont = colors.objectFont;
  selectRunSlots = {colors.selectPrimarySlot, colors.selectSecondarySlot};
}

void CAPDraw::TakeNewPlotColors() {
  const PlotViewDefaults defaults = NewPlotViewDefaults();
  // Starting from the view's present colours keeps what the defaults below do not replace: the
  // font of the plot objects stays as it was.
  PlotColorValues colors = PlotColors();
  colors.textFont = defaults.textFont;
  colors.gridSlot = defaults.gridSlot;
  colors.graphBackgroundSlot = defaults.graphBackgroundSlot;
  colors.windowBackgroundSlot = defaults.windowBackgroundSlot;
  colors.selectSlot = defaults.selectSlot;
  colors.selectBoxSlot = defaults.selectBoxSlot;
  colors.selectPrimarySlot = defaults.primarySelectSlot;
  colors.selectSecondarySlot = defaults.secondarySelectSlot;
  SetPlotColors(colors);
}

int CAPDraw::CurrentGraph() const {
  if (data == nullptr || data->Graphs().empty()) return -1;
  const int count = static_cast<int>(data->Graphs().size());
  // An index left over from a longer list of graphs falls back to graph 0 without changing the
  // stored index. Callers need to test only for -1, which means there is no graph at all.
  return currentGraph_ >= 0 && currentGraph_ < count ? currentGraph_ : 0;
}

void CAPDraw::SetCurrentGraph(int graph) {
  // From here on there is at least one graph, so CurrentGraph below cannot return -1 and its
  // result can be used as an index.
  if (data == nullptr || graph < 0 || static_cast<size_t>(graph) >= data->Graphs().size()) return;
  if (graph == CurrentGraph()) return;
  DrawContext dc;
  GetWindowDC(dc);
  // The cursors' squares and tags show the current graph's values: off before, on after.
  const bool shown = mode == kModeCursor && cursorsShown_ && layouts_.size() == data->Graphs().size();
  // Both groups are read before currentGraph_ changes. The cursors must be taken off in the group
  // that had the current graph and put on with the new one, and the old group can no longer be
  // found after the change.
  const int old_group = data->Graphs()[static_cast<size_t>(CurrentGraph())].plotGroup;
  const int new_group = data->Graphs()[static_cast<size_t>(graph)].plotGroup;
  const auto toggle_cursors = [&] {
    // Called once before and once after the switch, so that the second call undoes the first at
    // the cursors' new values. With both graphs in the same group, a second DrawCursors here would
    // cancel the first, hence the test.
    DrawCursors(dc, old_group);
    if (new_group != old_group && !alignCursors) DrawCursors(dc, new_group);
  };
  if (shown) toggle_cursors();
  DrawCursorTrackers(dc);
  // This assignment has to stand between the two toggles: the first must still see the old current
  // graph, and the second the new one.
  currentGraph_ = graph;
  if (shown) {
    toggle_cursors();
    cursorsShown_ = true;
  }
  // The italic label moves to the new current graph.
  DrawGraphLabels(dc, false, -1);
  ShowDrawing();
}

void CAPDraw::StepCurrentGraph(bool next) {
  if (data == nullptr) return;
  const std::vector<PlotGraph>& graphs = data->Graphs();
  const int count = static_cast<int>(graphs.size());
  const int start = CurrentGraph();
  // Graphs that are not plotted are skipped. The steps go once round the ring and end at the
  // starting graph, where SetCurrentGraph has nothing to do. With no graphs the loop does not run,
  // which also avoids a remainder by zero.
  for (int step = 1; step <= count; ++step) {
    // The added count keeps the index from going negative: stepping back from graph 0 of 4 gives
    // -1, then 3.
    const int candidate = ((start + (next ? step : -step)) % count + count) % count;
    if (Plotted(graphs[static_cast<size_t>(candidate)])) {
      SetCurrentGraph(candidate);
      return;
    }
  }
}

bool CAPDraw::event(QEvent* event) {
  // Tab is caught here because QWidget::event uses it to move the keyboard focus before
  // keyPressEvent would see it. Shift+Tab usually arrives as Key_Backtab, and both forms step
  // backwards. With Ctrl or Alt held the key goes on to the base class.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
      const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) != 0;
      ExecuteCommand(*this, back ? kCommandPreviousGraph : kCommandNextGraph);
      return true;
    }
  }
  return CANDraw::event(event);
}

CAPDraw::~CAPDraw() {
  // The data may live on after the view and would otherwise call a destroyed listener. Another
  // view that has registered itself since is left in place.
  if (data != nullptr && data->pointListener == this) data->pointListener = nullptr;
}

int CAPDraw::DigitalRowCount(int graph) const {
  const std::vector<PlotGraph>& graphs = data->Graphs();
  const PlotGraph& g = graphs[static_cast<size_t>(graph)];
  // The rows a plot is divided into. It starts at 10, falls when a tenth of the height is lower
  // than a text line, and rises again to give each digital graph of the group a row. A height of
  // 90 with 12-pixel lines gives 7 rows, but 9 digital graphs still get 9. The plot rectangle must
  // already be set for this layout pass.
  if (!g.digital) return 10;
  int rows = 10;
  const int height = layouts_[static_cast<size_t>(graph)].plot.height();
  if (lineHeight > 0 && height / 10 < lineHeight) rows = height / lineHeight;
  int digital_in_group = 0;
  for (const PlotGraph& other : graphs) {
    if (Plotted(other) && other.digital && other.plotGroup == g.plotGroup) ++digital_in_group;
  }
  return std::max(rows, digital_in_group);
}

int CAPDraw::ValueColumnWidth(DrawContext& dc, int graph, int axis) {
  const bool digital_y = axis == 1 && data->Graphs()[static_cast<size_t>(graph)].digital;
  // Room for 17 digits for a formatted number and 2 for a digital state. The layout and the
  // drawing both ask here, so a value stays within the column reserved for it.
  return dc.TextWidth("0") * (digital_y ? 2 : 17);
}

int CAPDraw::MeasureLeftLabels(DrawContext& dc) {
  std::vector<PlotGraph>& graphs = data->MutableGraphs();
  // No column may take more than a quarter of the drawing's width, so that long numbers or
  // waveform texts cannot squeeze out the plot.
  const int quarter = std::max(1, GetDrawRect().width() / 4);
  int result = 0;
  // Each group is measured on its own, and its columns share the width of its widest. Two scales
  // of 40 and 55 pixels give a widest of 58 with the margin of 3; with an 8-pixel gap that is 66
  // each, 132 together. The largest group decides, so the plots of all groups start at the same X.
  for (int group = 1; group <= groupCount_; ++group) {
    int count = 0;
    int widest = 0;
    bool digital_counted = false;
    for (size_t i = 0; i < graphs.size(); ++i) {
      PlotGraph& g = graphs[i];
      if (!Plotted(g) || g.plotGroup != group) continue;
      GraphLayout& layout = layouts_[i];
      int column = 0;
      if (g.groupKind == 1) {
        column = layout.yTextWidth + ValueColumnWidth(dc, static_cast<int>(i), 1);
        // The graphs with their labels beside the plot stand one above the other, so together they
        // count as a single column.
        if (!digital_counted) {
          ++count;
          digital_counted = true;
        }
      } else if (g.scaleLabel) {
        column = AxisLinear(g, 1) ? LinearScaleNumbers(dc, static_cast<int>(i), 1, false)
                                  : LogScaleNumbers(dc, static_cast<int>(i), 1, false);
        ++count;
      } else {
        continue;
      }
      widest = std::max(widest, std::min(column + 3, quarter));
    }
    if (count > 1) widest += dc.TextWidth("X");
    // The width goes to the whole group, because DrawScaleNumber finds a column by counting widths
    // leftwards from the plot.
    for (size_t i = 0; i < graphs.size(); ++i) {
      if (Plotted(graphs[i]) && graphs[i].plotGroup == group) layouts_[i].scaleColumnWidth = widest;
    }
    result = std::max(result, count * widest);
  }
  return result;
}

bool CAPDraw::LayoutGraphs(DrawContext& dc) {
  // On failure layouts_ is left as it was and may not match the graphs in number. HoldRunDrawing
  // and DrawGraphLabels allow for that.
  if (data == nullptr || data->PlottedGraphCount() == 0) return false;
  std::vector<PlotGraph>& graphs = data->MutableGraphs();
  layouts_.resize(graphs.size());
  QFont font = labelFont;
  // Each pass lays everything out with one font size; when a scale division turns out lower than a
  // text line, the font loses a pixel and the pass is repeated. The whole layout depends on the
  // text size, so nothing from the earlier pass can be kept.
  for (int depth = 0; depth < 24; ++depth) {
    dc.Painter().setFont(font);
    const QFontMetrics metrics(font);
    maxCharWidth = metrics.maxWidth();
    lineHeight = metrics.height() + metrics.leading();
    const int h = std::max(1, lineHeight);
    const double gap = 0.5 * h;
    const int token_room = (DisplayOptions() & kDisplayTokens) != 0 ? maxCharWidth : 0;
    // Sharing the ranges and choosing the scale labels changes the graphs themselves. Both must
    // come before MeasureLeftLabels, which formats the numbers of those ranges and skips graphs
    // without a scale label; the text widths set below are needed there as well.
    PlotScaleContext context = data->ScaleContext(false);
    ShareGroupRanges(graphs, context);
    ChooseScaleLabels(graphs, context);
    groupCount_ = 0;
    for (size_t i = 0; i < graphs.size(); ++i) {
      if (!Plotted(graphs[i])) continue;
      groupCount_ = std::max(groupCount_, graphs[i].plotGroup);
      layouts_[i].xTextWidth = dc.TextWidth(graphs[i].xText);
      layouts_[i].yTextWidth = dc.TextWidth(graphs[i].yText);
    }
    if (groupCount_ == 0) return false;
    leftLabelWidth = MeasureLeftLabels(dc);
    const QRect r = GetDrawRect();
    const int plot_left = r.left() + leftLabelWidth + 4;
    // The right margin of one wide character leaves room beside the plot. In a very narrow window
    // the plot still keeps 10 pixels, so that the axis mappings have a width to work with.
    const int plot_right = std::max(plot_left + 10, r.right() - maxCharWidth);
    const int first_top = r.top() + h + h / 14;
    const int bands_end = r.bottom() - h / 3;
    const bool cursor_mode = mode == kModeCursor;

    // The label lines of each group, and where each label starts.
    std::vector<int> lines(static_cast<size_t>(groupCount_) + 1, 0);
    std::vector<int> label_line(graphs.size(), 0);
    int total_lines = 0;
    for (int group = 1; group <= groupCount_; ++group) {
      int line = 0;
      int offset = 0;
      for (size_t i = 0; i < graphs.size(); ++i) {
        PlotGraph& g = graphs[i];
        if (!Plotted(g) || g.plotGroup != group) continue;
        GraphLayout& layout = layouts_[i];
        // These graphs carry their Y label beside the plot, at its left. They need no line of
        // their own below it; the Y position follows further down, once the row of the graph is
        // known.
        if (g.groupKind == 1) {
          layout.yLabel.setX(r.left() + 4);
          label_line[i] = cursor_mode ? 1 : 0;
          line = std::max(line, label_line[i]);
          continue;
        }
        const int w = dc.TextWidth("W") + layout.yTextWidth + ValueColumnWidth(dc, static_cast<int>(i), 1);
        if (g.positionInGroup == 0) {
          line = 1 + (cursor_mode ? 1 : 0);
          offset = 0;
        } else if (cursor_mode || (w + offset + token_room > plot_right - plot_left && offset > 0)) {
          ++line;
          offset = 0;
        }
        // Labels run from left to right and wrap when the next one would pass the plot's right
        // edge. A label at the start of a line stays there even if it is too wide, otherwise it
        // would be pushed down without gaining room.
        layout.yLabel.setX(plot_left + token_room + offset);
        label_line[i] = line;
        offset += w + token_room;
      }
      // The last label line has the index `line`, which makes line + 1 lines; one more holds the X
      // label below them.
      lines[static_cast<size_t>(group)] = line + 2;
      total_lines += line + 2;
    }
    // The height left after the text lines and gaps is shared equally, with at least 4 pixels
    // each. With 400 pixels, 2 groups, a gap of 6 and 6 lines of 12, that is (400 - 78) / 2 = 161,
    // less 2, so 159.
    const int band_height = std::max(
        4, static_cast<int>(std::ceil((bands_end - first_top - ((groupCount_ - 1) * gap + h * total_lines)) /
                                      groupCount_)) -
               2);
    // Groups count from 1 and each step writes the top of the group after it, so the vector needs
    // two entries more than there are groups.
    std::vector<int> tops(static_cast<size_t>(groupCount_) + 2, first_top);
    for (int group = 1; group <= groupCount_; ++group) {
      tops[static_cast<size_t>(group) + 1] =
          tops[static_cast<size_t>(group)] +
          static_cast<int>(std::lround(lines[static_cast<size_t>(group)] * h + band_height + gap + 1));
    }
    for (size_t i = 0; i < graphs.size(); ++i) {
      PlotGraph& g = graphs[i];
      if (!Plotted(g)) continue;
      GraphLayout& layout = layouts_[i];
      const size_t k = static_cast<size_t>(g.plotGroup);
      const int top = tops[k];
      layout.plot.setCoords(plot_left, top, plot_right, top + band_height);
      // The bands cover the drawing from top to bottom without holes: the first also takes the
      // title's strip, the last the rest below, and each one in between ends where the next
      // begins.
      layout.band.setCoords(r.left(), k == 1 ? r.top() : top, r.right(),
                            static_cast<int>(k) == groupCount_ ? r.bottom() : tops[k + 1]);
      if (g.groupKind != 1) layout.yLabel.setY(layout.plot.bottom() + 1 + label_line[i] * h);
    }
    // X labels: under the last label line of the group.
    for (size_t i = 0; i < graphs.size(); ++i) {
      // A loop of its own, because the last label line of the group is known only after the loop
      // above has placed the labels of all its graphs.
      PlotGraph& g = graphs[i];
      if (!Plotted(g)) continue;
      GraphLayout& layout = layouts_[i];
      int last_y = layout.plot.bottom() + 1 + (cursor_mode ? 2 : 1) * h;
      if (g.groupKind != 1) {
        for (size_t j = 0; j < graphs.size(); ++j) {
          if (Plotted(graphs[j]) && graphs[j].plotGroup == g.plotGroup) last_y = layouts_[j].yLabel.y() + h;
        }
      }
      const int plot_width = layout.plot.right() - layout.plot.left();
      const int x = cursor_mode ? plot_left + token_room
                                : plot_left + (plot_width - (ValueColumnWidth(dc, static_cast<int>(i), 0) +
                                                             layout.xTextWidth)) /
                                                  2;
      layout.xLabel = QPoint(x, last_y);
    }
    // The axis mapping, and the rows of digital graphs.
    bool shrink = false;
    for (size_t i = 0; i < graphs.size(); ++i) {
      PlotGraph& g = graphs[i];
      if (!Plotted(g)) continue;
      GraphLayout& layout = layouts_[i];
      const int plot_width = layout.plot.right() - layout.plot.left();
      const int plot_height = layout.plot.bottom() - layout.plot.top();
      double x_min = g.xMin, x_max = g.xMax, y_min = g.yMin, y_max = g.yMax;
      layout.x = SetAxisMapping(x_min, x_max, g.xLinear, -plot_width, layout.plot.right());
      layout.y = SetAxisMapping(y_min, y_max, g.yLinear, plot_height, layout.plot.top());
      // Digital graphs are stacked in rows, the first on top. A level pair takes the lower half of
      // its row, and the upper half keeps the rows apart. With 10 rows the first graph has l = 9
      // and lies between 0.90 and 0.95 of the Y range, the second between 0.80 and 0.85.
      if (g.digital) {
        const int rows = DigitalRowCount(static_cast<int>(i));
        int before = 1;
        for (size_t j = 0; j < i; ++j) {
          if (Plotted(graphs[j]) && graphs[j].digital && graphs[j].plotGroup == g.plotGroup) ++before;
        }
        const int l = rows - before;
        const double width = y_max - y_min;
        layout.digitalLow =
            static_cast<int>(layout.y.scale * (y_min + width * 2 * l / (2.0 * rows)) + layout.y.offset - 1);
        layout.digitalHigh =
            static_cast<int>(layout.y.scale * (y_min + width * (2 * l + 1) / (2.0 * rows)) + layout.y.offset - 1);
        if (g.groupKind == 1) layout.yLabel.setY(layout.digitalHigh + (layout.digitalLow - layout.digitalHigh - h) / 2);
      }
      if (g.positionInGroup == 0) {
        const int rows = g.digital ? DigitalRowCount(static_cast<int>(i))
                                   : DivisionCount(g.yLinear, true, y_min, y_max, plot_height, h);
        // Asks for another pass while a division is lower than a text line. It stops at 2 pixels,
        // and a font sized in points reports a pixel size of -1, so that one is not shrunk at all.
        if (rows > 0 && plot_height / rows < h && font.pixelSize() > 2) shrink = true;
      }
    }
    if (!shrink) break;
    font.setPixelSize(font.pixelSize() - 1);
  }
  dc.Painter().setFont(font);
  // Kept for drawing that happens between layouts: ShowNewPoints opens a fresh context, which does
  // not have the shrunken font.
  layoutFont_ = font;
  return true;
}

int CAPDraw::PlotValueToPixel(int graph, int axis, double value) const {
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  return MapValueToPixel(axis == 0 ? layout.x : layout.y, value);
}

int CAPDraw::ValueToPixel(int graph, int axis, double value) const {
  // For a digital graph the Y result is a state code and not a pixel; DrawGraphPart turns it into
  // levels. The same holds for currentY and previousY in the layout, so they must not be used as
  // coordinates for such graphs. PlotValueToPixel gives a real pixel in both cases.
  if (axis == 1 && data->Graphs()[static_cast<size_t>(graph)].digital) return DigitalStateCode(value);
  return PlotValueToPixel(graph, axis, value);
}

int CAPDraw::RedrawAll() {
  if (data == nullptr) return 0;
  // While this flag is set PaintGraphs draws the axes without the stored points and without
  // cursors, and PointStored ignores what comes in. It must be cleared again at once, or the plot
  // would stay empty.
  painting = true;
  InvalidateAll();
  painting = false;
  for (GraphLayout& layout : layouts_) layout.lastToken = layout.plot.topLeft();
  return 0;
}

void CAPDraw::OnDraw(DrawContext& dc) {
  // The view's own picture, or a printer's page or tile.
  const bool into_image = DrawsViewPicture(dc);
  // The view's image drawn afresh holds every stored point (or, while the graphs are rebuilt,
  // none that a run drew before either): nothing of the run is held any more.
  if (into_image) {
    // A picture drawn for a printer leaves all of this alone, since the window still owes its own
    // drawing. For the window's picture the noted points are only passed, as drawing them after
    // this would draw them a second time.
    runDrawingHeld_ = false;
    titleLineDue_ = false;
    PassNotedPoints();
  }
  if (data == nullptr || data->PlottedGraphCount() == 0) return;
  RepaintGraphs(dc, into_image);
}

void CAPDraw::RepaintGraphs(DrawContext& dc, bool into_image) { PaintGraphs(dc, -1, into_image); }

void CAPDraw::PaintGraphs(DrawContext& dc, int graph, bool into_image) {
  if (data == nullptr || data->Graphs().empty() || data->PlottedGraphCount() == 0) return;
  // A negative graph means the whole plot; otherwise the repaint covers the graph's entire group,
  // because its graphs share one plot rectangle.
  const int group = graph < 0 ? -1 : data->Graphs()[static_cast<size_t>(graph)].plotGroup;
  if (!LayoutGraphs(dc)) return;
  // The view's image drawn whole was just filled with the window's background
  // (CDraw::RenderImage).
  DrawAxes(dc, group, into_image && group < 0 ? GetBackgroundColorSlot(dc) : -1);
  // The order gives the layers: these objects lie over the axes but under the waveforms, and those
  // of the second call lie over the waveforms.
  DrawPlotObjectsIn(dc, group, 1);
  if (!painting) DrawAllPoints(dc, group, -1, into_image);
  DrawPlotObjectsIn(dc, group, 0);
  if (graph <= 0) DrawTitleLine(dc, mode != kModeCursor && !running);
  const int current = CurrentGraph();
  // In Cursor mode the saved pixels are still good when only a group without the current graph was
  // repainted; in the other cases putting them back would restore an old picture.
  if (mode != kModeCursor || group < 0 || (current >= 0 && data->Graphs()[static_cast<size_t>(current)].plotGroup == group)) {
    // The pixels the cursor tags kept are gone with the repaint.
    DeleteTrackerBitmaps();
  }
  if (mode == kModeCursor && !painting) {
    // The image was drawn afresh: the cursors and their column titles go on again (during a run
    // they wait for its end, which places them on the run's data, as the empty axes the run
    // began with had none).
    cursorsShown_ = false;
    if (running) return;
    const std::vector<PlotGraph>& graphs = data->Graphs();
    for (size_t i = 0; i < graphs.size(); ++i) {
      if (Plotted(graphs[i]) && (group < 0 || graphs[i].plotGroup == group)) DrawCursorTitles(dc, static_cast<int>(i));
    }
    DrawCursors(dc, group);
  }
}

void CAPDraw::DrawAxes(DrawContext& dc, int group, int erased_slot) {
  DrawGrids(dc, group, erased_slot);
  DrawScales(dc, group);
}

void CAPDraw::DrawGridLine(DrawContext& dc, const QRect& plot, bool horizontal, int position) {
  QPainter& p = dc.Painter();
  // With the ruler option a grid line shrinks to a tick at either edge, a twentieth of the plot's
  // shorter side long: 15 pixels in a plot of 600 by 300. The tests below leave out positions on
  // the frame itself, which would be dotted over.
  const int tick = std::min(plot.width(), plot.height()) / 20;
  const bool ruler = (DisplayOptions() & kDisplayRuler) != 0;
  if (horizontal) {
    if (!(plot.top() < position && position < plot.bottom())) return;
    if (ruler) {
      p.drawLine(plot.left() + 1, position, plot.left() + tick, position);
      p.drawLine(plot.right() - tick, position, plot.right(), position);
    } else {
      p.drawLine(plot.left() + 1, position, plot.right(), position);
    }
  } else {
    if (!(plot.left() < position && position < plot.right())) return;
    if (ruler) {
      p.drawLine(position, plot.top() + 1, position, plot.top() + tick);
      p.drawLine(position, plot.bottom() - tick, position, plot.bottom());
    } else {
      p.drawLine(position, plot.top() + 1, position, plot.bottom());
    }
  }
}

void CAPDraw::DrawGrids(DrawContext& dc, int group, int erased_slot) {
  const std::vector<PlotGraph>& graphs = data->Graphs();
  QPainter& p = dc.Painter();
  const int background = GetPlotBackgroundSlot();
  const int grid = DistinctSlot(gridSlot, background);
  const uint32_t options = DisplayOptions();
  p.setRenderHint(QPainter::Antialiasing, false);
  // Drawn afresh, the image already holds the plots' background where the window's is the same:
  // the plots' frames alone are drawn.
  const bool filled = erased_slot >= 0 && ColorSlotBrush(erased_slot) == ColorSlotBrush(background);
  for (size_t i = 0; i < graphs.size(); ++i) {
    const PlotGraph& g = graphs[i];
    // The graphs of a group share one plot rectangle, so only its first graph draws the frame and
    // the background. A second fill would wipe nothing yet, but would cost time for each waveform.
    if (!Plotted(g) || g.positionInGroup != 0 || (group >= 0 && g.plotGroup != group)) continue;
    const QRect& plot = layouts_[i].plot;
    p.setPen(ColorSlotPen(grid));
    p.setBrush(filled ? NullBrush() : ColorSlotBrush(background));
    // With a one-pixel pen drawRect covers one column and one row more than the rectangle's size,
    // so the differences without + 1 put the frame exactly on the plot's right and bottom edges.
    p.drawRect(QRect(plot.left(), plot.top(), plot.right() - plot.left(), plot.bottom() - plot.top()));
  }
  QPen dotted(ColorSlotColor(grid));
  dotted.setStyle(Qt::DotLine);
  dotted.setWidth(1);
  p.setBrush(Qt::NoBrush);
  for (int axis = 0; axis < 2; ++axis) {
    const uint32_t bit = axis == 0 ? kDisplayXGrid : kDisplayYGrid;
    for (size_t i = 0; i < graphs.size(); ++i) {
      const PlotGraph& g = graphs[i];
      if (!Plotted(g) || (group >= 0 && g.plotGroup != group)) continue;
      if (axis == 1 && g.groupKind == 1) continue;
      const GraphLayout& layout = layouts_[i];
      const QRect& plot = layout.plot;
      if (g.positionInGroup == 0 && (options & bit) != 0) {
        p.setPen(dotted);
        const bool linear = AxisLinear(g, axis);
        if (linear) {
          const int size = (axis == 0 ? plot.right() - plot.left() : plot.bottom() - plot.top()) + 1;
          const int divisions = DivisionCount(true, axis == 1, 0, 1, plot.bottom() - plot.top(), lineHeight);
          const double step = static_cast<double>(size) / divisions;
          // Lines less than two pixels apart would run together into a solid area, so they are
          // left out altogether.
          if (static_cast<int>(step) > 1) {
            for (int j = 0;; ++j) {
              const int position = static_cast<int>((axis == 0 ? plot.left() : plot.top()) + j * step);
              if (position > (axis == 0 ? plot.right() : plot.bottom())) break;
              DrawGridLine(dc, plot, axis == 1, position);
            }
          }
        } else {
          const double low = axis == 0 ? g.xMin : g.yMin;
          const double high = axis == 0 ? g.xMax : g.yMax;
          for (const double v : LogGridValues(low, high, (options & kDisplayMinorLogGrids) != 0)) {
            DrawGridLine(dc, plot, axis == 1, MapValueToPixel(axis == 0 ? layout.x : layout.y, v));
          }
        }
      }
      // The baseline: Y = 0 across the plot in the scale's colour.
      if (axis == 1 && (options & kDisplayBaseline) != 0 && g.scaleLabel && g.groupKind != 1) {
        const int y = MapValueToPixel(layout.y, 0.0);
        if (y > plot.top() && y < plot.bottom()) {
          p.setPen(QPen(ColorSlotColor(DistinctSlot(g.style.lineColor, background))));
          p.drawLine(plot.left() + 1, y, plot.right(), y);
        }
      }
    }
  }
}

void CAPDraw::DrawScales(DrawContext& dc, int group) {
  const std::vector<PlotGraph>& graphs = data->Graphs();
  for (size_t i = 0; i < graphs.size(); ++i) {
    const PlotGraph& g = graphs[i];
    if (!Plotted(g) || (group >= 0 && g.plotGroup != group)) continue;
    DrawScaleNumbers(dc, static_cast<int>(i));
    DrawAxisLabel(dc, static_cast<int>(i), 1, false);
    DrawAxisLabel(dc, static_cast<int>(i), 0, false);
    // The current values go only on a display; on paper the labels stand without them. Each text
    // is drawn before its value, which follows to its right.
    if (dc.IsDisplay()) {
      DrawAxisLabel(dc, static_cast<int>(i), 1, true);
      DrawAxisLabel(dc, static_cast<int>(i), 0, true);
    }
  }
}

int CAPDraw::SelectLabelTextColor(int graph) const {
  // The labels stand outside the plot, so the colour is set against the window's background and
  // not the plot's, as the waveforms' colours are.
  return DistinctSlot(data->Graphs()[static_cast<size_t>(graph)].style.textColor, backgroundSlot);
}

int CAPDraw::SelectScaleColor(int graph, int axis) const {
  // Y numbers take their waveform's colour so that several columns can be told apart. With one Y
  // scale for the whole group they belong to no single waveform and use the common text colour, as
  // the X numbers do.
  return axis == 1 && !data->sameYScales ? SelectLabelTextColor(graph) : textFont.colorSlot;
}

void CAPDraw::DrawScaleNumbers(DrawContext& dc, int graph) {
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  QPainter& p = dc.Painter();
  p.setFont(dc.Painter().font());
  // Erases the strip below the plot and the one to its left before new numbers go on. The left
  // strip is moved up by half a line because Y numbers are centred on their values, so the topmost
  // reaches above the plot. Only the first graph of a group does this; a later one would wipe out
  // the columns already drawn.
  if (g.positionInGroup == 0 && dc.IsDisplay()) {
    const int h = lineHeight;
    p.fillRect(QRect(QPoint(layout.plot.left(), layout.plot.bottom() + 1), QPoint(layout.band.right(), layout.band.bottom())),
               ColorSlotColor(backgroundSlot));
    p.fillRect(QRect(QPoint(0, layout.band.top() - h / 2), QPoint(layout.plot.left() - 1, layout.band.bottom() - h / 2)),
               ColorSlotColor(backgroundSlot));
  }
  if (g.positionInGroup == 0) {
    p.setPen(ColorSlotColor(SelectScaleColor(graph, 0)));
    if (g.xLinear) {
      LinearScaleNumbers(dc, graph, 0, true);
    } else {
      LogScaleNumbers(dc, graph, 0, true);
    }
  }
  if (g.scaleLabel && g.groupKind != 1) {
    p.setPen(ColorSlotColor(SelectScaleColor(graph, 1)));
    if (g.yLinear) {
      LinearScaleNumbers(dc, graph, 1, true);
    } else {
      LogScaleNumbers(dc, graph, 1, true);
    }
  }
}

int CAPDraw::LinearScaleNumbers(DrawContext& dc, int graph, int axis, bool draw) {
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  const double low = axis == 0 ? g.xMin : g.yMin;
  const double high = axis == 0 ? g.xMax : g.yMax;
  const double range = high - low;
  const int plot_size = axis == 0 ? layout.plot.right() - layout.plot.left() : layout.plot.bottom() - layout.plot.top();
  // The same loop measures and draws. When only measuring, the plot's size is not settled yet, as
  // it depends on the width being measured, so a fixed 10 steps stand in for the division count.
  // When drawing, every second division gets a number, and at least the two ends do.
  const int m = draw ? std::max(1, DivisionCount(true, axis == 1, low, high, plot_size, lineHeight) / 2) : 10;
  int widest = 0;
  for (int j = 0; j <= m; ++j) {
    double v = range / m * j + low;
    // Rounding can leave a tiny rest where the scale passes zero, which would be printed as an odd
    // exponent. From -0.3 to 0.7 in tenths, step 3 gives about 5.6e-17 and is set to 0. The first
    // test keeps an empty range from dividing by zero.
    if (range != 0.0 && std::fabs(v / range) < 1e-10) v = 0.0;
    const std::string text = FormatWithCode(g.scaleFormat[static_cast<size_t>(axis)], v, true);
    widest = std::max(widest, dc.TextWidth(text));
    if (!draw) continue;
    const double offset = static_cast<double>(plot_size) / m * j;
    if (axis == 0) {
      DrawScaleNumber(dc, graph, 0, layout.plot.left() + static_cast<int>(offset), layout.plot.bottom() + 1, text);
    } else {
      DrawScaleNumber(dc, graph, 1, 0, layout.plot.bottom() - static_cast<int>(0.5 * lineHeight + offset), text);
    }
  }
  return widest;
}

int CAPDraw::LogScaleNumbers(DrawContext& dc, int graph, int axis, bool draw) {
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  // The ends are put in order first, so an axis running from high to low gets the same labels as
  // one running upwards.
  const double low = std::min(axis == 0 ? g.xMin : g.yMin, axis == 0 ? g.xMax : g.yMax);
  const double high = std::max(axis == 0 ? g.xMin : g.yMin, axis == 0 ? g.xMax : g.yMax);
  const FormatCode& format = g.scaleFormat[static_cast<size_t>(axis)];
  struct Label {
    double value;
    bool decade;
    std::string text;
    QRect rect;
  };
  std::vector<Label> labels;
  double previous = 0.0;
  for (const double v : LogGridValues(low, high, true)) {
    const bool decade = previous == 0.0 || StartsNewDecade(previous, v);
    previous = v;
    // Values before the axis start are dropped, with a small allowance so that a start which
    // differs only by rounding keeps its label. `previous` is updated before this test, so that
    // the next value is still compared with its true neighbour.
    if (v * 1.000001 < low) continue;
    if (decade || labels.empty()) labels.push_back({v, decade, {}, {}});
  }
  // The upper end gets a label even when it is no decade: a scale to 2000 ends with 2000 after
  // 1000. The relative tolerance prevents a second label when the last grid value already is the
  // end.
  if (labels.empty() || std::fabs(labels.back().value - high) > 1e-9 * high) labels.push_back({high, false, {}, {}});
  const AxisMapping& mapping = axis == 0 ? layout.x : layout.y;
  QFontMetrics metrics(dc.Painter().font());
  int widest = 0;
  for (Label& label : labels) {
    label.text = FormatWithCode(format, label.value, false);
    const int w = dc.TextWidth(label.text);
    widest = std::max(widest, w);
    const int pixel = MapValueToPixel(mapping, label.value);
    if (axis == 0) {
      label.rect = QRect(pixel - w / 2, layout.plot.bottom() + 1, w, lineHeight);
    } else {
      label.rect = QRect(0, pixel - lineHeight / 2, w, lineHeight);
    }
  }
  if (!draw) return widest;
  // Of two overlapping labels one is drawn: a decade's before one that is not.
  size_t drawn = 0;
  const Label* last = nullptr;
  for (size_t i = 0; i < labels.size(); ++i) {
    const Label& label = labels[i];
    if (last != nullptr && last->rect.intersects(label.rect) && !(label.decade && !last->decade)) continue;
    if (axis == 0) {
      DrawScaleNumber(dc, graph, 0, label.rect.left() + label.rect.width() / 2, layout.plot.bottom() + 1, label.text);
    } else {
      DrawScaleNumber(dc, graph, 1, 0, label.rect.top(), label.text);
    }
    last = &label;
    ++drawn;
  }
  if (drawn <= 1 && labels.size() > 1) {
    DrawScaleNumber(dc, graph, axis, axis == 0 ? labels.front().rect.center().x() : 0,
                    axis == 0 ? layout.plot.bottom() + 1 : labels.front().rect.top(), labels.front().text);
  }
  return widest;
}

void CAPDraw::DrawScaleNumber(DrawContext& dc, int graph, int axis, int x, int y, const std::string& text) {
  const std::vector<PlotGraph>& graphs = data->Graphs();
  const PlotGraph& g = graphs[static_cast<size_t>(graph)];
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  QPainter& p = dc.Painter();
  const QString q = QString::fromStdString(text);
  if (axis == 1) {
    int column = 0;
    // The column is the graph's place among the group's graphs with a scale label, counted
    // outwards from the plot. With a width of 60 and the plot starting at 130, the first column
    // begins at 68 and the second at 8. The x passed in plays no part for this axis.
    for (size_t i = 0; i <= static_cast<size_t>(graph); ++i) {
      if (Plotted(graphs[i]) && graphs[i].plotGroup == g.plotGroup && graphs[i].scaleLabel) ++column;
    }
    const int width = layout.scaleColumnWidth;
    const int left = layout.plot.left() - column * width - 2;
    textLines_.Draw(p, QRect(left, y, width, lineHeight), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, q);
    return;
  }
  const int w = dc.TextWidth(text);
  // Numbers are centred on their position but kept within the plot's width. In a plot from 100 to
  // 500, a number 40 wide at 300 starts at 280, and one at 500 moves back to 460. The number at
  // the left edge is not centred and starts right there. One too wide for the plot is left out.
  if (x > layout.plot.left()) x = std::max(layout.plot.left(), x - w / 2);
  if (x + w >= layout.plot.right() - 1) x = layout.plot.right() - w;
  if (x + maxCharWidth / 2 < layout.plot.left()) return;
  textLines_.Draw(p, QRect(x, y, w + 2, lineHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, q);
}

void CAPDraw::DrawAxisLabel(DrawContext& dc, int graph, int axis, bool values) {
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  // The graphs of a group share the X axis, so its label is drawn once, for the first of them.
  if (axis == 0 && g.positionInGroup != 0) return;
  QPainter& p = dc.Painter();
  const int background = backgroundSlot;
  const int text_slot = axis == 1 ? SelectLabelTextColor(graph) : textFont.colorSlot;
  const QPoint at = axis == 0 ? layout.xLabel : layout.yLabel;
  const std::string& text = axis == 0 ? g.xText : g.yText;
  const int text_width = axis == 0 ? layout.xTextWidth : layout.yTextWidth;
  // In Cursor mode the read-out at the cursors takes the place of the current value. During a run
  // the cursors are off, so the current value is shown there too.
  if (values && mode == kModeCursor && !running) {
    DrawCursorValues(dc, graph, axis);
    return;
  }
  if (values) {
    // The current value, right-aligned in its column after the text (a held run picture shows
    // the values the analysis began with, as the axes drawn then showed them).
    double v = axis == 0 ? g.currentX : g.currentY;
    bool any_point = data->PointIndex() >= 0 || !data->Store().Graphs().empty();
    // The saved values replace the live ones only while ShowNewPoints renders the held picture,
    // and only for graphs that existed when the hold began.
    if (drawingHeldPicture_ && static_cast<size_t>(graph) < heldLabelValues_.size()) {
      v = heldLabelValues_[static_cast<size_t>(graph)][static_cast<size_t>(axis)];
      any_point = heldLabelsAnyPoint_;
    }
    if (!any_point) return;
    const std::string shown = axis == 1 && g.digital ? FormatDigitalValue(g.compiledY, v, 1)
                                                     : FormatWithCode(g.valueFormat[static_cast<size_t>(axis)], v, true);
    const int column = ValueColumnWidth(dc, graph, axis);
    const QRect box(at.x() + text_width, at.y(), column, lineHeight);
    p.fillRect(box, ColorSlotColor(background));
    p.setPen(ColorSlotColor(text_slot));
    textLines_.Draw(p, box, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(shown));
    return;
  }
  if (axis == 1 && (DisplayOptions() & kDisplayTokens) != 0) {
    DrawToken(dc, 4, graph, QPoint(at.x() - maxCharWidth / 2, at.y() + lineHeight / 2));
  }
  int right_limit = g.groupKind == 1 && axis == 1 ? layout.plot.left() : layout.plot.right();
  // In Cursor mode the text keeps to the first column; the read-out fills the others.
  if (mode == kModeCursor && !running && !(g.groupKind == 1 && axis == 1)) {
    right_limit = std::min(right_limit, layout.plot.left() + CursorColumnWidth(graph));
  }
  // The box is as wide as the text plus 2, but ends at the limit, and is never negative, even when
  // the label starts to the right of it. Fill and clip both use it, so a long text cannot run into
  // the plot or the next column.
  const QRect box(at.x(), at.y(), std::max(0, std::min(text_width + 2, right_limit - at.x())), lineHeight);
  p.fillRect(box, ColorSlotColor(background));
  p.setPen(ColorSlotColor(text_slot));
  p.setClipRect(box);
  const QFont font = p.font();
  if (axis == 1 && graph == CurrentGraph()) {
    // Italic type marks the current graph. SetCurrentGraph redraws the labels for this reason; the
    // upright font goes back afterwards, since the following labels use the same painter.
    QFont italic = font;
    italic.setItalic(true);
    p.setFont(italic);
  }
  textLines_.Draw(p, box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(text));
  p.setFont(font);
  p.setClipping(false);
}

void CAPDraw::DrawGraphLabels(DrawContext& dc, bool values, int group) {
  // Between a change of the graphs and the next layout the two lists may differ in length, and the
  // labels then have no valid places. The next full paint draws them.
  if (data == nullptr || layouts_.size() != data->Graphs().size()) return;
  const std::vector<PlotGraph>& graphs = data->Graphs();
  for (size_t i = 0; i < graphs.size(); ++i) {
    if (!Plotted(graphs[i]) || (group >= 0 && graphs[i].plotGroup != group)) continue;
    DrawAxisLabel(dc, static_cast<int>(i), 1, values);
    DrawAxisLabel(dc, static_cast<int>(i), 0, values);
  }
}

std::string CAPDraw::GetGraphLabel(bool, bool) const { return title; }

QRect CAPDraw::TitleLineRect() const {
  if (data == nullptr || layouts_.size() != data->Graphs().size()) return {};
  const std::vector<PlotGraph>& graphs = data->Graphs();
  for (size_t i = 0; i < graphs.size(); ++i) {
    if (Plotted(graphs[i]) && graphs[i].plotGroup == 1) {
      const GraphLayout& layout = layouts_[i];
      // The offset of a fourteenth of a line matches the one LayoutGraphs adds above the first
      // plot, so exactly one text line fits: with 14-pixel lines and a drawing that starts at 0,
      // the plot begins at 15 and the title has rows 1 to 14.
      return QRect(QPoint(layout.plot.left(), GetDrawRect().top() + lineHeight / 14),
                   QPoint(layout.plot.right(), layout.plot.top() - 1));
    }
  }
  return {};
}

void CAPDraw::DrawTitleLine(DrawContext& dc, bool range) {
  if (data == nullptr || layouts_.size() != data->Graphs().size()) return;
  const std::vector<PlotGraph>& graphs = data->Graphs();
  size_t first = graphs.size();
  for (size_t i = 0; i < graphs.size(); ++i) {
    if (Plotted(graphs[i]) && graphs[i].plotGroup == 1) {
      first = i;
      break;
    }
  }
  if (first == graphs.size()) return;
  QPainter& p = dc.Painter();
  const QRect box = TitleLineRect();
  if (dc.IsDisplay()) p.fillRect(box, ColorSlotColor(backgroundSlot));
  std::string label = GetGraphLabel(true, range);
  const std::string date = FormatDateTime(false);
  const int date_width = dc.TextWidth(date) + dc.TextWidth("X");
  // The label shares its line with the date and time, which keep their full width plus a gap. If
  // it is too long, the first "Temperature" is shortened to "Temp"; what still does not fit is cut
  // off at the narrower box below.
  if (dc.TextWidth(label) > box.width() - date_width) {
    if (const size_t at = label.find("Temperature"); at != std::string::npos) label.replace(at, 11, "Temp");
  }
  p.setPen(ColorSlotColor(textFont.colorSlot));
  textLines_.Draw(p, box.adjusted(0, 0, -date_width, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QString::fromStdString(label));
  textLines_.Draw(p, box, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(date));
}

// ---- Waveforms

QPen CAPDraw::CreateWaveformPen(int graph, int run, int run_count) const {
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  const int background = GetPlotBackgroundSlot();
  int slot = g.style.lineColor;
  if (run > 0 && g.style.rainbow != 0) {
    slot = run % 64;
  } else if (run > 0) {
    // The waveform's own colour first, then those of the graph's other waveforms.
    // Each waveform's later runs take their own stretch of the colours.
    std::vector<int> taken{g.style.lineColor};
    // `before` counts the group's waveforms that stand earlier in the vector; comparing addresses
    // works because its elements lie one after the other. With 3 runs the first waveform's later
    // runs take entries 0 and 1 of the usable colours, and the second's start at 1 * 2 and take
    // entries 2 and 3.
    int before = 0;
    for (const PlotGraph& other : data->Graphs()) {
      if (&other == &g || other.plotGroup != g.plotGroup) continue;
      taken.push_back(other.style.lineColor);
      if (&other < &g) ++before;
    }
    // A caller may name the number of runs, as DrawNewPoints does; otherwise the store's count
    // applies. The count shifts where the later waveforms' colours start, so a different one can
    // give other colours for the same run.
    if (run_count < 1) run_count = data->Store().RunCount();
    slot = RunColorSlot(run, background, taken, before * std::max(1, run_count - 1));
  }
  slot = DistinctSlot(slot, background);
  QPen pen(ColorSlotColor(slot));
  pen.setWidth(std::max(1, g.style.lineWidth));
  pen.setStyle(WaveformPenStyle(g.style.linePattern));
  return pen;
}

void CAPDraw::DrawDataPointSquare(DrawContext& dc, int graph, int x, int y) {
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  if (!layout.plot.contains(x, y)) return;
  // The square grows with the line so that it stays visible on it: 6 pixels wide for a line of
  // width 1, and 10 for a line of width 4.
  const int k = g.style.lineWidth / 2;
  dc.Painter().fillRect(QRect(QPoint(x - 2 - k, y - 2 - k), QPoint(x + 3 + k, y + 3 + k)),
                        ColorSlotColor(DistinctSlot(g.style.lineColor, GetPlotBackgroundSlot())));
}

void CAPDraw::DrawToken(DrawContext& dc, int kind, int graph, QPoint point) {
  if (kind == 1) {
    // Kind 1 draws nothing and ignores the other arguments; it only resets the spacing of the
    // tokens, as a new pass along the lines needs.
    for (GraphLayout& layout : layouts_) layout.lastToken = layout.plot.topLeft();
    return;
  }
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  // The first waveform of a group goes without a token; the others are told from it and from one
  // another by their shapes. Digital graphs have rows of their own and need none.
  if (g.digital || g.positionInGroup == 0) return;
  if (kind != 4 && !layout.plot.contains(point)) return;
  const int plot_width = layout.plot.width();
  // Along a line the tokens keep a horizontal distance: in a plot 800 pixels wide, a point within
  // 40 pixels of the last token gets none. Without this, dense points would cover the line.
  if (kind == 3 && std::abs(point.x() - layout.lastToken.x()) <= 4 * (plot_width / 80)) return;
  int size = std::min(plot_width / 160, layout.plot.height() / 160);
  if (g.style.lineWidth > 1) size += g.style.lineWidth;
  size = std::max(size, 2);
  QPainter& p = dc.Painter();
  const QColor line = ColorSlotColor(DistinctSlot(g.style.lineColor, GetPlotBackgroundSlot()));
  p.setPen(line);
  const int x = point.x();
  const int y = point.y();
  const QRect square(x - size, y - size, 2 * size, 2 * size);
  switch ((g.positionInGroup - 1) % 8) {
    case 0:
      p.setBrush(line);
      p.drawRect(square);
      break;
    case 1:
      p.setBrush(ColorSlotColor(kind == 4 ? backgroundSlot : GetPlotBackgroundSlot()));
      p.drawRect(square);
      break;
    case 2:
      p.drawLine(x - size, y, x + size, y);
      p.drawLine(x, y - size, x, y + size);
      break;
    case 3:
      p.drawLine(x - size, y - size, x + size, y + size);
      p.drawLine(x - size, y + size, x + size, y - size);
      break;
    case 4: {
      const QPoint triangle[] = {{x - size, y + size}, {x + size, y + size}, {x, y - size}};
      p.setBrush(Qt::NoBrush);
      p.drawPolygon(triangle, 3);
      break;
    }
    case 5: {
      const QPoint diamond[] = {{x - size, y}, {x, y - size}, {x + size, y}, {x, y + size}};
      p.setBrush(Qt::NoBrush);
      p.drawPolygon(diamond, 4);
      break;
    }
    case 6:
      p.drawLine(x - size, y, x + size, y);
      p.drawLine(x, y - size, x, y + size);
      p.drawLine(x - size, y - size, x + size, y + size);
      p.drawLine(x - size, y + size, x + size, y - size);
      break;
    default:
      break;
  }
  p.setBrush(Qt::NoBrush);
  layout.lastToken = point;
}

int CAPDraw::DrawBusSection(DrawContext& dc, int graph, double value, int x0, int x1, bool draw) {
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  const int w = layout.digitalHigh + 1;
  const int b = layout.digitalLow - 1;
  const int c = b - w;
  const int m = w + c / 2;
  // `e` is the width of the slanted ends, normally the section's height c. With c = 10, a section
  // 30 wide gets slants of 10; at 12 wide they would cross, so each becomes 12 / 2 - 1 = 5. A
  // section without width ends up at -1 and is not drawn. The middle height is returned in either
  // case, as the data point's square needs it.
  int e = x1 - x0 < c ? x1 - x0 - 1 : c;
  if (x1 - e < x0 + e) e = (x1 - x0) / 2 - 1;
  if (e < 0 || !draw) return m;
  QPainter& p = dc.Painter();
  const QPoint upper[] = {{x0, m}, {x0 + e, w}, {x1 - e, w}, {x1, m}};
  const QPoint lower[] = {{x0, m}, {x0 + e, b}, {x1 - e, b}, {x1, m}};
  p.drawPolyline(upper, 4);
  p.drawPolyline(lower, 4);
  const QString text = QString::fromStdString(FormatDigitalValue(g.compiledY, value, MaxRadixWidth(g.compiledY)));
  const QPen pen = p.pen();
  const QFont font = p.font();
  p.setFont(labelFont);
  const QRect box(QPoint(x0 + 1, w), QPoint(x1 + 1, b));
  // The value is written only where the section is wide enough for it and touches the plot. It
  // uses labelFont at its full size. Pen and font are put back because the caller goes on drawing
  // lines with them.
  if (p.fontMetrics().horizontalAdvance(text) <= x1 - x0 && box.intersects(layout.plot)) {
    p.setPen(ColorSlotColor(DistinctSlot(g.style.textColor, backgroundSlot)));
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
  }
  p.setFont(font);
  p.setPen(pen);
  return m;
}

void CAPDraw::DrawGraphPart(DrawContext& dc, int graph, int x0, int y0, int x1, int y1, bool draw, bool point,
                            double previous_value) {
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  QPainter& p = dc.Painter();
  int square_y = y1;
  // For an analog graph y0 and y1 are pixels; for a digital one they are state codes, and the
  // pixels come from the layout's two levels. `draw` asks for the segment and `point` for the
  // square at its end, so a starting point can be marked without a line leading to it.
  if (!g.digital) {
    if ((g.compiledY.featureFlags & kExprFlagDsp) != 0) {
      // A spectrum line: a stem from the base to the point.
      const int base = g.yLinear ? MapValueToPixel(layout.y, 0.0) : layout.plot.bottom();
      // The stem is drawn even without `draw`, since it joins the point to the base and needs no
      // point before it. The base is kept inside the plot when zero lies outside the Y range.
      p.drawLine(x1, y1, x1, std::clamp(base, layout.plot.top(), layout.plot.bottom()));
    } else if (draw) {
      p.drawLine(x0, y0, x1, y1);
    }
  } else {
    if (!draw) y0 = y1;
    const int h = layout.digitalLow - layout.digitalHigh;
    // Far points can lie at huge pixel positions when a small part of a run is shown. They are
    // pulled in to a few level heights outside the view, which keeps the slants and lines
    // computable while the cut-off parts stay out of sight.
    x0 = std::clamp(x0, -4 * h, layout.plot.right() + 4 * h);
    x1 = std::clamp(x1, -4 * h, layout.plot.right() + 4 * h);
    const int high = layout.digitalHigh;
    const int low = layout.digitalLow;
    const int w = high + 1;
    const int b = low - 1;
    const int c = b - w;
    const int r = std::max(0, x1 - x0 < c ? x1 - x0 - 1 : c);
    if ((g.compiledY.featureFlags & kBusRadixFlags) != 0) {
      square_y = DrawBusSection(dc, graph, previous_value, x0, x1, draw);
      if (point && (DisplayOptions() & kDisplayDataPoints) != 0) DrawDataPointSquare(dc, graph, x1, square_y);
      return;
    }
    // The low three bits select the shape. If the higher bits are all zero, any level other than 0
    // and 3 becomes 5, the box with a line through its middle. So code 2 is drawn as 5, code 10 as
    // 2, and code 57, which stands for values out of range, as 1.
    int level = y0 & 7;
    if ((y0 & 0x1F8) == 0 && level != 0 && level != 3) level = 5;
    const int new_level = y1 & 7;
    switch (level) {
      case 0:
        // The section keeps the old level up to x1, and a vertical edge is drawn there only for a
        // change between 0 and 3. The square sits on the level that is reached.
        square_y = new_level == 3 && draw ? high : low;
        if (draw) {
          if (new_level == 3) p.drawLine(x1, high, x1, low);
          p.drawLine(x0, low, x1, low);
        }
        break;
      // Levels 1 and 2 are closed slanted shapes: in 1 the upper side is shifted to the right, in
      // 2 the lower one. Short sections get a smaller slant through r.
      case 1:
        square_y = high;
        if (draw) {
          const QPoint shape[] = {{x0 + r, w}, {x1, w}, {x1 - r, b}, {x0, b}, {x0 + r, w}};
          p.drawPolyline(shape, 5);
        }
        break;
      case 2:
        square_y = low;
        if (draw) {
          const QPoint shape[] = {{x0, w}, {x1 - r, w}, {x1, b}, {x0 + r, b}, {x0, w}};
          p.drawPolyline(shape, 5);
        }
        break;
      case 3:
        square_y = new_level == 0 && draw ? low : high;
        if (draw) {
          if (new_level == 0) p.drawLine(x1, low, x1, high);
          p.drawLine(x0, high, x1, high);
        }
        break;
      case 4:
      case 5:
        square_y = new_level == 3 ? high : low;
        if (draw) {
          p.setBrush(Qt::NoBrush);
          p.drawRect(QRect(QPoint(x0, w), QPoint(x1, low - 1)));
          if (level == 5) p.drawLine(x0, w + c / 2, x1 + 1, w + c / 2);
        }
        break;
      default:
        return;
    }
  }
  if (point && (DisplayOptions() & kDisplayDataPoints) != 0) DrawDataPointSquare(dc, graph, x1, square_y);
}

void CAPDraw::BeginRunDrawing() {
  // When the drawing is left to the window's event passes, points of the run before may stay
  // noted, since each carries its run number. Otherwise they are drawn now, before the new run
  // adds its own.
  if (!drawAtEventPasses) DrawNewPoints();
}

void CAPDraw::HoldRunDrawing() {
  if (data == nullptr) return;
  const KeepFloatingPointFlags keep;
  // The layout the points are noted for (and the graphs' shared ranges and scale labels, which
  // the run's step control reads), as the drawing of the empty axes made it; nothing is drawn.
  DrawContext dc;
  GetMeasuringDC(dc);
  // Without a layout the list still gets one entry per graph, because PointStored turns away
  // points of graphs that have none.
  if (!LayoutGraphs(dc)) layouts_.resize(data->Graphs().size());
  for (GraphLayout& layout : layouts_) layout.lastToken = layout.plot.topLeft();
  // The labels' values as the axes drawn now would show them.
  heldLabelValues_.clear();
  for (const PlotGraph& g : data->Graphs()) heldLabelValues_.push_back({g.currentX, g.currentY});
  heldLabelsAnyPoint_ = data->PointIndex() >= 0 || !data->Store().Graphs().empty();
  runDrawingHeld_ = true;
}

void CAPDraw::DrawRunTitleLine(DrawContext& dc) {
  if (drawAtEventPasses) {
    // The title is drawn by the next ShowNewPoints, together with the points. A fresh picture
    // clears the mark, as it contains the title already.
    titleLineDue_ = true;
    return;
  }
  DrawTitleLine(dc, false);
  ShowDrawing(TitleLineRect());
}

void CAPDraw::ShowNewPoints() {
  // Two ways lead to the screen. Without a hold the noted points are added to the existing picture
  // and the title line follows if it is due. With a hold nothing of the run has been drawn yet, so
  // the picture is rendered whole from the store.
  if (!runDrawingHeld_) {
    DrawNewPoints();
    if (titleLineDue_) {
      titleLineDue_ = false;
      const KeepFloatingPointFlags keep;
      DrawContext dc;
      GetWindowDC(dc);
      dc.Painter().setFont(layoutFont_);
      DrawTitleLine(dc, false);
      ShowDrawing(TitleLineRect());
    }
    return;
  }
  const KeepFloatingPointFlags keep;
  // The image drawn afresh: the axes as the analysis's beginning drew them, the title line as
  // the run's beginning drew it, every point stored so far.
  for (GraphLayout& layout : layouts_) layout.lastToken = layout.plot.topLeft();
  // Set just around the rendering, so that the labels show the values saved by HoldRunDrawing.
  // OnDraw ends the hold during this, and later points are then added one by one.
  drawingHeldPicture_ = true;
  RenderImage();
  drawingHeldPicture_ = false;
  ShowDrawing();
}

void CAPDraw::DropHeldRunDrawing() {
  if (!runDrawingHeld_) return;
  // Gives up the hold without drawing anything. The lines' ends move to the newest noted points,
  // so that later segments would start from there.
  runDrawingHeld_ = false;
  PassNotedPoints();
}

namespace {

bool SameAxisMapping(const AxisMapping& a, const AxisMapping& b) {
  // Compared exactly and without a tolerance: even a small difference in scale can move a point to
  // the next pixel, and then the old picture no longer fits.
  return a.scale == b.scale && a.offset == b.offset && a.linear == b.linear;
}

// Whether the graphs are laid out alike: their points land on the same pixels and their labels,
// scales and title line in the same places.
bool SameRunLayouts(const std::vector<GraphLayout>& a, const std::vector<GraphLayout>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].plot != b[i].plot || a[i].band != b[i].band || !SameAxisMapping(a[i].x, b[i].x) ||
        !SameAxisMapping(a[i].y, b[i].y) || a[i].digitalLow != b[i].digitalLow || a[i].digitalHigh != b[i].digitalHigh ||
        a[i].xLabel != b[i].xLabel || a[i].yLabel != b[i].yLabel || a[i].xTextWidth != b[i].xTextWidth ||
        a[i].yTextWidth != b[i].yTextWidth || a[i].scaleColumnWidth != b[i].scaleColumnWidth) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool CAPDraw::LayoutGraphsForRun(DrawContext& dc) {
  // With no points waiting, or with a held picture that is drawn whole later, the old layout is of
  // no further use and can simply be replaced.
  if (notedPoints_.empty() || runDrawingHeld_) return LayoutGraphs(dc);
  std::vector<GraphLayout> before = layouts_;
  const bool laid_out = LayoutGraphs(dc);
  // In an unchanged layout the points may go on waiting, as they will land on the same pixels.
  if (SameRunLayouts(before, layouts_)) return laid_out;
  // The points of the runs before go where the layout they were noted for puts them.
  std::swap(before, layouts_);
  // A device can have only one active painter, and DrawNewPoints opens its own on the same window.
  // So this context lets go first and is attached again afterwards. The second swap brings the new
  // layout back and drops the old one with the line ends written into it.
  dc.Attach(nullptr);
  DrawNewPoints();
  GetWindowDC(dc);
  std::swap(before, layouts_);
  return laid_out;
}

bool CAPDraw::FinishRunPicture(const std::vector<GraphLayout>& live) {
  // Tries to turn the picture drawn during the run into the one a full repaint would give, with
  // less drawing. False means the caller cannot rely on that. Anything that lies over the lines or
  // is drawn point by point rules it out: objects, cursors, tokens and data points, as does a
  // picture of the wrong size.
  if (data == nullptr || runDrawingHeld_ || plottingStopped || running || mode == kModeCursor ||
      !plotObjects.empty() || !drawRectOverride.isNull() || ImageStale() || ImageSize().isEmpty() ||
      ImageSize() != QSize(std::max(1, width()), std::max(1, height())) ||
      (DisplayOptions() & (kDisplayTokens | kDisplayDataPoints)) != 0) {
    return false;
  }
  // The lines after the first of their band: the passes drew the band's lines in turn, so
  // where they cross, an earlier line of a later run may lie over a later line; the picture
  // drawn afresh draws each line whole, one after the other.
  std::vector<bool> band_taken;
  std::vector<int> drawn_again;
  const std::vector<PlotGraph>& graphs = data->Graphs();
  for (size_t i = 0; i < graphs.size(); ++i) {
    const PlotGraph& g = graphs[i];
    if (!Plotted(g) || g.hidden) continue;
    // Digital levels and spectrum stems are not handled by the plain line redrawing below, so one
    // such graph is enough to give up.
    if (g.digital || (g.compiledY.featureFlags & kExprFlagDsp) != 0 || g.plotGroup < 0) return false;
    const auto band = static_cast<size_t>(g.plotGroup);
    if (band >= band_taken.size()) band_taken.resize(band + 1, false);
    // The first visible line of a band lies underneath and can stay. With lines A, B and C in one
    // band, B and C are drawn again in that order, which puts them on top as a full repaint would.
    if (band_taken[band]) drawn_again.push_back(static_cast<int>(i));
    band_taken[band] = true;
  }
  // The points still noted go where the run's layout puts them (drawn for nothing when the
  // layout changed: the picture drawn afresh passes them by).
  DrawNewPoints();
  const KeepFloatingPointFlags keep;
  DrawContext dc;
  GetWindowDC(dc);
  // The values at the end of the run may have changed ranges or label widths. Then the lines
  // already on the picture are in the wrong place, and only a fresh drawing helps.
  if (!LayoutGraphs(dc) || !SameRunLayouts(live, layouts_)) return false;
  // The values of the labels and the title line as the analysis left them.
  for (const int graph : drawn_again) DrawAllPoints(dc, -1, graph, true);
  DrawGraphLabels(dc, true, -1);
  titleLineDue_ = false;
  DrawTitleLine(dc, true);
  DeleteTrackerBitmaps();
  // The painter must let go of the picture before the window paints from it.
  dc.Attach(nullptr);
  update();
  return true;
}

void CAPDraw::paintEvent(QPaintEvent* event) {
  // (A picture waiting to be drawn afresh draws every stored point anyway.)
  if (runDrawingHeld_ && !ImageStale()) {
    // The hold ends at the first paint after it began, unless the picture is to be redrawn anyway,
    // so no run output is missing from what the window shows.
    ShowNewPoints();
    // The whole image changed: the rest of the view is painted too.
    if (event->rect() != rect()) ShowDrawing();
  }
  CANDraw::paintEvent(event);
}

void CAPDraw::PointStored(int graph, bool force) {
  // The conversion to an unsigned index also turns a negative graph into a huge one, so this
  // single comparison rejects both ends.
  if (data == nullptr || painting || plottingStopped || static_cast<size_t>(graph) >= layouts_.size()) return;
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  if ((g.flags & kGraphPlot) == 0 || g.hidden) return;
  // Only the values: their pixels are found when the point is drawn (the layout stays the same
  // until then), which keeps the run's floating-point state out of it.
  const int32_t run = std::max(0, data->Store().RunCount() - 1);
  // The run number is stored with the point because a new run may begin before it is drawn, and
  // its colour depends on the run it came from.
  const NotedPoint point{graph, force, run, data->PointIndex(), g.currentX, g.currentY};
  if (runDrawingHeld_) {
    // A held picture is drawn afresh from the store: of the noted points it needs only each
    // graph's newest, which takes the place of the one before.
    for (auto noted = notedPoints_.rbegin(); noted != notedPoints_.rend(); ++noted) {
      if (noted->graph == graph) {
        *noted = point;
        return;
      }
    }
    notedPoints_.push_back(point);
    return;
  }
  notedPoints_.push_back(point);
  // Points are drawn in batches, as opening a painter for each would slow the run down. The limit
  // also bounds how many can pile up between two paints.
  if (notedPoints_.size() >= kNotedPointsDrawn) DrawNewPoints();
}

QPoint CAPDraw::NotedPixel(const NotedPoint& point) const {
  return QPoint(ValueToPixel(point.graph, 0, point.x), ValueToPixel(point.graph, 1, point.value));
}

void CAPDraw::DrawNewPoints() {
  // While the picture is held the noted points stay in the list: the render that ends the hold
  // still needs the newest of them. If plotting has stopped, they are thrown away instead.
  if (notedPoints_.empty() || runDrawingHeld_) return;
  if (data == nullptr || plottingStopped) {
    notedPoints_.clear();
    return;
  }
  const KeepFloatingPointFlags keep;
  DrawContext dc;
  GetWindowDC(dc);
  QPainter& p = dc.Painter();
  const std::vector<PlotGraph>& graphs = data->Graphs();
  // Each graph's pen is made once for each run whose points the pass draws (a later run's
  // colour looks at the other graphs).
  std::vector<QPen> pens(graphs.size());
  std::vector<int32_t> pen_run(graphs.size(), -1);
  const auto pen_of = [&](size_t graph, int32_t run) -> const QPen& {
    if (pen_run[graph] != run) {
      // In the colour the run had while it was the newest.
      pens[graph] = CreateWaveformPen(static_cast<int>(graph), run, run + 1);
      pen_run[graph] = run;
    }
    return pens[graph];
  };
  QRect clip;
  const auto clip_to = [&](size_t graph) {
    const GraphLayout& layout = layouts_[graph];
    // One pixel more than the plot on the right and at the bottom, the same clip as in
    // DrawAllPoints, so live lines and redrawn ones are cut off alike.
    const QRect graph_clip(layout.plot.topLeft(), layout.plot.bottomRight() + QPoint(1, 1));
    if (graph_clip != clip) {
      p.setClipRect(graph_clip);
      clip = graph_clip;
    }
  };
  QRect dirty;
  // The plain lines' segments wait per graph and go out graph by graph, each graph's in one
  // call with its pen set once: the points of several graphs come in turn, point by point.
  // Anything else drawn (digital levels, bus texts, stems, tokens, data points) first lets the
  // waiting lines out, so that it is drawn over them as it was noted.
  // Each graph's waiting segments are of one run (the points of several runs wait together when
  // the runs' ends leave them to the window's events).
  std::vector<PendingLine> pending(graphs.size(), PendingLine::ForImage(QRect(QPoint(0, 0), ImageSize())));
  std::vector<int32_t> pending_run(graphs.size(), -1);
  bool any_pending = false;
  const auto flush_lines = [&] {
    if (!any_pending) return;
    for (size_t graph = 0; graph < pending.size(); ++graph) {
      PendingLine& line = pending[graph];
      if (line.Empty()) continue;
      p.setPen(pen_of(graph, pending_run[graph]));
      clip_to(graph);
      line.DrawTo(p, clip);
    }
    any_pending = false;
  };
  const bool lines_only = (DisplayOptions() & (kDisplayTokens | kDisplayDataPoints)) == 0;
  for (const NotedPoint& point : notedPoints_) {
    const auto graph = static_cast<size_t>(point.graph);
    if (graph >= layouts_.size() || graph >= graphs.size()) continue;
    const PlotGraph& g = graphs[graph];
    GraphLayout& layout = layouts_[graph];
    // The values become pixels only here, with the layout in force now. That is why a change of
    // layout has to draw the waiting points first.
    const QPoint pixel = NotedPixel(point);
    layout.currentX = pixel.x();
    layout.currentY = pixel.y();
    layout.currentValue = point.value;
    // What the new segment may cover: the rectangle between the two points (an analog line),
    // the graph's plot otherwise (digital levels, bus texts, stems, tokens).
    QRect covered = layout.plot.adjusted(-2, -2, 3, 3);
    const bool plain_line = !g.digital && (g.compiledY.featureFlags & kExprFlagDsp) == 0 && lines_only;
    if (plain_line) {
      // Normalising is needed because a line may run to the left or upwards. The margin of 4
      // leaves room for the pen's width, and the intersection keeps the area to be shown within
      // the plot.
      covered = QRect(QPoint(layout.previousX, layout.previousY), QPoint(layout.currentX, layout.currentY))
                    .normalized()
                    .adjusted(-4, -4, 4, 4)
                    .intersected(covered);
    }
    dirty |= covered;
    if (plain_line) {
      // What DrawNewSegment does for a plain line, with the segment kept for the graph's call.
      const int32_t index = point.pointIndex;
      const bool first = index == 0 && !point.force;
      const bool moved = layout.currentX != layout.previousX || layout.currentY != layout.previousY;
      // No segment leads to the first point of a run or to its leading points. With leadingPoints
      // at 2, points 0 to 2 only move the line's end, and the first segment runs from 2 to 3. A
      // point on the same pixel as the one before is skipped, except among the first three.
      if (!first && index > g.leadingPoints && (moved || index < 3)) {
        if (pending_run[graph] != point.run) {
          // A line of another run: what waits goes out in its own run's pen first.
          flush_lines();
          pending_run[graph] = point.run;
          const QPen& pen = pen_of(graph, point.run);
          pending[graph].SetThin(pen.style() == Qt::SolidLine && pen.width() <= 1);
        }
        pending[graph].Add(layout.previousX, layout.previousY, layout.currentX, layout.currentY);
        any_pending = true;
      }
      // The end moves on even if no segment was added; otherwise the next one would start at a
      // point left behind, for instance in the run before.
      layout.previousX = layout.currentX;
      layout.previousY = layout.currentY;
      layout.previousValue = layout.currentValue;
      continue;
    }
    flush_lines();
    // The pen again for every segment (a token takes its own); the clip only when it changes.
    p.setPen(pen_of(graph, point.run));
    clip_to(graph);
    DrawNewSegment(dc, point.graph, point.force, point.pointIndex);
  }
  flush_lines();
  // The list is emptied and the painter released before the picture is shown, so a paint that
  // follows finds nothing left to draw twice.
  notedPoints_.clear();
  p.setClipping(false);
  dc.Attach(nullptr);
  if (!dirty.isEmpty()) ShowDrawing(dirty);
}

void CAPDraw::PassNotedPoints() {
  const KeepFloatingPointFlags keep;
  // Only each graph's newest noted point moves its line's end: they are found from the newest
  // back.
  std::vector<bool> passed(layouts_.size(), false);
  size_t left = passed.size();
  // Going backwards, the first point met for a graph is its newest. For the notes A1, B1, A2, B2
  // in a view of two graphs, B2 and A2 are taken and the walk ends before the older two.
  for (auto it = notedPoints_.rbegin(); it != notedPoints_.rend() && left > 0; ++it) {
    const NotedPoint& point = *it;
    const auto graph = static_cast<size_t>(point.graph);
    if (data == nullptr || graph >= layouts_.size() || graph >= data->Graphs().size() || passed[graph]) continue;
    passed[graph] = true;
    --left;
    GraphLayout& layout = layouts_[graph];
    const QPoint pixel = NotedPixel(point);
    // Current and previous are set together, so the next segment starts at this point and none is
    // drawn up to it.
    layout.currentX = layout.previousX = pixel.x();
    layout.currentY = layout.previousY = pixel.y();
    layout.currentValue = layout.previousValue = point.value;
  }
  notedPoints_.clear();
}

void CAPDraw::DrawNewSegment(DrawContext& dc, int graph, bool force, int32_t index) {
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  const bool first = index == 0 && !force;
  int y0 = layout.previousY;
  double value0 = layout.previousValue;
  // A forced digital point uses the new value for the whole stretch from the previous X, so it is
  // drawn level and not as a change.
  if (g.digital && force) {
    y0 = layout.currentY;
    value0 = layout.currentValue;
  }
  const bool moved = layout.currentX != layout.previousX || layout.currentY != layout.previousY;
  // A run's first point has no segment, but comes through here when data points are shown, so that
  // its square is drawn. The two flags passed on differ by one: a point at leadingPoints gets a
  // square, while lines start with the one after it.
  if ((!first || (DisplayOptions() & kDisplayDataPoints) != 0) && (moved || index < 3)) {
    DrawGraphPart(dc, graph, layout.previousX, y0, layout.currentX, layout.currentY,
                  !first && index > g.leadingPoints, index >= g.leadingPoints, value0);
    if ((DisplayOptions() & kDisplayTokens) != 0) DrawToken(dc, 3, graph, QPoint(layout.previousX, y0));
  }
  layout.previousX = layout.currentX;
  layout.previousY = layout.currentY;
  layout.previousValue = layout.currentValue;
}

void CAPDraw::DrawAllPoints(DrawContext& dc, int group, int only_graph, bool into_image) {
  std::vector<PlotGraph>& graphs = data->MutableGraphs();
  WaveformStore& store = data->Store();
  const bool squares = (DisplayOptions() & (kDisplayDataPoints | kDisplayTokens)) != 0;
  QPainter& p = dc.Painter();
  for (size_t i = 0; i < graphs.size() && i < store.Graphs().size(); ++i) {
    const PlotGraph& g = graphs[i];
    if (!Plotted(g) || g.hidden || (group >= 0 && g.plotGroup != group)) continue;
    if (only_graph >= 0 && i != static_cast<size_t>(only_graph)) continue;
    const StoreGraph& stored = store.Graphs()[i];
    // A graph without stored points has no valid run bounds, so it is left before these are read.
    if (stored.newestIndex < 0) continue;
    const GraphLayout& layout = layouts_[i];
    p.setClipRect(QRect(layout.plot.topLeft(), layout.plot.bottomRight() + QPoint(1, 1)));
    const int x_row = stored.rows[kStoreRowX];
    const int y_row = stored.rows[kStoreRowY];
    for (size_t run = 0; run < static_cast<size_t>(store.RunCount()) && run < stored.firstIndex.size(); ++run) {
      const int32_t first = stored.firstIndex[run];
      // The newest stored point limits a run whose recorded end lies beyond it, so no value is
      // read that has not been written.
      const int32_t last = std::min(stored.lastIndex[run], stored.newestIndex);
      if (first < 0 || last < first) continue;
      p.setPen(CreateWaveformPen(static_cast<int>(i), static_cast<int>(run)));
      if (g.digital || squares) {
        // Every stored point as it was drawn during the run.
        int px = MapValueToPixel(layout.x, store.GetValue(x_row, first));
        const double y_first = store.GetValue(y_row, first);
        int py = g.digital ? DigitalStateCode(y_first) : MapValueToPixel(layout.y, y_first);
        double pv = y_first;
        // The first point has no segment, so its square is drawn by a call of its own, with both
        // ends on the same spot.
        if ((DisplayOptions() & kDisplayDataPoints) != 0) {
          DrawGraphPart(dc, static_cast<int>(i), px, py, px, py, false, true, pv);
        }
        for (int32_t k = first + 1; k <= last; ++k) {
          const int x = MapValueToPixel(layout.x, store.GetValue(x_row, k));
          const double yv = store.GetValue(y_row, k);
          const int y = g.digital ? DigitalStateCode(yv) : MapValueToPixel(layout.y, yv);
          // Counted from the run's own first point, not from the start of the store, so the
          // leading points of each run are left out.
          DrawGraphPart(dc, static_cast<int>(i), px, py, x, y, k - first > g.leadingPoints, k - first >= g.leadingPoints,
                        pv);
          if (!g.digital && (DisplayOptions() & kDisplayTokens) != 0) DrawToken(dc, 3, static_cast<int>(i), QPoint(px, py));
          px = x;
          py = y;
          pv = yv;
        }
        if (g.digital && !running) {
          // The level held to the end of the plot (a run in progress draws it as it goes).
          DrawGraphPart(dc, static_cast<int>(i), px, py, layout.plot.right(), py, true, false, pv);
        }
        continue;
      }
      // An analog line thinned to the pixels, as the live drawing thins it (PendingLine): the
      // same pixels as every segment; drawn into the view's image, they are written directly.
      PendingLine line = into_image ? PendingLine::ForImage(QRect(QPoint(0, 0), ImageSize())) : PendingLine(true);
      // Leading points are stepped over at once: with first = 100 and 2 of them, the line begins
      // at 102 and its first segment ends at 103.
      const int32_t start = first + std::max(0, g.leadingPoints);
      int px = MapValueToPixel(layout.x, store.GetValue(x_row, start));
      int py = MapValueToPixel(layout.y, store.GetValue(y_row, start));
      // The values are read a block's stretch at a time (the X and Y rows of one block stay
      // reachable together).
      for (int32_t k = start + 1; k <= last;) {
        int32_t x_count = 0, y_count = 0;
        const double* xs = store.ValuesFrom(x_row, k, x_count);
        const double* ys = store.ValuesFrom(y_row, k, y_count);
        // If a row offers no direct stretch of values, this one point is read singly and the loop
        // tries again with the next.
        if (xs == nullptr || ys == nullptr) {
          const int x = MapValueToPixel(layout.x, store.GetValue(x_row, k));
          const int y = MapValueToPixel(layout.y, store.GetValue(y_row, k));
          line.Add(px, py, x, y);
          px = x;
          py = y;
          ++k;
          continue;
        }
        // Only as many values as both rows offer and the run still has: with 100 X values, 60 Y
        // values and 80 points left, 60 are taken, and the next round starts behind them.
        const int32_t count = std::min({x_count, y_count, last - k + 1});
        // This i counts values within the stretch and hides the graph's index of the same name, so
        // the graph must not be looked up inside this loop.
        for (int32_t i = 0; i < count; ++i) {
          const int x = MapValueToPixel(layout.x, xs[i]);
          const int y = MapValueToPixel(layout.y, ys[i]);
          line.Add(px, py, x, y);
          px = x;
          py = y;
        }
        k += count;
      }
      // A run with a single drawable point has no segment and would leave no trace, so it gets a
      // dot.
      if (line.Empty()) line.AddDot(px, py);
      line.DrawTo(p, QRect(layout.plot.topLeft(), layout.plot.bottomRight() + QPoint(1, 1)));
    }
    p.setClipping(false);
  }
}

/*
 * Measures one value on the runs of a Monte Carlo analysis and shows the values as a histogram
 * with their statistics. RebuildData measures anew, lists the values and sets rangeReset; the next
 * paint then takes the displayed range, counts the intervals, draws the bars and writes the
 * results back into the labels and edits. The edits work the other way round: they ask for a
 * paint, and that paint reads the typed range. A stored window must go through ApplyRecord before
 * RebuildData, since the record says what to measure, and StoreRecord turns the live state back
 * into a record.
 */
#include "specialplots/ui/monte_carlo_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>

#include "core/error_codes.h"
#include "core/number_parse.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/font_ui.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"
#include "specialplots/ui/monte_carlo_sheet.h"
#include "specialplots/ui/special_plot_print.h"

namespace {

constexpr int kValueListWidth = 120;

// One decimal, with a closing ".0" cut off: 12.5 stays "12.5", 12.0 becomes "12" and 0.04 becomes
// "0". The length test keeps the start position of the comparison from going below zero.
std::string PercentText(double percent) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", percent);
  std::string s = text;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

}  // namespace

// CANDraw comes first in the list of bases, so it is already constructed when the second base
// receives the reference to it.
CMCDraw::CMCDraw() : MeasuringPlotView(static_cast<CANDraw&>(*this)) {
  kind = kWindowMonteCarlo;
  // Of the modes on its tool bar the window takes Select: it shows the graphic objects its
  // circuit file gave it and those pasted into it, but does not draw new ones.
  SetOfferedCommands({kModeSelect});
  MapSpecialPlotPrintCommands(*this);
  const char* labels[] = {"Low", "Mean", "High", "Sigma"};
  for (int k = 0; k < 4; ++k) {
    // No member holds these captions; resizeEvent finds them again by object name, so the names
    // here and there must agree.
    auto* label = new QLabel(labels[k], this);
    SetControlId(*label, kIdFirstStatisticLabel + k);
    label->setObjectName(QString("statisticLabel%1").arg(k));
    statisticValues[k] = new QLabel(this);
    SetControlId(*statisticValues[k], kIdFirstStatisticValue + k);
  }
  percentDisplayed = new QLabel(this);
  SetControlId(*percentDisplayed, kIdPercentDisplayed);
  const char* edit_labels[] = {"Intervals", "Low", "High"};
  // Pointers to the members let one loop create the three edits. Their order must follow the
  // control numbers, which run on from kIdIntervalsEdit.
  QLineEdit** edits[] = {&intervalsEdit, &lowEdit, &highEdit};
  for (int k = 0; k < 3; ++k) {
    auto* label = new QLabel(edit_labels[k], this);
    label->setObjectName(QString("editLabel%1").arg(k));
    *edits[k] = new QLineEdit(this);
    SetControlId(**edits[k], kIdIntervalsEdit + k);
  }
  valueList = new QListWidget(this);
  SetControlId(*valueList, kIdValueList);
  // The number of intervals: 2 to 200, anything else keeps the number in force.
  connect(intervalsEdit, &QLineEdit::editingFinished, this, [this] {
    const int typed = static_cast<int>(ParseInt(intervalsEdit->text().toStdString()));
    if (typed >= kMinimumIntervals && typed <= kMaximumIntervals) intervals = typed;
    // The edit is rewritten in either case, so a refused entry such as 1 gives way to the number
    // still in force.
    intervalsEdit->setText(QString::number(intervals));
    InvalidateAll();
  });
  for (QLineEdit* edit : {lowEdit, highEdit}) {
    // Nothing is parsed here: TakeDisplayedRange reads both texts during the paint this asks for.
    connect(edit, &QLineEdit::editingFinished, this, [this] { InvalidateAll(); });
  }
  MapCommand(kCommandProperties, [this](int) { ShowMonteCarloSheet(1); });
  MapUpdate(kCommandProperties, [this](CommandState& state) { state.Enable(!SourceBusy()); });
  MapCommand(kCommandMonteCarloFont, [this](int) { ChooseTextFont(); });
  MapUpdate(kCommandMonteCarloFont, [](CommandState& state) { state.Enable(true); });
}

// The compiled condition belongs to the window and is released with it.
CMCDraw::~CMCDraw() { FreeCompiledExpr(condition); }

void CMCDraw::ChooseTextFont() {
  if (!ChooseFontForSpec(window(), record.font)) return;
  MarkCircuitModified();
  InvalidateAll();
}

QFont CMCDraw::HistogramFont(int width) const {
  CFont2 made;
  CreateFontFromSpec(made, record.font);
  QFont text_font = made.Font();
  // The size set in the font record gives way to one that follows the width: 605 pixels give 600 *
  // 16 / 600 = 16 points, 305 give 8. Below 155 pixels the quotient falls under 4 and the lower
  // limit holds.
  text_font.setPointSize(std::max(4, (width - 5) * 16 / 600));
  return text_font;
}

void CMCDraw::RebuildData() {
  const RunGrid grid = Grid();
  // Emptied first, so that without a view or a graph the window shows an empty list and a bare
  // histogram area instead of the previous values.
  values = MonteCarloValues{};
  if (grid.view != nullptr && !grid.view->Graphs().empty()) {
    // Must come before the title, which is made only when the measured graph was found; otherwise
    // the old title stays.
    spec.FindGraph(grid);
    if (autoTitle && spec.graphIndex >= 0) {
      title = spec.FormatPerformanceCall(true);
      if (grid.temperatureList) {
        char text[64];
        // The run asked for is the run count times the held temperature's case, capped at the last
        // stored run: a count of 10 and case 2 give run 20, or run 14 when 15 runs are stored.
        std::snprintf(text, sizeof text, ": Temperature=%g",
                      RunAxisValue(grid, kStepVariableTemperature, std::min(GetRunCount(grid) * spec.tempCase, grid.storedRuns - 1)));
        title += text;
      }
    }
    BuildMonteCarloValues(spec, grid, condition, values);
  }
  // The caption is built from the title, so it follows once the title is settled. The cast gives
  // null while the view has no frame of this type, and the caption is then left alone.
  if (auto* f = dynamic_cast<CMCFrame*>(frame)) f->UpdateCaption();
  intervalsEdit->setText(QString::number(intervals));
  // These are still the texts of the last paint. With rangeReset set, the next paint that has
  // values ignores them and writes the new data's range over them.
  lowEdit->setText(QString::fromStdString(lowText));
  highEdit->setText(QString::fromStdString(highText));
  rangeReset = true;
  valueList->clear();
  for (const double v : values.values) valueList->addItem(QString::fromStdString(FormatValue(v)));
  InvalidateAll();
}

MonteCarloStatistics CMCDraw::Statistics() const {
  return GetValueRange(values.values, static_cast<int>(values.values.size()));
}

std::string CMCDraw::FormatValue(double value) const { return FormatMonteCarloValue(values, valueFormat, value); }

bool CMCDraw::ShowMonteCarloSheet(int start_mode) {
  // A running analysis gives the same false as a cancelled sheet, so a caller can't tell the two
  // apart.
  if (SourceBusy()) return false;
  CMCGetSheet sheet(*this, start_mode, window());
  if (sheet.DoModal() != kIdOk) return false;
  MarkCircuitModified();
  return true;
}

void CMCDraw::ApplyRecord(const MonteCarloWindowRecord& saved) {
  // The whole record is kept, including the parts without a member of their own, so that
  // StoreRecord can hand them on. The fields copied out below are the live ones from here on.
  record = saved;
  TakeWindowRecord(saved);
  title = saved.title;
  autoTitle = saved.autoTitle != 0;
  spec = saved.spec;
  // A record from a file may hold any number; it is brought to the nearest limit, where the edit
  // would refuse it.
  intervals = std::clamp(saved.intervals, kMinimumIntervals, kMaximumIntervals);
  valueFormat = saved.format;
}

void CMCDraw::StoreRecord(AnalysisFileData& file) {
  // Starts from the kept record and lays the live members over it, because their copies inside the
  // record are not updated while the window is open.
  MonteCarloWindowRecord saved = record;
  FillWindowRecord(saved);
  saved.title = title;
  saved.autoTitle = autoTitle ? 1 : 0;
  saved.spec = spec;
  saved.intervals = intervals;
  saved.format = valueFormat;
  file.monteCarloWindows.push_back(std::move(saved));
}

void CMCDraw::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* statistics = menu.addAction("&Statistics");
  statistics->setObjectName("monteCarloStatistics");
  statistics->setEnabled(!SourceBusy());
  connect(statistics, &QAction::triggered, this, [] {
    // Without an application or a main window the command is dropped silently.
    if (MdiMainFrame* main = UiApplication::Current() != nullptr ? UiApplication::Current()->MainWindow() : nullptr) {
      main->OnCommand(kCommandMonteCarloStatistics);
    }
  });
  menu.exec(event->globalPos());
}

QRect CMCDraw::histogramRect() const {
  const QFontMetrics metrics(font());
  // One text line of the widget's font plus 2 is the unit of the layout; resizeEvent computes the
  // same unit and the two must stay equal. The width gives up three margins and the value list,
  // the height one unit above and five below. With a unit of 18, a window of 800 by 600 leaves 626
  // by 492.
  const int c = metrics.height() + metrics.leading() + 2;
  return QRect(c, c, std::max(0, width() - 3 * c - kValueListWidth), std::max(0, height() - 6 * c));
}

void CMCDraw::resizeEvent(QResizeEvent* event) {
  const QFontMetrics metrics(font());
  const int c = metrics.height() + metrics.leading() + 2;
  const int r = (metrics.height() + metrics.leading()) * 3 / 2;
  const int w = width(), h = height();
  const QRect plot = histogramRect();
  valueList->setGeometry(w - kValueListWidth - c, c, kValueListWidth, plot.height());
  // This is the same condition under which histogramRect has a width above zero, so list and
  // histogram disappear together.
  valueList->setVisible(w > kValueListWidth + 3 * c);
  for (int k = 0; k < 4; ++k) {
    // Rows are counted from the bottom edge: Sigma (k = 3) starts at h - c and Low at h - 4c. The
    // percentage sits at h - 5c, exactly where the histogram ends.
    if (auto* label = findChild<QLabel*>(QString("statisticLabel%1").arg(k))) label->setGeometry(c, h - (4 - k) * c, 50, c);
    statisticValues[k]->setGeometry(c + 105, h - (4 - k) * c, 100, c);
  }
  percentDisplayed->setGeometry(c, h - 5 * c, 180, c);
  QLineEdit* edits[] = {intervalsEdit, lowEdit, highEdit};
  for (int k = 0; k < 3; ++k) {
    const int y = h - (3 - k) * (r + 2);
    if (auto* label = findChild<QLabel*>(QString("editLabel%1").arg(k))) label->setGeometry(c + 215, y, 80, r);
    edits[k]->setGeometry(c + 295, y, 120, r);
  }
  CANDraw::resizeEvent(event);
}

// The displayed range: the data's after a rebuild, else what the edits hold (a text that
// differs from the shown value is read), put in order and kept inside the data.
void CMCDraw::TakeDisplayedRange() {
  const MonteCarloStatistics data = Statistics();
  if (rangeReset) {
    displayedLow = data.low;
    displayedHigh = data.high;
    rangeReset = false;
  } else {
    const std::string low = lowEdit->text().trimmed().toStdString();
    const std::string high = highEdit->text().trimmed().toStdString();
    // Comparing texts instead of numbers keeps the precision of an untouched bound: if 1.23456 is
    // shown as "1.23", the unchanged text leaves 1.23456 in force rather than rounding it to 1.23.
    if (low != FormatValue(displayedLow)) displayedLow = ParseNumber(low);
    if (high != FormatValue(displayedHigh)) displayedHigh = ParseNumber(high);
    ClampDisplayedRange(data, displayedLow, displayedHigh);
  }
  // Formatted after the clamping, so the edits will show the range really in force and the next
  // paint recognises them as unchanged.
  lowText = FormatValue(displayedLow);
  highText = FormatValue(displayedHigh);
}

void CMCDraw::OnDraw(DrawContext& dc) {
  QPainter& painter = dc.Painter();
  painter.fillRect(rect(), ColorSlotColor(record.windowBackground));
  // The graphic objects over the window: those behind the histogram first, the others over it.
  DrawPlotObjectsIn(dc, -1, 1);
  DrawHistogram(dc);
  DrawPlotObjectsIn(dc, -1, 0);
}

void CMCDraw::DrawHistogram(DrawContext& dc) {
  QPainter& painter = dc.Painter();
  QRect area = histogramRect();
  // Leaving before TakeDisplayedRange keeps a pending rangeReset or a typed range waiting until
  // the window is large enough.
  if (area.width() < 10 || area.height() < 10) return;
  painter.fillRect(area, ColorSlotColor(record.backgroundColor));
  painter.setPen(ColorSlotColor(record.font.colorSlot));
  painter.drawRect(area.adjusted(0, 0, -1, -1));
  // Without values there is no range to take either, so rangeReset stays set for the first paint
  // that has some.
  if (values.values.empty() || !Grid().monteCarloOn) {
    counts.clear();
    percentShown = 0.0;
    return;
  }
  const QFont text_font = HistogramFont(area.width());
  painter.setFont(text_font);
  const QFontMetrics metrics(text_font);
  const int line = metrics.height() + metrics.leading();
  painter.drawText(QRect(area.left(), area.top() + line / 14, area.width(), line), Qt::AlignCenter,
                   QString::fromStdString(title));

  const MonteCarloStatistics data = Statistics();
  TakeDisplayedRange();
  counts = CountHistogram(values.values, displayedLow, displayedHigh, intervals, &percentShown);
  const int j = intervals - 1;
  // The bounds are the left edges of the first and the last bar, so the step divides by one less
  // than the number of intervals. From 0 to 10 with 11 intervals the step is 1, and the last bar
  // reaches from 10 to 11.
  const double step = j > 0 ? (displayedHigh - displayedLow) / j : 0.0;

  // The plot area: the Y labels at the left, the rotated X labels below.
  const int label_width = metrics.horizontalAdvance("100%") + 6;
  int widest = 0;
  for (int i = 0; i <= j + 1; ++i) {
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(FormatValue(displayedLow + i * step))));
  }
  // A text turned by 45 degrees needs its width and its height, both times 0.7071: 60 wide and 14
  // high gives 52, plus 4 of spacing.
  const int label_band = static_cast<int>(widest * 0.7071 + line * 0.7071) + 4;
  // How far the top and side faces of a bar reach up and to the right; the plot area below gives
  // up this much at the top and the right.
  const int depth = 2 * line / 3;
  QRect plot(area.left() + label_width, area.top() + 2 * line + depth, area.width() - label_width - line - depth,
             area.height() - 3 * line - label_band - depth);
  // A plot too small for bars skips just the chart; the statistics and the edits further down are
  // still brought up to date.
  if (plot.height() <= 5 || counts.empty() || plot.width() <= 5) {
    painter.drawText(plot, Qt::AlignCenter, "");
  } else {
    const int total = static_cast<int>(values.values.size());
    const int most = *std::max_element(counts.begin(), counts.end());
    // The axis top: the share of the runs up to the next tenth.
    const double tenth = std::max(1.0, std::floor((static_cast<double>(most) / total + 0.09) * 10 + 0.5));
    // With 23 of 100 runs in the fullest bar, 2.3 + 0.9 + 0.5 = 3.7 gives 3 tenths and a top of 30
    // runs; 28 runs give 4 tenths. At least one tenth is kept, so the divisions by top_runs never
    // meet zero.
    const double top_runs = tenth / 10 * total;
    // The axis carries five steps, here 30 / 5 = 6 percent. The small addition stops a quotient
    // that came out just below a whole number from being cut to the one beneath it.
    const double tick_percent = std::trunc((top_runs / total * 100 + 0.0001) / 5);
    painter.setPen(ColorSlotColor(record.gridColor));
    for (int t = 0; t <= 5; ++t) {
      const int y = plot.bottom() - t * plot.height() / 5;
      painter.drawLine(plot.left(), y, plot.right(), y);
      painter.setPen(ColorSlotColor(record.font.colorSlot));
      painter.drawText(QRect(area.left(), y - line / 2, label_width - 4, line), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(tick_percent * t) + "%");
      painter.setPen(ColorSlotColor(record.gridColor));
    }
    // One step wider than the displayed range, to make room for the last bar, which begins at
    // displayedHigh.
    const double x_span = (displayedHigh + step) - displayedLow;
    auto x_pixel = [&](double v) { return plot.left() + static_cast<int>(std::lround((v - displayedLow) / x_span * plot.width())); };
    for (int k = 0; k < static_cast<int>(counts.size()); ++k) {
      // Both edges come from the same rounding, so the right edge of one bar is the left edge of
      // the next and rounding leaves no gaps.
      const int x0 = x_pixel(displayedLow + k * step);
      const int x1 = x_pixel(displayedLow + (k + 1) * step);
      // Scaled to the axis top, not to the fullest bar: 23 runs under a top of 30 fill 230 of 300
      // pixels.
      const int bar_height = static_cast<int>(counts[static_cast<size_t>(k)] * plot.height() / top_runs);
      const QRect front(x0, plot.bottom() - bar_height, std::max(1, x1 - x0), bar_height);
      if (bar_height > 0) {
        painter.setPen(ColorSlotColor(record.font.colorSlot));
        painter.setBrush(ColorSlotColor(record.shadowColor));
        // The top face, then the right one, then the front. As bars are drawn from left to right,
        // the next front covers the side face of its neighbour where the two overlap.
        painter.drawPolygon(QPolygon({front.topLeft(), front.topLeft() + QPoint(depth, -depth),
                                      front.topRight() + QPoint(depth, -depth), front.topRight()}));
        painter.drawPolygon(QPolygon({front.topRight(), front.topRight() + QPoint(depth, -depth),
                                      front.bottomRight() + QPoint(depth, -depth), front.bottomRight()}));
        painter.setBrush(ColorSlotColor(record.foreColor));
        painter.drawRect(front);
        painter.setBrush(Qt::NoBrush);
      }
      // Wide bars carry their share of the runs and the boundary at their left edge.
      if (x1 - x0 > metrics.height()) {
        const double percent = 100.0 * counts[static_cast<size_t>(k)] / total;
        painter.setPen(ColorSlotColor(record.font.colorSlot));
        if (percent != 0.0) {
          painter.save();
          // The origin moves to the text's start before the turn, so the text pivots there; the
          // depth keeps it above the top face. Restoring undoes both for the next bar.
          painter.translate(front.center().x(), front.top() - depth - 2);
          painter.rotate(-45);
          painter.drawText(0, 0, QString::fromStdString(PercentText(percent)));
          painter.restore();
        }
        painter.save();
        painter.translate(x0, plot.bottom() + line);
        painter.rotate(45);
        painter.drawText(0, 0, QString::fromStdString(FormatValue(displayedLow + k * step)));
        painter.restore();
      }
    }
    painter.setPen(ColorSlotColor(record.font.colorSlot));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
  }
  for (int k = 0; k < 4; ++k) {
    // The order must match the captions Low, Mean, High and Sigma made in the constructor.
    const double v = k == 0 ? data.low : k == 1 ? data.mean : k == 2 ? data.high : data.sigma;
    statisticValues[k]->setText(QString::fromStdString(FormatValue(v)));
  }
  char percent[64];
  std::snprintf(percent, sizeof percent, "Percent displayed %6.2f", percentShown);
  percentDisplayed->setText(percent);
  // setText does not send editingFinished, so writing here does not make the edits' handlers ask
  // for another paint.
  lowEdit->setText(QString::fromStdString(lowText));
  highEdit->setText(QString::fromStdString(highText));
}

CMCFrame::CMCFrame() {
  kind = kWindowMonteCarlo;
  view = &view_;
  // The way back from the view, through which RebuildData reaches UpdateCaption. The view is a
  // member of the frame, so the frame outlives it.
  view_.frame = this;
  SetView(&view_);
  // The window's own tool bar: Select, the properties, Font and Statistics.
  SetupWindowToolBar(view_);
}

void CMCFrame::UpdateCaption() { SetTitle("Monte Carlo:" + view_.title); }

CMCFrame* OpenMonteCarloWindow(CG2DDraw& plot, const MonteCarloWindowRecord& saved) {
  CMCFrame* frame = NewMeasuringFrame<CMCFrame>(plot);
  CMCDraw& view = frame->View();
  view.ApplyRecord(saved);
  view.RebuildData();
  frame->AdjustForFrameEdges(saved.placement);
  return frame;
}

CMCFrame* ShowMonteCarloWindow(CG2DDraw& plot) {
  CMCFrame* frame = NewMeasuringFrame<CMCFrame>(plot);
  CMCDraw& view = frame->View();
  // A new window has no record, so the measurement starts from its defaults and takes its value
  // format from the graph, if one is found.
  view.spec.Init(0, view.Grid());
  view.spec.FindGraph(view.Grid());
  if (view.spec.graphIndex >= 0) {
    view.valueFormat = plot.analysis.Graphs()[static_cast<size_t>(view.spec.graphIndex)].valueFormat[1];
  }
  // Measured before the sheet opens, because the sheet notes the data's range and the displayed
  // range it finds.
  view.RebuildData();
  frame->ShowMaximized();
  // A sheet refused because the analysis is busy ends here too, and the caller gets null.
  if (!view.ShowMonteCarloSheet(2)) {
    // Not the user's close of a window the circuit keeps.
    view.CloseWithAnalysis();
    return nullptr;
  }
  return frame;
}

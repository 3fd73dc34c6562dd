// Scripted sessions on the real main window: a circuit opens through File Open, the Analysis
// menu sets up an analysis, the Analysis Limits dialog's Run button runs it, and the plot window
// shows the waveforms as they are computed; the drawn curve is checked against the numeric
// output of the same run, and each step is saved as a screenshot.
#include "app/preferences_settings.h"
#include "plots/ui/analysis_plot_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "app/settings_data_file.h"
#include "app/status_bar_text.h"
#include "app/ui/main_frame.h"
#include "app/ui/main_status_bar.h"
#include "app/ui/new_dialog.h"
#include "app/ui/quanterel_app.h"
#include "core/file_names.h"
#include "core/format_code.h"
#include "core/message_buttons.h"
#include "plots/open_analysis.h"
#include "framework/file_kinds.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/message_box.h"
#include "framework/ui/multi_preview_dialog.h"
#include "framework/ui/input_dialogs.h"
#include "framework/ui/print_job.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/limits_run.h"
#include "tests/ui_support/program_session.h"
#include "plots/plot_scaling.h"
#include "plots/ui/analysis_menus.h"
#include "editors/ui/text_circuit_window.h"
#include "framework/ui/circuit_text_area.h"
#include "plots/ui/cursor_goto_sheet.h"
#include "plots/ui/limits_dialog.h"
#include "plots/user_waveform_writer.h"
#include "models/user_waveform_file.h"
#include "tests/ui_support/image_pixels.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/user_input.h"
#include "tests/ui_support/pdf_files.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

bool ColorNear(const QImage& image, QPoint at, QColor color, int radius) {
  return CountPixelsOf(image, QRect(at - QPoint(radius, radius), at + QPoint(radius, radius)), color) > 0;
}

// The value lines of a numeric output table: the first number of each line is X, the second Y.
std::vector<std::pair<double, double>> TableValues(const std::string& path) {
  std::vector<std::pair<double, double>> values;
  std::ifstream in(path);
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line.find("(ms)") != std::string::npos || line.find("(V)") != std::string::npos) in_table = true;
    if (!in_table) continue;
    std::istringstream fields(line);
    double x = 0.0, y = 0.0;
    if (fields >> x >> y) values.emplace_back(x, y);
  }
  return values;
}

class PlotWindowTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_plot_"); }

  // File Open with the name typed into the dialog; what was open and said instead when it fails.
  CCTDraw* Open(const std::string& path) {
    if (CCTDraw* view = OpenViewThroughFileOpen<CCTDraw>(path)) return view;
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      if (auto* frame = dynamic_cast<CMDIFrame*>(child)) ADD_FAILURE() << "open: " << frame->GetTitle();
    }
    for (const std::string& m : messages_) {
      ADD_FAILURE() << "message: " << m;
    }
    return nullptr;
  }
  static bool EqualsPath(const std::string& a, const std::string& b) { return fs::path(a) == fs::path(b); }

  static void RunMenuCommand(int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }

  // Chooses an analysis for the circuit window; the plot window and its Limits dialog open.
  CG2DDraw* ChooseAnalysis(CCTDraw& view, int command) {
    view.frame->setFocus();
    TheMainFrame->MdiClient().setActiveSubWindow(view.frame);
    RunMenuCommand(command);
    CG2DDraw* plot = ActivePlotView();
    if (plot == nullptr || plot->limitsDialog == nullptr) return nullptr;
    plot->frame->resize(900, 600);
    QApplication::processEvents();
    return plot;
  }

  // Presses the Limits dialog's Run button and waits for the run to end.
  static void PressRun(CG2DDraw& plot) { ASSERT_TRUE(ClickLimitsRun(plot)) << "no run ended"; }

  // Opens an example and chooses an analysis for it; null (the test failed with the reason) when
  // either step fails.
  CG2DDraw* ChooseExampleAnalysis(const char* name, int command) {
    CCTDraw* circuit = Open(Example(name));
    if (circuit == nullptr) return nullptr;
    CG2DDraw* plot = ChooseAnalysis(*circuit, command);
    if (plot == nullptr) ADD_FAILURE() << "no analysis window for " << name << ": " << FirstMessage();
    return plot;
  }

  // The same for the transient analysis, run once; null also when the run ends in an error.
  CG2DDraw* RunExampleTransient(const char* name) {
    CG2DDraw* plot = ChooseExampleAnalysis(name, kCommandAnalysisTransient);
    if (plot == nullptr) return nullptr;
    if (!ClickLimitsRun(*plot) || plot->lastResult != 0) {
      ADD_FAILURE() << "the transient of " << name << " did not run: " << FirstMessage();
      return nullptr;
    }
    return plot;
  }

  static void ClickIcon(CLimitDlg& dialog, int line, int icon) {
    ClickAt(*dialog.Grid(), dialog.IconRect(line, icon).center());
  }

  static void TypeInto(QWidget& dialog, int id, const char* text) {
    auto* field = qobject_cast<QLineEdit*>(FindControl(dialog, id));
    ASSERT_NE(field, nullptr) << id;
    field->setFocus();
    field->selectAll();
    PressKey(*field, Qt::Key_Backspace);
    for (const char* c = text; *c != 0; ++c) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
      QApplication::sendEvent(field, &press);
    }
  }

  // The rc filter stepping R1 over 1K, 2K and 3K, run: three runs of its transient.
  CG2DDraw* RunSteppedRcFilter() {
    const std::string path = Example("rc_filter.cir");
    std::ofstream(path, std::ios::binary | std::ios::app)
        << "\r\n[Stepping]\r\nAnalysis=Transient\r\nIndex=1\r\nStatus=On\r\nMethod=Linear\r\n"
           "Parameter Type=Component\r\nName=R1\r\nParam=Value\r\nFrom=1K\r\nTo=3K\r\nValue=1K\r\n";
    CCTDraw* circuit = Open(path);
    if (circuit == nullptr) return nullptr;
    CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisTransient);
    if (plot == nullptr) return nullptr;
    PressRun(*plot);
    return plot->lastResult == 0 && plot->analysis.Store().RunCount() == 3 ? plot : nullptr;
  }

  // Clicks the tab of a sheet's page.
  static void ClickPageTab(QDialog& sheet, const char* title) {
    auto* tabs = sheet.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->tabText(i) == QString(title)) {
        ClickAt(*tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
        return;
      }
    }
    ADD_FAILURE() << "no page " << title;
  }

  // Chooses a combo box's item with the keys, as the user does with the box closed.
  static void ChooseComboItem(QWidget& dialog, int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(FindControl(dialog, id));
    ASSERT_NE(combo, nullptr) << id;
    combo->setFocus();
    PressKey(*combo, Qt::Key_Home);
    for (int k = 0; k < index; ++k) PressKey(*combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentIndex(), index) << id;
  }

  static std::vector<std::string> ComboTexts(QWidget& dialog, int id) {
    std::vector<std::string> texts;
    auto* combo = qobject_cast<QComboBox*>(FindControl(dialog, id));
    if (combo == nullptr) return texts;
    for (int k = 0; k < combo->count(); ++k) texts.push_back(combo->itemText(k).toStdString());
    return texts;
  }

  static std::vector<std::string> MenuBarTitles() {
    std::vector<std::string> titles;
    for (QAction* action : TheMainFrame->menuBar()->actions()) titles.push_back(action->text().toStdString());
    return titles;
  }
};

TEST_F(PlotWindowTest, TransientOfTheRcFilterIsDrawnAsTheNumericOutputGivesIt) {
  CCTDraw* circuit = Open(Example("rc_filter.cir"));
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  EXPECT_EQ(plot->GetFrameTitle(), "Transient Analysis");
  EXPECT_EQ(OpenAnalysisKind(), 0);
  CLimitDlg& limits = *plot->limitsDialog;
  EXPECT_EQ(limits.windowTitle().toStdString(), "Transient Analysis Limits");
  // The second row, the output node, goes to the numeric output too: its icon is pressed.
  ClickIcon(limits, 1, 3);
  ASSERT_TRUE((plot->analysis.Setups().kinds[0].rows[1].options & kWaveformOutput) != 0);
  EXPECT_TRUE(SaveScreenshot(limits, "plot_transient_limits"));
  // The hint bar names what the control under the mouse does.
  ASSERT_NE(limits.HintBar(), nullptr);

  const auto hint_over = [&limits](QWidget& control) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&control, &enter);
    return limits.HintBar()->text().toStdString();
  };
  EXPECT_EQ(hint_over(*FindControl(limits, 17131)), "Specifies time range of the simulation. tmax[,tmin]");
  EXPECT_EQ(hint_over(*FindControl(*limits.Grid(), LimitCellId(1, 2))),
            "Defines the expression for the Y-axis. Click the right mouse button for a variable menu.");
  EXPECT_EQ(hint_over(*FindControl(limits, kIdLimitsStepping)), "Accesses the Stepping dialog box.");
  SendMouseEvent(*limits.Grid(), QEvent::MouseMove, limits.IconRect(0, 3).center(), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(limits.HintBar()->text().toStdString(), "Sends the waveform's values to the numeric output.");

  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  const std::vector<PlotGraph>& graphs = plot->analysis.Graphs();
  ASSERT_EQ(graphs.size(), 2u);
  const int g = graphs[1].sourceRow == 1 ? 1 : 0;
  const PlotGraph& graph = graphs[static_cast<size_t>(g)];
  ASSERT_EQ(graph.sourceRow, 1);
  // The automatic Y axis was rounded to a nice range around the output, which rises from 1 V
  // towards 2 V.
  EXPECT_LE(graph.yMin, 1.0);
  EXPECT_GE(graph.yMax, 1.8);
  EXPECT_EQ(graph.rangeMode[1], kRangeSettled);

  // Every line of the numeric output table lies on the drawn curve: the stored points give the
  // same value there, and the window shows the waveform's colour at its pixel.
  const std::vector<std::pair<double, double>> table = TableValues(plot->numericOutputPath);
  ASSERT_GE(table.size(), 10u) << plot->numericOutputPath;
  const QImage& image = plot->Image();
  const QColor line = ColorSlotColor(graph.style.lineColor);
  const GraphLayout& layout = plot->Layouts()[static_cast<size_t>(g)];
  EXPECT_GT(CountPixelsOf(image, layout.plot, line), layout.plot.width() / 2);
  WaveformStore& store = plot->analysis.Store();
  const StoreGraph& stored = store.Graphs()[static_cast<size_t>(g)];
  int checked = 0;
  for (const auto& [x_ms, y] : table) {
    const double t = x_ms * 1e-3;
    // The stored curve at t, interpolated between its two neighbouring points.
    double value = 0.0;
    for (int32_t k = 1; k <= stored.newestIndex; ++k) {
      const double t0 = store.GetValue(stored.rows[kStoreRowX], k - 1);
      const double t1 = store.GetValue(stored.rows[kStoreRowX], k);
      if (t0 <= t && t <= t1) {
        const double y0 = store.GetValue(stored.rows[kStoreRowY], k - 1);
        const double y1 = store.GetValue(stored.rows[kStoreRowY], k);
        value = t1 == t0 ? y0 : y0 + (y1 - y0) * (t - t0) / (t1 - t0);
        break;
      }
    }
    EXPECT_NEAR(value, y, 2e-3 * std::max(1.0, std::fabs(y))) << "t=" << t;
    const QPoint pixel(plot->PlotValueToPixel(g, 0, t), plot->PlotValueToPixel(g, 1, y));
    if (layout.plot.adjusted(1, 1, -1, -1).contains(pixel)) {
      EXPECT_TRUE(ColorNear(image, pixel, line, 2)) << "t=" << t << " y=" << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 5);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "plot_transient_rc_filter"));
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_transient_rc_filter_view"));

  // A shorter time range in the Limits dialog: the next run's X axis ends there.
  // The X ranges follow the time range when they read TMAX,TMIN.
  TypeInto(limits, 17131, "3m");
  TypeInto(*limits.Grid(), LimitCellId(0, 3), "TMAX,TMIN");
  TypeInto(*limits.Grid(), LimitCellId(1, 3), "TMAX,TMIN");
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0);
  EXPECT_DOUBLE_EQ(plot->analysis.Graphs().front().xMax, 3e-3);
  EXPECT_EQ(circuit->Document().analyses.kinds[0].limits[0], "3m");
  // The plot, its dialogs and the runs work on the circuit's own settings: there is no second copy.
  EXPECT_EQ(&plot->analysis.Setups(), &circuit->Document().analyses);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_transient_rc_filter_3ms"));

  // Closing the window ends the analysis; the circuit keeps its limits.
  plot->frame->close();
  QApplication::processEvents();
  EXPECT_EQ(OpenAnalysisKind(), -1);
  EXPECT_EQ(ActivePlotView(), nullptr);
}

TEST_F(PlotWindowTest, ASteppedTransientDrawsOneCurvePerStep) {
  // The circuit's file steps R1 from 1K to 3K.
  const std::string path = Example("rc_filter.cir");
  std::ofstream(path, std::ios::binary | std::ios::app)
      << "\r\n[Stepping]\r\nAnalysis=Transient\r\nIndex=1\r\nStatus=On\r\nMethod=Linear\r\n"
         "Parameter Type=Component\r\nName=R1\r\nParam=Value\r\nFrom=1K\r\nTo=3K\r\nValue=1K\r\n";
  CCTDraw* circuit = Open(path);
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  WaveformStore& store = plot->analysis.Store();
  ASSERT_EQ(store.RunCount(), 3);
  EXPECT_DOUBLE_EQ(store.Run(2).stepValues[0], 3e3);
  EXPECT_NE(plot->GetGraphLabel(true, true).find("R1 = 1K...3K"), std::string::npos) << plot->GetGraphLabel(true, true);
  // A larger R1 charges C1 more slowly: at 1 ms the output is lower in each later run.
  const int g = plot->analysis.Graphs()[1].sourceRow == 1 ? 1 : 0;
  const StoreGraph& stored = store.Graphs()[static_cast<size_t>(g)];
  std::vector<double> at_1ms;
  for (int run = 0; run < 3; ++run) {
    for (int32_t k = stored.firstIndex[run]; k <= stored.lastIndex[run]; ++k) {
      if (store.GetValue(stored.rows[kStoreRowX], k) >= 1e-3) {
        at_1ms.push_back(store.GetValue(stored.rows[kStoreRowY], k));
        break;
      }
    }
  }
  ASSERT_EQ(at_1ms.size(), 3u);
  EXPECT_GT(at_1ms[0], at_1ms[1]);
  EXPECT_GT(at_1ms[1], at_1ms[2]);
  // Each run's curve is drawn: the first in the output's colour, the later ones in colours of
  // their own (which FirstAnalysesSessionTest tells apart); each point at 1 ms is inked.
  const QColor line = ColorSlotColor(plot->analysis.Graphs()[static_cast<size_t>(g)].style.lineColor);
  EXPECT_TRUE(ColorNear(plot->Image(), QPoint(plot->PlotValueToPixel(g, 0, 1e-3), plot->PlotValueToPixel(g, 1, at_1ms[0])), line, 2));
  const QColor background = ColorSlotColor(plot->GetPlotBackgroundSlot());
  for (const double v : at_1ms) {
    const QPoint point(plot->PlotValueToPixel(g, 0, 1e-3), plot->PlotValueToPixel(g, 1, v));
    int inked = 0;
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) inked += plot->Image().pixelColor(point + QPoint(dx, dy)) != background ? 1 : 0;
    }
    EXPECT_GT(inked, 0) << v;
  }
  // The picture the runs drew (made final at the analysis's end) is the one drawn afresh.
  const QImage after_run = plot->Image().copy();
  plot->InvalidateAll();
  EXPECT_TRUE(plot->Image() == after_run);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_transient_stepped_r1"));
  plot->frame->close();
  QApplication::processEvents();
}

// The pixels the window shows of a view (its top-level window's pixels where the view lies).
QImage ShownPixels(QWidget& view) {
  QWidget& top = *view.window();
  const QPoint at = view.mapTo(&top, QPoint(0, 0));
  QScreen* screen = top.screen();
  if (screen == nullptr) return QImage();
  return screen->grabWindow(top.winId(), at.x(), at.y(), view.width(), view.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

TEST_F(PlotWindowTest, APictureDrawnStraightIntoTheWindowHasThePixelsOfTheViewsImage) {
  CG2DDraw* plot = RunSteppedRcFilter();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  // Within the test screen's width, where the window's pixels are read.
  plot->frame->resize(700, 500);
  // The plain plot, then in Cursor mode (its cursors drawn inverting what lies under them).
  for (const bool cursors : {false, true}) {
    if (cursors) {
      plot->setFocus();
      PressKey(*plot, Qt::Key_F8);
      ASSERT_EQ(plot->mode, kModeCursor);
    }
    QApplication::processEvents();
    plot->InvalidateAllWhenShown();
    QApplication::processEvents();
    // The paint drew the picture into the window and left the view's image to be drawn later.
    ASSERT_TRUE(plot->ImageStale()) << cursors;
    const QImage shown = ShownPixels(*plot);
    ASSERT_EQ(shown.size(), plot->size()) << cursors;
    EXPECT_TRUE(shown == plot->Image()) << cursors;
    EXPECT_FALSE(plot->ImageStale()) << cursors;
    EXPECT_TRUE(SaveScreenshot(shown, cursors ? "plot_drawn_in_window_cursors" : "plot_drawn_in_window"));
  }
  plot->frame->close();
  QApplication::processEvents();
}

TEST_F(PlotWindowTest, AMonteCarloRunInCursorModeEndsWithItsCursorsAndCurvesInTheWindow) {
  CG2DDraw* plot = ChooseExampleAnalysis("rc_monte_carlo.cir", kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr);
  // Within the test screen's width, where the window's pixels are read.
  plot->frame->resize(700, 500);
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << AllMessages();
  // F8 (Cursor mode needs a run's points), then the 20 cases run again with the cursors on.
  plot->setFocus();
  PressKey(*plot, Qt::Key_F8);
  ASSERT_EQ(plot->mode, kModeCursor);
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << AllMessages();
  ASSERT_EQ(plot->mode, kModeCursor);
  QApplication::processEvents();
  // The run's end drew the whole picture afresh straight into the window: the view's image still
  // waits to be drawn.
  ASSERT_TRUE(plot->ImageStale());
  const QImage shown = ShownPixels(*plot);
  ASSERT_EQ(shown.size(), plot->size());
  EXPECT_TRUE(SaveScreenshot(shown, "plot_monte_carlo_cursors_in_window"));
  // What the user sees is the picture drawn the usual way.
  EXPECT_TRUE(shown == plot->Image());

  // The cases' curves cross the plot (the first case's in the graph's colour).
  const PlotGraph& graph = plot->analysis.Graphs()[0];
  const QRect area = plot->Layouts()[0].plot;
  EXPECT_GT(CountPixelsOf(shown, area, ColorSlotColor(graph.style.lineColor)), area.width() / 2);
  // Each cursor's line runs down the plot at its X: back in Scale mode (F7) those pixels change.
  PressKey(*plot, Qt::Key_F7);
  ASSERT_EQ(plot->mode, kModeScale);
  const QImage without_cursors = plot->Image().copy();
  for (int k = 0; k < 2; ++k) {
    const int cursor_x = plot->PlotValueToPixel(0, 0, graph.cursors[static_cast<size_t>(k)].x);
    int changed = 0;
    for (int y = area.top() + 2; y < area.bottom() - 2; ++y) {
      if (shown.pixelColor(cursor_x, y) != without_cursors.pixelColor(cursor_x, y)) ++changed;
    }
    EXPECT_GT(changed, area.height() / 4) << "cursor " << k << " at " << cursor_x;
  }
  EXPECT_TRUE(messages_.empty()) << AllMessages();
  plot->frame->close();
  QApplication::processEvents();
}

TEST_F(PlotWindowTest, ARunAgainRepaintsOnlyWhatChangedInTheLimitsDialogAndEndsWithThePictureDrawnAfresh) {
  CG2DDraw* plot = ChooseExampleAnalysis("rc_filter.cir", kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr);
  CLimitDlg& limits = *plot->limitsDialog;
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  QApplication::processEvents();

  // Paints of the dialog's fields, cells and grid of icons while they are watched.
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  limits.Grid()->installEventFilter(&counter);
  for (QLineEdit* edit : limits.findChildren<QLineEdit*>()) edit->installEventFilter(&counter);
  const auto paints_of = [&counter](const std::function<void()>& action) {
    QApplication::processEvents();
    counter.paints = 0;
    action();
    QApplication::processEvents();
    return counter.paints;
  };
  // The same run again changes nothing the dialog shows: none of it is painted again, and the
  // picture at the run's end is the one drawn afresh.
  EXPECT_EQ(paints_of([&] { PressRun(*plot); }), 0);
  ASSERT_EQ(plot->lastResult, 0);
  const QImage after_run = plot->Image().copy();
  plot->InvalidateAll();
  EXPECT_TRUE(plot->Image() == after_run);
  // A limit and a row's axis option changed behind the dialog's back show at its next sync.
  AnalysisKindSetup& kind = plot->analysis.Setups().kinds[0];
  kind.limits[0] = "2m";
  kind.rows[0].options ^= kWaveformLinearX;
  EXPECT_GT(paints_of([&] { limits.LimitDlgSyncRows(); }), 0);
  auto* time_range = qobject_cast<QLineEdit*>(FindControl(limits, 17131));
  ASSERT_NE(time_range, nullptr);
  EXPECT_EQ(time_range->text().toStdString(), "2m");
  EXPECT_EQ(paints_of([&] { limits.LimitDlgSyncRows(); }), 0);
  limits.Grid()->removeEventFilter(&counter);
  for (QLineEdit* edit : limits.findChildren<QLineEdit*>()) edit->removeEventFilter(&counter);
  // A field the user is in, with the caret inside its text, takes its text again at a sync:
  // the caret goes to the end, where the text a run writes back leaves it.
  limits.activateWindow();
  time_range->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(time_range->hasFocus());
  time_range->setCursorPosition(1);
  limits.LimitDlgSyncRows();
  EXPECT_EQ(time_range->cursorPosition(), 2);
  plot->frame->close();
  QApplication::processEvents();
}

TEST_F(PlotWindowTest, AcOfATextCircuitPlotsDecibelsAndPhaseOnALogarithmicAxis) {
  CCTDraw* circuit = Open(Example("rc_filter_ac.ckt"));
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisAc);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  EXPECT_EQ(plot->GetFrameTitle(), "AC Analysis");
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  const std::vector<PlotGraph>& graphs = plot->analysis.Graphs();
  ASSERT_GE(graphs.size(), 2u);
  // The X axis is the frequency on a logarithmic scale over the analysis's range.
  EXPECT_FALSE(graphs[0].xLinear);
  EXPECT_DOUBLE_EQ(graphs[0].xMin, 1.0);
  EXPECT_DOUBLE_EQ(graphs[0].xMax, 100e3);
  // In the passband the gain is 10/11 (-0.83 dB); far above the corner it falls 20 dB a decade.
  const QImage& image = plot->Image();
  const GraphLayout& layout = plot->Layouts()[0];
  const QColor line = ColorSlotColor(graphs[0].style.lineColor);
  EXPECT_TRUE(ColorNear(image, QPoint(plot->PlotValueToPixel(0, 0, 2.0), plot->PlotValueToPixel(0, 1, -0.83)), line, 2));
  EXPECT_GT(CountPixelsOf(image, layout.plot, line), 50);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_ac_rc_filter"));

  // The phase in a plot group of its own, both plots on a fixed range of 50 to -200; Tab makes
  // the phase plot current and Auto Scale (F6) fits its group to the phase, which runs from 0 to
  // -90 degrees; the gain keeps its range.
  TypeInto(*plot->limitsDialog->Grid(), LimitCellId(1, 0), "2");
  TypeInto(*plot->limitsDialog->Grid(), LimitCellId(0, 4), "50,-200");
  TypeInto(*plot->limitsDialog->Grid(), LimitCellId(1, 4), "50,-200");
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  ASSERT_EQ(graphs[1].plotGroup, 2);
  EXPECT_DOUBLE_EQ(graphs[1].yMax, 50.0);
  EXPECT_DOUBLE_EQ(graphs[1].yMin, -200.0);
  EXPECT_EQ(plot->CurrentGraph(), 0);
  PressKey(*plot, Qt::Key_Tab);
  EXPECT_EQ(plot->CurrentGraph(), 1);
  PressKey(*plot, Qt::Key_F6);
  QApplication::processEvents();
  EXPECT_LE(graphs[1].yMax, 10.0);
  EXPECT_GE(graphs[1].yMax, 0.0);
  EXPECT_GE(graphs[1].yMin, -100.0);
  EXPECT_LE(graphs[1].yMin, -90.0);
  EXPECT_DOUBLE_EQ(graphs[0].yMax, 50.0);
  EXPECT_DOUBLE_EQ(graphs[0].yMin, -200.0);
  // The phase curve now spans its band: at the loaded corner, 1 / (2 pi (R1 || R2) C1) = 175 Hz,
  // it is -45 degrees, mid-plot.
  const GraphLayout& phase = plot->Layouts()[1];
  const int y45 = plot->PlotValueToPixel(1, 1, -45.0);
  EXPECT_GT(y45, phase.plot.top() + phase.plot.height() / 4);
  EXPECT_LT(y45, phase.plot.bottom() - phase.plot.height() / 4);
  EXPECT_TRUE(ColorNear(plot->Image(), QPoint(plot->PlotValueToPixel(1, 0, 175.0), y45),
                        ColorSlotColor(graphs[1].style.lineColor), 3));
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_ac_auto_scale_phase_group"));
  plot->frame->close();
  QApplication::processEvents();
}

// File Print of a plot window prints the page of the circuit's windows: the plot alone on the
// page at first, then with the schematic's page beside it in columns once that page takes part
// (as a circuit saved with that arrangement brings it).
TEST_F(PlotWindowTest, FilePrintOfThePlotPrintsItAloneThenTiledWithTheSchematicPage) {
  CCTDraw* circuit = Open(Example("rc_filter.cir"));
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr);
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  const std::vector<PlotGraph>& graphs = plot->analysis.Graphs();
  const auto out = std::find_if(graphs.begin(), graphs.end(), [](const PlotGraph& g) { return g.yText == "v(OUT)"; });
  ASSERT_NE(out, graphs.end());
  const QColor curve = ColorSlotColor(out->style.lineColor);

  const auto print_to = [&](const std::string& name) {
    const fs::path pdf = home_ / "data" / name;
    SetPrintToFile(pdf.string());
    TheMainFrame->MdiClient().setActiveSubWindow(plot->frame);
    plot->setFocus();
    RunMenuCommand(kCommandPrint);
    SetPrintToFile("");
    return pdf;
  };
  // Pixels of the output curve's colour (blended a little with the paper), and dark ink, in the
  // top or the bottom half of the rendered page.
  const auto count_in_half = [&](const QImage& page, bool top, auto&& wanted) {
    int count = 0;
    const int y0 = top ? 0 : page.height() / 2;
    for (int y = y0; y < y0 + page.height() / 2; ++y) {
      for (int x = 0; x < page.width(); ++x) count += wanted(page.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
  };
  const auto curve_ink = [&](const QImage& page, bool top) {
    return count_in_half(page, top, [&](QColor c) {
      return std::abs(c.hue() - curve.hue()) < 20 && c.saturation() > 90 && c.value() > 60;
    });
  };
  const auto dark_ink = [&](const QImage& page, bool top) {
    return count_in_half(page, top, [](QColor c) { return c.value() < 80; });
  };

  const fs::path alone = print_to("plot_alone.pdf");
  ASSERT_TRUE(fs::exists(alone)) << FirstMessage();
  EXPECT_EQ(PdfPageCount(alone), 1);
  const QImage alone_page = PdfPageImage(alone, 60);
  ASSERT_FALSE(alone_page.isNull());
  EXPECT_TRUE(SaveScreenshot(alone_page, "plot_printed_alone"));
  EXPECT_GT(curve_ink(alone_page, true), 20);
  EXPECT_GT(curve_ink(alone_page, false), 20);  // the plot fills the page

  // The schematic's page joins, automatically tiled: two rows of one column, the schematic first.
  auto& pages = circuit->Document().windowData.pages;
  ASSERT_FALSE(pages.empty());
  pages[0].printPreview[0].on = 1;
  circuit->Document().windowData.printAutoTile[0] = 1;
  const fs::path tiled = print_to("plot_tiled.pdf");
  ASSERT_TRUE(fs::exists(tiled));
  EXPECT_EQ(PdfPageCount(tiled), 1);
  const QImage tiled_page = PdfPageImage(tiled, 60);
  EXPECT_TRUE(SaveScreenshot(tiled_page, "plot_printed_tiled_with_schematic"));
  // The schematic above (its symbols and texts in dark ink, no curve), the plot below.
  EXPECT_GT(dark_ink(tiled_page, true), 200);
  EXPECT_LT(curve_ink(tiled_page, true), curve_ink(tiled_page, false) / 10);
  EXPECT_GT(curve_ink(tiled_page, false), 20);
  EXPECT_EQ(pages[0].printPreview[0].values, (std::array<double, 4>{0, 0, 1, 0.5}));
  EXPECT_EQ(circuit->Document().analysisFile.window.printPreview[0].values, (std::array<double, 4>{0, 0.5, 1, 1}));
}

// Print Preview of a plot window arranges the page of the circuit's windows: All takes the
// schematic's page in, Tile lays the two out, the mouse resizes and moves a tile and a right click
// brings one to the top; Print prints the page as arranged, and the arrangement stays with the
// windows.
TEST_F(PlotWindowTest, ThePrintPreviewArrangesTheWindowsTilesWithTheMouseAndPrintsThem) {
  CCTDraw* circuit = Open(Example("rc_filter.cir"));
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr);
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  PrintPreviewSetting& plot_tile = circuit->Document().analysisFile.window.printPreview[0];
  const fs::path pdf = home_ / "data" / "arranged.pdf";
  bool shown = false;
  std::array<double, 4> resized{};
  SetModalDialogTestHook([&](QDialog& shown_dialog) {
    auto* dialog = dynamic_cast<CMultPreviewDlg*>(&shown_dialog);
    ASSERT_NE(dialog, nullptr);
    shown = true;
    auto* list = qobject_cast<QListWidget*>(FindControl(*dialog, kIdTileList));
    QWidget* preview = FindControl(*dialog, kIdTilePreview);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(preview, nullptr);
    // The analysis window and the schematic's page; the window File Print came from takes part.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(plot_tile.on, 1);
    const auto click = [&](int id) {
      auto* button = qobject_cast<QAbstractButton*>(FindControl(*dialog, id));
      ASSERT_NE(button, nullptr) << id;
      ClickAt(*button, button->rect().center());
    };
    click(kIdTileAll);
    EXPECT_EQ(list->selectedItems().size(), 2);
    click(kIdTileTile);
    // Two tiles in one column: the first in the list above, the second below.
    const std::vector<PrintTileEntry>& tiles = dialog->Tiles();
    ASSERT_EQ(tiles.size(), 2u);
    const size_t plot_index = tiles[0].arrangement == &plot_tile ? 0 : 1;
    const std::array<double, 4> tiled = plot_tile.values;
    EXPECT_EQ(tiled[0], 0.0);
    EXPECT_EQ(tiled[2], 1.0);
    EXPECT_EQ(tiled[3] - tiled[1], 0.5);
    // The bottom-right handle dragged in by a quarter of the page's width: the right edge follows.
    const QRect frame = dialog->PreviewPageFrame();
    QRect rect = dialog->GetTileRect(plot_index);
    DragFromTo(*preview, rect.bottomRight(), rect.bottomRight() - QPoint(frame.width() / 4, frame.height() / 20));
    EXPECT_NEAR(plot_tile.values[2], 0.75, 0.02);
    EXPECT_LT(plot_tile.values[3], tiled[3]);
    EXPECT_EQ(plot_tile.values[0], 0.0);
    // Moved right by a tenth of the page: both sides move, the size stays.
    rect = dialog->GetTileRect(plot_index);
    resized = plot_tile.values;
    DragFromTo(*preview, rect.center(), rect.center() + QPoint(frame.width() / 10, 0));
    EXPECT_NEAR(plot_tile.values[0], 0.1, 0.02);
    EXPECT_NEAR(plot_tile.values[2] - plot_tile.values[0], resized[2] - resized[0], 1e-9);
    // A move past the page's right edge leaves that axis alone.
    resized = plot_tile.values;
    rect = dialog->GetTileRect(plot_index);
    DragFromTo(*preview, rect.center(), rect.center() + QPoint(frame.width() / 2, 0), Qt::NoModifier, 1);
    EXPECT_EQ(plot_tile.values, resized);
    // The curve shows inside the plot's tile of the preview.
    QApplication::processEvents();
    const QImage picture = preview->grab().toImage();
    EXPECT_TRUE(SaveScreenshot(*dialog, "print_preview_arranged_tiles"));
    const std::vector<PlotGraph>& graphs = plot->analysis.Graphs();
    const auto out = std::find_if(graphs.begin(), graphs.end(), [](const PlotGraph& g) { return g.yText == "v(OUT)"; });
    ASSERT_NE(out, graphs.end());
    const QColor curve = ColorSlotColor(out->style.lineColor);
    int curve_pixels = 0;
    const QRect tile = dialog->GetTileRect(plot_index);
    for (int y = tile.top(); y <= tile.bottom(); ++y) {
      for (int x = tile.left(); x <= tile.right(); ++x) {
        const QColor c = picture.pixelColor(x, y);
        curve_pixels += std::abs(c.hue() - curve.hue()) < 20 && c.saturation() > 90 ? 1 : 0;
      }
    }
    EXPECT_GT(curve_pixels, 10);
    // A right click on the schematic's tile brings it to the top: the end of the list.
    const size_t schematic_index = 1 - plot_index;
    const std::string schematic_name = list->item(static_cast<int>(schematic_index))->text().toStdString();
    ClickAt(*preview, dialog->GetTileRect(schematic_index).topLeft() + QPoint(8, 8), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(list->item(1)->text().toStdString(), schematic_name);
    EXPECT_EQ(dialog->Tiles()[1].arrangement, tiles[1].arrangement);
    EXPECT_EQ(list->selectedItems().size(), 2);
    SetPrintToFile(pdf.string());
    click(kCommandPrint);
    SetPrintToFile("");
    resized = plot_tile.values;
    click(kIdTileClose);
  });
  TheMainFrame->MdiClient().setActiveSubWindow(plot->frame);
  RunMenuCommand(kCommandPrintPreview);
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(shown);
  EXPECT_EQ(plot_tile.values, resized);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(PdfPageCount(pdf), 1);
  const QImage page = PdfPageImage(pdf, 40);
  ASSERT_FALSE(page.isNull());
  EXPECT_TRUE(SaveScreenshot(page, "print_preview_arranged_page"));
  // Left of the plot's moved tile the page is blank below the schematic.
  const int x = static_cast<int>(page.width() * 0.05);
  int ink = 0;
  for (int y = page.height() * 3 / 4; y < page.height() * 7 / 8; ++y) ink += page.pixelColor(x, y).value() < 200 ? 1 : 0;
  EXPECT_EQ(ink, 0);
}

TEST_F(PlotWindowTest, DcSweepWithATemperatureListDrawsOneCurvePerRun) {
  CG2DDraw* plot = ChooseExampleAnalysis("diode_curve.ckt", kCommandAnalysisDc);
  ASSERT_NE(plot, nullptr);
  CLimitDlg& limits = *plot->limitsDialog;
  // Temperature method List with three temperatures.
  auto* method = qobject_cast<QComboBox*>(FindControl(limits, kIdTemperatureMethod));
  ASSERT_NE(method, nullptr);
  method->setCurrentIndex(1);
  emit method->activated(1);
  TypeInto(limits, 17131 + kDcTemperature, "0,27,100");
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  EXPECT_EQ(plot->analysis.Store().RunCount(), 3);
  // The X axis is labelled with the swept source.
  EXPECT_EQ(plot->analysis.Graphs().front().xText, "I(I1)");
  // The three runs are stored apart; the hot diode needs less voltage for the same current.
  const StoreGraph& stored = plot->analysis.Store().Graphs().front();
  WaveformStore& store = plot->analysis.Store();
  const double cold = store.GetValue(stored.rows[kStoreRowY], stored.lastIndex[0]);
  const double hot = store.GetValue(stored.rows[kStoreRowY], stored.lastIndex[2]);
  EXPECT_GT(cold, hot);
  EXPECT_NE(plot->GetGraphLabel(true, true).find("Temperature = 0...100"), std::string::npos);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_dc_diode_three_temperatures"));
  plot->frame->close();
  QApplication::processEvents();
}

TEST_F(PlotWindowTest, PauseHoldsALongRunEscStopsItWithItsPointsAndAnErrorLeavesTheWindowUsable) {
  CG2DDraw* plot = ChooseExampleAnalysis("cmos_ring_oscillator_401.ckt", kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr);
  // While the run goes the user pauses it: the run waits where it stood, Run and Stop are off;
  // a second Pause goes on from there. Then Esc stops it.
  bool was_running = false;
  bool paused = false;
  bool run_enabled = true;
  bool stop_enabled = true;
  int32_t points_at_pause = -1;
  int32_t points_later = -2;
  // The status bar's progress indicator follows the run (its position goes on with the passes
  // of events).
  const bool bar_was_shown = StatusBarShown;
  if (!StatusBarShown) TheMainFrame->ToggleStatusBar();
  int progress_at_pause = -1;
  int progress_end = -1;
  const auto newest = [plot] {
    const auto& graphs = plot->analysis.Store().Graphs();
    return graphs.empty() ? -1 : graphs.front().newestIndex;
  };
  QTimer::singleShot(1500, plot, [plot] { ExecuteCommand(*plot, kCommandPause); });
  QTimer::singleShot(2000, plot, [&] {
    paused = plot->Paused();
    run_enabled = QueryCommandState(*plot, kCommandRun).enabled;
    stop_enabled = QueryCommandState(*plot, kCommandStop).enabled;
    points_at_pause = newest();
    if (const QProgressBar* progress = TheMainFrame->StatusBar()->ProgressControl()) {
      progress_at_pause = progress->value();
      progress_end = progress->maximum();
    }
  });
  QTimer::singleShot(2600, plot, [&] {
    points_later = newest();
    ExecuteCommand(*plot, kCommandPause);
  });
  QTimer::singleShot(4000, plot, [plot, &was_running] {
    was_running = plot->Running();
    PressKey(*plot, Qt::Key_Escape);
  });
  PressRun(*plot);
  EXPECT_TRUE(paused);
  EXPECT_FALSE(run_enabled);
  EXPECT_FALSE(stop_enabled);
  EXPECT_EQ(points_at_pause, points_later);
  EXPECT_GT(progress_at_pause, 0);
  EXPECT_LT(progress_at_pause, progress_end);
  if (!bar_was_shown) TheMainFrame->ToggleStatusBar();
  EXPECT_TRUE(was_running);
  EXPECT_EQ(plot->lastResult, 15056);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_FALSE(plot->analysis.Store().Graphs().empty());
  EXPECT_GT(plot->analysis.Store().Graphs().front().newestIndex, 2);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_transient_stopped_by_esc"));

  // A Y expression that does not evaluate: the run stops with the message, the window stays.
  CLimitDlg& limits = *plot->limitsDialog;
  TypeInto(*limits.Grid(), LimitCellId(0, 2), "V(NOSUCHNODE)");
  PressRun(*plot);
  EXPECT_NE(plot->lastResult, 0);
  ASSERT_FALSE(messages_.empty());
  EXPECT_FALSE(plot->Running());
  EXPECT_TRUE(QueryCommandState(*plot, kCommandRun).enabled);
  plot->frame->close();
  QApplication::processEvents();
}

TEST_F(PlotWindowTest, TheAnalysisMenusOpenLimitsAndTheNumericOutputAndComeOffWithTheWindow) {
  const std::vector<std::string> main_menus = MenuBarTitles();
  ASSERT_EQ(main_menus, (std::vector<std::string>{"&File", "&Edit", "&Component", "&Windows", "&Options", "&Analysis",
                                                  "&Design", "&Help"}));
  CG2DDraw* plot = ChooseExampleAnalysis("rc_filter.cir", kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr);
  // The analysis takes the place of Component, Analysis and Design.
  EXPECT_EQ(MenuBarTitles(), (std::vector<std::string>{"&File", "&Edit", "&Windows", "&Options", "&Transient",
                                                       "&Scope", "&Monte Carlo", "&Help"}));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "plot_analysis_menus"));
  // The Windows popup now stands where Component stood; it keeps its own items and states.
  QMenu* windows = TheMainFrame->MenuPopupAt(2);
  ASSERT_NE(windows, nullptr);
  emit windows->aboutToShow();
  ASSERT_NE(FindMenuItem(*windows, 57650), nullptr);
  EXPECT_TRUE(FindMenuItem(*windows, 57650)->isEnabled());
  EXPECT_EQ(FindMenuItem(*windows, 17308), nullptr);

  // The Limits dialog closed, F9 brings it back with a check mark on the menu item.
  PressKey(*plot->limitsDialog, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(plot->LimitsDialogOpen());
  PressKey(*plot, Qt::Key_F9);
  QApplication::processEvents();
  ASSERT_TRUE(plot->LimitsDialogOpen());
  EXPECT_TRUE(TheMainFrame->CommandStateOf(kCommandLimits).checked);

  // Numeric Output is off until a run wrote its file; then F5 shows the file in a text window.
  EXPECT_FALSE(TheMainFrame->CommandStateOf(kCommandNumericOutput).enabled);
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  ASSERT_TRUE(TheMainFrame->CommandStateOf(kCommandNumericOutput).enabled);
  PressKey(*plot, Qt::Key_F5);
  QApplication::processEvents();
  auto* text = dynamic_cast<CTxtFrame*>(TheMainFrame->ActiveChildFrame());
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(EqualsPath(text->GetTitle(), plot->numericOutputPath)) << text->GetTitle();
  EXPECT_NE(text->TextView().textArea->GetText().find("Transient Analysis"), std::string::npos);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "plot_numeric_output_window"));
  // F5 again brings up the same window; F4 goes back to the plot.
  RunMenuCommand(kCommandAnalysisWindow);
  EXPECT_EQ(TheMainFrame->ActiveChildFrame(), plot->frame);
  PressKey(*plot, Qt::Key_F5);
  QApplication::processEvents();
  EXPECT_EQ(TheMainFrame->ActiveChildFrame(), text);
  // The next run rewrites the file: its window closes.
  QPointer<CTxtFrame> shown(text);
  RunMenuCommand(kCommandAnalysisWindow);
  PressRun(*plot);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(shown.isNull() || !shown->isVisible());

  // Stepping opens the Stepping dialog (cancelled: nothing changes); Properties opens its sheet
  // over the plot; Cancel leaves it as it was.
  messages_.clear();
  auto* stepping = qobject_cast<QPushButton*>(FindControl(*plot->limitsDialog, kIdLimitsStepping));
  ASSERT_NE(stepping, nullptr);
  ASSERT_TRUE(stepping->isEnabled());
  std::string stepping_title;
  SetModalDialogTestHook([&](QDialog& dialog) {
    stepping_title = dialog.windowTitle().toStdString();
    dialog.reject();
  });
  ClickAt(*stepping, stepping->rect().center());
  QApplication::processEvents();
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(stepping_title, "Stepping");
  ASSERT_EQ(messages_.size(), 0u);
  RunMenuCommand(kCommandAnalysisWindow);
  std::string sheet_caption;
  SetModalDialogTestHook([&](QDialog& sheet) {
    sheet_caption = sheet.windowTitle().toStdString();
    ClickAt(*FindControl(sheet, kIdCancel), QPoint(5, 5));
  });
  RunMenuCommand(kCommandProperties);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(sheet_caption, "Properties");
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(plot->lastResult, 0);

  // F3 closes the analysis window and its Limits dialog: the main menus are back, the Component
  // menu lists its libraries again.
  QPointer<CLimitDlg> dialog(plot->limitsDialog);
  PressKey(*plot, Qt::Key_F3);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(OpenAnalysisKind(), -1);
  EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
  EXPECT_EQ(MenuBarTitles(), main_menus);
  QMenu* component = TheMainFrame->MenuPopupAt(2);
  ASSERT_NE(component, nullptr);
  emit component->aboutToShow();
  ASSERT_NE(FindMenuItem(*component, 17308), nullptr);
  EXPECT_TRUE(FindMenuItem(*component, 17308)->isEnabled());
}

// Expand... opens the current cell's text under its column's title in a larger edit; the lines
// the user breaks it into come back as one line joined by blanks, and Cancel changes nothing.
TEST_F(PlotWindowTest, ExpandEditsACellOverSeveralLinesAndStoresItAsOneLine) {
  CG2DDraw* plot = ChooseExampleAnalysis("rc_filter.cir", kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr);
  CLimitDlg& limits = *plot->limitsDialog;
  auto* cell = qobject_cast<QLineEdit*>(FindControl(*limits.Grid(), LimitCellId(0, 2)));
  ASSERT_NE(cell, nullptr);
  const std::string before = cell->text().toStdString();
  cell->setFocus();
  const auto expand = [&](const char* typed, int button) {
    std::string caption, shown;
    SetModalDialogTestHook([&](QDialog& dialog) {
      caption = dialog.windowTitle().toStdString();
      auto* edit = qobject_cast<QPlainTextEdit*>(FindControl(dialog, kInputFirstField));
      ASSERT_NE(edit, nullptr);
      shown = edit->toPlainText().toStdString();
      EXPECT_EQ(edit->font(), cell->font());
      // The user's text replaces the whole cell's: all selected, then typed line by line.
      KeyClick(*edit, Qt::Key_A, Qt::ControlModifier);
      const QStringList lines = QString(typed).split('\n');
      for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) KeyClick(*edit, Qt::Key_Return);
        KeyClicks(*edit, lines[i]);
      }
      ASSERT_EQ(edit->toPlainText().toStdString(), typed);
      if (button == kIdOk) EXPECT_TRUE(SaveScreenshot(dialog, "limits_expand_cell"));
      ClickAt(*FindControl(dialog, button), QPoint(5, 5));
    });
    ClickAt(*FindControl(limits, kIdLimitsExpand), QPoint(5, 5));
    SetModalDialogTestHook(nullptr);
    EXPECT_EQ(caption, "Y Expression");
    return shown;
  };
  EXPECT_EQ(expand("V(IN)", kIdCancel), before);
  EXPECT_EQ(cell->text().toStdString(), before);
  EXPECT_EQ(expand("V(OUT)\n-V(IN)", kIdOk), before);
  EXPECT_EQ(cell->text().toStdString(), "V(OUT) -V(IN)");
  EXPECT_EQ(plot->analysis.Setups().kinds[kKindTransient].rows[0].yExpression, "V(OUT) -V(IN)");
  plot->frame->close();
  QApplication::processEvents();
}

TEST_F(PlotWindowTest, MoreThanTwentyNodesAreChosenFromTheListDialog) {
  // A ladder of 24 sections: 25 nodes besides ground.
  const std::string path = (home_ / "data" / "ladder24.ckt").string();
  {
    std::ofstream text(path, std::ios::binary);
    text << "RC ladder\r\nV1 N0 0 DC 1\r\n";
    for (int k = 1; k <= 24; ++k) {
      text << "R" << k << " N" << (k - 1) << " N" << k << " 1K\r\nC" << k << " N" << k << " 0 1N\r\n";
    }
    text << ".TRAN 1U 10U\r\n.END\r\n";
  }
  CCTDraw* circuit = Open(path);
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  CLimitDlg& limits = *plot->limitsDialog;
  auto* cell = qobject_cast<QLineEdit*>(FindControl(*limits.Grid(), LimitCellId(0, 2)));
  ASSERT_NE(cell, nullptr);
  cell->setFocus();
  cell->selectAll();
  // The right button opens the variables menu; the keys go to Variables, then to the one item
  // "Node Voltages..." that stands for the 25 nodes.
  std::string list_caption;
  std::vector<std::string> list_entries;
  SetModalDialogTestHook([&](QDialog& dialog) {
    list_caption = dialog.windowTitle().toStdString();
    auto* list = qobject_cast<QListWidget*>(FindControl(dialog, 101));
    if (list == nullptr) return;
    for (int i = 0; i < list->count(); ++i) list_entries.push_back(list->item(i)->text().toStdString());
    const QList<QListWidgetItem*> found = list->findItems("V(N13)", Qt::MatchExactly);
    if (found.isEmpty()) return;
    const QRect at = list->visualItemRect(found.front());
    DoubleClickAt(*list->viewport(), at.center());
  });
  std::vector<std::string> shown;
  QTimer::singleShot(0, [&shown] {
    const auto key = [](int k) {
      if (QWidget* popup = QApplication::activePopupWidget()) PressKey(*popup, k);
    };
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr && action->text() == "Variables") {
          for (QAction* item : action->menu()->actions()) shown.push_back(item->text().toStdString());
        }
      }
    }
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
  });
  ClickAt(*cell, cell->rect().center(), Qt::NoModifier, Qt::RightButton);
  SetModalDialogTestHook(nullptr);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[1], "Node Voltages...");
  EXPECT_EQ(list_caption, "Node Voltages");
  EXPECT_EQ(list_entries.size(), 25u);
  EXPECT_TRUE(std::is_sorted(list_entries.begin(), list_entries.end()));
  EXPECT_EQ(cell->text().toStdString(), "V(N13)");
  plot->frame->close();
  QApplication::processEvents();
}

TEST_F(PlotWindowTest, DcSweepVariablesAreChosenFromTheCircuitsSourcesModelsAndParameters) {
  CCTDraw* circuit = Open(Example("diode_curve.ckt"));
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisDc);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  CLimitDlg& limits = *plot->limitsDialog;
  auto* name1 = qobject_cast<QComboBox*>(FindControl(limits, kIdSweep1Name));
  auto* parameter1 = qobject_cast<QComboBox*>(FindControl(limits, kIdSweep1Parameter));
  auto* method2 = qobject_cast<QComboBox*>(FindControl(limits, kIdSweep2Method));
  auto* name2 = qobject_cast<QComboBox*>(FindControl(limits, kIdSweep2Name));
  auto* temperature = FindControl(limits, 17131 + kDcTemperature);
  ASSERT_TRUE(name1 && parameter1 && method2 && name2 && temperature);
  // The circuit's .DC statement named the source; the list holds the temperature, the source
  // and the diode model.
  EXPECT_EQ(name1->currentText(), "I1");
  std::vector<std::string> names;
  for (int i = 0; i < name1->count(); ++i) names.push_back(name1->itemText(i).toStdString());
  EXPECT_EQ(names, (std::vector<std::string>{"TEMP", "I1", "D DX"}));
  EXPECT_FALSE(parameter1->isEnabled());
  EXPECT_FALSE(name2->isEnabled());
  EXPECT_TRUE(temperature->isEnabled());
  const auto type_into_combo = [](QComboBox& combo, const char* text) {
    combo.setFocus();
    combo.lineEdit()->selectAll();
    PressKey(*combo.lineEdit(), Qt::Key_Backspace);
    for (const char* c = text; *c != 0; ++c) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
      QApplication::sendEvent(combo.lineEdit(), &press);
    }
    PressKey(combo, Qt::Key_Tab);
    QApplication::processEvents();
  };
  // The model: its numeric parameters, sorted, with the first selected; then IS typed.
  type_into_combo(*name1, "D DX");
  EXPECT_TRUE(parameter1->isEnabled());
  ASSERT_GT(parameter1->count(), 5);
  std::vector<std::string> parameters;
  for (int i = 0; i < parameter1->count(); ++i) parameters.push_back(parameter1->itemText(i).toStdString());
  EXPECT_TRUE(std::is_sorted(parameters.begin(), parameters.end()));
  EXPECT_NE(std::find(parameters.begin(), parameters.end(), "IS"), parameters.end());
  type_into_combo(*parameter1, "IS");
  const AnalysisKindSetup& dc = plot->analysis.Setups().kinds[kKindDc];
  EXPECT_EQ(dc.limits[kDcVariable1Name], "D DX(IS)");
  EXPECT_TRUE(circuit->Document().modified);
  EXPECT_TRUE(SaveScreenshot(limits.grab().toImage(), "limits_dc_sweep_model_parameter"));
  // Sweeping the temperature leaves the temperature range without use.
  type_into_combo(*name1, "temp");  // completed from the list as typed
  EXPECT_EQ(dc.limits[kDcVariable1Name], "TEMP");
  EXPECT_FALSE(parameter1->isEnabled());
  EXPECT_FALSE(temperature->isEnabled());
  type_into_combo(*name1, "I1");
  EXPECT_TRUE(temperature->isEnabled());
  // Variable 2: its name only counts while its method is not None.
  method2->setFocus();
  PressKey(*method2, Qt::Key_Down);
  EXPECT_EQ(plot->analysis.Setups().dcSweepMethods[1], kDcSweepLinear);
  EXPECT_TRUE(name2->isEnabled());
  type_into_combo(*name2, "TEMP");
  EXPECT_FALSE(temperature->isEnabled());
  method2->setFocus();
  PressKey(*method2, Qt::Key_Up);
  EXPECT_EQ(plot->analysis.Setups().dcSweepMethods[1], kDcSweepNone);
  EXPECT_FALSE(name2->isEnabled());
  EXPECT_TRUE(temperature->isEnabled());
  // The source sweep still runs after the edits.
  PressRun(*plot);
  EXPECT_EQ(plot->lastResult, 0) << FirstMessage();
  plot->frame->close();
  QApplication::processEvents();
}

TEST_F(PlotWindowTest, TheVariablesMenuOffersTheCircuitsDeviceVariablesAndTheHintBarFollowsTheStatusBar) {
  CG2DDraw* plot = ChooseExampleAnalysis("rc_filter.cir", kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr);
  CLimitDlg& limits = *plot->limitsDialog;
  std::vector<std::string> groups;
  for (QAction* action : limits.VariablesMenu()->actions()) {
    if (action->menu() == nullptr || action->text() != "Variables") continue;
    for (QAction* item : action->menu()->actions()) groups.push_back(item->text().toStdString());
  }
  const auto has = [&groups](const char* title) { return std::find(groups.begin(), groups.end(), title) != groups.end(); };
  EXPECT_TRUE(has("Node Voltages"));
  EXPECT_TRUE(has("Device Voltages"));
  EXPECT_TRUE(has("Device Currents"));
  EXPECT_TRUE(has("Resistances"));
  EXPECT_TRUE(has("Capacitances"));
  EXPECT_FALSE(has("Digital States"));  // the filter has no digital node
  // The right button on a Y expression cell, then Variables, Device Currents and its first item.
  auto* cell = qobject_cast<QLineEdit*>(FindControl(*limits.Grid(), LimitCellId(0, 2)));
  ASSERT_NE(cell, nullptr);
  cell->setFocus();
  cell->selectAll();
  std::string chosen_group;
  std::string first_item;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    QMenu* variables = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == "Variables") variables = action->menu();
    }
    if (variables == nullptr) return;
    int down = 0;
    for (QAction* action : variables->actions()) {
      ++down;
      if (action->text() == "Device Currents") {
        chosen_group = action->text().toStdString();
        first_item = action->menu()->actions().front()->text().toStdString();
        break;
      }
    }
    const auto key = [](int k) {
      if (QWidget* popup = QApplication::activePopupWidget()) PressKey(*popup, k);
    };
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    // Opening a popup selects its first item.
    for (int i = 1; i < down; ++i) key(Qt::Key_Down);
    key(Qt::Key_Right);
    key(Qt::Key_Return);
  });
  ClickAt(*cell, cell->rect().center(), Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(chosen_group, "Device Currents");
  EXPECT_EQ(first_item.substr(0, 2), "I(");
  EXPECT_EQ(cell->text().toStdString(), first_item);
  // Hiding the status bar hides the dialog's hint bar at once; showing it brings it back.
  ASSERT_NE(limits.HintBar(), nullptr);
  RunMenuCommand(kStatusBarId);
  EXPECT_EQ(limits.HintBar(), nullptr);
  RunMenuCommand(kStatusBarId);
  ASSERT_NE(limits.HintBar(), nullptr);
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(FindControl(limits, kIdLimitsAdd), &enter);
  EXPECT_EQ(limits.HintBar()->text().toStdString(), "Adds another waveform line.");
  plot->frame->close();
  QApplication::processEvents();
}

// The numeric output's lines as numbers (the first column is the time, the others the printed
// waveforms); header lines give no numbers.
std::vector<std::vector<double>> NumericLines(const std::string& path) {
  std::vector<std::vector<double>> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<double> values;
    double v = 0.0;
    while (fields >> v) values.push_back(v);
    if (values.size() >= 2 && fields.eof()) lines.push_back(values);
  }
  return lines;
}

TEST_F(PlotWindowTest, CursorsSteppedPeakToPeakReadTheRingOscillatorsPeriod) {
  CG2DDraw* plot = ChooseExampleAnalysis("cmos_ring_oscillator.ckt", kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr);
  CLimitDlg& limits = *plot->limitsDialog;
  // V(3) alone, plotted and printed at 2,001 points.
  AnalysisKindSetup& transient = plot->analysis.Setups().kinds[kKindTransient];
  TypeInto(*limits.Grid(), LimitCellId(0, 2), "V(3)");
  TypeInto(limits, 17131 + kTransientPoints, "2001");
  while (transient.rows.size() > 1) {
    FindControl(*limits.Grid(), LimitCellId(1, 2))->setFocus();
    ClickAt(*FindControl(limits, kIdLimitsDelete), QPoint(5, 5));
  }
  if ((transient.rows[0].options & kWaveformOutput) == 0) ClickIcon(limits, 0, 3);
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  ASSERT_EQ(plot->analysis.Graphs().size(), 1u);
  ASSERT_EQ(plot->analysis.Graphs()[0].yText, "V(3)");

  // The period from the numeric output: the time between the last two maxima of V(3).
  const std::vector<std::vector<double>> table = NumericLines(plot->numericOutputPath);
  ASSERT_GT(table.size(), 1000u) << plot->numericOutputPath;
  std::vector<double> peaks;
  for (size_t i = 1; i + 1 < table.size(); ++i) {
    if (table[i][1] > table[i - 1][1] && table[i][1] >= table[i + 1][1] && table[i][1] > 4.0) peaks.push_back(table[i][0]);
  }
  ASSERT_GE(peaks.size(), 3u);
  const double time_unit = table.back()[0] > 1.0 ? 1e-9 : 1.0;  // the table prints ns
  const double period = (peaks[peaks.size() - 1] - peaks[peaks.size() - 2]) * time_unit;

  // F8: Cursor mode; the cursors sit at the ends of the run.
  plot->setFocus();
  PressKey(*plot, Qt::Key_F8);
  ASSERT_EQ(plot->mode, kModeCursor);
  const PlotGraph& g = plot->analysis.Graphs()[0];
  EXPECT_DOUBLE_EQ(g.cursors[1].x, g.dataMaxX);
  const QRect area = plot->Layouts()[0].plot;
  // The left button puts the left cursor at the mouse; the right button the right cursor.
  const int x_left = area.left() + area.width() * 55 / 100;
  ClickAt(*plot, QPoint(x_left, area.center().y()));
  EXPECT_NEAR(g.cursors[0].x, PixelToValue(plot->Layouts()[0].x, x_left), 1e-15);
  // Peak from the Scope menu's cursor functions: the left cursor goes to the next peak; the
  // right button just right of it, then Shift+Right: the right cursor to the peak after.
  RunMenuCommand(kCursorPeak);
  const double left_peak = g.cursors[0].x;
  EXPECT_GT(left_peak, PixelToValue(plot->Layouts()[0].x, x_left));
  const int just_right = plot->PlotValueToPixel(0, 0, left_peak) + 3;
  ClickAt(*plot, QPoint(just_right, area.center().y()), Qt::NoModifier, Qt::RightButton);
  PressKey(*plot, Qt::Key_Right, Qt::ShiftModifier);
  const double delta = g.cursors[1].x - g.cursors[0].x;
  EXPECT_NEAR(delta, period, 0.03 * period) << "numeric output period " << period;
  // The peaks: the stored points there are the highest of their neighbourhood.
  EXPECT_GT(g.cursors[0].y, 4.0);
  EXPECT_GT(g.cursors[1].y, 4.0);
  // The read-out shows the two X values and their difference.
  EXPECT_EQ(plot->CursorValueText(0, 0, 2), FormatWithCode(g.valueFormat[0], delta, true));
  // The left cursor's dotted line is on the image at its X.
  const int cursor_x = plot->PlotValueToPixel(0, 0, g.cursors[0].x);
  int inverted = 0;
  for (int y = area.top() + 2; y < area.bottom() - 2; ++y) {
    if (plot->Image().pixelColor(cursor_x, y) != ColorSlotColor(kPlotBackgroundSlot)) ++inverted;
  }
  EXPECT_GT(inverted, area.height() / 4);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_cursors_ring_oscillator_period"));
  // Plain arrows step the left cursor with the same function: to the right cursor's peak.
  PressKey(*plot, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(g.cursors[0].x, g.cursors[1].x);
  // F7 back to Scale mode: no cursor lines any more.
  PressKey(*plot, Qt::Key_F7);
  EXPECT_EQ(plot->mode, kModeScale);
  inverted = 0;
  for (int y = area.top() + 2; y < area.bottom() - 2; ++y) {
    if (plot->Image().pixelColor(cursor_x, y) == ColorSlotColor(kPlotTextSlot)) ++inverted;
  }
  EXPECT_LT(inverted, area.height() / 4);
  plot->frame->close();
  QApplication::processEvents();
}

TEST_F(PlotWindowTest, ABoxDraggedInScaleModeZoomsAndUndoTheKeysAndTheWheelGoBack) {
  // New plots give each graph a Y scale of its own here (the user's default), so the output's
  // curve fills its own zoomed graph.
  Preferences().same_y_scales_2d = 0;
  CG2DDraw* plot = RunExampleTransient("rc_filter.cir");
  ASSERT_NE(plot, nullptr);
  ASSERT_EQ(plot->mode, kModeScale);
  const PlotGraph& g = plot->analysis.Graphs()[0];
  const double x_min = g.xMin, x_max = g.xMax, y_min = g.yMin, y_max = g.yMax;
  const QRect area = plot->Layouts()[0].plot;
  // A box over the middle half: the group shows what was inside it.
  const QPoint from(area.left() + area.width() / 4, area.top() + area.height() / 4);
  const QPoint to(area.left() + area.width() * 3 / 4, area.top() + area.height() * 3 / 4);
  const double box_x0 = PixelToValue(plot->Layouts()[0].x, from.x());
  const double box_x1 = PixelToValue(plot->Layouts()[0].x, to.x());
  DragFromTo(*plot, from, to);
  EXPECT_NEAR(g.xMin, box_x0, 1e-12);
  EXPECT_NEAR(g.xMax, box_x1, 1e-12);
  EXPECT_LT(g.yMax - g.yMin, y_max - y_min);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_zoomed_to_box"));
  // The output's curve crosses the zoomed plot from edge to edge.
  const PlotGraph& out = plot->analysis.Graphs()[1];
  ASSERT_EQ(out.yText, "v(OUT)");
  EXPECT_GT(CountPixelsOf(plot->Image(), plot->Layouts()[1].plot, ColorSlotColor(out.style.lineColor)),
            plot->Layouts()[1].plot.width() / 2);
  // Ctrl+Z: the scales from before the box; again: the box once more.
  PressKey(*plot, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(g.xMin, x_min);
  EXPECT_DOUBLE_EQ(g.xMax, x_max);
  EXPECT_DOUBLE_EQ(g.yMax, y_max);
  PressKey(*plot, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NEAR(g.xMin, box_x0, 1e-12);
  // Ctrl+Home: the limit scales of the waveform rows.
  PressKey(*plot, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(g.xMin, x_min);
  EXPECT_DOUBLE_EQ(g.xMax, x_max);
  // Ctrl+keypad plus zooms in by a quarter on each side, the wheel with Ctrl back out.
  PressKey(*plot, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(g.xMin, x_min + 0.25 * (x_max - x_min));
  QWheelEvent wheel(QPointF(area.center()), plot->mapToGlobal(QPointF(area.center())), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(plot, &wheel);
  EXPECT_NEAR(g.xMin, x_min, (x_max - x_min) * 1e-9);
  // Ctrl+Right pans a tenth of the range.
  const double before = g.xMin;
  const double width = g.xMax - g.xMin;
  PressKey(*plot, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_NEAR(g.xMin, before + width / 10, width * 1e-9);
  // A right-button drag in Scale mode moves the plot with the mouse.
  const double pan_before = g.xMin;
  const double pixel_value = PixelToValue(plot->Layouts()[0].x, area.center().x() + 40) -
                             PixelToValue(plot->Layouts()[0].x, area.center().x());
  SendMouseEvent(*plot, QEvent::MouseButtonPress, area.center(), Qt::RightButton, Qt::RightButton);
  SendMouseEvent(*plot, QEvent::MouseMove, area.center() + QPoint(40, 0), Qt::NoButton, Qt::RightButton);
  SendMouseEvent(*plot, QEvent::MouseButtonRelease, area.center() + QPoint(40, 0), Qt::RightButton, Qt::NoButton);
  EXPECT_NEAR(g.xMin, pan_before - pixel_value, std::fabs(pixel_value) * 1e-6);
  plot->frame->close();
  QApplication::processEvents();
}

// Cursor mode with the mouse: a left-button drag carries the left cursor along and leaves it
// where the button comes up, a right-button drag the right cursor; with Ctrl the same drag draws
// a box the plot zooms to, and the cursors stay where they were.
TEST_F(PlotWindowTest, InCursorModeDragsCarryTheCursorsAndCtrlDrawsAZoomBox) {
  Preferences().same_y_scales_2d = 0;
  CG2DDraw* plot = RunExampleTransient("rc_filter.cir");
  ASSERT_NE(plot, nullptr);
  plot->setFocus();
  PressKey(*plot, Qt::Key_F8);
  ASSERT_EQ(plot->mode, kModeCursor);
  const PlotGraph& g = plot->analysis.Graphs()[0];
  QRect area = plot->Layouts()[0].plot;
  const int y = area.center().y();
  // One pixel's worth of X: the cursor lands on the curve within it.
  const double pixel_width = (g.xMax - g.xMin) / area.width();
  const int x_end = area.left() + area.width() * 7 / 10;
  DragFromTo(*plot, QPoint(area.left() + area.width() * 3 / 10, y), QPoint(x_end, y));
  EXPECT_NEAR(g.cursors[0].x, PixelToValue(plot->Layouts()[0].x, x_end), pixel_width);
  int marked = 0;
  const int cursor_x = plot->PlotValueToPixel(0, 0, g.cursors[0].x);
  for (int row = area.top() + 2; row < area.bottom() - 2; ++row) {
    if (plot->Image().pixelColor(cursor_x, row) != ColorSlotColor(kPlotBackgroundSlot)) ++marked;
  }
  EXPECT_GT(marked, area.height() / 4);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_cursor_dragged"));
  // The right button carries the right cursor.
  const int x_right = area.left() + area.width() * 9 / 10;
  SendMouseEvent(*plot, QEvent::MouseButtonPress, QPoint(area.left() + area.width() * 8 / 10, y), Qt::RightButton,
                 Qt::RightButton);
  SendMouseEvent(*plot, QEvent::MouseMove, QPoint(x_right, y), Qt::NoButton, Qt::RightButton);
  SendMouseEvent(*plot, QEvent::MouseButtonRelease, QPoint(x_right, y), Qt::RightButton, Qt::NoButton);
  EXPECT_NEAR(g.cursors[1].x, PixelToValue(plot->Layouts()[0].x, x_right), pixel_width);
  const double left_cursor = g.cursors[0].x;
  const double right_cursor = g.cursors[1].x;
  // Ctrl: the drag is a zoom box over the middle half, as in Scale mode.
  const QPoint from(area.left() + area.width() / 4, area.top() + area.height() / 4);
  const QPoint to(area.left() + area.width() * 3 / 4, area.top() + area.height() * 3 / 4);
  const double box_x0 = PixelToValue(plot->Layouts()[0].x, from.x());
  const double box_x1 = PixelToValue(plot->Layouts()[0].x, to.x());
  DragFromTo(*plot, from, to, Qt::ControlModifier);
  EXPECT_EQ(plot->mode, kModeCursor);
  EXPECT_NEAR(g.xMin, box_x0, 1e-12);
  EXPECT_NEAR(g.xMax, box_x1, 1e-12);
  EXPECT_DOUBLE_EQ(g.cursors[0].x, left_cursor);
  EXPECT_DOUBLE_EQ(g.cursors[1].x, right_cursor);
  // The plot's left edge now stands for the box's left end.
  area = plot->Layouts()[0].plot;
  EXPECT_NEAR(PixelToValue(plot->Layouts()[0].x, area.left()), box_x0, (box_x1 - box_x0) * 1e-6);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_cursor_mode_zoomed"));
  // Undo takes the zoom back.
  PressKey(*plot, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_LT(g.xMin, box_x0);
  plot->frame->close();
  QApplication::processEvents();
}

// Cursor mode: a click on a graph's label makes that graph current, as a click on its curve
// does; its label turns italic and the other's back. A click beside the label text changes
// nothing.
TEST_F(PlotWindowTest, InCursorModeAClickOnAGraphsLabelMakesItTheCurrentGraph) {
  CG2DDraw* plot = RunExampleTransient("rc_filter.cir");
  ASSERT_NE(plot, nullptr);
  ASSERT_GE(plot->analysis.Graphs().size(), 2u);
  plot->setFocus();
  PressKey(*plot, Qt::Key_F8);
  ASSERT_EQ(plot->mode, kModeCursor);
  ASSERT_EQ(plot->CurrentGraph(), 0);
  const auto label_of = [&](int graph) {
    const GraphLayout& layout = plot->Layouts()[static_cast<size_t>(graph)];
    return QRect(layout.yLabel, QSize(layout.yTextWidth, plot->lineHeight));
  };
  const QRect first = label_of(0);
  const QRect second = label_of(1);
  ASSERT_FALSE(second.isEmpty());
  ASSERT_FALSE(plot->Layouts()[1].plot.contains(second.center()));
  const QImage first_before = plot->Image().copy(first);
  const QImage second_before = plot->Image().copy(second);
  const PlotGraph& g0 = plot->analysis.Graphs()[0];
  const GraphCursor left = g0.cursors[0];

  // Just right of the second label's text (in its value column): no change.
  ClickAt(*plot, QPoint(second.right() + 3, second.center().y()));
  EXPECT_EQ(plot->CurrentGraph(), 0);

  ClickAt(*plot, second.center());
  EXPECT_EQ(plot->CurrentGraph(), 1);
  EXPECT_NE(plot->Image().copy(second), second_before) << "the new current graph's label is drawn in italics";
  EXPECT_NE(plot->Image().copy(first), first_before) << "the old current graph's label is drawn upright";
  // The click moved no cursor.
  EXPECT_EQ(g0.cursors[0].offset, left.offset);
  EXPECT_DOUBLE_EQ(g0.cursors[0].x, left.x);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_cursor_label_clicked"));

  ClickAt(*plot, first.center());
  EXPECT_EQ(plot->CurrentGraph(), 0);
  EXPECT_EQ(plot->Image().copy(first), first_before);
  EXPECT_EQ(plot->Image().copy(second), second_before);
  plot->frame->close();
  QApplication::processEvents();
}

TEST_F(PlotWindowTest, GoToXAndYMoveTheCursorsToTypedValuesAndTheSheetKeepsItsTextAndPlace) {
  CG2DDraw* plot = RunExampleTransient("rc_filter.cir");
  ASSERT_NE(plot, nullptr);
  // The output graph becomes current by a click on its curve in Cursor mode.
  plot->setFocus();
  PressKey(*plot, Qt::Key_Tab);
  ASSERT_EQ(plot->analysis.Graphs()[static_cast<size_t>(plot->CurrentGraph())].yText, "v(OUT)");
  const int out = plot->CurrentGraph();
  const PlotGraph& g = plot->analysis.Graphs()[static_cast<size_t>(out)];
  // Shift+Ctrl+X: the sheet opens at the main window's right edge, in Cursor mode.
  QPoint first_place;
  std::string caption;
  SetModalDialogTestHook([&](QDialog& dialog) {
    caption = dialog.windowTitle().toStdString();
    first_place = dialog.pos();
    EXPECT_NEAR(dialog.frameGeometry().right(), TheMainFrame->frameGeometry().right(), 8);
    TypeInto(dialog, kIdGotoValue, "2m");
    ClickAt(*FindControl(dialog, kIdGotoLeft), QPoint(5, 5));
    TypeInto(dialog, kIdGotoValue, "4m");
    ClickAt(*FindControl(dialog, kIdGotoRight), QPoint(5, 5));
    EXPECT_TRUE(SaveScreenshot(dialog, "plot_goto_x_sheet"));
    // Moved by the user; the next sheet opens there.
    dialog.move(QPoint(100, 80));
    first_place = dialog.pos();
    // Enter closes the sheet.
    PressKey(*FindControl(dialog, kIdGotoValue), Qt::Key_Return);
  });
  PressKey(*plot, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(caption, "Go To X");
  EXPECT_EQ(plot->mode, kModeCursor);
  EXPECT_NEAR(g.cursors[0].x, 2e-3, 1e-12);
  EXPECT_NEAR(g.cursors[1].x, 4e-3, 1e-12);
  EXPECT_EQ(plot->CursorValueText(out, 0, 2), FormatWithCode(g.valueFormat[0], 2e-3, true));
  // Go To Y: the left cursor to where the output reaches 1.5 V; the sheet where it was left,
  // with the text typed into it last time.
  std::string kept;
  QPoint second_place;
  SetModalDialogTestHook([&](QDialog& dialog) {
    second_place = dialog.pos();
    TypeInto(dialog, kIdGotoValue, "1.5");
    ClickAt(*FindControl(dialog, kIdGotoLeft), QPoint(5, 5));
    ClickAt(*FindControl(dialog, kIdGotoClose), QPoint(5, 5));
  });
  PressKey(*plot, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(second_place, first_place);
  EXPECT_NEAR(g.cursors[0].y, 1.5, 1e-6);
  SetModalDialogTestHook([&](QDialog& dialog) {
    kept = qobject_cast<QLineEdit*>(FindControl(dialog, kIdGotoValue))->text().toStdString();
    ClickAt(*FindControl(dialog, kIdGotoClose), QPoint(5, 5));
  });
  PressKey(*plot, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(kept, "4m");
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_goto_cursors"));
  plot->frame->close();
  QApplication::processEvents();
}

}  // namespace

TEST_F(PlotWindowTest, ACircuitTypedIntoANewTextWindowRunsAsTypedWithoutBeingSaved) {
  // File New, the text circuit kind chosen in its dialog.
  SetModalDialogTestHook([](QDialog& dialog) {
    auto* text_kind = qobject_cast<QRadioButton*>(FindControl(dialog, kNewTextId));
    ASSERT_NE(text_kind, nullptr);
    ClickButtonAsUser(*text_kind);
    ClickAt(*qobject_cast<QPushButton*>(FindControl(dialog, 1)), QPoint(5, 5));
  });
  PressKey(*TheMainFrame, Qt::Key_N, Qt::ControlModifier);
  SetModalDialogTestHook(nullptr);
  QApplication::processEvents();
  CCTDraw* view = nullptr;
  for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
    if (auto* frame = dynamic_cast<CMDIFrame*>(child); frame != nullptr && frame->kind == kWindowTextCircuit) {
      view = dynamic_cast<CCTDraw*>(frame->view);
    }
  }
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->textArea, nullptr);
  // The circuit is typed in and never saved: the run takes the text as it stands.
  QWidget& area = *view->textArea;
  for (const char* line : {"RC low-pass filter driven by a step", "V1 IN 0 PULSE(1 2 0.1M 1N 1N 10M 20M)",
                           "R1 IN OUT 1K", "C1 OUT 0 1U", ".TRAN 20U 5M 0 20U", ".PLOT TRAN V(OUT) V(IN)", ".END"}) {
    KeyClicks(area, QString::fromLatin1(line));
    PressKey(area, Qt::Key_Return);
  }
  CG2DDraw* plot = ChooseAnalysis(*view, kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  // The two rows of the .PLOT statement are the plotted curves; at 5 ms the output has risen to
  // 2 - exp(-4.9) of the step (the step comes at 0.1 ms, RC = 1 ms).
  const std::vector<PlotGraph>& graphs = plot->analysis.Graphs();
  ASSERT_EQ(graphs.size(), 2u);
  WaveformStore& store = plot->analysis.Store();
  const int out = graphs[0].sourceRow == 0 ? 0 : 1;
  const StoreGraph& stored = store.Graphs()[static_cast<size_t>(out)];
  ASSERT_GT(stored.newestIndex, 10);
  EXPECT_NEAR(store.GetValue(stored.rows[kStoreRowX], stored.newestIndex), 5e-3, 1e-9);
  EXPECT_NEAR(store.GetValue(stored.rows[kStoreRowY], stored.newestIndex), 2.0 - std::exp(-4.9), 2e-3);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "plot_typed_text_circuit"));
  plot->frame->close();
  QApplication::processEvents();
}

// The Save Waveforms page of F10's sheet saves the chosen waveform of the run chosen by its
// step value into a user waveform file, where a user-file source reads it back; its Delete
// offers the file's waveforms and takes the chosen ones out.
// The user waveform files of the data directory are offered by the expression menu's Waveforms
// item: one popup per file under WaveFormX and WaveFormY, one call per waveform; a file of an
// older layout (which lists no waveforms until it is converted) is left out. Choosing a call
// puts it into the cell.
TEST_F(PlotWindowTest, TheWaveformsMenuOffersTheWaveformsOfTheUserFiles) {
  UserWaveform saved;
  saved.mainX = "T";
  saved.labelX = "T";
  saved.main = {0, 1e-3};
  saved.xRe = saved.main;
  saved.yRe = {0, 1};
  for (const char* label : {"ramp", "step"}) {
    saved.label = label;
    saved.labelY = label;
    ASSERT_EQ(SaveWaveformToUserFile((home_ / "data" / "shapes.usr").string(), saved), 0);
  }
  {
    std::ofstream old((home_ / "data" / "legacy.USR").string(), std::ios::binary);
    old << "Version=1\n1\n1\nW\n0\n1\n";
  }
  CG2DDraw* plot = ChooseExampleAnalysis("rc_filter.cir", kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr);
  CLimitDlg& limits = *plot->limitsDialog;
  QMenu* waveforms = nullptr;
  for (QAction* action : limits.VariablesMenu()->actions()) {
    if (action->text() == "&Waveforms") waveforms = action->menu();
  }
  ASSERT_NE(waveforms, nullptr);
  std::vector<std::string> shown;
  for (QAction* axis : waveforms->actions()) {
    for (QAction* file : axis->menu()->actions()) {
      for (QAction* item : file->menu()->actions()) {
        shown.push_back(axis->text().toStdString() + " " + file->text().toStdString() + " " + item->text().toStdString());
      }
    }
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"WaveFormX shapes.usr WaveformX(\"shapes\",\"ramp\")",
                                             "WaveFormX shapes.usr WaveformX(\"shapes\",\"step\")",
                                             "WaveFormY shapes.usr WaveformY(\"shapes\",\"ramp\")",
                                             "WaveFormY shapes.usr WaveformY(\"shapes\",\"step\")"}));
  // The right button on a Y expression cell; W opens Waveforms, then WaveFormY, the file and
  // its first waveform.
  auto* cell = qobject_cast<QLineEdit*>(FindControl(*limits.Grid(), LimitCellId(0, 2)));
  ASSERT_NE(cell, nullptr);
  cell->setFocus();
  cell->selectAll();
  QTimer::singleShot(0, [] {
    const auto key = [](int k, const QString& text = QString()) {
      if (QWidget* popup = QApplication::activePopupWidget()) KeyClick(*popup, k, Qt::NoModifier, text);
    };
    key(Qt::Key_W, "w");
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    if (QWidget* popup = QApplication::activePopupWidget()) EXPECT_TRUE(SaveScreenshot(*popup, "limits_waveforms_menu"));
    key(Qt::Key_Return);
  });
  ClickAt(*cell, cell->rect().center(), Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(cell->text().toStdString(), "WaveformY(\"shapes\",\"ramp\")");
  plot->frame->close();
  QApplication::processEvents();
}

// Saving into a user file of the older layout asks to convert it first: No leaves the file as
// it was and saves nothing; Yes converts it and the waveform joins the old one.
TEST_F(PlotWindowTest, SavingIntoAnOlderUserFileConvertsItWhenTheUserAgrees) {
  CG2DDraw* plot = RunSteppedRcFilter();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  const std::string user_file = (home_ / "data" / "old.usr").string();
  const std::string old_text = "Version=1\r\n2\r\n1\r\nIN\r\n0\r\n0\r\n1m\r\n1\r\n";
  {
    std::ofstream out(user_file, std::ios::binary);
    out << old_text;
  }
  const auto file_text = [&user_file] {
    std::ifstream in(user_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  for (const int answer : {kButtonNo, kButtonYes}) {
    std::vector<std::string> asked;
    SetMessageBoxTestHook([&](CMyMessageBoxDlg& box) {
      asked.push_back(box.Text());
      box.ClickButton(answer);
    });
    SetModalDialogTestHook([&](QDialog& dialog) {
      ClickPageTab(dialog, "Save Waveforms");
      auto* list = qobject_cast<QListWidget*>(FindControl(dialog, kIdSaveWaveforms));
      ASSERT_NE(list, nullptr);
      ClickAt(*list->viewport(), list->visualItemRect(list->item(0)).center());
      TypeInto(dialog, kIdSaveWaveformFile, user_file.c_str());
      TypeInto(dialog, kIdSaveWaveformName, "saved");
      ClickAt(*FindControl(dialog, kIdSaveWaveformSave), QPoint(5, 5));
      ClickAt(*FindControl(dialog, kIdCancel), QPoint(5, 5));
    });
    plot->setFocus();
    PressKey(*plot, Qt::Key_F10);
    SetModalDialogTestHook(nullptr);
    ASSERT_EQ(asked.size(), 1u) << answer;
    EXPECT_NE(asked[0].find("File must be converted to use."), std::string::npos) << asked[0];
    if (answer == kButtonNo) EXPECT_EQ(file_text(), old_text);
  }
  SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
    messages_.push_back(box.Text());
    box.ClickButton(kButtonOk);
  });
  std::vector<std::string> labels;
  ASSERT_EQ(ListUserFileWaveforms(user_file, labels), 0) << file_text();
  EXPECT_EQ(labels, (std::vector<std::string>{"IN", "saved"}));
  UserSourceRows rows;
  ASSERT_EQ(ReadUserFileWaveform(user_file, "IN", "T", nullptr, rows), 0);
  EXPECT_EQ(rows.xValues, (std::vector<double>{0, 1e-3}));
  plot->frame->close();
  QApplication::processEvents();
}

TEST_F(PlotWindowTest, SaveWaveformsSavesTheChosenRunIntoAUserFileAndDeleteTakesWaveformsOut) {
  CG2DDraw* plot = RunSteppedRcFilter();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  const std::vector<PlotGraph>& graphs = plot->analysis.Graphs();
  const int out = graphs[1].yText == "v(OUT)" ? 1 : 0;
  ASSERT_EQ(graphs[static_cast<size_t>(out)].yText, "v(OUT)");
  const std::string label = "v(OUT) vs " + graphs[static_cast<size_t>(out)].xText;
  const std::string user_file = (home_ / "data" / "saved.usr").string();
  std::vector<std::string> step_values;
  std::string step_label;
  bool temperature_enabled = true;
  std::vector<std::string> offered;
  SetModalDialogTestHook([&](QDialog& dialog) {
    if (dialog.windowTitle() == "Delete Waveform") {
      auto* list = qobject_cast<QListWidget*>(FindControl(dialog, kSelectList));
      ASSERT_NE(list, nullptr);
      for (int k = 0; k < list->count(); ++k) offered.push_back(list->item(k)->text().toStdString());
      ClickAt(*list->viewport(), list->visualItemRect(list->item(1)).center());
      EXPECT_TRUE(SaveScreenshot(dialog, "plot_delete_waveform_list"));
      ClickAt(*FindControl(dialog, kIdOk), QPoint(5, 5));
      return;
    }
    ClickPageTab(dialog, "Save Waveforms");
    step_label = qobject_cast<QLabel*>(FindControl(dialog, kIdPageStepLabel))->text().toStdString();
    step_values = ComboTexts(dialog, kIdPageStepValue);
    temperature_enabled = FindControl(dialog, kIdPageTemperature)->isEnabled();
    auto* list = qobject_cast<QListWidget*>(FindControl(dialog, kIdSaveWaveforms));
    ClickAt(*list->viewport(), list->visualItemRect(list->item(out)).center());
    EXPECT_EQ(qobject_cast<QLineEdit*>(FindControl(dialog, kIdSaveWaveformName))->text().toStdString(), label);
    // The third step value (R1 = 3K), saved under the name offered.
    ChooseComboItem(dialog, kIdPageStepValue, 2);
    TypeInto(dialog, kIdSaveWaveformFile, user_file.c_str());
    ClickAt(*FindControl(dialog, kIdSaveWaveformSave), QPoint(5, 5));
    // The first step value under a name of its own.
    ChooseComboItem(dialog, kIdPageStepValue, 0);
    TypeInto(dialog, kIdSaveWaveformName, "first run");
    ClickAt(*FindControl(dialog, kIdSaveWaveformSave), QPoint(5, 5));
    EXPECT_TRUE(SaveScreenshot(dialog, "plot_save_waveforms_page"));
    std::vector<std::string> labels;
    EXPECT_EQ(ListUserFileWaveforms(user_file, labels), 0);
    EXPECT_EQ(labels, (std::vector<std::string>{label, "first run"}));
    // Delete: the second one chosen from the file's list.
    ClickAt(*FindControl(dialog, kIdSaveWaveformDelete), QPoint(5, 5));
    ClickAt(*FindControl(dialog, kIdCancel), QPoint(5, 5));
  });
  plot->setFocus();
  PressKey(*plot, Qt::Key_F10);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(step_label, "R1");
  EXPECT_EQ(step_values, (std::vector<std::string>{"1000", "2000", "3000"}));
  EXPECT_FALSE(temperature_enabled);
  EXPECT_EQ(offered, (std::vector<std::string>{label, "first run"}));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  std::vector<std::string> labels;
  ASSERT_EQ(ListUserFileWaveforms(user_file, labels), 0);
  EXPECT_EQ(labels, (std::vector<std::string>{label}));
  // A user-file source reads the third run's points back.
  UserSourceRows rows;
  ASSERT_EQ(ReadUserFileWaveform(user_file, label, "T", nullptr, rows), 0);
  WaveformStore& store = plot->analysis.Store();
  const StoreGraph& stored = store.Graphs()[static_cast<size_t>(out)];
  const int32_t first = stored.firstIndex[2];
  ASSERT_EQ(static_cast<int32_t>(rows.xValues.size()), stored.lastIndex[2] - first + 1);
  for (size_t k = 0; k < rows.xValues.size(); k += 7) {
    const double x = store.GetValue(stored.rows[kStoreRowX], first + static_cast<int32_t>(k));
    const double y = store.GetValue(stored.rows[kStoreRowY], first + static_cast<int32_t>(k));
    EXPECT_NEAR(rows.xValues[k], x, 1e-9 * std::fabs(x) + 1e-18);
    EXPECT_NEAR(rows.rowValues[k].re, y, 1e-9 * std::fabs(y) + 1e-15);
  }
  plot->frame->close();
  QApplication::processEvents();
}

// Go To X searches the run chosen on its Cases page: with R1 = 3K chosen there, the left cursor
// goes to 1 ms of the third run, whose output is lower there than the first run's.
TEST_F(PlotWindowTest, GoToXSearchesTheRunChosenOnItsCasesPage) {
  CG2DDraw* plot = RunSteppedRcFilter();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  plot->setFocus();
  PressKey(*plot, Qt::Key_F8);
  PressKey(*plot, Qt::Key_Tab);
  const int out = plot->CurrentGraph();
  ASSERT_EQ(plot->analysis.Graphs()[static_cast<size_t>(out)].yText, "v(OUT)");
  const PlotGraph& g = plot->analysis.Graphs()[static_cast<size_t>(out)];
  std::vector<std::string> cases;
  std::vector<double> at_1ms;
  for (const int choice : {0, 2}) {
    SetModalDialogTestHook([&](QDialog& dialog) {
      ClickPageTab(dialog, "Cases");
      cases = ComboTexts(dialog, kIdPageStepValue);
      ChooseComboItem(dialog, kIdPageStepValue, choice);
      if (choice == 2) {
        EXPECT_TRUE(SaveScreenshot(dialog, "plot_goto_cases_page"));
      }
      ClickPageTab(dialog, "Value");
      TypeInto(dialog, kIdGotoValue, "1m");
      ClickAt(*FindControl(dialog, kIdGotoLeft), QPoint(5, 5));
      ClickAt(*FindControl(dialog, kIdGotoClose), QPoint(5, 5));
    });
    PressKey(*plot, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    SetModalDialogTestHook(nullptr);
    EXPECT_EQ(cases, (std::vector<std::string>{"1000", "2000", "3000"}));
    EXPECT_EQ(g.cursors[0].run, choice);
    EXPECT_NEAR(g.cursors[0].x, 1e-3, 1e-12);
    at_1ms.push_back(g.cursors[0].y);
  }
  EXPECT_GT(at_1ms[0], at_1ms[1]);
  plot->frame->close();
  QApplication::processEvents();
}

// Go To Performance on the ring oscillator's V(3): Peak_X moves the right cursor to one peak
// after another (N counting up), and Period places both cursors one period apart, its value the
// period the numeric output gives.
TEST_F(PlotWindowTest, GoToPerformanceStepsPeaksAndPlacesBothCursorsOnAPeriod) {
  CG2DDraw* plot = ChooseExampleAnalysis("cmos_ring_oscillator.ckt", kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr);
  CLimitDlg& limits = *plot->limitsDialog;
  AnalysisKindSetup& transient = plot->analysis.Setups().kinds[kKindTransient];
  TypeInto(*limits.Grid(), LimitCellId(0, 2), "V(3)");
  TypeInto(limits, 17131 + kTransientPoints, "2001");
  while (transient.rows.size() > 1) {
    FindControl(*limits.Grid(), LimitCellId(1, 2))->setFocus();
    ClickAt(*FindControl(limits, kIdLimitsDelete), QPoint(5, 5));
  }
  if ((transient.rows[0].options & kWaveformOutput) == 0) ClickIcon(limits, 0, 3);
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  ASSERT_EQ(plot->analysis.Graphs().size(), 1u);
  const std::vector<std::vector<double>> table = NumericLines(plot->numericOutputPath);
  ASSERT_GT(table.size(), 1000u);
  std::vector<double> peaks;
  for (size_t i = 1; i + 1 < table.size(); ++i) {
    if (table[i][1] > table[i - 1][1] && table[i][1] >= table[i + 1][1] && table[i][1] > 4.0) peaks.push_back(table[i][0]);
  }
  ASSERT_GE(peaks.size(), 4u);
  const double time_unit = table.back()[0] > 1.0 ? 1e-9 : 1.0;
  const double period = (peaks[peaks.size() - 1] - peaks[peaks.size() - 2]) * time_unit;

  plot->setFocus();
  ASSERT_NE(plot->toolBar, nullptr);
  QWidget* button = FindControl(*plot->toolBar, kCommandGotoPerformance);
  ASSERT_NE(button, nullptr);
  // The window's bar follows the command states when the program next waits for input.
  WaitWhileEventsRun(50);
  EXPECT_TRUE(button->isEnabled());
  const PlotGraph& g = plot->analysis.Graphs()[0];
  std::string caption;
  std::vector<double> peak_x;
  std::vector<std::string> n_after;
  std::vector<std::string> results;
  bool right_enabled_for_period = true;
  std::string left_text_for_period;
  bool second_argument_shown = true;
  SetModalDialogTestHook([&](QDialog& dialog) {
    caption = dialog.windowTitle().toStdString();
    EXPECT_EQ(ComboTexts(dialog, kIdPageWaveform), (std::vector<std::string>{"V(3)"}));
    ChooseComboItem(dialog, kIdPageFunction, kPerfPeakX);
    second_argument_shown = FindControl(dialog, kIdPageArgument + 1)->isVisible();
    TypeInto(dialog, kIdPageArgument, "1");
    for (int press = 0; press < 2; ++press) {
      ClickAt(*FindControl(dialog, kIdGotoRight), QPoint(5, 5));
      peak_x.push_back(g.cursors[1].x);
      n_after.push_back(qobject_cast<QLineEdit*>(FindControl(dialog, kIdPageArgument))->text().toStdString());
      results.push_back(qobject_cast<QLabel*>(FindControl(dialog, kIdGotoResult))->text().toStdString());
    }
    // Period marks two points: only "Go To", which places both cursors.
    ChooseComboItem(dialog, kIdPageFunction, kPerfPeriod);
    right_enabled_for_period = FindControl(dialog, kIdGotoRight)->isEnabled();
    left_text_for_period = qobject_cast<QPushButton*>(FindControl(dialog, kIdGotoLeft))->text().toStdString();
    TypeInto(dialog, kIdPageArgument, "4");
    ClickAt(*FindControl(dialog, kIdGotoLeft), QPoint(5, 5));
    results.push_back(qobject_cast<QLabel*>(FindControl(dialog, kIdGotoResult))->text().toStdString());
    EXPECT_TRUE(SaveScreenshot(dialog, "plot_goto_performance_sheet"));
    ClickAt(*FindControl(dialog, kIdGotoClose), QPoint(5, 5));
  });
  ClickAt(*button, button->rect().center());
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(caption, "Go To Performance");
  EXPECT_EQ(plot->mode, kModeCursor);
  EXPECT_FALSE(second_argument_shown);
  ASSERT_EQ(peak_x.size(), 2u);
  EXPECT_GT(peak_x[1], peak_x[0]);
  EXPECT_EQ(n_after, (std::vector<std::string>{"2", "3"}));
  ASSERT_EQ(results.size(), 3u);
  EXPECT_NEAR(std::stod(results[0]), peak_x[0], 1e-5 * peak_x[0]);
  EXPECT_NEAR(std::stod(results[1]), peak_x[1], 1e-5 * peak_x[1]);
  EXPECT_FALSE(right_enabled_for_period);
  EXPECT_EQ(left_text_for_period, "Go To");
  EXPECT_NEAR(std::stod(results[2]), period, 0.03 * period);
  EXPECT_NEAR(g.cursors[1].x - g.cursors[0].x, std::stod(results[2]), 1e-4 * period);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_goto_performance_period"));
  plot->frame->close();
  QApplication::processEvents();
}

// With a temperature list alone, the Cases page of Go To X lists the temperatures, and the
// cursor goes into the run of the one chosen.
TEST_F(PlotWindowTest, GoToXOnATemperatureListSearchesTheTemperatureChosen) {
  CG2DDraw* plot = ChooseExampleAnalysis("diode_curve.ckt", kCommandAnalysisDc);
  ASSERT_NE(plot, nullptr);
  CLimitDlg& limits = *plot->limitsDialog;
  auto* method = qobject_cast<QComboBox*>(FindControl(limits, kIdTemperatureMethod));
  ASSERT_NE(method, nullptr);
  method->setCurrentIndex(1);
  emit method->activated(1);
  TypeInto(limits, 17131 + kDcTemperature, "0,27,100");
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  ASSERT_EQ(plot->analysis.Store().RunCount(), 3);
  plot->setFocus();
  PressKey(*plot, Qt::Key_F8);
  ASSERT_EQ(plot->mode, kModeCursor);
  const int current = plot->CurrentGraph();
  const PlotGraph& g = plot->analysis.Graphs()[static_cast<size_t>(current)];
  const std::string middle = std::to_string(0.5 * (g.dataMinX + g.dataMaxX));
  std::vector<std::string> temperatures;
  SetModalDialogTestHook([&](QDialog& dialog) {
    ClickPageTab(dialog, "Cases");
    temperatures = ComboTexts(dialog, kIdPageTemperature);
    ChooseComboItem(dialog, kIdPageTemperature, 2);
    ClickPageTab(dialog, "Value");
    TypeInto(dialog, kIdGotoValue, middle.c_str());
    ClickAt(*FindControl(dialog, kIdGotoLeft), QPoint(5, 5));
    ClickAt(*FindControl(dialog, kIdGotoClose), QPoint(5, 5));
  });
  PressKey(*plot, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(temperatures, (std::vector<std::string>{"0", "27", "100"}));
  EXPECT_EQ(g.cursors[0].run, 2);
  EXPECT_NEAR(g.cursors[0].x, std::stod(middle), 1e-9 * std::fabs(std::stod(middle)) + 1e-15);
  plot->frame->close();
  QApplication::processEvents();
}

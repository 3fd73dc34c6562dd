// Scripted sessions on the real main window: a circuit opens through File Open, the Analysis
// menu sets up an analysis, the Analysis Limits dialog's Run button runs it, and the plot window
// shows the waveforms as they are computed; the drawn curve is checked against the numeric
// output of the same run, and each step is saved as a screenshot.
#include "plots/ui/analysis_plot_window.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/settings_data_file.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "engine/analysis_runs.h"
#include "framework/file_kinds.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/plot_scaling.h"
#include "plots/ui/limits_dialog.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

int CountPixelsOf(const QImage& image, const QRect& rect, QColor color) {
  int count = 0;
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) count += image.pixelColor(x, y) == color ? 1 : 0;
  }
  return count;
}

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

class PlotWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    home_ = PrepareProgramHome("qntr_plot_");
    SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
      messages_.push_back(box.Text());
      box.ClickButton(kButtonOk);
    });
    app_ = std::make_unique<CQuanterelApp>(std::vector<std::string>{});
    SetModalDialogTestHook([](QDialog&) {});
    ASSERT_TRUE(app_->InitInstance());
    SetModalDialogTestHook(nullptr);
    TheMainFrame->resize(1200, 800);
  }
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    if (TheMainFrame != nullptr) {
      SetMessageBoxTestHook([](CMyMessageBoxDlg& box) { box.ClickButton(kButtonNo); });
      TheMainFrame->close();
      QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
      QCoreApplication::exec();
    }
    SetMessageBoxTestHook(nullptr);
    if (app_) app_->ExitInstance();
    app_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetSettingsDataFile();
    FreeProgramDirectory();
    fs::remove_all(home_);
  }

  // A copy of an example in the test's own folder (a run writes its output beside the circuit).
  std::string Example(const std::string& name) {
    const fs::path target = home_ / "data" / name;
    fs::copy_file(fs::path(QNTR_SOURCE_DIR) / "examples" / name, target, fs::copy_options::overwrite_existing);
    return target.string();
  }

  // File Open with the name typed into the dialog.
  CCTDraw* Open(const std::string& path) {
    SetProgramCurrentDirectory(fs::path(path).parent_path().string());
    SetModalDialogTestHook([&](QDialog& dialog) {
      if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) {
        name->setText(QString::fromStdString(fs::path(path).filename().string()));
      }
      dialog.accept();
    });
    PressKey(*TheMainFrame, Qt::Key_O, Qt::ControlModifier);
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      auto* frame = dynamic_cast<CMDIFrame*>(child);
      if (frame != nullptr && EqualsPath(frame->GetTitle(), path)) return dynamic_cast<CCTDraw*>(frame->view);
    }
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
  static void PressRun(CG2DDraw& plot, std::function<void()> during = {}) {
    auto* run = qobject_cast<QPushButton*>(FindControl(*plot.limitsDialog, kIdLimitsRun));
    ASSERT_NE(run, nullptr);
    plot.numericOutputPath.clear();
    ClickAt(*run, run->rect().center());
    QElapsedTimer clock;
    clock.start();
    bool started = false;
    while (clock.elapsed() < 600000) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      if (plot.Running()) started = true;
      if (started && during) {
        during();
        during = {};
      }
      if (!plot.Running() && !plot.numericOutputPath.empty()) break;
      if (!plot.Running() && clock.elapsed() > 2000 && !started && plot.lastResult != 0) break;
    }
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

  fs::path home_;
  std::unique_ptr<CQuanterelApp> app_;
  std::vector<std::string> messages_;
};

TEST_F(PlotWindowTest, TransientOfTheRcFilterIsDrawnAsTheNumericOutputGivesIt) {
  CCTDraw* circuit = Open(Example("rc_filter.cir"));
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr) << (messages_.empty() ? "" : messages_.front());
  EXPECT_EQ(plot->GetFrameTitle(), "Transient Analysis");
  EXPECT_EQ(RunningAnalysisKind(), 0);
  CLimitDlg& limits = *plot->limitsDialog;
  EXPECT_EQ(limits.windowTitle().toStdString(), "Transient Analysis Limits");
  // The second row, the output node, goes to the numeric output too: its icon is pressed.
  ClickIcon(limits, 1, 3);
  ASSERT_TRUE((plot->analysis.setups.kinds[0].rows[1].options & kWaveformOutput) != 0);
  EXPECT_TRUE(SaveScreenshot(limits, "plot_transient_limits"));

  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << (messages_.empty() ? "" : messages_.front());
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  const std::vector<AnalysisGraph>& graphs = plot->analysis.Graphs();
  ASSERT_EQ(graphs.size(), 2u);
  const int g = graphs[1].sourceRow == 1 ? 1 : 0;
  const AnalysisGraph& graph = graphs[static_cast<size_t>(g)];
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
    const QPoint pixel(plot->ValueToPixel(g, 0, t), plot->ValueToPixel(g, 1, y));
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
  EXPECT_EQ(circuit->document.analyses.kinds[0].limits[0], "3m");
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_transient_rc_filter_3ms"));

  // Closing the window ends the analysis; the circuit keeps its limits.
  plot->frame->close();
  QApplication::processEvents();
  EXPECT_EQ(RunningAnalysisKind(), -1);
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
  ASSERT_NE(plot, nullptr) << (messages_.empty() ? "" : messages_.front());
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << (messages_.empty() ? "" : messages_.front());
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
  // Each run's curve is drawn: three points of the plot at 1 ms in the output's colour.
  const QColor line = ColorSlotColor(plot->analysis.Graphs()[static_cast<size_t>(g)].style.lineColor);
  for (const double v : at_1ms) {
    EXPECT_TRUE(ColorNear(plot->Image(), QPoint(plot->ValueToPixel(g, 0, 1e-3), plot->ValueToPixel(g, 1, v)), line, 2));
  }
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_transient_stepped_r1"));
  plot->frame->close();
  QApplication::processEvents();
}

TEST_F(PlotWindowTest, AcOfATextCircuitPlotsDecibelsAndPhaseOnALogarithmicAxis) {
  CCTDraw* circuit = Open(Example("rc_filter_ac.ckt"));
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisAc);
  ASSERT_NE(plot, nullptr) << (messages_.empty() ? "" : messages_.front());
  EXPECT_EQ(plot->GetFrameTitle(), "AC Analysis");
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << (messages_.empty() ? "" : messages_.front());
  const std::vector<AnalysisGraph>& graphs = plot->analysis.Graphs();
  ASSERT_GE(graphs.size(), 2u);
  // The X axis is the frequency on a logarithmic scale over the analysis's range.
  EXPECT_FALSE(graphs[0].xLinear);
  EXPECT_DOUBLE_EQ(graphs[0].xMin, 1.0);
  EXPECT_DOUBLE_EQ(graphs[0].xMax, 100e3);
  // In the passband the gain is 10/11 (-0.83 dB); far above the corner it falls 20 dB a decade.
  const QImage& image = plot->Image();
  const GraphLayout& layout = plot->Layouts()[0];
  const QColor line = ColorSlotColor(graphs[0].style.lineColor);
  EXPECT_TRUE(ColorNear(image, QPoint(plot->ValueToPixel(0, 0, 2.0), plot->ValueToPixel(0, 1, -0.83)), line, 2));
  EXPECT_GT(CountPixelsOf(image, layout.plot, line), 50);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_ac_rc_filter"));
  plot->frame->close();
  QApplication::processEvents();
}

TEST_F(PlotWindowTest, DcSweepWithATemperatureListDrawsOneCurvePerRun) {
  CCTDraw* circuit = Open(Example("diode_curve.ckt"));
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisDc);
  ASSERT_NE(plot, nullptr) << (messages_.empty() ? "" : messages_.front());
  CLimitDlg& limits = *plot->limitsDialog;
  // Temperature method List with three temperatures.
  auto* method = qobject_cast<QComboBox*>(FindControl(limits, kIdTemperatureMethod));
  ASSERT_NE(method, nullptr);
  method->setCurrentIndex(1);
  emit method->activated(1);
  TypeInto(limits, 17131 + kDcTemperature, "0,27,100");
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << (messages_.empty() ? "" : messages_.front());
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
  CCTDraw* circuit = Open(Example("cmos_ring_oscillator_401.ckt"));
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr) << (messages_.empty() ? "" : messages_.front());
  // While the run goes the user pauses it: the run waits where it stood, Run and Stop are off;
  // a second Pause goes on from there. Then Esc stops it.
  bool was_running = false;
  bool paused = false;
  bool run_enabled = true;
  bool stop_enabled = true;
  int32_t points_at_pause = -1;
  int32_t points_later = -2;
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

}  // namespace

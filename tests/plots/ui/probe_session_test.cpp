// Scripted sessions of probe mode on the real main window: a circuit opens through File Open,
// the Analysis menu's Probe Transient runs it once, and clicks on the circuit window plot the
// waveforms of what was clicked from the kept run, checked against the numeric output of an
// ordinary run of the same circuit.
#include <algorithm>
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
#include "editors/schematic/ui/schematic_window.h"
#include "editors/ui/text_circuit_window.h"
#include "editors/ui/txt_edit.h"
#include "engine/analysis_runs.h"
#include "framework/file_kinds.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/probe_menu_defaults.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFileOpenCommand = 57601;

// The (time in milliseconds, value) lines of a numeric output table.
std::vector<std::pair<double, double>> ProbeTableValues(const std::string& path) {
  std::vector<std::pair<double, double>> values;
  std::ifstream in(path);
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line.find("(mSec)") != std::string::npos) in_table = true;
    if (!in_table) continue;
    std::istringstream fields(line);
    double x = 0.0, y = 0.0;
    if (fields >> x >> y) values.emplace_back(x, y);
  }
  return values;
}

class ProbeSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    home_ = PrepareProgramHome("qntr_probe_");
    SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
      messages_.push_back(box.Text());
      box.ClickButton(kButtonOk);
    });
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
    TheMainFrame->resize(1200, 800);
    ResetProbeMenuDefaults();
  }
  void TearDown() override {
    EndProgramForTest(app_, home_);
  }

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
    TheMainFrame->OnCommand(kFileOpenCommand);
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      auto* frame = dynamic_cast<CMDIFrame*>(child);
      if (frame != nullptr && fs::path(frame->GetTitle()) == fs::path(path)) return dynamic_cast<CCTDraw*>(frame->view);
    }
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      if (auto* frame = dynamic_cast<CMDIFrame*>(child)) ADD_FAILURE() << "open: " << frame->GetTitle();
    }
    for (const std::string& m : messages_) ADD_FAILURE() << "message: " << m;
    return nullptr;
  }

  static void ChooseFromMenu(int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }

  // An ordinary transient run of the circuit from its Limits dialog; the numeric output file's
  // path, after the analysis window was closed again.
  std::string OrdinaryRun(CCTDraw& view) {
    TheMainFrame->MdiClient().setActiveSubWindow(view.frame);
    ChooseFromMenu(kCommandAnalysisTransient);
    CG2DDraw* plot = ActivePlotView();
    if (plot == nullptr || plot->limitsDialog == nullptr) return {};
    auto* run = qobject_cast<QPushButton*>(FindControl(*plot->limitsDialog, kIdLimitsRun));
    if (run == nullptr) return {};
    plot->numericOutputPath.clear();
    ClickAt(*run, run->rect().center());
    WaitUntil([plot] { return !plot->Running() && !plot->numericOutputPath.empty(); });
    const std::string path = plot->numericOutputPath;
    plot->frame->close();
    QApplication::processEvents();
    return path;
  }

  static bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      if (done()) return true;
    }
    return false;
  }

  // The point of a text cell (column, row), at its middle.
  static QPoint TextCell(const CTxtEdit& edit, int column, int row) {
    return QPoint(column * edit.ColumnWidth() + edit.ColumnWidth() / 2, row * edit.LineHeight() + edit.LineHeight() / 2);
  }

  // The stored curve of a graph at time t, between its two neighbouring points.
  static double StoredValueAt(CG2DDraw& plot, int g, double t) {
    WaveformStore& store = plot.analysis.Store();
    const StoreGraph& stored = store.Graphs()[static_cast<size_t>(g)];
    for (int32_t k = 1; k <= stored.newestIndex; ++k) {
      const double t0 = store.GetValue(stored.rows[kStoreRowX], k - 1);
      const double t1 = store.GetValue(stored.rows[kStoreRowX], k);
      if (t0 <= t && t <= t1) {
        const double y0 = store.GetValue(stored.rows[kStoreRowY], k - 1);
        const double y1 = store.GetValue(stored.rows[kStoreRowY], k);
        return t1 == t0 ? y0 : y0 + (y1 - y0) * (t - t0) / (t1 - t0);
      }
    }
    return std::nan("");
  }

  fs::path home_;
  std::unique_ptr<CQuanterelApp> app_;
  std::vector<std::string> messages_;
};

TEST_F(ProbeSessionTest, ClickingTheCollectorOfTheBjtAmplifierPlotsItsWaveformFromTheKeptRun) {
  const std::string path = Example("bjt_amplifier.ckt");
  CCTDraw* circuit = Open(path);
  ASSERT_NE(circuit, nullptr) << (messages_.empty() ? "" : messages_.front());
  auto* text = dynamic_cast<CTxtDraw*>(circuit);
  ASSERT_NE(text, nullptr);
  // The circuit prints V(COLL): an ordinary run's numeric output is what the probe must show.
  const std::vector<std::pair<double, double>> table = ProbeTableValues(OrdinaryRun(*circuit));
  ASSERT_GE(table.size(), 50u) << (messages_.empty() ? "" : messages_.front());

  // Probe Transient runs the circuit once and waits for clicks with nothing plotted.
  TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
  ChooseFromMenu(kCommandProbeTransient);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << (messages_.empty() ? "" : messages_.front());
  ASSERT_EQ(plot->probeState, kProbeStateIdle) << (messages_.empty() ? "" : messages_.front());
  EXPECT_TRUE(plot->analysis.Graphs().empty());
  const std::string run_data = RunDataFileName(path, false, 0);
  ASSERT_TRUE(fs::exists(run_data)) << run_data;
  const auto kept_time = fs::last_write_time(run_data);

  // A click on COLL in "RC VCC COLL 4.7K" (line 7) plots V(COLL).
  CTxtEdit& edit = text->Edit();
  TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
  ClickAt(*edit.viewport(), TextCell(edit, 8, 6));
  ASSERT_TRUE(WaitUntil([plot] { return !plot->analysis.Graphs().empty() && !plot->Running(); }));
  ASSERT_EQ(plot->analysis.Graphs().size(), 1u);
  EXPECT_EQ(plot->analysis.Graphs()[0].yText, "V(COLL)");
  EXPECT_EQ(plot->analysis.Graphs()[0].xText, "T");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  // The plot came from the kept points: the run-data file was read, not written again.
  EXPECT_EQ(fs::last_write_time(run_data), kept_time);
  for (const auto& [x_ms, y] : table) {
    const double t = x_ms * 1e-3;
    EXPECT_NEAR(StoredValueAt(*plot, 0, t), y, 1e-3 * std::max(1.0, std::fabs(y))) << "t=" << t;
  }
  // The waveform is drawn in its colour.
  QApplication::processEvents();
  const QImage& image = plot->Image();
  const QColor line = ColorSlotColor(plot->analysis.Graphs()[0].style.lineColor);
  int coloured = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) coloured += image.pixelColor(x, y) == line ? 1 : 0;
  }
  EXPECT_GT(coloured, 50);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "probe_bjt_collector"));

  // Many Traces: a click on BASE adds V(BASE); a click on a blank adds nothing.
  ClickAt(*edit.viewport(), TextCell(edit, 9, 4));
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 2 && !plot->Running(); }));
  EXPECT_EQ(plot->analysis.Graphs()[1].yText, "V(BASE)");
  ClickAt(*edit.viewport(), TextCell(edit, 2, 6));
  QApplication::processEvents();
  EXPECT_EQ(plot->probeWaveforms.size(), 2u);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "probe_bjt_collector_and_base"));

  // One Trace: the next click leaves only its own waveform.
  ChooseFromMenu(16004);
  EXPECT_EQ(ProbeMenuRecords[0].traceMode, 16004);
  ClickAt(*edit.viewport(), TextCell(edit, 4, 7));
  ASSERT_TRUE(WaitUntil([plot] { return plot->probeWaveforms.size() == 1 && !plot->Running() && plot->analysis.Graphs().size() == 1; }));
  EXPECT_EQ(plot->analysis.Graphs()[0].yText, "V(EMIT)");

  // Exit Probe ends the analysis.
  ChooseFromMenu(kCommandExitProbe);
  QApplication::processEvents();
  EXPECT_EQ(RunningAnalysisKind(), -1);
  EXPECT_EQ(ActivePlotView(), nullptr);
}

TEST_F(ProbeSessionTest, ClicksOnASchematicPlotThePinsNodeAndTheWiresNode) {
  CCTDraw* circuit = Open(Example("rc_filter.cir"));
  ASSERT_NE(circuit, nullptr) << (messages_.empty() ? "" : messages_.front());
  auto* schematic = dynamic_cast<CCirDraw*>(circuit);
  ASSERT_NE(schematic, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
  ChooseFromMenu(kCommandProbeTransient);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << (messages_.empty() ? "" : messages_.front());
  ASSERT_EQ(plot->probeState, kProbeStateIdle) << (messages_.empty() ? "" : messages_.front());

  // The client point of a grid point of the schematic's first pane.
  const auto client_point = [schematic](int x, int y) {
    const QPoint origin = schematic->PaneScrollPos(0);
    const QPoint local(static_cast<int>((x * 8 - origin.x()) / schematic->zoom),
                       static_cast<int>((y * 8 - origin.y()) / schematic->zoom));
    return schematic->PaneRect(0).topLeft() + local;
  };
  // The capacitor's upper pin at (14, 10) is the node OUT.
  TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
  ClickAt(*schematic, client_point(14, 10));
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 1 && !plot->Running(); }));
  EXPECT_EQ(plot->analysis.Graphs()[0].yText, "V(OUT)");
  // The output of the RC filter rises after the pulse's edge at 0.1 ms.
  EXPECT_LT(StoredValueAt(*plot, 0, 0.05e-3), 1.01);
  EXPECT_GT(StoredValueAt(*plot, 0, 4e-3), 1.5);
  // The wire from (14, 10) down to R2 at (14, 16) carries the same node.
  ClickAt(*schematic, client_point(14, 13));
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 2 && !plot->Running(); }));
  EXPECT_EQ(plot->analysis.Graphs()[1].yText, "V(OUT)");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "probe_rc_filter_schematic"));
  plot->frame->close();
  QApplication::processEvents();
  EXPECT_EQ(ActivePlotView(), nullptr);
}

}  // namespace

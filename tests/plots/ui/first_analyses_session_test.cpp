// A new user's first analyses on the real main window: the example circuits and a schematic
// whose nodes carry no names open through File Open, the Analysis menu sets up transient, AC and
// DC runs, the Limits dialog's Run button runs them, and what the plot window then shows (the
// curves' values, axes and colours) and the messages the user meets are checked.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/ui/text_circuit_window.h"
#include "engine/analysis_limits.h"
#include "engine/analysis_runs.h"
#include "framework/file_kinds.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/dialog_base.h"
#include "framework/ui/file_document.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/probe_menu_defaults.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"
#include "tests/ui_support/limits_run.h"
#include "tests/ui_support/menu_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/user_input.h"
#include "tests/ui_support/test_application.h"

namespace first_analyses_session {

namespace fs = std::filesystem;

// The rc filter as a user draws it: the same parts and wires, and no node-name texts.
std::string UnnamedRcFilter() {
  std::ifstream in(fs::path(QNTR_SOURCE_DIR) / "examples" / "rc_filter.cir", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.substr(0, text.find("[Grid Text]"));
}

class FirstAnalysesSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override {
    StartProgram("qntr_first_");
    ResetProbeMenuDefaults();
    SetModalDialogTestHook(NoteHook());
  }

  // Self-closing notes are read and closed at once.
  std::function<void(QDialog&)> NoteHook() {
    return [this](QDialog& dialog) {
      if (auto* note = dynamic_cast<CTimerDialog*>(&dialog)) {
        for (QLabel* label : note->findChildren<QLabel*>()) messages_.push_back(label->text().toStdString());
      }
      dialog.accept();
    };
  }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path target = home_ / "data" / name;
    std::ofstream(target, std::ios::binary) << text;
    return target.string();
  }

  // File Open with the name typed into the dialog (the note hook is put back afterwards).
  CCTDraw* Open(const std::string& path) { return OpenViewThroughFileOpen<CCTDraw>(path, NoteHook()); }

  // The analysis chosen from the Analysis menu for the circuit's window: its plot view.
  static CG2DDraw* ChooseAnalysis(CCTDraw& view, int command) {
    TheMainFrame->MdiClient().setActiveSubWindow(view.frame);
    ChooseMainMenuItem(command);
    QApplication::processEvents();
    CG2DDraw* plot = ActivePlotView();
    if (plot != nullptr) plot->frame->resize(900, 600);
    return plot;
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

  // The Limits dialog's Run, pressed; waits until the run has ended.
  static void PressRun(CG2DDraw& plot) { ASSERT_TRUE(ClickLimitsRun(plot)) << "no run ended"; }

  static int GraphOf(CG2DDraw& plot, const std::string& y) {
    const std::vector<PlotGraph>& graphs = plot.analysis.Graphs();
    for (size_t g = 0; g < graphs.size(); ++g) {
      if (graphs[g].yText == y) return static_cast<int>(g);
    }
    return -1;
  }

  // Every stored Y value of a graph, over all its runs.
  static std::vector<double> StoredValues(CG2DDraw& plot, int g, int row = kStoreRowY) {
    WaveformStore& store = plot.analysis.Store();
    const StoreGraph& stored = store.Graphs()[static_cast<size_t>(g)];
    std::vector<double> values;
    for (int32_t k = 0; k <= stored.newestIndex; ++k) values.push_back(store.GetValue(stored.rows[row], k));
    return values;
  }

  static std::string ReadFileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // The title line of a numeric output file ("... Analysis of <circuit>").
  static std::string TitleLine(const fs::path& path) {
    std::istringstream in(ReadFileText(path));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find(" Analysis of ") != std::string::npos) return line;
    }
    return {};
  }
};

TEST_F(FirstAnalysesSessionTest, AcOfACircuitWithoutAcSourcesWarnsOpensItsLimitsAndRunsWithoutAFault) {
  CCTDraw* circuit = Open(Example("rc_filter.cir"));
  ASSERT_NE(circuit, nullptr) << AllMessages();
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisAc);
  ASSERT_NE(plot, nullptr) << AllMessages();
  // The pulse source has no AC magnitude: the user is told so, and the Limits dialog is there.
  EXPECT_NE(AllMessages().find("The AC signal magnitudes of all sources in this circuit are zero."), std::string::npos)
      << AllMessages();
  EXPECT_EQ(AllMessages().find("Floating point"), std::string::npos) << AllMessages();
  ASSERT_NE(plot->limitsDialog, nullptr) << AllMessages();
  EXPECT_TRUE(plot->limitsDialog->isVisible());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "first_ac_without_sources_limits"));
  messages_.clear();
  PressRun(*plot);
  EXPECT_EQ(AllMessages().find("Floating point"), std::string::npos) << AllMessages();
  EXPECT_EQ(plot->lastResult, 0) << AllMessages();
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "first_ac_without_sources_run"));
}

TEST_F(FirstAnalysesSessionTest, ANewSchematicsFirstLimitsRowPlotsANodeSoRunDrawsIt) {
  CCTDraw* circuit = Open(Write("drawn_rc.cir", UnnamedRcFilter()));
  ASSERT_NE(circuit, nullptr) << AllMessages();
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr) << AllMessages();
  const std::vector<WaveformRow>& rows = plot->analysis.Setups().kinds[kKindTransient].rows;
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].yExpression.rfind("v(", 0), 0u) << rows[0].yExpression;
  PressRun(*plot);
  EXPECT_EQ(plot->lastResult, 0) << AllMessages();
  EXPECT_EQ(AllMessages().find("Must select an expression to plot"), std::string::npos) << AllMessages();
  EXPECT_FALSE(plot->analysis.Graphs().empty());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "first_new_schematic_transient"));
}

TEST_F(FirstAnalysesSessionTest, ADecadeDcSweepCountsItsPointsPerDecadeAndPlotsOnALogarithmicAxis) {
  CCTDraw* circuit = Open(Example("diode_curve.ckt"));
  ASSERT_NE(circuit, nullptr) << AllMessages();
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisDc);
  ASSERT_NE(plot, nullptr) << AllMessages();
  ASSERT_NE(plot->limitsDialog, nullptr);
  auto* points = qobject_cast<QLineEdit*>(FindControl(*plot->limitsDialog, 17131 + kDcPoints));
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->text().toStdString(), "21");
  PressRun(*plot);
  EXPECT_EQ(plot->lastResult, 0) << AllMessages();
  ASSERT_FALSE(plot->analysis.Graphs().empty());
  const PlotGraph& graph = plot->analysis.Graphs().front();
  EXPECT_FALSE(graph.xLinear);
  EXPECT_GT(graph.xMin, 0.0);
  // A text circuit's DC output: its extension replaced by D and NO.
  EXPECT_EQ(fs::path(plot->numericOutputPath), home_ / "data" / "diode_curve.DNO");
  EXPECT_TRUE(fs::is_regular_file(home_ / "data" / "diode_curve.DNO"));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "first_dc_decade_sweep"));
}

// A run's numeric output lies beside the circuit, named as the circuit's window names its
// analysis files: its title's extension replaced by the analysis letter and NO. A circuit saved
// under a new name writes under the new name, and its header names the circuit by it.
TEST_F(FirstAnalysesSessionTest, ARunWritesItsNumericOutputUnderTheCircuitWindowsName) {
  CCTDraw* circuit = Open(Example("rc_filter.cir"));
  ASSERT_NE(circuit, nullptr) << AllMessages();
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr) << AllMessages();
  PressRun(*plot);
  EXPECT_EQ(plot->lastResult, 0) << AllMessages();
  const fs::path data = home_ / "data";
  EXPECT_EQ(fs::path(plot->numericOutputPath), data / "rc_filter.TNO");
  EXPECT_EQ(TitleLine(data / "rc_filter.TNO"), "Transient Analysis of rc_filter");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "first_numeric_output_named"));
  PressKey(*plot, Qt::Key_F3);
  QApplication::processEvents();

  TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
  QApplication::processEvents();
  AnswerFileDialogsWith(data / "renamed.cir");
  ChooseMainMenuItem(kCommandSaveAs);
  SetModalDialogTestHook([](QDialog& dialog) { dialog.accept(); });
  QApplication::processEvents();
  ASSERT_EQ(fs::path(circuit->GetFrameTitle()), data / "renamed.cir") << AllMessages();
  plot = ChooseAnalysis(*circuit, kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr) << AllMessages();
  PressRun(*plot);
  EXPECT_EQ(plot->lastResult, 0) << AllMessages();
  EXPECT_EQ(fs::path(plot->numericOutputPath), data / "renamed.TNO");
  EXPECT_EQ(TitleLine(data / "renamed.TNO"), "Transient Analysis of renamed");
}

TEST_F(FirstAnalysesSessionTest, TheDigitalGroundOfTheDisplaysExampleIsAtZeroVolts) {
  CCTDraw* circuit = Open(Example("digital_displays.cir"));
  ASSERT_NE(circuit, nullptr) << AllMessages();
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr) << AllMessages();
  std::vector<WaveformRow>& rows = plot->analysis.Setups().kinds[kKindTransient].rows;
  ASSERT_GE(rows.size(), 2u);
  rows[0].yExpression = "v($G_DGND)";
  rows[0].plotGroup = '1';
  rows[1].yExpression = "v($G_DPWR)";
  rows[1].plotGroup = '2';
  plot->limitsDialog->LimitDlgSyncRows();
  PressRun(*plot);
  EXPECT_EQ(plot->lastResult, 0) << AllMessages();
  const int ground = GraphOf(*plot, "v($G_DGND)");
  const int power = GraphOf(*plot, "v($G_DPWR)");
  ASSERT_GE(ground, 0);
  ASSERT_GE(power, 0);
  for (const double v : StoredValues(*plot, ground)) ASSERT_NEAR(v, 0.0, 1e-9);
  for (const double v : StoredValues(*plot, power)) ASSERT_NEAR(v, 5.0, 1e-9);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "first_digital_supply"));
}

// A file open in a text window stands in for the file on disk: a circuit that includes it is
// simulated with the window's unsaved edits.
TEST_F(FirstAnalysesSessionTest, AnIncludedFileOpenInAWindowIsSimulatedWithItsUnsavedEdits) {
  const std::string values = Write("divider_values.ckt", "* lower resistor\nR2 B 0 1K\n");
  CCTDraw* circuit = Open(Write("divider.ckt", "Divider\nV1 A 0 1\nR1 A B 1K\n.INC " + values + "\n"));
  ASSERT_NE(circuit, nullptr) << AllMessages();
  CCTDraw* included = Open(values);
  ASSERT_NE(included, nullptr) << AllMessages();
  ASSERT_NE(included->textArea, nullptr);
  // A second 1K resistor typed at the end of the included file, which is not saved.
  CircuitTextArea& text = *included->textArea;
  text.setFocus();
  KeyClick(text, Qt::Key_End, Qt::ControlModifier);
  KeyClick(text, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  KeyClicks(text, QStringLiteral("R3 B 0 1K"));
  ASSERT_NE(text.GetText().find("R3 B 0 1K"), std::string::npos) << text.GetText();

  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr) << AllMessages();
  std::vector<WaveformRow>& rows = plot->analysis.Setups().kinds[kKindTransient].rows;
  ASSERT_FALSE(rows.empty());
  rows[0].yExpression = "v(B)";
  plot->limitsDialog->LimitDlgSyncRows();
  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << AllMessages();
  const int b = GraphOf(*plot, "v(B)");
  ASSERT_GE(b, 0);
  const std::vector<double> volts = StoredValues(*plot, b);
  ASSERT_FALSE(volts.empty());
  // 1K over 1K || 1K: a third of the volt, not the half the file on disk gives.
  for (const double v : volts) ASSERT_NEAR(v, 1.0 / 3.0, 1e-6);
  std::ifstream on_disk(values, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(on_disk)), std::istreambuf_iterator<char>()),
            "* lower resistor\nR2 B 0 1K\n");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "included_window_text_simulated"));
}

TEST_F(FirstAnalysesSessionTest, SteppedRunsAreDrawnInColoursOfTheirOwn) {
  // The rc filter stepping R1 over 1K, 2K and 3K: three runs of its transient.
  const std::string path = Example("rc_filter.cir");
  std::ofstream(path, std::ios::binary | std::ios::app)
      << "\r\n[Stepping]\r\nAnalysis=Transient\r\nIndex=1\r\nStatus=On\r\nMethod=Linear\r\n"
         "Parameter Type=Component\r\nName=R1\r\nParam=Value\r\nFrom=1K\r\nTo=3K\r\nValue=1K\r\n";
  CCTDraw* circuit = Open(path);
  ASSERT_NE(circuit, nullptr) << AllMessages();
  CG2DDraw* plot = ChooseAnalysis(*circuit, kCommandAnalysisTransient);
  ASSERT_NE(plot, nullptr) << AllMessages();
  PressRun(*plot);
  EXPECT_EQ(plot->lastResult, 0) << AllMessages();
  ASSERT_EQ(plot->analysis.Store().RunCount(), 3) << AllMessages();
  // Down a column through the plot, each curve crossed is a run of coloured pixels: the input
  // and the three runs of the output, each run of the output in a colour of its own.
  QApplication::processEvents();
  const QImage& image = plot->Image();
  const int x = image.width() * 45 / 100;
  std::vector<QRgb> crossed;
  bool inside = false;
  for (int y = image.height() * 5 / 100; y < image.height() * 88 / 100; ++y) {
    const QColor c = image.pixelColor(x, y);
    const bool curve = c.saturation() > 100;
    if (curve && !inside) crossed.push_back(c.rgb());
    inside = curve;
  }
  ASSERT_EQ(crossed.size(), 4u);
  EXPECT_EQ(std::set<QRgb>(crossed.begin(), crossed.end()).size(), 4u);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "first_stepped_runs_in_colours"));
}

}  // namespace first_analyses_session

// A scripted session on the real program: the Monte Carlo analysis of an RC circuit gets a
// performance window and a histogram window, the circuit is saved with Ctrl+S, its analysis
// window and the circuit are closed, and the circuit is opened again through File Open; setting
// up its transient analysis brings both windows back as they were (measurement, arguments,
// intervals, print arrangement), and a run measures in them again.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "framework/ui/circuit_window.h"
#include "platform/ui/modal_run.h"
#include "specialplots/perf_function_table.h"
#include "specialplots/ui/monte_carlo_sheet.h"
#include "specialplots/ui/monte_carlo_window.h"
#include "specialplots/ui/performance_sheet.h"
#include "specialplots/ui/performance_window.h"
#include "tests/specialplots/ui/analysis_session.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/user_input.h"

namespace {

class SavedWindowsSessionTest : public AnalysisSessionTest {
 protected:
  template <typename Frame>
  static Frame* FindFrame() {
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      if (auto* frame = dynamic_cast<Frame*>(child)) return frame;
    }
    return nullptr;
  }
  static void Settle() {
    for (int k = 0; k < 3; ++k) {
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QApplication::processEvents();
    }
  }
  static std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(SavedWindowsSessionTest, PerformanceAndHistogramWindowsComeBackWithTheirCircuit) {
  CG2DDraw* plot = OpenAndRun("rc_monte_carlo.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  const std::filesystem::path circuit = home_ / "data" / "rc_monte_carlo.cir";

  // A performance window: High_Y of the output against the case.
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* function = qobject_cast<QComboBox*>(FindControl(dialog, kIdFunctionCombo));
    ASSERT_NE(function, nullptr);
    function->setFocus();
    function->setCurrentIndex(function->findText("High_Y"));
    ClickControl(dialog, kIdOk);
  });
  RunMenuCommand(kCommandAddPerformanceWindow);
  SetModalDialogTestHook(nullptr);
  Settle();
  CPMFrame* performance = FindFrame<CPMFrame>();
  ASSERT_NE(performance, nullptr);
  ASSERT_EQ(performance->View().measured.size(), 1u);
  const size_t measured_points = performance->View().measured[0].points.size();
  EXPECT_EQ(measured_points, 20u);
  // The arrangement Print Preview gives the window on the circuit's page.
  const PrintPreviewSetting arranged{1, {0.0, 0.5, 0.5, 1.0}};
  performance->View().printPreview[kKindTransient] = arranged;

  // A histogram window of the same measurement, with 7 intervals typed into it.
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* function = qobject_cast<QComboBox*>(FindControl(dialog, kIdFunctionCombo));
    ASSERT_NE(function, nullptr);
    function->setFocus();
    function->setCurrentIndex(function->findText("High_Y"));
    ClickControl(dialog, kIdOk);
  });
  RunMenuCommand(kCommandAddHistogram);
  SetModalDialogTestHook(nullptr);
  Settle();
  CMCFrame* histogram = FindFrame<CMCFrame>();
  ASSERT_NE(histogram, nullptr);
  QLineEdit& intervals = *histogram->View().intervalsEdit;
  intervals.setFocus();
  intervals.selectAll();
  KeyClick(intervals, Qt::Key_Backspace);
  KeyClicks(intervals, "7");
  KeyClick(intervals, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(histogram->View().intervals, 7);
  const std::string histogram_title = histogram->GetTitle();
  const std::string performance_title = performance->GetTitle();

  // Ctrl+S in the circuit window saves the windows with the circuit.
  CMDIFrame* circuit_frame = plot->circuitView->frame;
  ASSERT_NE(circuit_frame, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(circuit_frame);
  PressKey(*circuit_frame->view, Qt::Key_S, Qt::ControlModifier);
  QApplication::processEvents();
  const std::string saved = ReadAll(circuit);
  EXPECT_NE(saved.find("[Performance]"), std::string::npos);
  EXPECT_NE(saved.find("[Performance WaveForm]\r\nFunction=High_Y"), std::string::npos);
  EXPECT_NE(saved.find("PrintPreview=On,0,0.5,0.5,1"), std::string::npos);
  EXPECT_NE(saved.find("[Monte Carlo]\r\nAnalysis=Transient"), std::string::npos);
  EXPECT_NE(saved.find("Intervals=7"), std::string::npos);

  // Closing the analysis window closes both; then the circuit goes.
  plot->frame->close();
  Settle();
  EXPECT_EQ(FindFrame<CPMFrame>(), nullptr);
  EXPECT_EQ(FindFrame<CMCFrame>(), nullptr);
  circuit_frame->close();
  Settle();

  // Opened again, its transient analysis brings both windows back.
  CMDIFrame* reopened = OpenThroughFileOpen(circuit);
  ASSERT_NE(reopened, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(reopened);
  RunMenuCommand(17600);  // Transient
  Settle();
  CG2DDraw* again = ActivePlotView();
  ASSERT_NE(again, nullptr);
  performance = FindFrame<CPMFrame>();
  histogram = FindFrame<CMCFrame>();
  ASSERT_NE(performance, nullptr);
  ASSERT_NE(histogram, nullptr);
  ASSERT_EQ(performance->View().curves.size(), 1u);
  EXPECT_EQ(performance->View().curves[0].perfFunction, FindPerfFunction("High_Y"));
  EXPECT_EQ(performance->View().curves[0].expression, "V(OUT)");
  EXPECT_EQ(performance->View().printPreview[kKindTransient], arranged);
  EXPECT_EQ(histogram->View().intervals, 7);
  EXPECT_EQ(histogram->View().spec.perfFunction, FindPerfFunction("High_Y"));

  // A run measures in them again, as before the save.
  ASSERT_TRUE(PressRun(*again));
  Settle();
  ASSERT_EQ(performance->View().measured.size(), 1u);
  EXPECT_EQ(performance->View().measured[0].points.size(), measured_points);
  EXPECT_EQ(performance->GetTitle(), performance_title);
  EXPECT_EQ(histogram->View().values.values.size(), 20u);
  EXPECT_EQ(histogram->GetTitle(), histogram_title);
  performance->resize(900, 600);
  performance->View().InvalidateAll();
  EXPECT_TRUE(SaveScreenshot(performance->View().Image(), "saved_performance_window_reopened"));
  histogram->resize(900, 600);
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(*histogram, "saved_histogram_window_reopened"));
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

}  // namespace

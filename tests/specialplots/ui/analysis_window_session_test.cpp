// Scripted sessions on the real main window around an analysis set up on a schematic: while it
// is set up the schematic is not saved, reverted, closed or edited in the modes a run forbids;
// Exit Analysis (F3) ends it from every analysis window and from another circuit window; after
// it ends the circuit window that opened it is the active one; and the plot window's run writes
// the same numeric output, byte for byte, as a batch run of the same file.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMdiArea>
#include <gtest/gtest.h>

#include "app/batch_circuit_host.h"
#include "app/batch_run.h"
#include "plots/open_analysis.h"
#include "editors/schematic/ui/schematic_circuit_commands.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/document_window.h"
#include "framework/ui/file_document.h"
#include "platform/ui/modal_run.h"
#include "specialplots/ui/graph3d_window.h"
#include "specialplots/ui/monte_carlo_window.h"
#include "specialplots/ui/performance_sheet.h"
#include "specialplots/ui/performance_window.h"
#include "tests/specialplots/ui/analysis_session.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/user_input.h"

namespace {

namespace fs = std::filesystem;

class AnalysisWindowSessionTest : public AnalysisSessionTest {
 protected:
  // Whether the main menu's item of the command is enabled now (its popup about to show).
  static bool MenuItemEnabled(int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    if (item == nullptr) return false;
    if (auto* menu = qobject_cast<QMenu*>(item->parent())) emit menu->aboutToShow();
    return item->isEnabled();
  }
  CMDIFrame* OpenExample(const std::string& example) {
    return OpenThroughFileOpen(Example(example));
  }
  static std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // F3 pressed in the active window, and the close it posts taken.
  static void PressF3() {
    KeyClick(*TheMainFrame, Qt::Key_F3, Qt::NoModifier);
    Settle();
  }
};

TEST_F(AnalysisWindowSessionTest, ATransientSetUpOnASchematicKeepsItFromBeingSavedRevertedEditedOrClosed) {
  CMDIFrame* circuit = OpenExample("rc_filter.cir");
  ASSERT_NE(circuit, nullptr);
  auto* view = dynamic_cast<CCTDraw*>(circuit->view);
  ASSERT_NE(view, nullptr);
  view->Edit(kEditSettings);
  TheMainFrame->MdiClient().setActiveSubWindow(circuit);
  for (const int id : {kCommandSave, kModeWire, kCommandRenameComponents}) {
    EXPECT_TRUE(MenuItemEnabled(id)) << id;
  }
  // The Add Page button of the main bar follows the same rule.
  EXPECT_TRUE(TheMainFrame->CommandStateOf(kCommandAddPage).enabled);
  RunMenuCommand(kCommandAnalysisTransient);
  ASSERT_NE(ActivePlotView(), nullptr) << FirstMessage();
  TheMainFrame->MdiClient().setActiveSubWindow(circuit);
  Settle();
  for (const int id : {kCommandSave, kCommandRevert, kModeWire, kCommandRenameComponents}) {
    EXPECT_FALSE(MenuItemEnabled(id)) << id;
  }
  EXPECT_FALSE(TheMainFrame->CommandStateOf(kCommandAddPage).enabled);
  // Closing the circuit window asks nothing and leaves it open.
  messages_.clear();
  EXPECT_FALSE(circuit->close());
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
  SaveScreenshot(*TheMainFrame, "analysis_set_up_blocks_the_schematic");
  // The analysis ends (F3 from the plot window): everything is enabled again.
  TheMainFrame->MdiClient().setActiveSubWindow(ActivePlotView()->frame);
  PressF3();
  EXPECT_EQ(ActivePlotView(), nullptr);
  for (const int id : {kCommandSave, kModeWire, kCommandRenameComponents}) {
    EXPECT_TRUE(MenuItemEnabled(id)) << id;
  }
  EXPECT_TRUE(TheMainFrame->CommandStateOf(kCommandAddPage).enabled);
}

TEST_F(AnalysisWindowSessionTest, ExitAnalysisEndsItFromThe3DWindow) {
  // The circuit keeps a 3D window, which opens with its AC analysis.
  CG2DDraw* plot = OpenAndRun("rc_filter_3d.cir", 17601);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  CG3DFrame* graph = FindFrame<CG3DFrame>();
  ASSERT_NE(graph, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(graph);
  Settle();
  EXPECT_TRUE(MenuItemEnabled(kCommandExitAnalysis));
  PressF3();
  EXPECT_EQ(ActivePlotView(), nullptr);
  EXPECT_EQ(OpenAnalysisKind(), -1);
}

TEST_F(AnalysisWindowSessionTest, ExitAnalysisEndsItFromThePerformanceAndMonteCarloWindows) {
  for (const int window : {kCommandAddPerformanceWindow, kCommandAddHistogram}) {
    CG2DDraw* plot = OpenAndRun("rc_monte_carlo.cir");
    ASSERT_NE(plot, nullptr) << FirstMessage();
    CMDIFrame* dependent = AddHighYWindow(window);
    ASSERT_NE(dependent, nullptr) << window;
    TheMainFrame->MdiClient().setActiveSubWindow(dependent);
    Settle();
    // The analysis menu's Exit Analysis, and F3.
    EXPECT_TRUE(MenuItemEnabled(kCommandExitAnalysis)) << window;
    PressF3();
    EXPECT_EQ(ActivePlotView(), nullptr) << window;
    EXPECT_EQ(OpenAnalysisKind(), -1) << window;
  }
}

TEST_F(AnalysisWindowSessionTest, WithAnAcAnalysisOpenAnotherCircuitsWindowStillExitsItAndAlt1ThenStartsATransient) {
  CG2DDraw* plot = OpenAndRun("rc_filter_3d.cir", 17601);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  CMDIFrame* other = OpenExample("rc_step_rise.cir");
  ASSERT_NE(other, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(other);
  Settle();
  PressF3();
  EXPECT_EQ(ActivePlotView(), nullptr);
  // Alt+1 now sets up the transient of the topmost circuit window.
  TheMainFrame->MdiClient().setActiveSubWindow(other);
  KeyClick(*TheMainFrame, Qt::Key_1, Qt::AltModifier);
  Settle();
  ASSERT_NE(ActivePlotView(), nullptr);
  EXPECT_EQ(ActivePlotView()->circuitView, dynamic_cast<CCTDraw*>(other->view));
  EXPECT_EQ(OpenAnalysisKind(), kKindTransient);
}

TEST_F(AnalysisWindowSessionTest, AfterTheAnalysisClosesTheCircuitWindowThatOpenedItIsActive) {
  CMDIFrame* first = OpenExample("rc_step_rise.cir");
  ASSERT_NE(first, nullptr);
  CG2DDraw* plot = OpenAndRun("rc_filter.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  CMDIFrame* analysed = plot->circuitView->frame;
  ASSERT_NE(analysed, first);
  TheMainFrame->MdiClient().setActiveSubWindow(plot->frame);
  PressF3();
  EXPECT_EQ(ActivePlotView(), nullptr);
  EXPECT_EQ(TheMainFrame->MdiClient().activeSubWindow(), analysed);
  EXPECT_TRUE(analysed->isVisible());
  EXPECT_TRUE(first->isVisible());
  SaveScreenshot(*TheMainFrame, "analysis_closed_circuit_active");
}

TEST_F(AnalysisWindowSessionTest, ThePlotWindowsRunWritesTheSameNumericOutputAsABatchRun) {
  CG2DDraw* plot = OpenAndRun("rc_filter.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_EQ(plot->lastResult, 0);
  const std::string windowed = ReadAll(plot->numericOutputPath);
  ASSERT_FALSE(windowed.empty()) << plot->numericOutputPath;
  TheMainFrame->MdiClient().setActiveSubWindow(plot->frame);
  PressF3();
  ASSERT_EQ(ActivePlotView(), nullptr);

  // The same file through the batch, in a folder of its own.
  const fs::path folder = home_ / "batch";
  fs::create_directories(folder);
  fs::copy_file(home_ / "data" / "rc_filter.cir", folder / "rc_filter.cir");
  HeadlessBatchHost host;
  ASSERT_TRUE(host.OpenCircuit((folder / "rc_filter.cir").string()));
  BatchAnalysisFigures figures;
  host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
  host.CloseCircuit();
  const std::string batch = ReadAll(folder / "rc_filter.TNO");
  EXPECT_EQ(batch, windowed);
}

}  // namespace

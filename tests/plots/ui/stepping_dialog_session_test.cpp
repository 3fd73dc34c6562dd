// Scripted sessions on the real main window: stepping set in the Stepping dialog runs the same
// curves as the same stepping kept in the circuit file (the file saved after the dialog, run
// again headless), and Monte Carlo switched on in its Options dialog runs its number of runs.
#include "plots/ui/stepping_dialog.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/error_codes.h"
#include "engine/analysis_limits.h"
#include "engine/run_status.h"
#include "framework/ui/circuit_window.h"
#include "netlist/analysis_run_driver.h"
#include "plots/analysis_run_inputs.h"
#include "plots/analysis_run_results.h"
#include "plots/analysis_setups_target.h"
#include "plots/circuit_plot_names.h"
#include "plots/default_plot_expressions.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"
#include "plots/ui/monte_carlo_options_dialog.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/limits_run.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

namespace fs = std::filesystem;

// The points of every run of a graph: (x, y) per point, run by run.
using RunCurves = std::vector<std::vector<std::pair<double, double>>>;

RunCurves CurvesOf(AnalysisData& data, int graph) {
  RunCurves curves;
  WaveformStore& store = data.Store();
  const StoreGraph& stored = store.Graphs()[static_cast<size_t>(graph)];
  for (size_t run = 0; run < static_cast<size_t>(store.RunCount()) && run < stored.firstIndex.size(); ++run) {
    auto& curve = curves.emplace_back();
    for (int32_t i = stored.firstIndex[run]; i >= 0 && i <= stored.lastIndex[run]; ++i) {
      curve.emplace_back(data.StoredX(graph, i), data.StoredY(graph, i));
    }
  }
  return curves;
}

// Chooses the item of the combo box the way a user does: the list opens, a click on the item.
void ChooseComboItem(QComboBox& combo, const QString& text) {
  const int index = combo.findText(text, Qt::MatchFixedString);
  ASSERT_GE(index, 0) << text.toStdString();
  combo.showPopup();
  QApplication::processEvents();
  QAbstractItemView* view = combo.view();
  const QRect rect = view->visualRect(view->model()->index(index, combo.modelColumn()));
  MouseClickAt(*view->viewport(), rect.center());
  QApplication::processEvents();
  if (combo.currentIndex() != index) ADD_FAILURE() << "the item was not chosen: " << text.toStdString();
}

class SteppingSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_step_"); }

  static void RunMenuCommand(int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    if (auto* menu = qobject_cast<QMenu*>(item->parent())) emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }

  // The circuit window of the file and its transient analysis set up.
  CG2DDraw* OpenWithTransient(const std::string& path) {
    CMDIFrame* frame = OpenThroughFileOpen(path);
    if (frame == nullptr) return nullptr;
    auto* view = dynamic_cast<CCTDraw*>(frame->view);
    if (view == nullptr) return nullptr;
    TheMainFrame->MdiClient().setActiveSubWindow(view->frame);
    RunMenuCommand(kCommandAnalysisTransient);
    CG2DDraw* plot = ActivePlotView();
    if (plot != nullptr) plot->frame->resize(900, 600);
    QApplication::processEvents();
    return plot;
  }

  // The Limits dialog's Run button, then waiting for the run's end.
  static void PressRun(CG2DDraw& plot) { ASSERT_TRUE(ClickLimitsRun(plot)) << "no run ended"; }
};

TEST_F(SteppingSessionTest, SteppingSetInTheDialogRunsTheCurvesOfTheSameSteppingInTheFile) {
  const std::string path = Example("rc_filter.cir");
  CG2DDraw* plot = OpenWithTransient(path);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_NE(plot->limitsDialog, nullptr);

  // The Limits dialog's Stepping button opens the dialog; R1 is stepped 1k, 2k, 3k.
  bool shown = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    shown = true;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Stepping");
    EXPECT_FALSE(FindControl(dialog, kIdStepPrevious)->isEnabled());  // entries 1 and 2 shown
    EXPECT_FALSE(FindControl(dialog, kIdStepSymbolic)->isEnabled());  // the circuit has no defines
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdStepComponent)));
    ChooseComboItem(*qobject_cast<QComboBox*>(FindControl(dialog, kIdStepName)), "R1");
    auto* param = qobject_cast<QComboBox*>(FindControl(dialog, kIdStepParam));
    EXPECT_EQ(param->currentText().toStdString(), "Value");
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdStepLinear)));
    TypeIntoControl(dialog, kIdStepFrom, "1k");
    TypeIntoControl(dialog, kIdStepTo, "3k");
    TypeIntoControl(dialog, kIdStepValue, "1k");
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdStepYes)));
    // List disables To and Step Value of its own panel only.
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdStepList + kSteppingRightOffset)));
    EXPECT_FALSE(FindControl(dialog, kIdStepTo + kSteppingRightOffset)->isEnabled());
    EXPECT_TRUE(FindControl(dialog, kIdStepTo)->isEnabled());
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdStepLinear + kSteppingRightOffset)));
    EXPECT_TRUE(SaveScreenshot(dialog, "stepping_dialog_r1"));
    // ">>" pages to entries 2 and 3, "<<" back; the entry typed stays.
    MouseClickAt(*FindControl(dialog, kIdStepNext));
    EXPECT_TRUE(FindControl(dialog, kIdStepPrevious)->isEnabled());
    MouseClickAt(*FindControl(dialog, kIdStepPrevious));
    EXPECT_EQ(ControlText(*FindControl(dialog, kIdStepFrom)), "1k");
    MouseClickAt(*FindControl(dialog, kIdOk));
  });
  MouseClickAt(*FindControl(*plot->limitsDialog, kIdLimitsStepping));
  QApplication::processEvents();
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(shown);
  const StepEntryTexts& entry = plot->analysis.Setups().kinds[kKindTransient].stepping.entries[0];
  EXPECT_EQ(entry.name, "R1");
  EXPECT_EQ(entry.flags, kStepOn | kStepLinear | kStepComponent);

  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  EXPECT_TRUE(SaveScreenshot(*plot->frame, "stepping_dialog_three_curves"));
  std::vector<RunCurves> windowed;
  bool differ = false;
  for (size_t g = 0; g < plot->analysis.Graphs().size(); ++g) {
    windowed.push_back(CurvesOf(plot->analysis, static_cast<int>(g)));
    ASSERT_EQ(windowed.back().size(), 3u) << g;
    differ = differ || windowed.back()[0].back().second != windowed.back()[2].back().second;
  }
  ASSERT_FALSE(windowed.empty());
  EXPECT_TRUE(differ) << "stepping R1 changes a curve";

  // The circuit window saves its file under a new name (File Save As): the file keeps the
  // stepping, and run headless from it gives the same curves.
  const fs::path saved = home_ / "data" / "stepped.cir";
  ASSERT_NE(plot->circuitView, nullptr);
  // A circuit whose analysis is set up is not saved: Exit Analysis (F3) comes first.
  CCTDraw* const circuit_view = plot->circuitView;
  RunMenuCommand(kCommandExitAnalysis);
  QApplication::processEvents();
  TheMainFrame->MdiClient().setActiveSubWindow(circuit_view->frame);
  AnswerFileDialogsWith(saved);
  RunMenuCommand(57604);  // File Save As
  SetModalDialogTestHook(nullptr);
  QApplication::processEvents();
  ASSERT_TRUE(fs::exists(saved)) << FirstMessage();

  std::unique_ptr<CircuitDocument> document;
  ASSERT_EQ(OpenCircuitDocument(saved.string(), kOpenNoRecentFile | kOpenHidden, document, ProgramRunStatus()), kOk);
  EXPECT_EQ(document->analyses.kinds[kKindTransient].stepping.entries[0].name, "R1");
  AnalysisData data;
  data.circuitPath = saved.string();
  data.schematic = true;
  data.Setups() = document->analyses;
  EnsureDefaultWaveformRows(data.Setups().kinds[kKindTransient], kKindTransient);
  AnalysisRunResults results(data);
  results.KeepSolutions(false);
  AnalysisRunDriver driver(document->circuit);
  driver.RunAnalysis(kKindTransient, false);
  ASSERT_EQ(driver.BuildError, 0);
  SetDefaultRowExpressions(data.Setups().kinds[kKindTransient], kKindTransient, document->circuit);
  NameSolution(data, document->circuit, driver.Context());
  ASSERT_EQ(driver.RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindTransient), results), kOk);
  driver.EndAnalysis(true);
  ASSERT_EQ(data.Graphs().size(), windowed.size());
  for (size_t g = 0; g < windowed.size(); ++g) {
    const RunCurves from_file = CurvesOf(data, static_cast<int>(g));
    ASSERT_EQ(from_file.size(), windowed[g].size()) << g;
    for (size_t run = 0; run < from_file.size(); ++run) {
      ASSERT_EQ(from_file[run].size(), windowed[g][run].size()) << g << " " << run;
      for (size_t i = 0; i < from_file[run].size(); ++i) {
        ASSERT_EQ(from_file[run][i], windowed[g][run][i]) << g << " " << run << " " << i;
      }
    }
  }
}

// A text circuit stepped from the same dialog: its parts are read again for the run (a large text
// circuit's parsed parts are let go once it is built), and each step's curve differs.
TEST_F(SteppingSessionTest, SteppingATextCircuitsResistorRunsACurveForEachValueTwice) {
  CG2DDraw* plot = OpenWithTransient(Example("rc_filter.ckt"));
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_NE(plot->limitsDialog, nullptr);
  SetModalDialogTestHook([&](QDialog& dialog) {
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdStepComponent)));
    ChooseComboItem(*qobject_cast<QComboBox*>(FindControl(dialog, kIdStepName)), "R1");
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdStepLinear)));
    TypeIntoControl(dialog, kIdStepFrom, "1k");
    TypeIntoControl(dialog, kIdStepTo, "3k");
    TypeIntoControl(dialog, kIdStepValue, "1k");
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdStepYes)));
    MouseClickAt(*FindControl(dialog, kIdOk));
  });
  MouseClickAt(*FindControl(*plot->limitsDialog, kIdLimitsStepping));
  QApplication::processEvents();
  SetModalDialogTestHook(nullptr);
  // Run twice: the second run builds the text again after the first let its parts go.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    PressRun(*plot);
    ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
    ASSERT_FALSE(plot->analysis.Graphs().empty());
    const RunCurves curves = CurvesOf(plot->analysis, 0);
    ASSERT_EQ(curves.size(), 3u);
    // A larger R1 charges C1 more slowly: the output at 5 ms falls from step to step.
    EXPECT_GT(curves[0].back().second, curves[1].back().second);
    EXPECT_GT(curves[1].back().second, curves[2].back().second);
  }
  EXPECT_TRUE(SaveScreenshot(*plot->frame, "stepping_text_circuit_three_curves"));
}

TEST_F(SteppingSessionTest, MonteCarloFromItsOptionsDialogRunsItsNumberOfRuns) {
  const std::string path = Example("rc_filter.cir");
  CG2DDraw* plot = OpenWithTransient(path);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  // A stepping entry that is on is switched off by Monte Carlo.
  plot->analysis.Setups().kinds[kKindTransient].stepping.entries[3].flags |= kStepOn;
  bool shown = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    shown = true;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Monte Carlo Options");
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdMonteCarloUniform)));
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdMonteCarloOn)));
    TypeIntoControl(dialog, kIdMonteCarloRuns, "4");
    EXPECT_TRUE(SaveScreenshot(dialog, "monte_carlo_options"));
    MouseClickAt(*FindControl(dialog, kIdOk));
  });
  RunMenuCommand(kCommandMonteCarloOptions);
  QApplication::processEvents();
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(shown);
  const AnalysisKindSetup& setup = plot->analysis.Setups().kinds[kKindTransient];
  EXPECT_EQ(setup.monteCarlo.options, kMonteCarloOn | kMonteCarloUniform);
  EXPECT_EQ(setup.monteCarlo.runs, "4");
  EXPECT_EQ(setup.stepping.entries[3].flags & kStepOn, 0);

  PressRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  EXPECT_EQ(CurvesOf(plot->analysis, 0).size(), 4u);
  // The picture the runs drew (made final at the analysis's end) is the one drawn afresh.
  const QImage after_run = plot->Image().copy();
  plot->InvalidateAll();
  EXPECT_TRUE(plot->Image() == after_run);
  EXPECT_TRUE(SaveScreenshot(*plot->frame, "monte_carlo_four_runs"));
}

}  // namespace

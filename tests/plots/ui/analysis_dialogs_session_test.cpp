// Scripted sessions on the real main window with the dialogs of the operating point and of the
// plotted waveforms: the Transfer Function and Sensitivity dialogs show what the same
// computation gives without windows; the DSP Parameters dialog sets the DSP window a run uses
// (and opens again when its number of points is refused); and a waveform exported into a
// numeric output file, then imported into a plotted expression, plots the same points.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "app/status_bar_text.h"
#include "app/ui/main_frame.h"
#include "app/ui/main_status_bar.h"
#include "circuit/circuit.h"
#include "circuit/grid_text.h"
#include "core/circuit_kinds.h"
#include "core/error_codes.h"
#include "core/text_format.h"
#include "engine/analysis_limits.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/document_host.h"
#include "framework/ui/message_box.h"
#include "core/message_buttons.h"
#include "netlist/sensitivity.h"
#include "netlist/transfer_function.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/dsp_dialog.h"
#include "plots/ui/analysis_menus.h"
#include "plots/ui/reduce_dialog.h"
#include "plots/ui/limits_dialog.h"
#include "plots/ui/monte_carlo_options_dialog.h"
#include "plots/ui/sensitivity_dialog.h"
#include "plots/ui/transfer_function_dialog.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/image_pixels.h"
#include "tests/ui_support/limits_run.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

namespace fs = std::filesystem;

// Picks the item of a combo box the way a user does: the list opens, a click on the item.
void PickFromCombo(QComboBox& combo, const QString& text) {
  const int index = combo.findText(text, Qt::MatchFixedString);
  ASSERT_GE(index, 0) << text.toStdString();
  combo.showPopup();
  QApplication::processEvents();
  QAbstractItemView* view = combo.view();
  const QRect rect = view->visualRect(view->model()->index(index, combo.modelColumn()));
  MouseClickAt(*view->viewport(), rect.center());
  QApplication::processEvents();
  EXPECT_EQ(combo.currentIndex(), index) << text.toStdString();
}

// Types a new text into an editable combo box: a click into its field, the old text selected
// and typed over.
void TypeIntoCombo(QComboBox& combo, const QString& text) {
  QLineEdit* field = combo.lineEdit();
  ASSERT_NE(field, nullptr);
  MouseClickAt(*field);
  KeyClick(*field, Qt::Key_A, Qt::ControlModifier);
  KeyClick(*field, Qt::Key_Backspace);
  KeyClicks(*field, text);
}

// Clicks the item of a list box.
void ClickListItem(QListWidget& list, const QString& text) {
  const auto found = list.findItems(text, Qt::MatchFixedString);
  ASSERT_FALSE(found.isEmpty()) << text.toStdString();
  list.scrollToItem(found.front());
  MouseClickAt(*list.viewport(), list.visualItemRect(found.front()).center());
  QApplication::processEvents();
}

// Types the text into a cell of the grid: a click on the cell, the text typed, Enter.
void TypeIntoCell(QTableWidget& grid, int row, int column, const QString& text) {
  MouseClickAt(*grid.viewport(), grid.visualItemRect(grid.item(row, column)).center());
  QApplication::processEvents();
  KeyClicks(grid, text.left(1));
  QApplication::processEvents();
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  KeyClicks(*editor, text.mid(1));
  KeyClick(*editor, Qt::Key_Return);
  QApplication::processEvents();
}

// Replaces the text of a line edit the way a user does.
void TypeOver(QWidget& dialog, int id, const char* text) {
  auto* field = qobject_cast<QLineEdit*>(FindControl(dialog, id));
  ASSERT_NE(field, nullptr) << id;
  field->setFocus();
  field->selectAll();
  KeyClick(*field, Qt::Key_Backspace);
  KeyClicks(*field, QString::fromUtf8(text));
}

class AnalysisDialogsSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_dlgs_"); }

  static void RunMenuCommand(int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    if (auto* menu = qobject_cast<QMenu*>(item->parent())) emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }

  CCTDraw* OpenCircuit(const std::string& path) {
    CMDIFrame* frame = OpenThroughFileOpen(path);
    if (frame == nullptr) return nullptr;
    auto* view = dynamic_cast<CCTDraw*>(frame->view);
    if (view != nullptr) TheMainFrame->MdiClient().setActiveSubWindow(view->frame);
    QApplication::processEvents();
    return view;
  }

  CG2DDraw* StartTransient(CCTDraw& view) {
    TheMainFrame->MdiClient().setActiveSubWindow(view.frame);
    RunMenuCommand(kCommandAnalysisTransient);
    CG2DDraw* plot = ActivePlotView();
    if (plot != nullptr) plot->frame->resize(900, 600);
    QApplication::processEvents();
    return plot;
  }

  // Opens an example and starts its transient analysis; null (the test failed with the reason)
  // when either step fails.
  CG2DDraw* StartExampleTransient(const char* name) {
    CCTDraw* view = OpenCircuit(Example(name));
    CG2DDraw* plot = view != nullptr ? StartTransient(*view) : nullptr;
    if (plot == nullptr) ADD_FAILURE() << "no transient of " << name << ": " << FirstMessage();
    return plot;
  }

  // The Limits dialog's Run button, then waiting for the run's end.
  static void ClickRun(CG2DDraw& plot) { ASSERT_TRUE(ClickLimitsRun(plot)) << "no run ended"; }

  static void TypeIntoLimitsCell(CLimitDlg& limits, int line, int column, const char* text) {
    auto* field = qobject_cast<QLineEdit*>(FindControl(*limits.Grid(), LimitCellId(line, column)));
    ASSERT_NE(field, nullptr) << line << " " << column;
    field->setFocus();
    field->selectAll();
    KeyClick(*field, Qt::Key_Backspace);
    for (const char* c = text; *c != 0; ++c) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
      QApplication::sendEvent(field, &press);
    }
  }

  static std::vector<std::pair<double, double>> GraphPoints(CG2DDraw& plot, int graph) {
    std::vector<std::pair<double, double>> points;
    const int32_t newest = plot.analysis.Store().Graphs()[static_cast<size_t>(graph)].newestIndex;
    for (int32_t i = 0; i <= newest; ++i) points.emplace_back(plot.analysis.StoredX(graph, i), plot.analysis.StoredY(graph, i));
    return points;
  }

  // The circuit of a text circuit file, read without a window.
  static void LoadTextCircuit(Circuit& circuit, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    circuit.kind = kCircuitText;
    circuit.textArea = text.str();
  }

  // The texts of the windows that show a sensitivity report.
  static std::vector<std::string> ShownReports() {
    std::vector<std::string> texts;
    for (QMdiSubWindow* window : TheMainFrame->MdiClient().subWindowList()) {
      if (!window->windowTitle().contains(".sen", Qt::CaseInsensitive)) continue;
      auto* shown = dynamic_cast<CMDIFrame*>(window);
      auto* text = shown != nullptr ? dynamic_cast<CCTDraw*>(shown->view) : nullptr;
      texts.push_back(text != nullptr && text->textArea != nullptr ? text->textArea->GetText() : std::string());
    }
    return texts;
  }
};

TEST_F(AnalysisDialogsSessionTest, TransferFunctionShowsTheResultsOfTheRunWithoutWindows) {
  const std::string path = Example("transfer_function.ckt");
  CCTDraw* view = OpenCircuit(path);
  ASSERT_NE(view, nullptr) << FirstMessage();

  std::array<std::string, 3> shown;
  int opened = 0;
  SetModalDialogTestHook([&](QDialog& dialog) {
    ++opened;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Transfer Function");
    // A text circuit has no grid texts to place.
    EXPECT_FALSE(FindControl(dialog, kIdTransferPlaceText)->isEnabled());
    auto* source = qobject_cast<QComboBox*>(FindControl(dialog, kIdTransferSource));
    ASSERT_NE(source, nullptr);
    EXPECT_GE(source->findText("VCC", Qt::MatchFixedString), 0);
    PickFromCombo(*source, "VIN");
    TypeIntoCombo(*qobject_cast<QComboBox*>(FindControl(dialog, kIdTransferOutput)), "V(OUT)");
    MouseClickAt(*FindControl(dialog, kIdTransferCalculate));
    QApplication::processEvents();
    shown = {ControlText(*FindControl(dialog, kIdTransferFunction)), ControlText(*FindControl(dialog, kIdTransferInputImpedance)),
             ControlText(*FindControl(dialog, kIdTransferOutputImpedance))};
    EXPECT_TRUE(SaveScreenshot(dialog, "transfer_function_dialog"));
    MouseClickAt(*FindControl(dialog, kIdDialogClose));
  });
  RunMenuCommand(kCommandTransferFunction);
  QApplication::processEvents();
  SetModalDialogTestHook(nullptr);
  ASSERT_EQ(opened, 1) << FirstMessage();

  // The same computation on the file's circuit without a window.
  Circuit circuit;
  LoadTextCircuit(circuit, path);
  TransferFunctionResult expected;
  ASSERT_EQ(ComputeTransferFunction(circuit, "V(OUT)", "VIN", expected), kOk);
  EXPECT_EQ(shown[0], expected.transferText);
  EXPECT_EQ(shown[1], expected.inputImpedanceText);
  EXPECT_EQ(shown[2], expected.outputImpedanceText);
  // An emitter follower: a gain just below 1 and a low output impedance.
  EXPECT_NEAR(std::stod(shown[0]), 0.9, 0.1);
  EXPECT_LT(std::stod(shown[2]), 200.0);
  // The circuit keeps the choices.
  EXPECT_EQ(view->Document().analysisFile.transferFunction.outputs[0], "V(OUT)");
  EXPECT_EQ(view->Document().analysisFile.transferFunction.inputSource, "VIN");
}

TEST_F(AnalysisDialogsSessionTest, TransferFunctionPlacesItsResultsOnTheSchematicOnce) {
  CCTDraw* view = OpenCircuit(Example("rc_filter.cir"));
  ASSERT_NE(view, nullptr) << FirstMessage();
  std::string transfer;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* place = qobject_cast<QCheckBox*>(FindControl(dialog, kIdTransferPlaceText));
    ASSERT_TRUE(place->isEnabled());
    ClickButtonAsUser(*place);
    PickFromCombo(*qobject_cast<QComboBox*>(FindControl(dialog, kIdTransferSource)), "V1");
    TypeIntoCombo(*qobject_cast<QComboBox*>(FindControl(dialog, kIdTransferOutput)), "V(OUT)");
    // Calculate twice: the second replaces the text the first placed.
    MouseClickAt(*FindControl(dialog, kIdTransferCalculate));
    MouseClickAt(*FindControl(dialog, kIdTransferCalculate));
    transfer = ControlText(*FindControl(dialog, kIdTransferFunction));
    MouseClickAt(*FindControl(dialog, kIdDialogClose));
  });
  RunMenuCommand(kCommandTransferFunction);
  QApplication::processEvents();
  SetModalDialogTestHook(nullptr);
  // R1 and the load R2 divide the source: a gain below 1.
  ASSERT_FALSE(transfer.empty()) << FirstMessage();
  const double gain = std::stod(transfer);
  EXPECT_GT(gain, 0.0);
  EXPECT_LT(gain, 1.0);
  std::vector<const GridTextItem*> placed;
  for (const GridTextItem* text = view->circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->text.starts_with("Output Expression =")) placed.push_back(text);
  }
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0]->text.substr(0, placed[0]->text.find("\r\nTransfer")),
            "Output Expression =V(OUT)\r\nInput Source Name =V1");
  EXPECT_NE(placed[0]->text.find("\r\nTransfer Function =" + transfer), std::string::npos);
  EXPECT_EQ(placed[0]->x, 2);
  EXPECT_EQ(placed[0]->y, 13);
  EXPECT_TRUE(view->Document().analysisFile.transferFunction.placeText != 0);
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(*view->frame, "transfer_function_placed_text"));
}

TEST_F(AnalysisDialogsSessionTest, SensitivityOfOneVariableInTheGridAndOfManyInAReport) {
  const std::string path = Example("transfer_function.ckt");
  CCTDraw* view = OpenCircuit(path);
  ASSERT_NE(view, nullptr) << FirstMessage();

  // A variable chosen before its part was deleted is dropped when the dialog opens.
  view->sensitivityVariables.push_back({"RGONE", "Value", kStepComponent | kStepOn | kStepLog});
  std::array<std::string, 2> one;
  SetModalDialogTestHook([&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Sensitivity Analysis");
    EXPECT_TRUE(std::none_of(view->sensitivityVariables.begin(), view->sensitivityVariables.end(),
                             [](const SensitivityVariable& v) { return v.name == "RGONE"; }));
    auto* grid = qobject_cast<QTableWidget*>(FindControl(dialog, kIdSensitivityGrid));
    ASSERT_NE(grid, nullptr);
    TypeIntoCell(*grid, 0, 0, "V(OUT)");
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdSensitivityComponent)));
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdSensitivityOne)));
    // The bulk buttons belong to Multiple.
    EXPECT_FALSE(FindControl(dialog, kIdSensitivityAllOn)->isEnabled());
    ClickListItem(*qobject_cast<QListWidget*>(FindControl(dialog, kIdSensitivityNames)), "RE");
    ClickListItem(*qobject_cast<QListWidget*>(FindControl(dialog, kIdSensitivitySingleParams)), "Value");
    MouseClickAt(*FindControl(dialog, kIdSensitivityCalculate));
    QApplication::processEvents();
    one = {grid->item(0, 1)->text().toStdString(), grid->item(0, 2)->text().toStdString()};
    EXPECT_TRUE(SaveScreenshot(dialog, "sensitivity_dialog_one"));
    // Multiple with the Default selection writes the report and closes the dialog.
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdSensitivityMultiple)));
    ASSERT_TRUE(FindControl(dialog, kIdSensitivityDefault)->isEnabled());
    MouseClickAt(*FindControl(dialog, kIdSensitivityDefault));
    MouseClickAt(*FindControl(dialog, kIdSensitivityCalculate));
  });
  RunMenuCommand(kCommandSensitivity);
  QApplication::processEvents();
  SetModalDialogTestHook(nullptr);

  // The same computations without windows.
  Circuit circuit;
  LoadTextCircuit(circuit, path);
  std::vector<SensitivityRow> rows;
  ASSERT_EQ(ComputeSensitivities(circuit, {"V(OUT)"}, {{"RE", "Value", kStepComponent | kStepOn | kStepLog}}, rows), kOk);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(one[0], rows[0].sensitivityText[0]) << FirstMessage();
  EXPECT_EQ(one[1], rows[0].relativeText[0]);
  // V(OUT) of the follower rises with RE: a positive sensitivity below 1 %/%.
  EXPECT_GT(std::stod(one[1]), 0.0);
  EXPECT_LT(std::stod(one[1]), 1.0);

  const std::string report_path = SensitivityReportPath(path);
  ASSERT_TRUE(fs::exists(report_path)) << report_path;
  std::ifstream in(report_path, std::ios::binary);
  std::stringstream report;
  report << in.rdbuf();
  std::vector<SensitivityRow> all;
  const std::vector<SensitivityVariable> defaults = DefaultSensitivityVariables(circuit, false);
  ASSERT_EQ(ComputeSensitivities(circuit, {"V(OUT)"}, defaults, all), kOk);
  EXPECT_EQ(report.str(), SensitivityReport({"V(OUT)"}, all));
  // The report is shown beside the circuit, and the outputs stay with the circuit.
  auto* active = TheMainFrame->MdiClient().activeSubWindow();
  ASSERT_NE(active, nullptr);
  EXPECT_NE(active, view->frame);
  EXPECT_LT(active->geometry().left(), view->frame->geometry().left());
  EXPECT_EQ(ReadSensitivitySettings(view->Document().analysisFile.sensitivity).outputs[0], "V(OUT)");
  EXPECT_TRUE(ReadSensitivitySettings(view->Document().analysisFile.sensitivity).multiple);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "sensitivity_report_beside_circuit"));

  // Calculated again for a second output, the report's window shows the new report.
  TheMainFrame->MdiClient().setActiveSubWindow(view->frame);
  SetModalDialogTestHook([&](QDialog& dialog) {
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(FindControl(dialog, kIdSensitivityMultiple))->isChecked());
    TypeIntoCell(*qobject_cast<QTableWidget*>(FindControl(dialog, kIdSensitivityGrid)), 1, 0, "I(RE)");
    MouseClickAt(*FindControl(dialog, kIdSensitivityCalculate));
  });
  RunMenuCommand(kCommandSensitivity);
  QApplication::processEvents();
  SetModalDialogTestHook(nullptr);
  const std::vector<std::string> reports = ShownReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("I(RE)"), std::string::npos);
}

// A Multiple calculation over the Default selection that the user stops: Esc pressed while the
// first variable is computed stops the calculation before the second; the close box does the
// same without closing the dialog. Each time the report keeps the rows done and says it stops
// there, and a warning says how far it came.
TEST_F(AnalysisDialogsSessionTest, EscStopsASensitivityReportAndTheReportSaysSo) {
  const std::string path = Example("transfer_function.ckt");
  CCTDraw* view = OpenCircuit(path);
  ASSERT_NE(view, nullptr) << FirstMessage();
  Circuit circuit;
  LoadTextCircuit(circuit, path);
  const std::vector<SensitivityVariable> defaults = DefaultSensitivityVariables(circuit, false);
  ASSERT_GT(defaults.size(), 3u);
  const std::string report_path = SensitivityReportPath(path);
  const auto report_text = [&] {
    std::ifstream in(report_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  std::vector<SensitivityRow> first;
  ASSERT_EQ(ComputeSensitivities(circuit, {"V(OUT)"}, {defaults[0]}, first), kOk);
  const std::string one_row = SensitivityReport({"V(OUT)"}, first) +
                              SensitivityStoppedLine(1, defaults.size());

  for (const bool close_box : {false, true}) {
    SCOPED_TRACE(close_box ? "close box" : "Esc");
    TheMainFrame->MdiClient().setActiveSubWindow(view->frame);
    messages_.clear();
    bool still_open = false;
    bool controls_back = false;
    SetModalDialogTestHook([&](QDialog& dialog) {
      TypeIntoCell(*qobject_cast<QTableWidget*>(FindControl(dialog, kIdSensitivityGrid)), 0, 0, "V(OUT)");
      ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdSensitivityMultiple)));
      MouseClickAt(*FindControl(dialog, kIdSensitivityDefault));
      // The user's Esc (or click on the close box) waits in the queue while the first variable
      // is computed.
      if (close_box) {
        QCoreApplication::postEvent(&dialog, new QCloseEvent);
      } else {
        QCoreApplication::postEvent(&dialog, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      }
      MouseClickAt(*FindControl(dialog, kIdSensitivityCalculate));
      still_open = dialog.isVisible();
      controls_back = FindControl(dialog, kIdSensitivityCalculate)->isEnabled();
    });
    RunMenuCommand(kCommandSensitivity);
    QApplication::processEvents();
    SetModalDialogTestHook(nullptr);
    // The calculation ended normally otherwise: the report written, the dialog closed.
    EXPECT_FALSE(still_open);
    EXPECT_TRUE(controls_back);
    EXPECT_EQ(report_text(), one_row);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find(StrSprintf("stopped after 1 of %zu input variables", defaults.size())), std::string::npos)
        << messages_[0];
  }
  // The report is shown in a window of its own, its last line saying it stopped.
  const std::vector<std::string> reports = ShownReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("*** Stopped after 1 of"), std::string::npos);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "sensitivity_report_stopped"));
  // No temporary file is left beside the report.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(report_path).parent_path())) {
    files += entry.path().filename().string().find(fs::path(report_path).stem().string()) != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(files, 2);  // the circuit and its report
}

// Transfer Function and Sensitivity from a schematic in Component mode: while either dialog is
// open the Component Cursor preference counts as off (it is back afterwards), and after Calculate
// the status bar shows the window's mode again, not the operating point's progress.
TEST_F(AnalysisDialogsSessionTest, OperatingPointDialogsKeepTheStatusBarAndTurnTheComponentCursorOff) {
  CCTDraw* view = OpenCircuit(Example("rc_filter.cir"));
  ASSERT_NE(view, nullptr) << FirstMessage();
  const DocumentHost* host = CurrentDocumentHost();
  ASSERT_NE(host, nullptr);
  // Component mode from its key (Ctrl+D).
  view->setFocus();
  PressKey(*view, Qt::Key_D, Qt::ControlModifier);
  ASSERT_EQ(view->mode, kModeComponent);
  ASSERT_TRUE(host->ComponentCursorOn());
  CMyStatusBar& bar = *TheMainFrame->StatusBar();
  struct Case {
    int command;
    const char* screenshot;
    std::function<std::string(QDialog&)> calculate;  // the result shown
  };
  const Case cases[] = {
      {kCommandTransferFunction, "transfer_function_status_bar",
       [](QDialog& dialog) {
         PickFromCombo(*qobject_cast<QComboBox*>(FindControl(dialog, kIdTransferSource)), "V1");
         TypeIntoCombo(*qobject_cast<QComboBox*>(FindControl(dialog, kIdTransferOutput)), "V(OUT)");
         MouseClickAt(*FindControl(dialog, kIdTransferCalculate));
         return ControlText(*FindControl(dialog, kIdTransferFunction));
       }},
      {kCommandSensitivity, "sensitivity_status_bar",
       [](QDialog& dialog) {
         auto* grid = qobject_cast<QTableWidget*>(FindControl(dialog, kIdSensitivityGrid));
         TypeIntoCell(*grid, 0, 0, "V(OUT)");
         ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdSensitivityComponent)));
         ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdSensitivityOne)));
         ClickListItem(*qobject_cast<QListWidget*>(FindControl(dialog, kIdSensitivityNames)), "R1");
         ClickListItem(*qobject_cast<QListWidget*>(FindControl(dialog, kIdSensitivitySingleParams)), "Value");
         MouseClickAt(*FindControl(dialog, kIdSensitivityCalculate));
         return grid->item(0, 1)->text().toStdString();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenshot);
    bool cursor_while_open = true;
    std::string prompt = "?";
    std::string mode_text;
    std::string result;
    SetModalDialogTestHook([&](QDialog& dialog) {
      cursor_while_open = host->ComponentCursorOn();
      result = c.calculate(dialog);
      QApplication::processEvents();
      prompt = bar.PaneText(bar.PaneIndex(kPaneMessage));
      mode_text = bar.PaneText(bar.PaneIndex(kPaneMode));
      EXPECT_TRUE(SaveScreenshot(*TheMainFrame, c.screenshot));
      MouseClickAt(*FindControl(dialog, kIdDialogClose));
    });
    RunMenuCommand(c.command);
    QApplication::processEvents();
    SetModalDialogTestHook(nullptr);
    ASSERT_FALSE(result.empty()) << FirstMessage();
    EXPECT_FALSE(cursor_while_open);
    EXPECT_TRUE(host->ComponentCursorOn());
    EXPECT_EQ(prompt, "");
    EXPECT_EQ(mode_text, ModeTextOfCommand(kModeComponent));
    EXPECT_FALSE(mode_text.empty());
  }
}

// The DC analysis's DSP window set in the dialog (its limits labelled as frequencies) is saved
// with the circuit and comes back when the circuit is opened again.
TEST_F(AnalysisDialogsSessionTest, TheDcAnalysisKeepsItsDspWindowInTheCircuitFile) {
  const std::string path = Example("rc_filter.cir");
  CCTDraw* view = OpenCircuit(path);
  ASSERT_NE(view, nullptr) << FirstMessage();
  RunMenuCommand(kCommandAnalysisDc);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  QApplication::processEvents();
  SetModalDialogTestHook([&](QDialog& dialog) {
    EXPECT_EQ(ControlText(*FindControl(dialog, kIdDspUpperLabel)), "Upper Frequency Limit");
    EXPECT_EQ(ControlText(*FindControl(dialog, kIdDspLowerLabel)), "Lower Frequency Limit");
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdDspOn)));
    TypeOver(dialog, kIdDspUpper, "5");
    TypeOver(dialog, kIdDspLower, "-5");
    TypeOver(dialog, kIdDspPoints, "512");
    EXPECT_TRUE(SaveScreenshot(dialog, "dsp_parameters_dc"));
    MouseClickAt(*FindControl(dialog, kIdOk));
  });
  RunMenuCommand(kCommandDspParameters);
  QApplication::processEvents();
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(plot->analysis.dspControls[kKindDc], (DspControl{true, "5", "-5", "512"}));

  // The analysis closed (a circuit whose analysis is set up is not saved), saved, closed and
  // opened again.
  plot->frame->close();
  QApplication::processEvents();
  view->setFocus();
  PressKey(*view, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(view->IsModified()) << FirstMessage();
  std::ifstream saved(path, std::ios::binary);
  std::stringstream bytes;
  bytes << saved.rdbuf();
  EXPECT_NE(bytes.str().find("D.Status=On\r\nD.Max=5\r\nD.Min=-5\r\nD.NPts=512\r\n"), std::string::npos);
  QApplication::processEvents();
  view->frame->close();
  QApplication::processEvents();
  CCTDraw* reopened = OpenCircuit(path);
  ASSERT_NE(reopened, nullptr) << FirstMessage();
  RunMenuCommand(kCommandAnalysisDc);
  ASSERT_NE(ActivePlotView(), nullptr) << FirstMessage();
  QApplication::processEvents();
  std::array<std::string, 3> shown;
  bool on = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    shown = {ControlText(*FindControl(dialog, kIdDspUpper)), ControlText(*FindControl(dialog, kIdDspLower)),
             ControlText(*FindControl(dialog, kIdDspPoints))};
    on = qobject_cast<QAbstractButton*>(FindControl(dialog, kIdDspOn))->isChecked();
    MouseClickAt(*FindControl(dialog, kIdCancel));
  });
  RunMenuCommand(kCommandDspParameters);
  QApplication::processEvents();
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(shown, (std::array<std::string, 3>{"5", "-5", "512"}));
  EXPECT_TRUE(on);
  ActivePlotView()->frame->close();
  QApplication::processEvents();
}

// Reduce Data Points: "Now" with 10th keeps every tenth point of the plotted run and its last,
// and leaves the display divisor of later runs at 1; "Run Time" with a typed 3rd keeps every
// third point of the next run. A divisor that is no number is refused with a message.
TEST_F(AnalysisDialogsSessionTest, ReduceDataPointsThinsThePlotNowOrTheRunsToCome) {
  CG2DDraw* plot = StartExampleTransient("rc_filter.cir");
  ASSERT_NE(plot, nullptr);
  ClickRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  const std::vector<std::pair<double, double>> before = GraphPoints(*plot, 0);
  ASSERT_GT(before.size(), 30u);

  std::vector<std::string> shown;
  bool now_checked = false;
  bool save_enabled = true;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* display = qobject_cast<QComboBox*>(FindControl(dialog, kIdReduceDisplay));
    auto* save = qobject_cast<QComboBox*>(FindControl(dialog, kIdReduceSave));
    ASSERT_TRUE(display != nullptr && save != nullptr);
    shown = {display->currentText().toStdString(), save->currentText().toStdString()};
    now_checked = qobject_cast<QAbstractButton*>(FindControl(dialog, kIdReduceNow))->isChecked();
    save_enabled = save->isEnabled();
    PickFromCombo(*display, "10th");
    EXPECT_TRUE(SaveScreenshot(dialog, "reduce_data_points_now"));
    MouseClickAt(*FindControl(dialog, kIdOk));
  });
  RunMenuCommand(kCommandReduceDataPoints);
  QApplication::processEvents();
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"1st", "1st"}));
  EXPECT_TRUE(now_checked);
  EXPECT_FALSE(save_enabled);
  std::vector<std::pair<double, double>> expected;
  for (size_t i = 0; i < before.size(); ++i) {
    if (i % 10 == 0 || i + 1 == before.size()) expected.push_back(before[i]);
  }
  EXPECT_EQ(GraphPoints(*plot, 0), expected);
  EXPECT_EQ(plot->analysis.displayDivisor[kKindTransient], 1);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "reduce_data_points_thinned"));

  // Run Time: a text that is no number is refused; 3rd typed into the display field.
  messages_.clear();
  SetModalDialogTestHook([&](QDialog& dialog) {
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdReduceRunTime)));
    auto* display = qobject_cast<QComboBox*>(FindControl(dialog, kIdReduceDisplay));
    auto* save = qobject_cast<QComboBox*>(FindControl(dialog, kIdReduceSave));
    EXPECT_TRUE(save->isEnabled());
    TypeIntoCombo(*display, "every");
    MouseClickAt(*FindControl(dialog, kIdOk));
    TypeIntoCombo(*display, "3");
    PickFromCombo(*save, "5th");
    MouseClickAt(*FindControl(dialog, kIdOk));
  });
  RunMenuCommand(kCommandReduceDataPoints);
  QApplication::processEvents();
  SetModalDialogTestHook(nullptr);
  ASSERT_EQ(messages_.size(), 1u) << messages_.back();
  EXPECT_NE(messages_[0].find("whole number of 1 or more"), std::string::npos) << messages_[0];
  EXPECT_EQ(plot->analysis.displayDivisor[kKindTransient], 3);
  EXPECT_EQ(plot->analysis.saveDivisor[kKindTransient], 5);
  ClickRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  const size_t thinned = GraphPoints(*plot, 0).size();
  EXPECT_LE(thinned, before.size() / 3 + 2);
  EXPECT_GE(thinned, before.size() / 3 - 2);

  // The dialog opens with the divisors in force, 3 shown as its ordinal.
  SetModalDialogTestHook([&](QDialog& dialog) {
    shown = {qobject_cast<QComboBox*>(FindControl(dialog, kIdReduceDisplay))->currentText().toStdString(),
             qobject_cast<QComboBox*>(FindControl(dialog, kIdReduceSave))->currentText().toStdString()};
    MouseClickAt(*FindControl(dialog, kIdCancel));
  });
  RunMenuCommand(kCommandReduceDataPoints);
  QApplication::processEvents();
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"3rd", "5th"}));
  plot->frame->close();
  QApplication::processEvents();
}

TEST(ReduceOrdinals, OrdinalTextsAndTheirLeadingNumbers) {
  const std::vector<std::pair<int, const char*>> cases = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},     {4, "4th"},
                                                          {11, "11th"}, {12, "12th"}, {13, "13th"},   {21, "21st"},
                                                          {23, "23rd"}, {112, "112th"}, {1000, "1000th"}};
  for (const auto& [number, text] : cases) {
    EXPECT_EQ(ReduceOrdinalText(number), text);
    EXPECT_EQ(ReduceLeadingNumber(text), number);
  }
  EXPECT_EQ(ReduceLeadingNumber(" 7"), 7);
  EXPECT_EQ(ReduceLeadingNumber("th"), 0);
  EXPECT_EQ(ReduceLeadingNumber(""), 0);
  EXPECT_EQ(ReduceLeadingNumber("99999999999th"), 2147483647);
}

TEST_F(AnalysisDialogsSessionTest, DspParametersSetTheWindowOfTheRunsTransform) {
  CCTDraw* view = OpenCircuit(Example("rc_filter.cir"));
  ASSERT_NE(view, nullptr) << FirstMessage();
  CG2DDraw* plot = StartTransient(*view);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  CLimitDlg& limits = *plot->limitsDialog;
  TypeIntoLimitsCell(limits, 0, 1, "F");
  TypeIntoLimitsCell(limits, 0, 2, "HARM(V(IN))");
  // The second row, plotted against time, gets a graph of its own.
  TypeIntoLimitsCell(limits, 1, 0, "2");

  // A count that is no power of 2 first: the run is refused with the message and the dialog
  // opens again, where 256 is typed.
  std::vector<std::string> typed{"1000", "256"};
  int opened = 0;
  SetModalDialogTestHook([&](QDialog& dialog) {
    ++opened;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "DSP Control Parameters");
    EXPECT_EQ(ControlText(*FindControl(dialog, kIdDspUpperLabel)), "Upper Time Limit");
    if (opened == 1) {
      // Empty fields start from the time range and 1024 points.
      EXPECT_EQ(ControlText(*FindControl(dialog, kIdDspUpper)), "5M");
      EXPECT_EQ(ControlText(*FindControl(dialog, kIdDspLower)), "0");
      EXPECT_EQ(ControlText(*FindControl(dialog, kIdDspPoints)), "1024");
      ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdDspOn)));
      TypeOver(dialog, kIdDspUpper, "4M");
    }
    TypeOver(dialog, kIdDspPoints, typed[static_cast<size_t>(std::min(opened, 2) - 1)].c_str());
    EXPECT_TRUE(SaveScreenshot(dialog, "dsp_parameters_dialog"));
    MouseClickAt(*FindControl(dialog, kIdOk));
  });
  RunMenuCommand(kCommandDspParameters);
  QApplication::processEvents();
  ASSERT_EQ(opened, 1);
  ClickRun(*plot);
  WaitWhileEventsRun(50);
  EXPECT_NE(plot->lastResult, 0);
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.front().find("The number of data points must be a power of 2"), std::string::npos) << messages_.front();
  EXPECT_EQ(opened, 2);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(plot->analysis.dspControls[kKindTransient], (DspControl{true, "4M", "0", "256"}));
  EXPECT_EQ(view->Document().analysisFile.dsp[kKindTransient].points, "256");

  ClickRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << (messages_.size() > 1 ? messages_.back() : "");
  const auto harmonics = GraphPoints(*plot, 0);
  ASSERT_EQ(harmonics.size(), 256u);
  // 4 ms hold the 20 ms pulse's rise at 0.1 ms: a step, whose harmonics k lie k × 250 Hz apart.
  EXPECT_NEAR(harmonics[1].first, 250.0, 1e-9);
  EXPECT_TRUE(SaveScreenshot(*plot->frame, "dsp_window_harmonics"));
}

TEST_F(AnalysisDialogsSessionTest, AWaveformExportedThenImportedPlotsTheSamePoints) {
  CG2DDraw* plot = StartExampleTransient("rc_filter.cir");
  ASSERT_NE(plot, nullptr);
  CLimitDlg& limits = *plot->limitsDialog;
  AnalysisKindSetup& transient = plot->analysis.Setups().kinds[kKindTransient];
  ASSERT_GE(transient.rows.size(), 2u);
  // V(OUT) plotted and printed.
  TypeIntoLimitsCell(limits, 0, 1, "T");
  TypeIntoLimitsCell(limits, 0, 2, "V(OUT)");
  if ((transient.rows[0].options & kWaveformOutput) == 0) {
    MouseClickAt(*limits.Grid(), limits.IconRect(0, 3).center());
  }
  ASSERT_NE(transient.rows[0].options & kWaveformOutput, 0);
  ClickRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  const auto original = GraphPoints(*plot, 0);
  ASSERT_GT(original.size(), 100u);

  // The numeric output, kept under a name of its own, is imported in a second plot group.
  const fs::path exported = home_ / "data" / "exported.tno";
  fs::copy_file(plot->numericOutputPath, exported, fs::copy_options::overwrite_existing);
  TypeIntoLimitsCell(limits, 1, 0, "2");
  TypeIntoLimitsCell(limits, 1, 1, "T");
  TypeIntoLimitsCell(limits, 1, 2, "IMPORT(exported.tno,V(OUT))");
  ClickRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  ASSERT_EQ(plot->analysis.Graphs()[1].yText, "IMPORT(exported.tno,V(OUT))");
  const auto imported = GraphPoints(*plot, 1);
  ASSERT_EQ(imported.size(), original.size());
  // The printed table holds four digits and lies 20 µs apart: the points agree within its
  // rounding, at the run's own times.
  for (size_t i = 0; i < imported.size(); ++i) {
    EXPECT_DOUBLE_EQ(imported[i].first, original[i].first) << i;
    EXPECT_NEAR(imported[i].second, original[i].second, 6e-4 * std::max(1.0, std::fabs(original[i].second)))
        << "t=" << original[i].first;
  }
  // The window draws the imported curve where its values are.
  const QImage& image = plot->Image();
  const PlotGraph& graph = plot->analysis.Graphs()[1];
  const QColor line = ColorSlotColor(graph.style.lineColor);
  const QRect area = plot->Layouts()[1].plot.adjusted(1, 1, -1, -1);
  int checked = 0;
  for (size_t i = 0; i < imported.size(); i += 10) {
    const QPoint pixel(plot->PlotValueToPixel(1, 0, imported[i].first), plot->PlotValueToPixel(1, 1, imported[i].second));
    if (!area.contains(pixel)) continue;
    EXPECT_GT(CountPixelsOf(image, QRect(pixel - QPoint(2, 2), pixel + QPoint(2, 2)), line), 0) << i;
    ++checked;
  }
  EXPECT_GT(checked, 10);
  EXPECT_TRUE(SaveScreenshot(*plot->frame, "imported_waveform"));
}

TEST_F(AnalysisDialogsSessionTest, WaveformsOfOneGraphThatDisagreeStopTheRunAtTheirRow) {
  CG2DDraw* plot = StartExampleTransient("rc_filter.cir");
  ASSERT_NE(plot, nullptr);
  CLimitDlg& limits = *plot->limitsDialog;
  AnalysisKindSetup& transient = plot->analysis.Setups().kinds[kKindTransient];
  ASSERT_GE(transient.rows.size(), 2u);
  // Two waveforms in graph 1 against time.
  TypeIntoLimitsCell(limits, 0, 0, "1");
  TypeIntoLimitsCell(limits, 0, 1, "T");
  TypeIntoLimitsCell(limits, 0, 2, "V(OUT)");
  TypeIntoLimitsCell(limits, 1, 0, "1");
  TypeIntoLimitsCell(limits, 1, 1, "T");
  TypeIntoLimitsCell(limits, 1, 2, "V(IN)");
  // The second row's log/linear options made the first's.
  for (int icon = 0; icon < 2; ++icon) {
    const uint16_t bit = icon == 0 ? kWaveformLinearX : kWaveformLinearY;
    if ((transient.rows[1].options & bit) != (transient.rows[0].options & bit)) {
      MouseClickAt(*limits.Grid(), limits.IconRect(1, icon).center());
    }
  }
  ClickRun(*plot);
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  ASSERT_TRUE(messages_.empty()) << FirstMessage();

  struct Case {
    const char* what;
    int icon;           // the log/linear icon of the second row clicked, or -1
    const char* x;      // the second row's X expression
    const char* shown;  // the message, or none
  };
  const Case cases[] = {
      {"a logarithmic Y beside a linear one", 1, "T", "Waveforms in the same graph must have the same log/linear option."},
      {"the Y made linear again", 1, "T", nullptr},
      {"another X expression", -1, "V(IN)", "Different X expressions for the same graph."},
      {"the same X again", -1, "T", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.icon >= 0) MouseClickAt(*limits.Grid(), limits.IconRect(1, c.icon).center());
    TypeIntoLimitsCell(limits, 1, 1, c.x);
    messages_.clear();
    ClickRun(*plot);
    if (c.shown == nullptr) {
      EXPECT_EQ(plot->lastResult, 0) << FirstMessage();
      EXPECT_TRUE(messages_.empty()) << FirstMessage();
      continue;
    }
    EXPECT_NE(plot->lastResult, 0);
    ASSERT_EQ(messages_.size(), 1u) << "reported once";
    EXPECT_EQ(messages_[0].rfind(c.shown, 0), 0u) << messages_[0];
    EXPECT_EQ(limits.focusWidget(), FindControl(*limits.Grid(), LimitCellId(1, 1))) << "the dialog points at the row";
    EXPECT_TRUE(SaveScreenshot(limits, std::string("plot_group_") + (c.icon >= 0 ? "log_linear" : "x_expression")));
  }
}

TEST_F(AnalysisDialogsSessionTest, MonteCarloFunctionsPutAPerformanceFunctionIntoReportWhen) {
  CG2DDraw* plot = StartExampleTransient("rc_filter.cir");
  ASSERT_NE(plot, nullptr);
  std::string report_when;
  bool listed = false;
  bool focused = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    if (dialog.windowTitle() == "Functions") {
      listed = true;
      auto* list = qobject_cast<QListWidget*>(FindControl(dialog, kIdMonteCarloFunctionList));
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->count(), 21);
      EXPECT_EQ(list->item(0)->text().toStdString(), "Rise_Time(Expr,Boolean,N,Low,High)");
      ClickListItem(*list, "Peak_Y(Expr,Boolean,N)");
      EXPECT_TRUE(SaveScreenshot(dialog, "monte_carlo_functions"));
      MouseClickAt(*FindControl(dialog, kIdOk));
      return;
    }
    auto* field = qobject_cast<QLineEdit*>(FindControl(dialog, kIdMonteCarloReportWhen));
    ASSERT_NE(field, nullptr);
    TypeOver(dialog, kIdMonteCarloReportWhen, "1 >");
    MouseClickAt(*FindControl(dialog, kIdMonteCarloFunctions));
    QApplication::processEvents();
    report_when = field->text().toStdString();
    focused = dialog.focusWidget() == field;
    MouseClickAt(*FindControl(dialog, kIdCancel));
  });
  RunMenuCommand(kCommandMonteCarloOptions);
  QApplication::processEvents();
  SetModalDialogTestHook(nullptr);
  EXPECT_TRUE(listed);
  EXPECT_EQ(report_when, "1 > Peak_Y(Expr,Boolean,N) ");
  EXPECT_TRUE(focused);
  // Cancel kept the options as they were.
  EXPECT_TRUE(plot->analysis.Setups().kinds[kKindTransient].monteCarlo.reportWhen.empty());
}

}  // namespace

// Scripted sessions of the analysis window's tools on the real main window, on the RC filter:
// the State Variables editor (after a run, F12 shows the state the run ended in, Write keeps it
// in the circuit's state-variables file, and a second run with the State Variables option at
// Read starts from it: its first point is the first run's last), and the run animation (a run
// that waits for a key after every point).
#include <cctype>
#include <functional>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/settings_data_file.h"
#include "app/ui/command_ids.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "engine/run_context.h"
#include "engine/ui/global_settings_dialog.h"
#include "engine/analysis_runs.h"
#include "framework/file_kinds.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "circuit/schematic_item.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/schematic/value_labels.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"
#include "plots/ui/state_variables_dialog.h"
#include "tests/ui_support/limits_run.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

namespace fs = std::filesystem;

class AnalysisToolsSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_states_"); }

  // The limits dialog's Operating Point check box clicked off, when it is on.
  static void ClickOperatingPointOff(CG2DDraw& plot) {
    auto* operating_point = qobject_cast<QAbstractButton*>(FindControl(*plot.limitsDialog, kIdOperatingPoint));
    ASSERT_NE(operating_point, nullptr);
    if (operating_point->isChecked()) ClickAt(*operating_point, operating_point->rect().center());
    ASSERT_FALSE(operating_point->isChecked());
  }

  static CCTDraw* Open(const std::string& path) { return OpenViewThroughFileOpen<CCTDraw>(path); }

  static void ChooseFromMenu(int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }

  // A copy of the RC filter schematic opened (`circuit`, when asked) and its transient set up:
  // the plot view, null when either failed.
  CG2DDraw* RcFilterTransient(CCTDraw** circuit) {
    CCTDraw* opened = Open(Example("rc_filter.cir"));
    if (opened == nullptr) return nullptr;
    if (circuit != nullptr) *circuit = opened;
    TheMainFrame->MdiClient().setActiveSubWindow(opened->frame);
    ChooseFromMenu(kCommandAnalysisTransient);
    return ActivePlotView();
  }

  // The Limits dialog's Run button, and the run waited for.
  static bool PressRun(CG2DDraw& plot) { return ClickLimitsRun(plot) && plot.lastResult == 0; }

  // The graph plotting V(OUT), its first and last stored values.
  static int OutputGraph(CG2DDraw& plot) {
    const std::vector<PlotGraph>& graphs = plot.analysis.Graphs();
    for (size_t g = 0; g < graphs.size(); ++g) {
      std::string text = graphs[g].yText;
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (text == "V(OUT)") return static_cast<int>(g);
    }
    return -1;
  }
  static double StoredY(CG2DDraw& plot, int g, bool last) {
    WaveformStore& store = plot.analysis.Store();
    const StoreGraph& stored = store.Graphs()[static_cast<size_t>(g)];
    return store.GetValue(stored.rows[kStoreRowY], last ? stored.newestIndex : 0);
  }
};

TEST_F(AnalysisToolsSessionTest, ASecondRunReadingTheWrittenStateStartsWhereTheFirstEnded) {
  CCTDraw* circuit = nullptr;
  CG2DDraw* plot = RcFilterTransient(&circuit);
  ASSERT_NE(plot, nullptr);
  ASSERT_TRUE(PressRun(*plot)) << FirstMessage();
  const int g = OutputGraph(*plot);
  ASSERT_GE(g, 0) << (plot->analysis.Graphs().empty() ? "" : plot->analysis.Graphs()[0].yText);
  const double first_start = StoredY(*plot, g, false);
  const double first_end = StoredY(*plot, g, true);
  // The pulse raised the output from about 0.9 V towards 1.8 V.
  ASSERT_GT(first_end - first_start, 0.5);

  // F12: the editor shows the state the run ended in, OUT among the node voltages.
  ChooseFromMenu(kCommandStateVariables);
  CStateDlg* editor = StateVariablesEditor();
  ASSERT_NE(editor, nullptr);
  QApplication::processEvents();
  bool out_shown = false;
  for (int k = 0; k < kStateRowSlots; ++k) {
    const auto* label = qobject_cast<QLabel*>(FindControl(*editor, 100 + k));
    const auto* field = qobject_cast<QLineEdit*>(FindControl(*editor, 200 + k));
    if (label == nullptr || field == nullptr || label->text() != "OUT") continue;
    out_shown = true;
    EXPECT_NEAR(field->text().toDouble(), first_end, 1e-5 * std::fabs(first_end)) << field->text().toStdString();
  }
  EXPECT_TRUE(out_shown);
  EXPECT_TRUE(SaveScreenshot(*editor, "state_variables_editor"));

  // Write, into the circuit's own state-variables file.
  const fs::path state_file = home_ / "data" / "rc_filter.TOP";
  AnswerFileDialogsWith(state_file);
  ClickAt(*FindControl(*editor, kIdStateWrite), FindControl(*editor, kIdStateWrite)->rect().center());
  SetModalDialogTestHook(nullptr);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_TRUE(fs::exists(state_file));
  // Print: the listing file beside the circuit, shown in a text window.
  ClickAt(*FindControl(*editor, kIdStatePrint), FindControl(*editor, kIdStatePrint)->rect().center());
  const fs::path listing = home_ / "data" / "rc_filter.SVV";
  ASSERT_TRUE(fs::exists(listing));
  {
    std::ifstream in(listing);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Node Voltages"), std::string::npos) << text;
    EXPECT_NE(text.find(" OUT "), std::string::npos) << text;
  }
  bool listing_shown = false;
  for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
    auto* frame = dynamic_cast<CMDIFrame*>(child);
    listing_shown = listing_shown || (frame != nullptr && fs::path(frame->GetTitle()) == listing);
  }
  EXPECT_TRUE(listing_shown);
  // .IC, answered Yes: the state goes into the circuit's text as an .IC statement.
  answer_ = kButtonYes;
  ClickAt(*FindControl(*editor, kIdStateIc), FindControl(*editor, kIdStateIc)->rect().center());
  answer_ = kButtonOk;
  ASSERT_EQ(messages_.size(), 1u);
  messages_.clear();
  const std::string circuit_text = circuit->textArea->GetText();
  EXPECT_NE(circuit_text.find(".IC V(IN)=2 V(OUT)=1.81"), std::string::npos) << circuit_text;
  ClickAt(*FindControl(*editor, kIdStateClose), FindControl(*editor, kIdStateClose)->rect().center());
  QApplication::processEvents();
  EXPECT_EQ(StateVariablesEditor(), nullptr);

  // State Variables: Read and no operating point, and run again: the run goes on from the written
  // state.
  plot->OpenAnalysisLimitsDialog();
  auto* states = qobject_cast<QComboBox*>(FindControl(*plot->limitsDialog, kIdStateVariables));
  ASSERT_NE(states, nullptr);
  states->setCurrentIndex(1);
  // No operating point: it would replace the state read.
  ASSERT_NO_FATAL_FAILURE(ClickOperatingPointOff(*plot));
  ASSERT_TRUE(PressRun(*plot)) << FirstMessage();
  const int g2 = OutputGraph(*plot);
  ASSERT_GE(g2, 0);
  EXPECT_NEAR(StoredY(*plot, g2, false), first_end, 1e-9 + 1e-6 * std::fabs(first_end));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "state_variables_second_run"));
}

// A voltage typed into the State Variables editor is the state the next transient run starts
// from (its first point), though its State Variables option stays Zero; the run after that starts
// from the zero state again.
TEST_F(AnalysisToolsSessionTest, TheRunAfterAnEditStartsFromTheEditedStateAndOnlyThatRun) {
  CG2DDraw* plot = RcFilterTransient(nullptr);
  ASSERT_NE(plot, nullptr);
  // No operating point: it would replace the state the run starts from.
  ASSERT_NO_FATAL_FAILURE(ClickOperatingPointOff(*plot));
  ASSERT_TRUE(PressRun(*plot)) << FirstMessage();
  const int g = OutputGraph(*plot);
  ASSERT_GE(g, 0);
  const double zero_state_start = StoredY(*plot, g, false);

  // F12, and 1.25 typed over OUT's voltage; Tab leaves the field.
  ChooseFromMenu(kCommandStateVariables);
  CStateDlg* editor = StateVariablesEditor();
  ASSERT_NE(editor, nullptr);
  editor->activateWindow();
  QApplication::processEvents();
  QLineEdit* out_field = nullptr;
  for (int k = 0; k < kStateRowSlots; ++k) {
    const auto* label = qobject_cast<QLabel*>(FindControl(*editor, 100 + k));
    if (label != nullptr && label->text() == "OUT") out_field = qobject_cast<QLineEdit*>(FindControl(*editor, 200 + k));
  }
  ASSERT_NE(out_field, nullptr);
  MouseClickAt(*out_field);
  KeyClick(*out_field, Qt::Key_A, Qt::ControlModifier);
  KeyClicks(*out_field, "1.25");
  EXPECT_TRUE(SaveScreenshot(*editor, "state_variables_edited"));
  // Enter takes the field's value and closes the editor.
  KeyClick(*out_field, Qt::Key_Return);
  EXPECT_EQ(out_field->text().toStdString(), "+1.25000e+00");
  QApplication::processEvents();
  EXPECT_EQ(StateVariablesEditor(), nullptr);

  // The State Variables option is still Zero; the run starts from the edited state.
  auto* states = qobject_cast<QComboBox*>(FindControl(*plot->limitsDialog, kIdStateVariables));
  ASSERT_NE(states, nullptr);
  EXPECT_EQ(states->currentIndex(), 0);
  ASSERT_TRUE(PressRun(*plot)) << FirstMessage();
  EXPECT_DOUBLE_EQ(StoredY(*plot, g, false), 1.25);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "state_variables_edited_run"));
  ASSERT_GT(std::fabs(zero_state_start - 1.25), 0.1);
  // The edit was used once: the next run starts from the zero state as the first did.
  ASSERT_TRUE(PressRun(*plot)) << FirstMessage();
  EXPECT_DOUBLE_EQ(StoredY(*plot, g, false), zero_state_start);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(AnalysisToolsSessionTest, AnAnimatedRunWaitsForAKeyAfterEachPointAndEscStopsIt) {
  CG2DDraw* plot = RcFilterTransient(nullptr);
  ASSERT_NE(plot, nullptr);
  // Wait for Key Press (the Animate Options dialog is worked below).
  plot->animateWaitMode = 1;

  // While the run waits, the points stored so far stay put; a key lets one more point through,
  // Esc stops the run.
  int32_t points_waiting = -2;
  int32_t points_after_key = -2;
  QTimer::singleShot(300, plot, [&] {
    ASSERT_TRUE(plot->AnimationWaiting());
    const StoreGraph& stored = plot->analysis.Store().Graphs()[0];
    points_waiting = stored.newestIndex;
    QApplication::processEvents();
    EXPECT_EQ(plot->analysis.Store().Graphs()[0].newestIndex, points_waiting);
    PressKey(*plot, Qt::Key_Space);
    QTimer::singleShot(300, plot, [&] {
      points_after_key = plot->analysis.Store().Graphs()[0].newestIndex;
      EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "animation_waiting"));
      PressKey(*plot, Qt::Key_Escape);
    });
  });
  ASSERT_TRUE(ClickLimitsRun(*plot)) << "no run ended";
  EXPECT_EQ(plot->lastResult, kErrorStoppedByUser) << FirstMessage();
  EXPECT_GE(points_waiting, 0);
  EXPECT_LE(points_waiting, 2);
  EXPECT_GT(points_after_key, points_waiting);
  EXPECT_LE(points_after_key, points_waiting + 1);
  // Stopped long before the run's 5 ms end.
  EXPECT_LT(plot->analysis.Store().Graphs()[0].newestIndex, 10);

  // Animate Options: the dialog shows the mode in force, its delay only with Wait for Time
  // Delay; Don't Wait turns the animation off.
  SetModalDialogTestHook([](QDialog& dialog) {
    auto* key_wait = qobject_cast<QAbstractButton*>(FindControl(dialog, 111));
    auto* dont_wait = qobject_cast<QAbstractButton*>(FindControl(dialog, 110));
    auto* time_wait = qobject_cast<QAbstractButton*>(FindControl(dialog, 112));
    auto* delay = FindControl(dialog, 10);
    ASSERT_TRUE(key_wait != nullptr && dont_wait != nullptr && time_wait != nullptr && delay != nullptr);
    EXPECT_TRUE(key_wait->isChecked());
    EXPECT_FALSE(delay->isEnabled());
    // A radio button takes a click on its circle or its text (its left end).
    ClickAt(*time_wait, QPoint(6, time_wait->height() / 2));
    EXPECT_TRUE(delay->isEnabled());
    EXPECT_TRUE(SaveScreenshot(dialog, "animate_options"));
    ClickAt(*dont_wait, QPoint(6, dont_wait->height() / 2));
    EXPECT_FALSE(delay->isEnabled());
    ClickAt(*FindControl(dialog, 1), FindControl(dialog, 1)->rect().center());
  });
  ChooseFromMenu(kCommandAnimateOptions);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(plot->animateWaitMode, 0);
}

// With the schematic's Current display on, every step of an animated run shows that step's
// currents beside the parts: the capacitor's label changes from one step to the next, redrawn in
// place, and what the step left on the schematic is what a whole repaint draws.
TEST_F(AnalysisToolsSessionTest, AnAnimatedRunShowsEachStepsCurrentsBesideTheParts) {
  CCTDraw* circuit = nullptr;
  CG2DDraw* plot = RcFilterTransient(&circuit);
  ASSERT_NE(plot, nullptr);
  auto* view = dynamic_cast<CCirDraw*>(circuit);
  ASSERT_NE(view, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(view->frame);
  ChooseFromMenu(kCommandShowCurrent);
  ASSERT_NE(view->showCurrent, 0);
  plot->animateWaitMode = 1;
  const auto c1_current = [view]() -> const ValueLabel* {
    for (const ValueLabel& label : view->Document().valueLabels) {
      if (label.item != nullptr && label.item->PartName() == "C1" && (label.kind & kValueCurrent) != 0) return &label;
    }
    return nullptr;
  };
  const auto pixels_of = [view](const ValueLabel& label) {
    const int pane = view->GetMainPane();
    const QPoint origin = view->PaneScrollPos(pane);
    const auto at = [&](int x, int y) {
      return view->PaneRect(pane).topLeft() +
             QPoint(static_cast<int>((x - origin.x()) / view->zoom), static_cast<int>((y - origin.y()) / view->zoom));
    };
    return QRect(at(label.textRect[0], label.textRect[1]), at(label.textRect[2], label.textRect[3]));
  };
  // At each wait: C1's current and the pixels of its label; keys let steps through until the
  // current has changed (the pulse charges C1), then Esc.
  double first_value = 0.0;
  double last_value = 0.0;
  QImage first_label;
  QImage last_label;
  bool repaint_same = false;
  int steps = 0;
  bool placed = false;
  std::function<void()> at_wait = [&] {
    const ValueLabel* label = c1_current();
    if (label == nullptr || !plot->AnimationWaiting()) {
      PressKey(*plot, Qt::Key_Escape);
      return;
    }
    if (!placed) {
      // The run left the circuit window small beside the plot: the user makes it large enough
      // to watch, and lets the next step through.
      placed = true;
      view->frame->showNormal();
      view->frame->setGeometry(0, 0, 700, 450);
      QApplication::processEvents();
      PressKey(*plot, Qt::Key_Space);
      QTimer::singleShot(200, plot, at_wait);
      return;
    }
    const QImage shown = view->Image().copy(pixels_of(*label));
    if (steps == 0) {
      first_value = label->value;
      first_label = shown;
    }
    last_value = label->value;
    last_label = shown;
    if (steps > 0 && std::fabs(label->value - first_value) > 1e-6) {
      const QImage redrawn = view->Image().copy();
      view->Redraw(kRedrawPaint | kRedrawRangeAll | kRedrawErase);
      repaint_same = redrawn == view->Image();
      EXPECT_TRUE(SaveScreenshot(*view, "animation_step_currents"));
      PressKey(*plot, Qt::Key_Escape);
      return;
    }
    if (++steps > 40) {
      PressKey(*plot, Qt::Key_Escape);
      return;
    }
    PressKey(*plot, Qt::Key_Space);
    QTimer::singleShot(200, plot, at_wait);
  };
  QTimer::singleShot(300, plot, at_wait);
  ASSERT_TRUE(ClickLimitsRun(*plot)) << "no run ended";
  EXPECT_GT(steps, 0);
  EXPECT_GT(std::fabs(last_value - first_value), 1e-6) << first_value << " " << last_value;
  // The label's pixels show the new value, and nothing of the old one was left around them.
  EXPECT_NE(first_label, last_label);
  EXPECT_TRUE(repaint_same);
}

// Global Settings opened from the Options menu while the analysis is open change the run of that
// analysis: only the options a run may change are offered (Default is off), the new RELTOL is the
// analysis's, and the window thread's own values, which an analysis started later takes before
// its build reads the settings, stay as they were. The run then goes through with it.
TEST_F(AnalysisToolsSessionTest, GlobalSettingsWhileTheAnalysisIsOpenChangeThatAnalysissRun) {
  CG2DDraw* plot = RcFilterTransient(nullptr);
  ASSERT_NE(plot, nullptr);
  ASSERT_NE(plot->RunDriver(), nullptr);
  const double own_reltol = ThreadRun().options.RELTOL;
  ASSERT_NE(own_reltol, 0.004);
  bool default_enabled = true;
  bool shown = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    shown = true;
    default_enabled = FindControl(dialog, CGlobalSettingsDlg::kDefaultButtonId)->isEnabled();
    auto* reltol = qobject_cast<QLineEdit*>(FindControl(dialog, 5627));
    ASSERT_NE(reltol, nullptr);
    ASSERT_TRUE(reltol->isEnabled()) << "RELTOL may change while an analysis is open";
    reltol->setText("4m");
    EXPECT_TRUE(SaveScreenshot(dialog, "global_settings_with_the_analysis_open"));
    dialog.accept();
  });
  ChooseFromMenu(kCommandGlobalSettings);
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(shown);
  EXPECT_FALSE(default_enabled);
  EXPECT_DOUBLE_EQ(plot->RunDriver()->Context().options.RELTOL, 0.004);
  EXPECT_DOUBLE_EQ(ThreadRun().options.RELTOL, own_reltol);
  EXPECT_TRUE(PressRun(*plot)) << FirstMessage();
}

// Animate Options opened before the first run changes nothing of the run's arithmetic: the run
// that follows (with a wait of a millisecond after each point) ends without a message, and a
// second run without waits stores the same points.
TEST_F(AnalysisToolsSessionTest, AnimateOptionsOpenedBeforeARunLeaveTheRunAsItIs) {
  CG2DDraw* plot = RcFilterTransient(nullptr);
  ASSERT_NE(plot, nullptr);
  // Wait for Time Delay, 0.001 seconds.
  SetModalDialogTestHook([](QDialog& dialog) {
    auto* time_wait = qobject_cast<QAbstractButton*>(FindControl(dialog, 112));
    auto* delay = qobject_cast<QLineEdit*>(FindControl(dialog, 10));
    ASSERT_TRUE(time_wait != nullptr && delay != nullptr);
    ClickAt(*time_wait, QPoint(6, time_wait->height() / 2));
    delay->setText("0.001");
    ClickAt(*FindControl(dialog, 1), FindControl(dialog, 1)->rect().center());
  });
  ChooseFromMenu(kCommandAnimateOptions);
  SetModalDialogTestHook(nullptr);
  ASSERT_EQ(plot->animateWaitMode, 2);
  EXPECT_EQ(plot->animateDelayMs, 1);
  ASSERT_TRUE(PressRun(*plot)) << (messages_.empty() ? std::to_string(plot->lastResult) : messages_.front());
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  const int g = OutputGraph(*plot);
  ASSERT_GE(g, 0);
  std::vector<double> waited;
  WaveformStore& store = plot->analysis.Store();
  for (int32_t k = 0; k <= store.Graphs()[static_cast<size_t>(g)].newestIndex; ++k) {
    waited.push_back(store.GetValue(store.Graphs()[static_cast<size_t>(g)].rows[kStoreRowY], k));
  }
  ASSERT_GT(waited.size(), 50u);
  // The pulse starts at 1 V: the output starts near 0.91 V (R2 loads the divider).
  EXPECT_NEAR(waited.front(), 1.0 * 10.0 / 11.0, 1e-3);
  plot->animateWaitMode = 0;
  ASSERT_TRUE(PressRun(*plot)) << (messages_.empty() ? std::to_string(plot->lastResult) : messages_.front());
  std::vector<double> plain;
  for (int32_t k = 0; k <= store.Graphs()[static_cast<size_t>(g)].newestIndex; ++k) {
    plain.push_back(store.GetValue(store.Graphs()[static_cast<size_t>(g)].rows[kStoreRowY], k));
  }
  EXPECT_EQ(plain, waited);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// A click on a DIGITAL SWITCH while an animated run waits flips the drawn switch at once, and the
// node it drives follows from the run's next step: the plotted state starts low and ends high.
// Another switch listed before it has its name drawn over the lever clicked: the click flips the
// switch drawn on top there, not the first whose box holds the point.
TEST_F(AnalysisToolsSessionTest, ADigitalSwitchClickedDuringARunFlipsItsNodeFromTheNextStep) {
  const fs::path path = home_ / "data" / "switch.cir";
  {
    // The switch U1 drives SW, read by the light U2; both take the I/O model of the text area. A
    // battery over a resistor beside them keeps the run stepping at its maximum step.
    const std::string text = ".MODEL IO_STD UIO (DRVH=96.4 DRVL=104)\r\n";
    std::ofstream out(path, std::ios::binary);
    out << "[Main]\r\nFileType=CIR\r\nVersion=6.00\r\nProgram=Quanterel\r\n\r\n"
           "[Comp]\r\nName=Digital Switch\r\nGrid=10,4\r\n\r\n"
           "[Attr]\r\nONV=8,52,PART,U3\r\nStyle=8192\r\n\r\n"
           "[Attr]\r\nONV=0,24,I/O MODEL,IO_STD\r\nStyle=0\r\n\r\n"
           "[Comp]\r\nName=Digital Switch\r\nGrid=10,10\r\n\r\n"
           "[Attr]\r\nONV=0,-12,PART,U1\r\nStyle=8192\r\n\r\n"
           "[Attr]\r\nONV=0,24,I/O MODEL,IO_STD\r\nStyle=0\r\n\r\n"
           "[Wire]\r\nGrids=14,10,18,10\r\n\r\n"
           "[Comp]\r\nName=Digital LED\r\nGrid=18,10\r\n\r\n"
           "[Attr]\r\nONV=0,-12,PART,U2\r\nStyle=8192\r\n\r\n"
           "[Attr]\r\nONV=0,24,I/O MODEL,IO_STD\r\nStyle=0\r\n\r\n"
           "[Grid Text]\r\nText=SW\r\nGrid=14,10\r\n\r\n"
           "[Comp]\r\nName=Battery\r\nGrid=10,20\r\n\r\n"
           "[Attr]\r\nONV=8,0,PART,V1\r\nStyle=8192\r\n\r\n"
           "[Attr]\r\nONV=8,12,VALUE,1\r\nStyle=8192\r\n\r\n"
           "[Comp]\r\nName=Ground\r\nGrid=10,24\r\n\r\n"
           "[Comp]\r\nName=Resistor\r\nGrid=10,20\r\n\r\n"
           "[Attr]\r\nONV=0,-12,PART,R1\r\nStyle=8192\r\n\r\n"
           "[Attr]\r\nONV=0,12,VALUE,1K\r\nStyle=8192\r\n\r\n"
           "[Comp]\r\nName=Ground\r\nGrid=14,20\r\n\r\n"
           "[Limits]\r\nAnalysis=Transient\r\nTRange=1M\r\nTStep=10U\r\nNPts=101\r\nOPT=64\r\n\r\n"
           "[Text Area]\r\nLen="
        << text.size() << "\r\n"
        << text << "\r\n";
  }
  CCTDraw* circuit = Open(path.string());
  ASSERT_NE(circuit, nullptr) << FirstMessage();
  auto* schematic = dynamic_cast<CCirDraw*>(circuit);
  ASSERT_NE(schematic, nullptr);
  SchematicItem* the_switch = nullptr;
  SchematicItem* beneath = nullptr;
  for (SchematicItem* item = schematic->circuit.items.head; item != nullptr; item = item->next) {
    if (item->kind != kItemComponent || item->Definition() != 128) continue;
    (item->PartName().value_or("") == "U1" ? the_switch : beneath) = item;
  }
  ASSERT_NE(the_switch, nullptr);
  ASSERT_NE(beneath, nullptr);
  EXPECT_EQ(the_switch->style & kStyleDigitalSwitchOn, 0);
  // The lever clicked below, at grid point (12, 10), lies in U3's name too.
  const QRect beneath_box = schematic->GetDisplayBox(*beneath);
  ASSERT_TRUE(beneath_box.contains(QPoint(12 * 8, 10 * 8)))
      << beneath_box.left() << "," << beneath_box.top() << " " << beneath_box.right() << "," << beneath_box.bottom();
  TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
  ChooseFromMenu(kCommandAnalysisTransient);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  AnalysisKindSetup& setup = plot->analysis.Setups().kinds[kKindTransient];
  ASSERT_FALSE(setup.rows.empty());
  setup.rows.resize(1);
  setup.rows[0].xExpression = "T";
  setup.rows[0].yExpression = "D(SW)";
  setup.rows[0].plotGroup = '1';
  if (plot->limitsDialog != nullptr) plot->limitsDialog->LimitDlgSyncRows();
  plot->animateWaitMode = 1;
  // The circuit window beside the plot, large enough to show the switch.
  circuit->frame->showNormal();
  circuit->frame->setGeometry(0, 0, 600, 500);
  QApplication::processEvents();

  // At the third wait the switch is clicked on its lever, then the run goes on without waits.
  int waits = 0;
  std::function<void()> poll;
  poll = [&] {
    if (!plot->Running() && !plot->Paused()) return;
    if (plot->AnimationWaiting() && ++waits == 3) {
      // The pane that shows the page (the others of a view without splits are empty).
      int pane = 0;
      while (pane < 3 && schematic->PaneRect(pane).isEmpty()) ++pane;
      const QPoint origin = schematic->PaneScrollPos(pane);
      const QPoint local(static_cast<int>((12 * 8 - origin.x()) / schematic->zoom),
                         static_cast<int>((10 * 8 - origin.y()) / schematic->zoom));
      ClickAt(*schematic, schematic->PaneRect(pane).topLeft() + local);
      EXPECT_NE(the_switch->style & kStyleDigitalSwitchOn, 0);
      EXPECT_EQ(beneath->style & kStyleDigitalSwitchOn, 0);
      EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "switch_flipped_during_run"));
      plot->animateWaitMode = 0;
      PressKey(*plot, Qt::Key_Space);
      return;
    }
    if (plot->AnimationWaiting()) PressKey(*plot, Qt::Key_Space);
    QTimer::singleShot(20, plot, poll);
  };
  QTimer::singleShot(50, plot, poll);
  ASSERT_TRUE(PressRun(*plot)) << (messages_.empty() ? std::to_string(plot->lastResult) : messages_.front());
  EXPECT_EQ(waits, 3);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  const int g = 0;
  ASSERT_EQ(plot->analysis.Graphs().size(), 1u);
  WaveformStore& store = plot->analysis.Store();
  const StoreGraph& stored = store.Graphs()[static_cast<size_t>(g)];
  ASSERT_GE(stored.newestIndex, 1);
  // Digital graphs store the state; its level is 0 low, 3 high.
  EXPECT_EQ(static_cast<int>(store.GetValue(stored.rows[kStoreRowY], 0)) & 7, 0);
  EXPECT_EQ(static_cast<int>(store.GetValue(stored.rows[kStoreRowY], stored.newestIndex)) & 7, 3);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "switch_run_done"));
}

}  // namespace

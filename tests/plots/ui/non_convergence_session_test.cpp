// A user's transient that cannot settle, on the real main window: a diode clamp whose operating
// point gets one Newton iteration is opened as a text circuit through File Open, its transient is
// chosen from the Analysis menu and run with the Limits dialog's Run button, and the numeric
// output that F5 shows ends with the devices and nodes that failed to converge, after the line
// with the failure's time. The same clamp with the default iteration limit shows no such report.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/message_buttons.h"
#include "editors/ui/text_circuit_window.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/dialog_base.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"
#include "tests/ui_support/limits_run.h"
#include "tests/ui_support/menu_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace non_convergence_session {

namespace fs = std::filesystem;

// The clamp as the user types it; `limit` is the .OPTIONS line (empty: the default limits).
std::string Clamp(const std::string& limit) {
  return "Clamp that cannot settle\r\n"
         "V1 IN 0 DC 5\r\n"
         "R1 IN A 10\r\n"
         "D1 A 0 DMOD\r\n"
         "C1 A 0 1P\r\n"
         ".MODEL DMOD D(IS=1E-14)\r\n" +
         limit +
         ".TRAN 0.1U 2U\r\n"
         ".PLOT TRAN V(A)\r\n"
         ".END\r\n";
}

class NonConvergenceSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_nonconv_"); }

  // Self-closing notes are read and closed at once.
  void ReadNotes() {
    SetModalDialogTestHook([this](QDialog& dialog) {
      if (auto* note = dynamic_cast<CTimerDialog*>(&dialog)) {
        for (QLabel* label : note->findChildren<QLabel*>()) messages_.push_back(label->text().toStdString());
      }
      dialog.accept();
    });
  }

  // The circuit written to the program's data folder and opened through File Open.
  CMDIFrame* OpenCircuit(const std::string& name, const std::string& text) {
    const fs::path path = home_ / "data" / name;
    std::ofstream(path, std::ios::binary) << text;
    CMDIFrame* frame = OpenThroughFileOpen(path);
    ReadNotes();
    return frame;
  }

  // Analysis > Transient of the circuit's window, then Run in its Limits dialog; returns the
  // plot once the run has ended (null when no plot or no Run button came up, or no run ended).
  CG2DDraw* RunTransient(CMDIFrame& circuit) {
    TheMainFrame->MdiClient().setActiveSubWindow(&circuit);
    QApplication::processEvents();
    ChooseMainMenuItem(kCommandAnalysisTransient);
    CG2DDraw* plot = ActivePlotView();
    if (plot == nullptr || plot->limitsDialog == nullptr) return nullptr;
    plot->frame->resize(900, 600);
    return ClickLimitsRun(*plot) ? plot : nullptr;
  }

  // F5 on the plot: the text of the numeric output window it brings up (empty when none came).
  static std::string ShowNumericOutput(CG2DDraw& plot) {
    PressKey(plot, Qt::Key_F5);
    QApplication::processEvents();
    auto* text = dynamic_cast<CTxtFrame*>(TheMainFrame->ActiveChildFrame());
    if (text == nullptr || text->TextView().textArea == nullptr) return {};
    return text->TextView().textArea->GetText();
  }
};

// Whether the text names the clamp's diode or its anode node as a device or node that failed.
bool NamesTheClamp(const std::string& text) {
  return text.find("Diode D1 failed") != std::string::npos || text.find("Failed On node A ") != std::string::npos;
}

TEST_F(NonConvergenceSessionTest, TheNumericOutputOfARunThatCannotSettleEndsWithTheDevicesThatFailed) {
  CMDIFrame* circuit = OpenCircuit("CLAMP.CKT", Clamp(".OPTIONS ITL1=1\r\n"));
  ASSERT_NE(circuit, nullptr) << AllMessages();
  CG2DDraw* plot = RunTransient(*circuit);
  ASSERT_NE(plot, nullptr) << AllMessages();
  // The user is told the run failed (a run that never ended would still hold kRunNotEnded).
  EXPECT_NE(plot->lastResult, 0);
  EXPECT_NE(plot->lastResult, kRunNotEnded);
  EXPECT_FALSE(messages_.empty());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "non_convergence_run_failed"));

  ASSERT_TRUE(TheMainFrame->CommandStateOf(kCommandNumericOutput).enabled) << AllMessages();
  const std::string output = ShowNumericOutput(*plot);
  ASSERT_FALSE(output.empty());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "non_convergence_numeric_output"));
  // The report follows the file's header: the time line, then the devices and nodes.
  const size_t head = output.find("At Time= ");
  ASSERT_NE(head, std::string::npos) << output;
  EXPECT_LT(output.find("Transient Analysis"), head);
  const size_t end = output.find('\n', head);
  ASSERT_NE(end, std::string::npos) << output;
  EXPECT_NE(output.substr(head, end - head).find("the following devices failed to converge."), std::string::npos)
      << output.substr(head);
  EXPECT_TRUE(NamesTheClamp(output.substr(end + 1))) << output.substr(head);
}

TEST_F(NonConvergenceSessionTest, ARunThatSettlesShowsNoReport) {
  CMDIFrame* circuit = OpenCircuit("SETTLES.CKT", Clamp(""));
  ASSERT_NE(circuit, nullptr) << AllMessages();
  CG2DDraw* plot = RunTransient(*circuit);
  ASSERT_NE(plot, nullptr) << AllMessages();
  ASSERT_EQ(plot->lastResult, 0) << AllMessages();
  const std::string output = ShowNumericOutput(*plot);
  ASSERT_NE(output.find("Transient Analysis"), std::string::npos) << output;
  EXPECT_EQ(output.find("At Time= "), std::string::npos) << output;
  EXPECT_EQ(output.find("failed to converge"), std::string::npos) << output;
  EXPECT_FALSE(NamesTheClamp(output)) << output;
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "non_convergence_none_when_settled"));
}

}  // namespace non_convergence_session

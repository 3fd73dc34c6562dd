// A user opens an example schematic and writes it as a SPICE netlist from the menu: the Translate
// to SPICE dialog is answered, the file it names is written and shown in a text window, and the
// netlist runs in ngspice to the operating point the program itself computes for the schematic.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/sensitivity_settings.h"
#include "core/case_compare.h"
#include "core/message_buttons.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/ui/text_circuit_window.h"
#include "engine/analysis_runs.h"
#include "framework/ui/message_box.h"
#include "netlist/spice_export_settings.h"
#include "netlist/ui/tospice_dialog.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"
#include "tests/support/ngspice_reference.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/limits_run.h"
#include "tests/ui_support/menu_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace spice_netlist_session {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a test that depends on the file first
// checks that it exists or expects certain lines in it. Every carriage return is dropped, which
// lets lines be compared without regard to how the file ends them.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  std::erase(s, '\r');
  return s;
}

// The netlist's element and model lines for an ngspice deck of our own: the title and the
// control statements left out.
std::string DeckBody(const std::string& netlist) {
  std::istringstream in(netlist);
  std::string body;
  bool first = true;
  bool skipContinuation = false;
  for (std::string line; std::getline(in, line);) {
    // The first line of a SPICE deck is its title whatever it holds, so it goes without being
    // looked at.
    if (first) {
      first = false;
      continue;
    }
    // A line starting with "+" continues the statement before it and shares its fate. This test
    // comes before the flag is cleared, so a dropped .PRINT followed by two "+" lines loses all
    // three, and the next element line is kept again.
    if (line.starts_with("+") && skipContinuation) continue;
    skipContinuation = false;
    for (const char* dropped : {".PRINT", ".PLOT", ".TRAN", ".AC", ".DC", ".OP", ".END", ".PROBE", ".TEMP", ".OPTIONS", ".LIB",
                                ".TF", ".SENS"}) {
      if (StartsWithNoCase(line, dropped)) skipContinuation = true;
    }
    // Continuation lines of a kept statement also arrive here. getline removed the line end, so it
    // is put back.
    if (!skipContinuation) body += line + "\n";
  }
  return body;
}

// Compares whole lines, so ".END" is not found in a longer statement that merely begins with it.
// Lines are split at the newline alone, so the text must already be free of carriage returns, as
// ReadText leaves it.
bool HasLine(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (l == line) return true;
  }
  return false;
}

// Each test starts the program, opens an example, and has WriteNetlist drive the menu command and
// its modal dialog. What the program wrote or reported is then read from the disk, from its
// windows or from the recorded messages.
class SpiceNetlistSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_tospice_"); }

  // Null means either that the file did not open or that the window it opened in does not show a
  // schematic.
  CCirDraw* OpenExample(const std::string& name) {
    CMDIFrame* frame = OpenThroughFileOpen(Example(name));
    if (frame == nullptr) return nullptr;
    QApplication::processEvents();
    return dynamic_cast<CCirDraw*>(frame->view);
  }

  // Schematic to SPICE Netlist chosen from the menu with the schematic active; the dialog is
  // answered with SPICE3, the analyses ticked as given, the file typed, OK.
  void WriteNetlist(CCirDraw& view, const std::string& path, const std::vector<int>& analysisBoxes) {
    TheMainFrame->MdiClient().setActiveSubWindow(view.frame);
    QApplication::processEvents();
    // Cleared on each call, so a dialog seen by an earlier call cannot satisfy the check at the
    // end of this one.
    dialogSeen_ = false;
    SetModalDialogTestHook([&](QDialog& dialog) {
      // Any other modal dialog is accepted at once, since no user is there to close it, and it
      // does not count as seen.
      if (dialog.windowTitle() != "Translate to SPICE") {
        dialog.accept();
        return;
      }
      dialogSeen_ = true;
      ClickControl(dialog, kTospice3Id);
      for (int id : {kTospiceTransientId, kTospiceAcId, kTospiceDcId, kTospiceTfId, kTospiceSensId}) {
        auto* box = qobject_cast<QAbstractButton*>(FindControl(dialog, id));
        const bool wanted = std::find(analysisBoxes.begin(), analysisBoxes.end(), id) != analysisBoxes.end();
        // A click toggles a box, so it is given only where the present state differs from the
        // wanted one. If Transient is already ticked and wanted, clicking it would turn it off.
        if (box != nullptr && box->isChecked() != wanted) ClickControl(dialog, id);
      }
      TypeIntoControl(dialog, kTospiceFileId, path.c_str());
      EXPECT_TRUE(SaveScreenshot(dialog, "tospice_session_dialog"));
      ClickControl(dialog, kIdOk);
    });
    ChooseMainMenuItem(kCommandTranslateToSpice);
    // The hook refers to this call's parameters by reference, so it has to be removed before they
    // go out of scope.
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(dialogSeen_);
  }

  // The text window that shows the file, or null.
  static CTxtFrame* TextWindowOf(const fs::path& path) {
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      // Windows of other kinds fail the cast and are passed over; a text window is recognised by
      // its title, the full path compared without case.
      auto* frame = dynamic_cast<CTxtFrame*>(child);
      if (frame != nullptr && EqualsNoCase(frame->GetTitle(), path.string())) return frame;
    }
    return nullptr;
  }

  bool dialogSeen_ = false;
};

TEST_F(SpiceNetlistSessionTest, TheNetlistWrittenFromTheMenuRunsInNgspiceToTheProgramsOperatingPoint) {
  CCirDraw* view = OpenExample("diode_bridge.cir");
  ASSERT_NE(view, nullptr) << AllMessages();
  const fs::path netlistPath = home_ / "data" / "bridge_netlist.ckt";
  WriteNetlist(*view, netlistPath.string(), {kTospiceTransientId});
  ASSERT_TRUE(fs::exists(netlistPath)) << AllMessages();
  const std::string netlist = ReadText(netlistPath);
  // Only the end of the title line is checked, since the text before the analysis name comes from
  // the circuit.
  EXPECT_TRUE(netlist.substr(0, netlist.find('\n')).ends_with(" Transient Analysis")) << netlist;
  EXPECT_NE(netlist.find("\n.TRAN"), std::string::npos) << netlist;
  EXPECT_TRUE(HasLine(netlist, ".END")) << netlist;

  // The written file is shown in a text window.
  CTxtFrame* shown = TextWindowOf(netlistPath);
  ASSERT_NE(shown, nullptr);
  std::string shownText = shown->TextView().circuit.textArea;
  // ReadText took the carriage returns out of the file's text, so they are taken out here too
  // before the two are compared.
  std::erase(shownText, '\r');
  EXPECT_EQ(shownText, netlist);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "tospice_session_netlist_shown"));

  // The program's own operating point of the schematic: the first point of its transient run.
  TheMainFrame->MdiClient().setActiveSubWindow(view->frame);
  ChooseMainMenuItem(kCommandAnalysisTransient);
  QApplication::processEvents();
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << AllMessages();
  std::vector<WaveformRow>& rows = plot->analysis.Setups().kinds[kKindTransient].rows;
  ASSERT_GE(rows.size(), 1u);
  // The row is changed in the setups and not typed, so the dialog's rows are synchronised with
  // them before Run is clicked.
  rows[0].yExpression = "v(OUT)";
  rows[0].plotGroup = '1';
  plot->limitsDialog->LimitDlgSyncRows();
  ASSERT_TRUE(ClickLimitsRun(*plot)) << AllMessages();
  ASSERT_EQ(plot->lastResult, 0) << AllMessages();
  // The graph is looked up by its Y text instead of assuming that it has the row's number; -1
  // means that none matched.
  int graph = -1;
  const std::vector<PlotGraph>& graphs = plot->analysis.Graphs();
  for (size_t g = 0; g < graphs.size(); ++g) {
    if (EqualsNoCase(graphs[g].yText, "v(OUT)")) graph = static_cast<int>(g);
  }
  ASSERT_GE(graph, 0);
  WaveformStore& store = plot->analysis.Store();
  const StoreGraph& stored = store.Graphs()[static_cast<size_t>(graph)];
  ASSERT_GE(stored.newestIndex, 0);
  const double programOut = store.GetValue(stored.rows[kStoreRowY], 0);

  // Everything that needs no reference has been checked by now. Without ngspice the test is
  // reported as skipped, or as failed where the reference is required, and never as passed.
  if (!NgspiceAvailable()) {
    if (NgspiceRequired()) FAIL() << "ngspice is needed as a reference";
    GTEST_SKIP() << "ngspice is not installed";
  }
  const auto ngspice = NgspiceOperatingPoint(DeckBody(netlist), {"v(out)"}, 27.0);
  ASSERT_TRUE(ngspice.has_value()) << netlist;
  // The tolerance is relative above 1 V and absolute below it: 10 V may differ by 10 mV, 0.2 V by
  // 1 mV.
  EXPECT_NEAR(ngspice->at("v(out)"), programOut, 1e-3 * std::max(1.0, std::fabs(programOut))) << netlist;
  // Two results of zero would agree as well, so the output must also be positive.
  EXPECT_GT(programOut, 0.0);
}

TEST_F(SpiceNetlistSessionTest, TheSchematicsTransferFunctionAndSensitivityChoicesAreWritten) {
  CCirDraw* view = OpenExample("diode_bridge.cir");
  ASSERT_NE(view, nullptr) << AllMessages();
  // The choices the circuit keeps from its Transfer Function and Sensitivity dialogs.
  CircuitDocument& document = view->Document();
  document.analysisFile.transferFunction.outputs[0] = "V(OUT)";
  document.analysisFile.transferFunction.inputSource = "V1";
  SensitivitySettings sensitivity;
  sensitivity.outputs[0] = "V(OUT)";
  // Slots 1 and 2 are left unset between the two outputs; the expected .SENS line shows that they
  // leave no gap.
  sensitivity.outputs[3] = "I(RL)";
  // The document keeps these settings in a form of its own, so they are converted instead of
  // assigned.
  WriteSensitivitySettings(sensitivity, document.analysisFile.sensitivity);

  const fs::path netlistPath = home_ / "data" / "bridge_small_signal.ckt";
  WriteNetlist(*view, netlistPath.string(), {kTospiceTfId, kTospiceSensId});
  const std::string netlist = ReadText(netlistPath);
  EXPECT_TRUE(HasLine(netlist, ".TF V(OUT) V1")) << netlist;
  EXPECT_TRUE(HasLine(netlist, ".SENS V(OUT) I(RL)")) << netlist;
  EXPECT_EQ(netlist.find(".TRAN"), std::string::npos) << netlist;
  // With two analyses ticked the title names neither of them.
  EXPECT_NE(netlist.find("Multiple Analysis"), std::string::npos) << netlist;
}

TEST_F(SpiceNetlistSessionTest, TheCircuitsOwnFileIsNeverReplacedByItsNetlist) {
  CCirDraw* view = OpenExample("diode_bridge.cir");
  ASSERT_NE(view, nullptr) << AllMessages();
  const fs::path own = home_ / "data" / "diode_bridge.cir";
  const std::string before = ReadText(own);
  WriteNetlist(*view, own.string(), {kTospiceTransientId});
  EXPECT_EQ(ReadText(own), before);
  ASSERT_FALSE(messages_.empty());
  // The message must name the file that was refused; upper-casing makes the check independent of
  // how the path is spelt.
  EXPECT_NE(UpperCased(messages_.back()).find("DIODE_BRIDGE.CIR"), std::string::npos) << AllMessages();
}

TEST_F(SpiceNetlistSessionTest, TheCommandIsEnabledForAnActiveSchematic) {
  QAction* item = TheMainFrame->FindMenuItem(kCommandTranslateToSpice);
  ASSERT_NE(item, nullptr);
  CCirDraw* view = OpenExample("diode_bridge.cir");
  ASSERT_NE(view, nullptr) << AllMessages();
  auto* menu = qobject_cast<QMenu*>(item->parent());
  ASSERT_NE(menu, nullptr);
  // Sends the signal that opening the menu would send, so the item's state is brought up to date
  // without a popup on the screen.
  emit menu->aboutToShow();
  EXPECT_TRUE(item->isEnabled());
  EXPECT_TRUE(item->text().startsWith("Schematic to SPICE &Netlist..."));
}

}  // namespace spice_netlist_session

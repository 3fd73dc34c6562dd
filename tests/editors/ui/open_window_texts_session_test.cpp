// A scripted session on the real main window with a text circuit whose resistor stands in an
// include file: the include file is opened in a text window and edited without being saved, and
// the circuit's transient run takes the edited resistor (what is simulated is what the user
// sees). Saving the edited include under the name of a schematic that is open is refused with
// "That file name is already in use.", and the schematic's file stays as it was. A model library
// open in a text window with a model typed and not saved is saved, when the user agrees, before
// the run indexes it, and the run finds the new model.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/message_buttons.h"
#include "editors/ui/text_circuit_window.h"
#include "editors/ui/txt_edit.h"
#include "framework/ui/file_document.h"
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

namespace {

namespace fs = std::filesystem;

std::string ReadWindowTextsFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class OpenWindowTextsSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_owtexts_", QSize(1100, 780)); }

  // Analysis > Transient of the active circuit window, then Run in its Limits dialog; returns
  // the plot once the run has ended (null when no plot or dialog opened).
  CG2DDraw* RunTransientOfTheActiveWindow() {
    ChooseMainMenuItem(kCommandAnalysisTransient);
    CG2DDraw* plot = ActivePlotView();
    if (plot == nullptr || plot->limitsDialog == nullptr) return nullptr;
    ClickLimitsRun(*plot);
    return plot;
  }
};

TEST_F(OpenWindowTextsSessionTest, AnEditedUnsavedIncludeIsSimulatedAndItsNameCannotTakeAnOpenSchematics) {
  const fs::path data = home_ / "data";
  const fs::path include = data / "PARTS.INC";
  const fs::path circuit = data / "MAIN.CKT";
  std::ofstream(include, std::ios::binary) << "* the filter's resistor\r\nR1 IN OUT 1K\r\n";
  std::ofstream(circuit, std::ios::binary) << "RC low-pass filter with its resistor in an include file\r\n"
                                              "V1 IN 0 PULSE(1 2 0.1M 1N 1N 10M 20M)\r\n"
                                              ".INCLUDE PARTS.INC\r\n"
                                              "C1 OUT 0 1U\r\n"
                                              ".TRAN 20U 5M 0 20U\r\n"
                                              ".PLOT TRAN V(OUT)\r\n"
                                              ".END\r\n";
  Example("rc_filter.cir", "RC_FILTER.CIR");
  const std::string schematic_file = ReadWindowTextsFile(data / "RC_FILTER.CIR");

  // The include file opened and its 1K made 2K by the keys; it is not saved.
  CMDIFrame* include_frame = OpenThroughFileOpen(include);
  ASSERT_NE(include_frame, nullptr);
  auto* include_view = dynamic_cast<CTxtDraw*>(include_frame->view);
  ASSERT_NE(include_view, nullptr);
  CTxtEdit& edit = include_view->Edit();
  edit.setFocus();
  PressKey(edit, Qt::Key_End, Qt::ControlModifier);
  PressKey(edit, Qt::Key_Up);
  PressKey(edit, Qt::Key_End);
  PressKey(edit, Qt::Key_Backspace);
  PressKey(edit, Qt::Key_Backspace);
  KeyClicks(edit, "2K");
  ASSERT_EQ(edit.GetText(), "* the filter's resistor\r\nR1 IN OUT 2K\r\n");
  ASSERT_TRUE(include_view->IsModified());
  EXPECT_EQ(ReadWindowTextsFile(include), "* the filter's resistor\r\nR1 IN OUT 1K\r\n");

  // The circuit's transient: with R 2K and C 1U, at 5 ms the output has risen to
  // 2 - exp(-4.9 / 2) of the step that came at 0.1 ms.
  CMDIFrame* circuit_frame = OpenThroughFileOpen(circuit);
  ASSERT_NE(circuit_frame, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(circuit_frame);
  CG2DDraw* plot = RunTransientOfTheActiveWindow();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  const std::vector<PlotGraph>& graphs = plot->analysis.Graphs();
  ASSERT_FALSE(graphs.empty());
  WaveformStore& store = plot->analysis.Store();
  const StoreGraph& stored = store.Graphs()[0];
  ASSERT_GT(stored.newestIndex, 10);
  EXPECT_NEAR(store.GetValue(stored.rows[kStoreRowX], stored.newestIndex), 5e-3, 1e-9);
  EXPECT_NEAR(store.GetValue(stored.rows[kStoreRowY], stored.newestIndex), 2.0 - std::exp(-4.9 / 2), 2e-3);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "open_window_text_simulated"));
  plot->frame->close();
  QApplication::processEvents();

  // The schematic opened; the edited include saved under its name: refused, nothing written.
  ASSERT_NE(OpenThroughFileOpen(data / "RC_FILTER.CIR"), nullptr);
  messages_.clear();
  // The schematic's window takes the focus through queued events: let them pass before the
  // include's window is made the active one, or Save As may reach the schematic.
  QApplication::processEvents();
  TheMainFrame->MdiClient().setActiveSubWindow(include_frame);
  QApplication::processEvents();
  ASSERT_EQ(TheMainFrame->MdiClient().activeSubWindow(), include_frame);
  AnswerFileDialogsWith(data / "RC_FILTER.CIR");
  ChooseMainMenuItem(kCommandSaveAs);
  SetModalDialogTestHook(nullptr);
  QApplication::processEvents();
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_[0].rfind("That file name is already in use.\n" + (data / "RC_FILTER.CIR").string() + ".", 0), 0u)
      << messages_[0];
  EXPECT_EQ(ReadWindowTextsFile(data / "RC_FILTER.CIR"), schematic_file);
  EXPECT_EQ(fs::path(include_frame->GetTitle()), include);
  EXPECT_TRUE(include_view->IsModified());
  include_view->SetModified(false);
}

TEST_F(OpenWindowTextsSessionTest, AnEditedUnsavedModelLibraryIsSavedBeforeTheRunIndexesIt) {
  const fs::path data = home_ / "data";
  const fs::path library = data / "MINE.LIB";
  const fs::path circuit = data / "DIODE.CKT";
  std::ofstream(library, std::ios::binary) << ".MODEL OLD D (IS=1F)\r\n";
  std::ofstream(circuit, std::ios::binary) << "A diode whose model the user is writing\r\n"
                                              "V1 A 0 1\r\n"
                                              "R1 A K 1K\r\n"
                                              "D1 K 0 TYPED\r\n"
                                              ".LIB MINE.LIB\r\n"
                                              ".TRAN 10U 1M\r\n"
                                              ".PLOT TRAN V(K)\r\n"
                                              ".END\r\n";

  // The library opened and a model typed at its end; it is not saved.
  CMDIFrame* library_frame = OpenThroughFileOpen(library);
  ASSERT_NE(library_frame, nullptr);
  auto* library_view = dynamic_cast<CTxtDraw*>(library_frame->view);
  ASSERT_NE(library_view, nullptr);
  CTxtEdit& edit = library_view->Edit();
  edit.setFocus();
  PressKey(edit, Qt::Key_End, Qt::ControlModifier);
  KeyClicks(edit, ".MODEL TYPED D (IS=2F)");
  PressKey(edit, Qt::Key_Return);
  ASSERT_TRUE(library_view->IsModified());
  EXPECT_EQ(ReadWindowTextsFile(library), ".MODEL OLD D (IS=1F)\r\n");

  // The circuit's transient: the library must be saved before it is indexed; the hook answers OK.
  CMDIFrame* circuit_frame = OpenThroughFileOpen(circuit);
  ASSERT_NE(circuit_frame, nullptr);
  QApplication::processEvents();
  TheMainFrame->MdiClient().setActiveSubWindow(circuit_frame);
  QApplication::processEvents();
  messages_.clear();
  CG2DDraw* plot = RunTransientOfTheActiveWindow();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  const auto asked = std::find_if(messages_.begin(), messages_.end(), [](const std::string& text) {
    return text.find("has been edited and must be saved before generating an Index file.") != std::string::npos;
  });
  ASSERT_NE(asked, messages_.end()) << (messages_.empty() ? "no message" : messages_.front());
  EXPECT_NE(asked->find(library.string()), std::string::npos) << *asked;
  EXPECT_EQ(plot->lastResult, 0) << (messages_.empty() ? "" : messages_.back());
  EXPECT_EQ(ReadWindowTextsFile(library), ".MODEL OLD D (IS=1F)\r\n.MODEL TYPED D (IS=2F)\r\n");
  EXPECT_FALSE(library_view->IsModified());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "open_window_library_saved_before_indexing"));
  plot->frame->close();
  QApplication::processEvents();
}

}  // namespace

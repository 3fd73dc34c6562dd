// The end of a transient run in the analysis window: when the run wrote digital warnings (the
// setup and hold checks of a flip-flop) into its numeric output, a self-closing note tells the
// user how many there were and where to read them; a run without any shows no note.
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "editors/ui/text_circuit_window.h"
#include "framework/file_kinds.h"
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

namespace digital_warnings_session {

namespace fs = std::filesystem;

class DigitalWarningsSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_digital_warnings_"); }

  // The example's text with its stimulus changes replaced.
  std::string SetupHoldCircuit(const std::string& changes) {
    std::ifstream in(fs::path(QNTR_SOURCE_DIR) / "examples" / "digital_setup_hold.ckt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string example = "+ 0NS 0 15.5NS 1 28.5NS 0 51.5NS 1 75.5NS 0";
    const size_t at = text.find(example);
    if (at != std::string::npos) text.replace(at, example.size(), changes);
    return text;
  }

  // Opens the circuit, sets up its transient analysis from the Analysis menu and presses the
  // Limits dialog's Run; the texts of the self-closing notes shown until the run ended.
  std::vector<std::string> RunTransient(const std::string& name, const std::string& text) {
    const fs::path path = home_ / "data" / name;
    std::ofstream(path, std::ios::binary) << text;
    SetProgramCurrentDirectory(path.parent_path().string());
    CMDIFrame* frame = OpenThroughFileOpen(path);
    if (frame == nullptr) {
      ADD_FAILURE() << "not opened: " << name;
      return {};
    }
    TheMainFrame->MdiClient().setActiveSubWindow(frame);
    ChooseMainMenuItem(kCommandAnalysisTransient);
    QApplication::processEvents();
    CG2DDraw* plot = ActivePlotView();
    if (plot == nullptr || plot->limitsDialog == nullptr) {
      ADD_FAILURE() << "no analysis window";
      return {};
    }
    std::vector<std::string> notes;
    SetModalDialogTestHook([&notes](QDialog& dialog) {
      if (auto* note = dynamic_cast<CTimerDialog*>(&dialog)) {
        if (auto* label = qobject_cast<QLabel*>(FindControl(*note, CTimerDialog::kTextId))) {
          notes.push_back(label->text().toStdString());
        }
        EXPECT_TRUE(SaveScreenshot(*note, "digital_warnings_note"));
      }
      dialog.accept();
    });
    EXPECT_TRUE(ClickLimitsRun(*plot)) << "no run ended";
    SetModalDialogTestHook(nullptr);
    EXPECT_EQ(plot->lastResult, 0);
    // F3 closes the analysis for the next circuit.
    PressKey(*plot, Qt::Key_F3);
    QApplication::processEvents();
    return notes;
  }
};

// The example breaks a setup and a hold limit: two warnings. Moving D's first fall away from the
// edge at 30.5 ns leaves the hold violation alone; moving its rise after 50.5 ns too leaves none.
TEST_F(DigitalWarningsSessionTest, TheEndOfARunCountsItsDigitalWarningsInANote) {
  struct Case {
    const char* changes;
    std::vector<std::string> notes;
  } cases[] = {
      {"+ 0NS 0 15.5NS 1 28.5NS 0 51.5NS 1 75.5NS 0", {"2 digital warning messages.\nSee Numeric Output window."}},
      {"+ 0NS 0 15.5NS 1 25.5NS 0 51.5NS 1 75.5NS 0", {"1 digital warning message.\nSee Numeric Output window."}},
      {"+ 0NS 0 15.5NS 1 25.5NS 0 55.5NS 1 75.5NS 0", {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes);
    const std::string name = "setup_hold_" + std::to_string(++n) + ".ckt";
    EXPECT_EQ(RunTransient(name, SetupHoldCircuit(c.changes)), c.notes);
  }
  for (const std::string& box : messages_) ADD_FAILURE() << "message: " << box;
}

}  // namespace digital_warnings_session

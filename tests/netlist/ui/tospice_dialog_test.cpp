// The Translate to SPICE dialog worked as a user works it: the choices shown from the settings,
// a dialect, analyses and options picked with the mouse, a file name typed, OK; then the netlist
// written with those choices.
#include "netlist/ui/tospice_dialog.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "circuit/circuit.h"
#include "core/circuit_kinds.h"
#include "core/program_state.h"
#include "netlist/spice_export_settings.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/spice_export_analyses.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

bool Checked(QWidget& dialog, int id) {
  auto* button = qobject_cast<QAbstractButton*>(FindControl(dialog, id));
  return button != nullptr && button->isChecked();
}

class TospiceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    ResetProgramState();
  }
  QApplication& application_ = TestApplication();
};

TEST_F(TospiceDialogTest, ChoicesMadeInTheDialogShapeTheWrittenNetlist) {
  const fs::path folder = fs::temp_directory_path() / ("quanterel_tospice_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string target = (folder / "DIVIDER.CKT").string();
  SetModalDialogTestHook([&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Translate to SPICE");
    // As the settings start: PSpice, Transient, Report, .Options, Expand SUBCKT; the window's
    // title with the extension CKT.
    EXPECT_TRUE(Checked(dialog, kTospicePSpiceId));
    EXPECT_TRUE(Checked(dialog, kTospiceTransientId));
    EXPECT_FALSE(Checked(dialog, kTospiceAcId));
    EXPECT_TRUE(Checked(dialog, kTospiceReportId));
    EXPECT_TRUE(Checked(dialog, kTospiceOptionsId));
    EXPECT_TRUE(Checked(dialog, kTospiceExpandId));
    EXPECT_EQ(qobject_cast<QLineEdit*>(FindControl(dialog, kTospiceFileId))->text().toStdString(), "divider.CKT");
    ClickControl(dialog, kTospice3Id);
    ClickControl(dialog, kTospiceTransientId);  // off
    ClickControl(dialog, kTospiceDcId);         // on
    ClickControl(dialog, kTospiceReportId);     // off
    TypeIntoControl(dialog, kTospiceFileId, target.c_str());
    EXPECT_TRUE(SaveScreenshot(dialog, "tospice_dialog"));
    ClickControl(dialog, kIdOk);
  });
  CTospiceDlg dialog(nullptr, "divider.cir", "divider.cir");
  ASSERT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_EQ(dialog.fileName, target);
  EXPECT_EQ(SpiceExportSettings.SpiceDialect, kSpiceDialect3);
  EXPECT_EQ(SpiceExportSettings.analyses, kSpiceAnalysisDc);
  EXPECT_FALSE(SpiceExportSettings.report);
  EXPECT_TRUE(SpiceExportSettings.writeOptions);

  // The netlist written with the choices: the DC title and sweep, SPICE3's METHOD, no parts count.
  Circuit circuit;
  circuit.kind = kCircuitText;
  circuit.textArea = "divider\nV1 IN 0 DC 10\nR1 IN OUT 1K\nR2 OUT 0 3K\n.DC V1 0 10 1\n.PRINT DC V(OUT)\n.END\n";
  ASSERT_EQ(ExportTextCircuitToSpice(circuit, SpiceExportSettings.analyses, dialog.fileName, dialog.title), 0);
  std::ifstream in(dialog.fileName);
  std::stringstream text;
  text << in.rdbuf();
  const std::string netlist = text.str();
  EXPECT_EQ(netlist.rfind("DIVIDER.CIR DC Analysis\r\n", 0), 0u) << netlist;
  EXPECT_NE(netlist.find(".dc V1 0 10 1"), std::string::npos) << netlist;
  EXPECT_NE(netlist.find("METHOD=TRAP"), std::string::npos) << netlist;
  EXPECT_EQ(netlist.find("Parts Count"), std::string::npos) << netlist;
  EXPECT_EQ(netlist.find(".TRAN"), std::string::npos) << netlist;
  fs::remove_all(folder);
}

TEST_F(TospiceDialogTest, CancelKeepsTheSettings) {
  SetModalDialogTestHook([&](QDialog& dialog) {
    ClickControl(dialog, kTospice2GId);
    ClickControl(dialog, kIdCancel);
  });
  CTospiceDlg dialog(nullptr, "a.cir", "a.cir");
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
  EXPECT_EQ(SpiceExportSettings.SpiceDialect, kSpiceDialectPSpice);
}

}  // namespace

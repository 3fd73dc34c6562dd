// Scripted sessions of File > Load MC File on the real program: a Monte Carlo numeric output
// file with two failure reports for a circuit that is open opens two copies of the circuit,
// FILTER1.CIR and FILTER2.CIR, each with the failing values of its case under a new model name
// that the resistor uses, Monte Carlo off; a file without failures says so. And the whole road:
// Report When typed into the Monte Carlo Options dialog, the analysis run, and the failing runs
// of its numeric output opened as copies, one per run whose resistor came out low.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <gtest/gtest.h>

#include "app/ui/load_monte_carlo_file.h"
#include "plots/ui/monte_carlo_options_dialog.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/schematic_item.h"
#include "core/number_parse.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/circuit_text_area.h"
#include "tests/specialplots/ui/analysis_session.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/screenshots.h"

namespace {

class LoadMcFileSessionTest : public AnalysisSessionTest {
 protected:
  static CCirDraw* SchematicTitled(const std::filesystem::path& path) {
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      auto* frame = dynamic_cast<CCirFrame*>(child);
      if (frame != nullptr && std::filesystem::path(frame->GetTitle()) == path) return dynamic_cast<CCirDraw*>(frame->view);
    }
    return nullptr;
  }
  static std::string ModelOf(CCirDraw& view, const char* part) {
    for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
      if (item->kind == kItemComponent && GetAttributeValue(item, kAttrPart) == part) return GetAttributeValue(item, kAttrModel);
    }
    return "(no part)";
  }
  void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  void LoadThroughFileMenu(const std::filesystem::path& file) {
    AnswerFileDialogsWith(file);
    RunMenuCommand(kCommandLoadMonteCarloFile);
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
  }
};

TEST_F(LoadMcFileSessionTest, EachFailingCaseOpensACopyWithTheFailingModel) {
  const std::filesystem::path data = home_ / "data";
  const std::filesystem::path circuit = Example("rc_monte_carlo.cir", "FILTER.CIR");
  CMDIFrame* original = OpenThroughFileOpen(circuit);
  ASSERT_NE(original, nullptr);
  auto* original_view = dynamic_cast<CCirDraw*>(original->view);
  ASSERT_NE(original_view, nullptr);
  const std::string original_text = original_view->circuit.textArea;
  Write(data / "FILTER.tno",
        "Monte Carlo Transient Analysis\r\nCase=1 Temperature=27\r\n 0 0\r\n"
        "Case=4 Temperature=27\r\nV(OUT)<0.99 occurred for the following parameters:\r\nmodel for:R1 \r\n"
        ".MODEL RM RES (R=0.91\r\n+ )\r\n"
        "Case=9 Temperature=27\r\nV(OUT)<0.99 occurred for the following parameters:\r\nmodel for:R1 \r\n"
        ".MODEL RM RES (R=0.93)\r\n");

  LoadThroughFileMenu(data / "FILTER.tno");
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
  CCirDraw* first = SchematicTitled(data / "FILTER1.CIR");
  CCirDraw* second = SchematicTitled(data / "FILTER2.CIR");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  for (const auto& [view, value] : {std::pair{first, "(R=0.91 )"}, std::pair{second, "(R=0.93)"}}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(ModelOf(*view, "R1"), "RM_1");
    const std::string text = view->textArea->GetText();
    EXPECT_NE(text.find(";MODEL RM RES (R=1 LOT=10%)"), std::string::npos) << text;
    EXPECT_NE(text.find(".MODEL RM_1 RES " + std::string(value)), std::string::npos) << text;
    EXPECT_NE(text.find(";****"), std::string::npos);
    EXPECT_EQ(view->Document().analyses.kinds[0].monteCarlo.options & kMonteCarloOn, 0u);
    EXPECT_TRUE(view->IsModified());
  }
  // The circuit itself is as it was, and its state file is gone.
  EXPECT_EQ(original_view->circuit.textArea, original_text);
  EXPECT_EQ(ModelOf(*original_view, "R1"), "RM");
  EXPECT_FALSE(std::filesystem::exists(data / "T$$$$$$T.CIR"));
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "load_mc_file_case"));

  // Loaded again, the names taken by the open copies are passed over.
  LoadThroughFileMenu(data / "FILTER.tno");
  EXPECT_NE(SchematicTitled(data / "FILTER3.CIR"), nullptr);
  EXPECT_NE(SchematicTitled(data / "FILTER4.CIR"), nullptr);

  // A numeric output file without failures.
  Write(data / "FILTER.ano", "AC Analysis\r\nCase=1 Temperature=27\r\n 0 0\r\n");
  LoadThroughFileMenu(data / "FILTER.ano");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(FirstMessage().find("There were no Monte Carlo failures in the numeric output file for this circuit."),
            std::string::npos)
      << FirstMessage();
}

// The RC of rc_monte_carlo.cir (1 ms with its nominal resistor) charges for 4.9 ms after its step
// to 1 - exp(-4.9); a run whose resistor came out below nominal ends above that. Report When asks for
// those runs, and Load MC File opens one copy for each, with the resistor's model at that run's
// value.
TEST_F(LoadMcFileSessionTest, ReportWhenOfTheOptionsDialogFindsTheRunsLoadMcFileOpens) {
  const std::filesystem::path data = home_ / "data";
  const std::filesystem::path circuit = Example("rc_monte_carlo.cir", "RCMC.CIR");
  CMDIFrame* frame = OpenThroughFileOpen(circuit);
  ASSERT_NE(frame, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(frame);
  RunMenuCommand(17600);  // Transient
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr);
  const std::string condition = "V(OUT) > 0.9925534";
  bool typed = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    TypeIntoControl(dialog, kIdMonteCarloReportWhen, condition.c_str());
    EXPECT_TRUE(SaveScreenshot(dialog, "load_mc_file_report_when"));
    typed = true;
    ClickControl(dialog, kIdOk);
  });
  RunMenuCommand(kCommandMonteCarloOptions);
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(typed);
  ASSERT_TRUE(PressRun(*plot)) << FirstMessage();
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  EXPECT_TRUE(messages_.empty()) << FirstMessage();

  // The runs that end above the nominal charge: their resistors, from the charge they reach.
  const WaveformStore& store = plot->analysis.Store();
  ASSERT_EQ(store.RunCount(), 20);
  std::vector<double> failing_r;
  for (int run = 0; run < store.RunCount(); ++run) {
    const double v = plot->analysis.StoredY(0, store.Graphs()[0].lastIndex[static_cast<size_t>(run)]);
    if (v > 0.9925534) failing_r.push_back(-4.9 / std::log(1.0 - v));
  }
  ASSERT_FALSE(failing_r.empty());
  ASSERT_LT(failing_r.size(), 20u);

  // The analysis window closes (Load MC File waits for the analysis to end), and the numeric
  // output is loaded.
  const std::string numeric_output = plot->numericOutputPath;
  plot->frame->close();
  QApplication::processEvents();
  LoadThroughFileMenu(numeric_output);
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
  for (size_t k = 0; k < failing_r.size(); ++k) {
    SCOPED_TRACE(k);
    CCirDraw* copy = SchematicTitled(data / ("RCMC" + std::to_string(k + 1) + ".CIR"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ModelOf(*copy, "R1"), "RM_1");
    const std::string text = copy->textArea->GetText();
    EXPECT_NE(text.find(condition + " occurred for the following parameters:"), std::string::npos) << text;
    const size_t statement = text.find(".MODEL RM_1 RES (R=");
    ASSERT_NE(statement, std::string::npos) << text;
    const size_t value = statement + 19;
    const double r = ParseNumber(text.substr(value, text.find_first_of(" )\r\n", value) - value));
    EXPECT_NEAR(r, failing_r[k], 1e-3 * failing_r[k]);
    EXPECT_LT(r, 1.001);
  }
  EXPECT_EQ(SchematicTitled(data / ("RCMC" + std::to_string(failing_r.size() + 1) + ".CIR")), nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "load_mc_file_from_report_when"));
}

}  // namespace

// A user prints a schematic with File Print (Ctrl+P): each page at the print scale over as many
// sheets as it needs, the title block on each sheet (or once per page with One Title), written
// to a PDF file whose pages, orientation and title texts are checked.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <fstream>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QProcess>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/message_buttons.h"
#include "editors/drawing/wire_rewiring.h"
#include "editors/schematic/ui/schematic_preview_dialog.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/print_settings.h"
#include "framework/ui/message_box.h"
#include "framework/ui/print_job.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/pdf_files.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/input_events.h"
#include "tests/ui_support/mouse_input.h"

namespace schematic_print_session {

namespace fs = std::filesystem;

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class SchematicPrintSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override {
    StartProgram("qntr_schprint_", QSize(1000, 760));
    SetPrintToFile((home_ / "schematic.pdf").string());
  }
  void TearDown() override {
    SetPrintToFile("");
    SetModalDialogTestHook(nullptr);
    ProgramPrintSettings().orientation = kOrientationPortrait;
    RecordedProgramSession::TearDown();
  }

  // File New (Ctrl+N), a schematic.
  CCirDraw* FileNew() {
    SetModalDialogTestHook([](QDialog& dialog) {
      if (auto* radio = qobject_cast<QRadioButton*>(FindControl(dialog, 11401))) radio->setChecked(true);
      dialog.accept();
    });
    PressKey(*TheMainFrame, Qt::Key_N, Qt::ControlModifier);
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
    auto* frame = dynamic_cast<CCirFrame*>(TheMainFrame->ChildFrames().back());
    return frame != nullptr ? dynamic_cast<CCirDraw*>(frame->view) : nullptr;
  }

  // Ctrl+P in the schematic, where the keys every document view shares are translated.
  fs::path PrintWithCtrlP(CCirDraw& view) {
    const fs::path pdf(PrintToFile());
    fs::remove(pdf);
    PressKey(view, Qt::Key_P, Qt::ControlModifier);
    QApplication::processEvents();
    return pdf;
  }

  // The File menu's item, picked as the user picks it.
  static void RunMenuCommand(int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }
};

TEST_F(SchematicPrintSessionTest, APageWiderThanASheetPrintsOnSheetsSideBySideEachWithItsTitleBlock) {
  struct Case {
    const char* what;
    double scale;  // 100 / percent; negative: automatic
    int32_t orientation;
    bool oneTitle;
    int sheets;
  };
  // A sheet at 100 % holds about 97 grid units across in portrait, 132 in landscape; the wires
  // reach 150 across and 60 down.
  const Case cases[] = {
      {"user 100 % portrait", 1.0, kOrientationPortrait, false, 2},
      {"user 100 % landscape", 1.0, kOrientationLandscape, false, 2},
      {"user 50 %", 2.0, kOrientationPortrait, false, 1},
      {"automatic", -1.0, kOrientationPortrait, false, 1},
      {"user 100 %, one title", 1.0, kOrientationPortrait, true, 2},
  };
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  AddWire(view->circuit, 10, 10, 150, 10);
  AddWire(view->circuit, 150, 10, 150, 60);
  view->Document().windowData.titleBlockFields = {"$name", "Sheet $sheet of $maxsheet", "$pagename", "",
                                                "Page $page of $maxpage"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->Document().windowData.printScale = c.scale;
    view->Document().windowData.titleBlockOneTitle = c.oneTitle ? 1 : 0;
    ProgramPrintSettings().orientation = c.orientation;
    const fs::path pdf = PrintWithCtrlP(*view);
    ASSERT_TRUE(fs::exists(pdf)) << (messages_.empty() ? "" : messages_.back());
    EXPECT_EQ(PdfPageCount(pdf), c.sheets);
    const auto [width, height] = PdfPageSize(pdf);
    EXPECT_EQ(width > height, c.orientation == kOrientationLandscape);
    const std::string text = CommandOutput("pdftotext '" + pdf.string() + "' -");
    EXPECT_EQ(CountOf(text, "Page 1 of 1"), c.oneTitle ? 1U : static_cast<size_t>(c.sheets)) << text;
    if (c.oneTitle) {
      EXPECT_EQ(CountOf(text, "Sheet n\\a of n\\a"), 1U) << text;
    } else {
      for (int sheet = 1; sheet <= c.sheets; ++sheet) {
        EXPECT_EQ(CountOf(text, "Sheet " + std::to_string(sheet) + " of " + std::to_string(c.sheets)), 1U) << text;
      }
    }
    EXPECT_NE(text.find(view->GetPageName(1)), std::string::npos) << text;
  }
  EXPECT_TRUE(TheMainFrame->isEnabled());
}

TEST_F(SchematicPrintSessionTest, PrintPreviewShowsThePageOverItsSheetsAndKeepsTheScaleChosenThere) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  AddWire(view->circuit, 10, 10, 150, 10);
  AddWire(view->circuit, 150, 10, 150, 60);
  view->Document().windowData.titleBlockFields = {"Preview $name", "", "", "", ""};
  view->Document().windowData.printScale = 1.0;  // 100 %: two sheets side by side
  view->SetModified(false);

  struct Step {
    const char* what;
    std::function<void(CCirPreviewDlg&)> act;
    int across;  // sheets the page shows on afterwards
    double scale;
  };
  const auto type_percent = [](CCirPreviewDlg& dialog, const char* percent) {
    auto* field = qobject_cast<QLineEdit*>(FindControl(dialog, kIdSchematicPreviewScale));
    field->setFocus();
    field->selectAll();
    TypeKeys(*field, percent);
    // Apply takes the focus from the field, which applies the scale.
    auto* apply = qobject_cast<QPushButton*>(FindControl(dialog, kIdApplyNow));
    ClickAt(*apply, apply->rect().center());
  };
  const auto click = [](CCirPreviewDlg& dialog, int id) {
    QWidget* control = FindControl(dialog, id);
    ClickAt(*control, QPoint(4, control->height() / 2));
  };
  const Step steps[] = {
      {"opened at 100 %", [](CCirPreviewDlg&) {}, 2, 1.0},
      {"user 50 %", [&](CCirPreviewDlg& d) { type_percent(d, "50"); }, 1, 2.0},
      {"out of range is refused quietly", [&](CCirPreviewDlg& d) { type_percent(d, "601"); }, 1, 2.0},
      {"user 100 % again", [&](CCirPreviewDlg& d) { type_percent(d, "100"); }, 2, 1.0},
      {"automatic", [&](CCirPreviewDlg& d) { click(d, kIdSchematicPreviewAuto); }, 1, -1.0},
  };
  std::vector<std::string> failures;
  bool opened = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* preview = dynamic_cast<CCirPreviewDlg*>(&dialog);
    if (preview == nullptr) {
      dialog.reject();
      return;
    }
    opened = true;
    // The modal dialog is the active window, as on a desktop.
    dialog.activateWindow();
    QApplication::processEvents();
    for (const Step& step : steps) {
      step.act(*preview);
      QWidget* control = FindControl(dialog, kIdSchematicPreviewControl);
      const QImage shown = control->grab().toImage();
      if (preview->SheetsAcross() != step.across || view->Document().windowData.printScale != step.scale) {
        failures.push_back(std::string(step.what) + ": " + std::to_string(preview->SheetsAcross()) + " sheets, scale " +
                           std::to_string(view->Document().windowData.printScale));
      }
      // The wire's coloured ink shows inside the first sheet.
      const QRect sheet = preview->SheetRect(0, 0);
      int dark = 0;
      for (int y = sheet.top(); y < sheet.bottom(); ++y) {
        for (int x = sheet.left(); x < sheet.right(); ++x) dark += shown.pixelColor(x, y).saturation() > 90 ? 1 : 0;
      }
      if (dark < 20) failures.push_back(std::string(step.what) + ": no ink in the first sheet");
      SaveScreenshot(dialog, std::string("schematic_preview_") + (step.across == 2 ? "two_sheets" : "one_sheet"));
    }
    click(*preview, kIdOk);
  });
  RunMenuCommand(kCommandPrintPreview);
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(opened) << (messages_.empty() ? "" : messages_.back());
  EXPECT_TRUE(failures.empty()) << failures.front();
  // OK kept the automatic scale and marked the circuit changed.
  EXPECT_LT(view->Document().windowData.printScale, 0.0);
  EXPECT_TRUE(view->IsModified());

  // Cancel puts the scale of the opening back; User with a bad percentage says so.
  messages_.clear();
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* preview = dynamic_cast<CCirPreviewDlg*>(&dialog);
    if (preview == nullptr) {
      dialog.reject();
      return;
    }
    auto* field = qobject_cast<QLineEdit*>(FindControl(dialog, kIdSchematicPreviewScale));
    EXPECT_FALSE(field->isEnabled());
    click(*preview, kIdSchematicPreviewUser);
    EXPECT_GT(view->Document().windowData.printScale, 0.0);
    field->setText("0");
    click(*preview, kIdSchematicPreviewUser);
    click(*preview, kIdCancel);
  });
  RunMenuCommand(kCommandPrintPreview);
  SetModalDialogTestHook(nullptr);
  EXPECT_DOUBLE_EQ(view->Document().windowData.printScale, -1.0);
  ASSERT_EQ(messages_.size(), 1U);
  EXPECT_NE(messages_.front().find("Scale Range Must be in the range of 1 to 600."), std::string::npos);
}

// The words of a PDF's first page with their boxes in points, from pdftotext's bounding-box page.
struct PdfWord {
  std::string text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

std::vector<PdfWord> PdfWords(const fs::path& pdf) {
  const std::string html = CommandOutput("pdftotext -bbox -f 1 -l 1 '" + pdf.string() + "' - 2>/dev/null");
  const std::regex word_pattern(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  std::vector<PdfWord> words;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word_pattern); it != std::sregex_iterator(); ++it) {
    words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  }
  return words;
}

TEST_F(SchematicPrintSessionTest, AnOpenedSchematicPrintsItsPartsInsideThePage) {
  // The RC filter as the user opens it, printed at 100 % and at the automatic scale.
  const fs::path circuit = Example("rc_filter.cir");
  CMDIFrame* frame = OpenThroughFileOpen(circuit);
  ASSERT_NE(frame, nullptr) << (messages_.empty() ? "" : messages_.back());
  auto* view = dynamic_cast<CCirDraw*>(frame->view);
  ASSERT_NE(view, nullptr);
  for (const double scale : {1.0, -1.0}) {
    SCOPED_TRACE(scale);
    view->Document().windowData.printScale = scale;
    const fs::path pdf = PrintWithCtrlP(*view);
    ASSERT_TRUE(fs::exists(pdf)) << (messages_.empty() ? "" : messages_.back());
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const auto [width, height] = PdfPageSize(pdf);
    const std::vector<PdfWord> words = PdfWords(pdf);
    for (const char* name : {"R1", "R2", "C1", "V1", "1K", "10K", "IN", "OUT"}) {
      const auto found = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == name; });
      ASSERT_NE(found, words.end()) << name << "\n" << PdfText(pdf);
      EXPECT_GE(found->xMin, 0.0) << name;
      EXPECT_LE(found->xMax, width) << name;
      EXPECT_GE(found->yMin, 0.0) << name;
      EXPECT_LE(found->yMax, height) << name;
    }
    // The wires and symbols are drawn on the page too: dark ink in its upper half.
    const QImage page = PdfPageImage(pdf, 50);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(SaveScreenshot(page, scale > 0 ? "schematic_printed_rc_filter_100" : "schematic_printed_rc_filter_auto"));
    int ink = 0;
    for (int y = 0; y < page.height() / 2; ++y) {
      for (int x = 0; x < page.width(); ++x) ink += page.pixelColor(x, y).lightness() < 160 ? 1 : 0;
    }
    EXPECT_GT(ink, 100);
  }
}

TEST_F(SchematicPrintSessionTest, ABatchRunWithPrintSwitchesWritesThePdfFilesBesideEachCircuit) {
  // A schematic saved by the user (Ctrl+S), and a text circuit.
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  AddWire(view->circuit, 10, 10, 150, 10);
  view->Document().windowData.printScale = 1.0;
  view->Document().windowData.titleBlockFields = {"Batch $name", "", "", "", ""};
  // A title block on every sheet, not once for the page.
  view->Document().windowData.titleBlockOneTitle = 0;
  const fs::path schematic = home_ / "data" / "wide.cir";
  AnswerFileDialogsWith(schematic);
  PressKey(*view, Qt::Key_S, Qt::ControlModifier);
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(fs::exists(schematic));
  const fs::path text = home_ / "data" / "divider.ckt";
  {
    std::ofstream out(text, std::ios::binary);
    out << "Divider printed in a batch\r\nV1 1 0 1\r\nR1 1 2 1K\r\nR2 2 0 1K\r\n.TRAN 1U 10U\r\n.PLOT TRAN V(2)\r\n.END\r\n";
  }
  const fs::path commands = home_ / "data" / "print.bat";
  {
    std::ofstream out(commands);
    out << schematic.string() << " /P /T\n" << text.string() << " /PC /T\n" << text.string() << " /PA /T\n";
  }
  const QString program = QString::fromStdString((fs::path(QNTR_DATA_DIR).parent_path() / "quanterel").string());
  // No display: the program hands a batch that prints to its windowed side, drawn offscreen.
  QProcess batch;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  batch.setProcessEnvironment(environment);
  batch.start(program, {"@" + QString::fromStdString(commands.string()), "/S"});
  ASSERT_TRUE(batch.waitForFinished(120000));
  EXPECT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();

  const fs::path pages = home_ / "data" / "wide.pdf";
  ASSERT_TRUE(fs::exists(pages)) << batch.readAllStandardError().toStdString() << CommandOutput("cat '" + (home_ / "data").string() + "'/*.DOC");
  EXPECT_EQ(PdfPageCount(pages), 2);
  EXPECT_EQ(CountOf(CommandOutput("pdftotext '" + pages.string() + "' -"), "Batch wide"), 2U);
  // The schematic's text goes to a file of its own beside the pages.
  EXPECT_TRUE(fs::exists(home_ / "data" / "wide_text.pdf"));
  const fs::path listing = home_ / "data" / "divider.pdf";
  ASSERT_TRUE(fs::exists(listing));
  EXPECT_EQ(PdfPageCount(listing), 1);
  EXPECT_NE(CommandOutput("pdftotext '" + listing.string() + "' -").find("Divider printed in a batch"), std::string::npos);
  // The text circuit's transient, run again by its plot window and printed from it: one page,
  // its curves drawn.
  const fs::path plot = home_ / "data" / "divider_transient.pdf";
  ASSERT_TRUE(fs::exists(plot)) << CommandOutput("cat '" + (home_ / "data").string() + "'/*.DOC");
  EXPECT_EQ(PdfPageCount(plot), 1);
  const QImage plot_page = PdfPageImage(plot, 60);
  ASSERT_FALSE(plot_page.isNull());
  EXPECT_TRUE(SaveScreenshot(plot_page, "batch_printed_transient"));
  int coloured = 0;
  for (int y = 0; y < plot_page.height(); ++y) {
    for (int x = 0; x < plot_page.width(); ++x) coloured += plot_page.pixelColor(x, y).saturation() > 90 ? 1 : 0;
  }
  EXPECT_GT(coloured, 50);
}

}  // namespace schematic_print_session

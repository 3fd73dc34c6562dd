// A user prints a text circuit: File Print writes every page (to a PDF file when no printer is
// installed, after saying so), and File Print Preview pages through the same pages on screen,
// comments in their own colour.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "editors/ui/text_preview_dialog.h"
#include "framework/print_settings.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/document_window.h"
#include "framework/ui/message_box.h"
#include "framework/ui/print_job.h"
#include "framework/ui/window_pictures.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/pdf_files.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

constexpr int kResistors = 150;

class TextPrintSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    home_ = PrepareProgramHome("qntr_print_");
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
    TheMainFrame->resize(1000, 760);
    SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
      messages_.push_back(box.Text());
      box.ClickButton(kButtonOk);
    });
    // On a machine with printers the pages still go to a file, so the test never prints on paper.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) SetPrintToFile((home_ / "out.pdf").string());
  }
  void TearDown() override {
    SetPrintToFile("");
    EndProgramForTest(app_, home_);
  }

  CDraw* OpenCircuit() {
    const fs::path path = home_ / "data" / "ladder.ckt";
    std::ofstream text(path, std::ios::binary);
    text << "Resistor ladder for printing\r\n* Each rung loads the one before\r\nV1 1 0 1\r\n";
    for (int i = 1; i <= kResistors; ++i) text << "R" << i << " " << i << " " << i + 1 << " 1K ; rung " << i << "\r\n";
    text << ".END\r\n";
    text.close();
    SetProgramCurrentDirectory(path.parent_path().string());
    CMDIFrame* frame = OpenThroughFileOpen(path);
    return frame != nullptr ? frame->view : nullptr;
  }

  // The text area of the circuit window, where the user types.
  static QWidget& TextArea() { return *dynamic_cast<CCTDraw&>(*GetTopDocumentView()).textArea; }

  // Ctrl+P; the save dialog of the PDF file gets its name typed in.
  fs::path PrintWithCtrlP(const std::string& name) {
    const fs::path pdf = PrintToFile().empty() ? home_ / name : fs::path(PrintToFile());
    fs::remove(pdf);
    SetModalDialogTestHook([&pdf](QDialog& dialog) {
      if (auto* file = dialog.findChild<QLineEdit*>("fileNameEdit")) {
        TypeFileDialogName(dialog, *file, pdf.string());
        dialog.accept();
      }
    });
    PressKey(TextArea(), Qt::Key_P, Qt::ControlModifier);
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
    return pdf;
  }

  // File > the item, chosen with the mouse.
  void ChooseFromFileMenu(int command) {
    QMenuBar* bar = TheMainFrame->menuBar();
    QAction* file = nullptr;
    for (QAction* title : bar->actions()) {
      if (title->text() == "&File") file = title;
    }
    ASSERT_NE(file, nullptr);
    ClickAt(*bar, bar->actionGeometry(file).center());
    QMenu* menu = file->menu();
    ASSERT_TRUE(menu->isVisible());
    QAction* item = TheMainFrame->FindMenuItem(command);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    const QPoint at = menu->actionGeometry(item).center();
    SendMouseEvent(*menu, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    ClickAt(*menu, at);
  }

  fs::path home_;
  std::unique_ptr<CQuanterelApp> app_;
  std::vector<std::string> messages_;
};

TEST_F(TextPrintSessionTest, PrintWritesEveryLineOnceUnderTheHeaderAndThePreviewPagesThroughTheSamePages) {
  auto* circuit_view = dynamic_cast<CTxtDraw*>(OpenCircuit());
  ASSERT_NE(circuit_view, nullptr);
  const int comment_slot = circuit_view->commentFontSpec.colorSlot;
  ProgramPrintSettings().header = "$|Page $page of $maxpage";
  ProgramPrintSettings().footer = "$<$name$>footer line";

  const fs::path pdf = PrintWithCtrlP("ladder.pdf");
  ASSERT_TRUE(fs::exists(pdf)) << (messages_.empty() ? "" : messages_.front());
  if (PrintToFile().empty()) {
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(messages_.front().rfind("No printer is installed: the pages are written to a PDF file instead.", 0), 0u);
  }
  const int pages = PdfPageCount(pdf);
  ASSERT_GE(pages, 2);
  const std::string text = CommandOutput("pdftotext -layout '" + pdf.string() + "' -");
  // Every page carries its header with the real page count, and the footer with the circuit's name.
  for (int page = 1; page <= pages; ++page) {
    EXPECT_NE(text.find("Page " + std::to_string(page) + " of " + std::to_string(pages)), std::string::npos) << page;
  }
  size_t footers = 0;
  for (size_t at = text.find("ladder"); at != std::string::npos; at = text.find("ladder", at + 1)) {
    if (text.compare(at, 7, "ladder ") == 0 || text.compare(at, 7, "ladder\n") == 0) ++footers;
  }
  EXPECT_GE(footers, static_cast<size_t>(pages));
  // No line is lost or doubled at the page breaks.
  for (int i = 1; i <= kResistors; ++i) {
    const std::regex rung("R" + std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i + 1) + " 1K ; rung " +
                          std::to_string(i) + "\\b");
    const auto count = std::distance(std::sregex_iterator(text.begin(), text.end(), rung), std::sregex_iterator());
    EXPECT_EQ(count, 1) << "R" << i;
  }
  EXPECT_NE(text.find("Resistor ladder for printing"), std::string::npos);
  const auto [width, height] = PdfPageSize(pdf);
  EXPECT_LT(width, height);
  // The owner window takes input again once the job ended.
  EXPECT_TRUE(TheMainFrame->isEnabled());
  EXPECT_TRUE(GetTopDocumentView()->isEnabled());

  // Print Preview: the same page count, a page at a time; comments in the editor's comment
  // colour.
  bool previewed = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* preview = dynamic_cast<CTextPreviewDlg*>(&dialog);
    if (preview == nullptr) return;
    previewed = true;
    QApplication::processEvents();
    auto* number = qobject_cast<QLabel*>(FindControl(dialog, kIdPreviewPageNumber));
    ASSERT_NE(number, nullptr);
    QWidget* sheet = FindControl(dialog, kIdPreviewPage);
    ASSERT_NE(sheet, nullptr);
    (void)sheet->grab();
    EXPECT_EQ(number->text().toStdString(), "Page 1 of " + std::to_string(pages));
    EXPECT_FALSE(FindControl(dialog, kIdPreviewPriorPage)->isEnabled());
    // The sheet has the page's shape: upright.
    EXPECT_LT(sheet->width(), sheet->height());
    const QImage first = sheet->grab().toImage();
    int comment_pixels = 0;
    const QColor comment = ColorSlotColor(comment_slot);
    for (int y = 0; y < first.height(); ++y) {
      for (int x = 0; x < first.width(); ++x) {
        const QColor pixel = first.pixelColor(x, y);
        const int distance = std::abs(pixel.red() - comment.red()) + std::abs(pixel.green() - comment.green()) +
                             std::abs(pixel.blue() - comment.blue());
        comment_pixels += distance < 90 ? 1 : 0;
      }
    }
    EXPECT_GT(comment_pixels, 20);
    EXPECT_TRUE(SaveScreenshot(dialog, "text_print_preview_page1"));
    auto* next = qobject_cast<QPushButton*>(FindControl(dialog, kIdPreviewNextPage));
    ClickAt(*next, next->rect().center());
    (void)sheet->grab();
    EXPECT_EQ(number->text().toStdString(), "Page 2 of " + std::to_string(pages));
    EXPECT_TRUE(FindControl(dialog, kIdPreviewPriorPage)->isEnabled());
    EXPECT_TRUE(SaveScreenshot(dialog, "text_print_preview_page2"));
    auto* close = qobject_cast<QPushButton*>(FindControl(dialog, kIdPreviewClose));
    ClickAt(*close, close->rect().center());
  });
  ChooseFromFileMenu(kCommandPrintPreview);
  SetModalDialogTestHook(nullptr);
  EXPECT_TRUE(previewed);

  // Landscape pages from the saved orientation.
  ProgramPrintSettings().orientation = kOrientationLandscape;
  const fs::path wide = PrintWithCtrlP("ladder_wide.pdf");
  const auto [wide_width, wide_height] = PdfPageSize(wide);
  EXPECT_GT(wide_width, wide_height);
  EXPECT_GT(PdfPageCount(wide), pages);
  ProgramPrintSettings().orientation = kOrientationPortrait;
}

TEST_F(TextPrintSessionTest, DecliningThePdfFileNamePrintsNothingAndSaysNoMore) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is installed";
  ASSERT_NE(OpenCircuit(), nullptr);
  SetModalDialogTestHook([](QDialog& dialog) { dialog.reject(); });
  PressKey(TextArea(), Qt::Key_P, Qt::ControlModifier);
  SetModalDialogTestHook(nullptr);
  QApplication::processEvents();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_.front().rfind("No printer is installed: the pages are written to a PDF file instead.", 0), 0u);
  EXPECT_FALSE(PrintJob().printing);
  EXPECT_TRUE(GetTopDocumentView()->isEnabled());
}

TEST_F(TextPrintSessionTest, EditCopiesTheWindowAsABitmapAndCtrlShiftWPrintsTheActiveWindowOnOnePage) {
  CDraw* view = OpenCircuit();
  ASSERT_NE(view, nullptr);
  QApplication::processEvents();
  // Edit > Copy the Visible Portion of Window in BMP Format: what the window shows, without its
  // scroll bars. The select-box copy needs a box, which a text window never has.
  QGuiApplication::clipboard()->clear();
  QAction* visible = TheMainFrame->FindMenuItem(kCommandCopyVisibleBitmap);
  QAction* boxed = TheMainFrame->FindMenuItem(kCommandCopyBoxBitmap);
  ASSERT_NE(visible, nullptr);
  ASSERT_NE(boxed, nullptr);
  auto* menu = qobject_cast<QMenu*>(visible->parent());
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  EXPECT_FALSE(boxed->isEnabled());
  ASSERT_TRUE(visible->isEnabled());
  visible->trigger();
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_TRUE(SaveScreenshot(copied, "text_window_copied_bitmap"));
  EXPECT_LE(copied.width(), view->width());
  EXPECT_LE(copied.height(), view->height());
  int ink = 0;
  for (int y = 0; y < copied.height(); ++y) {
    for (int x = 0; x < copied.width(); ++x) ink += copied.pixelColor(x, y).lightness() < 100 ? 1 : 0;
  }
  EXPECT_GT(ink, 100);  // the circuit's text

  // Ctrl+Shift+W prints the main window's screen image on one page, centred.
  const fs::path pdf = home_ / "window.pdf";
  SetPrintToFile(pdf.string());
  TheMainFrame->activateWindow();
  QApplication::processEvents();
  PressKey(TextArea(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  ASSERT_TRUE(fs::exists(pdf)) << (messages_.empty() ? "" : messages_.back());
  EXPECT_EQ(PdfPageCount(pdf), 1);
  const QImage page = PdfPageImage(pdf, 60);
  ASSERT_FALSE(page.isNull());
  EXPECT_TRUE(SaveScreenshot(page, "window_image_printed"));
  // Ink in the middle of the page, none in its top-left corner (the image is centred and
  // keeps its shape, so it cannot fill a portrait page from a landscape window).
  int middle = 0;
  int corner = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const bool dark = page.pixelColor(x, y).value() < 200;
      if (std::abs(y - page.height() / 2) < page.height() / 10) middle += dark ? 1 : 0;
      if (x < page.width() / 10 && y < page.height() / 10) corner += dark ? 1 : 0;
    }
  }
  EXPECT_GT(middle, 100);
  EXPECT_EQ(corner, 0);
}

}  // namespace

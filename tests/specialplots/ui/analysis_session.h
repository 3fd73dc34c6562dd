// Windowed sessions over an analysis of an example circuit: the real program started, the
// circuit opened through File Open, its transient analysis chosen from the Analysis menu and run
// from the Analysis Limits dialog's Run button.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include "framework/ui/print_job.h"
#include "platform/ui/mdi_child_frame.h"
#include "plots/ui/analysis_menus.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"
#include "platform/ui/control_ids.h"
#include "specialplots/ui/monte_carlo_window.h"
#include "specialplots/ui/performance_sheet.h"
#include "specialplots/ui/performance_window.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/limits_run.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/pdf_files.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/test_application.h"

class AnalysisSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_special_"); }

  // Lets windows closed or deleted by the last step go, and the events they leave run.
  static void Settle() {
    for (int k = 0; k < 4; ++k) {
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QApplication::processEvents();
    }
  }
  // The first open document window of a kind, or null.
  template <typename Frame>
  static Frame* FindFrame() {
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      if (auto* frame = dynamic_cast<Frame*>(child)) return frame;
    }
    return nullptr;
  }

  // The example opened, its analysis (the Analysis menu's command, Transient unless another is
  // given) set up and run to its end; null when a step failed.
  CG2DDraw* OpenAndRun(const std::string& example, int analysis_command = 17600) {
    CMDIFrame* frame = OpenThroughFileOpen(Example(example));
    if (frame == nullptr) return nullptr;
    TheMainFrame->MdiClient().setActiveSubWindow(frame);
    RunMenuCommand(analysis_command);
    CG2DDraw* plot = ActivePlotView();
    if (plot == nullptr || plot->limitsDialog == nullptr) return nullptr;
    return PressRun(*plot) ? plot : nullptr;
  }

  // The Limits dialog's Run button, and the run waited for.
  static bool PressRun(CG2DDraw& plot) { return ClickLimitsRun(plot) && plot.lastResult == 0; }

  // Add Performance Window or Add Histogram (`command`) with High_Y of the sheet's first
  // waveform; the window of that kind it opened, or null.
  static CMDIFrame* AddHighYWindow(int command) {
    SetModalDialogTestHook([](QDialog& dialog) {
      auto* function = qobject_cast<QComboBox*>(FindControl(dialog, kIdFunctionCombo));
      ASSERT_NE(function, nullptr);
      function->setCurrentIndex(function->findText("High_Y"));
      ClickControl(dialog, kIdOk);
    });
    RunMenuCommand(command);
    SetModalDialogTestHook(nullptr);
    Settle();
    if (command == kCommandAddPerformanceWindow) return FindFrame<CPMFrame>();
    return FindFrame<CMCFrame>();
  }

  static void RunMenuCommand(int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }

  // File Print of the window (as the only window taking part, its page is the window alone),
  // written to a PDF file; the first page rendered, or a null image when nothing was printed.
  QImage PrintThroughFileMenu(CMDIFrame& frame, const std::string& name) {
    const std::filesystem::path pdf = home_ / (name + ".pdf");
    SetPrintToFile(pdf.string());
    TheMainFrame->MdiClient().setActiveSubWindow(&frame);
    frame.view->setFocus();
    RunMenuCommand(kCommandPrint);
    SetPrintToFile("");
    if (!std::filesystem::exists(pdf) || PdfPageCount(pdf) != 1) return {};
    return PdfPageImage(pdf, 60);
  }

  // Pixels of the page of a colour's hue (thin lines are blended with the paper), or close to it
  // for a colour without much hue.
  static int PixelsNear(const QImage& page, const QColor& colour) {
    const bool by_hue = colour.saturation() > 90;
    int count = 0;
    for (int y = 0; y < page.height(); ++y) {
      for (int x = 0; x < page.width(); ++x) {
        const QColor c = page.pixelColor(x, y);
        const bool near = by_hue ? std::abs(c.hue() - colour.hue()) < 20 && c.saturation() > 60
                                 : std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                                           std::abs(c.blue() - colour.blue()) < 60;
        count += near ? 1 : 0;
      }
    }
    return count;
  }
};

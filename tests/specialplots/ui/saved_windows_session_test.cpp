// A scripted session on the real program: the Monte Carlo analysis of an RC circuit gets a
// performance window and a histogram window, the circuit is saved with Ctrl+S, its analysis
// window and the circuit are closed, and the circuit is opened again through File Open; setting
// up its transient analysis brings both windows back as they were (measurement, arguments,
// intervals, print arrangement), and a run measures in them again.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <gtest/gtest.h>

#include "app/menu_entries.h"
#include "app/ui/plot_window_lists.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/input_dialogs.h"
#include "specialplots/ui/graph3d_window.h"
#include "specialplots/ui/measuring_plot_view.h"

#include "framework/ui/circuit_window.h"
#include "platform/ui/menu_template.h"
#include "platform/ui/modal_run.h"
#include "specialplots/perf_function_table.h"
#include "specialplots/ui/monte_carlo_sheet.h"
#include "specialplots/ui/monte_carlo_window.h"
#include "specialplots/ui/performance_sheet.h"
#include "specialplots/ui/performance_window.h"
#include "tests/specialplots/ui/analysis_session.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/user_input.h"

namespace {

class SavedWindowsSessionTest : public AnalysisSessionTest {
 protected:
  static std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(SavedWindowsSessionTest, PerformanceAndHistogramWindowsComeBackWithTheirCircuit) {
  CG2DDraw* plot = OpenAndRun("rc_monte_carlo.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  const std::filesystem::path circuit = home_ / "data" / "rc_monte_carlo.cir";

  // A performance window: High_Y of the output against the case.
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* function = qobject_cast<QComboBox*>(FindControl(dialog, kIdFunctionCombo));
    ASSERT_NE(function, nullptr);
    function->setFocus();
    function->setCurrentIndex(function->findText("High_Y"));
    ClickControl(dialog, kIdOk);
  });
  RunMenuCommand(kCommandAddPerformanceWindow);
  SetModalDialogTestHook(nullptr);
  Settle();
  CPMFrame* performance = FindFrame<CPMFrame>();
  ASSERT_NE(performance, nullptr);
  ASSERT_EQ(performance->View().measured.size(), 1u);
  const size_t measured_points = performance->View().measured[0].points.size();
  EXPECT_EQ(measured_points, 20u);
  // The arrangement Print Preview gives the window on the circuit's page.
  const PrintPreviewSetting arranged{1, {0.0, 0.5, 0.5, 1.0}};
  performance->View().printPreview[kKindTransient] = arranged;

  // A histogram window of the same measurement, with 7 intervals typed into it.
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* function = qobject_cast<QComboBox*>(FindControl(dialog, kIdFunctionCombo));
    ASSERT_NE(function, nullptr);
    function->setFocus();
    function->setCurrentIndex(function->findText("High_Y"));
    ClickControl(dialog, kIdOk);
  });
  RunMenuCommand(kCommandAddHistogram);
  SetModalDialogTestHook(nullptr);
  Settle();
  CMCFrame* histogram = FindFrame<CMCFrame>();
  ASSERT_NE(histogram, nullptr);
  QLineEdit& intervals = *histogram->View().intervalsEdit;
  intervals.setFocus();
  intervals.selectAll();
  KeyClick(intervals, Qt::Key_Backspace);
  KeyClicks(intervals, "7");
  KeyClick(intervals, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(histogram->View().intervals, 7);
  const std::string histogram_title = histogram->GetTitle();
  const std::string performance_title = performance->GetTitle();

  // Closing the analysis window closes both (a circuit whose analysis is set up is not saved);
  // then Ctrl+S in the circuit window saves the windows with the circuit, and the circuit goes.
  CMDIFrame* circuit_frame = plot->circuitView->frame;
  ASSERT_NE(circuit_frame, nullptr);
  plot->frame->close();
  Settle();
  EXPECT_EQ(FindFrame<CPMFrame>(), nullptr);
  EXPECT_EQ(FindFrame<CMCFrame>(), nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(circuit_frame);
  PressKey(*circuit_frame->view, Qt::Key_S, Qt::ControlModifier);
  QApplication::processEvents();
  const std::string saved = ReadAll(circuit);
  EXPECT_NE(saved.find("[Performance]"), std::string::npos);
  EXPECT_NE(saved.find("[Performance WaveForm]\r\nFunction=High_Y"), std::string::npos);
  EXPECT_NE(saved.find("PrintPreview=On,0,0.5,0.5,1"), std::string::npos);
  EXPECT_NE(saved.find("[Monte Carlo]\r\nAnalysis=Transient"), std::string::npos);
  EXPECT_NE(saved.find("Intervals=7"), std::string::npos);
  circuit_frame->close();
  Settle();

  // Opened again, its transient analysis brings both windows back.
  CMDIFrame* reopened = OpenThroughFileOpen(circuit);
  ASSERT_NE(reopened, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(reopened);
  RunMenuCommand(17600);  // Transient
  Settle();
  CG2DDraw* again = ActivePlotView();
  ASSERT_NE(again, nullptr);
  performance = FindFrame<CPMFrame>();
  histogram = FindFrame<CMCFrame>();
  ASSERT_NE(performance, nullptr);
  ASSERT_NE(histogram, nullptr);
  ASSERT_EQ(performance->View().curves.size(), 1u);
  EXPECT_EQ(performance->View().curves[0].perfFunction, FindPerfFunction("High_Y"));
  EXPECT_EQ(performance->View().curves[0].expression, "V(OUT)");
  EXPECT_EQ(performance->View().printPreview[kKindTransient], arranged);
  EXPECT_EQ(histogram->View().intervals, 7);
  EXPECT_EQ(histogram->View().spec.perfFunction, FindPerfFunction("High_Y"));

  // A run measures in them again, as before the save.
  ASSERT_TRUE(PressRun(*again));
  Settle();
  ASSERT_EQ(performance->View().measured.size(), 1u);
  EXPECT_EQ(performance->View().measured[0].points.size(), measured_points);
  EXPECT_EQ(performance->GetTitle(), performance_title);
  EXPECT_EQ(histogram->View().values.values.size(), 20u);
  EXPECT_EQ(histogram->GetTitle(), histogram_title);
  performance->resize(900, 600);
  performance->View().InvalidateAll();
  EXPECT_TRUE(SaveScreenshot(performance->View().Image(), "saved_performance_window_reopened"));
  histogram->resize(900, 600);
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(*histogram, "saved_histogram_window_reopened"));
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

// The analysis menu's list of 3D windows, worked with the mouse: the popup lists the windows;
// choosing one closes it and keeps it listed, choosing it again shows it where it was; Delete 3D
// Window deletes the first and the third of three, leaving the second.
class PlotWindowListSessionTest : public SavedWindowsSessionTest {
 protected:
  // Opens the menu bar's popup with that title and, through the submenu with that text, returns
  // the submenu shown.
  static QMenu* OpenSubmenu(const QString& title, const QString& submenu_text) {
    QMenuBar* bar = TheMainFrame->menuBar();
    QAction* popup_title = nullptr;
    for (QAction* action : bar->actions()) {
      if (action->text() == title) popup_title = action;
    }
    if (popup_title == nullptr) return nullptr;
    ClickAt(*bar, bar->actionGeometry(popup_title).center());
    QMenu* menu = popup_title->menu();
    QAction* entry = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == submenu_text) entry = action;
    }
    if (entry == nullptr || !menu->isVisible()) return nullptr;
    const QPoint at = menu->actionGeometry(entry).center();
    SendMouseEvent(*menu, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    ClickAt(*menu, at);
    QElapsedTimer clock;
    clock.start();
    while (!entry->menu()->isVisible() && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return entry->menu()->isVisible() ? entry->menu() : nullptr;
  }
  // The AC popup's "3D Windows" submenu, opened with the mouse.
  static QMenu* Open3DWindowsMenu() { return OpenSubmenu("&AC", "3D &Windows"); }
  // Clicks the item with the command id in a shown popup.
  static void ClickItem(QMenu& menu, int id) {
    QAction* item = nullptr;
    for (QAction* action : menu.actions()) {
      if (MenuItemId(*action) == id) item = action;
    }
    ASSERT_NE(item, nullptr) << id;
    ASSERT_TRUE(item->isEnabled()) << id;
    const QPoint at = menu.actionGeometry(item).center();
    SendMouseEvent(menu, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    ClickAt(menu, at);
    Settle();
  }
  // The list items the popup shows: each one's text and check mark.
  static std::vector<std::pair<std::string, bool>> ListedItems(const QMenu& menu) {
    std::vector<std::pair<std::string, bool>> items;
    for (QAction* action : menu.actions()) {
      const int id = MenuItemId(*action);
      if (id >= 14603 && id <= 14612) items.emplace_back(action->text().toStdString(), action->isChecked());
    }
    return items;
  }
  void Add3DWindowWithTheMouse() {
    SetModalDialogTestHook([](QDialog& dialog) { ClickControl(dialog, kIdOk); });
    QMenu* menu = Open3DWindowsMenu();
    ASSERT_NE(menu, nullptr);
    ClickItem(*menu, kCommandAdd3DWindow);
    SetModalDialogTestHook(nullptr);
  }
};

TEST_F(PlotWindowListSessionTest, WindowsClosedFromTheListComeBackWhereTheyWereAndTheChooserDeletesTheChosenOnes) {
  // The circuit keeps one 3D window, opened with its AC analysis; two more are added.
  CG2DDraw* plot = OpenAndRun("rc_filter_3d.cir", 17601);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_EQ(PlotWindowList(*plot, kPlotList3D).size(), 1u);
  for (int k = 0; k < 2; ++k) Add3DWindowWithTheMouse();
  std::vector<MeasuringPlotView*> windows = PlotWindowList(*plot, kPlotList3D);
  ASSERT_EQ(windows.size(), 3u);
  CMDIFrame* first = windows[0]->Frame();
  CMDIFrame* second = windows[1]->Frame();
  QPointer<CMDIFrame> third = windows[2]->Frame();
  // Each item shows its window's title, shortened to 40 characters.
  const std::string name1 = ShortMenuText(first->GetTitle());
  const std::string name2 = ShortMenuText(second->GetTitle());
  const std::string name3 = ShortMenuText(third->GetTitle());
  ASSERT_LE(name2.size(), 40u);
  // The windows shown normal, the first at a place of its own.
  for (CMDIFrame* frame : {first, second, third.data()}) frame->showNormal();
  first->setGeometry(40, 30, 500, 360);
  const QRect place = first->geometry();

  // The popup ends with the three windows, each checked: they show.
  QMenu* menu = Open3DWindowsMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(SaveScreenshot(*menu, "plot_window_list_popup"));
  const std::vector<std::pair<std::string, bool>> three{{name1, true}, {name2, true}, {name3, true}};
  EXPECT_EQ(ListedItems(*menu), three);
  // Choosing the first closes it; it stays listed, without its check mark.
  ClickItem(*menu, 14603);
  EXPECT_TRUE(first->isHidden());
  EXPECT_NE(GetTopDocumentFrame(), first);
  menu = Open3DWindowsMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(SaveScreenshot(*menu, "plot_window_list_one_closed"));
  const std::vector<std::pair<std::string, bool>> one_closed{{name1, false}, {name2, true}, {name3, true}};
  EXPECT_EQ(ListedItems(*menu), one_closed);
  // Choosing it again shows it at its place, as the active window.
  ClickItem(*menu, 14603);
  EXPECT_FALSE(first->isHidden());
  EXPECT_EQ(first->geometry(), place);
  EXPECT_EQ(TheMainFrame->MdiClient().activeSubWindow(), first);
  EXPECT_EQ(PlotWindowList(*plot, kPlotList3D).size(), 3u);

  // Delete 3D Window: the chooser lists the three; the first and the third chosen with the mouse.
  std::vector<std::string> listed;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* chooser = dynamic_cast<CGetMultSelectDlg*>(&dialog);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Delete 3D Window");
    QListWidget& list = *chooser->List();
    for (int row = 0; row < list.count(); ++row) listed.push_back(list.item(row)->text().toStdString());
    ASSERT_EQ(list.count(), 3);
    ClickAt(*list.viewport(), list.visualItemRect(list.item(0)).center());
    ClickAt(*list.viewport(), list.visualItemRect(list.item(2)).center(), Qt::ControlModifier);
    EXPECT_TRUE(SaveScreenshot(dialog, "plot_window_delete_chooser"));
    ClickControl(dialog, kIdOk);
  });
  menu = Open3DWindowsMenu();
  ASSERT_NE(menu, nullptr);
  ClickItem(*menu, 14602);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(listed.size(), 3u);
  windows = PlotWindowList(*plot, kPlotList3D);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0]->Frame(), second);
  EXPECT_TRUE(third.isNull());
  menu = Open3DWindowsMenu();
  ASSERT_NE(menu, nullptr);
  const std::vector<std::pair<std::string, bool>> left{{name2, true}};
  EXPECT_EQ(ListedItems(*menu), left);
  // Closed from the list, it is still the circuit's when the analysis ends.
  ClickItem(*menu, 14603);
  ASSERT_TRUE(second->isHidden());
  CCTDraw* circuit = plot->circuitView;
  ASSERT_NE(circuit, nullptr);
  plot->frame->close();
  Settle();
  EXPECT_EQ(ActivePlotView(), nullptr);
  EXPECT_EQ(FindFrame<CG3DFrame>(), nullptr);
  EXPECT_EQ(circuit->Document().analysisFile.graph3dWindows.size(), 1u);
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

}  // namespace

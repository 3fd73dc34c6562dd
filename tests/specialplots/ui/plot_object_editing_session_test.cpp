// Scripted sessions on the real main window over the plot windows' graphic objects: Select mode
// moves an object, drags a shape's end and a polygon's point by their handles, spans a box,
// toggles with Shift, opens an object's properties with a double click; the Edit menu cuts,
// copies, pastes, clears and selects them in the analysis plot and pastes them into the
// performance and Monte Carlo windows; Bring to Front and Send to Back, the window pictures and
// the Graphics button's menu; Keep Cursors on Same Branch; Ctrl+Alt+S's table rounding; and the
// plot's font kept with the circuit.
#include <cmath>
#include <filesystem>
#include <string>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QEnterEvent>
#include <QFontDialog>
#include <QMdiArea>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include "framework/graphic_object.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/graphic_object_dialog.h"
#include "framework/ui/window_pictures.h"
#include "platform/ui/modal_run.h"
#include "plots/plot_scaling.h"
#include "specialplots/ui/monte_carlo_window.h"
#include "specialplots/ui/performance_sheet.h"
#include "specialplots/ui/performance_window.h"
#include "tests/specialplots/ui/analysis_session.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/screenshots.h"

namespace {

namespace fs = std::filesystem;

// The colour slot the plots draw selected objects and their handles in.
constexpr int kSelectedObjectSlot = 12;

int CountColor(const QImage& image, const QRect& area, const QColor& color) {
  int count = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) count += image.pixelColor(x, y) == color ? 1 : 0;
  }
  return count;
}

bool Near(QPoint a, QPoint b) { return (a - b).manhattanLength() <= 2; }

class PlotObjectEditingSessionTest : public AnalysisSessionTest {
 protected:
  static bool MenuItemEnabled(int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    if (item == nullptr) return false;
    emit qobject_cast<QMenu*>(item->parent())->aboutToShow();
    return item->isEnabled();
  }

  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

  // The filter example's transient run in a plot window of 900 x 600; null when it did not run.
  CG2DDraw* OpenTheFiltersPlot() {
    CG2DDraw* plot = OpenAndRun("rc_filter.cir");
    if (plot == nullptr) return nullptr;
    plot->frame->resize(900, 600);
    Settle();
    return plot;
  }

  // The point at the given percentages of an area's width and height.
  static QPoint PointOfArea(const QRect& area, int x_percent, int y_percent) {
    return QPoint(area.left() + area.width() * x_percent / 100, area.top() + area.height() * y_percent / 100);
  }

  // The mode chosen with the window's tool-bar button.
  static void ChooseMode(CANDraw& view, int mode) {
    QWidget* button = FindControl(*view.toolBar, mode);
    ASSERT_NE(button, nullptr) << mode;
    ClickAt(*button, button->rect().center());
    ASSERT_EQ(view.mode, mode);
  }

  static size_t SelectedCount(const CANDraw& view) {
    size_t n = 0;
    for (const PlotObject& o : view.plotObjects) n += o.Selected() ? 1 : 0;
    return n;
  }
};

// The status bar over the plot: a double click offers more; while a polygon is being drawn, how
// to add vertices and close it. Esc closes the polygon and the offer comes back.
TEST_F(PlotObjectEditingSessionTest, ThePromptOverThePlotSaysHowToGoOnWithAPolygon) {
  CG2DDraw* plot = OpenTheFiltersPlot();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  const QRect area = plot->Layouts()[0].plot;
  const auto at = [&area](int x_percent, int y_percent) { return PointOfArea(area, x_percent, y_percent); };
  // The mouse comes onto the plot and moves to a point of it: the status bar's text there.
  const auto prompt_at = [plot](QPoint point) {
    const QPointF where(point);
    QEnterEvent enter(where, where, plot->mapToGlobal(where));
    QApplication::sendEvent(plot, &enter);
    SendMouseEvent(*plot, QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
    QApplication::processEvents();
    return TheMainFrame->GetStatusText();
  };
  const std::string offer = "Double-click in the window for more options.";
  const std::string vertices = "Click mouse to add additional vertices, or ESC to close the polygon.";
  EXPECT_EQ(prompt_at(at(50, 50)), offer);
  ChooseMode(*plot, kModePolygon);
  EXPECT_EQ(prompt_at(at(50, 50)), offer);
  ClickAt(*plot, at(20, 60));
  EXPECT_EQ(TheMainFrame->GetStatusText(), vertices);
  ClickAt(*plot, at(40, 60));
  EXPECT_EQ(prompt_at(at(30, 80)), vertices);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "plot_polygon_prompt"));
  plot->setFocus();
  PressKey(*plot, Qt::Key_Escape);
  Settle();
  EXPECT_EQ(plot->mode, kModeSelect);
  ASSERT_EQ(plot->plotObjects.size(), 1u);
  EXPECT_EQ(plot->plotObjects[0].points.size(), 3u);
  EXPECT_EQ(prompt_at(at(30, 80)), offer);
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

// Select mode in the analysis plot: a click selects a rectangle, a drag moves it; a click on a
// line and a drag of its end's handle moves that end alone; a polygon's point moves by its
// handle; a box spanned over empty space selects what lies in it; Delete deletes the selection
// alone and Undo brings it back; Shift+click takes one object out of the selection; a double
// click opens the rectangle's properties, whose line weight it then takes.
TEST_F(PlotObjectEditingSessionTest, SelectModeMovesReshapesBoxSelectsDeletesAndOpensObjects) {
  CG2DDraw* plot = OpenTheFiltersPlot();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_NE(plot->toolBar, nullptr);
  const QRect area = plot->Layouts()[0].plot;
  const auto at = [&area](int x_percent, int y_percent) { return PointOfArea(area, x_percent, y_percent); };
  ChooseMode(*plot, kModeRectangle);
  DragFromTo(*plot, at(20, 20), at(35, 40));
  ChooseMode(*plot, kModeLine);
  DragFromTo(*plot, at(60, 20), at(80, 40));
  ChooseMode(*plot, kModePolygon);
  ClickAt(*plot, at(20, 60));
  ClickAt(*plot, at(40, 60));
  DoubleClickAt(*plot, at(30, 85));
  ASSERT_EQ(plot->plotObjects.size(), 3u);
  const QColor selected_color = ColorSlotColor(kSelectedObjectSlot);

  // Ctrl+E: Select. A click on the rectangle's left side selects it; its corners show handles.
  plot->setFocus();
  PressKey(*plot, Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(plot->mode, kModeSelect);
  const QRect box_before = plot->PlotObjectScreenRect(plot->plotObjects[0]);
  ClickAt(*plot, QPoint(box_before.left(), box_before.center().y()));
  ASSERT_TRUE(plot->plotObjects[0].Selected());
  EXPECT_GE(CountColor(plot->Image(), QRect(box_before.topLeft() - QPoint(2, 2), QSize(5, 5)), selected_color), 20);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_object_selected_handles"));
  // Dragged by 40, 25 pixels: drawn there, gone from where it was.
  DragFromTo(*plot, QPoint(box_before.left(), box_before.center().y()),
             QPoint(box_before.left() + 40, box_before.center().y() + 25));
  const QRect box_after = plot->PlotObjectScreenRect(plot->plotObjects[0]);
  EXPECT_TRUE(Near(box_after.topLeft(), box_before.topLeft() + QPoint(40, 25)));
  EXPECT_TRUE(Near(box_after.bottomRight(), box_before.bottomRight() + QPoint(40, 25)));
  EXPECT_GT(CountColor(plot->Image(), QRect(box_after.left(), box_after.top() + 3, 1, box_after.height() - 6), selected_color),
            box_after.height() / 2);
  EXPECT_EQ(CountColor(plot->Image(), QRect(box_before.left(), box_before.top() + 3, 1, 10), selected_color), 0);

  // The line: a click on it selects it alone; its end's handle dragged moves that end only.
  PlotObject& line = plot->plotObjects[1];
  const QPoint line_start = plot->DataPointToScreen(line.graph1, line.x1, line.y1);
  const QPoint line_end = plot->DataPointToScreen(line.graph1, line.x2, line.y2);
  ClickAt(*plot, (line_start + line_end) / 2);
  ASSERT_TRUE(plot->plotObjects[1].Selected());
  ASSERT_FALSE(plot->plotObjects[0].Selected());
  const QPoint new_end = at(90, 10);
  DragFromTo(*plot, line_end, new_end);
  EXPECT_TRUE(Near(plot->DataPointToScreen(line.graph1, line.x2, line.y2), new_end));
  EXPECT_TRUE(Near(plot->DataPointToScreen(line.graph1, line.x1, line.y1), line_start));

  // The polygon's second point moved by its handle; the closing point stays the first one.
  ClickAt(*plot, at(30, 65));
  ASSERT_TRUE(plot->plotObjects[2].Selected());
  const PlotObject& polygon = plot->plotObjects[2];
  ASSERT_EQ(polygon.points.size(), 4u);
  DragFromTo(*plot, plot->PolygonPointToScreen(polygon, polygon.points[1]), at(45, 55));
  EXPECT_TRUE(Near(plot->PolygonPointToScreen(polygon, polygon.points[1]), at(45, 55)));
  EXPECT_EQ(polygon.points.front(), polygon.points.back());
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_objects_moved_and_reshaped"));

  // A box from empty space over the rectangle and the line selects those two, not the polygon.
  DragFromTo(*plot, at(5, 3), at(97, 50));
  EXPECT_TRUE(plot->plotObjects[0].Selected());
  EXPECT_TRUE(plot->plotObjects[1].Selected());
  EXPECT_FALSE(plot->plotObjects[2].Selected());
  // Delete: the two go, the polygon stays; Undo brings them back, Undo again takes them away.
  EXPECT_TRUE(MenuItemEnabled(kCommandClear));
  PressKey(*plot, Qt::Key_Delete);
  ASSERT_EQ(plot->plotObjects.size(), 1u);
  EXPECT_EQ(plot->plotObjects[0].Kind(), kPlotPolygon);
  PressKey(*plot, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(plot->plotObjects.size(), 3u);
  PressKey(*plot, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(plot->plotObjects.size(), 1u);
  PressKey(*plot, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(plot->plotObjects.size(), 3u);
  // Shift+click on the line takes it out of the selection and keeps the rectangle in it.
  ASSERT_EQ(SelectedCount(*plot), 2u);
  const QPoint moved_end = plot->DataPointToScreen(plot->plotObjects[1].graph1, plot->plotObjects[1].x2, plot->plotObjects[1].y2);
  ClickAt(*plot, (line_start + moved_end) / 2, Qt::ShiftModifier);
  EXPECT_FALSE(plot->plotObjects[1].Selected());
  EXPECT_TRUE(plot->plotObjects[0].Selected());

  // A double click on the rectangle opens its properties; a weight of 4 chosen there draws it
  // four pixels wide.
  bool opened = false;
  SetModalDialogTestHook([&opened](QDialog& dialog) {
    opened = true;
    auto* weight = qobject_cast<QComboBox*>(FindControl(dialog, kEditWeight));
    ASSERT_NE(weight, nullptr);
    weight->setCurrentIndex(3);
    EXPECT_TRUE(SaveScreenshot(dialog, "plot_object_properties"));
    ClickControl(dialog, kIdOk);
  });
  const QRect box_now = plot->PlotObjectScreenRect(plot->plotObjects[0]);
  DoubleClickAt(*plot, QPoint(box_now.left(), box_now.center().y()));
  SetModalDialogTestHook(nullptr);
  EXPECT_TRUE(opened);
  EXPECT_EQ(plot->plotObjects[0].lineWidth, 4);
  // Undo takes the weight back.
  PressKey(*plot, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(plot->plotObjects[0].lineWidth, 1);
}

// A horizontal tag made between the cursors, selected in Select mode: its end dragged by the
// handle lands on the stored curve point nearest the mouse, not where the mouse let go.
TEST_F(PlotObjectEditingSessionTest, ATagsEndDraggedByItsHandleSnapsToTheNearestCurvePoint) {
  CG2DDraw* plot = OpenTheFiltersPlot();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  plot->setFocus();
  PressKey(*plot, Qt::Key_F8);
  PressKey(*plot, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(plot->plotObjects.size(), 1u);
  const PlotObject& tag = plot->plotObjects[0];
  ASSERT_EQ(tag.Kind(), kPlotHorizontalTag);
  PressKey(*plot, Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(plot->mode, kModeSelect);
  const std::vector<QPoint> ends = plot->PlotObjectHandles(tag);
  ASSERT_EQ(ends.size(), 2u);
  ClickAt(*plot, plot->PlotObjectScreenRect(tag).center());
  ASSERT_TRUE(tag.Selected());
  // A point of the curve a little over half way, and the mouse let go a few pixels off it.
  const int graph = tag.graph2;
  ASSERT_GE(graph, 0);
  const int32_t newest = plot->analysis.Store().Graphs()[static_cast<size_t>(graph)].newestIndex;
  const int32_t j = newest * 3 / 5;
  const QPoint on_curve = plot->DataPointToScreen(graph, plot->analysis.StoredX(graph, j), plot->analysis.StoredY(graph, j));
  DragFromTo(*plot, ends[1], on_curve + QPoint(3, -3));
  bool on_a_point = false;
  for (int32_t k = 0; k <= newest; ++k) {
    on_a_point = on_a_point || (plot->analysis.StoredX(tag.graph2, k) == tag.x2 && plot->analysis.StoredY(tag.graph2, k) == tag.y2);
  }
  EXPECT_TRUE(on_a_point);
  EXPECT_LE((plot->PlotObjectHandles(tag)[1] - on_curve).manhattanLength(), 4);
  EXPECT_TRUE(Near(plot->PlotObjectHandles(tag)[0], ends[0]))
      << plot->PlotObjectHandles(tag)[0].x() << "," << plot->PlotObjectHandles(tag)[0].y() << " was " << ends[0].x() << ","
      << ends[0].y() << " end " << ends[1].x() << "," << ends[1].y() << " graphs " << tag.graph1 << " " << tag.graph2;
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_tag_end_snapped"));
}

// The Edit menu in the analysis plot: Copy and Paste add a copy, Select All selects every object,
// Cut takes them to the clipboard and Paste brings them back; Bring to Front and Send to Back
// change the drawing order of the one selected object; the whole window goes onto the clipboard
// and into a picture file; the Graphics button opens the menu of the drawing modes.
TEST_F(PlotObjectEditingSessionTest, TheEditMenuOrderCommandsPicturesAndGraphicsMenuWorkInThePlot) {
  CG2DDraw* plot = OpenTheFiltersPlot();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  const QRect area = plot->Layouts()[0].plot;
  const auto at = [&area](int x_percent, int y_percent) { return PointOfArea(area, x_percent, y_percent); };
  ChooseMode(*plot, kModeRectangle);
  DragFromTo(*plot, at(10, 10), at(25, 30));
  ChooseMode(*plot, kModeEllipse);
  DragFromTo(*plot, at(15, 20), at(35, 45));
  ASSERT_EQ(plot->plotObjects.size(), 2u);
  plot->setFocus();
  PressKey(*plot, Qt::Key_E, Qt::ControlModifier);
  // Nothing selected: Cut, Copy and Clear are greyed; Select All is offered.
  ClickAt(*plot, at(90, 90));
  EXPECT_FALSE(MenuItemEnabled(kCommandCut));
  EXPECT_FALSE(MenuItemEnabled(kCommandCopy));
  EXPECT_FALSE(MenuItemEnabled(kCommandClear));
  EXPECT_TRUE(MenuItemEnabled(kCommandSelectAll));

  // The rectangle selected, copied and pasted: a third object, selected alone, drawn.
  ClickAt(*plot, at(10, 25));
  ASSERT_TRUE(plot->plotObjects[0].Selected());
  RunMenuCommand(kCommandCopy);
  ASSERT_TRUE(MenuItemEnabled(kCommandPaste));
  RunMenuCommand(kCommandPaste);
  ASSERT_EQ(plot->plotObjects.size(), 3u);
  const PlotObject& pasted = plot->plotObjects[2];
  EXPECT_EQ(pasted.Kind(), kPlotRectangle);
  EXPECT_TRUE(pasted.Selected());
  EXPECT_FALSE(plot->plotObjects[0].Selected());
  const QRect original = plot->PlotObjectScreenRect(plot->plotObjects[0]);
  const QRect copy = plot->PlotObjectScreenRect(pasted);
  EXPECT_TRUE(Near(QPoint(copy.width(), copy.height()), QPoint(original.width(), original.height())));
  EXPECT_GT(CountColor(plot->Image(), QRect(copy.left(), copy.top() + 3, 1, copy.height() - 6), ColorSlotColor(kSelectedObjectSlot)),
            copy.height() / 2);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_object_pasted"));
  // Ctrl+A selects all three; Cut takes them to the clipboard; Paste brings them back.
  PressKey(*plot, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(SelectedCount(*plot), 3u);
  RunMenuCommand(kCommandCut);
  EXPECT_TRUE(plot->plotObjects.empty());
  EXPECT_FALSE(MenuItemEnabled(kCommandSelectAll));
  RunMenuCommand(kCommandPaste);
  ASSERT_EQ(plot->plotObjects.size(), 3u);
  EXPECT_EQ(SelectedCount(*plot), 3u);

  // Bring to Front and Send to Back move the one selected object to the end and the start of the
  // drawing order; with several selected they are greyed.
  EXPECT_FALSE(MenuItemEnabled(kCommandBringToFront));
  ClickAt(*plot, at(90, 90));
  const QRect first = plot->PlotObjectScreenRect(plot->plotObjects[0]);
  ClickAt(*plot, QPoint(first.left(), first.center().y()));
  ASSERT_EQ(SelectedCount(*plot), 1u);
  const uint16_t first_kind = plot->plotObjects[0].kindWord;
  RunMenuCommand(kCommandBringToFront);
  EXPECT_EQ(plot->plotObjects.back().kindWord, first_kind);
  EXPECT_TRUE(plot->plotObjects.back().Selected());
  RunMenuCommand(kCommandSendToBack);
  EXPECT_EQ(plot->plotObjects.front().kindWord, first_kind);
  EXPECT_TRUE(plot->plotObjects.front().Selected());

  // The whole window as a picture on the clipboard and in a file.
  RunMenuCommand(kCommandCopyWindowPicture);
  EXPECT_EQ(QApplication::clipboard()->image().size(), plot->size());
  const fs::path picture = home_ / "plot_picture.png";
  AnswerFileDialogsWith(picture);
  RunMenuCommand(kCommandSaveWindowPicture);
  SetModalDialogTestHook(nullptr);
  QImage saved;
  ASSERT_TRUE(saved.load(QString::fromStdString(picture.string())));
  EXPECT_EQ(saved.size(), plot->size());

  // The Graphics button: its menu lists the drawing modes of the bar; Ellipse chosen there.
  QWidget* graphics = FindControl(*plot->toolBar, kModeGraphics);
  ASSERT_NE(graphics, nullptr);
  QStringList entries;
  QTimer::singleShot(0, [&entries] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    EXPECT_TRUE(SaveScreenshot(*menu, "plot_graphics_menu"));
    for (QAction* action : menu->actions()) {
      entries << action->text();
      if (action->text() == "&Ellipse") ClickAt(*menu, menu->actionGeometry(action).center());
    }
  });
  ClickAt(*graphics, graphics->rect().center());
  Settle();
  EXPECT_EQ(entries, QStringList({"&Line", "&Ellipse", "&Rectangle", "&Diamond", "&Arc", "&Pie", "Poly&gon"}));
  EXPECT_EQ(plot->mode, kModeEllipse);
}

// A rectangle copied from the analysis plot pastes into the performance window and into the
// Monte Carlo window through their Edit menus; there it is selected all, deleted and brought
// back with Undo, and the window's picture goes onto the clipboard.
TEST_F(PlotObjectEditingSessionTest, ObjectsPasteIntoThePerformanceAndMonteCarloWindows) {
  CG2DDraw* plot = OpenAndRun("rc_monte_carlo.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  plot->frame->resize(900, 600);
  Settle();
  const QRect area = plot->Layouts()[0].plot;
  ChooseMode(*plot, kModeRectangle);
  DragFromTo(*plot, area.topLeft() + QPoint(20, 20), area.topLeft() + QPoint(120, 80));
  plot->setFocus();
  PressKey(*plot, Qt::Key_E, Qt::ControlModifier);
  ClickAt(*plot, area.topLeft() + QPoint(20, 50));
  ASSERT_TRUE(plot->plotObjects[0].Selected());
  RunMenuCommand(kCommandCopy);

  for (const int window : {kCommandAddPerformanceWindow, kCommandAddHistogram}) {
    CMDIFrame* frame = AddHighYWindow(window);
    ASSERT_NE(frame, nullptr) << window;
    TheMainFrame->MdiClient().setActiveSubWindow(frame);
    frame->view->setFocus();
    Settle();
    auto* view = dynamic_cast<CANDraw*>(frame->view);
    ASSERT_NE(view, nullptr);
    const size_t before = view->plotObjects.size();
    EXPECT_FALSE(MenuItemEnabled(kCommandCut)) << window;
    ASSERT_TRUE(MenuItemEnabled(kCommandPaste)) << window;
    RunMenuCommand(kCommandPaste);
    ASSERT_EQ(view->plotObjects.size(), before + 1) << window;
    const PlotObject& pasted = view->plotObjects.back();
    EXPECT_EQ(pasted.Kind(), kPlotRectangle);
    EXPECT_EQ(pasted.AnalysisKind(), view->analysisKind);
    const QRect shown = view->PlotObjectScreenRect(pasted);
    EXPECT_GT(CountColor(view->Image(), QRect(shown.left(), shown.top() + 3, 1, shown.height() - 6),
                         ColorSlotColor(kSelectedObjectSlot)),
              shown.height() / 2)
        << window;
    EXPECT_TRUE(SaveScreenshot(view->Image(), window == kCommandAddPerformanceWindow ? "performance_object_pasted"
                                                                                        : "monte_carlo_object_pasted"));
    EXPECT_TRUE(MenuItemEnabled(kCommandCopy)) << window;
    RunMenuCommand(kCommandSelectAll);
    RunMenuCommand(kCommandClear);
    EXPECT_EQ(view->plotObjects.size(), 0u) << window;
    RunMenuCommand(kCommandUndo);
    EXPECT_EQ(view->plotObjects.size(), before + 1) << window;
    ASSERT_TRUE(MenuItemEnabled(kCommandCopyWindowPicture)) << window;
    RunMenuCommand(kCommandCopyWindowPicture);
    EXPECT_EQ(QApplication::clipboard()->image().size(), view->size()) << window;
  }

  // The analysis closed, the circuit saved, closed and opened again: its transient brings both
  // windows back with the pasted rectangle.
  CMDIFrame* circuit_frame = plot->circuitView->frame;
  plot->frame->close();
  Settle();
  TheMainFrame->MdiClient().setActiveSubWindow(circuit_frame);
  PressKey(*circuit_frame->view, Qt::Key_S, Qt::ControlModifier);
  Settle();
  circuit_frame->close();
  Settle();
  CMDIFrame* reopened = OpenThroughFileOpen(home_ / "data" / "rc_monte_carlo.cir");
  ASSERT_NE(reopened, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(reopened);
  RunMenuCommand(kCommandAnalysisTransient);
  Settle();
  ASSERT_NE(ActivePlotView(), nullptr);
  int windows = 0;
  for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
    if (dynamic_cast<CPMFrame*>(child) == nullptr && dynamic_cast<CMCFrame*>(child) == nullptr) continue;
    ++windows;
    const auto* view = dynamic_cast<CANDraw*>(dynamic_cast<CMDIFrame*>(child)->view);
    ASSERT_EQ(view->plotObjects.size(), 1u) << child->windowTitle().toStdString();
    EXPECT_EQ(view->plotObjects[0].Kind(), kPlotRectangle);
  }
  EXPECT_EQ(windows, 2);
}

// Keep Cursors on Same Branch over the runs of a Monte Carlo transient: Up takes the left cursor
// to the next run and leaves the right one; the command then brings the right cursor into the
// left one's run, and from then on Up takes both along.
TEST_F(PlotObjectEditingSessionTest, KeepCursorsOnSameBranchTakesTheOtherCursorAlongUpAndDown) {
  CG2DDraw* plot = OpenAndRun("rc_monte_carlo.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  plot->setFocus();
  EXPECT_FALSE(MenuItemEnabled(kCommandKeepCursorsOnSameBranch));
  PressKey(*plot, Qt::Key_F8);
  ASSERT_EQ(plot->mode, kModeCursor);
  const PlotGraph& g = plot->analysis.Graphs()[static_cast<size_t>(plot->CurrentGraph())];
  ASSERT_EQ(g.cursors[0].run, g.cursors[1].run);
  const int start = g.cursors[0].run;
  PressKey(*plot, Qt::Key_Up);
  ASSERT_NE(g.cursors[0].run, start);
  EXPECT_EQ(g.cursors[1].run, start);
  ASSERT_TRUE(MenuItemEnabled(kCommandKeepCursorsOnSameBranch));
  RunMenuCommand(kCommandKeepCursorsOnSameBranch);
  EXPECT_EQ(g.cursors[1].run, g.cursors[0].run);
  QAction* item = TheMainFrame->FindMenuItem(kCommandKeepCursorsOnSameBranch);
  emit qobject_cast<QMenu*>(item->parent())->aboutToShow();
  EXPECT_TRUE(item->isChecked());
  const int second = g.cursors[0].run;
  PressKey(*plot, Qt::Key_Up);
  EXPECT_NE(g.cursors[0].run, second);
  EXPECT_EQ(g.cursors[1].run, g.cursors[0].run);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_cursors_same_branch"));
  // Off again: Up moves the left cursor alone.
  RunMenuCommand(kCommandKeepCursorsOnSameBranch);
  const int right = g.cursors[1].run;
  PressKey(*plot, Qt::Key_Up);
  EXPECT_EQ(g.cursors[1].run, right);
  EXPECT_NE(g.cursors[0].run, right);
}

// Ctrl+Alt+S switches the automatic ranges to the table rounding: Auto Scale (F6) then gives the
// curves other ranges, of five steps of a mantissa of the table; Ctrl+Alt+S again and F6 give
// the decade rounding's ranges back. The plot's font, changed with Font..., comes back
// with the circuit after it is saved and opened again.
TEST_F(PlotObjectEditingSessionTest, TableRoundingSwitchesWithCtrlAltSAndThePlotFontIsKeptWithTheCircuit) {
  CG2DDraw* plot = OpenAndRun("rc_filter.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  plot->setFocus();
  const auto ranges = [&plot] {
    std::vector<double> r;
    for (const PlotGraph& g : plot->analysis.Graphs()) r.insert(r.end(), {g.xMin, g.xMax, g.yMin, g.yMax});
    return r;
  };
  PressKey(*plot, Qt::Key_F6);
  const std::vector<double> decades = ranges();
  PressKey(*plot, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_TRUE(PlotTableRounding);
  PressKey(*plot, Qt::Key_F6);
  // Other ranges than the decades gave, each of five steps of a mantissa of the table.
  EXPECT_NE(ranges(), decades);
  for (const PlotGraph& g : plot->analysis.Graphs()) {
    if ((g.flags & kGraphPlot) == 0 || g.digital || !g.yLinear || g.yMin == g.yMax) continue;
    const double step = std::fabs(g.yMax - g.yMin) / 5;
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)) - 1);
    bool in_table = false;
    for (const double m : {10.0, 12.0, 15.0, 16.0, 20.0, 25.0, 30.0, 40.0, 50.0, 60.0, 75.0, 80.0}) {
      in_table = in_table || std::fabs(mantissa - m) < 1e-6;
    }
    EXPECT_TRUE(in_table) << g.yText << " " << g.yMin << " to " << g.yMax;
  }
  PressKey(*plot, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(PlotTableRounding);
  PressKey(*plot, Qt::Key_F6);
  EXPECT_EQ(ranges(), decades);

  // Font... with no object selected: the plot's own font, 20 points.
  SetModalDialogTestHook([](QDialog& shown) {
    auto* dialog = dynamic_cast<QFontDialog*>(&shown);
    ASSERT_NE(dialog, nullptr);
    QFont chosen = dialog->currentFont();
    chosen.setPointSize(20);
    dialog->setCurrentFont(chosen);
    dialog->accept();
  });
  RunMenuCommand(kCommandPlotFont);
  SetModalDialogTestHook(nullptr);
  const FontSpec chosen = plot->textFont;
  const int label_height = QFontMetrics(plot->labelFont).height();
  // The analysis ended, the circuit saved, closed and opened again: the plot has that font.
  CCTDraw* circuit = plot->circuitView;
  ASSERT_NE(circuit, nullptr);
  plot->frame->close();
  Settle();
  circuit->setFocus();
  PressKey(*circuit, Qt::Key_S, Qt::ControlModifier);
  ASSERT_FALSE(circuit->IsModified());
  circuit->frame->close();
  Settle();
  CMDIFrame* reopened = OpenThroughFileOpen(home_ / "data" / "rc_filter.cir");
  ASSERT_NE(reopened, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(reopened);
  RunMenuCommand(kCommandAnalysisTransient);
  CG2DDraw* again = ActivePlotView();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->limitsDialog, nullptr);
  ASSERT_TRUE(PressRun(*again));
  EXPECT_FALSE(FontSpec::Differs(again->textFont, chosen));
  EXPECT_EQ(QFontMetrics(again->labelFont).height(), label_height);
  EXPECT_TRUE(SaveScreenshot(again->Image(), "plot_font_reopened"));
}

}  // namespace

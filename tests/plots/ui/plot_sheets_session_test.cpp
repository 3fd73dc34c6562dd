// Scripted sessions on the real windows: the cursor tags that follow the cursors, the tags made
// from the cursors and a text placed in Text mode, seen in the plot's pixels, kept with the
// circuit when it is saved and back in the plot after the circuit is opened again; and the
// pages of the plot's Properties sheet, each changing what the plot shows.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFontDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/new_window_defaults.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "expr/expr_engine_values.h"
#include "core/message_buttons.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/analysis_text_sheet.h"
#include "plots/ui/limits_dialog.h"
#include "plots/ui/plot_properties_sheet.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/limits_run.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/sheet_input.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace fs = std::filesystem;

namespace {

// Pixels of a colour inside a rectangle of an image.
int CountColor(const QImage& image, const QRect& area, const QColor& color) {
  int count = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (image.pixelColor(x, y) == color) ++count;
    }
  }
  return count;
}

// Clicks the sheet's tab of a page.
void ChoosePage(QDialog& sheet, const char* title) {
  auto* tabs = sheet.findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->tabText(i) == QString(title)) {
      ClickAt(*tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
      return;
    }
  }
  ADD_FAILURE() << "no page " << title;
}

// Clicks a row of a list control.
void ChooseRow(QDialog& sheet, int id, int row) {
  auto* list = qobject_cast<QListWidget*>(FindControl(sheet, id));
  ASSERT_NE(list, nullptr) << id;
  ClickAt(*list->viewport(), list->visualItemRect(list->item(row)).center());
}

// Chooses a row of a drop-down list as the user does: a click opens its list, the arrow keys go
// down to the row and Return takes it.
void ChooseComboRow(QDialog& sheet, int id, int row) {
  auto* combo = qobject_cast<QComboBox*>(FindControl(sheet, id));
  ASSERT_NE(combo, nullptr) << id;
  ClickAt(*combo, combo->rect().center());
  QApplication::processEvents();
  QAbstractItemView& list = *combo->view();
  ASSERT_TRUE(list.isVisible()) << id;
  ASSERT_GE(row, list.currentIndex().row()) << id;
  for (int k = list.currentIndex().row(); k < row; ++k) PressKey(list, Qt::Key_Down);
  PressKey(list, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(list.isVisible()) << id;
  ASSERT_EQ(combo->currentIndex(), row) << id;
}

// Types a value into a field and leaves it, as the user finishes an edit.
void TypeAndLeave(QDialog& sheet, int id, const char* text) {
  TypeIntoControl(sheet, id, text);
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(FindControl(sheet, id), &leave);
}

class PlotSheetsSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_plot_tags_"); }

  CCTDraw* Open(const fs::path& path) { return OpenViewThroughFileOpen<CCTDraw>(path); }

  static void RunMenuCommand(int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }

  // The transient analysis of the circuit window, run with the Limits dialog's Run button.
  CG2DDraw* RunTransient(CCTDraw& view) {
    if (ActivePlotView() == nullptr) {
      view.frame->setFocus();
      TheMainFrame->MdiClient().setActiveSubWindow(view.frame);
      RunMenuCommand(kCommandAnalysisTransient);
      if (ActivePlotView() != nullptr) ActivePlotView()->frame->resize(900, 600);
    }
    CG2DDraw* plot = ActivePlotView();
    if (plot == nullptr) return nullptr;
    // A Limits dialog closed by a sheet goes as the event loop runs; Limits (F9) brings it back.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (plot->limitsDialog == nullptr || !plot->limitsDialog->isVisible()) RunMenuCommand(kCommandLimits);
    if (plot->limitsDialog == nullptr) return nullptr;
    QApplication::processEvents();
    return ClickLimitsRun(*plot) && plot->lastResult == 0 ? plot : nullptr;
  }
};

TEST_F(PlotSheetsSessionTest, TagsAndATextAreDrawnSavedWithTheCircuitAndBackAfterReopening) {
  const fs::path path = Example("rc_filter.cir");
  CCTDraw* circuit = Open(path);
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = RunTransient(*circuit);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  plot->setFocus();

  // F8: the cursors with their "X,Y" tags, framed labels over the plot; Tab makes v(OUT) the
  // current graph, whose values they show.
  PressKey(*plot, Qt::Key_F8);
  ASSERT_EQ(plot->mode, kModeCursor);
  PressKey(*plot, Qt::Key_Tab);
  ASSERT_EQ(plot->analysis.Graphs()[static_cast<size_t>(plot->CurrentGraph())].yText, "v(OUT)");
  const int current = plot->CurrentGraph();
  const QRect area = plot->Layouts()[0].plot;
  ClickAt(*plot, QPoint(area.left() + area.width() / 4, area.center().y()));
  ClickAt(*plot, QPoint(area.left() + area.width() * 3 / 4, area.center().y()), Qt::NoModifier, Qt::RightButton);
  const QRect left_tag = plot->trackers[4].Rect();
  ASSERT_TRUE(plot->trackers[4].HasBitmap());
  EXPECT_TRUE(area.contains(left_tag));
  EXPECT_GT(CountColor(plot->Image(), left_tag, ColorSlotColor(11)), left_tag.width());
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_cursor_tags"));
  // Ctrl+Shift+C takes the tags off and puts back exactly what was under them; again: back.
  const QImage with_tags = plot->Image().copy();
  PressKey(*plot, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(plot->trackerCursor);
  EXPECT_EQ(CountColor(plot->Image(), left_tag.adjusted(1, 1, -1, -1), ColorSlotColor(11)), 0);
  PressKey(*plot, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(plot->Image(), with_tags);
  // Ctrl+I adds the X and Y tags at the plot's edges.
  PressKey(*plot, Qt::Key_I, Qt::ControlModifier);
  EXPECT_TRUE(plot->trackers[0].HasBitmap());
  EXPECT_GE(plot->trackers[0].Rect().bottom(), area.bottom() - plot->trackers[0].Rect().height() - 1);
  EXPECT_LE(plot->trackers[2].Rect().left(), area.left() + 1);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_cursor_tags_intercept"));
  PressKey(*plot, Qt::Key_I, Qt::ControlModifier);

  // Ctrl+N: the current graph divided by its value at the active cursor (the right one, moved
  // last), which becomes 1 there; again: back as it was.
  const PlotGraph& g = plot->analysis.Graphs()[static_cast<size_t>(current)];
  ASSERT_EQ(plot->activeCursor, 1);
  const double right_y = g.cursors[1].y;
  ASSERT_NE(right_y, 0.0);
  PressKey(*plot, Qt::Key_N, Qt::ControlModifier);
  ASSERT_GT(plot->normalizations.size(), static_cast<size_t>(current));
  EXPECT_DOUBLE_EQ(plot->normalizations[static_cast<size_t>(current)].value, right_y);
  EXPECT_NEAR(g.cursors[1].y, 1.0, 1e-9);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_normalized_at_cursor"));
  PressKey(*plot, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(plot->normalizations[static_cast<size_t>(current)].value, 0.0);
  EXPECT_NEAR(g.cursors[1].y, right_y, 1e-9 * std::fabs(right_y));
  // Ctrl+M: the tool tip at the mouse shows the values under it.
  PressKey(*plot, Qt::Key_M, Qt::ControlModifier);
  const QPoint over(area.left() + area.width() / 3, area.top() + area.height() / 2);
  SendMouseEvent(*plot, QEvent::MouseMove, over, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(QToolTip::text().toStdString(), plot->CursorTipText(over));
  EXPECT_NE(QToolTip::text().indexOf(','), -1);
  PressKey(*plot, Qt::Key_M, Qt::ControlModifier);

  // Scope > Tags: a point tag at the left cursor and a horizontal tag between the two.
  RunMenuCommand(17184);
  RunMenuCommand(17186);
  ASSERT_EQ(plot->plotObjects.size(), 2u);
  const PlotObject point_tag = plot->plotObjects[0];
  EXPECT_EQ(point_tag.kindWord, kPlotPointTag | kPlotArrowFilled);
  EXPECT_EQ(point_tag.x1, g.cursors[0].x);
  EXPECT_EQ(point_tag.y1, g.cursors[0].y);
  const PlotObject span = plot->plotObjects[1];
  EXPECT_EQ(span.Kind(), kPlotHorizontalTag);
  EXPECT_EQ(span.x2 - span.x1, g.cursors[1].x - g.cursors[0].x);
  const QColor tag_color = ColorSlotColor(point_tag.lineColor);
  EXPECT_GT(CountColor(plot->Image(), plot->PlotObjectScreenRect(point_tag), tag_color), 10);
  EXPECT_GT(CountColor(plot->Image(), plot->PlotObjectScreenRect(span), tag_color), 10);
  EXPECT_TRUE(circuit->IsModified());

  // Ctrl+T, then a click: the Analysis Text sheet takes a text of two lines, kept at its data point.
  PressKey(*plot, Qt::Key_T, Qt::ControlModifier);
  ASSERT_EQ(plot->mode, kModeText);
  const QPoint text_at(area.left() + area.width() / 2, area.top() + area.height() / 3);
  std::string caption;
  SetModalDialogTestHook([&](QDialog& dialog) {
    caption = dialog.windowTitle().toStdString();
    auto* edit = qobject_cast<QPlainTextEdit*>(FindControl(dialog, kIdAnalysisTextEdit));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    for (const char* key : {"R", "C", "\r", "1", "k"}) {
      QKeyEvent press(QEvent::KeyPress, *key == '\r' ? Qt::Key_Return : 0, Qt::NoModifier, QString(key));
      QApplication::sendEvent(edit, &press);
    }
    auto* relative = qobject_cast<QRadioButton*>(FindControl(dialog, kIdAnalysisTextRelative));
    EXPECT_TRUE(relative->isChecked());
    EXPECT_TRUE(SaveScreenshot(dialog, "plot_analysis_text_sheet"));
    ClickAt(*FindControl(dialog, kIdOk), QPoint(5, 5));
  });
  ClickAt(*plot, text_at);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(caption, "Analysis Text");
  ASSERT_EQ(plot->plotObjects.size(), 3u);
  const PlotObject text = plot->plotObjects[2];
  EXPECT_EQ(text.text, "RC\r\n1k");
  EXPECT_EQ(text.graph1, current);
  const QRect text_rect = plot->PlotObjectScreenRect(text);
  EXPECT_LE((text_rect.topLeft() - text_at).manhattanLength(), 1);
  const QColor plot_background = ColorSlotColor(plot->GetPlotBackgroundSlot());
  EXPECT_GT(text_rect.width() * text_rect.height() - CountColor(plot->Image(), text_rect, plot_background), 10);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_tags_and_text"));
  // Zoomed in, the text keeps to its data point, which moves in the window.
  PressKey(*plot, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_GT((plot->PlotObjectScreenRect(plot->plotObjects[2]).topLeft() - text_at).manhattanLength(), 10);
  EXPECT_EQ(plot->plotObjects[2].x1, text.x1);
  EXPECT_EQ(plot->plotObjects[2].y1, text.y1);
  PressKey(*plot, Qt::Key_Z, Qt::ControlModifier);

  // The analysis closed (a circuit whose analysis is set up is not saved), saved with the
  // circuit; the circuit closed and opened again: the same objects in the plot.
  plot->frame->close();
  QApplication::processEvents();
  circuit->setFocus();
  PressKey(*circuit, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(circuit->IsModified());
  std::ifstream saved(path);
  std::stringstream bytes;
  bytes << saved.rdbuf();
  EXPECT_NE(bytes.str().find("[AObject]"), std::string::npos);
  circuit->frame->close();
  QApplication::processEvents();
  CCTDraw* reopened = Open(path);
  ASSERT_NE(reopened, nullptr);
  CG2DDraw* again = RunTransient(*reopened);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->plotObjects.size(), 3u);
  // The file keeps 16 digits of each coordinate.
  EXPECT_NEAR(again->plotObjects[0].x1, point_tag.x1, 1e-15 * std::fabs(point_tag.x1));
  EXPECT_NEAR(again->plotObjects[1].anchor, span.anchor, 1e-15 * std::fabs(span.anchor));
  EXPECT_EQ(again->plotObjects[2].text, "RC\r\n1k");
  EXPECT_GT(CountColor(again->Image(), again->PlotObjectScreenRect(again->plotObjects[0]), tag_color), 10);
  const QRect text_again = again->PlotObjectScreenRect(again->plotObjects[2]);
  EXPECT_GT(text_again.width() * text_again.height() - CountColor(again->Image(), text_again, plot_background), 10);
  EXPECT_TRUE(SaveScreenshot(again->Image(), "plot_tags_reopened"));

  // "&Font..." with the text selected (Select mode's click opens its sheet; Cancel leaves it
  // selected): the text takes the font, the plot's labels keep theirs. With nothing selected,
  // the view's own font: the labels grow and the plot gives them room.
  again->setFocus();
  PressKey(*again, Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(again->mode, kModeSelect);
  SetModalDialogTestHook([](QDialog& dialog) { ClickAt(*FindControl(dialog, kIdCancel), QPoint(5, 5)); });
  ClickAt(*again, text_again.center());
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(again->plotObjects[2].Selected());
  const auto choose_size = [](int points) {
    SetModalDialogTestHook([points](QDialog& shown) {
      auto* dialog = dynamic_cast<QFontDialog*>(&shown);
      ASSERT_NE(dialog, nullptr);
      QFont chosen = dialog->currentFont();
      chosen.setPointSize(points);
      dialog->setCurrentFont(chosen);
      dialog->accept();
    });
  };
  const QRect plot_area = again->Layouts()[0].plot;
  choose_size(28);
  RunMenuCommand(kCommandPlotFont);
  SetModalDialogTestHook(nullptr);
  EXPECT_GT(again->PlotObjectScreenRect(again->plotObjects[2]).height(), text_again.height() * 3 / 2);
  EXPECT_EQ(again->Layouts()[0].plot, plot_area);
  ClickAt(*again, QPoint(2, 2));
  ASSERT_FALSE(again->plotObjects[2].Selected());
  reopened->SetModified(false);
  const QImage small_labels = again->Image().copy();
  choose_size(20);
  RunMenuCommand(kCommandPlotFont);
  SetModalDialogTestHook(nullptr);
  EXPECT_TRUE(reopened->IsModified());
  EXPECT_LT(again->Layouts()[0].plot.height(), plot_area.height());
  EXPECT_NE(again->Image(), small_labels);
  EXPECT_TRUE(SaveScreenshot(again->Image(), "plot_font_of_text_and_view"));
  // Delete All Objects clears the plot of them and the circuit changes.
  RunMenuCommand(17166);
  EXPECT_TRUE(again->plotObjects.empty());
  EXPECT_TRUE(reopened->IsModified());
  again->frame->close();
  QApplication::processEvents();
}

// The plot's drawing modes from its tool bar: a line dragged over the output's curve, a
// rectangle, and a closed polygon clicked point by point and closed with a double click. They
// are kept in the units of the graph under them, so a zoom moves them with the curves, and they
// come back with the circuit after it is saved and opened again. The Tool Bar page of F10's
// sheet takes the window's bar away and brings it back.
TEST_F(PlotSheetsSessionTest, ShapesDrawnWithTheMouseFollowTheirGraphAndComeBackWithTheCircuit) {
  const fs::path path = Example("rc_filter.cir");
  CCTDraw* circuit = Open(path);
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = RunTransient(*circuit);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_NE(plot->toolBar, nullptr);
  const auto choose_mode = [&plot](int mode) {
    QWidget* button = FindControl(*plot->toolBar, mode);
    ASSERT_NE(button, nullptr) << mode;
    ClickAt(*button, button->rect().center());
    ASSERT_EQ(plot->mode, mode);
  };
  const QRect area = plot->Layouts()[0].plot;
  const auto at = [&area](int x_percent, int y_percent) {
    return QPoint(area.left() + area.width() * x_percent / 100, area.top() + area.height() * y_percent / 100);
  };
  const QColor background = ColorSlotColor(plot->GetPlotBackgroundSlot());
  // Whether a pixel near the point differs from the plot's background.
  const auto drawn_near = [&](CG2DDraw& view, QPoint point) {
    const QRect box(point - QPoint(2, 2), QSize(5, 5));
    return CountColor(view.Image(), box, background) < box.width() * box.height();
  };

  choose_mode(kModeLine);
  const QPoint line_from = at(10, 20);
  const QPoint line_to = at(40, 70);
  const QPoint line_middle = (line_from + line_to) / 2;
  ASSERT_FALSE(drawn_near(*plot, line_middle));
  DragFromTo(*plot, line_from, line_to);
  choose_mode(kModeRectangle);
  DragFromTo(*plot, at(55, 15), at(75, 35));
  choose_mode(kModePolygon);
  ClickAt(*plot, at(60, 60));
  ClickAt(*plot, at(90, 60));
  DoubleClickAt(*plot, at(75, 90));
  ASSERT_EQ(plot->plotObjects.size(), 3u);
  const PlotObject line = plot->plotObjects[0];
  const PlotObject box = plot->plotObjects[1];
  const PlotObject polygon = plot->plotObjects[2];
  EXPECT_EQ(line.Kind(), kPlotLine);
  EXPECT_EQ(line.graph1, plot->GraphAtPoint(line_from));
  EXPECT_GE(line.graph1, 0);
  EXPECT_EQ(box.Kind(), kPlotRectangle);
  EXPECT_EQ(polygon.Kind(), kPlotPolygon);
  // Three points and the first again: the polygon is closed.
  ASSERT_EQ(polygon.points.size(), 4u);
  EXPECT_EQ(polygon.points.front(), polygon.points.back());
  EXPECT_TRUE(circuit->IsModified());
  EXPECT_TRUE(drawn_near(*plot, line_middle));
  EXPECT_TRUE(drawn_near(*plot, at(55, 25)));  // the rectangle's left side
  EXPECT_TRUE(drawn_near(*plot, (at(75, 90) + at(60, 60)) / 2));  // the closing edge
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_shapes_drawn"));

  // A polygon with a point beyond the plot's right edge, closed with the right button: that
  // point keeps to the edge's side, 100 pixels beyond it, whatever the zoom.
  ASSERT_LT(area.right() + 4, plot->width());
  ClickAt(*plot, at(80, 10));
  ClickAt(*plot, QPoint(area.right() + 4, at(0, 30).y()));
  ClickAt(*plot, at(85, 40));
  ClickAt(*plot, at(85, 40), Qt::NoModifier, Qt::RightButton);
  ASSERT_EQ(plot->plotObjects.size(), 4u);
  const PlotObject& beyond = plot->plotObjects[3];
  ASSERT_EQ(beyond.points.size(), 4u);
  EXPECT_EQ(beyond.points[1].xSide, 2);
  EXPECT_EQ(beyond.points[1].ySide, 0);
  EXPECT_EQ(plot->PolygonPointToScreen(beyond, beyond.points[1]).x(), area.right() + 100);

  // Zoomed in, the line's ends stay on their data, which move in the window.
  PressKey(*plot, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(plot->PolygonPointToScreen(plot->plotObjects[3], plot->plotObjects[3].points[1]).x(),
            plot->Layouts()[0].plot.right() + 100);
  const QPoint zoomed_from = plot->DataPointToScreen(line.graph1, line.x1, line.y1);
  const QPoint zoomed_to = plot->DataPointToScreen(line.graph1, line.x2, line.y2);
  EXPECT_GT((zoomed_from - line_from).manhattanLength(), 10);
  EXPECT_EQ(plot->plotObjects[0].x1, line.x1);
  const QPoint zoomed_middle = (zoomed_from + zoomed_to) / 2;
  if (area.contains(zoomed_middle)) {
    EXPECT_TRUE(drawn_near(*plot, zoomed_middle));
  }
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_shapes_zoomed"));
  PressKey(*plot, Qt::Key_Z, Qt::ControlModifier);

  // The analysis closed (a circuit whose analysis is set up is not saved), saved, closed and
  // opened again: the same shapes on the plot.
  plot->frame->close();
  QApplication::processEvents();
  circuit->setFocus();
  PressKey(*circuit, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(circuit->IsModified());
  circuit->frame->close();
  QApplication::processEvents();
  CCTDraw* reopened = Open(path);
  ASSERT_NE(reopened, nullptr);
  CG2DDraw* again = RunTransient(*reopened);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->plotObjects.size(), 4u);
  EXPECT_EQ(again->plotObjects[3].points[1].xSide, 2);
  EXPECT_EQ(again->plotObjects[0].Kind(), kPlotLine);
  EXPECT_NEAR(again->plotObjects[0].x2, line.x2, 1e-15 * std::fabs(line.x2));
  EXPECT_EQ(again->plotObjects[1].Kind(), kPlotRectangle);
  ASSERT_EQ(again->plotObjects[2].points.size(), 4u);
  EXPECT_NEAR(again->plotObjects[2].points[1].y, polygon.points[1].y, 1e-12 * std::fabs(polygon.points[1].y) + 1e-15);
  // Drawn where the reopened window's scales put them (its window keeps the place it was closed
  // in, so the pixels are its own): the line through its middle, the rectangle along its edge.
  const QRect line_rect = again->PlotObjectScreenRect(again->plotObjects[0]);
  EXPECT_TRUE(drawn_near(*again, line_rect.center()));
  const QRect box_rect = again->PlotObjectScreenRect(again->plotObjects[1]);
  EXPECT_TRUE(drawn_near(*again, QPoint(box_rect.left(), box_rect.center().y())));
  EXPECT_TRUE(SaveScreenshot(again->Image(), "plot_shapes_reopened"));

  // "C&olor..." on the selected rectangle: its lines take the colour, its fill stays none.
  again->setFocus();
  PressKey(*again, Qt::Key_E, Qt::ControlModifier);
  ClickAt(*again, at(55, 25));
  ASSERT_TRUE(again->plotObjects[1].Selected());
  constexpr int kChosenColor = 10;
  ASSERT_NE(again->plotObjects[1].lineColor, kChosenColor);
  SetModalDialogTestHook([](QDialog& shown) { ChooseInColorDialog(shown, kChosenColor); });
  RunMenuCommand(kModeColor);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(again->plotObjects[1].lineColor, kChosenColor);
  EXPECT_EQ(again->plotObjects[1].fillColor, kPlotNoColor);
  EXPECT_NE(again->plotObjects[0].lineColor, kChosenColor);
  ClickAt(*again, at(30, 90));
  ASSERT_FALSE(again->plotObjects[1].Selected());
  const QRect colored = again->PlotObjectScreenRect(again->plotObjects[1]);
  EXPECT_GT(CountColor(again->Image(), QRect(colored.topLeft(), QSize(colored.width(), 1)), ColorSlotColor(kChosenColor)),
            colored.width() / 2);
  EXPECT_TRUE(reopened->IsModified());

  // F10's Tool Bar page: "All Off" takes the window's bar away and the plot takes its room;
  // "&Default" brings it back.
  ASSERT_NE(again->toolBar, nullptr);
  ASSERT_TRUE(again->toolBar->isVisible());
  const int top_with_bar = again->geometry().top();
  EXPECT_GT(top_with_bar, 0);
  for (const int choice : {20105, 20027}) {
    SetModalDialogTestHook([&](QDialog& sheet) {
      ChoosePage(sheet, "Tool Bar");
      ClickAt(*FindControl(sheet, choice), QPoint(5, 5));
      if (choice == 20105) {
        EXPECT_TRUE(SaveScreenshot(sheet, "plot_tool_bar_page"));
      }
      ClickAt(*FindControl(sheet, kIdOk), QPoint(5, 5));
    });
    again->setFocus();
    PressKey(*again, Qt::Key_F10);
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
    if (choice == 20105) {
      EXPECT_FALSE(again->toolBar->isVisible());
      EXPECT_EQ(again->geometry().top(), 0);
      EXPECT_TRUE(SaveScreenshot(*again->frame, "plot_without_tool_bar"));
    } else {
      EXPECT_TRUE(again->toolBar->isVisible());
      EXPECT_EQ(again->geometry().top(), top_with_bar);
    }
  }
  again->frame->close();
  QApplication::processEvents();
}

// F10's sheet, page by page, as the user works it: each page's choice shows in the plot's
// pixels after Apply, Cancel puts the plot back, and OK carries the choices into the waveform
// rows and the numeric output of the next run.
TEST_F(PlotSheetsSessionTest, EachPropertiesPageChangesWhatThePlotShows) {
  const fs::path path = Example("rc_filter.cir");
  CCTDraw* circuit = Open(path);
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = RunTransient(*circuit);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_GE(plot->analysis.Graphs().size(), 2u);
  const PlotGraph& in = plot->analysis.Graphs()[0];
  const PlotGraph& out = plot->analysis.Graphs()[1];
  ASSERT_EQ(in.plotGroup, out.plotGroup);  // one band for both
  const QColor out_color = ColorSlotColor(out.style.lineColor);
  const QRect out_area = plot->Layouts()[1].plot;
  ASSERT_GT(CountColor(plot->Image(), out_area, out_color), out_area.width() / 2);
  const QColor background = plot->Image().pixelColor(out_area.left() + 3, out_area.top() + 3);
  const double x_max = in.xMax;

  // Cancel after changes: the plot is as it was.
  SetModalDialogTestHook([&](QDialog& sheet) {
    ChoosePage(sheet, "Plot");
    ChooseRow(sheet, kIdPlotWaveforms, 1);
    ClickControl(sheet, kIdPlotShow);
    ClickControl(sheet, kIdApplyNow);
    EXPECT_LT(CountColor(plot->Image(), plot->Layouts()[1].plot, out_color), out_area.width() / 8);
    ClickControl(sheet, kIdCancel);
  });
  PressKey(*plot, Qt::Key_F10);
  EXPECT_GT(CountColor(plot->Image(), plot->Layouts()[1].plot, out_color), out_area.width() / 2);
  EXPECT_FALSE(out.hidden);

  std::string header_text;
  SetModalDialogTestHook([&](QDialog& sheet) {
    EXPECT_EQ(sheet.windowTitle().toStdString(), "Properties");
    // Plot: v(OUT) goes into a graph of its own, a band below the first; the title is typed.
    ChoosePage(sheet, "Plot");
    ChooseRow(sheet, kIdPlotWaveforms, 1);
    auto* group = qobject_cast<QComboBox*>(FindControl(sheet, kIdPlotGraph));
    group->setCurrentIndex(1);
    emit group->activated(1);
    ClickControl(sheet, kIdPlotAutoTitle);
    TypeIntoControl(sheet, kIdPlotTitle, "Low pass");
    ClickControl(sheet, kIdApplyNow);
    EXPECT_EQ(out.plotGroup, 2);
    EXPECT_GT(plot->Layouts()[1].plot.top(), plot->Layouts()[0].plot.bottom());
    EXPECT_GT(CountColor(plot->Image(), plot->Layouts()[1].plot, out_color), plot->Layouts()[1].plot.width() / 2);
    EXPECT_TRUE(SaveScreenshot(sheet, "plot_properties_plot_page"));
    // Scales and Formats: X from 2m to 6m on the first graph, its whole group with it.
    ChoosePage(sheet, "Scales and Formats");
    ChooseRow(sheet, kIdScaleWaveforms, 0);
    TypeAndLeave(sheet, kIdScaleLowX, "2m");
    TypeAndLeave(sheet, kIdScaleHighX, "6m");
    // A low end equal to the high one is refused.
    TypeAndLeave(sheet, kIdScaleLowX, "6m");
    ClickControl(sheet, kIdApplyNow);
    EXPECT_DOUBLE_EQ(in.xMin, 2e-3);
    EXPECT_DOUBLE_EQ(in.xMax, 6e-3);
    EXPECT_EQ(plot->PlotValueToPixel(0, 0, 2e-3), plot->Layouts()[0].plot.left());
    EXPECT_TRUE(SaveScreenshot(sheet, "plot_properties_scales_page"));
    // Colors: the graph background yellow (slot 14), v(OUT)'s line in slot 9 and 3 wide.
    ChoosePage(sheet, "Colors, Fonts, and Lines");
    ChooseRow(sheet, kIdColorObjects, 2);
    ClickControl(sheet, kIdColorGrid + 14);
    ChooseRow(sheet, kIdColorObjects, CG2DColorPage::kFixedEntries + 1);
    ClickControl(sheet, kIdLineColorGrid + 9);
    auto* width = qobject_cast<QComboBox*>(FindControl(sheet, kIdColorWidth));
    width->setCurrentIndex(2);
    emit width->activated(2);
    ClickControl(sheet, kIdApplyNow);
    const QRect area = plot->Layouts()[0].plot;
    EXPECT_EQ(plot->Image().pixelColor(area.left() + 3, area.top() + 3), ColorSlotColor(14));
    const QRect out_band = plot->Layouts()[1].plot;
    EXPECT_GT(CountColor(plot->Image(), out_band, ColorSlotColor(9)), out_band.width());
    EXPECT_TRUE(SaveScreenshot(sheet, "plot_properties_colors_page"));
    // Header: a title over two lines and commas between the columns.
    ChoosePage(sheet, "Header");
    auto* left = qobject_cast<QPlainTextEdit*>(FindControl(sheet, kIdHeaderLeft));
    left->setPlainText("Filter check\nsecond line");
    ClickControl(sheet, kIdDelimiterComma);
    EXPECT_TRUE(SaveScreenshot(sheet, "plot_properties_header_page"));
    // Save Waveforms: the name offered for v(OUT); saving waits for the user files.
    ChoosePage(sheet, "Save Waveforms");
    ChooseRow(sheet, kIdSaveWaveforms, 1);
    header_text = qobject_cast<QLineEdit*>(FindControl(sheet, kIdSaveWaveformName))->text().toStdString();
    ClickControl(sheet, kIdOk);
  });
  PressKey(*plot, Qt::Key_F10);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(header_text, out.yText + " vs " + out.xText);
  EXPECT_NE(plot->GetGraphLabel(true, false).find("Low pass"), std::string::npos);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_properties_applied"));
  EXPECT_NE(plot->Image().pixelColor(plot->Layouts()[0].plot.left() + 3, plot->Layouts()[0].plot.top() + 3), background);
  // OK gave the rows the group and the line style: the next run plots with them.
  const WaveformRow& row = plot->analysis.Setups().kinds[kKindTransient].rows[static_cast<size_t>(out.sourceRow)];
  EXPECT_EQ(row.plotGroup, '2');
  EXPECT_EQ(row.style.lineColor, 9);
  EXPECT_EQ(row.style.lineWidth, 3);
  CG2DDraw* again = RunTransient(*circuit);
  ASSERT_EQ(again, plot);
  EXPECT_EQ(plot->analysis.Graphs()[1].style.lineColor, 9);
  EXPECT_EQ(plot->analysis.Graphs()[1].plotGroup, 2);
  EXPECT_DOUBLE_EQ(plot->analysis.Graphs()[0].xMax, x_max);
  std::ifstream numeric(plot->numericOutputPath);
  std::stringstream text;
  text << numeric.rdbuf();
  const std::string output = text.str();
  EXPECT_LT(output.find("Filter check"), output.find("second line")) << output.substr(0, 300);
  EXPECT_NE(output.find("second line"), std::string::npos);
  EXPECT_NE(output.find(','), std::string::npos);
  plot->frame->close();
  QApplication::processEvents();
}

// A scale's end typed as an expression while the analysis is open reads that analysis's values:
// "TMAX/2" is half the time range of its run, which the window's own values (no analysis) do not
// know.
TEST_F(PlotSheetsSessionTest, AScaleEndTypedAsAnExpressionReadsTheOpenAnalysissValues) {
  const fs::path path = Example("rc_filter.cir");
  CCTDraw* circuit = Open(path);
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = RunTransient(*circuit);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_NE(plot->RunDriver(), nullptr);
  const double t_max = plot->RunDriver()->Context().expr.values.tMax;
  ASSERT_GT(t_max, 0.0);
  ASSERT_NE(ThreadExprContext().values.tMax, t_max);
  const PlotGraph& in = plot->analysis.Graphs()[0];
  SetModalDialogTestHook([&](QDialog& sheet) {
    ChoosePage(sheet, "Scales and Formats");
    ChooseRow(sheet, kIdScaleWaveforms, 0);
    TypeAndLeave(sheet, kIdScaleHighX, "TMAX/2");
    ClickControl(sheet, kIdOk);
  });
  PressKey(*plot, Qt::Key_F10);
  SetModalDialogTestHook(nullptr);
  EXPECT_DOUBLE_EQ(in.xMax, t_max / 2);
  plot->frame->close();
  QApplication::processEvents();
}

// The cursor read-out of a DB curve over the frequency gives its slope per hertz until the
// Scales and Formats page's slope unit says dB/Decade; then the RC low-pass, far above its
// corner, reads close to -20 dB a decade. OK gives the waveform row the unit: the next run keeps it.
TEST_F(PlotSheetsSessionTest, TheSlopeUnitOfTheScalesPageGivesTheCursorSlopeInDecibelsPerDecade) {
  const fs::path path = Example("rc_filter_ac.ckt");
  CCTDraw* circuit = Open(path);
  ASSERT_NE(circuit, nullptr);
  circuit->frame->setFocus();
  TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
  RunMenuCommand(kCommandAnalysisAc);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  plot->frame->resize(900, 600);
  QApplication::processEvents();
  ASSERT_TRUE(ClickLimitsRun(*plot));
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  const PlotGraph& gain = plot->analysis.Graphs()[0];
  ASSERT_EQ(gain.axisMarkX, 'F') << gain.xText;
  ASSERT_NE(gain.yText.find("DB"), std::string::npos) << gain.yText;
  plot->setFocus();
  PressKey(*plot, Qt::Key_F8);
  ASSERT_EQ(plot->mode, kModeCursor);
  // The left cursor at 5 kHz, the right one at 50 kHz.
  const int y = plot->Layouts()[0].plot.center().y();
  ClickAt(*plot, QPoint(plot->PlotValueToPixel(0, 0, 5e3), y));
  ClickAt(*plot, QPoint(plot->PlotValueToPixel(0, 0, 50e3), y), Qt::NoModifier, Qt::RightButton);
  const GraphCursor& left = gain.cursors[0];
  const GraphCursor& right = gain.cursors[1];
  ASSERT_GT(right.x, 5 * left.x);
  const auto slope_shown = [&] { return std::stod(plot->CursorValueText(0, 1, 3)); };
  const double per_hertz = (right.y - left.y) / (right.x - left.x);
  EXPECT_NEAR(slope_shown(), per_hertz, std::fabs(per_hertz) * 0.01);
  // The plain slope reads in E notation whatever the Y value format; with both cursors on one X
  // it has no run and reads INF.
  EXPECT_NE(plot->CursorValueText(0, 1, 3).find('E'), std::string::npos) << plot->CursorValueText(0, 1, 3);
  ClickAt(*plot, QPoint(plot->PlotValueToPixel(0, 0, 5e3), y), Qt::NoModifier, Qt::RightButton);
  ASSERT_EQ(right.x, left.x);
  EXPECT_EQ(plot->CursorValueText(0, 1, 3), "INF");
  ClickAt(*plot, QPoint(plot->PlotValueToPixel(0, 0, 50e3), y), Qt::NoModifier, Qt::RightButton);
  ASSERT_GT(right.x, 5 * left.x);

  SetModalDialogTestHook([&](QDialog& sheet) {
    ChoosePage(sheet, "Scales and Formats");
    ChooseRow(sheet, kIdScaleWaveforms, 0);
    auto* slope = qobject_cast<QComboBox*>(FindControl(sheet, kIdScaleSlope));
    ASSERT_NE(slope, nullptr);
    EXPECT_EQ(slope->currentIndex(), kSlopeNormal);
    ChooseComboRow(sheet, kIdScaleSlope, kSlopeDbPerDecade);
    EXPECT_TRUE(SaveScreenshot(sheet, "plot_properties_slope_unit"));
    ClickControl(sheet, kIdOk);
  });
  PressKey(*plot, Qt::Key_F10);
  SetModalDialogTestHook(nullptr);
  EXPECT_NEAR(slope_shown(), -20.0, 0.3);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_cursor_slope_per_decade"));
  EXPECT_EQ(plot->analysis.Setups().kinds[kKindAc].rows[static_cast<size_t>(gain.sourceRow)].slopeMethod, kSlopeDbPerDecade);

  // The next run's graph reads per decade too. (The sheet closed the Limits dialog; F9 brings
  // it back once it is gone.)
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  RunMenuCommand(kCommandLimits);
  QApplication::processEvents();
  ASSERT_NE(plot->limitsDialog, nullptr);
  ASSERT_TRUE(ClickLimitsRun(*plot));
  EXPECT_EQ(plot->analysis.Graphs()[0].slopeMethod, kSlopeDbPerDecade);
  plot->frame->close();
  QApplication::processEvents();
}

// The Colors page's choices are kept with the circuit: after OK, a save, closing and opening the
// circuit again, the next run's plot has them. A circuit whose file has no plot colours keeps the
// colours of new plots, also after it was saved and opened again.
TEST_F(PlotSheetsSessionTest, ColorsChosenOnTheColorsPageComeBackWithTheCircuit) {
  const PlotViewDefaults usual = NewPlotViewDefaults();
  ASSERT_NE(usual.graphBackgroundSlot, 14);
  ASSERT_NE(usual.selectBoxSlot, 10);
  const auto file_text = [](const fs::path& file) {
    std::ifstream in(file);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  // A key line of a saved file, whatever its line end.
  const auto has_line = [](const std::string& text, const std::string& line) {
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
      const size_t end = at + line.size();
      if ((at == 0 || text[at - 1] == '\n') && (end == text.size() || text[end] == '\r' || text[end] == '\n')) return true;
    }
    return false;
  };
  const auto graph_background = [](CG2DDraw& plot) {
    const QRect area = plot.Layouts()[0].plot;
    return plot.Image().pixelColor(area.left() + 3, area.top() + 3);
  };
  const auto save_and_close = [&](CCTDraw& circuit) {
    circuit.setFocus();
    PressKey(circuit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(circuit.IsModified());
    circuit.frame->close();
    QApplication::processEvents();
  };
  const fs::path example = fs::path(QNTR_SOURCE_DIR) / "examples" / "rc_filter.cir";
  ASSERT_EQ(file_text(example).find("Analysis Graph Background"), std::string::npos);

  // The example as it comes: the plot has the usual colours. Saved unchanged and opened again,
  // it still has them, though its file now carries the keys.
  const fs::path plain = home_ / "data" / "rc_plain.cir";
  fs::copy_file(example, plain, fs::copy_options::overwrite_existing);
  CCTDraw* circuit = Open(plain);
  ASSERT_NE(circuit, nullptr);
  CG2DDraw* plot = RunTransient(*circuit);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  EXPECT_EQ(plot->graphBackgroundSlot, usual.graphBackgroundSlot);
  EXPECT_EQ(plot->gridSlot, usual.gridSlot);
  EXPECT_EQ(plot->backgroundSlot, usual.windowBackgroundSlot);
  EXPECT_EQ(plot->selectSlot, usual.selectSlot);
  EXPECT_EQ(plot->selectBoxSlot, usual.selectBoxSlot);
  EXPECT_EQ(graph_background(*plot), ColorSlotColor(usual.graphBackgroundSlot));
  plot->frame->close();
  QApplication::processEvents();
  circuit->SetModified(true);
  save_and_close(*circuit);
  EXPECT_TRUE(has_line(file_text(plain), "Analysis Graph Background=" + std::to_string(usual.graphBackgroundSlot)));
  circuit = Open(plain);
  ASSERT_NE(circuit, nullptr);
  plot = RunTransient(*circuit);
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->graphBackgroundSlot, usual.graphBackgroundSlot);
  EXPECT_EQ(plot->gridSlot, usual.gridSlot);
  EXPECT_EQ(plot->selectSlot, usual.selectSlot);
  EXPECT_EQ(plot->selectBoxSlot, usual.selectBoxSlot);
  plot->frame->close();
  QApplication::processEvents();
  circuit->frame->close();
  QApplication::processEvents();

  // F10's Colors page: the graph background yellow (slot 14) and the select box in slot 10.
  const fs::path path = home_ / "data" / "rc_colors.cir";
  fs::copy_file(example, path, fs::copy_options::overwrite_existing);
  circuit = Open(path);
  ASSERT_NE(circuit, nullptr);
  plot = RunTransient(*circuit);
  ASSERT_NE(plot, nullptr);
  // Visiting the page and leaving with OK sets no colour: the circuit carries none yet.
  SetModalDialogTestHook([&](QDialog& sheet) {
    ChoosePage(sheet, "Colors, Fonts, and Lines");
    ClickControl(sheet, kIdOk);
  });
  PressKey(*plot, Qt::Key_F10);
  EXPECT_EQ(circuit->Document().analysisFile.window.colorKeys, 0u);
  SetModalDialogTestHook([&](QDialog& sheet) {
    ChoosePage(sheet, "Colors, Fonts, and Lines");
    ChooseRow(sheet, kIdColorObjects, 2);
    ClickControl(sheet, kIdColorGrid + 14);
    ChooseRow(sheet, kIdColorObjects, 5);
    ClickControl(sheet, kIdColorGrid + 10);
    ClickControl(sheet, kIdOk);
  });
  PressKey(*plot, Qt::Key_F10);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(graph_background(*plot), ColorSlotColor(14));
  EXPECT_TRUE(circuit->IsModified());
  EXPECT_EQ(circuit->Document().analysisFile.window.colorKeys, kPlotKeyGraphBackground | kPlotKeySelectBox);
  plot->frame->close();
  QApplication::processEvents();
  save_and_close(*circuit);
  // The Analysis section of the saved file (the circuit's own section has a "Select Box Color").
  std::string saved = file_text(path);
  saved = saved.substr(std::min(saved.find("[Analysis]"), saved.size()));
  saved = saved.substr(0, saved.find("\n[", 1));
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(has_line(saved, "Analysis Graph Background=14"));
  EXPECT_TRUE(has_line(saved, "Select Box Color=10"));

  // Opened again and run: the plot has the chosen colours, the others are the usual ones.
  circuit = Open(path);
  ASSERT_NE(circuit, nullptr);
  plot = RunTransient(*circuit);
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->graphBackgroundSlot, 14);
  EXPECT_EQ(plot->selectBoxSlot, 10);
  EXPECT_EQ(plot->gridSlot, usual.gridSlot);
  EXPECT_EQ(plot->selectSlot, usual.selectSlot);
  EXPECT_EQ(graph_background(*plot), ColorSlotColor(14));
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "plot_colors_reopened"));
  // The page shows the kept colour as chosen; Cancel leaves the circuit as it was.
  SetModalDialogTestHook([&](QDialog& sheet) {
    ChoosePage(sheet, "Colors, Fonts, and Lines");
    ChooseRow(sheet, kIdColorObjects, 2);
    EXPECT_TRUE(SaveScreenshot(sheet, "plot_colors_page_reopened"));
    ClickControl(sheet, kIdColorGrid + 11);
    ClickControl(sheet, kIdCancel);
  });
  PressKey(*plot, Qt::Key_F10);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(plot->graphBackgroundSlot, 14);
  EXPECT_FALSE(circuit->IsModified());
  plot->frame->close();
  QApplication::processEvents();
}

}  // namespace

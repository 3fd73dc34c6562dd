// Scripted sessions on the real program with the RC filter whose resistor and capacitor are both
// stepped (examples/rc_filter_3d.cir): its AC analysis is set up from the Analysis menu and run
// from the Analysis Limits dialog. The 3D window the circuit keeps opens with the analysis and
// shows the gain at 100 Hz over R1 and C1; the user turns it by dragging a corner and with the
// keys, places the cursors with the mouse, prints it, and adds a second 3D window of the
// waveform itself through "Add 3D Window..." and its sheet. Screenshots of each view.
#include "specialplots/ui/graph3d_window.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_tool_bar.h"
#include "platform/ui/control_ids.h"
#include "plots/ui/analysis_text_sheet.h"
#include "platform/ui/modal_run.h"
#include "plots/ui/cursor_goto_sheet.h"
#include "specialplots/perf_search.h"
#include "specialplots/ui/graph3d_sheet.h"
#include "tests/specialplots/ui/analysis_session.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/image_pixels.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/sheet_input.h"

namespace {

constexpr int kCommandAcAnalysis = 17601;

double GainDb(double f, double r, double c) {
  const double wrc = 2 * std::numbers::pi * f * r * c;
  return -10.0 * std::log10(1.0 + wrc * wrc);
}

class Graph3DWindowTest : public AnalysisSessionTest {
 protected:
  static std::vector<CG3DFrame*> Frames3D() {
    std::vector<CG3DFrame*> frames;
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      if (auto* frame = dynamic_cast<CG3DFrame*>(child)) frames.push_back(frame);
    }
    return frames;
  }
  // Pixels that differ between two pictures of one size.
  static int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
  }
  // Pixels inside a rectangle that changed from one picture to the next and now lie near a colour
  // (texts are drawn smoothed, so their pixels blend with what lies under them).
  static int PixelsTurnedTo(const QImage& before, const QImage& after, const QRect& rect, const QColor& color) {
    int count = 0;
    const QRect inside = rect.intersected(after.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      for (int x = inside.left(); x <= inside.right(); ++x) {
        const QColor c = after.pixelColor(x, y);
        const int distance =
            std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) + std::abs(c.blue() - color.blue());
        count += before.pixel(x, y) != after.pixel(x, y) && distance < 120 ? 1 : 0;
      }
    }
    return count;
  }
  // Types a text into the Analysis Text sheet's edit in place of what it holds, and presses OK.
  static void AnswerTextSheet(QDialog& dialog, const char* text, const char* screenshot) {
    auto* edit = qobject_cast<QPlainTextEdit*>(FindControl(dialog, kIdAnalysisTextEdit));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    PressKey(*edit, Qt::Key_A, Qt::ControlModifier);
    for (const char* c = text; *c != '\0'; ++c) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
      QApplication::sendEvent(edit, &press);
    }
    // No graph lies under a 3D view's object: it stands in the window.
    auto* relative = qobject_cast<QRadioButton*>(FindControl(dialog, kIdAnalysisTextRelative));
    ASSERT_NE(relative, nullptr);
    EXPECT_FALSE(relative->isChecked());
    if (screenshot != nullptr) {
      EXPECT_TRUE(SaveScreenshot(dialog, screenshot));
    }
    ClickAt(*FindControl(dialog, kIdOk), QPoint(5, 5));
  }
  static std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
  }
  // The screen point of a surface point, a fraction of the way from grid point (c, r) towards
  // (c + 1, r + 1): inside that patch, nearest its corner (c, r).
  static QPoint InsidePatch(const CG3DDraw& view, int c, int r, double fraction) {
    const auto at = [&](int column, int row) {
      return view.transform.Project(view.surface.xValues[static_cast<size_t>(column)], view.surface.Y(column, row),
                                    view.surface.zValues[static_cast<size_t>(row)]);
    };
    const ScreenPoint a = at(c, r);
    const ScreenPoint b = at(c + 1, r + 1);
    return {static_cast<int>(std::lround(a.x + (b.x - a.x) * fraction)), static_cast<int>(std::lround(a.y + (b.y - a.y) * fraction))};
  }
};

TEST_F(Graph3DWindowTest, GainOverRAndCIsTheRunsTurnsByDraggingAndReadsWithCursors) {
  CG2DDraw* plot = OpenAndRun("rc_filter_3d.cir", kCommandAcAnalysis);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  ASSERT_EQ(plot->analysis.Store().RunCount(), 25);
  Settle();

  // The circuit's 3D window opened with the analysis and was built after the run.
  std::vector<CG3DFrame*> frames = Frames3D();
  ASSERT_EQ(frames.size(), 1u);
  CG3DFrame& frame = *frames[0];
  CG3DDraw& view = frame.View();
  EXPECT_EQ(frame.GetTitle(), "Graph3D:Gain at 100 Hz");
  ASSERT_TRUE(view.surface.HasGrid());
  ASSERT_EQ(view.surface.Columns(), 41);
  ASSERT_EQ(view.surface.RowCount(), 41);

  // Every tenth grid point is a run: its value is that run's gain at 100 Hz, and the filter's.
  PerfSearch search;
  search.view = &plot->analysis;
  search.graph = 0;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      const double r = 1e3 * (i + 1), c = 100e-9 * (j + 1);
      search.run = i * 5 + j;
      ASSERT_EQ(search.Evaluate(kPerfYLevel, 1, 100, 0), kOk);
      EXPECT_NEAR(view.surface.Y(10 * i, 10 * j), search.result.value, 1e-9) << r << " " << c;
      EXPECT_NEAR(view.surface.Y(10 * i, 10 * j), GainDb(100, r, c), 0.05) << r << " " << c;
    }
  }

  TheMainFrame->MdiClient().setActiveSubWindow(&frame);
  frame.ShowMaximized();
  view.setFocus();
  Settle();
  view.InvalidateAll();
  const QImage first = view.Image().copy();
  EXPECT_TRUE(SaveScreenshot(first, "graph3d_gain_over_r_and_c"));

  // Dragging the end of the X axis turns the plot: X keeps its angle, the others follow the
  // mouse on the 4 degree grid.
  const ScreenPoint x_end = view.transform.Project(AxisEndCorner(view.surface, 0));
  DragFromTo(view, QPoint(x_end.x, x_end.y), QPoint(x_end.x - 40, x_end.y + 60), Qt::NoModifier, 6);
  Settle();
  EXPECT_EQ(view.dragAxis, -1);
  EXPECT_EQ(view.settings.rotation[0], 30);
  EXPECT_NE(view.settings.rotation, (std::array<double, 3>{30, 30, 0}));
  for (const double angle : {view.settings.rotation[1], view.settings.rotation[2]}) EXPECT_EQ(std::fmod(angle, 4.0), 0.0);
  const QImage dragged = view.Image().copy();
  EXPECT_GT(DifferentPixels(first, dragged), 1000);
  EXPECT_TRUE(SaveScreenshot(dragged, "graph3d_dragged"));

  // The keys: Y looks along Y, Q turns 10 degrees about X, Ctrl+Home restores the view.
  PressKey(view, Qt::Key_Y);
  PressKey(view, Qt::Key_Q);
  Settle();
  EXPECT_EQ(view.settings.rotation[0], 100);
  EXPECT_EQ(view.settings.rotation[1], 0);
  EXPECT_TRUE(SaveScreenshot(view.Image(), "graph3d_from_above"));
  PressKey(view, Qt::Key_C);
  Settle();
  EXPECT_EQ(view.settings.contour, 1);
  EXPECT_TRUE(SaveScreenshot(view.Image(), "graph3d_contours"));
  PressKey(view, Qt::Key_C);
  PressKey(view, Qt::Key_Home, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(view.settings.rotation, (std::array<double, 3>{30, 30, 0}));

  // Cursor mode (F8): the left button places the left cursor on the surface under the mouse,
  // near the grid point of R1 = 3k, C1 = 200n; it reads the filter's gain there.
  PressKey(view, Qt::Key_F8);
  Settle();
  ASSERT_EQ(view.mode, kModeCursor);
  ClickAt(view, InsidePatch(view, 20, 10, 0.2));
  Settle();
  const SurfaceCursor& left = view.cursors[0];
  EXPECT_EQ(left.row, 10);
  EXPECT_EQ(left.column, 20);
  EXPECT_GE(left.x, 3000.0);
  EXPECT_LT(left.x, 3100.0);
  const SurfacePoint read = SurfaceCursorPoint(view.surface, left);
  EXPECT_NEAR(read.z, 200e-9, 1e-15);
  EXPECT_NEAR(read.y, GainDb(100, read.x, read.z), 0.05);
  EXPECT_EQ(view.CursorTableText(kSurfaceY, 1), view.FormatCursorValue(kSurfaceY, read.y));
  // The left arrow takes it onto the grid column: the value of run R1 = 3k, C1 = 200n.
  PressKey(view, Qt::Key_Left);
  Settle();
  EXPECT_DOUBLE_EQ(view.cursors[0].x, 3000.0);
  search.run = 2 * 5 + 1;
  ASSERT_EQ(search.Evaluate(kPerfYLevel, 1, 100, 0), kOk);
  EXPECT_NEAR(SurfaceCursorPoint(view.surface, view.cursors[0]).y, search.result.value, 1e-9);
  // The right button places the right cursor near R1 = 5k, C1 = 500n; the table's differences.
  ClickAt(view, InsidePatch(view, 39, 39, 0.9), Qt::NoModifier, Qt::RightButton);
  Settle();
  EXPECT_EQ(view.cursors[1].row, 40);
  const SurfacePoint right = SurfaceCursorPoint(view.surface, view.cursors[1]);
  EXPECT_NEAR(right.y, GainDb(100, right.x, right.z), 0.05);
  const SurfacePoint left_now = SurfaceCursorPoint(view.surface, view.cursors[0]);
  EXPECT_EQ(view.CursorTableText(kSurfaceY, 3), view.FormatCursorValue(kSurfaceY, right.y - left_now.y));
  EXPECT_EQ(view.CursorTableText(kSurfaceX, 0), "R1");
  EXPECT_EQ(view.CursorTableText(kSurfaceZ, 0), "C1");
  EXPECT_TRUE(SaveScreenshot(view.Image(), "graph3d_cursors"));

  // File Print: the surface's spectrum on the page.
  const QImage page = PrintThroughFileMenu(frame, "graph3d");
  ASSERT_FALSE(page.isNull()) << FirstMessage();
  EXPECT_TRUE(SaveScreenshot(page, "graph3d_printed"));
  EXPECT_GT(PixelsNear(page, QColor(255, 0, 0)), 50);
  EXPECT_GT(PixelsNear(page, QColor(0, 0, 255)), 50);
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

// Go To X and Go To Y from the 3D window's keys and the Scope menu: the sheet switches the window
// to Cursor mode and moves the cursor along its grid row to a typed resistance or gain. The
// cursor tag keys of the 2D plot (Ctrl+L, Ctrl+R) do nothing here.
TEST_F(Graph3DWindowTest, GoToXAndYMoveTheCursorsAlongTheirRowsAndTheTagKeysDoNothing) {
  CG2DDraw* plot = OpenAndRun("rc_filter_3d.cir", kCommandAcAnalysis);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  Settle();
  std::vector<CG3DFrame*> frames = Frames3D();
  ASSERT_EQ(frames.size(), 1u);
  CG3DFrame& frame = *frames[0];
  CG3DDraw& view = frame.View();
  ASSERT_TRUE(view.surface.HasGrid());
  TheMainFrame->MdiClient().setActiveSubWindow(&frame);
  frame.ShowMaximized();
  view.setFocus();
  Settle();
  ASSERT_NE(view.mode, kModeCursor);

  // Shift+Ctrl+X: Cursor mode and the Go To X sheet, without a Cases page (the rows are the
  // runs). "Left" takes the left cursor, on the first row (C1 = 100n), to R1 = 2.5k.
  std::string caption;
  int pages = 0;
  SetModalDialogTestHook([&](QDialog& dialog) {
    caption = dialog.windowTitle().toStdString();
    for (QWidget* child : dialog.findChildren<QWidget*>()) pages += dynamic_cast<CCasesPage*>(child) != nullptr ? 1 : 0;
    TypeIntoControl(dialog, kIdGotoValue, "2.5k");
    ClickAt(*FindControl(dialog, kIdGotoLeft), QPoint(5, 5));
    EXPECT_TRUE(SaveScreenshot(dialog, "graph3d_goto_x_sheet"));
    ClickAt(*FindControl(dialog, kIdGotoClose), QPoint(5, 5));
  });
  PressKey(view, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
  SetModalDialogTestHook(nullptr);
  Settle();
  EXPECT_EQ(caption, "Go To X");
  EXPECT_EQ(pages, 0);
  EXPECT_EQ(view.mode, kModeCursor);
  EXPECT_EQ(view.cursors[0].row, 0);
  EXPECT_EQ(view.cursors[0].column, 15);
  EXPECT_DOUBLE_EQ(view.cursors[0].x, 2500.0);
  const SurfacePoint left = SurfaceCursorPoint(view.surface, view.cursors[0]);
  EXPECT_NEAR(left.y, GainDb(100, 2500, 100e-9), 0.05);
  // The table shows where it went.
  EXPECT_EQ(view.CursorTableText(kSurfaceX, 1), view.FormatCursorValue(kSurfaceX, 2500.0));

  // Go To Y from the Scope menu: "Right" takes the right cursor (at the row's end) round to the
  // resistance where the gain of the row falls to that of 4k.
  const double target = GainDb(100, 4000, 100e-9);
  char typed[32];
  std::snprintf(typed, sizeof typed, "%.6f", target);
  QAction* item = TheMainFrame->FindMenuItem(kCommandGotoY);
  ASSERT_NE(item, nullptr);
  auto* menu = qobject_cast<QMenu*>(item->parent());
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  ASSERT_TRUE(item->isEnabled());
  SetModalDialogTestHook([&](QDialog& dialog) {
    caption = dialog.windowTitle().toStdString();
    TypeIntoControl(dialog, kIdGotoValue, typed);
    ClickAt(*FindControl(dialog, kIdGotoRight), QPoint(5, 5));
    // Enter closes the sheet.
    PressKey(*FindControl(dialog, kIdGotoValue), Qt::Key_Return);
  });
  item->trigger();
  SetModalDialogTestHook(nullptr);
  Settle();
  EXPECT_EQ(caption, "Go To Y");
  EXPECT_EQ(view.cursors[1].row, 0);
  EXPECT_NEAR(view.cursors[1].x, 4000.0, 25.0);
  EXPECT_NEAR(SurfaceCursorPoint(view.surface, view.cursors[1]).y, target, 1e-6);
  EXPECT_TRUE(SaveScreenshot(view.Image(), "graph3d_goto_cursors"));

  // Ctrl+L and Ctrl+R tag no cursor in the 3D window, and their menu items stay greyed.
  const size_t objects = view.plotObjects.size();
  const std::array<SurfaceCursor, 2> cursors = view.cursors;
  PressKey(view, Qt::Key_L, Qt::ControlModifier);
  PressKey(view, Qt::Key_R, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(view.plotObjects.size(), objects);
  EXPECT_DOUBLE_EQ(view.cursors[0].x, cursors[0].x);
  EXPECT_DOUBLE_EQ(view.cursors[1].x, cursors[1].x);
  for (const int id : {kCommandTagLeftCursor, kCommandTagRightCursor}) {
    QAction* tag = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(tag, nullptr) << id;
    emit qobject_cast<QMenu*>(tag->parent())->aboutToShow();
    EXPECT_FALSE(tag->isEnabled()) << id;
  }
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

// "Add 3D Window..." with its sheet: the waveform itself along the frequency for each resistance,
// the title composed; saved with the circuit (twice, without the windows doubling in the file).
TEST_F(Graph3DWindowTest, AddedWindowShowsTheWaveformAndIsSavedWithTheCircuit) {
  CG2DDraw* plot = OpenAndRun("rc_filter_3d.cir", kCommandAcAnalysis);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  Settle();
  bool shown = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    shown = true;
    auto* sheet = dynamic_cast<CG3DGetSheet*>(&dialog);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(TabCount(dialog), 6);
    EXPECT_EQ(TabText(dialog, 0), "Plot");
    // Y is the waveform; Z is R1.
    ClickControlAsUser(dialog, kIdExpressionRadio);
    auto* z_axis = qobject_cast<QComboBox*>(FindControl(dialog, kIdZAxisCombo));
    ASSERT_NE(z_axis, nullptr);
    z_axis->setCurrentIndex(z_axis->findText("R1"));
    emit z_axis->activated(z_axis->currentIndex());
    auto* x_axis = qobject_cast<QComboBox*>(FindControl(dialog, kIdPageXVariable));
    ASSERT_NE(x_axis, nullptr);
    EXPECT_EQ(x_axis->currentText().toStdString(), "DB(V(OUT))");
    // The Options page: Auto title and 20 patches along X.
    ClickTab(dialog, 1);
    ClickControlAsUser(dialog, kId3DAutoTitle);
    TypeInto(dialog, kIdPatchesXEdit, "20");
    auto* title = qobject_cast<QLineEdit*>(FindControl(dialog, kId3DTitleEdit));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text().toStdString(), "DB(V(OUT)) vs F vs R1 : C1 = 1e-07");
    // The Color page: green shades.
    ClickTab(dialog, 3);
    ClickControlAsUser(dialog, kIdFirstPatchColorRadio + 5);
    EXPECT_TRUE(SaveScreenshot(dialog, "graph3d_sheet_color"));
    ClickControl(dialog, kIdOk);
  });
  RunMenuCommand(kCommandAdd3DWindow);
  SetModalDialogTestHook(nullptr);
  Settle();
  ASSERT_TRUE(shown);
  std::vector<CG3DFrame*> frames = Frames3D();
  ASSERT_EQ(frames.size(), 2u);
  CG3DDraw& view = frames[1]->View();
  EXPECT_EQ(frames[1]->GetTitle(), "Graph3D:DB(V(OUT)) vs F vs R1 : C1 = 1e-07");
  EXPECT_EQ(view.settings.performance, 0);
  EXPECT_EQ(view.settings.patchColorMode, 5);
  ASSERT_TRUE(view.surface.HasGrid());
  ASSERT_EQ(view.surface.Columns(), 21);
  EXPECT_FALSE(view.surface.linear[kSurfaceX]);
  // Each row at a resistance is that run's curve, which is the filter's.
  for (int row = 0; row < view.surface.RowCount(); row += 10) {
    const double r = view.surface.zValues[static_cast<size_t>(row)];
    for (int column = 0; column < view.surface.Columns(); column += 5) {
      const double f = view.surface.xValues[static_cast<size_t>(column)];
      EXPECT_NEAR(view.surface.Y(column, row), GainDb(f, r, 100e-9), 0.05) << f << " " << r;
    }
  }
  frames[1]->ShowMaximized();
  TheMainFrame->MdiClient().setActiveSubWindow(frames[1]);
  view.setFocus();
  Settle();
  view.InvalidateAll();
  EXPECT_TRUE(SaveScreenshot(view.Image(), "graph3d_waveform_over_r"));

  // In Cursor mode the cursors of the waveform's surface are marked on the analysis plot's graph.
  PressKey(view, Qt::Key_F8);
  Settle();
  const QPoint at = InsidePatch(view, 10, 20, 0.1);
  ClickAt(view, at);
  Settle();
  EXPECT_EQ(plot->linkedMarkerGraph, 0);
  EXPECT_TRUE(plot->linkedMarkerOwner.data() == static_cast<QObject*>(&view));
  const SurfacePoint marked = SurfaceCursorPoint(view.surface, view.cursors[0]);
  EXPECT_EQ(plot->linkedPoints[0][0], marked.x);
  EXPECT_EQ(plot->linkedPoints[0][1], marked.y);
  // The marker stands on the plot: the pixels around the point are not the plot's own.
  plot->InvalidateAll();
  const QImage marked_plot = plot->Image().copy();
  EXPECT_TRUE(SaveScreenshot(marked_plot, "graph3d_cursor_markers_on_the_plot"));
  const QPoint marker(plot->PlotValueToPixel(0, 0, marked.x), plot->PlotValueToPixel(0, 1, marked.y));
  PressKey(view, Qt::Key_Escape);  // back to Select mode: the markers go
  Settle();
  EXPECT_EQ(plot->linkedMarkerGraph, -1);
  const QRect around(marker - QPoint(5, 5), QSize(11, 11));
  EXPECT_GT(DifferentPixels(plot->Image().copy(around), marked_plot.copy(around)), 10);

  // The analysis closed (a circuit whose analysis is set up is not saved), Ctrl+S twice: both
  // windows in the file once each.
  const std::filesystem::path circuit = home_ / "data" / "rc_filter_3d.cir";
  CMDIFrame* circuit_frame = plot->circuitView->frame;
  plot->frame->close();
  Settle();
  for (int k = 0; k < 2; ++k) {
    TheMainFrame->MdiClient().setActiveSubWindow(circuit_frame);
    PressKey(*circuit_frame->view, Qt::Key_S, Qt::ControlModifier);
    Settle();
  }
  const std::string saved = ReadAll(circuit);
  EXPECT_EQ(Count(saved, "[Graph 3D]"), 2u);
  EXPECT_NE(saved.find("Title=DB(V(OUT)) vs F vs R1 : C1 = 1e-07"), std::string::npos);
  EXPECT_NE(saved.find("Patches X=20"), std::string::npos);
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

// The sheet's rules on the circuit's window: a patch count of 0 stores 2; choosing Clear turns
// the outlines on though the Options page was not opened; Cancel on the Scales and Formats page
// puts back the formats typed over; X and Z on one variable are refused with a message and leave
// the plot as it was; cancelling the sheet of a new window closes that window.
TEST_F(Graph3DWindowTest, TheSheetKeepsItsRules) {
  CG2DDraw* plot = OpenAndRun("rc_filter_3d.cir", kCommandAcAnalysis);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  Settle();
  ASSERT_EQ(Frames3D().size(), 1u);
  CG3DFrame& frame = *Frames3D()[0];
  CG3DDraw& view = frame.View();
  const auto properties = [&](const std::function<void(QDialog&)>& answer) {
    bool shown = false;
    SetModalDialogTestHook([&](QDialog& dialog) {
      shown = true;
      answer(dialog);
    });
    TheMainFrame->MdiClient().setActiveSubWindow(&frame);
    view.setFocus();
    PressKey(view, Qt::Key_F10);
    SetModalDialogTestHook(nullptr);
    Settle();
    EXPECT_TRUE(shown);
  };

  properties([](QDialog& dialog) {
    ClickTab(dialog, 1);  // Options
    ClickControlAsUser(dialog, kIdIsolinesCheck);
    TypeInto(dialog, kIdPatchesXEdit, "0");
    EXPECT_TRUE(SaveScreenshot(dialog, "graph3d_sheet_options"));
    ClickControl(dialog, kIdOk);
  });
  EXPECT_EQ(view.settings.isolines, 0);
  EXPECT_EQ(view.settings.patchesX, 2);
  EXPECT_EQ(view.surface.Columns(), 3);

  properties([](QDialog& dialog) {
    ClickTab(dialog, 3);  // Color, the Options page not opened
    ClickControlAsUser(dialog, kIdFirstPatchColorRadio);
    ClickControl(dialog, kIdOk);
  });
  EXPECT_EQ(view.settings.patchColorMode, 0);
  EXPECT_EQ(view.settings.isolines, 1);

  const std::string value_y = view.settings.axisValueFormat[1].code;
  const std::string scale_z = view.settings.axisScaleFormat[2].code;
  properties([&](QDialog& dialog) {
    ClickTab(dialog, 2);  // Scales and Formats
    QApplication::processEvents();  // the sheet becomes the active window
    auto* edit = qobject_cast<QLineEdit*>(FindControl(dialog, kIdFirstValueFormat + 1));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    TypeInto(dialog, kIdFirstValueFormat + 1, "7E");
    PressKey(*edit, Qt::Key_Tab);  // leaving the edit takes the code
    EXPECT_EQ(view.settings.axisValueFormat[1].code, "7E");
    EXPECT_TRUE(SaveScreenshot(dialog, "graph3d_sheet_formats"));
    ClickControl(dialog, kIdCancel);
  });
  EXPECT_EQ(view.settings.axisValueFormat[1].code, value_y);
  EXPECT_EQ(view.settings.axisScaleFormat[2].code, scale_z);

  properties([](QDialog& dialog) {
    ClickTab(dialog, 0);  // Plot: R1 on both axes
    auto* z_axis = qobject_cast<QComboBox*>(FindControl(dialog, kIdZAxisCombo));
    ASSERT_NE(z_axis, nullptr);
    z_axis->setCurrentIndex(z_axis->findText("R1"));
    emit z_axis->activated(z_axis->currentIndex());
    EXPECT_TRUE(SaveScreenshot(dialog, "graph3d_sheet_plot"));
    ClickControl(dialog, kIdOk);
  });
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("X and Z Axis can not be the same.", 0), 0u) << messages_[0];
  EXPECT_EQ(view.settings.plotSpec.xData, kStepVariableEntry);
  EXPECT_EQ(view.settings.plotSpec.zData, kStepVariableEntry + 1);
  messages_.clear();

  SetModalDialogTestHook([](QDialog& dialog) { ClickControl(dialog, kIdCancel); });
  RunMenuCommand(kCommandAdd3DWindow);
  SetModalDialogTestHook(nullptr);
  Settle();
  EXPECT_EQ(Frames3D().size(), 1u);  // the circuit's own stays
  EXPECT_EQ(plot->dependentPlots.size(), 1u);
}

// With one stepped variable the Y axis cannot be a performance function over two of them.
TEST_F(Graph3DWindowTest, OneSteppedVariableAllowsOnlyTheWaveform) {
  CG2DDraw* plot = OpenAndRun("rc_step_rise.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  Settle();
  bool performance_enabled = true;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* radio = qobject_cast<QRadioButton*>(FindControl(dialog, kIdPerformanceRadio));
    ASSERT_NE(radio, nullptr);
    performance_enabled = radio->isEnabled();
    ClickControl(dialog, kIdOk);
  });
  RunMenuCommand(kCommandAdd3DWindow);
  SetModalDialogTestHook(nullptr);
  Settle();
  EXPECT_FALSE(performance_enabled);
  ASSERT_EQ(Frames3D().size(), 1u);
  const CG3DDraw& view = Frames3D()[0]->View();
  EXPECT_EQ(view.settings.performance, 0);
  // The waveform over time for each resistance.
  ASSERT_TRUE(view.surface.HasGrid());
  EXPECT_EQ(view.surface.axisNames[kSurfaceX], "T");
  EXPECT_EQ(view.surface.axisNames[kSurfaceZ], "R1");
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

// Plot objects over the surface: a text placed in Text mode (Ctrl+T) and edited in its sheet, then
// in Select mode clicked (drawn in the window's select colour), dragged to another place, given
// another font through "&Font..." and opened by a double click; a rectangle drawn from the tool
// bar; a double click on no object still opens the window's sheet. The circuit keeps them after
// the window's own section and the window has them again when the circuit is opened anew. Del
// deletes a selected ellipse.
TEST_F(Graph3DWindowTest, TextsAndShapesOverTheSurfaceAreSelectedMovedEditedAndSaved) {
  CG2DDraw* plot = OpenAndRun("rc_filter_3d.cir", kCommandAcAnalysis);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  Settle();
  // The run's prompt went with the run, though the 3D window rebuilt after it.
  EXPECT_EQ(TheMainFrame->GetStatusText(), "");
  ASSERT_EQ(Frames3D().size(), 1u);
  CG3DFrame& frame = *Frames3D()[0];
  CG3DDraw& view = frame.View();
  TheMainFrame->MdiClient().setActiveSubWindow(&frame);
  frame.ShowMaximized();
  view.setFocus();
  Settle();
  view.InvalidateAll();
  const QImage bare = view.Image().copy();
  CMDIFrame* circuit_frame = plot->circuitView->frame;
  plot->circuitView->SetModified(false);

  // Ctrl+T and a click left of the surface: the sheet's text stands there, in window units.
  PressKey(view, Qt::Key_T, Qt::ControlModifier);
  ASSERT_EQ(view.mode, kModeText);
  const QPoint text_at(view.width() / 12, view.height() / 3);
  ASSERT_LT(HitAxisCorner(view.transform, view.surface, {text_at.x(), text_at.y()}), 0);
  SetModalDialogTestHook([](QDialog& dialog) { AnswerTextSheet(dialog, "Corner", "graph3d_text_sheet"); });
  ClickAt(view, text_at);
  SetModalDialogTestHook(nullptr);
  Settle();
  ASSERT_EQ(view.plotObjects.size(), 1u);
  EXPECT_EQ(view.plotObjects[0].text, "Corner");
  EXPECT_EQ(view.plotObjects[0].graph1, -1);
  EXPECT_EQ(view.plotObjects[0].AnalysisKind(), view.analysisKind);
  EXPECT_TRUE(plot->circuitView->IsModified());
  const QRect placed = view.PlotObjectScreenRect(view.plotObjects[0]);
  EXPECT_LE((placed.topLeft() - text_at).manhattanLength(), 1);
  view.InvalidateAll();
  EXPECT_GT(DifferentPixels(bare.copy(placed), view.Image().copy(placed)), 10);

  // Select mode: a click on the text selects it; it is drawn in the window's select colour.
  PressKey(view, Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(view.mode, kModeSelect);
  const QColor select_color = ColorSlotColor(view.settings.selectColor);
  const QImage unselected = view.Image().copy();
  ClickAt(view, placed.center());
  Settle();
  ASSERT_TRUE(view.plotObjects[0].Selected());
  EXPECT_GT(PixelsTurnedTo(unselected, view.Image(), placed, select_color), 10);
  EXPECT_TRUE(SaveScreenshot(view.Image(), "graph3d_text_selected"));

  // Dragged 80 pixels right and 40 down; where it stood the surface's picture is back.
  DragFromTo(view, placed.center(), placed.center() + QPoint(80, 40));
  Settle();
  const QRect moved = view.PlotObjectScreenRect(view.plotObjects[0]);
  EXPECT_LE((moved.topLeft() - (placed.topLeft() + QPoint(80, 40))).manhattanLength(), 2);
  EXPECT_LT(DifferentPixels(bare.copy(placed.adjusted(0, 0, -2, -2)), view.Image().copy(placed.adjusted(0, 0, -2, -2))), 5);
  // Ctrl+Z puts the text back where it stood; a second Ctrl+Z moves it again.
  PressKey(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_LE((view.PlotObjectScreenRect(view.plotObjects[0]).topLeft() - placed.topLeft()).manhattanLength(), 1);
  EXPECT_GT(DifferentPixels(bare.copy(placed), view.Image().copy(placed)), 10);
  PressKey(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view.PlotObjectScreenRect(view.plotObjects[0]), moved);

  // "&Font..." with the text selected changes the text's font, not the window's.
  const FontSpec window_font = view.settings.font;
  const QImage small_text = view.Image().copy();
  bool font_shown = false;
  SetModalDialogTestHook([&](QDialog& shown) {
    auto* dialog = dynamic_cast<QFontDialog*>(&shown);
    ASSERT_NE(dialog, nullptr);
    font_shown = true;
    QFont chosen = dialog->currentFont();
    chosen.setPointSize(28);
    dialog->setCurrentFont(chosen);
    dialog->accept();
  });
  RunMenuCommand(kCommand3DFont);
  SetModalDialogTestHook(nullptr);
  Settle();
  ASSERT_TRUE(font_shown);
  EXPECT_FALSE(FontSpec::Differs(view.settings.font, window_font));
  const QRect bigger = view.PlotObjectScreenRect(view.plotObjects[0]);
  EXPECT_GT(bigger.height(), moved.height() * 3 / 2);
  EXPECT_GT(PixelsTurnedTo(small_text, view.Image(), bigger, select_color), 100);

  // A double click on the text opens its sheet; a double click on no object the window's.
  SetModalDialogTestHook([](QDialog& dialog) { AnswerTextSheet(dialog, "Gain", nullptr); });
  DoubleClickAt(view, bigger.center());
  SetModalDialogTestHook(nullptr);
  Settle();
  EXPECT_EQ(view.plotObjects[0].text, "Gain");
  bool sheet_shown = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    sheet_shown = dynamic_cast<CG3DGetSheet*>(&dialog) != nullptr;
    ClickControl(dialog, kIdCancel);
  });
  DoubleClickAt(view, QPoint(view.width() - 5, 5));
  SetModalDialogTestHook(nullptr);
  Settle();
  EXPECT_TRUE(sheet_shown);
  EXPECT_FALSE(view.plotObjects[0].Selected());

  // The tool bar's Rectangle Mode: a rectangle dragged over the surface.
  ASSERT_NE(view.toolBar, nullptr);
  QWidget* rectangle_button = FindControl(*view.toolBar, kModeRectangle);
  ASSERT_NE(rectangle_button, nullptr);
  ClickAt(*rectangle_button, rectangle_button->rect().center());
  ASSERT_EQ(view.mode, kModeRectangle);
  const QPoint corner(view.width() / 2, view.height() / 2);
  DragFromTo(view, corner, corner + QPoint(120, 60));
  Settle();
  ASSERT_EQ(view.plotObjects.size(), 2u);
  EXPECT_EQ(view.plotObjects[1].Kind(), kPlotRectangle);
  const QRect box = view.PlotObjectScreenRect(view.plotObjects[1]);
  EXPECT_LE((box.topLeft() - corner).manhattanLength(), 2);
  EXPECT_LE((box.bottomRight() - (corner + QPoint(120, 60))).manhattanLength(), 2);
  const QColor edge = ColorSlotColor(view.plotObjects[1].lineColor);
  EXPECT_GT(CountPixelsOf(view.Image(), QRect(box.topLeft(), QSize(box.width(), 1)), edge), 100);
  EXPECT_TRUE(SaveScreenshot(view.Image(), "graph3d_plot_objects"));

  // "C&olor..." on the selected rectangle: its lines take the colour, its fill stays none.
  PressKey(view, Qt::Key_E, Qt::ControlModifier);
  ClickAt(view, QPoint(box.center().x(), box.top()));
  ASSERT_TRUE(view.plotObjects[1].Selected());
  ASSERT_FALSE(view.plotObjects[0].Selected());
  constexpr int kChosenColor = 10;
  ASSERT_NE(view.plotObjects[1].lineColor, kChosenColor);
  SetModalDialogTestHook([](QDialog& shown) { ChooseInColorDialog(shown, kChosenColor); });
  RunMenuCommand(kModeColor);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(view.plotObjects[1].lineColor, kChosenColor);
  EXPECT_EQ(view.plotObjects[1].fillColor, kPlotNoColor);
  EXPECT_NE(view.plotObjects[0].font.colorSlot, kChosenColor);
  ClickAt(view, QPoint(view.width() - 5, 5));
  ASSERT_FALSE(view.plotObjects[1].Selected());
  EXPECT_GT(CountPixelsOf(view.Image(), QRect(box.topLeft(), QSize(box.width(), 1)), ColorSlotColor(kChosenColor)), 100);

  // An ellipse drawn, selected and deleted with Del.
  QWidget* ellipse_button = FindControl(*view.toolBar, kModeEllipse);
  ASSERT_NE(ellipse_button, nullptr);
  ClickAt(*ellipse_button, ellipse_button->rect().center());
  DragFromTo(view, corner + QPoint(0, 100), corner + QPoint(60, 160));
  ASSERT_EQ(view.plotObjects.size(), 3u);
  EXPECT_EQ(view.plotObjects[2].Kind(), kPlotEllipse);
  PressKey(view, Qt::Key_E, Qt::ControlModifier);
  ClickAt(view, corner + QPoint(30, 130));
  ASSERT_TRUE(view.plotObjects[2].Selected());
  PressKey(view, Qt::Key_Delete);
  ASSERT_EQ(view.plotObjects.size(), 2u);
  EXPECT_EQ(view.plotObjects[1].Kind(), kPlotRectangle);
  // Ctrl+Z brings the ellipse back; a second Ctrl+Z deletes it again.
  PressKey(view, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(view.plotObjects.size(), 3u);
  EXPECT_EQ(view.plotObjects[2].Kind(), kPlotEllipse);
  EXPECT_GT(PixelsTurnedTo(bare, view.Image(), QRect(corner + QPoint(0, 100), QSize(61, 61)), select_color), 20);
  PressKey(view, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(view.plotObjects.size(), 2u);

  // The analysis closed, saved with the circuit: an AObject section per object after the
  // window's section.
  const PlotObject kept = view.plotObjects[0];
  const std::filesystem::path circuit = home_ / "data" / "rc_filter_3d.cir";
  plot->frame->close();
  Settle();
  TheMainFrame->MdiClient().setActiveSubWindow(circuit_frame);
  PressKey(*circuit_frame->view, Qt::Key_S, Qt::ControlModifier);
  Settle();
  const std::string saved = ReadAll(circuit);
  const size_t window_section = saved.find("[Graph 3D]");
  ASSERT_NE(window_section, std::string::npos);
  EXPECT_NE(saved.find("Text=Gain", window_section), std::string::npos);
  EXPECT_NE(saved.find("Object=Rectangle", window_section), std::string::npos);
  EXPECT_EQ(Count(saved, "[AObject]"), 2u);

  // Opened anew, the window has its objects back, at their places.
  circuit_frame->close();
  Settle();
  ASSERT_TRUE(Frames3D().empty());
  CMDIFrame* reopened = OpenThroughFileOpen(circuit);
  ASSERT_NE(reopened, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(reopened);
  RunMenuCommand(kCommandAcAnalysis);
  Settle();
  ASSERT_EQ(Frames3D().size(), 1u);
  const CG3DDraw& again = Frames3D()[0]->View();
  ASSERT_EQ(again.plotObjects.size(), 2u);
  EXPECT_EQ(again.plotObjects[0].text, "Gain");
  EXPECT_NEAR(again.plotObjects[0].x1, kept.x1, 1e-9);
  EXPECT_NEAR(again.plotObjects[0].y1, kept.y1, 1e-9);
  EXPECT_FALSE(FontSpec::Differs(again.plotObjects[0].font, kept.font));
  EXPECT_EQ(again.plotObjects[1].Kind(), kPlotRectangle);
  EXPECT_EQ(again.plotObjects[1].lineColor, kChosenColor);
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

}  // namespace

// A scripted session of the analysis values on a schematic: examples/diode_bridge.cir runs its
// transient analysis from the Analysis menu; the View menu's Current, Power and Condition then
// show each part's current, power and condition in boxes beside it; a box dragged with the mouse
// keeps its new place when the circuit is saved and opened again. The View menu's Border and
// Title frame the sheets the page prints on, with their title blocks, on the screen too.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPrinter>
#include <gtest/gtest.h>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "editors/schematic/ui/schematic_print.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/schematic/value_labels.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/print_job.h"
#include "tests/specialplots/ui/analysis_session.h"
#include "tests/ui_support/screenshots.h"

namespace {

namespace fs = std::filesystem;

class ValueLabelsSessionTest : public AnalysisSessionTest {
 protected:
  static bool MenuItemEnabled(int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    if (item == nullptr) return false;
    if (auto* menu = qobject_cast<QMenu*>(item->parent())) emit menu->aboutToShow();
    return item->isEnabled();
  }

  // The label of a part and kind bit, or null.
  static ValueLabel* LabelOf(CCirDraw& view, const char* part, uint32_t kind) {
    for (ValueLabel& label : view.Document().valueLabels) {
      if (label.item != nullptr && GetAttributeValue(label.item, kAttrPart) == part && (label.kind & kind) != 0) {
        return &label;
      }
    }
    return nullptr;
  }

  // A point of the page in eighths as a client point of the view's first visible pane.
  static QPoint ClientPointOf(CCirDraw& view, QPoint eighths) {
    const int pane = view.GetMainPane();
    const QPoint origin = view.PaneScrollPos(pane);
    const QPoint local(static_cast<int>((eighths.x() - origin.x()) / view.zoom),
                       static_cast<int>((eighths.y() - origin.y()) / view.zoom));
    return view.PaneRect(pane).topLeft() + local;
  }

  static QRect LabelRect(const ValueLabel& label) {
    return QRect(QPoint(label.textRect[0], label.textRect[1]), QPoint(label.textRect[2], label.textRect[3]));
  }

  static void Repaint(CCirDraw& view) {
    view.InvalidateAll();
    QApplication::processEvents();
  }

  // The pixels of a colour in a rectangle of client pixels of the view.
  static int PixelsOf(CCirDraw& view, const QRect& rect, const QColor& colour) {
    const QImage image = view.grab().toImage();
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      for (int x = rect.left(); x <= rect.right(); ++x) {
        if (image.rect().contains(x, y) && image.pixelColor(x, y) == colour) ++count;
      }
    }
    return count;
  }

  static std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(ValueLabelsSessionTest, AfterARunTheValuesShowBesideThePartsAndKeepTheirDraggedPlace) {
  const fs::path circuit = Example("diode_bridge.cir");
  CMDIFrame* frame = OpenThroughFileOpen(circuit);
  ASSERT_NE(frame, nullptr) << FirstMessage();
  auto* view = dynamic_cast<CCirDraw*>(frame->view);
  ASSERT_NE(view, nullptr);
  frame->resize(900, 600);
  TheMainFrame->MdiClient().setActiveSubWindow(frame);
  // Nothing has run: there are no values to show.
  EXPECT_FALSE(MenuItemEnabled(kCommandShowCurrent));

  RunMenuCommand(kCommandAnalysisTransient);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_NE(plot->limitsDialog, nullptr);
  ASSERT_TRUE(PressRun(*plot)) << FirstMessage();
  EXPECT_EQ(plot->lastResult, 0) << FirstMessage();
  TheMainFrame->MdiClient().setActiveSubWindow(frame);
  QApplication::processEvents();

  // The load resistor's current and power, a diode's current, power and condition.
  ValueLabel* rl_current = LabelOf(*view, "RL", kValueCurrent);
  ASSERT_NE(rl_current, nullptr);
  ASSERT_NE(LabelOf(*view, "RL", kValueDissipatedPower), nullptr);
  ValueLabel* d1 = LabelOf(*view, "D1", kValueCondition);
  ASSERT_NE(d1, nullptr);
  EXPECT_NE(d1->kind & kValueDissipatedPower, 0u);
  EXPECT_EQ(rl_current->kind & kValueHiddenCurrent, 0u);

  // View Current: the current's box is drawn in the Current colour where it was not before.
  const QColor current_colour = ColorSlotColor(view->Document().windowData.currentFont.colorSlot);
  const QRect rl_pixels_before(ClientPointOf(*view, QPoint(rl_current->x, rl_current->y)), QSize(60, 14));
  const int before = PixelsOf(*view, rl_pixels_before, current_colour);
  ASSERT_TRUE(MenuItemEnabled(kCommandShowCurrent));
  RunMenuCommand(kCommandShowCurrent);
  RunMenuCommand(kCommandShowPower);
  RunMenuCommand(kCommandShowCondition);
  Repaint(*view);
  rl_current = LabelOf(*view, "RL", kValueCurrent);
  ASSERT_NE(rl_current, nullptr);
  const QRect box = LabelRect(*rl_current);
  ASSERT_FALSE(box.isEmpty());
  const QRect box_pixels(ClientPointOf(*view, box.topLeft()), ClientPointOf(*view, box.bottomRight()));
  EXPECT_GT(PixelsOf(*view, box_pixels, current_colour), before);
  EXPECT_EQ(ValueLabelText(*rl_current, true, false, false).front() == '-', false);
  // The diode's box shows its condition on the last line.
  d1 = LabelOf(*view, "D1", kValueCondition);
  const std::string d1_text = ValueLabelText(*d1, true, true, true);
  EXPECT_NE(d1_text.find("pd="), std::string::npos) << d1_text;
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "value_labels_after_run"));

  // The current's box dragged 24 pixels right and 8 down with the mouse.
  const int dx_before = rl_current->dx;
  const int dy_before = rl_current->dy;
  const QPoint grab = ClientPointOf(*view, box.center());
  DragFromTo(*view, grab, grab + QPoint(24, 8));
  QApplication::processEvents();
  rl_current = LabelOf(*view, "RL", kValueCurrent);
  ASSERT_NE(rl_current, nullptr);
  const int moved_dx = rl_current->dx;
  const int moved_dy = rl_current->dy;
  EXPECT_NEAR(moved_dx - dx_before, 24 * view->zoom, 1.0);
  EXPECT_NEAR(moved_dy - dy_before, 8 * view->zoom, 1.0);
  EXPECT_TRUE(view->Document().modified);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "value_labels_dragged"));

  // Once the analysis ends, Ctrl+Z puts the dragged box back, and a second Ctrl+Z moves it
  // again; the other values stay where they are.
  plot->frame->close();
  QApplication::processEvents();
  TheMainFrame->MdiClient().setActiveSubWindow(frame);
  view->setFocus();
  const size_t label_count = view->Document().valueLabels.size();
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  rl_current = LabelOf(*view, "RL", kValueCurrent);
  ASSERT_NE(rl_current, nullptr);
  EXPECT_EQ(rl_current->dx, dx_before);
  EXPECT_EQ(rl_current->dy, dy_before);
  EXPECT_EQ(view->Document().valueLabels.size(), label_count);
  EXPECT_EQ(view->showCurrent, 1);
  Repaint(*view);
  EXPECT_GT(PixelsOf(*view, box_pixels, current_colour), before);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "value_labels_drag_undone"));
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  rl_current = LabelOf(*view, "RL", kValueCurrent);
  ASSERT_NE(rl_current, nullptr);
  EXPECT_EQ(rl_current->dx, moved_dx);
  EXPECT_EQ(rl_current->dy, moved_dy);

  // Saved: the file keeps the moved box by its part's name.
  PressKey(*view, Qt::Key_S, Qt::ControlModifier);
  QApplication::processEvents();
  const std::string text = FileText(circuit);
  const std::string line = "Offset=RL," + std::to_string(kValueCurrent) + "," + std::to_string(rl_current->x) + "," +
                           std::to_string(rl_current->y) + "," + std::to_string(moved_dx) + "," +
                           std::to_string(moved_dy);
  const size_t section = text.find("[Condition Offsets]");
  ASSERT_NE(section, std::string::npos);
  EXPECT_NE(text.find(line, section), std::string::npos) << text.substr(section, 200);

  // Opened again, the next run shows the box where the user left it.
  frame->close();
  QApplication::processEvents();
  frame = OpenThroughFileOpen(circuit);
  ASSERT_NE(frame, nullptr) << FirstMessage();
  view = dynamic_cast<CCirDraw*>(frame->view);
  ASSERT_NE(view, nullptr);
  const ValueLabel* read = LabelOf(*view, "RL", kValueCurrent);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->dx, moved_dx);
  EXPECT_EQ(read->dy, moved_dy);
  TheMainFrame->MdiClient().setActiveSubWindow(frame);
  RunMenuCommand(kCommandAnalysisTransient);
  plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_TRUE(PressRun(*plot)) << FirstMessage();
  read = LabelOf(*view, "RL", kValueCurrent);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->dx, moved_dx);
  EXPECT_EQ(read->dy, moved_dy);
  EXPECT_TRUE(messages_.empty()) << FirstMessage();

  // With the values shown, an analysis that cannot start (the load's resistance names a symbol
  // nothing defines; changed behind the view's back, as a changed model library would) takes
  // them off the schematic: the values no longer belong to the circuit.
  plot->frame->close();
  QApplication::processEvents();
  TheMainFrame->MdiClient().setActiveSubWindow(frame);
  RunMenuCommand(kCommandShowCurrent);
  RunMenuCommand(kCommandShowPower);
  Repaint(*view);
  read = LabelOf(*view, "RL", kValueCurrent);
  ASSERT_NE(read, nullptr);
  const QRect read_box = LabelRect(*read);
  const QRect read_pixels(ClientPointOf(*view, read_box.topLeft()), ClientPointOf(*view, read_box.bottomRight()));
  ASSERT_GT(PixelsOf(*view, read_pixels, current_colour), 0);
  SchematicItem* rl = read->item;
  SetAttribute(view->circuit, *rl, kAttrValue, "NOSUCHSYMBOL");
  view->netlistStale = 1;
  RunMenuCommand(kCommandAnalysisTransient);
  QApplication::processEvents();
  EXPECT_FALSE(messages_.empty());
  EXPECT_EQ(view->showCurrent, 0);
  EXPECT_EQ(view->showPower, 0);
  EXPECT_EQ(view->resultsAvailable, 0);
  EXPECT_FALSE(MenuItemEnabled(kCommandShowCurrent));
  TheMainFrame->MdiClient().setActiveSubWindow(frame);
  Repaint(*view);
  EXPECT_EQ(PixelsOf(*view, read_pixels, current_colour), 0);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "value_labels_after_failed_start"));
}

TEST_F(ValueLabelsSessionTest, BorderAndTitleFrameThePrintedSheetsOnTheScreen) {
  const fs::path circuit = Example("diode_bridge.cir");
  CMDIFrame* frame = OpenThroughFileOpen(circuit);
  ASSERT_NE(frame, nullptr) << FirstMessage();
  auto* view = dynamic_cast<CCirDraw*>(frame->view);
  ASSERT_NE(view, nullptr);
  frame->resize(1000, 700);
  TheMainFrame->MdiClient().setActiveSubWindow(frame);
  view->Document().windowData.titleBlockFields[0] = "BRIDGE";
  // Zoomed out until the whole first sheet is in view.
  while (view->zoom < 4.0 && MenuItemEnabled(kCommandZoomTextOut)) RunMenuCommand(kCommandZoomTextOut);
  QApplication::processEvents();

  QPrinter printer(QPrinter::HighResolution);
  ASSERT_TRUE(PrinterSetup(printer, PrinterUse::kMeasure, view));
  int width = 0;
  int height = 0;
  GetPrintPageExtent(*view, printer, width, height);
  ASSERT_GT(width, 0);
  const QColor frame_colour = ColorSlotColor(view->Document().windowData.selectBoxColor);
  // The sheet's left edge, halfway down, and its bottom-right corner where the title block sits.
  const QPoint left_edge = ClientPointOf(*view, QPoint(0, height / 2));
  const QRect corner(ClientPointOf(*view, QPoint(width * 3 / 4, height * 7 / 8)),
                     ClientPointOf(*view, QPoint(width - 2, height - 2)));
  ASSERT_TRUE(view->PaneRect(view->GetMainPane()).contains(corner.bottomRight()));
  const int corner_before = PixelsOf(*view, corner, frame_colour);
  EXPECT_EQ(PixelsOf(*view, QRect(left_edge, QSize(1, 1)), frame_colour), 0);

  RunMenuCommand(kCommandShowBorder);
  Repaint(*view);
  EXPECT_EQ(PixelsOf(*view, QRect(left_edge, QSize(1, 1)), frame_colour), 1);
  const int corner_border = PixelsOf(*view, corner, frame_colour);
  EXPECT_GT(corner_border, corner_before);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_sheet_border"));

  // Title adds the title block in the sheet's corner: its frame and texts.
  RunMenuCommand(kCommandShowTitle);
  Repaint(*view);
  EXPECT_GT(PixelsOf(*view, corner, frame_colour), corner_border + 20);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_sheet_title"));
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

}  // namespace

// A user opens the example schematics and works the View menu's display options: what the
// schematic window then shows is checked on its painted image and saved as screenshots.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QAction>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuit/node_numbering_state.h"
#include "core/message_buttons.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/message_box.h"
#include "platform/ui/modal_run.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/open_analysis.h"
#include "tests/ui_support/menu_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace schematic_view_options_session {

namespace fs = std::filesystem;

class SchematicViewOptionsSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_schview_", QSize(1000, 760)); }

  // The example copied into the program's data folder and opened with File Open.
  CCirDraw* OpenExample(const std::string& name, const std::string& as = {}) {
    CMDIFrame* frame = OpenThroughFileOpen(Example(name, as));
    if (frame == nullptr) return nullptr;
    QApplication::processEvents();
    return dynamic_cast<CCirDraw*>(frame->view);
  }

  // The client rectangle of a rectangle in eighths on the first pane.
  static QRect ClientRect(CCirDraw& view, const QRect& eighths) {
    const QPoint origin = view.PaneScrollPos(0);
    const QPoint corner = view.PaneRect(0).topLeft();
    const auto to_client = [&](QPoint p) {
      return corner + QPoint(static_cast<int>((p.x() - origin.x()) / view.zoom),
                             static_cast<int>((p.y() - origin.y()) / view.zoom));
    };
    return QRect(to_client(eighths.topLeft()), to_client(eighths.bottomRight()));
  }

  // Pixels of the colour inside the client rectangle of the painted image.
  static int PixelsOf(const QImage& image, const QRect& rect, const QColor& colour) {
    const QRect r = rect.intersected(image.rect());
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) count += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return count;
  }
};

TEST_F(SchematicViewOptionsSessionTest, NodeNumbersChosenFromTheViewMenuAreDrawnOnEveryNode) {
  struct Case {
    const char* what;
    int analysis;  // the analysis set up first (its window open), or 0
  };
  const Case cases[] = {{"opened", 0}, {"with its transient set up", kCommandAnalysisTransient}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCirDraw* view = OpenExample("rc_filter.cir", std::string("rc_filter_") + (c.analysis != 0 ? "run" : "opened") + ".cir");
    ASSERT_NE(view, nullptr) << FirstMessage();
    if (c.analysis != 0) {
      ChooseMainMenuItem(c.analysis);
      QApplication::processEvents();
      ASSERT_NE(OpenAnalysisKind(), -1);
      TheMainFrame->MdiClient().setActiveSubWindow(view->frame);
      QApplication::processEvents();
    }
    EXPECT_EQ(view->displayFlags & kDisplayNodeNumbers, 0);
    const QImage before = view->Image().copy();

    ChooseMainMenuItem(kCommandShowNodeNumbers);
    QApplication::processEvents();
    ASSERT_NE(view->displayFlags & kDisplayNodeNumbers, 0);
    QAction* item = TheMainFrame->FindMenuItem(kCommandShowNodeNumbers);
    emit qobject_cast<QMenu*>(item->parent())->aboutToShow();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(SaveScreenshot(*TheMainFrame, std::string("schematic_node_numbers_") + (c.analysis != 0 ? "analysis" : "opened")));

    // Both nodes of the filter (IN and OUT) show their labels: the number's ink inside the box.
    const NodeNumberingState& nodes = view->circuit.nodes;
    const QImage shown = view->grab().toImage();
    const QColor ink = ColorSlotColor(view->Document().windowData.nodeNumberFont.colorSlot);
    int labels = 0;
    for (int node = 1; node <= nodes.labelCount; ++node) {
      const QRect box = ClientRect(*view, NodeLabelRect(*view, node));
      if (box.isEmpty()) continue;
      ++labels;
      EXPECT_GT(PixelsOf(shown, box, ink), 5) << "node " << node << " at " << box.x() << "," << box.y();
      EXPECT_NE(shown.copy(box), before.copy(box)) << "node " << node;
    }
    EXPECT_EQ(labels, 2);

    // Unchecked again, the labels are gone.
    ChooseMainMenuItem(kCommandShowNodeNumbers);
    QApplication::processEvents();
    EXPECT_EQ(view->displayFlags & kDisplayNodeNumbers, 0);
    if (c.analysis != 0) ChooseMainMenuItem(kCommandExitAnalysis);
    QApplication::processEvents();
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(SchematicViewOptionsSessionTest, ADraggedNodeLabelStaysWhereItWasDroppedAfterSavingAndOpeningAgain) {
  constexpr int kCommandSave = 57603;
  constexpr int kCommandClose = 12507;
  CCirDraw* view = OpenExample("rc_filter.cir", "rc_filter_labels.cir");
  ASSERT_NE(view, nullptr) << FirstMessage();
  ChooseMainMenuItem(kCommandShowNodeNumbers);
  QApplication::processEvents();
  NodeNumberingState& nodes = view->circuit.nodes;
  ASSERT_GE(nodes.labelCount, 1);
  const QRect box_before = ClientRect(*view, NodeLabelRect(*view, 1));
  ASSERT_FALSE(box_before.isEmpty());
  const QPoint grid(nodes.labels[1].x, nodes.labels[1].y);
  const int page = nodes.labels[1].page;
  // Saved with its node numbers shown: nothing is left to save.
  ChooseMainMenuItem(kCommandSave);
  QApplication::processEvents();
  EXPECT_FALSE(view->IsModified());

  // The label is picked up at its middle and dropped 48 pixels right and 40 down: the label's
  // middle is where the mouse let it go.
  const QPoint from = box_before.center();
  const QPoint to = from + QPoint(48, 40);
  DragFromTo(*view, from, to);
  QApplication::processEvents();
  ASSERT_EQ(nodes.labels[1].x, grid.x()) << "the label stays with its node";
  const QRect eighths = NodeLabelRect(*view, 1);
  const QPoint dropped = ClientRect(*view, eighths).center();
  EXPECT_LE(std::abs(dropped.x() - to.x()), 1);
  EXPECT_LE(std::abs(dropped.y() - to.y()), 1);
  EXPECT_EQ(view->NodeLabelAtPoint(to), 1);
  EXPECT_NE(view->NodeLabelAtPoint(from), 1);
  EXPECT_TRUE(view->IsModified()) << "the offset is kept with the circuit";
  const QImage shown = view->grab().toImage();
  const QColor ink = ColorSlotColor(view->Document().windowData.nodeNumberFont.colorSlot);
  EXPECT_GT(PixelsOf(shown, ClientRect(*view, eighths), ink), 5) << "drawn where it was dropped";
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_node_label_dropped"));
  const QPoint offset(nodes.labels[1].dx, nodes.labels[1].dy);
  ASSERT_NE(offset, QPoint(0, 0));

  // Saved, closed and opened again: the label is found at the same place.
  ChooseMainMenuItem(kCommandSave);
  QApplication::processEvents();
  EXPECT_FALSE(view->IsModified());
  ChooseMainMenuItem(kCommandClose);
  QApplication::processEvents();
  CMDIFrame* frame = OpenThroughFileOpen(home_ / "data" / "rc_filter_labels.cir");
  ASSERT_NE(frame, nullptr) << FirstMessage();
  QApplication::processEvents();
  auto* again = dynamic_cast<CCirDraw*>(frame->view);
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->displayFlags & kDisplayNodeNumbers, 0) << "the view's options come back with the file";
  const NodeNumberingState& reopened = again->circuit.nodes;
  int found = 0;
  for (int node = 1; node <= reopened.labelCount; ++node) {
    const NodeLabel& label = reopened.labels[static_cast<size_t>(node)];
    if (label.x != grid.x() || label.y != grid.y() || label.page != page) continue;
    EXPECT_EQ(QPoint(label.dx, label.dy), offset);
    ++found;
  }
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_node_label_reopened"));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace schematic_view_options_session

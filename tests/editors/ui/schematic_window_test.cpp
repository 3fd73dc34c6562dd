// Scripted sessions on the real main window: schematic circuits open through File Open and File
// New, show their components, wires and texts, and scroll, zoom, split and change pages the way
// a user works them; every step is checked on the painted image and saved as a screenshot.
#include "editors/schematic/ui/schematic_window.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScrollBar>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/settings_data_file.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "core/file_names.h"
#include "core/last_used.h"
#include "core/message_buttons.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/schematic/ui/page_tabs.h"
#include "engine/simulation_options.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/image_pixels.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

void SendKey(QWidget& target, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&target, &press);
}

// An opened example is fitted into its window; tests that measure pixels at zoom 1 bring the view
// there as a user does: zoom steps until 1 eighth a pixel, then Ctrl+Home to the top-left corner.
void ShowFromTopLeftAtZoomOne(CCirDraw& view) {
  for (int i = 0; i < 9 && view.zoom < 1.0; ++i) view.ZoomStep(17505);
  for (int i = 0; i < 9 && view.zoom > 1.0; ++i) view.ZoomStep(17504);
  view.setFocus();
  SendKey(view, Qt::Key_Home, Qt::ControlModifier);
}

// A left click as the mouse makes it: press and release at the point.
void Click(QWidget& target, QPoint point) {
  const QPointF at(point);
  QMouseEvent press(QEvent::MouseButtonPress, at, target.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, target.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &release);
}

// Whether any pixel of the image inside the rectangle has the colour.
bool AnyPixelOf(const QImage& image, const QRect& rect, QColor color) {
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (image.pixelColor(x, y) == color) return true;
    }
  }
  return false;
}

// A circuit of two pages: a resistor and a wire on the first, a capacitor, a grid text and a
// flag on the second.
constexpr char kTwoPages[] =
    "[Main]\r\nFileType=CIR\r\nVersion=6.00\r\nProgram=Quanterel\r\n\r\n"
    "[Comp]\r\nName=Resistor\r\nGrid=10,10\r\n\r\n[Attr]\r\nONV=0,-12,PART,R1\r\nStyle=8192\r\n\r\n"
    "[Wire]\r\nGrids=14,10,14,20\r\n\r\n"
    "[Comp]\r\nName=Capacitor\r\nGrid=20,12\r\nPage=1\r\n\r\n[Attr]\r\nONV=0,-12,PART,C1\r\nStyle=8192\r\n\r\n"
    "[Grid Text]\r\nText=SECOND PAGE\r\nGrid=20,20\r\nPage=1\r\n\r\n"
    "[Flag]\r\nText=OUT\r\nGrid=300,200\r\nPage=1\r\n\r\n"
    "[Page]\r\nIndex=0\r\nName=Main\r\n\r\n[Page]\r\nIndex=1\r\nName=Load\r\n\r\n"
    // Saved with its view: it opens at zoom 1, not fitted into the window.
    "[Schematic]\r\nScale=1\r\n";

class SchematicWindowTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_sch_", QSize(900, 700)); }

  static CCirDraw* OpenThroughFileMenu(const std::string& path) { return OpenViewThroughFileOpen<CCirDraw>(path); }

  static CCirDraw* ViewOf(const std::string& path) {
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      auto* frame = dynamic_cast<CCirFrame*>(child);
      if (frame != nullptr && frame->GetTitle() == path) return dynamic_cast<CCirDraw*>(frame->view);
    }
    return nullptr;
  }

  static int SchematicWindowCount() {
    int count = 0;
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) count += dynamic_cast<CCirFrame*>(child) != nullptr ? 1 : 0;
    return count;
  }

  static void RunMenuCommand(int id) {
    // The menu opens, its item is enabled, the user picks it.
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }

  // The client point of a grid point in a pane.
  static QPoint ClientPoint(const CCirDraw& view, QPoint grid, int pane) {
    return view.GridToPane(grid, pane) + view.PaneRect(pane).topLeft();
  }

  std::string WriteFile(const std::string& name, const std::string& text) {
    const fs::path path = home_ / "data" / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
};

TEST_F(SchematicWindowTest, EveryExampleOpensThroughFileOpenAndPaintsAtTwoZoomStepsAndInTwoPanes) {
  std::vector<fs::path> examples;
  for (const auto& entry : fs::directory_iterator(fs::path(QNTR_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() == ".cir") examples.push_back(entry.path());
  }
  ASSERT_FALSE(examples.empty());
  for (const fs::path& example : examples) {
    const std::string path = example.string();
    CCirDraw* view = OpenThroughFileMenu(path);
    ASSERT_NE(view, nullptr) << path;
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_EQ(RecentFileList().Text(0), path);
    const std::string stem = "schematic_" + example.stem().string();
    // The example kept no view of its own: it opens fitted into its window, its drawing filling
    // the pane one way or the other and lying wholly inside it.
    {
      QRect grid;
      ASSERT_TRUE(view->GetObjectsBounds(0, false, grid)) << path;
      const QRect drawn(ClientPoint(*view, grid.topLeft(), 3), ClientPoint(*view, grid.bottomRight(), 3));
      const QRect pane = view->PaneRect(3);
      EXPECT_TRUE(drawn.width() > pane.width() * 45 / 100 || drawn.height() > pane.height() * 45 / 100)
          << path << " drawn over " << drawn.width() << "x" << drawn.height() << " of " << pane.width() << "x"
          << pane.height();
      EXPECT_TRUE(pane.contains(drawn)) << path;
      EXPECT_TRUE(SaveScreenshot(*TheMainFrame, stem + "_opened"));
    }
    ShowFromTopLeftAtZoomOne(*view);
    const QColor wire = ColorSlotColor(view->Document().windowData.wireColor);
    const QColor component = ColorSlotColor(view->Document().windowData.componentColor);

    // Unsplit, the window shows pane 3; every wire of the page is drawn in the wire colour and
    // every component in the component colour.
    EXPECT_EQ(view->GetActivePane(), 3);
    const QImage& image = view->Image();
    for (SchematicItem* item = view->circuit.items.head; item != nullptr; item = item->next) {
      if (item->page != 0) continue;
      if (item->kind == kItemWire) {
        const QRect line(ClientPoint(*view, QPoint(item->x1, item->y1), 3), ClientPoint(*view, QPoint(item->x2, item->y2), 3));
        EXPECT_TRUE(AnyPixelOf(image, line.normalized(), wire)) << path << " wire " << item->x1 << "," << item->y1;
      } else if (item->kind == kItemComponent) {
        const QRect box = view->GetDisplayBox(*item);
        const QRect pixels(ClientPoint(*view, box.topLeft() / 8, 3), ClientPoint(*view, box.bottomRight() / 8 + QPoint(1, 1), 3));
        EXPECT_TRUE(AnyPixelOf(image, pixels, component)) << path << " " << item->component->name;
      }
    }
    EXPECT_TRUE(SaveScreenshot(*TheMainFrame, stem + "_zoom_1"));

    // Zoom-In from the Windows menu: 2/3 eighths per pixel, the shapes grow.
    const int component_pixels = CountPixelsOf(view->Image(), view->PaneRect(3), component);
    RunMenuCommand(17504);
    EXPECT_DOUBLE_EQ(view->zoom, 2.0 / 3.0);
    EXPECT_GT(CountPixelsOf(view->Image(), view->PaneRect(3), component), component_pixels);
    EXPECT_TRUE(SaveScreenshot(*TheMainFrame, stem + "_zoom_2_3"));
    RunMenuCommand(17505);
    EXPECT_DOUBLE_EQ(view->zoom, 1.0);

    // Split Vertical: the circuit in the upper left pane, the text area in the upper right; the
    // lower panes are gone.
    ASSERT_TRUE(view->frame->RouteCommand(kCommandSplitVertical));
    EXPECT_TRUE(view->IsPaneVisible(1));
    EXPECT_TRUE(view->IsPaneVisible(0));
    EXPECT_FALSE(view->IsPaneVisible(2));
    EXPECT_FALSE(view->IsPaneVisible(3));
    EXPECT_EQ(view->TextPane(), 0);
    EXPECT_TRUE(view->textArea->isVisible());
    EXPECT_EQ(view->textArea->geometry(), view->PaneRect(0));
    EXPECT_GT(CountPixelsOf(view->Image(), view->PaneRect(1), component), 0);
    EXPECT_TRUE(SaveScreenshot(*TheMainFrame, stem + "_split"));
    ASSERT_TRUE(view->frame->RouteCommand(kCommandRemoveSplits));
    EXPECT_EQ(view->GetActivePane(), 3);
    EXPECT_FALSE(view->textArea->isVisible());

    // Opening the file again brings its window forward instead of a second one.
    const int windows = SchematicWindowCount();
    EXPECT_EQ(OpenThroughFileMenu(path), view);
    EXPECT_EQ(SchematicWindowCount(), windows);
  }
}

TEST_F(SchematicWindowTest, KeysAndScrollBarsScrollThePanePixelsByWholeGridUnits) {
  const std::string path = (fs::path(QNTR_SOURCE_DIR) / "examples" / "rc_filter.cir").string();
  CCirDraw* view = OpenThroughFileMenu(path);
  ASSERT_NE(view, nullptr);
  ShowFromTopLeftAtZoomOne(*view);
  const QColor wire = ColorSlotColor(view->Document().windowData.wireColor);
  // The wire from 10,10 to 10,18 stands at x 80 at zoom 1 and scroll 0.
  ASSERT_EQ(view->PaneScrollPos(3), QPoint(0, 0));
  const QPoint wire_point = view->PaneRect(3).topLeft() + QPoint(80, 100);
  EXPECT_EQ(view->Image().pixelColor(wire_point), wire);

  // Ctrl+Right: one line, 48 eighths, 48 pixels at zoom 1; the pixels moved with it.
  view->setFocus();
  SendKey(*view, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(view->PaneScrollPos(3), QPoint(48, 0));
  EXPECT_EQ(view->hScrollBars[3]->value(), 48);
  EXPECT_EQ(view->Image().pixelColor(wire_point - QPoint(48, 0)), wire);
  EXPECT_NE(view->Image().pixelColor(wire_point), wire);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_scrolled_right"));

  // A click on the vertical bar's down arrow scrolls one line down.
  QScrollBar* vertical = view->vScrollBars[3];
  Click(*vertical, QPoint(vertical->width() / 2, vertical->height() - 3));
  EXPECT_EQ(view->PaneScrollPos(3), QPoint(48, 48));
  EXPECT_EQ(view->Image().pixelColor(wire_point - QPoint(48, 48) + QPoint(0, 20)), wire);

  // A thumb drag to 13 snaps to whole grid units from where it was (48 + 8); to 0 reaches 0.
  vertical->setSliderPosition(13);
  EXPECT_EQ(view->PaneScrollPos(3).y(), 16);
  vertical->setSliderPosition(0);
  EXPECT_EQ(view->PaneScrollPos(3).y(), 0);

  // Never below 0, never more than 200 grid units beyond the contents.
  SendKey(*view, Qt::Key_Left, Qt::ControlModifier);
  SendKey(*view, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(view->PaneScrollPos(3).x(), 0);
  for (int i = 0; i < 60; ++i) SendKey(*view, Qt::Key_PageDown, Qt::AltModifier);
  EXPECT_EQ(view->PaneScrollPos(3).x(), (view->GetPageEntry(3).contents.right + 200) * 8);
  // Ctrl+Home: back to the top left, the wire where it was.
  SendKey(*view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(view->PaneScrollPos(3), QPoint(0, 0));
  EXPECT_EQ(view->Image().pixelColor(wire_point), wire);

  // Ctrl+wheel zooms: in by a step, then out by one.
  QWheelEvent in(QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &in);
  EXPECT_DOUBLE_EQ(view->zoom, 2.0 / 3.0);
  QWheelEvent out(QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &out);
  EXPECT_DOUBLE_EQ(view->zoom, 1.0);
}

TEST_F(SchematicWindowTest, ZoomGoesThroughTheNineStepsAndTheGridHidesBeyondTwoEighthsPerPixel) {
  const std::string path = (fs::path(QNTR_SOURCE_DIR) / "examples" / "rc_filter.cir").string();
  CCirDraw* view = OpenThroughFileMenu(path);
  ASSERT_NE(view, nullptr);
  ShowFromTopLeftAtZoomOne(*view);
  // The Grid display: dots in the contrast of the white background (black) at every grid point.
  ASSERT_TRUE(view->frame->RouteCommand(kCommandShowGrid));
  EXPECT_TRUE(view->Document().modified || view->IsModified());
  const QPoint grid_point = view->PaneRect(3).topLeft() + QPoint(8 * 3, 8 * 40);
  EXPECT_EQ(view->Image().pixelColor(grid_point), QColor(Qt::black));
  EXPECT_EQ(view->Image().pixelColor(grid_point + QPoint(4, 0)), QColor(Qt::white));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_grid"));

  std::vector<double> steps;
  for (int i = 0; i < 6; ++i) {
    view->ZoomStep(17505);
    steps.push_back(view->zoom);
  }
  EXPECT_EQ(steps, (std::vector<double>{4.0 / 3.0, 2.0, 8.0 / 3.0, 4.0, 8.0, 8.0}));
  // Zoomed out beyond 2 the grid is gone: the pane is background but for the circuit.
  const QRect empty_corner(view->PaneRect(3).bottomRight() - QPoint(60, 60), QSize(50, 50));
  EXPECT_EQ(CountPixelsOf(view->Image(), empty_corner, Qt::black), 0);
  view->ZoomStep(17504);
  view->ZoomStep(17504);
  view->ZoomStep(17504);
  EXPECT_DOUBLE_EQ(view->zoom, 2.0);
  EXPECT_GT(CountPixelsOf(view->Image(), empty_corner, Qt::black), 0);
  for (int i = 0; i < 8; ++i) view->ZoomStep(17504);
  EXPECT_DOUBLE_EQ(view->zoom, 0.25);
  emit qobject_cast<QMenu*>(TheMainFrame->FindMenuItem(17504)->parent())->aboutToShow();
  EXPECT_FALSE(TheMainFrame->FindMenuItem(17504)->isEnabled());
  EXPECT_TRUE(TheMainFrame->FindMenuItem(17505)->isEnabled());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_zoom_quarter"));
  // A zoom outside the table becomes 1 on the next step.
  view->zoom = 0.3;
  view->ZoomStep(17504);
  EXPECT_DOUBLE_EQ(view->zoom, 1.0);
}

TEST_F(SchematicWindowTest, AMultiPageCircuitShowsItsTabsAndSwitchesPages) {
  const std::string path = WriteFile("two_pages.cir", kTwoPages);
  CCirDraw* view = OpenThroughFileMenu(path);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(messages_.empty());
  ASSERT_EQ(view->PageCount(), 2);
  EXPECT_EQ(view->GetPageName(0), "Text");
  EXPECT_EQ(view->GetPageName(1), "Main");
  EXPECT_EQ(view->GetPageName(2), "Load");
  CTab* strip = view->tabStrips[3];
  ASSERT_TRUE(strip->isVisible());
  const QColor component = ColorSlotColor(view->Document().windowData.componentColor);
  const QColor wire = ColorSlotColor(view->Document().windowData.wireColor);
  // Page "Main": the wire at x 14, nothing of the capacitor at 20,12.
  EXPECT_EQ(view->Image().pixelColor(ClientPoint(*view, QPoint(14, 15), 3)), wire);
  const QRect capacitor(ClientPoint(*view, QPoint(19, 10), 3), ClientPoint(*view, QPoint(25, 14), 3));
  EXPECT_EQ(CountPixelsOf(view->Image(), capacitor, component), 0);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_page_main"));

  // A click on the tab "Load" shows the second page.
  int load_x = -1;
  for (int x = 0; x < strip->width() && load_x < 0; ++x) {
    if (strip->TabAtPoint(QPoint(x, strip->height() / 2)) == 2) load_x = x;
  }
  ASSERT_GE(load_x, 0);
  Click(*strip, QPoint(load_x + 3, strip->height() / 2));
  EXPECT_EQ(view->paneCurrentPage[3], 1);
  EXPECT_EQ(view->PageTabIndex(3), 2);
  EXPECT_GT(CountPixelsOf(view->Image(), capacitor, component), 0);
  EXPECT_NE(view->Image().pixelColor(ClientPoint(*view, QPoint(14, 15), 3)), wire);
  EXPECT_NE(view->GridTextAtPoint(ClientPoint(*view, QPoint(20, 20), 3) + QPoint(4, -4)), nullptr);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_page_load"));

  // Ctrl+PageUp goes back a page, and from the first page to the text area.
  view->setFocus();
  SendKey(*view, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(view->paneCurrentPage[3], 0);
  SendKey(*view, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(view->PageTabIndex(3), 0);
  EXPECT_TRUE(view->textArea->isVisible());
  // From "Text" Ctrl+PageDown shows the first page again (the text area has the focus now).
  view->setFocus();
  ASSERT_TRUE(view->frame->RouteCommand(kCommandNextPage));
  EXPECT_EQ(view->PageTabIndex(3), 1);
  EXPECT_FALSE(view->textArea->isVisible());

  // Add Page appends "Page 3" and shows it.
  ASSERT_TRUE(view->frame->RouteCommand(kCommandAddPage));
  EXPECT_EQ(view->PageCount(), 3);
  EXPECT_EQ(view->GetPageName(3), "Page 3");
  EXPECT_EQ(view->paneCurrentPage[3], 2);
}

TEST_F(SchematicWindowTest, PagesAreRenamedAndDeletedAndTheFlagMenuGoesToAFlag) {
  const std::string path = WriteFile("two_pages.cir", kTwoPages);
  CCirDraw* view = OpenThroughFileMenu(path);
  ASSERT_NE(view, nullptr);
  // The flag OUT lies on the second page: going to it shows that page with the flag in the middle.
  ASSERT_EQ(view->PageFlags().size(), 1u);
  view->flagMenuPane = 3;
  ASSERT_TRUE(view->frame->RouteCommand(22000));
  EXPECT_EQ(view->paneCurrentPage[3], 1);
  const QPoint flag = ClientPoint(*view, QPoint(300, 200), 3);
  const QPoint middle = view->PaneRect(3).center();
  EXPECT_LE(std::abs(flag.x() - middle.x()), 8);
  EXPECT_LE(std::abs(flag.y() - middle.y()), 8);

  // A double click on the tab "Load" renames it; a name another page has is refused, and so is
  // "text" in any case; a change of case alone is taken.
  CTab* strip = view->tabStrips[3];
  std::vector<std::string> typed = {"main", "TEXT", "Output Stage", "OUTPUT STAGE"};
  SetModalDialogTestHook([&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Rename Page");
    auto* field = dialog.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setText(QString::fromStdString(typed.front()));
    typed.erase(typed.begin());
    dialog.accept();
  });
  auto double_click_tab = [&](int tab) {
    int x = -1;
    for (int i = 0; i < strip->width() && x < 0; ++i) {
      if (strip->TabAtPoint(QPoint(i, strip->height() / 2)) == tab) x = i + 3;
    }
    ASSERT_GE(x, 0);
    const QPointF at(x, strip->height() / 2);
    QMouseEvent press(QEvent::MouseButtonDblClick, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &press);
  };
  double_click_tab(2);
  EXPECT_EQ(view->GetPageName(2), "Load");
  double_click_tab(2);
  EXPECT_EQ(view->GetPageName(2), "Load");
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0], "Cannot rename a page with the same name as another page.\n");
  double_click_tab(2);
  EXPECT_EQ(view->GetPageName(2), "Output Stage");
  double_click_tab(2);
  EXPECT_EQ(view->GetPageName(2), "OUTPUT STAGE");
  SetModalDialogTestHook(nullptr);
  messages_.clear();

  // Delete Page: choosing every page is refused; deleting the non-empty second page asks, "No"
  // keeps it, "Yes" deletes it with its items.
  auto delete_pages = [&](std::vector<int> rows) {
    SetModalDialogTestHook([rows](QDialog& dialog) {
      auto* list = dialog.findChild<QListWidget*>();
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->count(), 2);
      list->clearSelection();
      for (int row : rows) list->item(row)->setSelected(true);
      dialog.accept();
      if (dialog.isVisible()) dialog.reject();
    });
    ASSERT_TRUE(view->frame->RouteCommand(kCommandDeletePage));
    SetModalDialogTestHook(nullptr);
  };
  delete_pages({0, 1});
  EXPECT_EQ(view->PageCount(), 2);
  EXPECT_EQ(messages_, std::vector<std::string>{"Must keep at least one Page.\n"});
  messages_.clear();
  SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
    messages_.push_back(box.Text());
    box.ClickButton(kButtonNo);
  });
  delete_pages({1});
  EXPECT_EQ(view->PageCount(), 2);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Page 'OUTPUT STAGE' is not empty.\nDeleting will delete all elements in the page.\nDelete anyhow?\n");
  SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
    messages_.push_back(box.Text());
    box.ClickButton(kButtonYes);
  });
  const int items = view->circuit.items.count;
  delete_pages({1});
  EXPECT_EQ(view->PageCount(), 1);
  EXPECT_EQ(view->circuit.items.count, items - 1);
  EXPECT_EQ(view->circuit.gridTexts.count, 0);
  EXPECT_EQ(view->paneCurrentPage[3], 0);
  // With one page left the command is disabled.
  CommandState state;
  state.id = kCommandDeletePage;
  view->RouteUpdate(kCommandDeletePage, state);
  EXPECT_FALSE(state.enabled);
}

TEST_F(SchematicWindowTest, SplittersDragWithTheMouseAndTheTextAreaTogglesWithCtrlG) {
  const std::string path = (fs::path(QNTR_SOURCE_DIR) / "examples" / "rc_filter.cir").string();
  CCirDraw* view = OpenThroughFileMenu(path);
  ASSERT_NE(view, nullptr);
  // The horizontal splitter box sits at the top of the right column; dragged to the middle it
  // splits the window: the drawing above (pane 0) and below (pane 3).
  const QRect box = view->GetSplitterBoxRect(true);
  ASSERT_EQ(view->SplitterHitTest(box.center()), 30981);
  auto drag = [&](QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), view->mapToGlobal(QPointF(from)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
  };
  drag(box.center(), QPoint(box.center().x(), view->height() / 2));
  EXPECT_EQ(view->splitY, view->height() / 2);
  EXPECT_TRUE(view->IsPaneVisible(0));
  EXPECT_TRUE(view->IsPaneVisible(3));
  const QColor component = ColorSlotColor(view->Document().windowData.componentColor);
  EXPECT_GT(CountPixelsOf(view->Image(), view->PaneRect(0), component), 0);
  EXPECT_GT(CountPixelsOf(view->Image(), view->PaneRect(3), component), 0);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_split_dragged"));
  // Dragged back to the top edge the split goes.
  drag(QPoint(10, view->splitY + 1), QPoint(10, 2));
  EXPECT_EQ(view->splitY, 0);
  EXPECT_FALSE(view->IsPaneVisible(0));

  // Ctrl+G shows the text area in the pane and hides it again.
  view->setFocus();
  SendKey(*view, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(view->TextPane(), 3);
  EXPECT_TRUE(view->textArea->isVisible());
  EXPECT_NE(view->textArea->GetText().find("RC low-pass filter"), std::string::npos);
  SendKey(*view->textArea, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(view->TextPane(), -1);
  EXPECT_FALSE(view->textArea->isVisible());
}

TEST_F(SchematicWindowTest, SaveKeepsTheWindowsPagesZoomAndDisplaySettings) {
  const std::string path = WriteFile("two_pages.cir", kTwoPages);
  CCirDraw* view = OpenThroughFileMenu(path);
  ASSERT_NE(view, nullptr);
  view->ZoomStep(17504);
  view->frame->RouteCommand(kCommandShowGrid);
  Click(*view->tabStrips[3], QPoint(view->tabStrips[3]->width() - 40, view->tabStrips[3]->height() / 2));
  view->SelectTab(3, 1);
  ASSERT_TRUE(view->IsModified());
  SendKey(*view, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(view->IsModified());
  EXPECT_TRUE(messages_.empty());
  // Closed and opened again, the window is as it was saved.
  view->frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  CCirDraw* again = OpenThroughFileMenu(path);
  ASSERT_NE(again, nullptr);
  EXPECT_DOUBLE_EQ(again->zoom, 2.0 / 3.0);
  EXPECT_NE(again->displayFlags & kDisplayGrid, 0);
  EXPECT_EQ(again->paneCurrentPage[3], 1);
  EXPECT_EQ(again->GetPageName(2), "Load");
  EXPECT_EQ(again->circuit.items.count, 3);

  // Revert after a change: the file is read again into a new window, as it was saved.
  again->ZoomStep(17504);
  ASSERT_TRUE(again->IsModified());
  SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
    messages_.push_back(box.Text());
    box.ClickButton(kButtonYes);
  });
  const int windows = SchematicWindowCount();
  ASSERT_TRUE(again->frame->RouteCommand(12506));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(SchematicWindowCount(), windows);
  CCirDraw* reverted = ViewOf(path);
  ASSERT_NE(reverted, nullptr);
  EXPECT_FALSE(reverted->IsModified());
  EXPECT_DOUBLE_EQ(reverted->zoom, 2.0 / 3.0);
}

TEST_F(SchematicWindowTest, ViewTogglesChangeWhatIsPaintedAndTheHitTestsFindTexts) {
  const std::string path = (fs::path(QNTR_SOURCE_DIR) / "examples" / "rc_filter.cir").string();
  CCirDraw* view = OpenThroughFileMenu(path);
  ASSERT_NE(view, nullptr);
  ShowFromTopLeftAtZoomOne(*view);
  // The PART text of R1 (standing on offset 4,28 from 10,10) is shown in its own colour.
  SchematicItem* hit = nullptr;
  const QPoint r1_text = ClientPoint(*view, QPoint(10, 10), 3) + QPoint(8, 20);
  ComponentAttribute* attribute = view->AttributeAtPoint(r1_text, &hit);
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(attribute->value, "R1");
  const QRect text_rect(r1_text - QPoint(4, 8), QSize(20, 12));
  const QColor text_color = ColorSlotColor(attribute->font.colorSlot);
  EXPECT_TRUE(AnyPixelOf(view->Image(), text_rect, text_color));

  // Attribute Text off: the text is gone and no longer hit.
  ASSERT_TRUE(view->frame->RouteCommand(kCommandShowAttributeText));
  EXPECT_FALSE(AnyPixelOf(view->Image(), text_rect, text_color));
  EXPECT_EQ(view->AttributeAtPoint(r1_text, &hit), nullptr);
  ASSERT_TRUE(view->frame->RouteCommand(kCommandShowAttributeText));
  EXPECT_TRUE(AnyPixelOf(view->Image(), text_rect, text_color));

  // Grid Text off hides "OUT"; on shows it again.
  GridTextItem* out = nullptr;
  for (GridTextItem* text = view->circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->text == "OUT") out = text;
  }
  ASSERT_NE(out, nullptr);
  const QRect out_rect = GetBoundsRect(*out);
  const QRect out_pixels(ClientPoint(*view, out_rect.topLeft() / 8, 3), ClientPoint(*view, out_rect.bottomRight() / 8 + QPoint(1, 1), 3));
  const QColor out_color = ColorSlotColor(out->font.colorSlot);
  const int shown = CountPixelsOf(view->Image(), out_pixels, out_color);
  EXPECT_GT(shown, 0);
  ASSERT_TRUE(view->frame->RouteCommand(kCommandShowGridText));
  EXPECT_LT(CountPixelsOf(view->Image(), out_pixels, out_color), shown);
  ASSERT_TRUE(view->frame->RouteCommand(kCommandShowGridText));

  // Node Numbers on: a label box at each node, found by the label hit test.
  ASSERT_TRUE(view->frame->RouteCommand(kCommandShowNodeNumbers));
  ASSERT_GT(view->circuit.nodes.labelCount, 0);
  const QRect label = NodeLabelRect(*view, 1);
  ASSERT_FALSE(label.isEmpty());
  const QPoint label_centre = view->PaneRect(3).topLeft() + label.center() - view->PaneScrollPos(3);
  EXPECT_EQ(view->NodeLabelAtPoint(label_centre), 1);
  EXPECT_TRUE(AnyPixelOf(view->Image(), QRect(label_centre - QPoint(10, 8), QSize(20, 16)),
                         ColorSlotColor(view->Document().windowData.nodeNumberFont.colorSlot)));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_node_numbers"));
  ASSERT_TRUE(view->frame->RouteCommand(kCommandShowNodeNumbers));
  EXPECT_EQ(view->NodeLabelAtPoint(label_centre), 0);
  // The menu item carries the check mark of its bit.
  CommandState state;
  state.id = kCommandShowGrid;
  view->RouteUpdate(kCommandShowGrid, state);
  EXPECT_FALSE(state.checked);
  view->frame->RouteCommand(kCommandShowGrid);
  view->RouteUpdate(kCommandShowGrid, state);
  EXPECT_TRUE(state.checked);
}

TEST_F(SchematicWindowTest, FileNewMakesNumberedSchematicsAndCancelMakesNone) {
  int dialogs = 0;
  auto choose = [&](int button, bool ok) {
    SetModalDialogTestHook([&, button, ok](QDialog& dialog) {
      ++dialogs;
      EXPECT_EQ(dialog.windowTitle().toStdString(), "New");
      if (auto* radio = qobject_cast<QRadioButton*>(FindControl(dialog, button))) radio->setChecked(true);
      if (ok) {
        dialog.accept();
      } else {
        dialog.reject();
      }
    });
    SendKey(*TheMainFrame, Qt::Key_N, Qt::ControlModifier);
    SetModalDialogTestHook(nullptr);
  };
  const int before = SchematicWindowCount();
  choose(11401, true);
  choose(11401, true);
  EXPECT_EQ(dialogs, 2);
  ASSERT_EQ(SchematicWindowCount(), before + 2);
  std::vector<std::string> names;
  for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
    if (auto* frame = dynamic_cast<CCirFrame*>(child)) names.push_back(fs::path(frame->GetTitle()).filename().string());
  }
  ASSERT_GE(names.size(), 2u);
  const std::string first = names[names.size() - 2];
  const std::string second = names.back();
  EXPECT_EQ(first.substr(0, 7), "circuit");
  EXPECT_EQ(std::stoi(second.substr(7)), std::stoi(first.substr(7)) + 1) << first << " " << second;
  auto* view = dynamic_cast<CCirDraw*>(dynamic_cast<CCirFrame*>(TheMainFrame->ChildFrames().back())->view);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->PageCount(), 1);
  EXPECT_EQ(view->GetPageName(1), "Page 1");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "schematic_new"));
  // Cancel: nothing new.
  choose(11401, false);
  EXPECT_EQ(SchematicWindowCount(), before + 2);
}

TEST_F(SchematicWindowTest, EveryLibraryComponentIsPaintedAtItsFourOrientationsAndMirrored) {
  SetModalDialogTestHook([](QDialog& dialog) {
    if (auto* radio = qobject_cast<QRadioButton*>(FindControl(dialog, 11401))) radio->setChecked(true);
    dialog.accept();
  });
  SendKey(*TheMainFrame, Qt::Key_N, Qt::ControlModifier);
  SetModalDialogTestHook(nullptr);
  auto* frame = dynamic_cast<CCirFrame*>(TheMainFrame->ChildFrames().back());
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<CCirDraw*>(frame->view);
  // A column per component, a row per orientation (0-3 and mirrored 4), 12 grid units apart.
  std::vector<SchematicItem*> placed;
  int column = 0;
  std::vector<std::string> missing;
  for (const auto& library : ComponentLibraries()) {
    for (LibraryComponent* component = library->components.head; component != nullptr; component = component->next) {
      if (component->shape == nullptr && !component->autoMacro) missing.push_back(component->name);
      for (int orientation : {0, 1, 2, 3, 4}) {
        SchematicItem* item = view->circuit.NewComponentObject();
        ASSERT_NE(item, nullptr);
        item->kind = kItemComponent;
        item->component = component;
        item->orientation = static_cast<int16_t>(orientation);
        item->x1 = 8 + 16 * (column % 30);
        item->y1 = 8 + 16 * orientation + 88 * (column / 30);
        item->live = 1;
        item->boxStale = 1;
        placed.push_back(item);
      }
      ++column;
    }
  }
  EXPECT_TRUE(missing.empty()) << missing.front();
  ASSERT_GT(column, 20);
  view->Redraw(kRedrawFull | kRedrawPaint);
  // Each placement paints in the component colour wherever the pane shows it.
  const QColor component_color = ColorSlotColor(view->Document().windowData.componentColor);
  std::vector<std::string> unpainted;
  const QRect pane = view->PaneRect(3);
  for (SchematicItem* item : placed) {
    const QRect box = view->GetDisplayBox(*item);
    const QRect pixels(ClientPoint(*view, QPoint(box.left() / 8, box.top() / 8), 3),
                       ClientPoint(*view, QPoint(box.right() / 8 + 1, box.bottom() / 8 + 1), 3));
    if (!pane.contains(pixels)) continue;
    if (!AnyPixelOf(view->Image(), pixels, component_color)) {
      unpainted.push_back(item->component->name + " " + std::to_string(item->orientation));
    }
  }
  EXPECT_TRUE(unpainted.empty()) << unpainted.size() << " first " << unpainted.front();
  EXPECT_TRUE(SaveScreenshot(view->Image(), "schematic_library_components"));
  // Zoomed out to the farthest step from the top left, the whole library is in view and every
  // placement shows.
  for (int i = 0; i < 5; ++i) view->ZoomStep(17505);
  ASSERT_DOUBLE_EQ(view->zoom, 8.0);
  view->ScrollPaneTo(0, 0, 3);
  for (SchematicItem* item : placed) {
    const QRect box = view->GetDisplayBox(*item);
    const QRect pixels(ClientPoint(*view, QPoint(box.left() / 8, box.top() / 8), 3),
                       ClientPoint(*view, QPoint(box.right() / 8 + 1, box.bottom() / 8 + 1), 3));
    EXPECT_TRUE(pane.intersects(pixels)) << item->component->name;
    if (!AnyPixelOf(view->Image(), pixels.intersected(pane), component_color)) {
      unpainted.push_back(item->component->name + " " + std::to_string(item->orientation));
    }
  }
  EXPECT_TRUE(unpainted.empty()) << unpainted.size() << " first " << unpainted.front();
  EXPECT_TRUE(SaveScreenshot(view->Image(), "schematic_library_components_zoom_8"));
  view->SetModified(false);
}

}  // namespace

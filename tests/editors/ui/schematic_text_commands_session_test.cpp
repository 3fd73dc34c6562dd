// Scripted sessions on a schematic in the real main window: Ctrl+B moves a text line from the
// text area into the drawing and a grid text back into the text area, each undone by Ctrl+Z;
// the window's Add Model Statements button copies the model a part uses into its text; and the
// status bar names the part of the window under the mouse (drawing area, scroll bar, page-tab
// arrows, flag box, text area).
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QEnterEvent>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/ui/command_ids.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuit/grid_text.h"
#include "circuit/schematic_item_selection.h"
#include "core/message_buttons.h"
#include "editors/schematic/ui/page_tabs.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/schematic/ui/text_transfer_command.h"
#include "framework/toolbar_buttons.h"
#include "framework/window_button_sets.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "plots/ui/analysis_plot_window.h"
#include "tests/ui_support/menu_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

// A diode with a model from the default model library, a grid text standing alone at 30,4, and
// two lines in the text area.
constexpr const char* kDiodeCircuit =
    "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n"
    "\n[Comp]\nName=V\nGrid=4,10\n\n[Attr]\nONV=8,0,PART,V1\nStyle=8192\n"
    "\n[Attr]\nONV=8,12,VALUE,DC 1\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=4,14\n"
    "\n[Wire]\nGrids=4,10,10,10\n"
    "\n[Comp]\nName=Diode\nGrid=10,10\n\n[Attr]\nONV=0,-12,PART,D1\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,MODEL,1N4148\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=14,10\n"
    "\n[Grid Text]\nText=.PARAM GAIN=5\nGrid=30,4\n"
    "\n[Text Area]\nLen=23\n.PARAM WIDTH=2\r\n* notes\n";

int GridTextCount(const Circuit& circuit, const std::string& text) {
  int count = 0;
  for (const GridTextItem* item = circuit.gridTexts.head; item != nullptr; item = item->next) {
    count += item->live == 1 && item->text == text;
  }
  return count;
}

class SchematicTextCommandsSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override {
    StartProgram("qntr_schtext_", QSize(1100, 780));
    path_ = home_ / "data" / "DIODE.CIR";
    std::ofstream(path_, std::ios::binary) << kDiodeCircuit;
  }

  CCirDraw* Open() { return OpenViewThroughFileOpen<CCirDraw>(path_); }
  static QPoint At(const CCirDraw& view, int pane, int x, int y) {
    return view.GridToPane(QPoint(x, y), pane) + view.PaneRect(pane).topLeft();
  }
  static int MainPane(const CCirDraw& view) {
    for (int pane = kPaneCount - 1; pane >= 0; --pane) {
      if (view.IsPaneVisible(pane) && pane != view.TextPane()) return pane;
    }
    return -1;
  }
  // The mouse comes onto a widget and moves to a point of it; the status bar's text.
  static std::string PromptAt(QWidget& widget, QPoint point) {
    const QPointF at(point);
    QEnterEvent enter(at, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &enter);
    SendMouseEvent(widget, QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
    QApplication::processEvents();
    return TheMainFrame->GetStatusText();
  }

  fs::path path_;
};

TEST_F(SchematicTextCommandsSessionTest, CtrlBMovesTextBetweenTheTextAreaAndTheDrawing) {
  CCirDraw* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->textArea->GetText(), ".PARAM WIDTH=2\r\n* notes");
  // Ctrl+G shows the text; the first line is selected with the keys and Ctrl+B takes it into the
  // drawing as a grid text.
  TheMainFrame->activateWindow();
  QApplication::processEvents();
  PressKey(*view, Qt::Key_G, Qt::ControlModifier);
  ASSERT_TRUE(view->textArea->isVisible());
  view->textArea->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(view->textArea->hasFocus());
  PressKey(*view->textArea, Qt::Key_Home, Qt::ControlModifier);
  PressKey(*view->textArea, Qt::Key_End, Qt::ShiftModifier);
  ASSERT_EQ(view->textArea->GetSelText(), ".PARAM WIDTH=2");
  PressKey(*view->textArea, Qt::Key_B, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(view->textArea->GetText(), "\r\n* notes");
  EXPECT_EQ(GridTextCount(view->circuit, ".PARAM WIDTH=2"), 1);
  EXPECT_TRUE(view->IsModified());
  // The drawing shows again with the new grid text.
  EXPECT_FALSE(view->textArea->isVisible());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "ctrl_b_text_to_drawing"));
  // Ctrl+Z takes the whole move back.
  view->setFocus();
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view->textArea->GetText(), ".PARAM WIDTH=2\r\n* notes");
  EXPECT_EQ(GridTextCount(view->circuit, ".PARAM WIDTH=2"), 0);

  // The grid text standing alone is clicked and Ctrl+B moves it to the end of the text area,
  // selected there, with the focus.
  const int pane = MainPane(*view);
  ASSERT_GE(pane, 0);
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  MouseClickAt(*view, At(*view, pane, 30, 4) + QPoint(6, -2));
  ASSERT_EQ(CountSelected(view->circuit, kSelectGridTexts), 1) << "the click missed the grid text";
  PressKey(*view, Qt::Key_B, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(GridTextCount(view->circuit, ".PARAM GAIN=5"), 0);
  EXPECT_EQ(view->textArea->GetText(), ".PARAM WIDTH=2\r\n* notes\r\n.PARAM GAIN=5");
  EXPECT_EQ(view->textArea->GetSelText(), "\r\n.PARAM GAIN=5");
  EXPECT_TRUE(view->textArea->isVisible());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "ctrl_b_drawing_to_text"));
  view->setFocus();
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(GridTextCount(view->circuit, ".PARAM GAIN=5"), 1);
  EXPECT_EQ(view->textArea->GetText(), ".PARAM WIDTH=2\r\n* notes");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// On a screen wide enough for the button, a click on Add Model Statements copies the diode's
// model from the default library into the text area; a second click adds nothing; Ctrl+Z takes
// the statements back.
TEST_F(SchematicTextCommandsSessionTest, AddModelStatementsCopiesTheDiodesModelIntoTheText) {
  // A screen 1280 pixels wide: the windows' bars show the button by default.
  SetScreenWidthForButtons(1280);
  SetDefaultToolBarButtons();
  CCirDraw* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->toolBar, nullptr);
  QToolButton* button = nullptr;
  for (size_t k = 0; k < view->toolBar->Records().size(); ++k) {
    if (view->toolBar->Records()[k].command == kCommandAddModelStatements) button = view->toolBar->Buttons()[k];
  }
  ASSERT_NE(button, nullptr);
  UiApplication::Current()->OnIdle(0);
  ASSERT_TRUE(button->isVisible());
  ASSERT_TRUE(button->isEnabled());
  const int items = view->circuit.items.count;
  MouseClickAt(*button);
  QApplication::processEvents();
  const std::string text = view->textArea->GetText();
  EXPECT_NE(text.find(".MODEL 1N4148 D"), std::string::npos) << text;
  EXPECT_EQ(text.rfind(".PARAM WIDTH=2\r\n* notes", 0), 0u) << text;
  EXPECT_EQ(view->circuit.items.count, items);
  EXPECT_TRUE(view->IsModified());
  PressKey(*view, Qt::Key_G, Qt::ControlModifier);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "add_model_statements"));
  PressKey(*view->textArea, Qt::Key_G, Qt::ControlModifier);
  MouseClickAt(*button);
  QApplication::processEvents();
  EXPECT_EQ(view->textArea->GetText(), text);
  view->setFocus();
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view->textArea->GetText(), ".PARAM WIDTH=2\r\n* notes");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(SchematicTextCommandsSessionTest, TheStatusBarNamesThePartOfTheWindowUnderTheMouse) {
  CCirDraw* view = Open();
  ASSERT_NE(view, nullptr);
  const int pane = MainPane(*view);
  ASSERT_GE(pane, 0);
  EXPECT_EQ(PromptAt(*view, view->PaneRect(pane).center()), "Drawing area");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "context_prompt_drawing_area"));
  QScrollBar* bar = view->vScrollBars[static_cast<size_t>(pane)];
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(PromptAt(*bar, bar->rect().center()), "Scroll bar");
  // The page tabs' arrows, one prompt each, then the tabs themselves.
  CTab* strip = view->tabStrips[static_cast<size_t>(pane)];
  ASSERT_TRUE(strip->isVisible());
  const int h = strip->height();
  const char* const arrows[] = {"Scroll to first page tab.", "Scroll page tabs to the left.",
                                "Scroll page tabs to the right.", "Scroll to last page tab."};
  for (int i = 1; i <= 4; ++i) {
    const QPoint point((i - 1) * (h - 1) + h / 2 - 1, h / 2);
    ASSERT_EQ(strip->ArrowButtonAtPoint(point), i);
    EXPECT_EQ(PromptAt(*strip, point), arrows[i - 1]) << i;
  }
  EXPECT_EQ(PromptAt(*strip, QPoint(4 * h + 10, h / 2)), "Click on a name to select the page. Double-click to edit the name.");
  const QRect rect = view->PaneRect(pane);
  EXPECT_EQ(PromptAt(*view, QPoint(rect.right() + 3, rect.bottom() + 3)), "Lists all flags.");
  PressKey(*view, Qt::Key_G, Qt::ControlModifier);
  ASSERT_TRUE(view->textArea->isVisible());
  EXPECT_EQ(PromptAt(*view->textArea, view->textArea->rect().center()), "Text area");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "context_prompt_text_area"));
  PressKey(*view->textArea, Qt::Key_G, Qt::ControlModifier);

  // Dynamic DC: the drawing tells how the values change; with the source selected, the keys.
  ChooseMainMenuItem(kCommandDynamicDc);
  const QPoint centre = view->PaneRect(MainPane(*view)).center();
  EXPECT_EQ(PromptAt(*view, centre), "Use the sliders to change the battery voltage, or select a battery and use cursor keys.");
  MouseClickAt(*view, At(*view, MainPane(*view), 4, 12));
  EXPECT_EQ(PromptAt(*view, centre), "Use the cursor Up Arrow and Down Arrow keys to increment the battery voltage.");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "context_prompt_dynamic_dc"));
  ChooseMainMenuItem(kCommandDynamicDc);
  // Probing a transient: a click on the drawing plots.
  TheMainFrame->MdiClient().setActiveSubWindow(view->frame);
  ChooseMainMenuItem(kCommandProbeTransient);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  // The schematic's window is given room beside the plot, as the user drags its frame.
  view->frame->resize(700, 500);
  QApplication::processEvents();
  const int probed = MainPane(*view);
  ASSERT_GE(probed, 0) << view->isVisible() << " " << view->width() << "x" << view->height() << " " << view->frame->isVisible();
  EXPECT_EQ(PromptAt(*view, view->PaneRect(probed).topLeft() + QPoint(12, 12)), "Click on a node or a part.");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "context_prompt_probe"));
  plot->EndAnalysis();
  QApplication::processEvents();
}

}  // namespace

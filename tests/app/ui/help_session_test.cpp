// Help and Info worked the way a user works them, in the running program: the Help mode of a
// schematic (Ctrl+H) opens the topic of the component or statement clicked, a dialog's Help
// button the dialog's topic, Alt+F1 in circuit text the topic of the selected keyword or of the
// caret's line, and the Help menu the contents and the index, where typing a keyword finds its
// topic. The Info mode (Ctrl+I) shows the statement or opens the file that defines a part.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTextBrowser>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/help_file.h"
#include "app/ui/help_window.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "editors/schematic/ui/component_attribute_dialog.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

namespace fs = std::filesystem;

constexpr int kHelpMenuPosition = 7;

// A capacitor from 10,10 to 14,10 and a grid text holding a .TRAN statement at 4,16.
constexpr const char* kCapacitorCircuit =
    "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n"
    "\n[Comp]\nName=Capacitor\nGrid=10,10\n\n[Attr]\nONV=0,-12,PART,C1\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,1U\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=14,10\n"
    "\n[Grid Text]\nText=.TRAN 1N 100N\nGrid=4,16\n";

class HelpSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_help_", QSize(1000, 760)); }

  static QPoint At(const CCirDraw& view, int x, int y) { return view.GridToPane(QPoint(x, y), 3) + view.PaneRect(3).topLeft(); }
  static CHelpWindow* Help() { return TheProgramHelpHost().Window(); }
  // The title line of the page shown.
  static std::string PageTitle() {
    const std::string text = Help()->Page().toPlainText().toStdString();
    return text.substr(0, text.find('\n'));
  }
  static void ChooseMenuItem(int menu, int id) {
    QMenu* popup = TheMainFrame->MenuPopupAt(menu);
    ASSERT_NE(popup, nullptr);
    emit popup->aboutToShow();
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
    QApplication::processEvents();
  }
};

TEST_F(HelpSessionTest, HelpModeOpensTheTopicOfTheComponentOrStatementClicked) {
  const fs::path path = home_ / "data" / "capacitor.cir";
  std::ofstream(path) << kCapacitorCircuit;
  CMDIFrame* frame = OpenThroughFileOpen(path);
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<CCirDraw*>(frame->view);
  ASSERT_NE(view, nullptr);
  view->setFocus();

  PressKey(*view, Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(view->mode, kModeHelp);
  // The capacitor's body, between its two pins.
  ClickAt(*view, At(*view, 12, 10));
  ASSERT_NE(Help(), nullptr);
  EXPECT_TRUE(Help()->isVisible());
  EXPECT_EQ(Help()->CurrentTopic(), 6004);
  EXPECT_EQ(PageTitle(), "Capacitor");
  EXPECT_TRUE(SaveScreenshot(*Help(), "help_1_capacitor"));

  // The grid text holding .TRAN opens the statement's topic in the same window.
  ClickAt(*view, At(*view, 5, 16));
  EXPECT_EQ(Help()->CurrentTopic(), 7006);
  EXPECT_EQ(PageTitle(), ".TRAN");
  // Empty space shows nothing new.
  ClickAt(*view, At(*view, 30, 30));
  EXPECT_EQ(Help()->CurrentTopic(), 7006);

  // A topic of the contents tree, clicked.
  QTreeWidget& tree = Help()->ContentsTree();
  const QList<QTreeWidgetItem*> resistor = tree.findItems("Resistor", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(resistor.size(), 1);
  tree.scrollToItem(resistor.front());
  ClickAt(*tree.viewport(), tree.visualItemRect(resistor.front()).center());
  EXPECT_EQ(Help()->CurrentTopic(), 6002);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(HelpSessionTest, ADialogsHelpButtonOpensItsTopic) {
  const fs::path path = home_ / "data" / "capacitor.cir";
  std::ofstream(path) << kCapacitorCircuit;
  CMDIFrame* frame = OpenThroughFileOpen(path);
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<CCirDraw*>(frame->view);
  ASSERT_NE(view, nullptr);
  view->setFocus();
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  bool dialog_shown = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    dialog_shown = true;
    auto* help = qobject_cast<QAbstractButton*>(FindControl(dialog, 9));
    ASSERT_NE(help, nullptr);
    ClickButtonAsUser(*help);
    dialog.reject();
  });
  DoubleClickAt(*view, At(*view, 12, 10));
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(dialog_shown);
  ASSERT_NE(Help(), nullptr);
  EXPECT_EQ(Help()->CurrentTopic(), kAttributeDialogTemplate);
  EXPECT_EQ(PageTitle(), "Component attribute dialog");
}

TEST_F(HelpSessionTest, AltF1InCircuitTextOpensTheTopicOfTheKeywordOrTheLine) {
  const fs::path circuit = home_ / "rc_filter.ckt";
  fs::copy_file(std::string(QNTR_SOURCE_DIR) + "/examples/rc_filter.ckt", circuit);
  CMDIFrame* frame = OpenThroughFileOpen(circuit);
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<CCTDraw*>(frame->view);
  ASSERT_NE(view, nullptr);
  CircuitTextArea& text = *view->textArea;
  text.setFocus();
  const auto to_line = [&](int line) {
    PressKey(text, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < line; ++i) PressKey(text, Qt::Key_Down);
    PressKey(text, Qt::Key_Home);
  };
  struct Case {
    int line;         // of examples/rc_filter.ckt
    int skip;         // characters before the selection
    int select;       // characters selected (0: none)
    int topic;
    const char* why;
  };
  const Case cases[] = {
      {3, 0, 0, 6002, "the caret on a resistor's line"},
      {6, 0, 0, 7006, "the caret on the .TRAN line"},
      {7, 1, 5, 7008, "PRINT selected: the keyword's topic"},
      {2, 0, 2, 6001, "V1 selected is no keyword: the line's part letter"},
  };
  for (const Case& c : cases) {
    to_line(c.line);
    for (int i = 0; i < c.skip; ++i) PressKey(text, Qt::Key_Right);
    for (int i = 0; i < c.select; ++i) PressKey(text, Qt::Key_Right, Qt::ShiftModifier);
    PressKey(text, Qt::Key_F1, Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_NE(Help(), nullptr) << c.why;
    EXPECT_EQ(Help()->CurrentTopic(), c.topic) << c.why;
    text.setFocus();
  }
  EXPECT_TRUE(SaveScreenshot(*Help(), "help_2_keyword"));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(HelpSessionTest, TheHelpMenuOpensTheContentsAndTheIndex) {
  // F1: the contents, listing every chapter.
  PressKey(*TheMainFrame, Qt::Key_F1);
  QApplication::processEvents();
  ASSERT_NE(Help(), nullptr);
  EXPECT_EQ(Help()->CurrentTopic(), kHelpContents);
  const std::string page = Help()->Page().toPlainText().toStdString();
  for (const char* chapter : {"Using Quanterel", "Analog components", "Digital components", "Statements"}) {
    EXPECT_NE(page.find(chapter), std::string::npos) << chapter;
  }
  EXPECT_TRUE(SaveScreenshot(*Help(), "help_3_contents"));

  // Search for Help On...: the index, where the first letters typed choose a keyword and Enter
  // shows its topic.
  ChooseMenuItem(kHelpMenuPosition, kCommandHelpSearch);
  QLineEdit& field = Help()->IndexField();
  field.setFocus();
  KeyClicks(field, "nodes");
  EXPECT_EQ(Help()->IndexList().currentItem()->text().toStdString(), "NODESET");
  PressKey(field, Qt::Key_Return);
  EXPECT_EQ(Help()->CurrentTopic(), 7003);
  EXPECT_TRUE(SaveScreenshot(*Help(), "help_4_index"));

  // Product Support.
  ChooseMenuItem(kHelpMenuPosition, kCommandProductSupport);
  EXPECT_EQ(Help()->CurrentTopic(), kHelpProductSupport);
  EXPECT_TRUE(messages_.empty());
}

// A diode whose model is a grid text, and a user source whose waveform file is beside the
// circuit.
constexpr const char* kInfoCircuit =
    "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n"
    "\n[Comp]\nName=Diode\nGrid=10,10\n\n[Attr]\nONV=0,-12,PART,D1\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,MODEL,DMOD\nStyle=8192\n"
    "\n[Comp]\nName=User Source\nGrid=24,8\n\n[Attr]\nONV=8,0,PART,V1\nStyle=8192\n"
    "\n[Attr]\nONV=8,12,FILE,wave.usr\nStyle=8192\n"
    "\n[Grid Text]\nText=.MODEL DMOD D(IS=2N)\nGrid=4,18\n";

TEST_F(HelpSessionTest, InfoModeShowsTheModelAndOpensTheWaveformFileOfAPart) {
  const fs::path path = home_ / "data" / "info.cir";
  std::ofstream(path) << kInfoCircuit;
  std::ofstream(home_ / "data" / "wave.usr") << "[Main]\nFileType=USR\n";
  CMDIFrame* frame = OpenThroughFileOpen(path);
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<CCirDraw*>(frame->view);
  ASSERT_NE(view, nullptr);
  view->setFocus();
  PressKey(*view, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(view->mode, kModeInfo);

  // The diode: its .MODEL grid text is selected.
  ClickAt(*view, At(*view, 12, 10));
  const GridTextItem* model = view->circuit.gridTexts.head;
  ASSERT_NE(model, nullptr);
  EXPECT_NE(model->selection & 1, 0);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "info_1_model"));

  // The user source: its waveform file opens in a text window.
  const size_t windows = TheMainFrame->ChildFrames().size();
  ClickAt(*view, At(*view, 24, 10));
  QApplication::processEvents();
  ASSERT_EQ(TheMainFrame->ChildFrames().size(), windows + 1);
  const auto* opened = dynamic_cast<CCTFrame*>(TheMainFrame->ChildFrames().back());
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(fs::equivalent(fs::path(opened->GetTitle()), home_ / "data" / "wave.usr")) << opened->GetTitle();
  EXPECT_TRUE(messages_.empty());
}

}  // namespace

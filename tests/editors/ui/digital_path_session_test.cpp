// A scripted session of the digital path-delay view on a schematic of a stimulus and four
// inverters: All Paths from the schematic's tool bar lists both paths with their delays and
// highlights the selected one (its parts and the wires between them) on the schematic; Print
// writes the rows into a PDF; Close takes the highlight away; Point to Point Paths picks two parts
// with the mouse and lists the one chain between them. While the view is open its schematic can be
// neither edited nor closed.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "core/message_buttons.h"
#include "editors/schematic/ui/digital_trace_dialog.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/message_box.h"
#include "framework/ui/print_job.h"
#include "framework/ui/style_pickers.h"
#include "platform/ui/command_target.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/pdf_files.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

// US drives U1; U1 drives U2 (then U3) and, down a wire with a corner, U4. Every inverter rises
// in 1 ns and falls in 2 ns.
constexpr const char* kInverters =
    "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n"
    "\n[Comp]\nName=STIM1\nGrid=4,10\n\n[Attr]\nONV=0,-12,PART,US\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,FORMAT,1\nStyle=0\n"
    "\n[Attr]\nONV=0,24,COMMAND,0NS 0 10NS 1\nStyle=0\n"
    "\n[Attr]\nONV=0,36,I/O MODEL,IO_PATH\nStyle=0\n"
    "\n[Wire]\nGrids=8,10,10,10\n"
    "\n[Comp]\nName=Inverter\nGrid=10,10\n\n[Attr]\nONV=0,-12,PART,U1\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,TIMING MODEL,INV12\nStyle=0\n\n[Attr]\nONV=0,24,I/O MODEL,IO_PATH\nStyle=0\n"
    "\n[Wire]\nGrids=14,10,18,10\n"
    "\n[Comp]\nName=Inverter\nGrid=18,10\n\n[Attr]\nONV=0,-12,PART,U2\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,TIMING MODEL,INV12\nStyle=0\n\n[Attr]\nONV=0,24,I/O MODEL,IO_PATH\nStyle=0\n"
    "\n[Wire]\nGrids=22,10,26,10\n"
    "\n[Comp]\nName=Inverter\nGrid=26,10\n\n[Attr]\nONV=0,-12,PART,U3\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,TIMING MODEL,INV12\nStyle=0\n\n[Attr]\nONV=0,24,I/O MODEL,IO_PATH\nStyle=0\n"
    "\n[Wire]\nGrids=14,10,14,16\n"
    "\n[Wire]\nGrids=14,16,18,16\n"
    "\n[Comp]\nName=Inverter\nGrid=18,16\n\n[Attr]\nONV=0,-12,PART,U4\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,TIMING MODEL,INV12\nStyle=0\n\n[Attr]\nONV=0,24,I/O MODEL,IO_PATH\nStyle=0\n"
    "\n";
// The models, in the circuit's text area.
constexpr const char* kModels =
    ".MODEL INV12 UGATE (TPLHTY=1NS TPHLTY=2NS)\r\n.MODEL IO_PATH UIO (DRVH=96.4 DRVL=104)\r\n";

class DigitalPathSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_paths_", QSize(1000, 760)); }
  void TearDown() override {
    if (DigitalTraceDialog() != nullptr) DigitalTraceDialog()->OnClose();
    Idle();
    RecordedProgramSession::TearDown();
  }

  CCirDraw* Open(const fs::path& path) { return OpenViewThroughFileOpen<CCirDraw>(path); }
  static void Idle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  static QToolButton* ButtonOf(const CDrawToolBar& bar, int command) {
    for (size_t k = 0; k < bar.Records().size(); ++k) {
      if (bar.Records()[k].command == command) return bar.Buttons()[k];
    }
    return nullptr;
  }
  void ClickToolButton(CCirDraw& view, int command) {
    ASSERT_NE(view.toolBar, nullptr);
    QToolButton* button = ButtonOf(*view.toolBar, command);
    ASSERT_NE(button, nullptr) << command;
    ClickAt(*button, button->rect().center());
    Idle();
  }
  static QPoint At(const CCirDraw& view, int x, int y) {
    return view.GridToPane(QPoint(x, y), 3) + view.PaneRect(3).topLeft();
  }
  // The colour the view shows at a grid point.
  static QColor ShownAt(CCirDraw& view, int x, int y) { return view.grab().toImage().pixelColor(At(view, x, y)); }
  static std::vector<std::string> RowTexts(const CDigitalTraceDlg& dialog) {
    std::vector<std::string> rows;
    for (int i = 0; i < dialog.PathList()->count(); ++i) rows.push_back(dialog.PathList()->item(i)->text().toStdString());
    return rows;
  }
  static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(DigitalPathSessionTest, AllPathsListHighlightPrintAndPointToPoint) {
  const fs::path path = home_ / "data" / "paths.cir";
  std::ofstream(path) << kInverters << "[Text Area]\nLen=" << std::string(kModels).size() << "\n" << kModels << "\n";
  CCirDraw* view = Open(path);
  ASSERT_NE(view, nullptr);
  Idle();
  const QColor path_colour = ColorSlotColor(view->Document().windowData.digitalPathColor);
  const QColor wire_colour = ColorSlotColor(view->Document().windowData.wireColor);
  ASSERT_NE(path_colour, wire_colour);

  // All Paths: the header row and the two paths, the first selected.
  ClickToolButton(*view, kCommandShowAllPaths);
  CDigitalTraceDlg* dialog = DigitalTraceDialog();
  ASSERT_NE(dialog, nullptr) << FirstMessage();
  Idle();
  const std::vector<std::string> rows = RowTexts(*dialog);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(Contains(rows[0], "No.") && Contains(rows[0], "Path") && Contains(rows[0], "LH-Delay  HL-Delay")) << rows[0];
  // Through three inverters the output rises in 1 + 2 + 1 ns and falls in 2 + 1 + 2 ns; through
  // two, 2 + 1 and 1 + 2.
  const int chain = Contains(rows[1], "U3") ? 1 : 2;
  const int branch = 3 - chain;
  EXPECT_TRUE(Contains(rows[chain], "US U1 U2 U3")) << rows[chain];
  FormatCode format;
  SetFormatCode(format, "2");  // the preferences' path delay format of a new installation
  EXPECT_TRUE(Contains(rows[chain], DigitalPathDelayText({4e-9, 5e-9}, format))) << rows[chain];
  EXPECT_TRUE(Contains(rows[branch], "US U1 U4")) << rows[branch];
  EXPECT_TRUE(Contains(rows[branch], DigitalPathDelayText({3e-9, 3e-9}, format))) << rows[branch];
  EXPECT_EQ(dialog->PathList()->currentRow(), 1);
  // The main menus are disabled while the view is open.
  ASSERT_FALSE(TheMainFrame->menuBar()->actions().isEmpty());
  EXPECT_FALSE(TheMainFrame->menuBar()->actions()[0]->isEnabled());

  // Select the chain: the wire to U2 takes the path colour, the wire down to U4 does not.
  QListWidget& list = *dialog->PathList();
  ClickAt(*list.viewport(), list.visualItemRect(list.item(chain)).center());
  Idle();
  EXPECT_EQ(list.currentRow(), chain);
  EXPECT_EQ(ShownAt(*view, 16, 10), path_colour);
  EXPECT_EQ(ShownAt(*view, 24, 10), path_colour);
  EXPECT_EQ(ShownAt(*view, 14, 13), wire_colour);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "digital_paths_1_chain"));
  EXPECT_TRUE(SaveScreenshot(*dialog, "digital_paths_2_list"));

  // Select the branch: the wires with the corner down to U4 are highlighted instead.
  ClickAt(*list.viewport(), list.visualItemRect(list.item(branch)).center());
  Idle();
  EXPECT_EQ(ShownAt(*view, 14, 13), path_colour);
  EXPECT_EQ(ShownAt(*view, 16, 16), path_colour);
  EXPECT_EQ(ShownAt(*view, 24, 10), wire_colour);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "digital_paths_3_branch"));

  // Color...: the user picks another colour; the branch is drawn in it at once.
  SetModalDialogTestHook([](QDialog& shown) {
    auto& colours = dynamic_cast<CColorDlg&>(shown);
    ClickAt(*colours.Grid().Swatch(42), colours.Grid().Swatch(42)->rect().center());
    QWidget* ok = colours.Control(kIdOk);
    ClickAt(*ok, ok->rect().center());
  });
  ClickAt(*dialog->Control(kDigitalTraceColor), dialog->Control(kDigitalTraceColor)->rect().center());
  SetModalDialogTestHook(nullptr);
  Idle();
  EXPECT_EQ(view->Document().windowData.digitalPathColor, 42);
  EXPECT_EQ(ShownAt(*view, 14, 13), ColorSlotColor(42));
  EXPECT_EQ(ShownAt(*view, 24, 10), wire_colour);

  // All Paths again brings the open view forward; its rows stay.
  ClickToolButton(*view, kCommandShowAllPaths);
  EXPECT_EQ(DigitalTraceDialog(), dialog);
  EXPECT_EQ(RowTexts(*dialog), rows);

  // Print: no printer, so a PDF with the page title, the header and both paths.
  const fs::path pdf = home_ / "paths.pdf";
  SetPrintToFile(pdf.string());
  ClickAt(*qobject_cast<QPushButton*>(dialog->Control(kDigitalTracePrint)),
          dialog->Control(kDigitalTracePrint)->rect().center());
  Idle();
  SetPrintToFile("");
  ASSERT_TRUE(fs::exists(pdf));
  const std::string printed = PdfText(pdf);
  EXPECT_TRUE(Contains(printed, "Page 1")) << printed;
  EXPECT_TRUE(Contains(printed, "LH-Delay")) << printed;
  EXPECT_TRUE(Contains(printed, "US U1 U2 U3")) << printed;
  EXPECT_TRUE(Contains(printed, "US U1 U4")) << printed;

  // Close: the highlight goes and the menus come back.
  ClickAt(*qobject_cast<QPushButton*>(dialog->Control(kDigitalTraceClose)),
          dialog->Control(kDigitalTraceClose)->rect().center());
  Idle();
  EXPECT_EQ(DigitalTraceDialog(), nullptr);
  EXPECT_EQ(ShownAt(*view, 14, 13), wire_colour);
  EXPECT_TRUE(TheMainFrame->menuBar()->actions()[0]->isEnabled());

  // Point to Point: click US, then U3: the one chain between them.
  ClickToolButton(*view, kModePointToPointPaths);
  EXPECT_EQ(view->mode, kModePointToPointPaths);
  ClickAt(*view, At(*view, 6, 10));
  Idle();
  EXPECT_EQ(DigitalTraceDialog(), nullptr);
  ClickAt(*view, At(*view, 28, 10));
  Idle();
  dialog = DigitalTraceDialog();
  ASSERT_NE(dialog, nullptr);
  const std::vector<std::string> between = RowTexts(*dialog);
  ASSERT_EQ(between.size(), 2u);
  EXPECT_TRUE(Contains(between[1], "US U1 U2 U3")) << between[1];
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "digital_paths_4_point_to_point"));
  PressKey(*dialog, Qt::Key_Escape);
  Idle();
  EXPECT_EQ(DigitalTraceDialog(), nullptr);

  // Point to End from U2: U2 then U3.
  ClickToolButton(*view, kModePointToEndPaths);
  ClickAt(*view, At(*view, 20, 10));
  Idle();
  dialog = DigitalTraceDialog();
  ASSERT_NE(dialog, nullptr);
  const std::vector<std::string> from_u2 = RowTexts(*dialog);
  ASSERT_EQ(from_u2.size(), 2u);
  EXPECT_TRUE(Contains(from_u2[1], "U2 U3")) << from_u2[1];

  // The schematic stays open while its path view is; once the view is closed, it closes.
  EXPECT_FALSE(view->frame->close());
  Idle();
  EXPECT_TRUE(view->frame->isVisible());
  EXPECT_EQ(DigitalTraceDialog(), dialog);
  PressKey(*dialog, Qt::Key_Escape);
  Idle();
  EXPECT_EQ(DigitalTraceDialog(), nullptr);
  EXPECT_TRUE(TheMainFrame->menuBar()->actions()[0]->isEnabled());
  EXPECT_TRUE(view->frame->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Idle();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// While the path view is open its paths point at the schematic's parts, so the schematic keeps
// still: Del and Ctrl+X leave a selected part where it is, a drag does not move it, a double click
// opens neither its attribute dialog nor the Properties sheet, and the text area takes no typing.
// Once the view is closed the same Del deletes the part. Quitting the program with the view open
// closes the view first.
TEST_F(DigitalPathSessionTest, TheSchematicKeepsStillWhileTheViewIsOpen) {
  const fs::path path = home_ / "data" / "paths.cir";
  std::ofstream(path) << kInverters << "[Text Area]\nLen=" << std::string(kModels).size() << "\n" << kModels << "\n";
  CCirDraw* view = Open(path);
  ASSERT_NE(view, nullptr);
  Idle();
  SchematicItem* u4 = nullptr;
  for (SchematicItem* item = view->circuit.items.head; item != nullptr; item = item->next) {
    if (item->kind == kItemComponent && GetAttributeValue(item, kAttrPart) == "U4") u4 = item;
  }
  ASSERT_NE(u4, nullptr);
  const int items = view->circuit.items.count;
  const QPoint u4_at(u4->x1, u4->y1);

  ClickToolButton(*view, kCommandShowAllPaths);
  CDigitalTraceDlg* dialog = DigitalTraceDialog();
  ASSERT_NE(dialog, nullptr) << FirstMessage();
  // The branch through U4 is shown.
  QListWidget& list = *dialog->PathList();
  for (int row = 1; row < list.count(); ++row) {
    if (list.item(row)->text().contains("U4")) ClickAt(*list.viewport(), list.visualItemRect(list.item(row)).center());
  }
  Idle();

  // U4 can be selected, but Del and Ctrl+X leave it, and their Edit items are greyed.
  ClickAt(*view, At(*view, 20, 16));
  Idle();
  ASSERT_NE(u4->selection & 1, 0);
  view->setFocus();
  PressKey(*view, Qt::Key_Delete);
  PressKey(*view, Qt::Key_X, Qt::ControlModifier);
  Idle();
  EXPECT_EQ(view->circuit.items.count, items);
  EXPECT_FALSE(QueryCommandState(*view->frame, kCommandClear).enabled);
  EXPECT_FALSE(QueryCommandState(*view->frame, kCommandCut).enabled);
  // A drag leaves it where it is.
  DragFromTo(*view, At(*view, 20, 16), At(*view, 20, 22));
  Idle();
  EXPECT_EQ(QPoint(u4->x1, u4->y1), u4_at);
  // Double clicks open no dialog.
  int dialogs = 0;
  SetModalDialogTestHook([&dialogs](QDialog& shown) {
    ++dialogs;
    shown.reject();
  });
  DoubleClickAt(*view, At(*view, 20, 16));
  DoubleClickAt(*view, At(*view, 40, 30));
  Idle();
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(view->textArea->IsReadOnly());
  EXPECT_FALSE(view->IsModified());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "digital_paths_5_schematic_kept"));

  // Closed, the view gives the schematic back: Del deletes the selected part.
  PressKey(*dialog, Qt::Key_Escape);
  Idle();
  ASSERT_EQ(DigitalTraceDialog(), nullptr);
  EXPECT_FALSE(view->textArea->IsReadOnly());
  ClickAt(*view, At(*view, 20, 16));
  view->setFocus();
  PressKey(*view, Qt::Key_Delete);
  Idle();
  EXPECT_EQ(view->circuit.items.count, items - 1);
  EXPECT_TRUE(view->IsModified());

  // Open again, then the program quits: the view closes first, the schematic with the program.
  ClickToolButton(*view, kCommandShowAllPaths);
  ASSERT_NE(DigitalTraceDialog(), nullptr);
  // Yes to quitting, No to saving the changed schematic.
  SetMessageBoxTestHook([](CMyMessageBoxDlg& box) {
    box.ClickButton(box.Text().find("Quit") != std::string::npos ? kButtonYes : kButtonNo);
  });
  TheMainFrame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(DigitalTraceDialog(), nullptr);
  EXPECT_EQ(TheMainFrame, nullptr);
}

}  // namespace

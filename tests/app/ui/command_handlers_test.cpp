// The list of the windows' commands and their handlers (docs/command_handlers.txt) checked
// against the running program: one window of each kind is opened (a schematic, a text circuit, a
// model library, the analysis plot window of a probed circuit) and every listed command must
// reach a handler in its window's routing chain, except those the list says the program leaves
// disabled, which must reach none and say why. Every row of the main window's command table has
// its line. The windows of an analysis's results (a 3D window, a performance window, a Monte
// Carlo histogram) are opened from the menus over a finished run and checked the same way, and so
// are the shape editor and the component library editor, each run from the Windows menu.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <gtest/gtest.h>

#include "app/ui/command_table.h"
#include "app/ui/main_frame.h"
#include "app/ui/open_file_of_kind.h"
#include "app/ui/quanterel_app.h"
#include "core/message_buttons.h"
#include "framework/ui/document_window.h"
#include "framework/ui/message_box.h"
#include "models/model_library_file.h"
#include "platform/ui/mdi_child_frame.h"
#include "platform/ui/ui_application.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/probe_commands.h"
#include "tests/ui_support/menu_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/test_application.h"
#include "tests/specialplots/ui/analysis_session.h"
#include "specialplots/ui/graph3d_window.h"
#include "libraries/components/ui/component_edit_dialog.h"
#include "libraries/shapes/ui/shape_edit_dialog.h"
#include "libraries/components/ui/package_edit_dialog.h"
#include <QAbstractButton>
#include <QToolButton>
#include "editors/schematic/ui/digital_trace_dialog.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/draw_tool_bar.h"
#include "tests/ui_support/mouse_input.h"
#include "specialplots/ui/monte_carlo_window.h"
#include "specialplots/ui/performance_sheet.h"
#include "specialplots/ui/performance_window.h"
#include "platform/ui/modal_run.h"
#include "plots/ui/analysis_menus.h"
#include <QComboBox>
#include "framework/ui/dialog_base.h"
#include "tests/ui_support/control_input.h"

namespace {

namespace fs = std::filesystem;

struct HandlerLine {
  int line = 0;
  std::string window;
  int first = 0;
  int last = 0;
  std::string handler;
  bool disabled = false;
};

std::vector<HandlerLine> ReadHandlerList() {
  std::vector<HandlerLine> lines;
  std::ifstream in(fs::path(QNTR_SOURCE_DIR) / "docs" / "command_handlers.txt");
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (text.empty() || text[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream split(text);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    HandlerLine line;
    line.line = number;
    if (fields.size() != 3) {
      ADD_FAILURE() << "line " << number << " has " << fields.size() << " fields: " << text;
      continue;
    }
    line.window = fields[0];
    const size_t dash = fields[1].find('-');
    line.first = std::stoi(fields[1].substr(0, dash));
    line.last = dash == std::string::npos ? line.first : std::stoi(fields[1].substr(dash + 1));
    line.handler = fields[2];
    line.disabled = line.handler.rfind("disabled:", 0) == 0;
    lines.push_back(line);
  }
  return lines;
}

// The windows of an analysis's results and the library editors, checked by their own tests below.
bool IsResultWindow(const std::string& window) {
  return window == "graph3d" || window == "performance" || window == "histogram" || window == "shapes" ||
         window == "components" || window == "packages" || window == "pathdelay";
}

// Every line of the given window kinds checked against the window opened for it: its commands
// reach a handler of its view or its frame, its disabled ones reach none.
void CheckResultWindowLines(const std::vector<HandlerLine>& lines, const std::map<std::string, const CommandTarget*>& views) {
  int checked = 0;
  for (const HandlerLine& line : lines) {
    const auto found = views.find(line.window);
    if (found == views.end()) continue;
    ++checked;
    for (const int id : {line.first, line.last}) {
      if (line.disabled) {
        EXPECT_FALSE(found->second->RouteHasHandler(id)) << id << " (line " << line.line << ") has a handler now: name it in the list";
      } else {
        EXPECT_TRUE(found->second->RouteHasHandler(id))
            << id << " (line " << line.line << ", " << line.window << ": " << line.handler << ") reaches no handler";
      }
    }
  }
  EXPECT_GT(checked, 0) << "no line lists the commands of these windows";
}

class CommandHandlersTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_handlers_"); }
};

TEST_F(CommandHandlersTest, EveryListedCommandReachesItsHandlerAndEveryTableRowIsListed) {
  const std::vector<HandlerLine> lines = ReadHandlerList();
  ASSERT_GT(lines.size(), 100u) << "docs/command_handlers.txt was not read";

  MdiChildFrame* text = OpenFileOfKind(Example("rc_filter.ckt"), 2).window;
  ASSERT_NE(text, nullptr);
  const fs::path library_file = home_ / "data" / "HANDLERS.LBR";
  ModelLibrary empty_library;
  ASSERT_EQ(WriteModelLibrary(empty_library, library_file.string()), 0);
  MdiChildFrame* library = OpenFileOfKind(library_file.string(), 3).window;
  ASSERT_NE(library, nullptr);
  MdiChildFrame* schematic = OpenFileOfKind(Example("rc_filter.cir"), 1).window;
  ASSERT_NE(schematic, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(schematic);
  ChooseMainMenuItem(kCommandProbeTransient);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << FirstMessage();

  const std::map<std::string, std::vector<MdiChildFrame*>> windows = {
      {"schematic", {schematic}}, {"text", {text}}, {"library", {library}},
      {"circuit", {schematic, text}}, {"document", {schematic, text, library}},
      {"any", {schematic, text, library}}};
  const auto reaches = [&](const HandlerLine& line, int id) {
    if (line.window == "main") return TheMainFrame->MapsCommand(id) || UiApplication::Current()->MapsCommand(id);
    if (line.window == "plot") return plot->RouteHasHandler(id);
    if (IsResultWindow(line.window)) return true;  // checked by the tests below
    const auto found = windows.find(line.window);
    if (found == windows.end()) {
      ADD_FAILURE() << "line " << line.line << " names no window kind: " << line.window;
      return false;
    }
    if (line.window == "any") {
      for (MdiChildFrame* window : found->second) {
        if (window->RouteHasHandler(id)) return true;
      }
      return false;
    }
    for (MdiChildFrame* window : found->second) {
      if (!window->RouteHasHandler(id)) return false;
    }
    return true;
  };
  for (const HandlerLine& line : lines) {
    EXPECT_LE(line.first, line.last) << "line " << line.line;
    if (IsResultWindow(line.window)) continue;
    for (const int id : {line.first, line.last}) {
      if (line.disabled) {
        EXPECT_GT(line.handler.size(), std::string("disabled: ").size() + 10) << "line " << line.line << " says not why";
        const bool handled = TheMainFrame->RouteHasHandler(id) || plot->RouteHasHandler(id) ||
                             schematic->RouteHasHandler(id) || text->RouteHasHandler(id) || library->RouteHasHandler(id);
        EXPECT_FALSE(handled) << id << " (line " << line.line << ") has a handler now: name it in the list";
      } else {
        EXPECT_TRUE(reaches(line, id)) << id << " (line " << line.line << ", " << line.window << ": " << line.handler
                                       << ") reaches no handler";
      }
    }
  }
  for (const CommandRow& row : CommandTable()) {
    bool listed = false;
    for (const HandlerLine& line : lines) listed = listed || (line.first <= row.id && row.last_id <= line.last);
    EXPECT_TRUE(listed) << "command " << row.id << " (" << row.handler << ") has no line in docs/command_handlers.txt";
    // A row the table leaves unbuilt is listed as disabled, with its reason.
    if (row.route == CommandRoute::not_built) {
      for (const HandlerLine& line : lines) {
        if (line.first <= row.id && row.id <= line.last) {
          EXPECT_TRUE(line.disabled) << row.id;
        }
      }
    }
  }
  plot->EndAnalysis();
  QApplication::processEvents();
}

class ResultWindowHandlersTest : public AnalysisSessionTest {
 protected:
  // The Analysis menu's command that adds a performance or histogram window, its sheet answered
  // with the High_Y of the plotted waveform.
  static void AddMeasuringWindow(int command) {
    SetModalDialogTestHook([](QDialog& dialog) {
      auto* function = qobject_cast<QComboBox*>(FindControl(dialog, kIdFunctionCombo));
      ASSERT_NE(function, nullptr);
      function->setCurrentIndex(function->findText("High_Y"));
      ClickControl(dialog, kIdOk);
    });
    RunMenuCommand(command);
    SetModalDialogTestHook(nullptr);
    Settle();
  }
};

TEST_F(ResultWindowHandlersTest, ThePerformanceAndHistogramWindowsReachTheirListedHandlers) {
  const std::vector<HandlerLine> lines = ReadHandlerList();
  CG2DDraw* plot = OpenAndRun("rc_monte_carlo.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  AddMeasuringWindow(kCommandAddPerformanceWindow);
  AddMeasuringWindow(kCommandAddHistogram);
  CPMFrame* performance = FindFrame<CPMFrame>();
  CMCFrame* histogram = FindFrame<CMCFrame>();
  ASSERT_NE(performance, nullptr) << FirstMessage();
  ASSERT_NE(histogram, nullptr) << FirstMessage();
  TheMainFrame->MdiClient().setActiveSubWindow(histogram);
  Settle();
  CheckResultWindowLines(lines, {{"performance", performance}, {"histogram", histogram}});
}

TEST_F(ResultWindowHandlersTest, TheThreeDWindowReachesItsListedHandlers) {
  const std::vector<HandlerLine> lines = ReadHandlerList();
  // The example keeps a 3D window, opened with its AC analysis.
  CG2DDraw* plot = OpenAndRun("rc_filter_3d.cir", 17601);
  ASSERT_NE(plot, nullptr) << FirstMessage();
  Settle();
  CG3DFrame* window = FindFrame<CG3DFrame>();
  ASSERT_NE(window, nullptr) << FirstMessage();
  TheMainFrame->MdiClient().setActiveSubWindow(window);
  Settle();
  CheckResultWindowLines(lines, {{"graph3d", window}});
}

// The Windows menu's Shape Editor and Component Editor, each checked while it is shown and then
// closed.
TEST_F(CommandHandlersTest, TheShapeAndComponentEditorsReachTheirListedHandlers) {
  const std::vector<HandlerLine> lines = ReadHandlerList();
  bool shapes_shown = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* editor = dynamic_cast<CShapeEditDlg*>(&dialog);
    if (editor == nullptr) return;
    shapes_shown = true;
    CheckResultWindowLines(lines, {{"shapes", editor}});
    dialog.reject();
  });
  ChooseMainMenuItem(17309);
  EXPECT_TRUE(shapes_shown) << FirstMessage();
  bool components_shown = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* editor = dynamic_cast<CCompEditDlg*>(&dialog);
    if (editor == nullptr) return;
    components_shown = true;
    CheckResultWindowLines(lines, {{"components", editor}});
    dialog.reject();
  });
  ChooseMainMenuItem(kComponentEditorCommand);
  SetModalDialogTestHook(nullptr);
  EXPECT_TRUE(components_shown) << FirstMessage();
}

// The number of connections to a button's clicked signal (QObject::receivers is protected).
struct ClickReceivers : QAbstractButton {
  static int Of(const QAbstractButton& button) {
    return (button.*&ClickReceivers::receivers)(SIGNAL(clicked(bool)));
  }
};

// The listed push buttons of a window without a command map: each is in it, its click connected.
void CheckButtonLines(const std::vector<HandlerLine>& lines, const std::string& window, QWidget& dialog) {
  int checked = 0;
  for (const HandlerLine& line : lines) {
    if (line.window != window) continue;
    ++checked;
    auto* button = qobject_cast<QAbstractButton*>(FindControl(dialog, line.first));
    ASSERT_NE(button, nullptr) << line.first << " (line " << line.line << ") is no button of the " << window << " window";
    EXPECT_GT(ClickReceivers::Of(*button), 0) << line.first << " (line " << line.line << ", " << line.handler << ") is connected to nothing";
  }
  EXPECT_GT(checked, 0) << window;
}

// The package editor has no command map: every listed push button is in the dialog, with its
// click connected.
TEST_F(CommandHandlersTest, ThePackageEditorsButtonsAreConnectedToTheirListedHandlers) {
  const std::vector<HandlerLine> lines = ReadHandlerList();
  bool shown = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    if (dynamic_cast<CPackageDlg*>(&dialog) == nullptr) return;
    shown = true;
    CheckButtonLines(lines, "packages", dialog);
    dialog.reject();
  });
  ChooseMainMenuItem(kPackageEditorCommand);
  SetModalDialogTestHook(nullptr);
  EXPECT_TRUE(shown) << FirstMessage();
}

// The path-delay view, opened with the schematic tool bar's Show All Paths button on a stimulus
// driving an inverter.
TEST_F(CommandHandlersTest, ThePathDelayViewsButtonsAreConnectedToTheirListedHandlers) {
  const std::vector<HandlerLine> lines = ReadHandlerList();
  const std::string models = ".MODEL INV12 UGATE (TPLHTY=1NS TPHLTY=2NS)\r\n.MODEL IO_PATH UIO (DRVH=96.4 DRVL=104)\r\n";
  const fs::path path = home_ / "data" / "paths.cir";
  std::ofstream(path) << "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n"
                         "\n[Comp]\nName=STIM1\nGrid=4,10\n\n[Attr]\nONV=0,-12,PART,US\nStyle=8192\n"
                         "\n[Attr]\nONV=0,12,FORMAT,1\nStyle=0\n"
                         "\n[Attr]\nONV=0,24,COMMAND,0NS 0 10NS 1\nStyle=0\n"
                         "\n[Attr]\nONV=0,36,I/O MODEL,IO_PATH\nStyle=0\n"
                         "\n[Wire]\nGrids=8,10,10,10\n"
                         "\n[Comp]\nName=Inverter\nGrid=10,10\n\n[Attr]\nONV=0,-12,PART,U1\nStyle=8192\n"
                         "\n[Attr]\nONV=0,12,TIMING MODEL,INV12\nStyle=0\n\n[Attr]\nONV=0,24,I/O MODEL,IO_PATH\nStyle=0\n"
                         "\n[Text Area]\nLen=" << models.size() << "\n" << models << "\n";
  CMDIFrame* frame = OpenThroughFileOpen(path);
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<CCirDraw*>(frame->view);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->toolBar, nullptr);
  QToolButton* show_all = nullptr;
  for (size_t k = 0; k < view->toolBar->Records().size(); ++k) {
    if (view->toolBar->Records()[k].command == 17453) show_all = view->toolBar->Buttons()[k];
  }
  ASSERT_NE(show_all, nullptr);
  ClickAt(*show_all, show_all->rect().center());
  QApplication::processEvents();
  CDigitalTraceDlg* dialog = DigitalTraceDialog();
  ASSERT_NE(dialog, nullptr) << FirstMessage();
  CheckButtonLines(lines, "pathdelay", *dialog);
  dialog->OnClose();
  QApplication::processEvents();
}

}  // namespace

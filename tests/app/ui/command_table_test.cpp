// The main window's command table checked against the program: every command of the menu bar,
// the main tool bars and the application's keys has one row; each row's key and button agree
// with the key tables and the button table, its menu item shows its text, and its route reaches
// a handler in the running program. Then scripted sessions on the real main window: the status
// bar shows the prompt of the menu item or button under the mouse, and a component button of
// the main tool bar starts placing its component in the active schematic.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMdiArea>
#include <QMenuBar>
#include <QEnterEvent>
#include <QToolBar>
#include <gtest/gtest.h>

#include "app/menu_entries.h"
#include "app/status_bar_text.h"
#include "app/ui/accelerator_tables.h"
#include "app/ui/command_ids.h"
#include "app/ui/command_table.h"
#include "app/ui/main_menu.h"
#include "app/ui/new_dialog.h"
#include "app/ui/preferences_sheet.h"
#include "app/ui/main_status_bar.h"
#include "app/ui/open_file_of_kind.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "core/message_buttons.h"
#include "core/string_table.h"
#include "engine/analysis_limits.h"
#include "framework/toolbar_buttons.h"
#include "models/model_library_file.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/document_window.h"
#include "framework/ui/message_box.h"
#include "platform/ui/mdi_child_frame.h"
#include "platform/ui/ui_application.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/cursor_goto_sheet.h"
#include "plots/ui/plot_view_keys.h"
#include "plots/ui/probe_commands.h"
#include "tests/ui_support/menu_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

namespace fs = std::filesystem;

// The application translates these key tables itself; the main frame has its own.
constexpr int kApplicationKeyTables[] = {500, 506, 507, 515};
// Keys the window system gives its windows, with no row in a key table: Ctrl+F4 closes the
// active document window, Alt+F4 the main window.
const std::set<std::string> kWindowSystemKeys = {"Ctrl+F4", "Alt+F4"};
// Repeat Last Find shows F3, which the key table sends as the find-again key command; the
// circuit windows handle both alike.
// In probe mode Run (F2) is New Run and Exit Analysis (F3) leaves probe mode.
const std::map<int, int> kKeySentAs = {
    {kCommandFindAgain, kCommandFindAgainKey}, {kCommandProbeNewRun, kCommandRun}, {kCommandExitProbe, kCommandFindAgainKey}};

std::string PromptLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Every command of the menu bar's layout, of the main-bar rows of the button table and of the
// application's key tables.
std::vector<int> CommandsOfMenusBarsAndKeys() {
  std::vector<int> ids;
  for (const MenuTemplateItem& item : MainMenuTemplate()) {
    if (item.id != 0) ids.push_back(item.id);
  }
  for (const ToolButtonRow& row : ToolBarButtonTable()) {
    if ((row.flags & kButtonOnMainBar) != 0 && row.group >= 0 && row.group < kMainBarCount) ids.push_back(row.command);
  }
  for (const int table : kApplicationKeyTables) {
    for (const Accelerator& key : FindAcceleratorTable(table)->rows) ids.push_back(key.command);
  }
  return ids;
}

TEST(CommandTableTest, EveryCommandOfTheMenusBarsAndKeysHasOneRow) {
  for (const int id : CommandsOfMenusBarsAndKeys()) EXPECT_NE(FindCommandRow(id), nullptr) << "no row for " << id;
  // No id has two rows: the rows' ranges do not overlap, and each names its handler.
  const std::span<const CommandRow> table = CommandTable();
  for (size_t a = 0; a < table.size(); ++a) {
    EXPECT_LE(table[a].id, table[a].last_id) << table[a].id;
    EXPECT_NE(table[a].handler, nullptr) << table[a].id;
    EXPECT_NE(table[a].enabled, nullptr) << table[a].id;
    for (size_t b = a + 1; b < table.size(); ++b) {
      EXPECT_TRUE(table[a].last_id < table[b].id || table[b].last_id < table[a].id)
          << "ids " << table[a].id << " and " << table[b].id << " overlap";
    }
  }
  EXPECT_EQ(FindCommandRow(kCommandShapeEditor)->menu_text, std::string("&Shape Editor..."));
  EXPECT_EQ(FindCommandRow(kFirstComponentButtonCommand + 7), FindCommandRow(kFirstComponentButtonCommand));
  EXPECT_EQ(FindCommandRow(4), nullptr);
}

// The key a row shows is the key that runs it, and its button is the button table's row.
TEST(CommandTableTest, EachRowsKeyAndButtonAgreeWithTheKeyAndButtonTables) {
  struct KeyCase {
    const char* text;
    int key;
    int modifiers;
  };
  const KeyCase cases[] = {
      {"Ctrl+N", Qt::Key_N, kAccelCtrl},       {"Shift+F5", Qt::Key_F5, kAccelShift},
      {"Ctrl+Num+", Qt::Key_Plus, kAccelCtrl | kAccelKeypad}, {"Ctrl+Num-", Qt::Key_Minus, kAccelCtrl | kAccelKeypad},
      {"Del", Qt::Key_Delete, 0},              {"Alt+.", Qt::Key_Period, kAccelAlt},
      {"Ctrl+Alt+1", Qt::Key_1, kAccelCtrl | kAccelAlt}, {"Ctrl+Shift+P", Qt::Key_P, kAccelCtrl | kAccelShift},
      {"F10", Qt::Key_F10, 0},                 {"Alt+F1", Qt::Key_F1, kAccelAlt},
  };
  for (const KeyCase& c : cases) {
    const Accelerator key = AcceleratorOfKeyText(c.text);
    EXPECT_EQ(key.key, c.key) << c.text;
    EXPECT_EQ(key.modifiers, c.modifiers) << c.text;
  }

  std::vector<const AcceleratorTable*> tables;
  for (const AcceleratorTable& table : ApplicationAcceleratorTables()) tables.push_back(&table);
  tables.push_back(FindAcceleratorTable(kMainFrameAcceleratorTable));
  for (const CommandRow& row : CommandTable()) {
    if (row.key != nullptr && kWindowSystemKeys.count(row.key) == 0) {
      const Accelerator key = AcceleratorOfKeyText(row.key);
      ASSERT_NE(key.key, 0) << row.key;
      bool found = false;
      for (const AcceleratorTable* table : tables) {
        for (const Accelerator& entry : table->rows) {
          const bool same_key = entry.key == key.key && entry.modifiers == key.modifiers;
          const bool sent_as = kKeySentAs.count(row.id) != 0 && kKeySentAs.at(row.id) == entry.command;
          found = found || (same_key && ((entry.command >= row.id && entry.command <= row.last_id) || sent_as));
        }
      }
      // The analysis plot view's commands take their keys in the plot view.
      if (row.route == CommandRoute::analysis_view) {
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        if ((key.modifiers & kAccelCtrl) != 0) modifiers |= Qt::ControlModifier;
        if ((key.modifiers & kAccelShift) != 0) modifiers |= Qt::ShiftModifier;
        if ((key.modifiers & kAccelAlt) != 0) modifiers |= Qt::AltModifier;
        for (const auto keys : {PlotViewKeys(), AnalysisPlotKeys()}) {
          const int command = PlotKeyCommand(keys, modifiers, key.key);
          found = found || (command >= row.id && command <= row.last_id);
        }
      }
      EXPECT_TRUE(found) << row.id << " shows " << row.key << ", which no key table gives it";
    }
    const int button = FindButtonRow(row.id);
    if (row.button != nullptr) {
      ASSERT_NE(button, -1) << row.id;
      EXPECT_EQ(std::string(ToolButton(button).name), row.button) << row.id;
    }
  }
  // A button of a main bar is named by its command's row.
  for (const ToolButtonRow& button : ToolBarButtonTable()) {
    if ((button.flags & kButtonOnMainBar) == 0 || button.group < 0 || button.group >= kMainBarCount) continue;
    const CommandRow* row = FindCommandRow(button.command);
    ASSERT_NE(row, nullptr) << button.command;
    EXPECT_NE(row->button, nullptr) << button.name;
  }
}

class CommandTableSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override {
    StartProgram("qntr_cmds_");
    QApplication::processEvents();
  }

  static CMDIFrame* FirstSchematic() {
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      auto* frame = dynamic_cast<CMDIFrame*>(child);
      if (frame != nullptr && frame->kind == kWindowSchematic) return frame;
    }
    return nullptr;
  }
};

// Each menu item shows its row's text and key; each row's prompt is its string's first line.
// The items of the analysis menus are there while an analysis is set up: probe mode of each
// kind shows the kind's popup, Scope, Monte Carlo, Probe and the kind's axis popups.
TEST_F(CommandTableSessionTest, MenuItemsAndPromptsComeFromTheTable) {
  CMainFrame& frame = *TheMainFrame;
  std::set<int> main_menu_ids;
  for (const MenuTemplateItem& item : MainMenuTemplate()) main_menu_ids.insert(item.id);
  std::map<int, std::string> shown;  // the analysis menus' item texts
  // A circuit whose source has an AC magnitude, so that each kind can be probed.
  MdiChildFrame* circuit = OpenFileOfKind(Example("rc_filter_3d.cir"), 1).window;
  ASSERT_NE(circuit, nullptr);
  auto* circuit_view = dynamic_cast<CCTDraw*>(static_cast<CMDIFrame*>(circuit)->view);
  ASSERT_NE(circuit_view, nullptr);
  // The DC sweep's source, as the DC Limits dialog would have set it.
  circuit_view->Document().analyses.kinds[kKindDc].limits[kDcVariable1Name] = "V1";
  for (const int probe : {kCommandProbeTransient, kCommandProbeAc, kCommandProbeDc}) {
    frame.MdiClient().setActiveSubWindow(circuit);
    ChooseMainMenuItem(probe);
    CG2DDraw* plot = ActivePlotView();
    ASSERT_NE(plot, nullptr) << FirstMessage();
    for (QAction* bar_item : frame.menuBar()->actions()) {
      if (bar_item->menu() == nullptr) continue;
      std::vector<QMenu*> open{bar_item->menu()};
      while (!open.empty()) {
        QMenu* menu = open.back();
        open.pop_back();
        for (QAction* action : menu->actions()) {
          if (action->menu() != nullptr) open.push_back(action->menu());
          const int id = action->data().toInt();
          if (id != 0 && id < kFirstWindowListItem && main_menu_ids.count(id) == 0) shown[id] = action->text().toStdString();
        }
      }
    }
    plot->EndAnalysis();
    QApplication::processEvents();
  }
  for (const CommandRow& row : CommandTable()) {
    if (row.menu_text != nullptr && row.id != kExitCommandId && main_menu_ids.count(row.id) != 0) {
      QAction* item = frame.FindMenuItem(row.id);
      ASSERT_NE(item, nullptr) << row.id;
      EXPECT_EQ(item->text().toStdString(), CommandMenuText(row)) << row.id;
    } else if (row.menu_text != nullptr && row.id != kExitCommandId) {
      ASSERT_EQ(shown.count(row.id), 1u) << row.id << " is in no menu";
      EXPECT_EQ(shown[row.id], CommandMenuText(row)) << row.id;
    }
    if (row.prompt != 0 && row.id == row.last_id) {
      const std::string prompt = PromptLine(StringText(row.prompt));
      EXPECT_FALSE(prompt.empty()) << row.id << " has no prompt";
      EXPECT_EQ(GetCommandPrompt(row.id), prompt) << row.id;
    }
  }
  EXPECT_EQ(frame.FindMenuItem(kCommandNew)->text().toStdString(), "&New...\tCtrl+N");
  EXPECT_EQ(frame.FindMenuItem(kCommandZoomTextIn)->text().toStdString(), "Zoom-In\tCtrl+Num+");
  // Every item of the analysis menus has its row.
  for (const auto& [id, text] : shown) EXPECT_NE(FindCommandRow(id), nullptr) << id << " " << text;
  EXPECT_EQ(shown[kCommandExitAnalysis], "E&xit Analysis\tF3");
  EXPECT_EQ(shown[kCommandGotoX], "Go to &X...\tShift+Ctrl+X");
  EXPECT_EQ(shown[kFirstProbeQuantity + 28], "Magnitude(dB)");
}

// Every row's route reaches a handler: the main frame's map, the application's, or the view of
// a window of the kind the row names (a schematic, a text circuit, a model library, the
// analysis plot window of a probed circuit). A command with no handler yet stays greyed.
TEST_F(CommandTableSessionTest, EveryRowReachesItsHandler) {
  CMainFrame& frame = *TheMainFrame;
  CMDIFrame* empty_schematic = FirstSchematic();
  ASSERT_NE(empty_schematic, nullptr);
  MdiChildFrame* text = OpenFileOfKind(Example("rc_filter.ckt"), 2).window;
  ASSERT_NE(text, nullptr);
  const fs::path library_file = home_ / "data" / "COMMANDS.LBR";
  ModelLibrary empty_library;
  ASSERT_EQ(WriteModelLibrary(empty_library, library_file.string()), 0);
  MdiChildFrame* library = OpenFileOfKind(library_file.string(), 3).window;
  ASSERT_NE(library, nullptr);
  MdiChildFrame* schematic = OpenFileOfKind(Example("rc_filter.cir"), 1).window;
  ASSERT_NE(schematic, nullptr);
  frame.MdiClient().setActiveSubWindow(schematic);
  ChooseMainMenuItem(kCommandProbeTransient);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << FirstMessage();

  const auto reaches = [&](const CommandRow& row, int id) {
    switch (row.route) {
      case CommandRoute::main_frame: return frame.MapsCommand(id);
      case CommandRoute::application: return UiApplication::Current()->MapsCommand(id);
      case CommandRoute::schematic_view: return schematic->RouteHasHandler(id);
      case CommandRoute::circuit_views: return schematic->RouteHasHandler(id) && text->RouteHasHandler(id);
      case CommandRoute::document_views:
        return schematic->RouteHasHandler(id) || text->RouteHasHandler(id) || library->RouteHasHandler(id);
      case CommandRoute::analysis_view: return plot->RouteHasHandler(id);
      case CommandRoute::not_built: return false;
    }
    return false;
  };
  for (const CommandRow& row : CommandTable()) {
    if (row.route == CommandRoute::not_built) {
      // Shown greyed: nothing in the chain handles it.
      EXPECT_FALSE(frame.RouteHasHandler(row.id)) << row.id << " has a handler now: give its row the route";
      continue;
    }
    EXPECT_TRUE(reaches(row, row.id)) << row.id << " (" << row.handler << ") has no handler on its route";
    if (row.last_id != row.id) {
      EXPECT_TRUE(reaches(row, row.last_id)) << row.last_id << " (" << row.handler << ")";
    }
  }
  QAction* user_definitions = frame.FindMenuItem(kCommandUserDefinitions);
  ASSERT_NE(user_definitions, nullptr);
  emit qobject_cast<QMenu*>(user_definitions->parent())->aboutToShow();
  EXPECT_FALSE(user_definitions->isEnabled());
}

// The mouse over a menu item, then over a main tool-bar button, puts the command's prompt into
// the status bar's message pane; over a popup's title the pane empties.
TEST_F(CommandTableSessionTest, HoveringAMenuItemOrAButtonShowsItsPrompt) {
  CMainFrame& frame = *TheMainFrame;
  ASSERT_TRUE(StatusBarShown);
  QMenu* options = frame.MenuPopupAt(4);
  ASSERT_NE(options, nullptr);
  options->popup(frame.mapToGlobal(QPoint(100, 40)));
  QApplication::processEvents();
  QAction* preferences = frame.FindMenuItem(kCommandPreferences);
  ASSERT_NE(preferences, nullptr);
  SendMouseEvent(*options, QEvent::MouseMove, options->actionGeometry(preferences).center(), Qt::NoButton, Qt::NoButton);
  QApplication::processEvents();
  EXPECT_EQ(frame.GetStatusText(), "Changes the program's preferences.");
  QAction* mode = nullptr;
  for (QAction* action : options->actions()) {
    if (action->menu() != nullptr) mode = action;
  }
  ASSERT_NE(mode, nullptr);
  SendMouseEvent(*options, QEvent::MouseMove, options->actionGeometry(mode).center(), Qt::NoButton, Qt::NoButton);
  QApplication::processEvents();
  EXPECT_EQ(frame.GetStatusText(), "");
  EXPECT_TRUE(SaveScreenshot(*options, "menu_prompt_in_status_bar"));
  options->hide();

  QToolBar* file_bar = frame.MainBar(kGroupFile);
  ASSERT_NE(file_bar, nullptr);
  QAction* open = nullptr;
  for (QAction* action : file_bar->actions()) {
    if (action->property("command").toInt() == kCommandFileOpen) open = action;
  }
  ASSERT_NE(open, nullptr);
  QWidget* button = file_bar->widgetForAction(open);
  ASSERT_NE(button, nullptr);
  // The mouse comes onto the button: the window system's enter event, then a move over it.
  const QPointF centre(button->rect().center());
  QEnterEvent enter(centre, centre, button->mapToGlobal(centre));
  QApplication::sendEvent(button, &enter);
  SendMouseEvent(*button, QEvent::MouseMove, button->rect().center(), Qt::NoButton, Qt::NoButton);
  QApplication::processEvents();
  EXPECT_EQ(frame.GetStatusText(), "Opens an existing file.");
  EXPECT_TRUE(SaveScreenshot(frame, "button_prompt_in_status_bar"));
}

// A click on the Resistor button of the "Component" bar puts the active schematic into
// Component mode with the resistor to place, as its palette entry does.
TEST_F(CommandTableSessionTest, ComponentButtonStartsPlacementInTheActiveSchematic) {
  CMainFrame& frame = *TheMainFrame;
  CMDIFrame* schematic = FirstSchematic();
  ASSERT_NE(schematic, nullptr);
  ASSERT_NE(schematic->view, nullptr);
  frame.MdiClient().setActiveSubWindow(schematic);
  ASSERT_NE(schematic->view->mode, kModeComponent);
  QToolBar* bar = frame.MainBar(kGroupComponent);
  ASSERT_NE(bar, nullptr);
  QAction* resistor = nullptr;
  for (QAction* action : bar->actions()) {
    if (action->property("command").toInt() == kFirstComponentButtonCommand + 1) resistor = action;
  }
  ASSERT_NE(resistor, nullptr);
  EXPECT_EQ(resistor->toolTip().toStdString(), "Resistor");
  // The idle pass sets the buttons' states, as between two user actions.
  UiApplication::Current()->OnIdle(-1);
  QWidget* button = bar->widgetForAction(resistor);
  ASSERT_NE(button, nullptr);
  MouseClickAt(*button);
  QApplication::processEvents();
  EXPECT_EQ(schematic->view->mode, kModeComponent);
  ASSERT_NE(CurrentComponent(), nullptr);
  EXPECT_EQ(CurrentComponent()->name, "Resistor");
  EXPECT_TRUE(SaveScreenshot(frame, "component_button_places_resistor"));
}

}  // namespace

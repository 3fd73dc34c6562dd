// The main window's command table: every command of its menu bar, of its six main tool bars and
// of the keys the application translates itself, one row each (a numbered family such as the
// recent files or the component buttons is one row over its range). A row gives the command's
// menu text and key, its status-bar prompt, its tool-bar button, where the command is routed,
// the handler that route reaches and when the command is enabled.
//
// The menu bar takes its item texts from here (app/ui/main_menu.cpp lays the items out). The
// handlers stay with the classes that hold their state: the main frame's command map, the
// application's, the views'; the route and handler columns say which, and the command table
// test checks each row against the running program.
#pragma once

#include <span>
#include <string>

#include "platform/ui/accelerator_table.h"

// Where a command goes to be handled, along the main frame's routing chain.
enum class CommandRoute {
  main_frame,      // CMainFrame's own command map (with the MDI frame's window commands)
  application,     // CQuanterelApp's map, asked after the main frame
  document_views,  // the active document window's view: schematic, text circuit and others
  schematic_view,  // the active schematic window's view only
  circuit_views,   // the active schematic or text circuit window's view
  analysis_view,   // the current analysis plot view
  not_built,       // no handler yet: the command stays disabled
};

struct CommandRow {
  int id;
  int last_id;            // the last id of a numbered family; id for a single command
  const char* menu_text;  // the menu item's text without its key; nullptr: no item of the menu bar
  const char* key;        // the key shown beside the menu text, as written there; nullptr: none
  int prompt;             // the string whose first line is the status-bar prompt (0: none)
  const char* button;     // the settings key of its tool-bar button row; nullptr: no button
  CommandRoute route;
  const char* handler;    // what the route reaches
  const char* enabled;    // when the command is enabled
};

std::span<const CommandRow> CommandTable();

// The row whose id range holds the command, or null.
const CommandRow* FindCommandRow(int id);

// The menu item's text: the menu text, then a tab and the key when the row has one.
std::string CommandMenuText(const CommandRow& row);

// The key and modifiers a key text stands for ("Ctrl+N", "Shift+F5", "Ctrl+Num+", "Del",
// "Alt+."); key 0 for a text that names no key. The command field is left 0.
Accelerator AcceleratorOfKeyText(const std::string& text);

// The main window's menu (menu resource 128): "&File", "&Edit", "&Component", "&Windows",
// "&Options", "&Analysis", "&Design", "&Help". The Windows popup ends with the list of open
// document windows.
#pragma once

#include <span>

#include "platform/ui/menu_template.h"

constexpr int kMainMenuResource = 128;
constexpr int kFileMenuPosition = 0;
constexpr int kComponentMenuPosition = 2;
constexpr int kWindowsMenuPosition = 3;
constexpr int kAnalysisMenuPosition = 5;

std::span<const MenuTemplateItem> MainMenuTemplate();

class MdiMainFrame;
class QMenu;

// The File popup's tail: the recent files, a separator after them, and Exit; rebuilt each time
// the popup opens.
void RebuildRecentFileMenu(QMenu& file);

// The Component popup's top level: each loaded library's groups and components of no group,
// then a separator and "Find Component". Group popups are filled when they open.
void BuildComponentMenu(MdiMainFrame& frame, QMenu& component);

// Before a popup opens: fills a component group's popup, or sets the Component popup's item
// states. True for those popups (their states are set here, not by the command handlers).
bool UpdateComponentMenuState(MdiMainFrame& frame, QMenu& popup, bool analysis_running);

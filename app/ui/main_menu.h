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

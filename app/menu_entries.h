// The parts of the main menu that are rebuilt while the program runs, as plain lists of entries
// for the windowed menu to show: the tail of the File menu (the recent files and Exit) and the
// Component menu's items of one component group (its subgroups as popups, then its components).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CLastUsed;
struct ComponentGroup;
struct ComponentLibrary;

constexpr int kRecentFileSeparatorId = 57615;
constexpr int kFirstRecentFileId = 57616;
constexpr int kExitCommandId = 12512;
constexpr int kFindComponentCommand = 17308;
constexpr int kFirstComponentMenuCommand = 32000;
// A new menu column starts after this many entries of one popup.
constexpr int kComponentMenuColumnEntries = 25;

struct MenuEntry {
  enum class Kind { item, separator, popup };
  Kind kind = Kind::item;
  int id = 0;
  std::string text;
  bool greyed = false;
  bool column_break = false;                // the entry starts a new menu column
  const ComponentGroup* group = nullptr;    // the group a popup stands for
};

// A text longer than 40 characters shows as its first 35 and "...".
std::string ShortMenuText(std::string_view text);

// The File menu's tail: "&1 name" for each non-empty slot (numbered over the shown ones, id
// 57616 + slot), a separator (57615) when any was shown, then Exit.
std::vector<MenuEntry> RecentFileMenuEntries(const CLastUsed& files);

// One component group's popup: each named subgroup as a popup, a separator when there were
// subgroups and components follow, then the group's components (not the Short kind) with the
// commands 32000 + `first_index` + their place in the library's list. The root group lists the
// components of no group too. A component without a definition or whose shape is not loaded is
// greyed. Every 26th, 51st... entry (separators not counted) starts a new column.
std::vector<MenuEntry> ComponentMenuEntries(const ComponentLibrary& library, const ComponentGroup& group,
                                            int first_index);

// The running index of a library's first component over all loaded libraries (-1 when the
// library is not loaded).
int FirstComponentIndexOf(const ComponentLibrary& library);

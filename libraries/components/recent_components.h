// Choosing the component placement uses by name: the ten most recently placed components (kept
// in the settings data file's "Last Used Components" section and offered at the end of the
// Component menu), the components a Find Component pattern matches, and the start-up choice.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CLastUsed;
class IOKEYS;
struct LibraryComponent;

constexpr int kRecentComponentCapacity = 10;
constexpr int kFirstRecentComponentCommand = 17350;
constexpr int kRecentComponentSeparator = 17349;
constexpr int kFindComponentTemplate = 17308;  // the command and its dialog

CLastUsed& RecentComponents();
// Puts the name first (an equal one, in any case, moves up; else the last drops out); nothing
// while the demonstration plays.
void AddRecentComponent(std::string_view name);
// Every entry empty, the capacity 10: the settings defaults.
void ClearRecentComponents();
// The handler of the "Last Used Components" section.
int RecentComponentsSection(IOKEYS& stream);

// The status text of recent-component command 17350 + n: the component's name and memo, empty
// when the entry is empty or names no component.
std::string RecentComponentPrompt(int command);
// The component of recent-component command 17350 + n, or null.
LibraryComponent* RecentComponent(int command);

// One item of the Component menu's recent part: its command and text ("&1 RESISTOR"; the
// tenth item "&0").
struct RecentComponentItem {
  int command = 0;
  std::string text;
};
std::vector<RecentComponentItem> RecentComponentMenuItems();

// The names of every component, in library and list order, whose name matches the pattern with
// WildcardCompare; Short components are left out.
std::vector<std::string> ComponentsMatching(std::string_view pattern);

// The start-up choice of the component placement uses: the most recent one, else RESISTOR,
// else the first of the first library.
void SelectStartupComponent();

// The text of the last successful Find Component search.
std::string& LastComponentSearch();

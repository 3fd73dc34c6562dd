#include "libraries/components/recent_components.h"

#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "core/last_used.h"
#include "core/program_state.h"
#include "core/text_compare.h"

namespace {

CLastUsed& RecentList() {
  static CLastUsed list = [] {
    CLastUsed made;
    made.Init(kRecentComponentCapacity, "COMPONENT_", "");
    return made;
  }();
  return list;
}

std::string last_search;

const ProgramStateJoin kRecentComponentsReset([] {
  ClearRecentComponents();
  last_search.clear();
});

}  // namespace

CLastUsed& RecentComponents() { return RecentList(); }

void AddRecentComponent(std::string_view name) {
  if (!name.empty()) RecentList().Add(name);
}

void ClearRecentComponents() { RecentList().Init(kRecentComponentCapacity, "COMPONENT_", ""); }

int RecentComponentsSection(IOKEYS& stream) { return RecentList().Section(stream); }

LibraryComponent* RecentComponent(int command) {
  const int slot = command - kFirstRecentComponentCommand;
  if (slot < 0 || slot >= RecentList().capacity()) return nullptr;
  return FindComponent(RecentList().Text(slot), nullptr, true);
}

std::string RecentComponentPrompt(int command) { return FormatComponentLabel(RecentComponent(command)); }

std::vector<RecentComponentItem> RecentComponentMenuItems() {
  std::vector<RecentComponentItem> items;
  const CLastUsed& list = RecentList();
  for (int slot = 0; slot < list.capacity(); ++slot) {
    if (list.Text(slot).empty()) continue;
    // Empty entries add no item but keep their command id; the items count 1 to 9, then 0.
    const int ordinal = static_cast<int>(items.size() + 1) % 10;
    items.push_back({kFirstRecentComponentCommand + slot, "&" + std::to_string(ordinal) + " " + list.Text(slot)});
  }
  return items;
}

std::vector<std::string> ComponentsMatching(std::string_view pattern) {
  const std::string text(pattern);
  std::vector<std::string> names;
  for (const auto& library : ComponentLibraries()) {
    for (const LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
      if (c->name.empty() || c->definition == kDefinitionShort) continue;
      if (WildcardCompare(text.c_str(), c->name.c_str()) == 0) names.push_back(c->name);
    }
  }
  return names;
}

void SelectStartupComponent() {
  LibraryComponent*& chosen = CurrentComponent();
  chosen = nullptr;
  if (!RecentList().Text(0).empty()) chosen = FindComponent(RecentList().Text(0), nullptr, true);
  if (chosen == nullptr) chosen = FindComponent("RESISTOR", nullptr, true);
  if (chosen == nullptr && !ComponentLibraries().empty()) chosen = ComponentLibraries().front()->components.head;
}

std::string& LastComponentSearch() { return last_search; }

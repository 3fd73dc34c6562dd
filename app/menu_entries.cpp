/*
 * Builds the changing parts of the main menu as plain entries, without touching a window. Command
 * ids carry a position, the slot of a recent file or the running index of a component, so entries
 * left out must still use up their number. FirstComponentIndexOf supplies the `first_index` that
 * keeps component commands distinct across the loaded libraries.
 */
#include "app/menu_entries.h"

#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "core/last_used.h"
#include "core/string_table.h"

namespace {

constexpr int kStringExit = 17340;  // "E&xit\tAlt+F4"
constexpr size_t kLongestMenuText = 40;
constexpr size_t kShortenedMenuText = 35;
constexpr size_t kLongestExitText = 80;
constexpr uint16_t kNoGroup = 0xFFFF;

}  // namespace

std::string ShortMenuText(std::string_view text) {
  if (text.size() <= kLongestMenuText) return std::string(text);
  return std::string(text.substr(0, kShortenedMenuText)) + "...";
}

std::vector<MenuEntry> RecentFileMenuEntries(const CLastUsed& files) {
  std::vector<MenuEntry> entries;
  int shown = 0;
  for (int slot = 0; slot < CLastUsed::kMaxSlots; ++slot) {
    const std::string& text = files.Text(slot);
    if (text.empty()) continue;
    ++shown;
    // The shown number closes gaps but the id keeps the slot: with slots 0 and 2 filled, the
    // entries are &1 with 57616 and &2 with 57618.
    entries.push_back({MenuEntry::Kind::item, kFirstRecentFileId + slot, "&" + std::to_string(shown) + " " + text});
  }
  if (shown > 0) entries.push_back({MenuEntry::Kind::separator, kRecentFileSeparatorId, {}});
  entries.push_back({MenuEntry::Kind::item, kExitCommandId, StringText(kStringExit).substr(0, kLongestExitText)});
  return entries;
}

std::vector<MenuEntry> ComponentMenuEntries(const ComponentLibrary& library, const ComponentGroup& group,
                                            int first_index) {
  std::vector<MenuEntry> entries;
  int counted = 0;
  const auto add = [&](MenuEntry entry) {
    ++counted;
    // The first entry needs its own test, because 0 % 25 is 0 as well; the 26th gives 25 % 25 and
    // starts a column.
    entry.column_break = counted > 1 && (counted - 1) % kComponentMenuColumnEntries == 0;
    entries.push_back(std::move(entry));
  };
  for (const ComponentGroup& child : group.children) {
    if (child.name.empty()) continue;
    MenuEntry popup{MenuEntry::Kind::popup, 0, child.name};
    popup.group = &child;
    add(std::move(popup));
  }
  const bool had_groups = counted > 0;
  // Compared by address, so a copy of the root group would not list the components without a
  // group.
  const bool is_root = &group == &library.rootGroup;
  bool first_component = true;
  int index = first_index;
  // The index moves on for skipped components too, which keeps each command tied to the
  // component's place in the library.
  for (const LibraryComponent* c = library.components.head; c != nullptr; c = c->next, ++index) {
    const bool in_group = c->groupId == group.id || (is_root && c->groupId == kNoGroup);
    if (!in_group || c->definition == kDefinitionShort) continue;
    // Pushed directly and not through `add`, so the separator does not count towards the column
    // length.
    if (first_component && had_groups) entries.push_back({MenuEntry::Kind::separator, 0, {}});
    first_component = false;
    MenuEntry item{MenuEntry::Kind::item, kFirstComponentMenuCommand + index, c->name};
    // A component with a definition but no shape stays enabled when autoMacro is set.
    item.greyed = c->definition == 0 || (c->shape == nullptr && !c->autoMacro);
    add(std::move(item));
  }
  return entries;
}

int FirstComponentIndexOf(const ComponentLibrary& library) {
  int index = 0;
  for (const auto& loaded : ComponentLibraries()) {
    if (loaded.get() == &library) return index;
    index += loaded->components.count;
  }
  return -1;
}

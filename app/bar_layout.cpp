/*
 * Turns the layout of the window's bars into INI text and back, and moves that text between memory
 * and disk. Reading goes from LoadState to ParseBarLayout, which splits the text into sections and
 * looks up each bar's section by name, as far as the summary's counts reach. Saving reads the file
 * again, lets FormatBarLayout carry the foreign sections over and add fresh ones, and replaces the
 * file through AtomicFile. Both directions share the section names and GroupOf, so a change to one
 * has to be matched in the other.
 */
#include "app/bar_layout.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "framework/toolbar_buttons.h"
#include "platform/system/atomic_file.h"
#include "platform/system/locations.h"

namespace {

constexpr char kSummarySection[] = "General-Summary";
constexpr char kGeneralGroup[] = "General";
constexpr char kMainBarGroup[] = "Tool";
constexpr char kPaletteGroup[] = "Component";
// Bounds the general bars both ways: the reader clamps the file's count to it, and the writer
// numbers no section above 63.
constexpr int kMaxGeneralBars = 64;

enum class BarGroup { general, main_bar, palette };

// The group follows from the id alone; an id outside both ranges, 0 included, counts as general,
// so callers test for 0 themselves.
BarGroup GroupOf(int bar_id) {
  if (bar_id >= kFirstMainBarId && bar_id < kFirstMainBarId + kMainBarCount) return BarGroup::main_bar;
  if (bar_id >= kFirstPaletteBarId && bar_id < kFirstPaletteBarId + kPaletteCount) return BarGroup::palette;
  return BarGroup::general;
}

// One section of the file: its name and its lines (without the header), as read.
struct IniSection {
  std::string name;
  std::vector<std::string> lines;
};

// Lines above the first header belong to no section and are dropped, as are blank ones; text after
// a header's closing bracket is ignored. Sections of the same name all stay in the list, in file
// order, and FindSection takes the first.
std::vector<IniSection> ParseSections(const std::string& text) {
  std::vector<IniSection> sections;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.find(']') != std::string::npos) {
      sections.push_back({line.substr(1, line.find(']') - 1), {}});
    } else if (!sections.empty() && !line.empty()) {
      sections.back().lines.push_back(line);
    }
  }
  return sections;
}

const IniSection* FindSection(const std::vector<IniSection>& sections, std::string_view name) {
  for (const IniSection& section : sections) {
    if (EqualsNoCase(section.name, name)) return &section;
  }
  return nullptr;
}

// The fallback stands only for a missing section or key; a key that is present gives whatever
// DecimalInt32 makes of its text. The first matching line wins.
int ReadInt(const IniSection* section, std::string_view key, int fallback) {
  if (section == nullptr) return fallback;
  for (const std::string& line : section->lines) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string_view name(line.data(), equals);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (EqualsNoCase(name, key)) return DecimalInt32(std::string_view(line).substr(equals + 1));
  }
  return fallback;
}

std::string SectionName(std::string_view group, int number) {
  return std::string(group) + "-Bar" + std::to_string(number);
}

// A null section gives an entry of defaults with bar id 0, which ParseBarLayout drops, so a gap in
// the numbering needs no check of its own.
BarLayoutEntry ReadEntry(const IniSection* section) {
  BarLayoutEntry entry;
  entry.bar_id = ReadInt(section, "BarID", 0);
  entry.visible = ReadInt(section, "Visible", 1) != 0 ? 1 : 0;
  entry.floating = ReadInt(section, "Floating", 0) != 0 ? 1 : 0;
  entry.horizontal = ReadInt(section, "Horz", 1) != 0 ? 1 : 0;
  entry.x = ReadInt(section, "XPos", 0);
  entry.y = ReadInt(section, "YPos", 0);
  const int side = ReadInt(section, "Docking", 0);
  // The range is checked before the cast: Docking=2 gives left, while 7 or -1 falls back to top.
  entry.side = side >= 0 && side <= 3 ? static_cast<DockSide>(side) : DockSide::top;
  entry.row = ReadInt(section, "DockRow", 0);
  entry.order = ReadInt(section, "DockOrder", 0);
  return entry;
}

// Decides which old sections a save replaces. Any number counts, even one past the current totals,
// so a bar that has gone leaves no section behind: "Tool-Bar12" is the layout's, while "Tool-Bar"
// and "Tool-BarX" are kept as foreign.
bool IsLayoutSection(std::string_view name) {
  if (EqualsNoCase(name, kSummarySection)) return true;
  for (std::string_view group : {kGeneralGroup, kMainBarGroup, kPaletteGroup}) {
    const std::string prefix = std::string(group) + "-Bar";
    if (StartsWithNoCase(name, prefix) && name.size() > prefix.size() &&
        name.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// The blank line goes between sections only, and ParseSections drops it again, so repeated saves
// do not pile up blank lines.
void WriteSection(std::string& out, std::string_view name, const std::vector<std::string>& lines) {
  if (!out.empty()) out += "\r\n";
  out += "[" + std::string(name) + "]\r\n";
  for (const std::string& line : lines) out += line + "\r\n";
}

std::vector<std::string> EntryLines(const BarLayoutEntry& entry) {
  return {"BarID=" + std::to_string(entry.bar_id),
          "Visible=" + std::to_string(entry.visible),
          "Horz=" + std::to_string(entry.horizontal),
          "Floating=" + std::to_string(entry.floating),
          "XPos=" + std::to_string(entry.x),
          "YPos=" + std::to_string(entry.y),
          "Docking=" + std::to_string(static_cast<int>(entry.side)),
          "DockRow=" + std::to_string(entry.row),
          "DockOrder=" + std::to_string(entry.order)};
}

}  // namespace

std::string BarLayoutProfilePath() { return UserConfigDirectory() + "/toolbars.ini"; }

CDockState2 ParseBarLayout(const std::string& text) {
  const std::vector<IniSection> sections = ParseSections(text);
  const IniSection* summary = FindSection(sections, kSummarySection);
  CDockState2 layout;
  layout.screen_width = ReadInt(summary, "ScreenCX", 0);
  layout.screen_height = ReadInt(summary, "ScreenCY", 0);
  // Each bar is kept once, from the section of its own group; an entry whose bar id is 0 or
  // belongs to another group is dropped.
  const auto add = [&](const BarLayoutEntry& entry, BarGroup group) {
    if (entry.bar_id == 0 || GroupOf(entry.bar_id) != group) return;
    for (const BarLayoutEntry& kept : layout.bars) {
      if (kept.bar_id == entry.bar_id) return;
    }
    layout.bars.push_back(entry);
  };
  // The count comes from the file, so a huge one is cut to 64 lookups. The two counts below need
  // no lower bound, as a negative one runs no loop.
  const int general = std::clamp(ReadInt(summary, "Bars", 0), 0, kMaxGeneralBars);
  for (int i = 0; i < general; ++i) {
    add(ReadEntry(FindSection(sections, SectionName(kGeneralGroup, i))), BarGroup::general);
  }
  const int main_bars = std::min(ReadInt(summary, "ToolBars", 0), kMaxSavedMainBars);
  for (int i = 0; i < main_bars; ++i) {
    add(ReadEntry(FindSection(sections, SectionName(kMainBarGroup, i))), BarGroup::main_bar);
  }
  const int palettes = std::min(ReadInt(summary, "CompBars", 0), kMaxSavedPalettes);
  for (int i = 0; i < palettes; ++i) {
    add(ReadEntry(FindSection(sections, SectionName(kPaletteGroup, i))), BarGroup::palette);
  }
  return layout;
}

CDockState2 CDockState2::LoadState(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return ParseBarLayout(text.str());
}

std::string FormatBarLayout(const CDockState2& layout, const std::string& old_text) {
  std::string out;
  for (const IniSection& section : ParseSections(old_text)) {
    if (!IsLayoutSection(section.name)) WriteSection(out, section.name, section.lines);
  }
  // Main bars and palettes are numbered by their ids; the counts reach the highest number, so
  // that a reader finds every one.
  int general = 0, main_bars = 0, palettes = 0;
  std::vector<int> written;
  for (const BarLayoutEntry& entry : layout.bars) {
    if (entry.bar_id == 0 || std::find(written.begin(), written.end(), entry.bar_id) != written.end()) continue;
    written.push_back(entry.bar_id);
    switch (GroupOf(entry.bar_id)) {
      case BarGroup::main_bar:
        WriteSection(out, SectionName(kMainBarGroup, entry.bar_id - kFirstMainBarId), EntryLines(entry));
        main_bars = std::max(main_bars, entry.bar_id - kFirstMainBarId + 1);
        break;
      case BarGroup::palette:
        WriteSection(out, SectionName(kPaletteGroup, entry.bar_id - kFirstPaletteBarId), EntryLines(entry));
        // Id 14953 is section Component-Bar3 and raises the count to 4 even if bars 0 to 2 are
        // absent; the reader passes over such gaps.
        palettes = std::max(palettes, entry.bar_id - kFirstPaletteBarId + 1);
        break;
      case BarGroup::general:
        // The number advances only when a section is written, so Bars equals the number of general
        // sections; bars past the 64th are left out.
        if (general < kMaxGeneralBars) WriteSection(out, SectionName(kGeneralGroup, general++), EntryLines(entry));
        break;
    }
  }
  WriteSection(out, kSummarySection,
               {"Bars=" + std::to_string(general), "ToolBars=" + std::to_string(main_bars),
                "CompBars=" + std::to_string(palettes), "ScreenCX=" + std::to_string(layout.screen_width),
                "ScreenCY=" + std::to_string(layout.screen_height)});
  return out;
}

int CDockState2::SaveState(const std::string& path) const {
  std::string old_text;
  // A missing file leaves the old text empty, and only the layout is written. The stream lives in
  // this if alone, so it is closed before the path is opened for writing.
  if (std::ifstream file(path, std::ios::binary); file) {
    std::ostringstream text;
    text << file.rdbuf();
    old_text = text.str();
  }
  const std::string text = FormatBarLayout(*this, old_text);
  AtomicFile file;
  if (const int error = file.Open(path); error != 0) return error;
  // A short write returns before Commit, so incomplete text does not replace the profile.
  if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) return -1;
  return file.Commit();
}

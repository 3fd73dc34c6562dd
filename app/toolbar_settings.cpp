/*
 * Carries the tool-bar settings between a settings stream and the live button, name and glyph
 * tables. The palette, bar and bitmap handlers share one pattern: when writing they emit keys from
 * the tables, and when reading they split each line, store what they recognise and hand other
 * lines to KeepLine. Bar sections first go through ToolBarSetOfSection, which turns a section name
 * into references to the live records. The defaults fill the same tables, so they have to be
 * applied before a file is read over them.
 */
#include "app/toolbar_settings.h"

#include <algorithm>
#include <string>

#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "core/key_value_parsers.h"
#include "framework/window_button_sets.h"

namespace {

// The trailing space belongs to the key, so the palette number starts at position 4, the offset
// ReadWritePaletteNames uses.
constexpr char kPaletteKey[] = "BAR ";
constexpr char kBitmapNameKey[] = "BITMAP_NAME_";
constexpr char kBitmapDataKey[] = "BITMAP_DATA_";
constexpr char kBitmapColumnsKey[] = "BITMAP_COLS";
constexpr char kBitmapRowsKey[] = "BITMAP_ROWS";
constexpr char kPositionKey[] = "POS";
// A file of this version carries a field before each glyph's rows.
constexpr int32_t kVersionWithGlyphPrefix = 0x50028;

// Which set a section name selects, by its leading letters.
struct SectionPrefix {
  const char* prefix;
  int kind;  // 0: the main record array
};
// The first matching row wins. No prefix here begins another one, so the order does not matter; a
// new prefix that does begin another would have to come after it.
constexpr SectionPrefix kSectionPrefixes[] = {
    {"main", 0}, {"cir", 1}, {"txt", 2}, {"lbr", 3}, {"g2d", 5}, {"g3d", 8}, {"pf", 19}, {"mc", 6},
};

// The button number (0-19) of a key that is the prefix followed by 1-20, else -1.
int ButtonNumberAfter(const std::string& key, std::string_view prefix) {
  if (!StartsWithNoCase(key, prefix)) return -1;
  const std::string_view digits = std::string_view(key).substr(prefix.size());
  // Checked before the conversion, so that DecimalInt32 sees just one or two digits, with no sign,
  // space or overflow.
  if (digits.empty() || digits.size() > 2 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  const int32_t number = DecimalInt32(digits);
  // Keys count from 1 and the arrays from 0: "BITMAP_NAME_1" gives 0 and "BITMAP_NAME_20" gives
  // 19, while 0 and 21 give -1.
  return number >= 1 && number <= kComponentButtonCount ? number - 1 : -1;
}

// A glyph whose rows are all zero counts as not set, and ReadWriteToolBitmaps writes no key for
// it.
bool GlyphHasRows(const ButtonGlyph& glyph) {
  for (int32_t row : glyph) {
    if (row != 0) return true;
  }
  return false;
}

std::string GlyphText(const ButtonGlyph& glyph) {
  std::string text;
  for (size_t i = 0; i < glyph.size(); ++i) {
    if (i != 0) text += ',';
    text += std::to_string(glyph[i]);
  }
  return text;
}

// Stores up to 15 comma-separated rows into the glyph; rows beyond the values given keep theirs.
void ReadGlyphRows(std::string_view value, bool skip_first, ButtonGlyph& glyph) {
  size_t row = 0;
  bool first = true;
  while (row < glyph.size()) {
    const size_t comma = value.find(',');
    const std::string_view field = value.substr(0, comma);
    // A skipped first field does not advance the row: "7,1,2" stores 1 and 2 in rows 0 and 1 when
    // skipping, and 7, 1 and 2 in rows 0 to 2 otherwise.
    if (!(first && skip_first)) glyph[row++] = DecimalInt32(field);
    first = false;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
}

}  // namespace

ToolBarSetRef ToolBarSetOfSection(std::string_view section) {
  if (!section.empty() && section.front() == '[') section.remove_prefix(1);
  for (const SectionPrefix& row : kSectionPrefixes) {
    if (!StartsWithNoCase(section, row.prefix)) continue;
    if (row.kind == 0) return {MainButtonRecords(), nullptr, true};
    WindowButtonSet* set = GetToolBarButtonSet(row.kind);
    if (set == nullptr) return {};
    // The span and the pointer refer to the set itself, so storing through them changes the live
    // bar.
    return {set->records, &set->position, true};
  }
  return {};
}

int ReadWriteToolWindows(CIODat& stream) {
  if (stream.mode() != kStreamRead) return stream.error();
  // The section's lines belong to an arrangement of windows this program no longer keeps.
  std::string line;
  while (stream.NextKeyLine(line)) {
  }
  return stream.error();
}

int ReadWritePaletteNames(CIODat& stream) {
  std::array<std::string, kPaletteCount>& names = PaletteNames();
  if (stream.mode() != kStreamRead) {
    for (size_t d = 0; d < names.size(); ++d) stream.WriteKeyText("Bar " + std::to_string(d), names[d]);
    return stream.error();
  }
  std::string line, key, value;
  while (stream.NextKeyLine(line)) {
    SplitKeyValue(line, key, value);
    // The length test is needed because a bare "BAR " has no non-digit after position 4 and would
    // otherwise pass as a number.
    const bool palette_key = StartsWithNoCase(key, kPaletteKey) && key.size() > 4 &&
                             key.find_first_not_of("0123456789", 4) == std::string::npos;
    const int32_t d = palette_key ? DecimalInt32(std::string_view(key).substr(4)) : -1;
    if (d >= 0 && d < kPaletteCount) {
      // A key with an empty value is used up but leaves the palette's present name.
      if (!value.empty()) names[static_cast<size_t>(d)] = value;
    } else {
      stream.KeepLine();
    }
  }
  return stream.error();
}

int ReadWriteToolBarSet(CIODat& stream, std::string_view section) {
  const ToolBarSetRef set = ToolBarSetOfSection(section);
  // A section without a set is passed over when reading and produces nothing when writing.
  if (!set.found) return stream.mode() == kStreamRead ? stream.SkipSection() : stream.error();
  if (stream.mode() != kStreamRead) {
    if (set.position != nullptr) stream.WriteKeyText("Pos", *set.position == 1 ? "Top" : "Left");
    for (const ButtonRecord& record : set.records) {
      // A record with row -1 has no button to look up, so it must be left out before ToolButton is
      // called. The reading loop makes the same test.
      if (record.row != -1) stream.WriteKeyOnOff(ToolButton(record.row).name, record.visible);
    }
    return stream.error();
  }
  std::string line, key, value;
  while (stream.NextKeyLine(line)) {
    SplitKeyValue(line, key, value);
    // A set without a position, such as the main one, treats this key like a button name.
    if (set.position != nullptr && key == kPositionKey) {
      *set.position = EqualsNoCase(value, "Top") ? 1 : 0;
      continue;
    }
    bool matched = false;
    for (ButtonRecord& record : set.records) {
      if (record.row == -1 || !EqualsNoCase(key, ToolButton(record.row).name)) continue;
      record.visible = IsOn(value);
      matched = true;
      break;
    }
    if (!matched) stream.KeepLine();
  }
  return stream.error();
}

int ReadWriteToolBitmaps(CIODat& stream, int32_t version) {
  ComponentButtons& buttons = ComponentButtonState();
  if (stream.mode() != kStreamRead) {
    stream.WriteKeyInt("BITMAP_COLS", kGlyphColumns);
    stream.WriteKeyInt("BITMAP_ROWS", kGlyphRows);
    // Just the names and glyphs that are set get a key, so a reader must not expect all the
    // numbers to be present.
    for (size_t i = 0; i < kComponentButtonCount; ++i) {
      const std::string number = std::to_string(i + 1);
      if (!buttons.names[i].empty()) stream.WriteKeyText(kBitmapNameKey + number, buttons.names[i]);
      if (GlyphHasRows(buttons.glyphs[i])) stream.WriteKeyText(kBitmapDataKey + number, GlyphText(buttons.glyphs[i]));
    }
    return stream.error();
  }
  std::string line, key, value;
  while (stream.NextKeyLine(line)) {
    SplitKeyValue(line, key, value);
    if (const int button = ButtonNumberAfter(key, kBitmapNameKey); button != -1) {
      // An empty name is never written, so one read keeps the button's default name.
      if (!value.empty()) buttons.names[static_cast<size_t>(button)] = value;
    } else if (const int glyph = ButtonNumberAfter(key, kBitmapDataKey); glyph != -1) {
      ReadGlyphRows(value, version == kVersionWithGlyphPrefix, buttons.glyphs[static_cast<size_t>(glyph)]);
    } else if (key != kBitmapColumnsKey && key != kBitmapRowsKey) {
      // The column and row counts do not get here: they are recognised and dropped, because the
      // glyph size is fixed in the program.
      stream.KeepLine();
    }
  }
  return stream.error();
}

void ApplyDefaultToolBarSettings() {
  CollectToolCommands();
  SetDefaultToolBarButtons();
  ApplyDefaultComponentButtons();
  // Uses the component button names, so it comes after the call that sets their defaults.
  SetDefaultButtonVisibility(MainButtonRecords(), true, &ComponentButtonState().names);
}

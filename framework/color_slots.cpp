/*
 * Keeps the colour slots, the application palette and a version number in one static state. At
 * start-up CreateAppPalette must run before InitColorSlots, because slots 16-63 are derived from
 * the palette. An edit works on a copy in the palette's upper half, and the slots follow only when
 * the edit is committed or a whole table is put back. Changes to the slots raise the version,
 * which tells holders of pens and brushes that theirs are out of date. The settings section reads
 * and writes the lower half.
 */
#include "framework/color_slots.h"

#include <string>

#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "core/key_value_file.h"
#include "core/key_value_parsers.h"
#include "core/program_state.h"

// clang-format off
const std::array<uint32_t, kPaletteSize> DefaultColorTable = {
    RgbValue(0x00, 0x00, 0x00), RgbValue(0x80, 0x00, 0x00), RgbValue(0x00, 0x80, 0x00), RgbValue(0x80, 0x80, 0x00),
    RgbValue(0x00, 0x00, 0x80), RgbValue(0x80, 0x00, 0x80), RgbValue(0x00, 0x80, 0x80), RgbValue(0xC0, 0xC0, 0xC0),
    RgbValue(0x80, 0x80, 0x80), RgbValue(0xFF, 0x00, 0x00), RgbValue(0x00, 0xFF, 0x00), RgbValue(0xFF, 0xFF, 0x00),
    RgbValue(0x00, 0x00, 0xFF), RgbValue(0xFF, 0x00, 0xFF), RgbValue(0x00, 0xFF, 0xFF), RgbValue(0xFF, 0xFF, 0xFF),
    RgbValue(0x5A, 0x91, 0xAB), RgbValue(0x14, 0x5A, 0x6B), RgbValue(0x3E, 0x13, 0x6C), RgbValue(0xCD, 0xC0, 0x1D),
    RgbValue(0xBF, 0x93, 0x48), RgbValue(0xAC, 0x45, 0x0D), RgbValue(0xDE, 0x0C, 0xBE), RgbValue(0xB8, 0x07, 0x91),
    RgbValue(0xFF, 0x7D, 0x8D), RgbValue(0xFF, 0x39, 0x6B), RgbValue(0xD2, 0x00, 0x4F), RgbValue(0xC4, 0x00, 0x62),
    RgbValue(0xDC, 0xB4, 0xF1), RgbValue(0xF3, 0x82, 0xF7), RgbValue(0xCD, 0x5C, 0xF8), RgbValue(0x79, 0x40, 0xBF),
    RgbValue(0xF5, 0xFD, 0x62), RgbValue(0xFD, 0xD8, 0x44), RgbValue(0xFC, 0xAD, 0x2A), RgbValue(0xFE, 0x79, 0x00),
    RgbValue(0xC9, 0x6C, 0x27), RgbValue(0xF8, 0x61, 0x00), RgbValue(0x83, 0x62, 0x3D), RgbValue(0x89, 0x61, 0x56),
    RgbValue(0xB0, 0xFF, 0xB0), RgbValue(0x51, 0xF9, 0x98), RgbValue(0x20, 0xFF, 0x58), RgbValue(0x80, 0xD1, 0x54),
    RgbValue(0x36, 0xC2, 0x5C), RgbValue(0x00, 0xAE, 0x57), RgbValue(0x00, 0x9F, 0x00), RgbValue(0x00, 0x62, 0x00),
    RgbValue(0xC5, 0xC5, 0xFF), RgbValue(0x9B, 0x9B, 0xFF), RgbValue(0x7F, 0x7F, 0xFF), RgbValue(0x63, 0x63, 0xFF),
    RgbValue(0x80, 0x00, 0xE0), RgbValue(0x80, 0x00, 0xC0), RgbValue(0x80, 0x00, 0xA0), RgbValue(0x80, 0x00, 0x80),
    RgbValue(0xE4, 0xE4, 0xE4), RgbValue(0xC8, 0xC8, 0xC8), RgbValue(0xAC, 0xAC, 0xAC), RgbValue(0x90, 0x90, 0x90),
    RgbValue(0x74, 0x74, 0x74), RgbValue(0x58, 0x58, 0x58), RgbValue(0x3C, 0x3C, 0x3C), RgbValue(0x20, 0x20, 0x20),
};
// clang-format on

namespace {

constexpr int kEditedPaletteSize = 2 * kPaletteSize;

// For slots set through SetColorSlot both fields are equal. They differ for palette slots, where
// value names an entry and rgb holds that entry's colour.
struct ColorSlot {
  uint32_t value = 0;  // the colour value (a palette-index reference for slots 16-63)
  uint32_t rgb = 0;    // the colour of the slot's direct pen and brush
};

struct ColorState {
  std::array<ColorSlot, kColorSlotTableSize> slots{};
  std::array<uint32_t, kEditedPaletteSize> palette{};
  int palette_count = 0;  // 0 before CreateAppPalette
  uint64_t version = 1;
};

// A function-local static is built on first use, so it is ready even when another file's static
// initialiser asks for it.
ColorState& StateColorSlots() {
  static ColorState state;
  return state;
}

const ProgramStateJoin kColorSlotsReset(ResetColorSlots);

bool IsSlot(int slot) { return slot >= 0 && slot < kColorSlotTableSize; }

}  // namespace

// The version survives the reset and goes up by one, for example from 7 to 8. Starting again at 1
// could match a number a caller had remembered and hide the change.
void ResetColorSlots() {
  const uint64_t version = StateColorSlots().version;
  StateColorSlots() = ColorState{};
  StateColorSlots().version = version + 1;
}

// Fills entries 0-63 and clears 64-127. The slots are not touched, so slots 16-63 need a rebuild
// afterwards.
void CreateAppPalette() {
  ColorState& state = StateColorSlots();
  state.palette.fill(0);
  std::copy(DefaultColorTable.begin(), DefaultColorTable.end(), state.palette.begin());
  state.palette_count = kPaletteSize;
  ++state.version;
}

// An index without a slot, such as 74 for no colour, is ignored. On slots 16-63 the stored colour
// replaces the palette reference only until the next rebuild.
void SetColorSlot(int slot, uint32_t rgb) {
  if (!IsSlot(slot)) return;
  StateColorSlots().slots[slot] = {rgb, rgb};
  ++StateColorSlots().version;
}

// Slot 16, for example, gets the value 0x01000010 and, with the default palette, the rgb
// 0x00AB915A. Entries are read from the lower half, so an uncommitted edit does not show here.
void RebuildPaletteColorSlots() {
  ColorState& state = StateColorSlots();
  for (int n = kFirstPaletteSlot; n < kPaletteSize; ++n) {
    state.slots[n] = {PaletteIndexReference(n), state.palette[n]};
  }
  ++state.version;
}

void SetSystemColorSlots(const SystemColors& system_colors) {
  for (size_t i = 0; i < system_colors.size(); ++i) SetColorSlot(kFirstSystemSlot + static_cast<int>(i), system_colors[i]);
}

// Slots 0-15 come straight from the default table, not from the palette.
void InitColorSlots(const SystemColors& system_colors) {
  for (int n = 0; n < kFirstPaletteSlot; ++n) SetColorSlot(n, DefaultColorTable[n]);
  RebuildPaletteColorSlots();
  SetSystemColorSlots(system_colors);
}

uint32_t ColorSlotValue(int slot) { return IsSlot(slot) ? StateColorSlots().slots[slot].value : 0; }

uint32_t ColorSlotRgb(int slot) { return IsSlot(slot) ? StateColorSlots().slots[slot].rgb : 0; }

uint64_t ColorSlotsVersion() { return StateColorSlots().version; }

int PaletteEntryCount() { return StateColorSlots().palette_count; }

// During an edit the count is 128, so n = 20 reads entry 84 of the copy, and its reference is
// 0x01000054. The range check comes after the shift, so in an edit n = 64 becomes 128 and gives 0.
uint32_t PaletteColor(int n, bool rgb) {
  if (PaletteEntryCount() != kPaletteSize) n += kPaletteSize;
  if (n < 0 || n >= kEditedPaletteSize) return 0;
  return rgb ? StateColorSlots().palette[n] : PaletteIndexReference(n);
}

// Reads the lower half even during an edit, so drawing keeps the committed colours until
// CommitPaletteEdits.
uint32_t ColorRef(int slot) {
  if (slot >= 0 && slot < kPaletteSize) return StateColorSlots().palette[slot];
  return ColorSlotValue(slot);
}

// No colour in use changes here, so the version stays as it is. The raised count is what turns
// PaletteColor to the copy.
void SavePaletteForEdit(std::array<uint32_t, kPaletteSize>& saved) {
  ColorState& state = StateColorSlots();
  state.palette_count = kEditedPaletteSize;
  for (int n = 0; n < kPaletteSize; ++n) {
    state.palette[kPaletteSize + n] = state.palette[n];
    saved[n] = state.palette[n];
  }
}

// Changes neither a slot nor the version; the new colour takes effect at the commit.
void SetPaletteEntry(int n, uint32_t rgb) {
  if (n < kFirstPaletteSlot || n >= kPaletteSize) return;
  StateColorSlots().palette[kPaletteSize + n] = rgb;
}

// Restoring the count ends the edit: PaletteColor stops shifting its index, and what remains in
// the upper half is no longer reached by n below 64.
void RecreateAppPalette() {
  RebuildPaletteColorSlots();
  StateColorSlots().palette_count = kPaletteSize;
}

// Needs a SavePaletteForEdit first, because the whole upper half replaces the lower one, whatever
// it holds.
void CommitPaletteEdits() {
  ColorState& state = StateColorSlots();
  for (int n = 0; n < kPaletteSize; ++n) state.palette[n] = state.palette[kPaletteSize + n];
  RecreateAppPalette();
}

void SetPaletteEntries(const std::array<uint32_t, kPaletteSize>& table) {
  ColorState& state = StateColorSlots();
  std::copy(table.begin(), table.end(), state.palette.begin());
  RecreateAppPalette();
}

// The stream's mode decides between writing and reading. Red, for example, is written as 255, and
// pure blue as 16711680.
int PalettesSection(IOKEYS& stream) {
  // A program without windows (a batch run) has not made the palette: it starts from the
  // default table, so the file keeps the user's colours.
  if (PaletteEntryCount() == 0) CreateAppPalette();
  ColorState& state = StateColorSlots();
  if (stream.mode() != kStreamRead) {
    for (int n = 0; n < kPaletteSize; ++n) {
      stream.WriteKeyInt("PALETTE_" + std::to_string(n), static_cast<int32_t>(state.palette[n] & 0xFFFFFF));
    }
    return stream.error();
  }
  constexpr std::string_view kPrefix = "PALETTE_";
  std::string line, key, value;
  while (stream.NextKeyLine(line)) {
    SplitKeyValue(line, key, value);
    // The prefix is compared without regard to case, and a key with nothing after it is skipped.
    if (key.size() <= kPrefix.size() || !EqualsNoCase(std::string_view(key).substr(0, kPrefix.size()), kPrefix)) {
      continue;
    }
    const int n = DecimalInt32(key.substr(kPrefix.size()));
    if (n < kFirstPaletteSlot || n >= kPaletteSize) continue;
    // The mask clears the high byte, which would otherwise make the colour look like a
    // palette-index reference. Entries the file does not name keep their colours, and for a
    // repeated key the last one counts.
    state.palette[n] = static_cast<uint32_t>(DecimalInt32(value)) & 0xFFFFFF;
  }
  // The slots hold copies of the palette colours, so they have to be rebuilt after the entries are
  // read.
  RebuildPaletteColorSlots();
  return stream.error();
}

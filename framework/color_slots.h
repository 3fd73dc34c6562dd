// The program's colours: every colour it draws with is a colour index naming one of 72 colour
// slots. Slots 0-15 are the 16 standard colours, 16-63 the palette colours the user may edit,
// 64-71 the desktop's colours; index 74 is "no colour" and has no slot. Beside the slots lives the
// application palette of 64 entries (128 while the palette page edits a copy in 64-127) and the
// "Palettes" section of the settings data file.
//
// Colours are 0x00BBGGRR values (red in the low byte). The windowed layer makes one pen and one
// brush per slot from these values and remakes them when ColorSlotsVersion changes.
#pragma once

#include <array>
#include <cstdint>

#include "core/key_value_parsers.h"  // kNoColor, the index of no colour

class IOKEYS;

// Colour indices 0-63 name palette-backed slots; the table adds the eight desktop colours.
constexpr int kColorSlotTableSize = 72;
constexpr int kPaletteSize = 64;
constexpr int kFirstPaletteSlot = 16;
constexpr int kFirstSystemSlot = 64;

// A colour value whose high byte is 1 names palette entry N (its low 16 bits).
constexpr uint32_t kPaletteIndexFlag = 0x01000000;
constexpr uint32_t PaletteIndexReference(int entry) { return kPaletteIndexFlag | static_cast<uint32_t>(entry); }

constexpr uint32_t RgbValue(int red, int green, int blue) {
  return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

// The default colour table: the palette's first content and the colours of slots 0-15.
extern const std::array<uint32_t, kPaletteSize> DefaultColorTable;

// The desktop colours of slots 64-71: window background, button face, button text, button text,
// window frame, button face, button shadow, button highlight.
using SystemColors = std::array<uint32_t, kColorSlotTableSize - kFirstSystemSlot>;

// Start-up: the palette from the default table, slots 0-15 from it, slots 16-63 from the palette,
// slots 64-71 from the desktop's colours.
void CreateAppPalette();
void InitColorSlots(const SystemColors& system_colors);
// Sets slots 64-71 only (the desktop's colours changed).
void SetSystemColorSlots(const SystemColors& system_colors);

// The colour value a slot holds (a palette-index reference for 16-63) and the RGB colour that
// direct pens and brushes of the slot use.
uint32_t ColorSlotValue(int slot);
uint32_t ColorSlotRgb(int slot);
// Stores an RGB colour as the slot's value.
void SetColorSlot(int slot, uint32_t rgb);
// Slots 16-63 again from palette entries 16-63.
void RebuildPaletteColorSlots();
// Changes whenever a slot's colour may have changed.
uint64_t ColorSlotsVersion();

// The palette. Entries 0-15 never change.
int PaletteEntryCount();
// The RGB of entry n (rgb true) or its palette-index reference; while the palette page edits,
// entries n + 64 (the copy being edited) are read.
uint32_t PaletteColor(int n, bool rgb);
// The colour to use for text and backgrounds of a slot: the RGB of palette entry n for slots
// 0-63, the slot's own value for 64-71.
uint32_t ColorRef(int slot);

// The palette page's cycle: SavePaletteForEdit doubles the palette (entries 64-127 are the copy
// the page edits) and fills `saved`; SetPaletteEntry changes the copy (entries below 16 are
// fixed); CommitPaletteEdits takes the copy over and rebuilds the slots; SetPaletteEntries puts a
// whole table back (Cancel) and rebuilds the slots.
void SavePaletteForEdit(std::array<uint32_t, kPaletteSize>& saved);
// Slots 16-63 again from the palette, which is back to its 64 entries (the end of an edit).
void RecreateAppPalette();
void SetPaletteEntry(int n, uint32_t rgb);
void CommitPaletteEdits();
void SetPaletteEntries(const std::array<uint32_t, kPaletteSize>& table);

// The "Palettes" section of the settings data file: PALETTE_0 ... PALETTE_63 with the decimal
// red + 256 green + 65536 blue; reading takes entries 16-63 only and ignores other keys. Returns
// the stream's held error.
int PalettesSection(IOKEYS& stream);

// Back to the state before start-up.
void ResetColorSlots();

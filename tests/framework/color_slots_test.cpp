/*
 * Checks the table of colour slots that windows draw with, and the palette entries a settings page
 * may edit. An edit goes to a separate copy first and reaches the slots only through a commit,
 * while the key file section is read straight into both. The table is shared program state, so the
 * fixture resets it, creates the palette and then fills the slots before each test.
 */
#include "framework/color_slots.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "core/key_value_file.h"
#include "core/program_state.h"
#include "tests/support/temporary_folder.h"

namespace {

constexpr uint32_t kRed = RgbValue(0xFF, 0, 0);
constexpr uint32_t kOrange = RgbValue(0xFE, 0x79, 0x00);

class ColorSlotsTest : public ::testing::Test {
 protected:
  // The single colour passed here is the desktop list; it lands in slot 64, directly after the 64
  // palette entries 0 to 63.
  void SetUp() override {
    ResetProgramState();
    CreateAppPalette();
    InitColorSlots({RgbValue(1, 2, 3)});
  }
  void TearDown() override { ResetProgramState(); }

  // Reads a "Palettes" section from the text.
  void ReadSection(const std::string& lines) {
    // The header line has to be consumed before PalettesSection runs, which then starts at the
    // first key.
    const std::string path = folder_.Write("qntr.dat", "[Palettes]\r\n" + lines);
    IOKEYS in;
    ASSERT_EQ(in.OpenReadPlain(path), kOk);
    std::string header;
    in.NextKeyLine(header);  // the section line
    EXPECT_EQ(PalettesSection(in), kOk);
    in.Close();
  }

  TemporaryFolder folder_;
};

TEST_F(ColorSlotsTest, SlotsStartFromTheDefaultTableAndTheDesktop) {
  const struct {
    int slot;
    uint32_t rgb;
  } cases[] = {{0, 0}, {9, kRed}, {15, RgbValue(0xFF, 0xFF, 0xFF)}, {35, kOrange},
               {63, RgbValue(0x20, 0x20, 0x20)}, {64, RgbValue(1, 2, 3)}};
  for (const auto& c : cases) EXPECT_EQ(ColorSlotRgb(c.slot), c.rgb) << c.slot;
  // Palette slots hold a reference to their palette entry; the others their colour.
  EXPECT_EQ(ColorSlotValue(35), PaletteIndexReference(35));
  EXPECT_EQ(ColorSlotValue(9), kRed);
  EXPECT_EQ(ColorRef(35), kOrange);
  EXPECT_EQ(PaletteEntryCount(), kPaletteSize);
}

TEST_F(ColorSlotsTest, PalettePageEditsACopyUntilOkAndCancelPutsTheSavedTableBack) {
  std::array<uint32_t, kPaletteSize> saved{};
  SavePaletteForEdit(saved);
  EXPECT_EQ(saved[35], kOrange);
  SetPaletteEntry(35, kRed);
  SetPaletteEntry(3, kRed);  // the standard colours are fixed
  // The page sees the edit; the windows still draw the old colour.
  EXPECT_EQ(PaletteColor(35, true), kRed);
  EXPECT_EQ(PaletteColor(3, true), DefaultColorTable[3]);
  EXPECT_EQ(ColorSlotRgb(35), kOrange);

  // Taken after the edits but before the commit, so a different version afterwards can only come
  // from the commit.
  const uint64_t version = ColorSlotsVersion();
  CommitPaletteEdits();
  EXPECT_EQ(ColorSlotRgb(35), kRed);
  EXPECT_NE(ColorSlotsVersion(), version);
  EXPECT_EQ(PaletteEntryCount(), kPaletteSize);

  // The table is saved again because slot 35 is now red; putting the first copy back would restore
  // orange.
  SavePaletteForEdit(saved);
  SetPaletteEntry(35, RgbValue(0, 0, 1));
  SetPaletteEntries(saved);  // Cancel
  EXPECT_EQ(ColorSlotRgb(35), kRed);
  EXPECT_EQ(PaletteColor(35, true), kRed);
}

TEST_F(ColorSlotsTest, PalettesSectionReadsOnlyTheEditableEntriesInAnyCase) {
  // Colours are decimal with red in the lowest byte: 255 is red and 65280 (0xFF00) is green. Entry
  // 5 is a fixed colour, 64 is past the end, and an unknown key does not stop the reading of the
  // keys after it.
  ReadSection("palette_20=255\r\nPALETTE_5=255\r\nPALETTE_64=255\r\nOther=1\r\nPALETTE_21=65280\r\n");
  EXPECT_EQ(ColorSlotRgb(20), kRed);
  EXPECT_EQ(ColorSlotRgb(21), RgbValue(0, 0xFF, 0));
  EXPECT_EQ(ColorSlotRgb(5), DefaultColorTable[5]);
  EXPECT_EQ(PaletteColor(5, true), DefaultColorTable[5]);
}

TEST_F(ColorSlotsTest, PalettesSectionWritesAllSixtyFourEntriesAsDecimalColours) {
  SetPaletteEntries([] {
    auto table = DefaultColorTable;
    table[20] = kRed;
    return table;
  }());
  IOKEYS out;
  ASSERT_EQ(out.OpenWrite(folder_.Path("out.dat")), kOk);
  EXPECT_EQ(PalettesSection(out), kOk);
  ASSERT_EQ(out.Close(), kOk);
  const std::string text = folder_.Read("out.dat");
  // A search from the back limited to position 0 succeeds only if the text begins with these
  // lines.
  EXPECT_EQ(text.rfind("PALETTE_0=0\r\nPALETTE_1=128\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("\r\nPALETTE_20=255\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nPALETTE_63=2105376\r\n"), std::string::npos);
}

}  // namespace

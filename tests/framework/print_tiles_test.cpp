/*
 * Checks how print tiles are laid out as fractions of a page and turned into pixels. A tile's four
 * values are left, top, right and bottom, from 0 to 1. Automatic tiling writes them through
 * pointers, normalising supplies a full page where none were set, and mapping scales them into the
 * page frame.
 */
#include "framework/print_tiles.h"

#include <gtest/gtest.h>

#include <limits>

#include "circuitfiles/circuit_window_data.h"

namespace {

TEST(PrintTilesTest, AutoTileFillsColumnsTopToBottomWithTheLongerColumnsLast) {
  const struct {
    int count;
    std::vector<std::array<double, 4>> tiles;
  } cases[] = {
      {1, {{0, 0, 1, 1}}},
      {2, {{0, 0, 1, 0.5}, {0, 0.5, 1, 1}}},
      {4, {{0, 0, 0.5, 0.5}, {0, 0.5, 0.5, 1}, {0.5, 0, 1, 0.5}, {0.5, 0.5, 1, 1}}},
      // Five: two columns of two and three.
      {5, {{0, 0, 0.5, 0.5}, {0, 0.5, 0.5, 1}, {0.5, 0, 1, 1.0 / 3}, {0.5, 1.0 / 3, 1, 2.0 / 3}, {0.5, 2.0 / 3, 1, 1}}},
  };
  for (const auto& c : cases) {
    // Sized once before the pointers are taken, as growing the vector would leave them dangling.
    std::vector<PrintPreviewSetting> settings(static_cast<size_t>(c.count));
    std::vector<PrintPreviewSetting*> tiles;
    for (PrintPreviewSetting& s : settings) tiles.push_back(&s);
    AutoTile(tiles);
    for (size_t i = 0; i < settings.size(); ++i) {
      for (size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(settings[i].values[k], c.tiles[i][k]) << c.count << " tile " << i;
    }
  }
  AutoTile({});  // nothing selected: nothing to do
}

TEST(PrintTilesTest, ATileNeverArrangedTakesTheWholePageAndAnArrangedOneStays) {
  PrintPreviewSetting fresh;
  // The result tells whether the fractions had to be changed.
  EXPECT_TRUE(NormalizeTileFractions(fresh));
  EXPECT_EQ(fresh.values, (std::array<double, 4>{0, 0, 1, 1}));
  PrintPreviewSetting arranged{1, {0.25, 0.1, 0.75, 0.5}};
  EXPECT_FALSE(NormalizeTileFractions(arranged));
  EXPECT_EQ(arranged.values, (std::array<double, 4>{0.25, 0.1, 0.75, 0.5}));
}

TEST(PrintTilesTest, FractionsMapIntoThePageFrameTruncated) {
  // Each edge is offset plus fraction times size, with the remainder cut off: 10 + 0.999 * 1000
  // gives 1009, and 0.5 * 3 gives 1.
  EXPECT_EQ(MapTileFractions(10, 20, 1000, 500, {0.25, 0.5, 0.999, 1.0}), (TilePixels{260, 270, 1009, 520}));
  EXPECT_EQ(MapTileFractions(0, 0, 3, 3, {0.5, 0.5, 0.5, 0.5}), (TilePixels{1, 1, 1, 1}));
}

// Fractions from a file may be anything: they are held within the page, NaN taken as 0.
TEST(PrintTilesTest, FractionsOutsideThePageMapToItsEdges) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::array<double, 4> fractions;
    TilePixels pixels;
  };
  // Limiting has to come before the conversion to int, which is undefined for values such as 1e300
  // or NaN. In the last case left and right both become 0 and give 10, while 0.5 gives 20 + 250 =
  // 270.
  const Case cases[] = {
      {{0.0, 0.0, 1e300, 1.0}, {10, 20, 1010, 520}},
      {{-1e300, -0.5, 2.0, inf}, {10, 20, 1010, 520}},
      {{nan, nan, nan, nan}, {10, 20, 10, 20}},
      {{-inf, 0.5, nan, 0.5}, {10, 270, 10, 270}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapTileFractions(10, 20, 1000, 500, c.fractions), c.pixels);
  }
}

}  // namespace

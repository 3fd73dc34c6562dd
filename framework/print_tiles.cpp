/*
 * Computes where windows land on a shared page. AutoTile and NormalizeTileFractions write
 * fractions into the tiles' own settings; MapTileFractions turns such fractions into pixels for a
 * given frame and changes nothing.
 */
#include "framework/print_tiles.h"

#include <algorithm>
#include <cmath>

#include "circuitfiles/circuit_window_data.h"

TilePixels MapTileFractions(int left, int top, int width, int height, const std::array<double, 4>& fractions) {
  // A tile read from a file may hold anything: each fraction is kept within the page (NaN as
  // 0), so that every product converts to an int.
  std::array<double, 4> f{};
  // NaN is tested first because std::clamp would pass it through.
  for (size_t i = 0; i < f.size(); ++i) f[i] = std::isnan(fractions[i]) ? 0.0 : std::clamp(fractions[i], 0.0, 1.0);
  return {left + static_cast<int>(width * f[0]), top + static_cast<int>(height * f[1]),
          static_cast<int>(width * f[2] + left), static_cast<int>(height * f[3] + top)};
}

bool NormalizeTileFractions(PrintPreviewSetting& tile) {
  if (tile.values[2] != 0.0) return false;
  tile.values = {0.0, 0.0, 1.0, 1.0};
  return true;
}

void AutoTile(const std::vector<PrintPreviewSetting*>& tiles) {
  const int count = static_cast<int>(tiles.size());
  // Also keeps the divisions below from a zero column count.
  if (count == 0) return;
  const int columns = static_cast<int>(std::sqrt(static_cast<double>(count)));
  const int rows = count / columns;
  const int longer = count % columns;
  size_t next = 0;
  for (int column = 0; column < columns; ++column) {
    // Seven tiles give 2 columns, 3 rows and 1 longer column: 3 tiles, then 4. The column sizes
    // add up to count, so next stays in range.
    const int in_column = column < columns - longer ? rows : rows + 1;
    for (int row = 0; row < in_column; ++row) {
      tiles[next++]->values = {static_cast<double>(column) / columns, static_cast<double>(row) / in_column,
                               static_cast<double>(column + 1) / columns, static_cast<double>(row + 1) / in_column};
    }
  }
}

// Several windows printed on one page: each takes a tile, a rectangle given as fractions of the
// page (x0, y0, x1, y1 from 0 to 1) that the window keeps per analysis kind and saves with the
// circuit. Tiles are arranged by hand in the preview or automatically in columns.
#pragma once

#include <array>
#include <vector>

struct PrintPreviewSetting;

// A tile's rectangle in device pixels: left, top, right, bottom.
using TilePixels = std::array<int, 4>;

// The tile's rectangle inside a page frame of width `width` and height `height` whose top-left
// corner is (left, top).
TilePixels MapTileFractions(int left, int top, int width, int height, const std::array<double, 4>& fractions);

// A tile that was never arranged (x1 still 0) takes the whole page. True when it changed.
bool NormalizeTileFractions(PrintPreviewSetting& tile);

// Lays the tiles out in columns, top to bottom then left to right: with n tiles, trunc(sqrt(n))
// columns; the last n mod columns columns hold one tile more than the others.
void AutoTile(const std::vector<PrintPreviewSetting*>& tiles);

// A tile must stay this large a fraction of the page both ways while it is resized.
constexpr double kMinimumTileFraction = 0.02;

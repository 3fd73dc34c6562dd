// The windows of the current circuit printed together on one page while an analysis is set up:
// the analysis plot window and the schematic's pages, each in its tile (framework/print_tiles.h).
// Which windows take part and where their tiles lie is kept in the windows per analysis kind, so
// File Print of an analysis window prints the same page every time.
#pragma once

#include <functional>
#include <vector>

#include <QRect>

class CDraw;
class DrawContext;
class QPainter;
class QWidget;
struct PrintPreviewSetting;

// One tile of the page: a view and which of its tiles (a schematic's page), with the tile's
// arrangement for the analysis kind (whether it takes part, where it lies).
struct PrintTileEntry {
  CDraw* view = nullptr;
  int tile = 0;
  PrintPreviewSetting* arrangement = nullptr;
};

// The tiles of every window that prints in tiles, in window-list order, for analysis kind
// `kind`. A tile never arranged takes the whole page; the topmost document window's (first)
// tile takes part.
std::vector<PrintTileEntry> BuildTileList(int kind);

// The arrangement of the page for an analysis kind, kept with the current circuit: whether the
// tiles are laid out in columns automatically, and whether each tile gets a black border.
struct TiledPageOptions {
  bool autoTile = false;
  bool blackBorder = false;
};
TiledPageOptions CurrentTiledPageOptions(int kind);

// Prints the tiles that take part on one page, laid out in columns first with auto tiling.
// Nothing when none takes part. Afterwards the windows draw themselves again for the screen.
void PrintTiledPage(const std::vector<PrintTileEntry>& tiles, const TiledPageOptions& options, QWidget* owner);

// The tiles that take part drawn into a page frame (the page itself or the preview's picture of
// it), each in its rectangle, `to_frame` frame pixels per screen pixel.
void DrawTiles(QPainter& painter, const std::vector<PrintTileEntry>& tiles, const QRect& frame, double to_frame,
               bool black_border, bool monochrome);

// Draws a tile as the view would draw itself on a screen of the tile's physical size, recorded as
// drawing commands and played into `rect` of the printer page scaled to it (texts stay texts). `draw` gets a context on the image and the tile's area in screen pixels (its
// top-left corner at 0, 0). Fonts, lines and proportions stay as on the screen.
void DrawTileAsOnScreen(QPainter& painter, const QRect& rect, double to_printer, bool monochrome,
                        const std::function<void(DrawContext& context, const QRect& area)>& draw);

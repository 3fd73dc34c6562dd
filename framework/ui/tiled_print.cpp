/*
 * Prints and previews several windows' drawings as tiles on one page. BuildTileList gathers
 * pointers to the arrangements kept in the views, so what later steps change through an entry
 * changes the view's own setting. PrintTiledPage opens the print job and hands its painter to
 * DrawTiles, which maps each tile's fractions to pixels and lets the view draw. DrawTileAsOnScreen
 * records a drawing in screen pixels and plays it back enlarged to the tile's rectangle. The
 * entries hold raw pointers, so the views must outlive the list.
 */
#include "framework/ui/tiled_print.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPen>
#include <QPrinter>

#include "circuitfiles/circuit_window_data.h"
#include "framework/print_tiles.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/document_window.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/print_job.h"
#include "framework/ui/window_list.h"

std::vector<PrintTileEntry> BuildTileList(int kind) {
  std::vector<PrintTileEntry> tiles;
  bool changed = false;
  for (CDraw* view = WindowList::head; view != nullptr; view = view->nextView) {
    if (view->frame == nullptr) continue;
    for (int tile = 0; tile < view->PrintTileCount(); ++tile) {
      PrintPreviewSetting* arrangement = view->PrintTileArrangement(tile, kind);
      if (arrangement == nullptr) continue;
      // The call stands left of the || so that it runs for each tile, even after an earlier one
      // has set changed.
      changed = NormalizeTileFractions(*arrangement) || changed;
      tiles.push_back({view, tile, arrangement});
    }
  }
  if (changed && CurrentCircuitView != nullptr) CurrentCircuitView->Edit(kEditSettings);
  const CDraw* top = GetTopDocumentView();
  // Only the first entry of the top view is switched on; its further tiles keep their state.
  for (const PrintTileEntry& entry : tiles) {
    if (entry.view == top) {
      entry.arrangement->on = 1;
      break;
    }
  }
  return tiles;
}

TiledPageOptions CurrentTiledPageOptions(int kind) {
  TiledPageOptions options;
  // Without a current circuit, or with a kind outside 0-2, both options stay false.
  if (CurrentCircuitView == nullptr || kind < 0 || kind >= 3) return options;
  const CircuitWindowData& data = CurrentCircuitView->Document().windowData;
  options.autoTile = data.printAutoTile[static_cast<size_t>(kind)] != 0;
  options.blackBorder = data.printBlackBorder[static_cast<size_t>(kind)] != 0;
  return options;
}

void DrawTiles(QPainter& painter, const std::vector<PrintTileEntry>& tiles, const QRect& frame, double to_frame,
               bool black_border, bool monochrome) {
  for (const PrintTileEntry& entry : tiles) {
    if (entry.arrangement->on == 0) continue;
    // The abort check applies only while printing, so a preview draws without a job. It comes
    // before save(), which keeps save and restore paired when the loop breaks.
    if (PrintJob().printing && (!PrintJob().jobActive || !PrintAbortProc())) break;
    if (PrintJob().waitDialog != nullptr) PrintJob().waitDialog->SetDocumentText(entry.view->PrintTileName(entry.tile));
    // The right and bottom edges are inclusive pixels: a frame 1000 wide starting at 0 passes 999,
    // its last column.
    const TilePixels r = MapTileFractions(frame.left(), frame.top(), frame.width() - 1, frame.height() - 1,
                                          entry.arrangement->values);
    const QRect rect(QPoint(r[0], r[1]), QPoint(r[2], r[3]));
    painter.save();
    // The clip is one pixel larger because drawRect with a pen reaches one pixel past the
    // rectangle's width and height.
    painter.setClipRect(rect.adjusted(0, 0, 1, 1));
    entry.view->PrintTile(painter, rect, to_frame, entry.tile, monochrome);
    if (black_border) {
      // Width 0 makes a cosmetic pen, one device pixel wide at any scale.
      painter.setPen(QPen(Qt::black, 0));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(rect);
    }
    painter.restore();
  }
}

void PrintTiledPage(const std::vector<PrintTileEntry>& tiles, const TiledPageOptions& options, QWidget* owner) {
  std::vector<PrintPreviewSetting*> selected;
  for (const PrintTileEntry& entry : tiles) {
    if (entry.arrangement->on != 0) selected.push_back(entry.arrangement);
  }
  if (selected.empty()) return;
  // The pointers in selected are those in tiles, so DrawTiles below sees the new layout.
  if (options.autoTile) AutoTile(selected);
  QPrinter printer(QPrinter::HighResolution);
  QPainter painter;
  if (!BeginPrintJob(printer, painter, owner, nullptr)) return;
  const QSize printable = PrintablePageSize(printer);
  // For example, 600 printer dots and 96 screen pixels per inch give 6.25.
  const double to_printer = static_cast<double>(PrinterDotsPerInch(printer)) / ScreenPixelsPerInch();
  DrawTiles(painter, tiles, QRect(QPoint(0, 0), printable), to_printer, options.blackBorder,
            printer.colorMode() == QPrinter::GrayScale);
  EndPrintJob(printer, painter);
  for (const PrintTileEntry& entry : tiles) {
    if (entry.arrangement->on != 0) entry.view->InvalidateAll();
  }
}

void DrawTileAsOnScreen(QPainter& painter, const QRect& rect, double to_printer, bool monochrome,
                        const std::function<void(DrawContext& context, const QRect& area)>& draw) {
  const double scale = to_printer > 0.0 ? to_printer : 1.0;
  // At scale 6.25 a tile 1250 dots wide gives an area 200 pixels wide; a tiny tile still gets at
  // least 1 by 1.
  const QRect area(0, 0, std::max(1, static_cast<int>(rect.width() / scale)), std::max(1, static_cast<int>(rect.height() / scale)));
  // The drawing is recorded, not rasterized: played onto the page it stays lines and texts, so a
  // PDF holds the tile's texts as text and its lines sharp at any zoom.
  QPicture picture;
  picture.setBoundingRect(area);
  {
    // The inner block ends the context before playback, since a picture is complete only when
    // painting on it has ended.
    DrawContext context(picture);
    context.SetPrinter(monochrome);
    context.Painter().setClipRect(area);
    draw(context, area);
  }
  painter.save();
  painter.translate(rect.topLeft());
  painter.scale(scale, scale);
  painter.fillRect(area, Qt::white);
  // A picture plays back scaled from its own resolution to the device's: that scaling is taken
  // back, the tile's own scale stays.
  painter.scale(static_cast<double>(picture.logicalDpiX()) / std::max(1, painter.device()->logicalDpiX()),
                static_cast<double>(picture.logicalDpiY()) / std::max(1, painter.device()->logicalDpiY()));
  painter.drawPicture(0, 0, picture);
  painter.restore();
}

/*
 * Works out how a schematic page spreads over paper and draws it, for print jobs, the preview, the
 * sheet outlines in a pane and the tiles of a combined print. Everything starts from the print
 * scale: it gives the number of eighths a sheet holds, which gives the sheet count and the origin
 * of each sheet. Drawing reuses the window's own pane painter, so the sheet and tile routines
 * switch a pane to the wanted page and must put its page and marks back afterwards. The last part
 * picks text, schematic or combined output for the print commands.
 */
#include "editors/schematic/ui/schematic_print.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPicture>
#include <QPrinter>

#include "core/file_names.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/drawing/ui/schematic_text.h"
#include "editors/schematic/ui/schematic_preview_dialog.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/ui/text_preview_dialog.h"
#include "editors/ui/text_print.h"
#include "framework/print_page_text.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/document_host.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/multi_preview_dialog.h"
#include "framework/ui/print_job.h"
#include "framework/ui/tiled_print.h"
#include "platform/ui/command_state.h"
#include "plots/open_analysis.h"

namespace {

// The title block's texts stand this far (in printer pixels per inch) from the block's border.
constexpr double kTitleBlockPaddingInches = 0.04;

// A page's contents in eighths from the origin: its right and bottom edges (0 for an empty page).
QSize PageContentsEighths(CCirDraw& view, int page) {
  QRect grid;
  if (!view.GetObjectsBounds(page, false, grid)) return {0, 0};
  // Measured from the origin, not from the leftmost object, so blank space before the drawing
  // counts. A right edge at grid 100 gives 800; contents wholly on the negative side give 0.
  return {std::max(0, grid.right() * 8), std::max(0, grid.bottom() * 8)};
}

// The five fields of the title block expanded for sheet `sheet` of `sheet_count` of page `page`
// (from 0), trailing blanks removed.
std::vector<std::string> BuildTitleBlockTexts(CCirDraw& view, int page, int sheet, int sheet_count) {
  const CircuitWindowData& data = view.Document().windowData;
  const bool one_title = data.titleBlockOneTitle != 0;
  std::vector<std::string> texts;
  for (const std::string& field : data.titleBlockFields) {
    // `page` counts from 0 here, while page names and the numbers shown in the fields count from
    // 1.
    texts.push_back(ExpandTitleField(field, PrintedCircuitName(view.GetFrameTitle()), view.GetPageName(page + 1), page + 1, view.PageCount(),
                                     sheet, sheet_count, one_title));
  }
  return texts;
}

// The title block in the bottom-right corner of `sheet_rect`: field 1 in the title font, fields
// 2 to 5 at half its height, each on its own line, in a black frame. `to_printer` is the
// painter's units per screen pixel (printer pixels on paper, eighths on screen); a printed
// sheet's block is drawn whole, a pane's within the pane's clip.
void DrawTitleBlock(CCirDraw& view, QPainter& painter, const QRect& sheet_rect, double to_printer, int page,
                    int sheet, int sheet_count, bool unclipped = true) {
  const CircuitWindowData& data = view.Document().windowData;
  const std::vector<std::string> texts = BuildTitleBlockTexts(view, page, sheet, sheet_count);
  // A block without any text is not drawn, frame included. The test also holds for an empty list,
  // so texts[0] exists below.
  if (std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return t.empty(); })) return;
  QFont title_font = FontOfSpec(data.titleBlockFont);
  // QFontInfo gives the pixel size in use even when the font is specified in points. Going from 96
  // to 600 dots per inch, 16 pixels become 100 and the small font 50.
  const int screen_pixels = std::max(1, QFontInfo(title_font).pixelSize());
  title_font.setPixelSize(std::max(1, static_cast<int>(screen_pixels * to_printer)));
  QFont small_font = title_font;
  small_font.setPixelSize(std::max(1, title_font.pixelSize() / 2));
  // Measured for the device that is drawn on, so that the widths fit the text as it comes out
  // there.
  const QFontMetrics title_metrics(title_font, painter.device());
  const QFontMetrics small_metrics(small_font, painter.device());
  int width = title_metrics.horizontalAdvance(QString::fromStdString(texts[0]));
  int height = title_metrics.lineSpacing();
  for (size_t i = 1; i < texts.size(); ++i) {
    width = std::max(width, small_metrics.horizontalAdvance(QString::fromStdString(texts[i])));
    height += small_metrics.lineSpacing();
  }
  // In the painter's units: at 600 dots per inch this is 24 printer pixels. The limit of 1 keeps a
  // border at small scales.
  const int padding = std::max(1, static_cast<int>(kTitleBlockPaddingInches * to_printer * ScreenPixelsPerInch()));
  // The position is taken from the sheet's far corner, so longer texts extend the block to the
  // left and more lines extend it upward.
  const QRect block(sheet_rect.right() - width - 2 * padding, sheet_rect.bottom() - height - 2 * padding,
                    width + 2 * padding, height + 2 * padding);
  painter.save();
  // Lifted only between save and restore; the caller's clip returns with the restore.
  if (unclipped) painter.setClipping(false);
  painter.setPen(QPen(Qt::black, std::max(1, padding / 2)));
  painter.setBrush(Qt::white);
  painter.drawRect(block);
  int y = block.top() + padding;
  for (size_t i = 0; i < texts.size(); ++i) {
    painter.setFont(i == 0 ? title_font : small_font);
    const QFontMetrics metrics = painter.fontMetrics();
    // drawText takes the baseline, so the ascent is added to the top of the line. The steps in `y`
    // are the same line spacings that were summed for the block's height.
    painter.drawText(block.left() + padding, y + metrics.ascent(), QString::fromStdString(texts[i]));
    y += i == 0 ? title_metrics.lineSpacing() : small_metrics.lineSpacing();
  }
  painter.restore();
}

}  // namespace

double GetPrintScale(CCirDraw& view, const QPrinter& printer) {
  const double stored = view.Document().windowData.printScale;
  // A User scale is used as stored, with 1.0 in place of zero. Only a set sign bit goes on to the
  // fitting below, where the stored magnitude plays no part.
  if (!std::signbit(stored)) return stored > 0.0 ? stored : 1.0;
  if (view.PageCount() == 0) return 0.0;
  const QSize page = PrintablePageSize(printer);
  const double printer_dpi = PrinterDotsPerInch(printer);
  const double screen_dpi = ScreenPixelsPerInch();
  double scale = 0.0;
  for (int p = 0; p < view.PageCount(); ++p) {
    const QSize contents = PageContentsEighths(view, p);
    if (contents.isEmpty()) continue;
    // The largest need over both directions and all pages wins, so one scale serves the whole
    // circuit. Contents 1536 wide on a page of 4800 pixels at 600 dots per inch, with a screen of
    // 96, need 1536 * 600 / (96 * 4800) = 2.0, which is half size. Small drawings can come out
    // below 1 and are enlarged.
    scale = std::max({scale, contents.width() * printer_dpi / (screen_dpi * std::max(1, page.width())),
                      contents.height() * printer_dpi / (screen_dpi * std::max(1, page.height()))});
  }
  // Still 0 when no page has contents; callers have to allow for that before dividing.
  return scale;
}

void GetPrintPageExtent(CCirDraw& view, const QPrinter& printer, int& width, int& height) {
  double scale = GetPrintScale(view, printer);
  // Without contents any scale prints the same empty sheet.
  if (scale <= 0.0) scale = 1.0;
  const QSize page = PrintablePageSize(printer);
  // Eighths covered by one printer pixel. With scale 2.0, 96 and 600 it is 0.32, so 4800 pixels
  // hold 1536 eighths, just the width that was fitted.
  const double per_printer_pixel = ScreenPixelsPerInch() * scale / PrinterDotsPerInch(printer);
  width = std::max(1, static_cast<int>(page.width() * per_printer_pixel));
  height = std::max(1, static_cast<int>(page.height() * per_printer_pixel));
}

void PrintSheetCount(CCirDraw& view, const QPrinter& printer, int page, int& across, int& down) {
  int width = 0;
  int height = 0;
  GetPrintPageExtent(view, printer, width, height);
  const QSize contents = PageContentsEighths(view, page);
  // Rounded up: 2000 eighths on sheets of 1536 take 2. An empty page still takes one sheet. The
  // divisors are at least 1 because GetPrintPageExtent limits them.
  across = std::max(1, (contents.width() + width - 1) / width);
  down = std::max(1, (contents.height() + height - 1) / height);
}

QSize PrintedPageContents(CCirDraw& view, int page) { return PageContentsEighths(view, page); }

void PaintSchematicSheet(CCirDraw& view, const QPrinter& printer, QPainter& painter, int page, int row, int column) {
  int sheet_width = 0;
  int sheet_height = 0;
  GetPrintPageExtent(view, printer, sheet_width, sheet_height);
  int across = 1;
  int down = 1;
  PrintSheetCount(view, printer, page, across, down);
  const QSize printable = PrintablePageSize(printer);
  const double to_printer = static_cast<double>(PrinterDotsPerInch(printer)) / ScreenPixelsPerInch();
  // Eighths per printer pixel, on the axis where a sheet holds more of them.
  const double scale = static_cast<double>(sheet_width) / printable.width() >=
                               static_cast<double>(sheet_height) / printable.height()
                           ? static_cast<double>(sheet_width) / printable.width()
                           : static_cast<double>(sheet_height) / printable.height();
  // The painter works from a pane's state, so the main pane, or pane 0 without one, is borrowed.
  // Its page and marks are saved first and restored at the end; an exit in between would leave the
  // window on the printed page.
  const int pane = view.GetMainPane() >= 0 ? view.GetMainPane() : 0;
  const int kept_page = view.paneCurrentPage[static_cast<size_t>(pane)];
  const std::vector<QRect> kept_marks = view.paneMarks[static_cast<size_t>(pane)];
  view.paneCurrentPage[static_cast<size_t>(pane)] = page;
  const QRect sheet_rect(QPoint(0, 0), printable);
  painter.fillRect(sheet_rect, ColorSlotColor(view.backgroundSlot));
  QPicture picture;
  {
    DrawContext context(picture);
    context.SetPrinter(false);
    PanePaintParams params;
    InitPanePaint(view, context, params, pane);
    params.page = page;
    params.pageCount = view.PageCount();
    // Each sheet begins where its neighbor ends: with sheets 1536 eighths wide, column 1 starts at
    // 1536.
    params.origin = QPoint(column * sheet_width, row * sheet_height);
    params.paneRect = sheet_rect;
    params.scale = scale;
    params.update = sheet_rect;
    // The grid, border and title flags are dropped for this pass; the title block is added
    // separately below.
    params.displayFlags = view.displayFlags & ~(kDisplayGrid | kDisplayBorder | kDisplayTitle);
    PaintSchematicPane(view, params);
  }
  // A picture plays back scaled from its own resolution to the device's: the sheet was drawn in
  // the printer's pixels already, so that scaling is taken back.
  painter.save();
  // For a picture recorded at 96 and a device at 600 the factor is 0.16, which cancels the
  // playback's enlargement of 6.25.
  painter.scale(static_cast<double>(picture.logicalDpiX()) / std::max(1, painter.device()->logicalDpiX()),
                static_cast<double>(picture.logicalDpiY()) / std::max(1, painter.device()->logicalDpiY()));
  painter.drawPicture(0, 0, picture);
  painter.restore();
  // Sheets are numbered from 1 along each row: with 3 across, row 1 and column 0 is sheet 4. With
  // one title per page only the last sheet, across * down, gets the block.
  const int sheet = row * across + column + 1;
  if (view.Document().windowData.titleBlockOneTitle == 0 || sheet == across * down) {
    // Drawn after the objects, so its white box covers whatever lies in that corner.
    DrawTitleBlock(view, painter, sheet_rect, to_printer, page, sheet, across * down);
  }
  view.paneCurrentPage[static_cast<size_t>(pane)] = kept_page;
  view.paneMarks[static_cast<size_t>(pane)] = kept_marks;
}

QPrinter* CCirDraw::SheetPrinter() {
  constexpr qint64 kSheetPrinterMilliseconds = 2000;
  // Setting up a printer is reused for two seconds. A failed setup leaves a null pointer, which
  // does not count as a kept result, so the next call tries again.
  if (sheetPrinter_ != nullptr && sheetPrinterAge_ != nullptr && !sheetPrinterAge_->hasExpired(kSheetPrinterMilliseconds)) {
    return sheetPrinter_.get();
  }
  sheetPrinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!PrinterSetup(*sheetPrinter_, PrinterUse::kMeasure, this)) sheetPrinter_.reset();
  if (sheetPrinterAge_ == nullptr) sheetPrinterAge_ = std::make_unique<QElapsedTimer>();
  sheetPrinterAge_->start();
  // The view keeps ownership, and a later call may replace the printer, so callers should use the
  // pointer at once and not store it.
  return sheetPrinter_.get();
}

void DrawPageSheets(CCirDraw& view, QPainter& painter, int page, const QRect& paint_rect, double scale, bool title) {
  QPrinter* sheet_printer = view.SheetPrinter();
  // Without a usable printer there is no sheet size, and no outlines are drawn.
  if (sheet_printer == nullptr) return;
  const QPrinter& printer = *sheet_printer;
  int sheet_width = 0;
  int sheet_height = 0;
  GetPrintPageExtent(view, printer, sheet_width, sheet_height);
  int across = 1;
  int down = 1;
  PrintSheetCount(view, printer, page, across, down);
  if (sheet_width <= 0 || sheet_height <= 0) return;
  const CircuitWindowData& data = view.Document().windowData;
  const int frame_slot = SwapIfBackgroundColor(view.backgroundSlot, data.selectBoxColor);
  for (int row = 0; row < down; ++row) {
    for (int column = 0; column < across; ++column) {
      // Here the rectangles are in eighths on the page, not in printer pixels, which is why the
      // pane's `scale` goes to the title block as its units per screen pixel.
      const QRect sheet_rect(column * sheet_width, row * sheet_height, sheet_width, sheet_height);
      // A sheet's frame and title block lie along its edges: only sheets the paint meets.
      if (!sheet_rect.adjusted(-2, -2, 2, 2).intersects(paint_rect)) continue;
      painter.setPen(CosmeticPen(frame_slot));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(sheet_rect.adjusted(0, 0, -1, -1));
      const int sheet = row * across + column + 1;
      if (title && (data.titleBlockOneTitle == 0 || sheet == across * down)) {
        DrawTitleBlock(view, painter, sheet_rect.adjusted(0, 0, -1, -1), scale, page, sheet, across * down, false);
      }
    }
  }
}

void PrintSchematicPages(CCirDraw& view) {
  QPrinter printer(QPrinter::HighResolution);
  if (!PrinterSetup(printer, PrinterUse::kMeasure, &view)) return;
  int first = 1;
  int last = view.PageCount();
  if (last == 0) return;
  // The range counts from 1 and includes both ends, while the loop below counts from 0: pages 2 to
  // 3 run p = 1 and 2.
  if (!RunPrintRangeDialog(first, last, view.PageCount(), &view)) {
    view.update();
    return;
  }
  QPainter painter;
  if (!BeginPrintJob(printer, painter, &view, view.frame)) return;
  bool first_sheet = true;
  for (int p = first - 1; p < last && PrintJob().jobActive && !PrintJob().cancelled; ++p) {
    int across = 1;
    int down = 1;
    PrintSheetCount(view, printer, p, across, down);
    for (int row = 0; row < down; ++row) {
      for (int column = 0; column < across; ++column) {
        // The painter's start already opened the first sheet, so a new one is asked for only
        // before the later ones. The flag lives outside the page loop, so each further page also
        // begins on a fresh sheet.
        if (!first_sheet && !NewPrintPage(printer)) break;
        first_sheet = false;
        if (!PrintAbortProc()) break;
        PaintSchematicSheet(view, printer, painter, p, row, column);
      }
      // The breaks above leave only the current row, so the job's state is checked again here and
      // in the page loop's condition. A cancelled job still reaches EndPrintJob.
      if (!PrintJob().jobActive || PrintJob().cancelled) break;
    }
  }
  EndPrintJob(printer, painter);
  view.update();
}

// Only the current circuit view offers its pages as tiles; another view reports none.
int CCirDraw::PrintTileCount() const { return CurrentCircuitView == this ? PageCount() : 0; }

PrintPreviewSetting* CCirDraw::PrintTileArrangement(int tile, int kind) {
  std::vector<PageWindowData>& pages = Document().windowData.pages;
  if (tile < 0 || kind < 0 || kind >= 3) return nullptr;
  // Settings are created on demand, one entry per page. Growing the vector can move its entries,
  // so a pointer returned earlier must not be kept across calls.
  if (pages.size() < static_cast<size_t>(PageCount())) pages.resize(static_cast<size_t>(PageCount()));
  if (static_cast<size_t>(tile) >= pages.size()) return nullptr;
  return &pages[static_cast<size_t>(tile)].printPreview[static_cast<size_t>(kind)];
}

std::string CCirDraw::PrintTileName(int tile) const { return GetFrameTitle() + ":" + GetPageName(tile + 1); }

void CCirDraw::PrintTile(QPainter& painter, const QRect& rect, double to_printer, int tile, bool monochrome) {
  // The page's objects fill the tile: the scale that fits both ways, from their top-left corner.
  QRect grid;
  // A page without objects leaves its tile untouched.
  if (!GetObjectsBounds(tile, false, grid)) return;
  const int pane = GetMainPane() >= 0 ? GetMainPane() : 0;
  const int kept_page = paneCurrentPage[static_cast<size_t>(pane)];
  const std::vector<QRect> kept_marks = paneMarks[static_cast<size_t>(pane)];
  paneCurrentPage[static_cast<size_t>(pane)] = tile;
  // The drawing has to finish inside this call: the callback refers to locals, and the pane shows
  // the tile's page only until the lines after it.
  DrawTileAsOnScreen(painter, rect, to_printer, monochrome, [&](DrawContext& context, const QRect& area) {
    PaintBackground(context, area);
    // Two grid steps are added to the span: 10 to 20 gives 12 steps, or 96 eighths.
    const double width = (grid.right() - grid.left() + 2) * 8.0;
    const double height = (grid.bottom() - grid.top() + 2) * 8.0;
    PanePaintParams params;
    InitPanePaint(*this, context, params, pane);
    params.page = tile;
    params.pageCount = PageCount();
    params.origin = QPoint(grid.left() * 8, grid.top() * 8);
    params.paneRect = area;
    // Eighths per pixel, so the larger quotient is the smaller picture: 96 eighths over 480 pixels
    // give 0.2, and the other direction can only raise it.
    params.scale = std::max(width / area.width(), height / area.height());
    params.update = area;
    params.displayFlags = displayFlags & ~(kDisplayGrid | kDisplayBorder | kDisplayTitle);
    PaintSchematicPane(*this, params);
  });
  paneCurrentPage[static_cast<size_t>(pane)] = kept_page;
  paneMarks[static_cast<size_t>(pane)] = kept_marks;
}

void MapSchematicPrintCommands(CCirDraw& view) {
  view.MapCommand(kCommandPrint, [&view](int) {
    const bool text_focus = view.textArea != nullptr && view.textArea->hasFocus();
    // A batch run prints both the schematic and the text, whatever has the focus; otherwise the
    // focus picks one of them.
    if (BatchRunActive()) {
      PrintSchematicPages(view);
      // A print into a named file keeps the pages: the text goes to a file of its own beside it.
      const std::string pages_file = PrintToFile();
      if (!pages_file.empty()) {
        std::filesystem::path text_file(pages_file);
        // The name gets "_text" before its extension, so "out.pdf" leads to "out_text.pdf" in the
        // same folder.
        text_file.replace_filename(text_file.stem().string() + "_text" + text_file.extension().string());
        SetPrintToFile(text_file.string());
      }
      PrintTextWindow(view);
      // Put back after the text, so the next print goes by the original setting again.
      SetPrintToFile(pages_file);
    } else if (text_focus) {
      PrintTextWindow(view);
    } else {
      PrintSchematicPages(view);
    }
  });
  view.MapUpdate(kCommandPrint, [](CommandState& state) { state.Enable(true); });
  view.MapCommand(kCommandPrintPreview, [&view](int) {
    const DocumentHost* host = CurrentDocumentHost();
    // A set-up analysis comes first, even when the text area has the focus; only without one does
    // the focus choose between the text and schematic previews.
    if (host != nullptr && host->AnalysisSetUp()) {
      ShowMultiPrintPreview(OpenAnalysisKind(), &view);
    } else if (view.textArea != nullptr && view.textArea->hasFocus()) {
      ShowTextPrintPreview(view);
    } else {
      ShowSchematicPrintPreview(view);
    }
  });
  view.MapUpdate(kCommandPrintPreview, [](CommandState& state) { state.Enable(true); });
}

/*
 * Prints an analysis plot window and connects its Print and Print Preview commands. In a batch run
 * the window is drawn through PrintTile as the single tile of its own printer job; otherwise the
 * tile list and page options for its analysis kind go to the tiled page printer. Both commands are
 * enabled only while PrintTileCount finds a circuit view and plot data.
 */
#include "plots/ui/plot_print.h"

#include <QPainter>
#include <QPrinter>

#include "circuitfiles/circuit_window_data.h"
#include "core/file_names.h"
#include "framework/ui/circuit_window.h"
#include "platform/ui/command_target.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/multi_preview_dialog.h"
#include "framework/ui/print_job.h"
#include "framework/ui/tiled_print.h"
#include "plots/ui/analysis_plot_window.h"

int CG2DDraw::PrintTileCount() const { return circuitView != nullptr && data != nullptr ? 1 : 0; }

PrintPreviewSetting* CG2DDraw::PrintTileArrangement(int /*tile*/, int kind) {
  // The kind is an index into the document's settings, so it is checked first; the pointer
  // returned points into the document.
  if (circuitView == nullptr || kind < 0 || kind >= kAnalysisKindCount) return nullptr;
  return &circuitView->Document().analysisFile.window.printPreview[static_cast<size_t>(kind)];
}

void CG2DDraw::PrintTile(QPainter& painter, const QRect& rect, double to_printer, int /*tile*/, bool monochrome) {
  DrawTileAsOnScreen(painter, rect, to_printer, monochrome, [this](DrawContext& context, const QRect& area) {
    PaintBackground(context, area);
    // Cleared again after OnDraw, so that later drawing does not keep the printer's area.
    drawRectOverride = area;
    OnDraw(context);
    drawRectOverride = QRect();
  });
}

void PrintAnalysisWindow(CG2DDraw& view) {
  if (BatchRunActive()) {
    QPrinter printer(QPrinter::HighResolution);
    QPainter painter;
    if (!BeginPrintJob(printer, painter, &view, view.frame)) return;
    // For example, 1200 printer dots over 96 screen pixels give 12.5.
    const double to_printer = static_cast<double>(PrinterDotsPerInch(printer)) / ScreenPixelsPerInch();
    view.PrintTile(painter, QRect(QPoint(0, 0), PrintablePageSize(printer)), to_printer, 0,
                   printer.colorMode() == QPrinter::GrayScale);
    EndPrintJob(printer, painter);
    view.InvalidateAll();
    return;
  }
  PrintTiledPage(BuildTileList(view.analysisKind), CurrentTiledPageOptions(view.analysisKind), &view);
}

void MapPlotPrintCommands(CG2DDraw& view) {
  view.MapCommand(kCommandPrint, [&view](int) { PrintAnalysisWindow(view); });
  view.MapUpdate(kCommandPrint, [&view](CommandState& state) { state.Enable(view.PrintTileCount() > 0); });
  view.MapCommand(kCommandPrintPreview, [&view](int) { ShowMultiPrintPreview(view.analysisKind, &view); });
  view.MapUpdate(kCommandPrintPreview, [&view](CommandState& state) { state.Enable(view.PrintTileCount() > 0); });
}

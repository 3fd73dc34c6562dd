#include "specialplots/ui/special_plot_print.h"

#include <algorithm>

#include <QImage>
#include <QPainter>

#include "framework/ui/draw_context.h"
#include "framework/ui/multi_preview_dialog.h"
#include "framework/ui/print_job.h"
#include "framework/ui/tiled_print.h"
#include "platform/ui/command_state.h"
#include "specialplots/ui/monte_carlo_window.h"
#include "specialplots/ui/performance_window.h"

void CPMDraw::PrintTile(QPainter& painter, const QRect& rect, double to_printer, int /*tile*/, bool monochrome) {
  DrawTileAsOnScreen(painter, rect, to_printer, monochrome, [this](DrawContext& context, const QRect& area) {
    PaintBackground(context, area);
    drawRectOverride = area;
    OnDraw(context);
    drawRectOverride = QRect();
  });
}

void CMCDraw::PrintTile(QPainter& painter, const QRect& rect, double /*to_printer*/, int /*tile*/, bool monochrome) {
  // The histogram, its statistics and its value list are laid out for the window's size: the
  // window is drawn as it shows, at three device pixels per screen pixel, and fitted into the
  // tile with its proportions kept.
  constexpr qreal kPixelRatio = 3.0;
  QImage image(size() * kPixelRatio, QImage::Format_RGB32);
  image.setDevicePixelRatio(kPixelRatio);
  image.fill(Qt::white);
  render(&image);
  if (monochrome) image = image.convertToFormat(QImage::Format_Grayscale8);
  if (image.isNull() || rect.isEmpty()) return;
  const QSize fitted = QSize(width(), height()).scaled(rect.size(), Qt::KeepAspectRatio);
  const QRect target(rect.left() + (rect.width() - fitted.width()) / 2, rect.top() + (rect.height() - fitted.height()) / 2,
                     fitted.width(), fitted.height());
  painter.drawImage(target, image);
}

void MapSpecialPlotPrintCommands(CANDraw& view) {
  view.MapCommand(kCommandPrint, [&view](int) {
    PrintTiledPage(BuildTileList(view.analysisKind), CurrentTiledPageOptions(view.analysisKind), &view);
  });
  view.MapUpdate(kCommandPrint, [&view](CommandState& state) { state.Enable(view.PrintTileCount() > 0); });
  view.MapCommand(kCommandPrintPreview, [&view](int) { ShowMultiPrintPreview(view.analysisKind, &view); });
  view.MapUpdate(kCommandPrintPreview, [&view](CommandState& state) { state.Enable(view.PrintTileCount() > 0); });
}

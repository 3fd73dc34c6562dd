/*
 * Turns windows into images and sends them to the clipboard, a PNG file or a printer.
 * CaptureViewBitmap grabs what a view shows, and CopyWindowToClipboard passes that on.
 * PrintWindowImage takes the active top-level window instead and scales its image to the page.
 * MapWindowPictureCommands leaves the drawing to a callback and ties it to the command ids.
 */
#include "framework/ui/window_pictures.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QWidget>

#include "core/show_message.h"
#include "framework/ui/document_window.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/print_job.h"
#include "platform/ui/command_state.h"
#include "platform/ui/system_clipboard.h"

namespace {

constexpr int kPictureFileFilter = 13574;
constexpr int kCannotWritePicture = 13573;

// A view that keeps its scroll bars inside itself (a text window's editor) shows its contents
// in the scroll area's viewport: the picture leaves the bars out.
QRect ShownArea(CDraw& view) {
  QRect area = view.rect();
  for (QAbstractScrollArea* scroller : view.findChildren<QAbstractScrollArea*>(Qt::FindDirectChildrenOnly)) {
    // A scroll area counts as the view's content only if it fills the view exactly; a smaller one
    // is just one part of the window and must not narrow the picture.
    if (!scroller->isVisible() || scroller->geometry().size() != view.size()) continue;
    const QWidget* port = scroller->viewport();
    area = area.intersected(QRect(port->mapTo(&view, QPoint(0, 0)), port->size()));
  }
  return area;
}

}  // namespace

QImage CaptureViewBitmap(CDraw& view, bool box_only) {
  QRect rect = ShownArea(view);
  if (box_only) {
    if (view.BoxIsUnset()) return {};
    // The far corner's own pixel belongs to the picture.
    rect = rect.intersected(view.box.normalized());
  }
  // Also reached when the box lies wholly outside the shown area and the intersection is empty.
  if (rect.width() <= 0 || rect.height() <= 0) return {};
  return view.grab(rect).toImage();
}

void CopyWindowToClipboard(CDraw& view, bool box_only) {
  const QImage picture = CaptureViewBitmap(view, box_only);
  if (!picture.isNull()) PutClipboardImage(picture);
}

void PrintWindowImage() {
  QWidget* window = QApplication::activeWindow();
  if (window == nullptr || window->rect().isEmpty()) return;
  QImage image = window->grab().toImage();
  // Cut to the screen.
  if (const QScreen* screen = window->screen()) {
    // The overlap is found in global coordinates and then moved back to the window's own.
    const QRect on_screen = QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).intersected(screen->geometry());
    if (on_screen.isEmpty()) return;
    const QPoint offset = on_screen.topLeft() - window->mapToGlobal(QPoint(0, 0));
    // The grabbed image is in device pixels but the rectangle in logical units: at a ratio of 2,
    // an offset of 10 starts at pixel 20.
    image = image.copy(QRect(offset * image.devicePixelRatio(), on_screen.size() * image.devicePixelRatio()));
  }
  image.setDevicePixelRatio(1.0);
  if (image.isNull()) return;
  // The floor of 1 keeps the divisions below from dividing by zero.
  const double screen_x = std::max(1, window->logicalDpiX());
  const double screen_y = std::max(1, window->logicalDpiY());
  QPrinter printer(QPrinter::HighResolution);
  QPainter painter;
  if (!BeginPrintJob(printer, painter, window, window)) return;
  const double printer_x = std::max(1, PrinterDotsPerInch(printer));
  const double printer_y = printer_x;
  // Never smaller than the screen's physical size, unless the page cannot hold that.
  double scale_x = std::max(screen_x, printer_x) / std::min(screen_x, printer_x);
  // The larger resolution over the smaller is at least 1. A 96 dpi screen and a 600 dpi printer
  // give 6.25, so 960 pixels become 6000 dots, 10 inches on both.
  double scale_y = std::max(screen_y, printer_y) / std::min(screen_y, printer_y);
  const QSize page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
  const int page_width = page.width();
  const int page_height = page.height();
  // Both scales shrink by the same ratio to keep the aspect: 1600 pixels at 6.25 overflow a
  // 4800-dot page, so both go down to 3.
  if (image.width() * scale_x > page_width) {
    const double fitted = static_cast<double>(page_width) / image.width();
    scale_y *= fitted / scale_x;
    scale_x = fitted;
  }
  // Works on the scales the width step left and can only reduce them, so the width still fits
  // afterwards.
  if (image.height() * scale_y > page_height) {
    const double fitted = static_cast<double>(page_height) / image.height();
    scale_x *= fitted / scale_y;
    scale_y = fitted;
  }
  const int width = static_cast<int>(image.width() * scale_x);
  const int height = static_cast<int>(image.height() * scale_y);
  if (PrintAbortProc()) painter.drawImage(QRect(page_width / 2 - width / 2, page_height / 2 - height / 2, width, height), image);
  EndPrintJob(printer, painter);
}

// The callbacks are captured by value because the handlers run after this call has returned.
void MapWindowPictureCommands(CDraw& view, std::function<QImage()> picture, std::function<bool()> enabled) {
  for (const int id : {kCommandCopyWindowPicture, kCommandCopyWindowPictureEnhanced}) {
    view.MapCommand(id, [picture](int) { PutClipboardImage(picture()); });
  }
  view.MapCommand(kCommandSaveWindowPicture, [&view, picture](int) {
    // Drawn before the dialog opens, so no name is asked for when there is nothing to save.
    const QImage image = picture();
    if (image.isNull()) return;
    std::string directory;
    std::string name;
    ShowSaveFileDialog(&view, directory, name, kPictureFileFilter, "Save Picture", false);
    if (name.empty()) return;
    // The format is PNG whatever extension the name has.
    if (!image.save(QString::fromStdString(name), "PNG")) ShowMessage("E", kCannotWritePicture, name);
  });
  for (const int id : {kCommandCopyWindowPicture, kCommandSaveWindowPicture, kCommandCopyWindowPictureEnhanced}) {
    view.MapUpdate(id, [enabled](CommandState& state) { state.Enable(enabled()); });
  }
}

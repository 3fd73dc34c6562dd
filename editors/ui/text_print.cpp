/*
 * Lays the text of a window out as printer pages and draws them, either one page scaled onto a
 * screen painter or a range of pages into a print job. RenderTextPages splits the text into lines,
 * measures a layout against the printer, then picks a painter, a text rectangle and a line height
 * for the mode. The drawing loop after that is shared, so whatever differs between the modes has
 * to be settled before it starts. Page breaks come from the printer's metrics in both modes.
 */
#include "editors/ui/text_print.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include "editors/ui/txt_edit.h"
#include "framework/print_page_text.h"
#include "framework/print_settings.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/print_job.h"

namespace {


// Splits at '\n' and drops one '\r' before it, so "a\r\nb\r\n" gives "a", "b" and an empty piece
// that is then removed. Empty text, or a view without a text area, still gives one empty line.
std::vector<std::string> TextLines(const CCTDraw& view) {
  std::vector<std::string> lines;
  const std::string text = view.textArea != nullptr ? view.textArea->GetText() : std::string();
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The editor always has a line; a final line break starts an empty last line, which adds no
  // page of its own.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

// The name "$name" stands for: the file's name without its folder.
// The window's font at `scale` times its screen pixel size (at least one pixel).
QFont ScaledFont(const CCTDraw& view, double scale) {
  QFont font = view.textFont.IsCreated() ? view.textFont.Font() : QFont();
  // QFontInfo reports the size really in use, while QFont::pixelSize() is -1 for a font set in
  // points. 13 pixels at a scale of 6.25 become 81.
  const int screen_pixels = QFontInfo(font).pixelSize();
  font.setPixelSize(std::max(1, static_cast<int>(screen_pixels * scale)));
  return font;
}

// Puts the three parts of a line at the left, in the centre and flush right on one baseline.
// drawText takes the baseline as y, hence the ascent added to the line's top. The painter must
// already have its font, since the widths are measured with it.
void DrawHeaderFooter(QPainter& painter, const std::string& text, int left, double top, int right,
                           double line_height) {
  const QFontMetrics metrics = painter.fontMetrics();
  int index = 0;
  for (const HeaderFooterLine& line : SplitHeaderFooter(text)) {
    const int y = static_cast<int>(top + index * line_height) + metrics.ascent();
    painter.drawText(left, y, QString::fromStdString(line.left));
    const QString centre = QString::fromStdString(line.centre);
    painter.drawText((left + right - metrics.horizontalAdvance(centre)) / 2, y, centre);
    const QString right_part = QString::fromStdString(line.right);
    painter.drawText(right - metrics.horizontalAdvance(right_part), y, right_part);
    ++index;
  }
}

}  // namespace

int RenderTextPages(CCTDraw& view, QPainter* screen, const QRect* preview_area, int page_index, bool print) {
  const std::vector<std::string> lines = TextLines(view);
  QPrinter printer(QPrinter::HighResolution);
  if (!PrinterSetup(printer, PrinterUse::kMeasure, &view)) return 0;
  const PrintSettings& settings = ProgramPrintSettings();
  const std::string name = PrintedCircuitName(view.GetFrameTitle());
  // Measured with a provisional page count, as the real one is not known yet.
  const int header_lines = CountEscapedLines(ExpandPageVariables(settings.header, name, 1, 10));
  const int footer_lines = CountEscapedLines(ExpandPageVariables(settings.footer, name, 1, 10));
  const int printer_dpi = PrinterDotsPerInch(printer);
  // Screen pixels to printer dots: 600 dpi against a 96 dpi screen gives 6.25.
  const double to_printer = static_cast<double>(printer_dpi) / ScreenPixelsPerInch();
  const QFont print_font = ScaledFont(view, to_printer);
  const QSize page = PrintablePageSize(printer);
  const TextPageLayout layout =
      LayOutTextPages(static_cast<int>(lines.size()), page.height(), QFontMetrics(print_font, &printer).lineSpacing(),
                      header_lines, footer_lines);

  QPainter job_painter;
  QPainter* painter = screen;
  QRect text_rect;
  double line_height = 0.0;
  int from = page_index;
  int to = page_index;
  if (print) {
    int first = 1;
    int last = layout.pageCount;
    if (!RunPrintRangeDialog(first, last, layout.pageCount, &view)) return 1;
    if (!BeginPrintJob(printer, job_painter, &view, view.frame)) return 1;
    painter = &job_painter;
    painter->setFont(ScaledFont(view, to_printer));
    const QSize printable = PrintablePageSize(printer);
    text_rect = QRect(static_cast<int>(printer_dpi * kPrintedTextMarginInches), 0,
                      printable.width() - static_cast<int>(printer_dpi * kPrintedTextMarginInches), printable.height());
    line_height = (printable.height() + 1 - 2.0 * GetPrintableOffset(printer).height()) /
                  (header_lines + layout.linesPerPage + footer_lines);
    // The dialog counts pages from 1 and the loop from 0: pages 2 to 3 become 1 to 2.
    from = first - 1;
    to = last - 1;
  } else {
    // Without a painter or an area, preview mode just reports the page count.
    if (screen == nullptr || preview_area == nullptr) return layout.pageCount;
    const QSize physical = GetPhysicalPageSize(printer);
    // Shrinks the printer scale by preview height over physical page height: at 6.25, a preview
    // 659 pixels high of a 6600 dot page gives 6.25 * 660 / 6600 = 0.625.
    const double to_preview = to_printer * (preview_area->height() + 1) / std::max(1, physical.height());
    painter->setFont(ScaledFont(view, to_preview));
    text_rect = preview_area->adjusted(1, 1, -1, -1);
    line_height = (text_rect.height() + 1.0) / (header_lines + layout.linesPerPage + footer_lines);
    if (page_index >= layout.pageCount) return layout.pageCount;
  }

  // The cast relies on the view's text area being a CTxtEdit; 12 is also that class's default
  // comment slot.
  const int comment_slot = view.textArea != nullptr ? static_cast<CTxtEdit*>(view.textArea)->commentColorSlot : 12;
  const QColor text_color = ColorSlotColor(view.textFontSpec.colorSlot);
  const QColor comment_color = ColorSlotColor(comment_slot);
  painter->save();
  painter->setClipRect(text_rect);
  painter->fillRect(text_rect, ColorSlotColor(view.backgroundSlot));
  const int ascent = painter->fontMetrics().ascent();
  for (int p = from; p <= to; ++p) {
    if (print && p > from && !NewPrintPage(printer)) break;
    painter->setPen(text_color);
    DrawHeaderFooter(*painter, ExpandPageVariables(settings.header, name, p + 1, layout.pageCount), text_rect.left(),
                          text_rect.top(), text_rect.right(), line_height);
    for (int slot = header_lines; slot < header_lines + layout.linesPerPage; ++slot) {
      const size_t n = static_cast<size_t>(p) * static_cast<size_t>(layout.linesPerPage) + static_cast<size_t>(slot - header_lines);
      if (n >= lines.size()) break;
      const PrintTextLine line = GetPrintTextLine(lines[n]);
      const int y = text_rect.top() + static_cast<int>(slot * line_height) + ascent;
      const QString code = QString::fromStdString(line.code);
      painter->setPen(text_color);
      painter->drawText(text_rect.left(), y, code);
      if (!line.comment.empty()) {
        painter->setPen(comment_color);
        // The comment starts where the measured code ends, so both parts read as one line.
        painter->drawText(text_rect.left() + painter->fontMetrics().horizontalAdvance(code), y,
                          QString::fromStdString(line.comment));
      }
    }
    painter->setPen(text_color);
    DrawHeaderFooter(*painter, ExpandPageVariables(settings.footer, name, p + 1, layout.pageCount), text_rect.left(),
                          text_rect.top() + static_cast<int>((header_lines + layout.linesPerPage) * line_height),
                          text_rect.right(), line_height);
    if (print && !PrintAbortProc()) break;
  }
  painter->restore();
  if (!print) return layout.pageCount;
  // Read before EndPrintJob, so that the result describes the job as the page loop left it.
  const bool normal = PrintJob().jobActive && !PrintJob().cancelled;
  EndPrintJob(printer, job_painter);
  return normal ? 1 : 0;
}

void PrintTextWindow(CCTDraw& view) { RenderTextPages(view, nullptr, nullptr, 0, true); }

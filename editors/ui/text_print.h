// Printing the text of a circuit window: pages of fixed lines in the window's own font, the
// program-wide header above and footer below the text on every page, comments in the editor's
// comment colour. One layout draws a page of the preview and prints a range of pages, so the
// page breaks are the same in both.
#pragma once

class CCTDraw;
class QPainter;
class QRect;

// The printed text starts this far right of the printable area's left edge, leaving room for
// binding.
constexpr double kPrintedTextMarginInches = 0.7;

// In preview mode (no print), draws page `page_index` into `preview_area` on the screen painter
// and returns the page count. In print mode, asks for the page range and prints it; returns
// whether the job ended normally. 0 without a printer to lay out for.
int RenderTextPages(CCTDraw& view, QPainter* screen, const QRect* preview_area, int page_index, bool print);

// File Print of a text circuit window: every page through the page range question.
void PrintTextWindow(CCTDraw& view);

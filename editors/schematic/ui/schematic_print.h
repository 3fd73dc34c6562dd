// Printing a schematic's pages: each page at the print scale (a user percentage, 100 % being the
// screen's physical size, or the automatic scale that fits the largest page on one sheet), over
// as many sheets as it needs, row by row, each sheet with the circuit's title block in its
// bottom-right corner (once per page, on the page's last sheet, with One Title).
#pragma once

#include <QRect>
#include <QSize>

class CCirDraw;
class QPainter;
class QPrinter;

// The print scale in eighths per screen pixel: the stored user scale, or for the automatic
// scale the one at which the largest page fits one printable sheet; 0 without pages.
double GetPrintScale(CCirDraw& view, const QPrinter& printer);

// One sheet's extent in eighths at the print scale.
void GetPrintPageExtent(CCirDraw& view, const QPrinter& printer, int& width, int& height);

// The sheets page `page` (from 0) prints on, across and down (at least one each).
void PrintSheetCount(CCirDraw& view, const QPrinter& printer, int page, int& across, int& down);

// The right and bottom edges of a page's contents in eighths (0 both ways for an empty page).
QSize PrintedPageContents(CCirDraw& view, int page);

// One printed sheet of page `page` (row and column of its sheets, from 0): the background, the
// page's objects from the sheet's origin and the title block, drawn in the printer's pixels of
// the printable area (a preview scales the painter down to its control).
void PaintSchematicSheet(CCirDraw& view, const QPrinter& printer, QPainter& painter, int page, int row, int column);

// The sheets of page `page` as the screen shows them (the painter maps eighths, at `scale`
// eighths per screen pixel): each sheet that meets `paint_rect` (eighths) framed in the Select
// Box Color, with the title block printing gives it when `title` is set; nothing when no printer
// can be measured.
void DrawPageSheets(CCirDraw& view, QPainter& painter, int page, const QRect& paint_rect, double scale, bool title);

// File Print of a schematic: the page range question, then the pages of the range.
void PrintSchematicPages(CCirDraw& view);

// File Print and Print Preview of a schematic window. File Print prints the text when the text
// area has the focus, else the pages; in a batch run it prints the pages and then the text.
void MapSchematicPrintCommands(CCirDraw& view);

/*
 * Draws the tool-bar button pictures at run time instead of loading them from bitmaps. ButtonIcon
 * splits the commands: a component button's picture comes from its stored bit rows, another
 * command's from its table row, whose strip and image numbers select a drawing script that
 * RunScript interprets. Both ways paint into a transparent image from BlankGlyph, so the ink is
 * the only colour in it. MakeButtonBitmap puts a finished glyph on a raised face drawn by
 * DrawButtonFace in the application palette's colours.
 */
#include "framework/ui/button_glyphs.h"

#include <sstream>
#include <string>
#include <vector>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPainterPath>
#include <QPolygon>

namespace {

// Drawing scripts, one per glyph of a strip. Commands, separated by ";", on a 16 x 15 grid:
// L x1 y1 x2 y2 (line), R x y w h (outline), F x y w h (filled box), E x y w h (ellipse),
// A x y w h start span (arc, degrees), P x1 y1 x2 y2 ... (filled polygon), T text (letters).
struct GlyphScript {
  // Together with image this is the lookup key, compared with the same two fields of a
  // ToolButtonRow.
  int bitmap;
  int image;
  const char* script;
};

// The order of the entries matters only if two share the same pair of numbers: the lookup runs to
// the end of the table, so the later entry would win.
constexpr GlyphScript kGlyphScripts[] = {
    // Modes.
    {1004, 0, "P 3 1 3 13 6 10 9 14 11 13 8 9 12 9"},
    {1004, 1, "L 1 7 4 7; L 4 7 5 4; L 5 4 7 10; L 7 10 9 4; L 9 4 11 10; L 11 10 12 7; L 12 7 15 7"},
    {1004, 2, "T A"},
    {1004, 3, "L 1 3 9 3; L 9 3 9 12; L 9 12 15 12; F 0 2 3 3; F 8 11 3 3"},
    {1004, 4, "L 2 13 13 2; F 1 12 3 3; F 12 1 3 3"},
    {1004, 6, "R 1 1 8 6; E 6 6 8 8"},
    {1004, 7, "L 2 13 14 2"},
    {1004, 8, "E 1 3 14 9"},
    {1004, 9, "R 2 3 12 9"},
    {1004, 10, "P 8 1 14 7 8 13 2 7"},
    {1004, 11, "A 1 2 14 14 0 180"},
    {1004, 12, "P 8 7 14 7 13 3 8 1; E 2 1 12 12"},
    {1004, 13, "L 3 1 3 14; P 4 1 13 4 4 7"},
    {1004, 14, "L 1 13 14 13; L 2 14 2 1; L 1 2 2 1; L 2 1 3 2; L 5 11 8 6; L 8 6 10 9; L 10 9 14 3"},
    {1004, 15, "L 8 1 8 14; L 1 7 15 7; R 6 5 5 5"},
    {1004, 16, "L 1 7 14 7; L 1 4 1 10; L 14 4 14 10"},
    {1004, 17, "L 7 1 7 13; L 4 1 10 1; L 4 13 10 13"},
    {1004, 18, "P 2 2 9 2 14 7 9 12 2 12"},
    {1004, 20, "E 1 1 13 13; F 7 6 2 5; F 7 3 2 2"},
    {1004, 21, "T ?"},
    {1004, 22, "L 1 7 10 7; P 10 4 14 7 10 10"},
    {1004, 23, "F 1 6 3 3; L 4 7 11 7; F 11 6 3 3"},
    {1009, 0, "P 2 12 4 2 13 5 11 13"},
    {1009, 1, "L 2 12 4 2; L 4 2 13 5; L 13 5 11 13"},
    // Edit.
    {1000, 0, "A 3 4 10 9 90 -270; P 1 2 6 2 3 6"},
    {1000, 1, "E 1 9 5 5; E 10 9 5 5; L 5 10 11 1; L 11 10 5 1"},
    {1000, 2, "R 1 1 8 10; R 6 4 8 10"},
    {1000, 3, "R 2 2 11 12; F 5 1 5 3"},
    {1000, 4, "L 3 3 12 12; L 12 3 3 12"},
    {1000, 5, "R 1 1 14 13; F 3 3 10 9"},
    {1000, 6, "E 1 1 9 9; L 9 9 14 14; L 5 3 5 7; L 3 5 7 5"},
    {1000, 7, "E 1 1 14 13; F 4 4 3 3; F 9 4 3 3"},
    {1000, 8, "T F"},
    {1000, 10, "R 1 1 8 8; F 6 6 9 8"},
    {1000, 11, "F 1 1 8 8; R 6 6 9 8"},
    {1000, 12, "R 2 1 11 13; L 7 4 7 10; L 4 7 10 7"},
    {1000, 13, "R 2 1 11 13; L 4 7 10 7"},
    {1000, 14, "E 1 1 9 9; L 9 9 14 14"},
    // Rotations.
    {1002, 0, "R 1 1 14 13; L 4 7 11 7"},
    {1002, 1, "L 8 1 8 14; P 1 3 6 7 1 11; P 15 3 10 7 15 11"},
    {1002, 2, "A 2 2 12 11 0 270; P 14 3 14 9 10 6"},
    {1002, 3, "L 1 7 15 7; P 3 1 8 5 13 1; P 3 13 8 9 13 13"},
    {1002, 4, "L 8 1 8 14; P 1 3 6 7 1 11; P 15 3 10 7 15 11"},
    // Files.
    {1010, 0, "P 1 4 5 4 6 5 13 5 13 13 1 13; L 3 8 15 8"},
    {1010, 1, "R 1 1 13 13; F 4 1 7 4; F 3 9 9 5"},
    {1010, 2, "A 2 2 12 11 90 300; P 1 1 6 1 1 6"},
    {1010, 3, "R 3 3 9 11; L 1 3 14 3; L 6 1 9 1"},
    {1010, 4, "P 2 1 9 1 13 5 13 14 2 14; L 9 1 9 5; L 9 5 13 5"},
    {1010, 5, "R 3 1 10 5; R 1 6 14 6; F 3 11 10 3"},
    {1010, 6, "R 1 1 10 13; E 6 6 7 7; L 12 12 15 14"},
    {1010, 7, "R 1 6 14 6; E 5 1 6 6"},
    // Options.
    {1001, 0, "R 1 1 14 13; L 3 4 12 4; L 3 7 12 7; L 3 10 9 10"},
    {1001, 1, "E 4 3 8 8; L 8 0 8 14; L 1 7 15 7"},
    {1001, 3, "R 1 1 14 13; L 1 4 15 4; L 4 7 12 7; L 4 10 12 10"},
    // Windows.
    {1006, 0, "R 1 1 14 6; R 1 8 14 6"},
    {1006, 1, "R 1 1 6 13; R 9 1 6 13"},
    {1006, 2, "R 1 1 9 7; R 4 4 9 7; R 7 7 8 7"},
    {1006, 3, "R 1 1 14 13; F 1 1 14 3"},
    {1006, 4, "R 2 1 12 13; F 4 3 8 3; F 4 8 2 2; F 7 8 2 2; F 10 8 2 2; F 4 11 2 2; F 7 11 2 2; F 10 11 2 2"},
    {1006, 6, "E 1 1 10 10; L 10 10 14 14; L 6 4 6 8; L 4 6 8 6"},
    {1006, 7, "E 1 1 10 10; L 10 10 14 14; L 4 6 8 6"},
    {1006, 8, "R 1 1 7 6; R 8 1 7 6; R 1 8 7 6; R 8 8 7 6"},
    // Analysis.
    {1015, 0, "L 1 13 15 13; L 1 1 1 13; A 2 3 6 12 0 180; A 8 3 6 12 180 180"},
    {1015, 1, "R 1 1 14 13; L 3 5 12 5; L 3 9 12 9"},
    {1015, 2, "T SV"},
    {1015, 3, "L 2 12 14 12; L 2 8 14 8; L 2 4 14 4"},
    {1015, 11, "T 1.2"},
    {1015, 12, "P 4 1 13 7 4 13"},
    {1015, 13, "F 3 3 10 9"},
    {1015, 14, "F 3 2 3 11; F 9 2 3 11"},
    {1015, 15, "E 1 1 13 13; P 6 4 11 7 6 10"},
    // Display.
    {1021, 6, "L 8 1 8 14; L 1 7 15 7"},
    {1021, 7, "F 2 2 1 1; F 6 2 1 1; F 10 2 1 1; F 14 2 1 1; F 2 7 1 1; F 6 7 1 1; F 10 7 1 1; F 14 7 1 1; F 2 12 1 1; F 6 12 1 1; F 10 12 1 1; F 14 12 1 1"},
    {1021, 8, "R 1 1 14 13"},
    {1021, 9, "R 1 1 14 13; L 8 9 15 9; L 8 9 8 14"},
    // Scope.
    {1003, 0, "F 2 10 2 2; F 6 6 2 2; F 10 8 2 2; F 13 3 2 2"},
    {1003, 3, "L 1 11 15 11; P 12 8 15 11 12 14"},
    {1003, 4, "L 4 1 4 15; P 1 4 4 1 7 4"},
    // Cursor moves.
    {1005, 0, "L 1 7 12 7; P 10 3 14 7 10 11"},
    {1005, 1, "L 1 13 8 2; L 8 2 15 13"},
    {1005, 2, "L 1 2 8 13; L 8 13 15 2"},
    {1005, 3, "L 1 3 15 3; L 1 13 6 5; L 6 5 11 9"},
    {1005, 4, "L 1 12 15 12; L 1 3 6 10; L 6 10 11 6"},
};

// Splits the script at the semicolons, reads one letter from each piece and then its numbers. An
// unknown letter or a wrong count of numbers draws nothing, so a mistyped command shows up only as
// a missing stroke. The caller sets the pen; the ink is passed as well because fills do not use
// the pen.
void RunScript(QPainter& painter, const char* script, const QColor& ink) {
  std::istringstream commands(script);
  std::string command;
  while (std::getline(commands, command, ';')) {
    std::istringstream words(command);
    char kind = 0;
    words >> kind;
    if (kind == 'T') {
      std::string text;
      // The text runs to the end of the command, inner blanks included, so a semicolon cannot be
      // part of it.
      std::getline(words >> std::ws, text);
      QFont font = painter.font();
      // A single letter gets 13 pixels of the 15-row grid; "SV" or "1.2" needs the smaller 9 to
      // fit the 16 columns.
      font.setPixelSize(text.size() > 1 ? 9 : 13);
      font.setBold(true);
      painter.setFont(font);
      painter.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, QString::fromStdString(text));
      continue;
    }
    std::vector<int> n;
    for (int value = 0; words >> value;) n.push_back(value);
    // A polygon leaves its brush set to the ink, so the brush is taken off before each shape;
    // otherwise an outline after a polygon would come out filled.
    painter.setBrush(Qt::NoBrush);
    if (kind == 'L' && n.size() == 4) {
      painter.drawLine(n[0], n[1], n[2], n[3]);
    } else if (kind == 'R' && n.size() == 4) {
      // Qt's one-pixel outline covers one pixel more than the width and height it is given, hence
      // the minus 1: "R 1 1 8 6" covers columns 1 to 8 and rows 1 to 6. The ellipse and the arc do
      // the same; fillRect takes the size as it stands.
      painter.drawRect(n[0], n[1], n[2] - 1, n[3] - 1);
    } else if (kind == 'F' && n.size() == 4) {
      painter.fillRect(n[0], n[1], n[2], n[3], ink);
    } else if (kind == 'E' && n.size() == 4) {
      painter.drawEllipse(n[0], n[1], n[2] - 1, n[3] - 1);
    } else if (kind == 'A' && n.size() == 6) {
      // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: start 90 and
      // span -270 become 1440 and -4320, a clockwise arc from the top.
      painter.drawArc(n[0], n[1], n[2] - 1, n[3] - 1, n[4] * 16, n[5] * 16);
    } else if (kind == 'P' && n.size() >= 6) {
      QPolygon polygon;
      // The numbers are taken in pairs, and an odd one left at the end is ignored. The test for
      // six numbers above ensures at least three corners.
      for (size_t i = 0; i + 1 < n.size(); i += 2) polygon << QPoint(n[i], n[i + 1]);
      painter.setBrush(ink);
      painter.drawPolygon(polygon);
    }
  }
}

QImage BlankGlyph(int scale) {
  // A new QImage holds undefined pixels, so it must be filled before anything is drawn on it.
  QImage image(16 * scale, 15 * scale, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Two letters of the button's name stand for a glyph that has no script.
std::string Initials(const ToolButtonRow& row) {
  std::string name = row.name;
  return name.substr(0, 2);
}

}  // namespace

// Scaling the painter, not the finished image, lets the script keep its 16 x 15 coordinates while
// lines and letters are drawn at the larger size. Antialiasing is off to keep the strokes in plain
// ink.
QImage ButtonGlyphImage(const ToolButtonRow& row, const QColor& ink, int scale) {
  QImage image = BlankGlyph(scale);
  QPainter painter(&image);
  painter.scale(scale, scale);
  painter.setPen(QPen(ink, 1));
  painter.setRenderHint(QPainter::Antialiasing, false);
  const char* script = nullptr;
  for (const GlyphScript& glyph : kGlyphScripts) {
    if (glyph.bitmap == row.bitmap && glyph.image == row.image) script = glyph.script;
  }
  // The string has to outlive the RunScript call, which gets a bare pointer into it; the "T "
  // prefix makes the initials a script of their own.
  const std::string letters = "T " + Initials(row);
  RunScript(painter, script != nullptr ? script : letters.c_str(), ink);
  return image;
}

QImage ComponentGlyphImage(const ButtonGlyph& glyph, const QColor& ink, int scale) {
  QImage image = BlankGlyph(scale);
  QPainter painter(&image);
  for (int r = 0; r < kGlyphRows; ++r) {
    for (int b = 0; b < kGlyphColumns; ++b) {
      // The lowest bit is the leftmost column: a row value of 5 (bits 0 and 2) paints columns 0
      // and 2, which at scale 2 are pixels 0-1 and 4-5.
      if ((glyph[static_cast<size_t>(r)] >> b) & 1) painter.fillRect(b * scale, r * scale, scale, scale, ink);
    }
  }
  return image;
}

void DrawButtonFace(QPainter& painter, const QRect& rect) {
  // The face, then a highlight on the outer top and left edges with a light line inside it, a
  // shadow line inside the bottom and right edges and a dark line on them: a raised button.
  const QPalette palette = QGuiApplication::palette();
  const int left = rect.left();
  const int top = rect.top();
  // QRect's right and bottom are the last column and row inside the rectangle (22 and 21 for a 23
  // x 22 picture at the origin), so the edge lines stay within it.
  const int right = rect.right();
  const int bottom = rect.bottom();
  painter.fillRect(rect.adjusted(1, 1, -1, -1), palette.color(QPalette::Button));
  painter.setPen(palette.color(QPalette::Light));
  painter.drawLine(left, top, right - 1, top);
  painter.drawLine(left, top, left, bottom - 1);
  painter.setPen(palette.color(QPalette::Midlight));
  painter.drawLine(left + 1, top + 1, right - 2, top + 1);
  painter.drawLine(left + 1, top + 1, left + 1, bottom - 2);
  painter.setPen(palette.color(QPalette::Mid));
  painter.drawLine(left + 1, bottom - 1, right - 1, bottom - 1);
  painter.drawLine(right - 1, top + 1, right - 1, bottom - 1);
  // The dark lines run the full length and come last, so they own the top right and bottom left
  // corners, where the highlight stops one pixel short.
  painter.setPen(palette.color(QPalette::Shadow));
  painter.drawLine(left, bottom, right, bottom);
  painter.drawLine(right, top, right, bottom);
}

QImage MakeButtonBitmap(const QImage& glyph) {
  QImage picture(kButtonPictureWidth, kButtonPictureHeight, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  DrawButtonFace(painter, picture.rect());
  // The glyph is copied without scaling, so it should be one made at scale 1: from offset 3 it
  // ends at column 18 and row 17, clear of the raised edges.
  painter.drawImage(QPoint(kGlyphOffsetInPicture, kGlyphOffsetInPicture), glyph);
  return picture;
}

QIcon ButtonIcon(int command, const QColor& ink) {
  // Component commands are tested first because their picture can change at run time: 14200 to
  // 14219 index glyphs 0 to 19. They get one size.
  if (command >= kFirstComponentButtonCommand && command < kFirstComponentButtonCommand + kComponentButtonCount) {
    const ButtonGlyph& glyph = ComponentButtonState().glyphs[static_cast<size_t>(command - kFirstComponentButtonCommand)];
    return QIcon(QPixmap::fromImage(ComponentGlyphImage(glyph, ink, 1)));
  }
  const int row = FindButtonRow(command);
  // A command without a row gives a null icon, which the caller can test with isNull.
  if (row == -1) return {};
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(ButtonGlyphImage(ToolButton(row), ink, 1)));
  // The second pixmap, 32 x 30, gives Qt a sharp picture to choose for larger icons or dense
  // screens.
  icon.addPixmap(QPixmap::fromImage(ButtonGlyphImage(ToolButton(row), ink, 2)));
  return icon;
}

// A plot text drawn through PlotTextLines must give the pixels QPainter::drawText gives it in the
// same rectangle with the same flags: texts that fit and texts clipped by a narrow rectangle,
// trailing and leading blanks, left, right and centred, over a patterned background (the
// glyphs' smoothed edges blend with it), drawn from a fresh layout and from a kept one, without
// a pen, and texts the cache hands to drawText itself.
#include "plots/ui/plot_text_lines.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <string>
#include <vector>

#include "tests/ui_support/test_application.h"

namespace {

constexpr int kTextImageWidth = 240;
constexpr int kTextImageHeight = 40;

QImage PatternedImage() {
  QImage image(kTextImageWidth, kTextImageHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(QColor(200, 220, 255));
  for (int x = 0; x < kTextImageWidth; x += 7) p.drawLine(x, 0, x, kTextImageHeight - 1);
  return image;
}

struct TextCase {
  const char* text;
  int flags;
  QRect rect;
};

using DrawText = void (*)(QPainter&, const QRect&, int, const QString&, PlotTextLines&);

QImage Drawn(const QFont& font, const QPen& pen, const TextCase& c, DrawText draw, PlotTextLines& lines) {
  QImage image = PatternedImage();
  QPainter p(&image);
  p.setFont(font);
  p.setPen(pen);
  draw(p, c.rect, c.flags, QString::fromUtf8(c.text), lines);
  // Something drawn after it: a clip the text set must not outlast it.
  p.fillRect(QRect(0, kTextImageHeight - 3, kTextImageWidth, 3), Qt::darkGreen);
  return image;
}

TEST(PlotTextLines, GiveThePixelsOfDrawTextInTheRectangle) {
  TestApplication();
  constexpr int kTopLeft = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
  constexpr int kTopRight = Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine;
  constexpr int kTopCentre = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
  const TextCase cases[] = {
      {"1.5m", kTopRight, QRect(10, 5, 60, 16)},
      {"100k ", kTopRight, QRect(10, 5, 60, 16)},  // an unscaled number's trailing blank
      {"-10 ", kTopLeft, QRect(13, 7, 60, 16)},
      {"  lead", kTopLeft, QRect(3, 2, 80, 18)},
      {"V(OUT) 1.234567", kTopRight, QRect(20, 4, 40, 16)},  // clipped at the left
      {"Time (s) 0.000123", kTopLeft, QRect(20, 4, 45, 16)},  // clipped at the right
      {"Tall text", kTopLeft, QRect(20, 4, 120, 6)},           // clipped at the bottom
      {"V(IN)-V(OUT)", kTopCentre, QRect(5, 3, 150, 16)},
      {"WWW", kTopCentre, QRect(5, 3, 11, 16)},
      {"Date 12/18/2026", kTopLeft | Qt::TextDontClip, QRect(30, 6, 20, 10)},
      {"x", kTopLeft, QRect(0, 0, 1, 1)},
      // Drawn by drawText itself: a tab, a line break, a vertical centre, Hebrew.
      {"a\tb", kTopLeft, QRect(5, 5, 150, 16)},
      {"two\nlines", kTopLeft, QRect(5, 5, 150, 30)},
      {"centred", Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, QRect(5, 5, 150, 30)},
      {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 12", kTopRight, QRect(5, 5, 150, 16)},
      {"", kTopLeft, QRect(5, 5, 150, 16)},
  };
  QFont plain("DejaVu Sans");
  plain.setPixelSize(12);
  QFont bold("DejaVu Sans");
  bold.setPixelSize(15);
  bold.setBold(true);
  QFont mono("DejaVu Sans Mono");
  mono.setPointSizeF(8.5);
  mono.setItalic(true);
  QFont underlined("DejaVu Sans");
  underlined.setPixelSize(11);
  underlined.setUnderline(true);
  const DrawText by_painter = [](QPainter& p, const QRect& r, int flags, const QString& text, PlotTextLines&) {
    p.drawText(r, flags, text);
  };
  const DrawText by_lines = [](QPainter& p, const QRect& r, int flags, const QString& text, PlotTextLines& lines) {
    lines.Draw(p, r, flags, text);
  };
  PlotTextLines lines;
  for (const QFont& font : {plain, bold, mono, underlined}) {
    // Without a pen, neither draws anything.
    for (const QPen& pen : {QPen(Qt::black), QPen(QColor(200, 30, 30)), QPen(Qt::NoPen)}) {
      for (const TextCase& c : cases) {
        const QImage expected = Drawn(font, pen, c, by_painter, lines);
        // The first time lays the text out, the second draws the kept line.
        for (const char* pass : {"fresh", "kept"}) {
          EXPECT_TRUE(Drawn(font, pen, c, by_lines, lines) == expected)
              << "\"" << c.text << "\" in " << font.toString().toStdString() << " flags " << c.flags << " (" << pass
              << ")";
        }
      }
    }
  }
}

}  // namespace

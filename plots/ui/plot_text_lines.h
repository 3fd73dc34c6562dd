// The one-line texts of a plot (scale numbers, axis labels, the title line), drawn as
// QPainter::drawText draws a text in a rectangle, but laid out only once.
//
// drawText lays a text out (itemizes and shapes it) at every call, which costs several times
// the drawing of its glyphs; a plot draws the same few dozen texts at every repaint. The cache
// keeps each text's laid-out line for its font and places it in the rectangle as drawText
// places it: the same line drawn at the same point, so the same pixels. Texts drawText treats
// in other ways (line breaks, tabs, length variants, right-to-left text, mnemonics, decorated
// fonts, flags other than a single line at the rectangle's top) are drawn by drawText itself.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include <QFont>
#include <QString>

class QPainter;
class QRect;
class QTextLayout;

class PlotTextLines {
 public:
  PlotTextLines();
  ~PlotTextLines();
  PlotTextLines(const PlotTextLines&) = delete;
  PlotTextLines& operator=(const PlotTextLines&) = delete;

  // What painter.drawText(rect, flags, text) draws.
  void Draw(QPainter& painter, const QRect& rect, int flags, const QString& text);

 private:
  struct Line {
    QFont font;
    int dpi = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    std::unique_ptr<QTextLayout> layout;
  };
  const QTextLayout* LineOf(const QPainter& painter, const QString& text);

  std::unordered_map<QString, std::vector<Line>> lines_;
  size_t count_ = 0;
};

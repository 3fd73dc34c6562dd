#include "plots/ui/plot_text_lines.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QTextLayout>

namespace {

// The most lines kept; beyond it the cache starts afresh (a plot shows far fewer texts).
constexpr size_t kMostLines = 2048;

// The flags the cache places as drawText does: one line, at the top, left, right or centred,
// clipped to the rectangle or not.
constexpr int kPlacedFlags = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop |
                             Qt::TextSingleLine | Qt::TextDontClip;

// Whether drawText draws the text as it stands, in one line laid out from left to right.
bool PlainLine(const QString& text) {
  for (const QChar c : text) {
    if (c == u'\r' || c == u'\n' || c == u'\t' || c == QChar(0x9c) || c.direction() == QChar::DirR ||
        c.direction() == QChar::DirAL || c.direction() == QChar::DirRLE || c.direction() == QChar::DirRLO ||
        c.direction() == QChar::DirRLI || c.direction() == QChar::DirAN) {
      return false;
    }
  }
  return true;
}

}  // namespace

PlotTextLines::PlotTextLines() = default;
PlotTextLines::~PlotTextLines() = default;

const QTextLayout* PlotTextLines::LineOf(const QPainter& painter, const QString& text) {
  const QFont& font = painter.font();
  const int dpi = painter.device() != nullptr ? painter.device()->logicalDpiY() : 0;
  std::vector<Line>& kept = lines_[text];
  for (const Line& line : kept) {
    if (line.dpi == dpi && line.direction == painter.layoutDirection() && line.font == font) return line.layout.get();
  }
  if (count_ >= kMostLines) {
    lines_.clear();
    count_ = 0;
    return LineOf(painter, text);
  }
  // Laid out as drawText lays out a line it does not wrap: in the painter's direction (the text
  // has no right-to-left letters), no width to break at, trailing blanks counted, aligned left
  // (the placing aligns it).
  auto layout = std::make_unique<QTextLayout>(text, font);
  QTextOption option;
  option.setTextDirection(painter.layoutDirection());
  option.setAlignment(Qt::AlignLeft);
  option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  if (line.isValid()) {
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0.0, 0.0));
  }
  layout->endLayout();
  if (layout->lineCount() != 1) return nullptr;
  ++count_;
  kept.push_back({font, dpi, painter.layoutDirection(), std::move(layout)});
  return kept.back().layout.get();
}

void PlotTextLines::Draw(QPainter& painter, const QRect& rect, int flags, const QString& text) {
  const QFont& font = painter.font();
  const QTextLayout* layout = nullptr;
  if ((flags & ~kPlacedFlags) == 0 && (flags & Qt::TextSingleLine) != 0 && !text.isEmpty() &&
      painter.layoutDirection() != Qt::RightToLeft && !font.underline() && !font.overline() && !font.strikeOut() &&
      PlainLine(text)) {
    layout = LineOf(painter, text);
  }
  if (layout == nullptr) {
    painter.drawText(rect, flags, text);
    return;
  }
  if (painter.pen().style() == Qt::NoPen) return;
  const QTextLine line = layout->lineAt(0);
  const QRectF r(rect);
  const qreal width = line.naturalTextWidth();
  qreal xoff = 0.0;
  if ((flags & Qt::AlignRight) != 0) {
    xoff = r.width() - width;
  } else if ((flags & Qt::AlignHCenter) != 0) {
    xoff = (r.width() - width) / 2;
  }
  const QRectF bounds(r.x() + xoff, r.y(), width, line.height());
  const bool clip = (flags & Qt::TextDontClip) == 0 && !r.contains(bounds);
  if (clip) {
    painter.save();
    painter.setClipRect(r, Qt::IntersectClip);
  }
  const qreal advance = line.horizontalAdvance();
  xoff = 0.0;
  if ((flags & Qt::AlignRight) != 0) {
    xoff = r.width() - advance;
  } else if ((flags & Qt::AlignHCenter) != 0) {
    xoff = (r.width() - advance) / 2;
  }
  line.draw(&painter, QPointF(r.x() + xoff, r.y()));
  if (clip) painter.restore();
}

/*
 * Turns stored font descriptions into cached screen fonts, makes cosmetic pens, and measures and
 * draws multi-line text hung from an anchor point. Measuring and drawing split the text with the
 * same helper and read the same rotation from the flags, so a change to one must be matched in the
 * other or the rectangle stops fitting the painted text. Cached fonts carry no rotation: drawing
 * turns the painter, and measuring swaps width and height.
 */
#include "editors/drawing/ui/schematic_text.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include <QFontMetrics>
#include <QPainter>

#include "framework/ui/color_slot_pens.h"
#include "framework/ui/font_ui.h"

namespace {

// Lines split at CR (a following LF skipped) or a lone LF.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // The views point into `text`, which must outlive them.
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A closing line break adds no empty last line, but a blank line in the middle is kept:
  // "a\r\n\r\nb" gives "a", "" and "b", while "a\n" gives only "a".
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The rotation of the text in degrees, clockwise as the painter turns.
int RotationDegrees(int flags) {
  // If several rotation bits are set, 180 wins, then 90.
  if ((flags & kFontRotated180) != 0) return 180;
  if ((flags & kFontRotated90) != 0) return -90;
  if ((flags & kFontRotated270) != 0) return 90;
  return 0;
}

}  // namespace

const QFont& FontOfSpec(const FontSpec& spec) {
  static std::map<std::tuple<int, int, int>, QFont> fonts;
  // Rotation and colour stay out of the key, so fonts that differ only in these share one entry.
  const auto key = std::make_tuple(static_cast<int>(spec.height), static_cast<int>(spec.faceIndex),
                                   static_cast<int>(spec.flags & (kFontBold | kFontItalic | kFontUnderline | kFontStrikeout)));
  auto found = fonts.find(key);
  if (found != fonts.end()) return found->second;
  FontSpec unturned = spec;
  // A turn left in the font would add to the one DrawAnchoredText gives the painter.
  unturned.flags &= static_cast<uint8_t>(~(kFontRotated90 | kFontRotated180 | kFontRotated270));
  CFont2 font;
  ConstructFontFromSpec(font, unturned);
  // Texts are drawn in their colour alone, as on paper: no blended edges.
  QFont shown = font.Font();
  shown.setStyleStrategy(QFont::NoAntialias);
  // Inserting into a std::map moves no existing element, so references handed out earlier stay
  // valid.
  return fonts.emplace(key, shown).first->second;
}

QPen CosmeticPen(int slot, int width, Qt::PenStyle style) {
  QPen pen = ColorSlotPen(slot);
  pen.setWidth(width);
  pen.setCosmetic(true);
  // Slot 74 ignores the requested style and keeps the one ColorSlotPen gave it.
  if (slot != 74) pen.setStyle(style);
  return pen;
}

QRect AnchoredTextRect(const QFont& font, std::string_view text, int flags, QPoint anchor) {
  const QFontMetrics metrics(font);
  const std::vector<std::string_view> lines = SplitLines(text);
  int w = 0;
  for (std::string_view line : lines) w = std::max(w, metrics.horizontalAdvance(ToQString(line)));
  if (lines.size() > 1) w += 5;
  // Empty text still gets the height of one line.
  const int h = metrics.lineSpacing() * static_cast<int>(std::max<size_t>(1, lines.size()));
  const int x0 = anchor.x();
  const int y0 = anchor.y();
  QRect r;
  // With w 40, h 10 and the anchor at (100, 100), unturned text spans (100, 90) to (141, 100), and
  // text turned by -90 spans (90, 59) to (100, 100).
  switch (RotationDegrees(flags)) {
    case 180: r = QRect(QPoint(x0 - w, y0), QPoint(x0, y0 + h)); break;
    case -90: r = QRect(QPoint(x0 - h, y0 - w - 1), QPoint(x0, y0)); break;
    case 90: r = QRect(QPoint(x0, y0), QPoint(x0 + h, y0 + w + 1)); break;
    default: r = QRect(QPoint(x0, y0 - h), QPoint(x0 + w + 1, y0)); break;
  }
  return r.normalized();
}

void DrawAnchoredText(QPainter& painter, const QFont& font, std::string_view text, int flags, QPoint anchor) {
  const QFontMetrics metrics(font);
  const std::vector<std::string_view> lines = SplitLines(text);
  const int h = metrics.lineSpacing() * static_cast<int>(std::max<size_t>(1, lines.size()));
  painter.save();
  painter.setFont(font);
  // Moving the origin before rotating makes the anchor the centre of the turn.
  painter.translate(anchor);
  painter.rotate(RotationDegrees(flags));
  // In the turned frame the text block rises from the anchor.
  int baseline = -h + metrics.ascent();
  // Two lines with spacing 15 and ascent 12 give h 30 and baselines at -18 and -3, so the block
  // ends at the anchor.
  for (std::string_view line : lines) {
    painter.drawText(QPoint(0, baseline), ToQString(line));
    baseline += metrics.lineSpacing();
  }
  painter.restore();
}

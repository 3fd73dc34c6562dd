/*
 * Turns FontSpec records into Qt fonts by way of LogFont, lets the user choose a new font for a
 * record, and measures text. FontOfLogFont is the shared step: font objects, the dialog, painter
 * selection and the screen measures all pass through it, so a change to its height rule moves them
 * together. DrawContext measures with whatever font its painter holds at that moment, so the font
 * must be selected before text is measured.
 */
#include "framework/ui/font_ui.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include "framework/ui/draw_context.h"
#include "platform/ui/modal_run.h"

namespace {

constexpr int kMinChosenHeight = -96;
constexpr int kMaxChosenHeight = 72;

}  // namespace

QFont FontOfLogFont(const LogFont& logical) {
  QFont font(QString::fromStdString(logical.faceName));
  if (logical.faceName.empty()) font = QApplication::font();
  // A negative height is the character height, a positive one the cell height; Qt sizes fonts by
  // their character height.
  int pixels = logical.height < 0 ? -logical.height : logical.height;
  // A cell is taller than its characters, so four fifths of it is taken: a height of 20 gives 16
  // pixels. Integer division turns 1 into 0, hence the lower bound.
  if (logical.height > 0) pixels = std::max(1, pixels * 4 / 5);
  font.setPixelSize(std::max(1, pixels));
  font.setWeight(logical.weight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(logical.italic != 0);
  font.setUnderline(logical.underline != 0);
  font.setStrikeOut(logical.strikeOut != 0);
  if (logical.pitchAndFamily & 1) font.setFixedPitch(true);
  return font;
}

LogFont LogFontOfFont(const QFont& font) {
  LogFont logical;
  const QFontInfo info(font);
  // A font sized in points reports a pixel size of -1, and then the size Qt resolved is used. The
  // minus sign marks a character height, so 16 pixels become -16 and FontOfLogFont returns 16
  // again without the four-fifths step.
  logical.height = -(font.pixelSize() > 0 ? font.pixelSize() : info.pixelSize());
  logical.weight = font.weight() >= QFont::DemiBold ? kFontWeightBold : kFontWeightNormal;
  logical.italic = font.italic() ? 1 : 0;
  logical.underline = font.underline() ? 1 : 0;
  logical.strikeOut = font.strikeOut() ? 1 : 0;
  logical.faceName = font.family().toStdString().substr(0, 31);
  return logical;
}

void CreateFontFromSpec(CFont2& font, const FontSpec& spec, uint8_t extra_bits) {
  LogFont logical;
  spec.ToLogFont(logical);
  logical.pitchAndFamily |= extra_bits;
  font.Attach(FontOfLogFont(logical));
}

void ConstructFontFromSpec(CFont2& font, const FontSpec& spec, uint8_t extra_bits) {
  font = CFont2();
  CreateFontFromSpec(font, spec, extra_bits);
}

int ScreenPixelsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInchY() + 0.5) : 96;
  return dpi > 0 ? dpi : 96;
}

int32_t PointsToFontHeight(int32_t points) { return PointsToFontHeight(points, ScreenPixelsPerInch()); }
int32_t FontHeightToPoints(int32_t height) { return FontHeightToPoints(height, ScreenPixelsPerInch()); }

bool ChooseFontForSpec(QWidget* owner, FontSpec& spec, uint32_t extra_flags) {
  LogFont logical;
  spec.ToLogFont(logical);
  const int32_t escapement = logical.escapement;
  QFontDialog dialog(FontOfLogFont(logical), owner);
  dialog.setWindowTitle("Font");
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  if (extra_flags & kChooseFontFixedPitchOnly) dialog.setOption(QFontDialog::MonospacedFonts);
  if (RunModalDialog(dialog) != QDialog::Accepted) return false;
  QFont chosen = dialog.selectedFont();
  // The dialog offers 2 to 72 points.
  if (chosen.pointSizeF() > 0) chosen.setPointSizeF(std::clamp(chosen.pointSizeF(), 2.0, 72.0));
  LogFont back = LogFontOfFont(chosen);
  // Setting a point size clears the pixel size, so the height comes from the points rounded to a
  // whole number: 10.5 counts as 11.
  if (chosen.pixelSize() <= 0) back.height = PointsToFontHeight(static_cast<int32_t>(chosen.pointSizeF() + 0.5));
  back.height = std::clamp(back.height, kMinChosenHeight, kMaxChosenHeight);
  back.escapement = escapement;  // the dialog does not offer rotation
  // Read before FromLogFont rewrites the record and ORed back after it, so the half turn survives
  // the trip through the logical font.
  const uint8_t half_turn = spec.flags & kFontRotated180;
  spec.FromLogFont(back);
  spec.flags |= half_turn;
  return true;
}

// Colour is left out of the test because it does not change the font. Releasing first puts the
// original font back, so previousFont is the one from before the first selection, not an earlier
// record's. The test ignores the context: call Release before using this object with another one.
void DCFont::Select(DrawContext& context, const FontSpec& spec) {
  if (selected_ && height_ == spec.height && face_ == spec.faceIndex && flags_ == spec.flags) return;
  Release(context);
  QPainter& painter = context.Painter();
  previousFont = painter.font();
  has_previous_ = true;
  LogFont logical;
  spec.ToLogFont(logical);
  painter.setFont(FontOfLogFont(logical));
  ++fonts_created_;
  selected_ = true;
  height_ = spec.height;
  face_ = spec.faceIndex;
  flags_ = spec.flags;
  color_ = spec.colorSlot;
}

void DCFont::Release(DrawContext& context) {
  if (has_previous_ && context.IsBound()) context.Painter().setFont(previousFont);
  has_previous_ = false;
  selected_ = false;
}

// Text measures of the drawing context.

namespace {

QFontMetrics ScreenMetricsOf(const FontSpec& spec) {
  LogFont logical;
  spec.ToLogFont(logical);
  return QFontMetrics(FontOfLogFont(logical));
}

}  // namespace

int ScreenTextMetrics::LineHeight(const FontSpec& font) const {
  const QFontMetrics metrics = ScreenMetricsOf(font);
  return metrics.height() + metrics.leading();
}

int ScreenTextMetrics::TextWidth(const FontSpec& font, std::string_view text) const {
  if (text.empty()) return 0;
  return ScreenMetricsOf(font).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

namespace {

// The widths of one-line texts as a font measures them on a kind of device of a resolution. The
// plot windows measure the same scale numbers, labels and title texts at every layout (each run
// of a series lays its plot out again), and shaping a text costs far more than finding its
// width again. A few fonts are kept, the one used longest ago making room for a new one, each
// with a bounded number of texts.
class TextWidthCache {
 public:
  int Width(const QPainter& painter, const std::string& text) {
    const QPaintDevice* device = painter.device();
    const Key key{painter.font(), device != nullptr ? device->devType() : 0, device != nullptr ? device->logicalDpiX() : 0,
                  device != nullptr ? device->logicalDpiY() : 0};
    FontWidths& widths = WidthsOf(key);
    if (const auto found = widths.widths.find(text); found != widths.widths.end()) return found->second;
    // A full table is emptied at once, with no tracking of each text's age; the 4097th different
    // text starts it afresh.
    if (widths.widths.size() >= kTextsPerFont) widths.widths.clear();
    const int width = painter.fontMetrics().horizontalAdvance(QString::fromStdString(text));
    widths.widths.emplace(text, width);
    return width;
  }

 private:
  static constexpr size_t kFonts = 6;
  static constexpr size_t kTextsPerFont = 4096;
  struct Key {
    QFont font;
    int deviceType = 0;
    int dpiX = 0;
    int dpiY = 0;
    bool operator==(const Key& other) const {
      return deviceType == other.deviceType && dpiX == other.dpiX && dpiY == other.dpiY && font == other.font;
    }
  };
  struct FontWidths {
    Key key;
    uint64_t lastUse = 0;
    std::unordered_map<std::string, int> widths;
  };

  // Finds the key's slot or takes over the least recently used one. uses_ is raised before the
  // search, so a filled slot has a lastUse of at least 1 and 0 marks a free one. Free slots
  // therefore go first, and only a seventh key pushes out an older one.
  FontWidths& WidthsOf(const Key& key) {
    ++uses_;
    FontWidths* oldest = nullptr;
    for (FontWidths& fonts : fonts_) {
      if (fonts.lastUse != 0 && fonts.key == key) {
        fonts.lastUse = uses_;
        return fonts;
      }
      if (oldest == nullptr || fonts.lastUse < oldest->lastUse) oldest = &fonts;
    }
    oldest->key = key;
    oldest->lastUse = uses_;
    oldest->widths.clear();
    return *oldest;
  }

  std::array<FontWidths, kFonts> fonts_;
  uint64_t uses_ = 0;
};

}  // namespace

int DrawContext::TextWidth(const std::string& text) {
  if (text.empty()) return 0;
  // One cache serves every context for the life of the program. It has no lock, so measure from
  // one thread.
  static TextWidthCache cache;
  return cache.Width(painter_, text);
}

QFontMetrics DrawContext::GetTextMetrics() { return painter_.fontMetrics(); }

int DrawContext::LineHeight() {
  const QFontMetrics metrics = painter_.fontMetrics();
  return metrics.height() + metrics.leading();
}

// Keeps the rectangle's top left corner and sets right and bottom as plain offsets from it, so the
// width is right() - left(), not QRect::width(). One carriage return anywhere makes it the
// separator, with a following line feed swallowed: "a\r\nb" is two lines. Empty lines inside the
// text count, but a final separator adds none.
int DrawContext::MultiLineExtent(const char* text, QRect& rect, int line_height) {
  if (text == nullptr) {
    rect.setCoords(rect.left(), rect.top(), rect.left(), rect.top());
    return 0;
  }
  if (line_height == 0) line_height = painter_.fontMetrics().height();
  const std::string all(text);
  const char separator = all.find('\r') != std::string::npos ? '\r' : '\n';
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = all.find(separator); at != std::string::npos; at = all.find(separator, start)) {
    lines.push_back(all.substr(start, at - start));
    start = at + 1;
    if (separator == '\r' && start < all.size() && all[start] == '\n') ++start;
  }
  if (start < all.size()) lines.push_back(all.substr(start));
  int width = 0;
  for (const std::string& line : lines) width = std::max(width, TextWidth(line));
  const int count = static_cast<int>(lines.size());
  rect.setBottom(rect.top() + line_height * count);
  rect.setRight(rect.left() + width + (count > 1 ? 5 : 0));
  return line_height * count;
}

void DrawContext::AlignTextRect(const char* text, int flags, QRect& rect) {
  const int x0 = rect.left();
  const int y0 = rect.top();
  QRect measured = rect;
  const int h = MultiLineExtent(text, measured, LineHeight());
  const int w = measured.right() - measured.left();
  if (flags & kFontRotated180) {
    rect.setCoords(x0 - 1, y0 - h, x0 - w, y0);
  } else if (flags & kFontRotated90) {
    rect.setCoords(x0, y0, x0 + h, y0 - w - 1);
  } else if (flags & kFontRotated270) {
    rect.setCoords(x0, y0, x0 - h, y0 + w + 1);
  } else {
    rect.setCoords(x0, y0 - h, x0 + w + 1, y0);
  }
}

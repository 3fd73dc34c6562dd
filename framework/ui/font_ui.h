// Fonts of the windowed program: font objects made from FontSpec records, the font choose dialog,
// the screen's point conversions and a one-font cache for drawing contexts.
#pragma once

#include <cstdint>

#include <QFont>

#include "circuit/text_metrics.h"
#include "core/font_spec.h"
#include "core/log_font.h"

class DrawContext;
class QWidget;

// The program's font object: views, pages and windows keep their fonts in it.
class CFont2 {
 public:
  CFont2() = default;
  bool IsCreated() const { return created_; }
  const QFont& Font() const { return font_; }
  void Attach(const QFont& font) {
    font_ = font;
    created_ = true;
  }
  void DeleteObject() {
    font_ = QFont();
    created_ = false;
  }

 private:
  QFont font_;
  bool created_ = false;
};

// The Qt font of a logical font (its height in pixels, face, weight, styles; rotation is the
// drawing code's). Extra pitch-and-family bits: 1 fixed pitch.
QFont FontOfLogFont(const LogFont& font);
// The logical font of a Qt font, as the font mapper made it.
LogFont LogFontOfFont(const QFont& font);

// Creates the record's font (the extra bits ORed into its pitch-and-family) into the object.
void CreateFontFromSpec(CFont2& font, const FontSpec& spec, uint8_t extra_bits = 0);
void ConstructFontFromSpec(CFont2& font, const FontSpec& spec, uint8_t extra_bits = 0);

// Extra flags of ChooseFontForSpec.
constexpr uint32_t kChooseFontFixedPitchOnly = 0x4000;

// Runs the font choose dialog (faces, styles, 2 to 72 points, no colour, no rotation): returns
// true and updates the record (height clamped to -96 to 72, its colour and rotation kept) when
// the user chose a font; false, with the record unchanged, on Cancel.
bool ChooseFontForSpec(QWidget* owner, FontSpec& spec, uint32_t extra_flags = 0);

// The screen's vertical pixels per inch, and the point conversions at it.
int ScreenPixelsPerInch();
int32_t PointsToFontHeight(int32_t points);
int32_t FontHeightToPoints(int32_t height);

// Text sizes as a view draws them at one pixel an eighth of a grid unit (a schematic at zoom 1):
// the measure of code that lays texts out itself, in the windowed program.
class ScreenTextMetrics : public TextMetrics {
 public:
  int LineHeight(const FontSpec& font) const override;
  int TextWidth(const FontSpec& font, std::string_view text) const override;
};

// The screen's text metrics installed while it lives; what was installed before comes back.
class ScopedScreenTextMetrics {
 public:
  ScopedScreenTextMetrics() : before_(text_metrics_detail::Installed()) { SetTextMetrics(&metrics_); }
  ~ScopedScreenTextMetrics() { SetTextMetrics(before_); }
  ScopedScreenTextMetrics(const ScopedScreenTextMetrics&) = delete;
  ScopedScreenTextMetrics& operator=(const ScopedScreenTextMetrics&) = delete;

 private:
  ScreenTextMetrics metrics_;
  const TextMetrics* before_;
};

// The font a drawing context has selected for a FontSpec: selecting a record that differs only
// in colour keeps the font.
class DCFont {
 public:
  DCFont() = default;
  DCFont(const DCFont&) = delete;
  DCFont& operator=(const DCFont&) = delete;
  ~DCFont() = default;

  void Select(DrawContext& context, const FontSpec& spec);
  // Puts the context's font from before the first selection back.
  void Release(DrawContext& context);
  // How many fonts Select made (for tests of the cache).
  int FontsCreated() const { return fonts_created_; }

 private:
  bool selected_ = false;
  bool has_previous_ = false;
  int16_t height_ = 0;
  uint16_t face_ = 0;
  uint8_t flags_ = 0;
  uint8_t color_ = 0;
  QFont previousFont;
  int fonts_created_ = 0;
};

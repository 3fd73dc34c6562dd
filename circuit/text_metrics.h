// TextMetrics: how big a text is in a font, as the attribute layout needs it. The windowed
// layer installs metrics measured on the screen; without them a fixed-cell estimate serves, so
// headless code always lays texts out the same way, and tests install their own.
#pragma once

#include <cstdlib>
#include <string_view>

#include "core/font_spec.h"

class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  // The height of a line of the font plus its external leading.
  virtual int LineHeight(const FontSpec& font) const = 0;
  // The width of the text in the font.
  virtual int TextWidth(const FontSpec& font, std::string_view text) const = 0;
};

// Every character half as wide as the font is high; a font of height 0 counts as 16.
class FixedCellTextMetrics : public TextMetrics {
 public:
  int LineHeight(const FontSpec& font) const override { return font.height == 0 ? 16 : std::abs(font.height); }
  int TextWidth(const FontSpec& font, std::string_view text) const override {
    return static_cast<int>(text.size()) * (LineHeight(font) / 2);
  }
};

namespace text_metrics_detail {
inline const TextMetrics*& Installed() {
  static const TextMetrics* installed = nullptr;
  return installed;
}
}  // namespace text_metrics_detail

// The metrics in use: the installed ones, else the fixed-cell estimate.
inline const TextMetrics& CurrentTextMetrics() {
  static const FixedCellTextMetrics fallback;
  const TextMetrics* installed = text_metrics_detail::Installed();
  return installed ? *installed : fallback;
}

// Installs metrics (null: back to the estimate). They must outlive their use.
inline void SetTextMetrics(const TextMetrics* metrics) { text_metrics_detail::Installed() = metrics; }

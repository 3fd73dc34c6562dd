// The colour page of the plot windows' defaults: the entries of the program's default element
// table that a new analysis, performance, Monte Carlo or 3D plot window starts from, listed by
// their table names, with a colour and, where the entry is a text, a font.
#pragma once

#include <span>

#include "framework/ui/color_font_page.h"

struct DefaultElementEntry {
  int element;
  bool hasFont;
};

class CDefaultElementPage : public CColorFontPage {
 public:
  explicit CDefaultElementPage(std::span<const DefaultElementEntry> entries);
  void BuildItems() override;

 private:
  std::span<const DefaultElementEntry> entries_;
};

// The entries of each plot window kind.
std::span<const DefaultElementEntry> AnalysisPlotDefaultElements();
std::span<const DefaultElementEntry> MonteCarloDefaultElements();
std::span<const DefaultElementEntry> Plot3DDefaultElements();

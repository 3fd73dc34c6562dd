// The Color page of a Monte Carlo window's sheet: the nine colours of the window under
// "Objects" - the text font's colour, the grid, the bars' front and top/side, the graph and
// window backgrounds, the selection and select box colours and the default object font's colour
// - with the font of the two font elements. It edits the window's own record (which the circuit
// file saves); the histogram is drawn with those colours.
#pragma once

#include "framework/ui/color_font_page.h"

class CMCDraw;

class CMCColorPage : public CColorFontPage {
 public:
  explicit CMCColorPage(CMCDraw& view);
  void BuildItems() override;

 private:
  CMCDraw& view_;
};

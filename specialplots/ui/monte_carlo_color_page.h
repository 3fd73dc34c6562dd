// The Color page of a Monte Carlo window's sheet: the nine colours of the window under
// "Objects" - the text font's colour, the grid, the bars' front and top/side, the graph and
// window backgrounds, the selection and select box colours and the default object font's colour
// - with 64 swatches for the selected one. The page edits colours only (the Font page edits the
// text font's face, size and style): OK writes the nine into the window's record, which the
// histogram is drawn with and the circuit file saves; Cancel writes back those the page found.
#pragma once

#include <array>
#include <cstdint>

#include "framework/ui/dialog_base.h"
#include "plots/ui/color_page_controls.h"

class CMCDraw;

// The list of the page's objects.
constexpr int kIdMonteCarloColorObjects = 273;
constexpr int kMonteCarloColorCount = 9;

class CMCColorPage : public CPropertyPage2 {
 public:
  explicit CMCColorPage(CMCDraw& view);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  ColorPageControls controls;
  // The colours being edited, in the list's order.
  std::array<int32_t, kMonteCarloColorCount> colors{};

 private:
  void Read(std::array<int32_t, kMonteCarloColorCount>& out) const;
  void Write(const std::array<int32_t, kMonteCarloColorCount>& in);
  void ColorPressed(int slot);
  void ShowEntry(int entry);
  CMCDraw& view_;
  std::array<int32_t, kMonteCarloColorCount> saved_{};
};

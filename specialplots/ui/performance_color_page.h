// The Colors page of a performance window's sheet: the window's seven colours (its texts, grid,
// graph and window backgrounds, selection, select box and new objects) and, for each curve of the
// Plot page's working curves, its text colour and its line's colour, width and pattern. The
// curves' styles are edited in the working curves, which the Plot page writes into the window;
// OK and Apply write the window's colours, Cancel puts back those it had.
#pragma once

#include <vector>

#include "framework/ui/dialog_base.h"
#include "plots/ui/color_page_controls.h"
#include "specialplots/plot_spec.h"
#include "specialplots/ui/performance_window.h"

class CPMColorPage : public CPropertyPage2 {
 public:
  // `working`: the Plot page's working curves.
  CPMColorPage(CPMDraw& view, std::vector<PlotSpec>& working);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // The window's entries before the curves'.
  static constexpr int kWindowEntries = 7;
  ColorPageControls controls;
  PlotColorValues colors;

 protected:
  // The curves' entries follow the Plot page's curves each time the page shows.
  void showEvent(QShowEvent* event) override;

 private:
  void FillList();
  void ShowEntry(int entry);
  void ColorPressed(int slot, bool line);
  // The style of the curve of a list entry; null for the window's entries.
  WaveformStyle* CurveStyle(int entry);
  CPMDraw& view_;
  std::vector<PlotSpec>& working_;
  PlotColorValues saved_;
};

// The filter designer's response plot ("Plot"): the gain, phase and group delay of the designed
// filter's ideal response over a logarithmic frequency sweep, as the designer's options choose,
// with the requirements mask behind the gain of a filter designed from its pass and stop bands.
// The designer sheet owns the dialog while it is open and asks it to recompute after every design.
#pragma once

#include <QSize>

#include "filter/plot/ui/plot_dialog.h"
#include "plots/analysis_data.h"

class CFilter;

constexpr int kFilterPlotTemplate = 16453;
// The colours of the requirements mask: a light green inside, a green outline.
constexpr int kRequirementsMaskFillSlot = 40;
constexpr int kRequirementsMaskLineSlot = 10;

class CFltDraw : public CPlotDraw {
 public:
  explicit CFltDraw(const CFilter& filter);

  // The sweep of the filter's response into the view's graphs (gain, phase, delay, each chosen
  // by its option, in that order), the mask for a design from pass and stop bands, and a repaint.
  void RebuildData() override;
  // With the legend: the first line of the filter's description.
  std::string GetGraphLabel(bool with_legend, bool range) const override;
  bool HasPlotData() const override { return points.PlottedGraphCount() > 0; }

  AnalysisData points;

 private:
  const CFilter& filter_;
};

class CFltPlotDlg : public CPlotDlg {
 public:
  CFltPlotDlg(const CFilter& filter, QWidget* sheet);

  CFltDraw& Plot() { return view_; }

  // Where and how large the plot was when it last closed, kept for the program's run.
  static DialogPosition savedPosition;
  static QSize savedSize;

 private:
  CFltDraw view_;
};

// The Format page of a performance window's sheet: per curve the range, scale format and value
// format of each axis and whether the axis scales itself. It edits the Plot page's working
// curves, so that curves added or deleted there show here; an X change (and a Y change while
// "Set All Plots in Graph to Y Range" is ticked) goes to every curve of the same plot.
#pragma once

#include <array>
#include <vector>

#include "framework/ui/dialog_base.h"
#include "specialplots/plot_spec.h"

class CPMDraw;
class QCheckBox;
class QLineEdit;
class QListWidget;

// Controls of the Format page.
constexpr int kIdFormatPlotsList = 20211;
constexpr int kIdFormatRangeLowX = 20212;
constexpr int kIdFormatRangeLowY = 20213;
constexpr int kIdFormatRangeHighX = 20214;
constexpr int kIdFormatRangeHighY = 20215;
constexpr int kIdFormatScaleX = 19736;
constexpr int kIdFormatScaleY = 19737;
constexpr int kIdFormatValueX = 19739;
constexpr int kIdFormatValueY = 19740;
constexpr int kIdFormatAutoScaleX = 20216;
constexpr int kIdFormatAutoScaleY = 20217;
constexpr int kIdFormatSameYRange = 20218;
constexpr int kIdFormatCommonFormats = 20219;

class CPMFormatPage : public CPropertyPage2 {
 public:
  // `working`: the Plot page's working curves.
  CPMFormatPage(CPMDraw& view, std::vector<PlotSpec>& working);
  bool OnInitDialog() override;
  void OnOK() override;

  QListWidget* list = nullptr;
  std::array<QLineEdit*, 4> ranges{};   // low X, low Y, high X, high Y
  std::array<QLineEdit*, 4> formats{};  // scale X, scale Y, value X, value Y
  std::array<QCheckBox*, 2> autoScale{};
  QCheckBox* sameYRange = nullptr;
  int selected = 0;

 protected:
  // The list follows the Plot page's curves each time the page shows.
  void showEvent(QShowEvent* event) override;

 private:
  void FillList();
  void ShowCurve(int curve);
  void RangeEdited(int which);
  void FormatEdited(int which);
  void AutoScaleClicked(int axis, bool on);
  // The curves a change of the selected curve's axis goes to: itself, and the others of its plot
  // for X, or for Y while the Y range is common.
  std::vector<PlotSpec*> Targets(int axis);
  CPMDraw& view_;
  std::vector<PlotSpec>& working_;
  bool filling_ = false;
};

// CANDefaultOperationalPage, the "Scales and Formats" page of the defaults of new plot windows:
// the scale and value formats of each axis (Z on 3D plots only), "Same Y Scale" (not on 3D
// plots) and the slope calculation (not on performance plots). OK stores them; leaving a
// format field writes it back normalised, with a beep when it had to be corrected.
#pragma once

#include "framework/ui/dialog_base.h"

class QCheckBox;
class QComboBox;
class QLabel;

// The page's controls.
constexpr int kDefaultScalesTemplate2D = 15686;  // analysis and performance plots
constexpr int kDefaultScalesTemplate3D = 14590;
constexpr int kIdDefaultScaleFormatX = 19736;
constexpr int kIdDefaultScaleFormatY = 19737;
constexpr int kIdDefaultScaleFormatZ = 19738;
constexpr int kIdDefaultValueFormatX = 19739;
constexpr int kIdDefaultValueFormatY = 19740;
constexpr int kIdDefaultValueFormatZ = 19741;
constexpr int kIdDefaultSameYScale = 17189;
constexpr int kIdDefaultSlopeCombo = 1009;
constexpr int kIdDefaultSlopeLabel = 1010;

// Window kinds the page is made for.
constexpr int kDefaultScalesAnalysisPlot = 5;
constexpr int kDefaultScales3DPlot = 8;
constexpr int kDefaultScalesPerformancePlot = 19;

class CANDefaultOperationalPage : public CPropertyPage2 {
 public:
  explicit CANDefaultOperationalPage(int window_kind);

  bool OnInitDialog() override;
  void OnOK() override;

  QComboBox* slopeCombo = nullptr;
  QCheckBox* sameY = nullptr;  // null on 3D plots
  QLabel* slopeLabel = nullptr;
  int windowKind;

 private:
  // The first of the kind's seven-axis format places (X, then Y, then Z on 3D plots).
  int FirstFormat() const;
  void NormaliseField(int id);
};

// The properties sheet of a Monte Carlo window: its Plot page chooses what the histogram
// measures (function, waveform, condition, arguments, held temperature), the title and the
// value format. OK rebuilds the histogram; the displayed range the user narrowed survives when
// the data's range did not change.
#pragma once

#include "specialplots/ui/monte_carlo_color_page.h"

#include "framework/ui/dialog_base.h"
#include "specialplots/plot_spec.h"

class CMCDraw;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

// Controls of the Plot page (those of the performance sheet's page where they are the same).
constexpr int kIdTemperatureGroup = 20500;
constexpr int kIdTemperatureCombo = 20501;
constexpr int kIdValueFormatEdit = 21272;

class CMCPlotPage : public CPropertyPage2 {
 public:
  explicit CMCPlotPage(CMCDraw& view);
  bool OnInitDialog() override;
  void OnOK() override;

  PlotSpec working;
  CPropertyEdit* titleEdit = nullptr;
  QCheckBox* autoTitle = nullptr;
  QComboBox* function = nullptr;
  QComboBox* waveform = nullptr;
  CPropertyEdit* boolean = nullptr;
  QLabel* argumentLabels[3] = {};
  CPropertyEdit* arguments[3] = {};
  QGroupBox* temperatureGroup = nullptr;
  QComboBox* temperature = nullptr;
  CPropertyEdit* format = nullptr;

 private:
  void FillArguments();
  void ReadControls();
  void UpdateTitle();
  CMCDraw& view_;
  bool filling_ = false;
  // Set once the controls show the curve: changes before that are the controls being made.
  bool ready_ = false;
};

class CMCGetSheet : public CPropertySheet2 {
 public:
  // start_mode 1: from the Properties command; 2: a new window.
  CMCGetSheet(CMCDraw& view, int start_mode, QWidget* parent);
  void OnOK() override;

  CMCPlotPage plotPage;
  CMCColorPage colorPage;

 private:
  CMCDraw& view_;
};

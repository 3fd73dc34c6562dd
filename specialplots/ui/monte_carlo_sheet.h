// The properties sheet of a Monte Carlo window: its Plot page chooses what the histogram
// measures (function, waveform, condition, arguments, held temperature), the title and the
// value format; the Font page the window's text font, the Color page its nine colours and the
// Tool Bar page the window's own bar. OK and Apply rebuild the histogram; the displayed range the
// user narrowed survives when the data's range did not change. Cancel puts back what the window
// had when the sheet opened, also after an Apply.
#pragma once

#include <memory>
#include <string>

#include "framework/ui/dialog_base.h"
#include "framework/ui/font_page.h"
#include "specialplots/monte_carlo_values.h"
#include "specialplots/plot_spec.h"
#include "specialplots/ui/monte_carlo_color_page.h"

class CMCDraw;
class CToolEditMDIPage;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

// Controls of the Plot page (those of the performance sheet's page where they are the same).
constexpr int kIdTemperatureGroup = 20500;
constexpr int kIdTemperatureCombo = 20501;
constexpr int kIdValueFormatEdit = 21272;
// The prompt of the Auto title box.
constexpr int kPromptAutoTitle = 21010;

class CMCPlotPage : public CPropertyPage2 {
 public:
  explicit CMCPlotPage(CMCDraw& view);
  bool OnInitDialog() override;
  void OnOK() override;
  // The view's measurement, value format, title and Auto flag as they were.
  void OnCancel() override;
  int ControlIdForHint(const QWidget& control) const override;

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
  // What the view had when the page started.
  PlotSpec savedSpec_;
  FormatCode savedFormat_;
  std::string savedTitle_;
  bool savedAutoTitle_ = true;
};

class CMCGetSheet : public CPropertySheet2 {
 public:
  // start_mode 1: from the Properties command; 2: a new window.
  CMCGetSheet(CMCDraw& view, int start_mode, QWidget* parent);
  ~CMCGetSheet() override;
  bool OnInitDialog() override;
  void OnOK() override;
  void Apply() override;
  void OnCancel() override;
  // Rebuilds the histogram; the displayed range stays when the data's range is the one the sheet
  // found.
  void ApplyToView();

  CMCPlotPage plotPage;
  CFontPage fontPage;
  CMCColorPage colorPage;
  // The window's own tool bar (when it has one).
  std::unique_ptr<CToolEditMDIPage> toolPage;

 private:
  // The displayed range the sheet found goes back into the window (none after a first rebuild).
  void RestoreDisplayedRange();
  CMCDraw& view_;
  // The data's range and the displayed range when the sheet opened.
  MonteCarloStatistics savedData_;
  double savedLow_ = 0.0;
  double savedHigh_ = 0.0;
  std::string savedLowText_;
  std::string savedHighText_;
};

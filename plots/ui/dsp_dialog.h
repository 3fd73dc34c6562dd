// The DSP Parameters dialog (the analysis menu's "DSP Parameters..."): the DSP window of the
// running analysis kind, its upper and lower limits (labelled as times in a transient analysis,
// as frequencies in AC and DC), the number of points, and On or Off. Empty fields open with the
// transient time range and 1024 points. OK keeps the texts and the choice, and the run data
// become stale; Cancel changes nothing.
#pragma once

#include "framework/ui/dialog_base.h"
#include "plots/dsp_control.h"

class QRadioButton;
class CG2DDraw;

constexpr int kDspDialogTemplate = 17142;
constexpr int kIdDspUpperLabel = 100;
constexpr int kIdDspLowerLabel = 101;
constexpr int kIdDspUpper = 10;
constexpr int kIdDspLower = 11;
constexpr int kIdDspPoints = 12;
constexpr int kIdDspOn = 110;
constexpr int kIdDspOff = 111;

class CDSPDlg : public CDialog2 {
 public:
  // `time_range` is the transient limits' time range text the empty limits start from.
  CDSPDlg(DspControl& control, int analysis_kind, std::string time_range, QWidget* parent);

  bool OnInitDialog() override;
  void OnOK() override;

  bool committed = false;

 private:
  DspControl& control_;
  std::string timeRange_;
  QLineEdit* upper_ = nullptr;
  QLineEdit* lower_ = nullptr;
  QLineEdit* points_ = nullptr;
  QRadioButton* on_ = nullptr;
  QRadioButton* off_ = nullptr;
};

// Runs the dialog for the plot view's running kind; OK marks the circuit changed and keeps the
// window in its document.
void RunDspDialog(CG2DDraw& plot);

// The Data Point Reduction dialog (the analysis menu's "Reduce Data Points..."): which accepted
// points of the running analysis kind are kept for display and written to the run-data file.
// Each divisor is chosen as an ordinal ("10th": every tenth point) from a list or typed. "Now"
// thins the points already plotted once, by the display divisor chosen, and leaves the divisor
// of later runs as it was; "Run Time" sets both divisors for the runs that follow.
#pragma once

#include <string>

#include "framework/ui/dialog_base.h"

class QComboBox;
class QRadioButton;
class CG2DDraw;

constexpr int kReduceDialogTemplate = 18700;
constexpr int kIdReduceSave = 18701;
constexpr int kIdReduceDisplay = 18702;
constexpr int kIdReduceNow = 18703;
constexpr int kIdReduceRunTime = 18704;

// The ordinal text of a divisor: 1st, 2nd, 3rd, 4th ... 11th, 12th, 13th, 21st, 112th.
std::string ReduceOrdinalText(int number);
// The leading number of an ordinal text ("10th" gives 10); 0 when the text does not begin
// with a digit.
int ReduceLeadingNumber(const std::string& text);

class CReduceDlg : public CDialog2 {
 public:
  // `plotted`: the view has plotted graphs (else only "Run Time" can be chosen); `dsp_used`: a
  // plotted expression uses a DSP function, whose points must all be kept for display.
  CReduceDlg(int display_divisor, int save_divisor, bool plotted, bool dsp_used, QWidget* parent);

  bool OnInitDialog() override;
  void OnOK() override;

  // What OK took.
  bool committed = false;
  int displayDivisor = 1;
  int saveDivisor = 1;
  bool now = false;

 private:
  void ShowWhen();

  bool plotted_ = false;
  bool dspUsed_ = false;
  QComboBox* save_ = nullptr;
  QComboBox* display_ = nullptr;
  QRadioButton* now_ = nullptr;
  QRadioButton* runTime_ = nullptr;
};

// Runs the dialog for the plot view's running kind. OK keeps the divisors; with "Now" the
// stored points are thinned at once and the display divisor returns to its value from before.
void RunReduceDialog(CG2DDraw& plot);

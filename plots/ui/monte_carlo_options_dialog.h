// The Monte Carlo Options dialog (Monte Carlo > Options...): the distribution (Uniform, Gauss,
// Worst Case), Monte Carlo on or off, the Number of Runs and the Report When expression of the
// running analysis kind; Functions offers the performance functions for Report When. OK writes
// them back; switching Monte Carlo on switches every stepping
// entry of the kind off, since the two exclude each other.
#pragma once

#include <string>

#include "engine/analysis_stepping.h"
#include "framework/ui/dialog_base.h"

class QListWidget;
class QRadioButton;
class CG2DDraw;

constexpr int kCommandMonteCarloOptions = 17145;
constexpr int kMonteCarloOptionsTemplate = 17145;
constexpr int kIdMonteCarloRuns = 17146;
constexpr int kIdMonteCarloGauss = 17147;  // 17146 + the distribution
constexpr int kIdMonteCarloUniform = 17148;
constexpr int kIdMonteCarloWorstCase = 17149;
constexpr int kIdMonteCarloReportWhen = 17150;
constexpr int kIdMonteCarloFunctions = 17151;
constexpr int kMonteCarloFunctionsTemplate = 17161;
constexpr int kIdMonteCarloFunctionList = 101;
constexpr int kIdMonteCarloOn = 110;
constexpr int kIdMonteCarloOff = 111;

class CMCOptionsDlg : public CDialog2 {
 public:
  CMCOptionsDlg(MonteCarloOptions& options, AnalysisStepping& stepping, QWidget* parent);

  bool OnInitDialog() override;
  void OnOK() override;
  // Functions: the performance function chosen in the list goes into Report When at its
  // selection, with a blank before and after it.
  void OnFunctions();

  bool committed = false;

 private:
  MonteCarloOptions& options_;
  AnalysisStepping& stepping_;
  QRadioButton* distribution_[3] = {};  // Gauss, Uniform, Worst Case (distributions 1 to 3)
  QRadioButton* on_ = nullptr;
  QRadioButton* off_ = nullptr;
  QLineEdit* runs_ = nullptr;
  QLineEdit* reportWhen_ = nullptr;
};

// The list of the performance functions (Monte Carlo Options' Functions button): one line per
// function, its name with the arguments it takes. OK (or a double click) takes the chosen line.
class CMCListBoxDlg : public CDialog2 {
 public:
  explicit CMCListBoxDlg(QWidget* parent);
  void OnOK() override;
  // The chosen line after OK; empty when none was chosen.
  std::string chosen;

 private:
  QListWidget* list_ = nullptr;
};

// Runs the dialog for the plot view's running analysis kind (nothing without an analysis); the
// circuit is marked changed when OK wrote the options.
void RunMonteCarloOptions(CG2DDraw& plot);

// The Stepping dialog (F11, and the Analysis Limits dialog's "Stepping..." button): the ten
// stepping entries of the running analysis kind, two at a time, with the kind's Simultaneous or
// Nested choice. Each panel chooses what to step (a part, "<model type> <model name>" or a
// define, by the parameter type), the parameter, From, To and Step Value (or a List of values),
// the method and whether it steps. "<<" and ">>" page through the entries. OK writes all ten
// entries back; an entry that is on switches Monte Carlo off for the kind.
#pragma once

#include <array>

#include "engine/analysis_stepping.h"
#include "framework/ui/dialog_base.h"
#include "netlist/steppable_names.h"

class QComboBox;
class QGroupBox;
class QRadioButton;
class CG2DDraw;

constexpr int kSteppingDialogTemplate = 18100;
// Controls of the left panel; the right panel's are these + kSteppingRightOffset.
constexpr int kIdStepName = 18101;
constexpr int kIdStepParam = 18102;
constexpr int kIdStepFrom = 18103;
constexpr int kIdStepTo = 18104;
constexpr int kIdStepValue = 18105;
constexpr int kIdStepLinear = 18106;
constexpr int kIdStepLog = 18107;
constexpr int kIdStepList = 18108;
constexpr int kIdStepComponent = 18109;
constexpr int kIdStepModel = 18110;
constexpr int kIdStepSymbolic = 18111;
constexpr int kIdStepGroup = 18112;
constexpr int kIdStepYes = 18113;
constexpr int kIdStepNo = 18114;
constexpr int kSteppingRightOffset = 20;
constexpr int kIdStepSimultaneous = 18115;
constexpr int kIdStepNested = 18116;
constexpr int kIdStepPrevious = 18135;
constexpr int kIdStepNext = 18136;

class CSteppingDlg : public CDialog2 {
 public:
  CSteppingDlg(AnalysisStepping& stepping, MonteCarloOptions& monteCarlo, SteppableNames names, QWidget* parent);

  bool OnInitDialog() override;
  void OnOK() override;

  // The index of the entry the left panel shows (0 to 8).
  int LeftIndex() const { return index_; }
  // Set when OK wrote the entries back.
  bool committed = false;

 private:
  struct Panel {
    QGroupBox* group = nullptr;
    QComboBox* name = nullptr;
    QComboBox* param = nullptr;
    QLineEdit* from = nullptr;
    QLineEdit* to = nullptr;
    QLineEdit* step = nullptr;
    QRadioButton* yes = nullptr;
    QRadioButton* no = nullptr;
    QRadioButton* linear = nullptr;
    QRadioButton* log = nullptr;
    QRadioButton* list = nullptr;
    QRadioButton* component = nullptr;
    QRadioButton* model = nullptr;
    QRadioButton* symbolic = nullptr;
  };
  QWidget* MakePanel(Panel& panel, int offset);
  // The panels show the entries index and index + 1.
  void ShowPanels();
  // The panels' controls go into the copies of their entries.
  void StorePanels();
  void Page(int delta);
  // Previous and Next: the panels show the entries one before or one after.
  void OnSteppingPrevious();
  void OnSteppingNext();
  // The name list of the panel's parameter type, the entry's name selected (else the first).
  void FillSteppableNameList(Panel& panel, const std::string& selected);
  // The parameters of the panel's name, `selected` chosen (else the first).
  void FillSteppableParamList(Panel& panel, const std::string& selected);
  const std::vector<SteppableName>& NamesOfType(const Panel& panel) const;
  // To and Step Value are enabled unless the panel's method is List.
  void OnSteppingMethod(Panel& panel);
  // A Parameter Type button: the panel's name and parameter lists filled again.
  void OnSteppingParamType(Panel& panel);
  // A typed name or parameter matched to an item of its list; a name refills the parameters.
  void OnSteppingNameChange(Panel& panel);
  void OnSteppingParameterChange(Panel& panel);

  AnalysisStepping& stepping_;
  MonteCarloOptions& monteCarlo_;
  SteppableNames names_;
  std::array<StepEntryTexts, kStepEntryCount> entries_{};
  std::array<Panel, 2> panels_{};
  QRadioButton* simultaneous_ = nullptr;
  QRadioButton* nested_ = nullptr;
  int index_ = 0;
  bool quiet_ = false;  // the controls are being filled: their handlers keep still
};

// Runs the dialog for the plot view's running analysis kind, with the names of its built circuit;
// the circuit is marked changed when OK wrote the entries.
void RunSteppingDialog(CG2DDraw& plot, const SteppableNames& names);

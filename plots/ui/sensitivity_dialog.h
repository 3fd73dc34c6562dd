// The Sensitivity Analysis dialog (Analysis > Sensitivity..., Alt+6): up to ten output
// expressions typed into the grid's first column, the input variables chosen from the circuit's
// parts, models or defines (by the parameter type) and their parameters, and Calculate. With One,
// the chosen parameter's Sensitivity and Sensitivity (%/%) fill the grid beside each output; with
// Multiple, every chosen variable is computed and the report is written beside the circuit file
// (its extension "sen"), the dialog closes and the report is shown.
#pragma once

#include <string>
#include <vector>

#include <QPointer>

#include "circuitfiles/sensitivity_settings.h"
#include "framework/ui/dialog_base.h"
#include "netlist/sensitivity.h"
#include "netlist/steppable_names.h"

class QListWidget;
class QWidget;
class QRadioButton;
class QTableWidget;
class CCTDraw;

constexpr int kCommandSensitivity = 17250;
constexpr int kSensitivityTemplate = 17250;
constexpr int kIdSensitivityGrid = 17251;
constexpr int kIdSensitivityComponent = 17252;
constexpr int kIdSensitivityModel = 17253;
constexpr int kIdSensitivitySymbolic = 17254;
constexpr int kIdSensitivityCalculate = 17255;
constexpr int kIdSensitivityOne = 17256;
constexpr int kIdSensitivityMultiple = 17257;
constexpr int kIdSensitivitySingleParams = 17258;
constexpr int kIdSensitivityAllOn = 17259;
constexpr int kIdSensitivityDefault = 17260;
constexpr int kIdSensitivityAllOff = 17261;
constexpr int kIdSensitivityNames = 17262;
constexpr int kIdSensitivityParams = 17263;
// "%WThe sensitivity calculation was stopped after %d of %d input variables."
constexpr int kSensitivityStoppedWarning = 31250;

class CSensitivityAnalysisDlg : public CDialog2 {
 public:
  CSensitivityAnalysisDlg(CCTDraw& circuit_view, QWidget* parent);

  bool OnInitDialog() override;
  // Close; during a calculation (Esc, the close box) a request to stop it.
  void OnCancel() override;
  // Computes the outputs' sensitivities to the chosen variables. With Multiple, Esc or the close
  // box stops the calculation between two variables: the report holds the variables done and
  // says that it stops there.
  void RunSensitivity();

  // The report file a Multiple calculation wrote (empty when none).
  const std::string& ReportPath() const { return reportPath_; }
  const std::vector<SensitivityRow>& Rows() const { return rows_; }

 private:
  void FillSensitivityNameList();
  void FillSensitivityParamList();
  // The stored variables of the selected name follow the active parameter list's selection.
  void SyncSensitivityParams();
  void OnSensitivityParamType(int type);
  void OnSensitivityOneMultiple(bool multiple);
  // All On (defines too), Default (parts and models) and All Off (`any` false): the stored
  // variables replaced, the parameter list filled again.
  void SelectAllSensitivityParams(bool defines, bool any);
  void OnSensitivityAllOn();
  void OnSensitivityDefault();
  void OnSensitivityAllOff();
  // A new name chosen: its parameters are listed.
  void OnSensitivityNameChange();
  // The stored variables that no longer name a part, model or define of the circuit go.
  void ValidateSensitivityParams();
  void ShowMode();
  const std::vector<SteppableName>& NamesOfType() const;
  std::vector<std::string> ReadSensitivityOutputs() const;
  // Keeps the outputs and choices in the circuit.
  void StoreSettings();
  // Close (and Esc or the close box while no calculation runs): the outputs are kept and the
  // dialog closes.
  void OnSensitivityClose();
  // Handles the waiting events; whether the user asked the calculation to stop.
  bool StopAsked();

  // While a calculation runs: the controls disabled, and enabled again after it.
  class CalculationScope {
   public:
    explicit CalculationScope(CSensitivityAnalysisDlg& dialog);
    ~CalculationScope();
    CalculationScope(const CalculationScope&) = delete;
    CalculationScope& operator=(const CalculationScope&) = delete;

   private:
    CSensitivityAnalysisDlg& dialog_;
    std::vector<QPointer<QWidget>> disabled_;
  };

  CCTDraw& view_;
  SensitivitySettings settings_;
  std::vector<SensitivityVariable>& variables_;
  SteppableNames names_;
  QTableWidget* grid_ = nullptr;
  QListWidget* nameList_ = nullptr;
  QListWidget* multipleParams_ = nullptr;
  QListWidget* singleParams_ = nullptr;
  QRadioButton* component_ = nullptr;
  QRadioButton* model_ = nullptr;
  QRadioButton* symbolic_ = nullptr;
  QRadioButton* one_ = nullptr;
  QRadioButton* multiple_ = nullptr;
  std::vector<SensitivityRow> rows_;
  std::string reportPath_;
  bool quiet_ = false;  // the lists are being filled: their handlers keep still
  bool calculating_ = false;
  bool stopAsked_ = false;
};

// The report file of a circuit file: its extension replaced by "sen" ("OUT" when it is "SEN").
std::string SensitivityReportPath(const std::string& circuit_path);
// Runs the dialog for the circuit window; the path of the report a Multiple calculation wrote,
// else empty.
std::string RunSensitivityDialog(CCTDraw& circuit_view);

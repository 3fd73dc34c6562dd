// The Transfer Function dialog (Analysis > Transfer Function..., Alt+5): the user picks an output
// expression (the circuit's recent ones are offered) and an input source (the circuit's sources)
// and presses Calculate; the small-signal DC transfer function, the input impedance the source
// sees and the output impedance at the output appear in three read-only fields. With Place Text
// on, a schematic also gets the results as a grid text, which a later Calculate replaces.
#pragma once

#include <string>

#include "framework/ui/dialog_base.h"
#include "netlist/transfer_function.h"

class QCheckBox;
class CCTDraw;

constexpr int kCommandTransferFunction = 17230;
constexpr int kTransferFunctionTemplate = 17230;
constexpr int kIdTransferOutput = 17231;
constexpr int kIdTransferSource = 17232;
constexpr int kIdTransferFunction = 17233;
constexpr int kIdTransferInputImpedance = 17234;
constexpr int kIdTransferOutputImpedance = 17235;
constexpr int kIdTransferCalculate = 17236;
constexpr int kIdTransferPlaceText = 17237;
constexpr int kIdDialogClose = 23;
// The dialog ends with this code when a calculation failed; the command opens it again.
constexpr int kTransferDialogAgain = 4;

class CTransferFunctionDlg : public CDialog2 {
 public:
  CTransferFunctionDlg(CCTDraw& circuit_view, QWidget* parent);

  bool OnInitDialog() override;
  // Computes the three results of the chosen output and source and shows them.
  void OnCalculate();

  // The last calculation's results.
  const TransferFunctionResult& Result() const { return result_; }

 private:
  // The output combo from the circuit's recent outputs, the source combo from its sources.
  void FillOutputs();
  void FillSourceCombo();
  // The results as a grid text of the schematic: the one that begins with "Output Expression ="
  // takes the new text, else a new one is placed.
  void PlaceResultText(const std::string& output, const std::string& source);

  CCTDraw& view_;
  QComboBox* output_ = nullptr;
  QComboBox* source_ = nullptr;
  QLineEdit* transfer_ = nullptr;
  QLineEdit* inputImpedance_ = nullptr;
  QLineEdit* outputImpedance_ = nullptr;
  QCheckBox* placeText_ = nullptr;
  TransferFunctionResult result_;
};

// Runs the dialog for the circuit window (again while it ends with kTransferDialogAgain).
void RunTransferFunctionDialog(CCTDraw& circuit_view);
// After the operating points of the transfer function or the sensitivity analysis: their
// progress text leaves the status bar and the mode text shows again.
void ShowOperatingPointDialogStatus();
// Whether the dialogs of the operating point (transfer function, sensitivity) can open for the
// window: a circuit window while no analysis is set up.
bool OperatingPointDialogsAllowed(const CCTDraw* circuit_view);

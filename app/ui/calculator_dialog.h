// The Calculator (command 17312): a modeless dialog in which the user types an expression and
// sees its value in the number format chosen in the dialog. The expressions that worked are
// offered again in the expression box's list.
#pragma once

#include "framework/ui/dialog_base.h"
#include "framework/ui/input_dialogs.h"

class QComboBox;
class QPlainTextEdit;

constexpr int kCommandCalculator = 17312;
constexpr int kCalculatorTemplate = 17312;
constexpr int kCalculatorExpressionId = 10;
constexpr int kCalculatorResultId = 100;
constexpr int kCalculatorCalculateId = 5800;
constexpr int kCalculatorCloseId = 23;

class CCalcDlg : public CDialog2 {
 public:
  explicit CCalcDlg(QWidget* parent);
  ~CCalcDlg() override;

  bool OnInitDialog() override;
  // Close, the close box and Esc end the calculator.
  void OnOK() override { Evaluate(); }
  void OnCancel() override;

  void Evaluate();
  // The result shown does not belong to the typed expression.
  bool Stale() const { return stale_ != 0; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void FillHistory();

  CFormatCtrl format_;
  QComboBox* expression_ = nullptr;
  QPlainTextEdit* result_ = nullptr;
  int32_t stale_ = 1;
  bool evaluating_ = false;
};

// The one calculator while it is open; null when it is closed.
CCalcDlg* Calculator();

// The Calculator command: brings the open calculator to the top, else opens it.
void OpenCalculator(QWidget* main_window);

/*
 * Runs the calculator, a modeless dialog of which one exists at a time. The Calculate button, the
 * format choices and the digits field all lead to Evaluate, which reads the number format from the
 * controls, evaluates the text with the names now in force, and updates the result, the history
 * and the preferences. Two flags steer this: stale_ is 0 while the last evaluation gave a value,
 * and evaluating_ stops Evaluate from being entered again by the changes it makes itself.
 */
#include "app/ui/calculator_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/calculator.h"
#include "app/preferences_settings.h"
#include "app/ui/main_frame.h"
#include "core/last_used.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/dialog_host.h"
#include "platform/ui/control_ids.h"
#include "plots/analysis_session.h"
#include "plots/open_analysis.h"

namespace {

// Set by OpenCalculator and cleared by the destructor, since the dialog deletes itself when
// closed.
CCalcDlg* the_calculator = nullptr;
// Kept outside the dialog, because each dialog object ends when it is closed.
DialogPosition calculator_position;

// The names an evaluation may use: those of the circuit under analysis while one runs, else the
// global include file's.
CalculatorContext CurrentCalculatorContext(MessageWindow* owner) {
  Circuit* circuit = CurrentCircuitView != nullptr ? &CurrentCircuitView->circuit : nullptr;
  CalculatorContext context = AnalysisCalculatorContext(circuit, OpenAnalysisKind(), CurrentPlotView != nullptr, owner);
  const AnalysisSession* session = ProgramAnalysisSession();
  // A negative kind means that no analysis is open, and the expressions then stay as
  // AnalysisCalculatorContext set them. The pointer leads into the session, so a context is made
  // afresh for each evaluation.
  if (session != nullptr && session->OpenKind() >= 0) context.expressions = &session->RunExpressions();
  return context;
}

}  // namespace

CCalcDlg* Calculator() { return the_calculator; }

void OpenCalculator(QWidget* main_window) {
  if (the_calculator != nullptr) {
    ActivateWindow(*the_calculator);
    return;
  }
  the_calculator = new CCalcDlg(main_window);
  the_calculator->show();
}

CCalcDlg::CCalcDlg(QWidget* parent) : CDialog2(kCalculatorTemplate, &calculator_position, parent) {
  setWindowTitle(QStringLiteral("Calculator"));
  // Closing destroys the object, so it must be created with new and needs no delete.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  helpId = kCalculatorTemplate;

  auto* layout = new QVBoxLayout(this);
  expression_ = new QComboBox(this);
  expression_->setEditable(true);
  // Stops the combo box from adding typed text by itself on Enter; the list comes from the
  // calculator's history alone.
  expression_->setInsertPolicy(QComboBox::NoInsert);
  expression_->lineEdit()->setMaxLength(static_cast<int>(kCalculatorExpressionLength));
  expression_->setMinimumWidth(320);
  SetControlId(*expression_, kCalculatorExpressionId);
  layout->addWidget(expression_);

  result_ = new QPlainTextEdit(this);
  result_->setReadOnly(true);
  result_->setFixedHeight(result_->fontMetrics().lineSpacing() * 3 + 12);
  SetControlId(*result_, kCalculatorResultId);
  layout->addWidget(result_);

  auto* row = new QHBoxLayout();
  row->addWidget(MakeFormatControls(*this, 0, "Format"));
  auto* buttons = new QVBoxLayout();
  for (const auto& [id, text] : {std::pair{kCalculatorCalculateId, "Calculate"}, std::pair{kCalculatorCloseId, "&Close"},
                                 std::pair{kIdHelp, "&Help..."}}) {
    auto* button = new QPushButton(QString::fromUtf8(text), this);
    SetControlId(*button, id);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  row->addLayout(buttons);
  layout->addLayout(row);

  auto* calculate = static_cast<QPushButton*>(Control(kCalculatorCalculateId));
  calculate->setDefault(true);
  connect(calculate, &QPushButton::clicked, this, [this] { Evaluate(); });
  connect(static_cast<QPushButton*>(Control(kCalculatorCloseId)), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(static_cast<QPushButton*>(Control(kIdHelp)), &QPushButton::clicked, this, [this] { OnHelp(); });
  // These controls are made by MakeFormatControls, so the connections must come after that call.
  for (int id : {kFormatScientific, kFormatEngineering, kFormatNone}) {
    connect(static_cast<QAbstractButton*>(Control(id)), &QAbstractButton::clicked, this, [this] { Evaluate(); });
  }
  // A new digit count shows the same value again at once, while the value belongs to the text.
  connect(static_cast<QLineEdit*>(Control(kFormatDigits)), &QLineEdit::textChanged, this, [this] {
    if (stale_ == 0) Evaluate();
  });
}

CCalcDlg::~CCalcDlg() {
  if (the_calculator == this) the_calculator = nullptr;
  if (CurrentDialog == this) CurrentDialog = nullptr;
}

bool CCalcDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  expression_->setEditText(QString::fromStdString(LastCalculatorExpression()));
  // Set before the format controls are attached, so that a change to the digits field during
  // Attach does not start an evaluation.
  stale_ = 1;
  format_.Attach(*this, Preferences().calculator_format.code, 0);
  FillHistory();
  return true;
}

void CCalcDlg::FillHistory() {
  // Clearing the list also clears the edit field, so the typed text is saved here and put back at
  // the end.
  const QString typed = expression_->currentText();
  expression_->clear();
  FillComboFromList(CalculatorHistory(), *expression_);
  expression_->setEditText(typed);
}

void CCalcDlg::Evaluate() {
  // Storing the format may rewrite the digits field, which asks for an evaluation again.
  if (evaluating_) return;
  evaluating_ = true;
  // A copy: the preferences take the new format only once a value that is not digital has come
  // out.
  FormatCode format = Preferences().calculator_format;
  format_.Store(*this, format);
  const CalculatorResult result =
      EvaluateCalculatorExpression(expression_->currentText().toStdString(), CurrentCalculatorContext(TheMainFrame), format);
  switch (result.outcome) {
    case CalculatorOutcome::kEmpty:
      // Each early return must reset the flag, or the dialog would never evaluate again.
      evaluating_ = false;
      return;
    case CalculatorOutcome::kDefinitionsFailed:
      // The old result stays on show but is marked stale, so a new digit count does not evaluate
      // again.
      stale_ = 1;
      evaluating_ = false;
      return;
    case CalculatorOutcome::kError:
      // Leaves the switch rather than the function, so the error text is shown in the result
      // field.
      stale_ = 1;
      break;
    case CalculatorOutcome::kValue:
      stale_ = 0;
      FillHistory();
      if (!result.digital) Preferences().calculator_format = format;
      break;
  }
  expression_->setEditText(QString::fromStdString(LastCalculatorExpression()));
  QString shown = QString::fromStdString(result.text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result_->setPlainText(shown);
  // Each change in the digits field evaluates, so the focus stays there while the user types a
  // number; otherwise it goes back to the expression.
  if (focusWidget() != Control(kFormatDigits)) expression_->setFocus();
  evaluating_ = false;
}

void CCalcDlg::OnCancel() {
  SavePosition();
  hide();
  // Cleared before the main frame is activated, so the hidden dialog is no longer the current one
  // by then.
  if (CurrentDialog == this) CurrentDialog = nullptr;
  if (TheMainFrame != nullptr) ActivateWindow(*TheMainFrame);
  RefreshActiveSchematic();
  // Comes last, because closing leads to the deletion of this object.
  close();
}

void CCalcDlg::changeEvent(QEvent* event) {
  // The active calculator is the current dialog, so that the keys it is given stay its own.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) CurrentDialog = this;
  CDialog2::changeEvent(event);
}

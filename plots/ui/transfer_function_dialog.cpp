/*
 * Lets the user compute a small-signal transfer function for a circuit and keeps the choices in
 * the document's transferFunction settings. The combos are filled from those settings and from a
 * quiet operating point of the circuit. A calculation stores the typed texts first, then computes,
 * shows the results and optionally writes them into the schematic. A failed calculation ends the
 * dialog with a code that makes the run loop build a new one, which gets its fields back from the
 * stored settings.
 */
#include "plots/ui/transfer_function_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "circuit/circuit.h"
#include "circuit/grid_text.h"
#include "circuitfiles/circuit_document.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/text_edit.h"
#include "engine/analysis_runs.h"
#include "engine/run_status.h"
#include "framework/ui/circuit_window.h"
#include "netlist/quiet_operating_point.h"
#include "platform/ui/control_ids.h"
#include "plots/dc_sweep_names.h"
#include "plots/open_analysis.h"

namespace {

// The output field keeps at most 100 characters, the source field 50.
constexpr int kTransferOutputLimit = 100;
constexpr int kTransferSourceLimit = 50;
// Where a new grid text of the results goes.
constexpr int kResultTextX = 2;
constexpr int kResultTextY = 13;
// PlaceResultText finds the text to replace by this beginning, so the text it writes has to start
// the same way for the next calculation to find it.
constexpr std::string_view kResultTextStart = "Output Expression =";

// Puts the text at the front of the recent outputs; one already there (without regard to case)
// moves to the front, else the last drops out.
void PutFirst(std::array<std::string, CLastUsed::kMaxSlots>& outputs, const std::string& text) {
  // Starting at the last slot makes a text that is not in the list push the last one out. With A,
  // B, C in three slots, B gives B, A, C and a new D gives D, A, B. The text must not refer to one
  // of the slots, because the shift would overwrite it before it is stored.
  size_t found = outputs.size() - 1;
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (EqualsNoCase(outputs[i], text)) {
      found = i;
      break;
    }
  }
  // Runs downwards so that a slot is copied before it is overwritten.
  for (size_t i = found; i > 0; --i) outputs[i] = outputs[i - 1];
  outputs[0] = text;
}

QLineEdit* ResultField(QWidget& parent, int id) {
  auto* field = new QLineEdit(&parent);
  field->setReadOnly(true);
  SetControlId(*field, id);
  return field;
}

// The current text of an editable combo is what stands in its edit field, so a typed text counts
// even when it is not in the list.
std::string TransferFieldText(const QComboBox& combo) {
  std::string text = combo.currentText().toStdString();
  Trim(text);
  return text;
}

}  // namespace

void ShowOperatingPointDialogStatus() {
  RunStatus& status = ProgramRunStatus();
  status.ShowStatusPrompt(std::string());
  status.ShowModeText();
}

// The null test comes first, so a command without a circuit window is simply refused. OnCalculate
// repeats the two analysis tests for itself.
bool OperatingPointDialogsAllowed(const CCTDraw* circuit_view) {
  return circuit_view != nullptr && OpenAnalysisKind() == -1 && !EngineRunInProgress();
}

CTransferFunctionDlg::CTransferFunctionDlg(CCTDraw& circuit_view, QWidget* parent)
    : CDialog2(kTransferFunctionTemplate, nullptr, parent), view_(circuit_view) {
  setWindowTitle("Transfer Function");
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QGridLayout;
  output_ = new QComboBox(this);
  // A combo has a line edit only once it is editable, so this has to come before the length limit
  // is set.
  output_->setEditable(true);
  // Without this, pressing Enter would add the typed text to the list, which is meant to hold the
  // stored outputs only.
  output_->setInsertPolicy(QComboBox::NoInsert);
  output_->lineEdit()->setMaxLength(kTransferOutputLimit);
  output_->setMinimumContentsLength(24);
  SetControlId(*output_, kIdTransferOutput);
  source_ = new QComboBox(this);
  source_->setEditable(true);
  source_->setInsertPolicy(QComboBox::NoInsert);
  source_->lineEdit()->setMaxLength(kTransferSourceLimit);
  SetControlId(*source_, kIdTransferSource);
  transfer_ = ResultField(*this, kIdTransferFunction);
  inputImpedance_ = ResultField(*this, kIdTransferInputImpedance);
  outputImpedance_ = ResultField(*this, kIdTransferOutputImpedance);
  const std::pair<const char*, QWidget*> rows[] = {{"Output Expression", output_},
                                                   {"Input Source Name", source_},
                                                   {"Transfer Function", transfer_},
                                                   {"Input Impedance", inputImpedance_},
                                                   {"Output Impedance", outputImpedance_}};
  int row = 0;
  for (const auto& [label, control] : rows) {
    fields->addWidget(new QLabel(label, this), row, 0);
    fields->addWidget(control, row++, 1);
  }
  layout->addLayout(fields);
  placeText_ = new QCheckBox("Place Text", this);
  SetControlId(*placeText_, kIdTransferPlaceText);
  layout->addWidget(placeText_);
  layout->addLayout(MakeButtonRow(*this, {{kIdTransferCalculate, "Calculate"}, {kIdDialogClose, "&Close"}, {kIdHelp, "&Help..."}}));
  // The buttons are looked up by id, so the row must have been made before. The cast is unchecked:
  // these ids must belong to push buttons.
  connect(static_cast<QPushButton*>(Control(kIdTransferCalculate)), &QPushButton::clicked, this, [this] { OnCalculate(); });
  connect(static_cast<QPushButton*>(Control(kIdDialogClose)), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(static_cast<QPushButton*>(Control(kIdHelp)), &QPushButton::clicked, this, [this] { OnHelp(); });
}

bool CTransferFunctionDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  helpId = kTransferFunctionTemplate;
  FillSourceCombo();
  FillOutputs();
  const TransferFunctionSettings& settings = view_.Document().analysisFile.transferFunction;
  // A text circuit has no grid texts to place.
  placeText_->setEnabled(view_.circuit.IsSchematic());
  placeText_->setChecked(view_.circuit.IsSchematic() && settings.placeText != 0);
  // Filling the source combo has begun a service run of the circuit, so the status bar is put back
  // here too.
  ShowOperatingPointDialogStatus();
  return true;
}

void CTransferFunctionDlg::FillOutputs() {
  // Read before clear(), which also empties the edit field.
  const std::string current = TransferFieldText(*output_);
  output_->clear();
  for (const std::string& text : view_.Document().analysisFile.transferFunction.outputs) {
    if (!text.empty()) output_->addItem(QString::fromStdString(text));
  }
  // Adding the first item to an empty combo also puts it into the edit field, so the user's text
  // is set again last. With no text there, the most recent output is shown.
  output_->setEditText(current.empty() && output_->count() > 0 ? output_->itemText(0) : QString::fromStdString(current));
}

void CTransferFunctionDlg::FillSourceCombo() {
  const std::string& kept = view_.Document().analysisFile.transferFunction.inputSource;
  // An empty list is taken as the first filling, and the name comes from the settings. Later the
  // name in the field is kept.
  const std::string current = source_->count() > 0 ? TransferFieldText(*source_) : kept;
  source_->clear();
  view_.CommitTextArea();
  std::vector<std::string> names;
  {
    // The names are strings of their own, so they outlive the operating point, which is destroyed
    // at the end of this block. If the run cannot begin, the list stays empty.
    QuietOperatingPoint point(view_.circuit);
    if (point.BeginServiceRun() == kOk) names = SweepSourceNames(point.Driver().Context(), true);
  }
  for (const std::string& name : names) source_->addItem(QString::fromStdString(name));
  if (!current.empty()) {
    // Sets the text without selecting an item, so a stored name stays visible even when the
    // circuit has no such source.
    source_->setEditText(QString::fromStdString(current));
  } else if (source_->count() > 0) {
    source_->setCurrentIndex(0);
  }
}

void CTransferFunctionDlg::OnCalculate() {
  TransferFunctionSettings& settings = view_.Document().analysisFile.transferFunction;
  // Stored before the test below, so the check box is remembered even when the calculation is
  // refused.
  settings.placeText = placeText_->isChecked() ? 1 : 0;
  // Nothing while an analysis runs.
  if (EngineRunInProgress() || OpenAnalysisKind() != -1) return;
  view_.CommitTextArea();
  const std::string output = TransferFieldText(*output_);
  const std::string source = TransferFieldText(*source_);
  // An empty output would push a real one out of the recent list.
  if (!output.empty()) PutFirst(settings.outputs, output);
  // Only the stored name is cut to this length; the calculation gets the whole text.
  settings.inputSource = source.substr(0, kTransferInputLength);
  view_.Edit(kEditSettings);
  FillOutputs();
  // FillOutputs offers the most recent output when the field is empty. This puts back the text
  // that is really computed, even an empty one.
  output_->setEditText(QString::fromStdString(output));

  const int error = ComputeTransferFunction(view_.circuit, output, source, result_);
  transfer_->setText(QString::fromStdString(result_.transferText));
  inputImpedance_->setText(QString::fromStdString(result_.inputImpedanceText));
  outputImpedance_->setText(QString::fromStdString(result_.outputImpedanceText));
  // The sources as the circuit now has them (a circuit that did not build was reported once).
  if (error == kOk) FillSourceCombo();
  ShowOperatingPointDialogStatus();
  if (placeText_->isChecked() && view_.circuit.IsSchematic()) PlaceResultText(output, source);
  // The new dialog starts from the settings stored above, so the user finds the same output and
  // source again.
  if (error != kOk) EndDialog(kTransferDialogAgain);
}

void CTransferFunctionDlg::PlaceResultText(const std::string& output, const std::string& source) {
  const std::string text = TransferFunctionText(output, source, result_);
  Circuit& circuit = view_.circuit;
  GridTextItem* target = nullptr;
  for (GridTextItem* item = circuit.gridTexts.head; item != nullptr; item = item->next) {
    // Flags are passed over, and the first match wins. The beginning has 19 characters, so "output
    // expression = V(1)" matches and a bare "Output" does not.
    if (!item->IsFlag() && item->text.size() >= kResultTextStart.size() &&
        EqualsNoCase(std::string_view(item->text).substr(0, kResultTextStart.size()), kResultTextStart)) {
      target = item;
      break;
    }
  }
  if (target == nullptr) {
    target = view_.NewGridTextObject();
    if (target == nullptr) return;
    // Only a new text gets the default position; a reused one stays where the user moved it.
    target->x = kResultTextX;
    target->y = kResultTextY;
  }
  target->text = text;
  // Sets the lowest bit and leaves the other selection bits as they are.
  target->selection |= 1;
  view_.Edit(kEditSettings);
  view_.InvalidateAll();
}

void RunTransferFunctionDialog(CCTDraw& circuit_view) {
  if (!OperatingPointDialogsAllowed(&circuit_view)) return;
  int result = kTransferDialogAgain;
  while (result == kTransferDialogAgain) {
    // Built anew in each pass, so the failed dialog and its results are gone before the next one
    // opens. Any other end code leaves the loop.
    CTransferFunctionDlg dialog(circuit_view, circuit_view.window());
    result = dialog.DoModal();
  }
}

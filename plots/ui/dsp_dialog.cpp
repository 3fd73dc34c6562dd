/*
 * Edits one DspControl through a modal form and, once accepted, copies it into the circuit's
 * document. RunDspDialog picks the control of the running analysis kind and hands it over by
 * reference; the form shows a copy with its gaps filled, and OnOK alone writes back. The committed
 * flag carries the outcome out to RunDspDialog, which then updates the document record, flags the
 * kind's limits as changed and marks the circuit edited.
 */
#include "plots/ui/dsp_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/string_table.h"
#include "core/text_edit.h"
#include "framework/ui/circuit_window.h"
#include "platform/ui/control_ids.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"

namespace {

// The labels of the two limits.
constexpr int kUpperTimeLabel = 10151;
constexpr int kLowerTimeLabel = 10152;
constexpr int kUpperFrequencyLabel = 10153;
constexpr int kLowerFrequencyLabel = 10154;

QLineEdit* DspField(QWidget& parent, int id) {
  auto* field = new QLineEdit(&parent);
  field->setMaxLength(static_cast<int>(kDspFieldLength));
  SetControlId(*field, id);
  return field;
}

// Trims a copy, so the field on screen keeps what was typed.
std::string DspFieldText(const QLineEdit& field) {
  std::string text = field.text().toStdString();
  Trim(text);
  return text;
}

}  // namespace

// `control` is kept by reference and must outlive the dialog. The fields stay blank until
// OnInitDialog fills them.
CDSPDlg::CDSPDlg(DspControl& control, int analysis_kind, std::string time_range, QWidget* parent)
    : CDialog2(kDspDialogTemplate, nullptr, parent), control_(control), timeRange_(std::move(time_range)) {
  setWindowTitle("DSP Control Parameters");
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QGridLayout;
  // Time limits for a transient analysis; the AC and DC analyses' limits carry the frequency
  // labels.
  const bool time = analysis_kind == kKindTransient;
  auto* upper_label = new QLabel(QString::fromStdString(StringText(time ? kUpperTimeLabel : kUpperFrequencyLabel)), this);
  auto* lower_label = new QLabel(QString::fromStdString(StringText(time ? kLowerTimeLabel : kLowerFrequencyLabel)), this);
  SetControlId(*upper_label, kIdDspUpperLabel);
  SetControlId(*lower_label, kIdDspLowerLabel);
  upper_ = DspField(*this, kIdDspUpper);
  lower_ = DspField(*this, kIdDspLower);
  points_ = DspField(*this, kIdDspPoints);
  fields->addWidget(upper_label, 0, 0);
  fields->addWidget(upper_, 0, 1);
  fields->addWidget(lower_label, 1, 0);
  fields->addWidget(lower_, 1, 1);
  fields->addWidget(new QLabel("Number of Points", this), 2, 0);
  fields->addWidget(points_, 2, 1);
  layout->addLayout(fields);
  auto* status = new QGroupBox("DSP", this);
  auto* status_layout = new QHBoxLayout(status);
  auto* group = new QButtonGroup(status);
  on_ = new QRadioButton("On", status);
  off_ = new QRadioButton("Off", status);
  SetControlId(*on_, kIdDspOn);
  SetControlId(*off_, kIdDspOff);
  group->addButton(on_);
  group->addButton(off_);
  status_layout->addWidget(on_);
  status_layout->addWidget(off_);
  layout->addWidget(status);
  AddStandardButtons(*layout);
}

bool CDSPDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // The defaults go into a copy; filling control_ itself would leave them behind after Cancel.
  DspControl shown = control_;
  FillDspDefaults(shown, timeRange_);
  upper_->setText(QString::fromStdString(shown.upper));
  lower_->setText(QString::fromStdString(shown.lower));
  points_->setText(QString::fromStdString(shown.points));
  (shown.on ? on_ : off_)->setChecked(true);
  return true;
}

void CDSPDlg::OnOK() {
  // Stores what is shown, filled-in defaults included: an empty points text that opened as 1024 is
  // kept as 1024.
  control_.upper = DspFieldText(*upper_);
  control_.lower = DspFieldText(*lower_);
  control_.points = DspFieldText(*points_);
  control_.on = on_->isChecked();
  committed = true;
  CDialog2::OnOK();
}

void RunDspDialog(CG2DDraw& plot) {
  // The kind indexes arrays below, so it is range-checked before the cast, which would turn a
  // negative value into a huge index.
  if (!plot.AnalysisSetUp() || plot.analysisKind < 0 || plot.analysisKind >= kAnalysisKindCount) return;
  // The open limits dialog may hold a time range still being typed; it is stored first so that the
  // text read below is current.
  if (plot.limitsDialog != nullptr) plot.limitsDialog->ApplyToView();
  const size_t kind = static_cast<size_t>(plot.analysisKind);
  const std::string time_range = plot.analysis.Setups().kinds[kKindTransient].limits[kTransientTimeRange];
  CDSPDlg dialog(plot.analysis.dspControls[kind], plot.analysisKind, time_range, plot.window());
  dialog.DoModal();
  // Without a circuit view the accepted values stay in the control, but there is no document to
  // update.
  if (!dialog.committed || plot.circuitView == nullptr) return;
  // The circuit file keeps the window.
  if (kind < static_cast<size_t>(kDspKindCount)) {
    const DspControl& control = plot.analysis.dspControls[kind];
    DspSettings& kept = plot.circuitView->Document().analysisFile.dsp[kind];
    kept.on = control.on ? 1 : 0;
    kept.maximum = control.upper;
    kept.minimum = control.lower;
    kept.points = control.points;
  }
  // Flags the limits of this kind as changed, as an edited limits field does.
  plot.analysis.limitsChanged[kind] = true;
  plot.circuitView->Edit(kEditSettings);
}

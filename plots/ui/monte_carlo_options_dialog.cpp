/*
 * Edits the Monte Carlo settings of one analysis kind in place, through references the dialog
 * keeps to the caller's own data. The constructor builds the controls, OnInitDialog fills them,
 * and OnOK alone writes them back and sets committed. The Functions list is a second modal dialog
 * whose result only reaches the Report When field. RunMonteCarloOptions ties this to the plot and,
 * when a limits dialog is open, calls it before and after the edit.
 */
#include "plots/ui/monte_carlo_options_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/text_edit.h"
#include "framework/ui/circuit_window.h"
#include "platform/ui/control_ids.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"
#include "specialplots/perf_function_table.h"

namespace {
// The Number of Runs field takes at most 12 characters.
constexpr int kRunsTextLimit = 12;
}  // namespace

CMCOptionsDlg::CMCOptionsDlg(MonteCarloOptions& options, AnalysisStepping& stepping, QWidget* parent)
    : CDialog2(kMonteCarloOptionsTemplate, nullptr, parent), options_(options), stepping_(stepping) {
  setWindowTitle("Monte Carlo Options");
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;

  auto* distribution = new QGroupBox("Distribution", this);
  auto* distribution_layout = new QVBoxLayout(distribution);
  auto* distribution_group = new QButtonGroup(distribution);
  const std::pair<const char*, int> buttons[] = {
      {"Uniform", kIdMonteCarloUniform}, {"Gauss", kIdMonteCarloGauss}, {"Worst Case", kIdMonteCarloWorstCase}};
  for (const auto& [text, id] : buttons) {
    auto* button = new QRadioButton(text, distribution);
    SetControlId(*button, id);
    distribution_group->addButton(button);
    distribution_layout->addWidget(button);
    // The buttons appear in another order than the array keeps them: the index comes from the id,
    // so Gauss gives 17147 - 17146 - 1 = 0, Uniform 1 and Worst Case 2. OnInitDialog and OnOK rely
    // on index + 1 being the distribution.
    distribution_[id - kIdMonteCarloRuns - 1] = button;
  }
  top->addWidget(distribution);

  auto* status = new QGroupBox("Status", this);
  auto* status_layout = new QVBoxLayout(status);
  auto* status_group = new QButtonGroup(status);
  on_ = new QRadioButton("On", status);
  off_ = new QRadioButton("Off", status);
  SetControlId(*on_, kIdMonteCarloOn);
  SetControlId(*off_, kIdMonteCarloOff);
  status_group->addButton(on_);
  status_group->addButton(off_);
  status_layout->addWidget(on_);
  status_layout->addWidget(off_);
  top->addWidget(status);
  layout->addLayout(top);

  auto* fields = new QGridLayout;
  runs_ = new QLineEdit(this);
  runs_->setMaxLength(kRunsTextLimit);
  SetControlId(*runs_, kIdMonteCarloRuns);
  reportWhen_ = new QLineEdit(this);
  SetControlId(*reportWhen_, kIdMonteCarloReportWhen);
  auto* functions = new QPushButton("Functions", this);
  SetControlId(*functions, kIdMonteCarloFunctions);
  connect(functions, &QPushButton::clicked, this, [this] { OnFunctions(); });
  fields->addWidget(new QLabel("Number of Runs", this), 0, 0);
  fields->addWidget(runs_, 0, 1);
  fields->addWidget(new QLabel("Report When", this), 1, 0);
  fields->addWidget(reportWhen_, 1, 1);
  fields->addWidget(functions, 1, 2);
  layout->addLayout(fields);
  AddStandardButtons(*layout);
}

bool CMCOptionsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  runs_->setText(QString::fromStdString(options_.runs));
  reportWhen_->setText(QString::fromStdString(options_.reportWhen));
  const uint32_t chosen = options_.options & kMonteCarloDistributionMask;
  // With no distribution stored, chosen is 0 and would index before the array, so all three
  // buttons stay unchecked.
  if (chosen != 0) distribution_[chosen - 1]->setChecked(true);
  ((options_.options & kMonteCarloOn) != 0 ? on_ : off_)->setChecked(true);
  return true;
}

void CMCOptionsDlg::OnOK() {
  std::string runs = runs_->text().toStdString();
  Trim(runs);
  options_.runs = runs;
  options_.reportWhen = reportWhen_->text().toStdString();
  // The checked distribution makes the word anew (the on bit cleared); with none checked the
  // word keeps its distribution.
  for (uint32_t d = 1; d <= 3; ++d) {
    if (distribution_[d - 1]->isChecked()) options_.options = d;
  }
  // This matters when no distribution is checked and the old word, with its on bit, was kept. With
  // Worst Case and Off the word ends as 3; with On it is 3 plus the on bit.
  options_.options &= ~kMonteCarloOn;
  if (on_->isChecked()) {
    options_.options |= kMonteCarloOn;
    // Only the on bit goes; the entries keep their texts and other flags.
    for (StepEntryTexts& entry : stepping_.entries) entry.flags &= ~kStepOn;
  }
  // RunMonteCarloOptions looks at this flag, not at the result of DoModal, to learn whether the
  // options were written.
  committed = true;
  CDialog2::OnOK();
}

void CMCOptionsDlg::OnFunctions() {
  CMCListBoxDlg list(this);
  // With nothing selected in the field, insert works at the caret. A cancelled list or an empty
  // choice leaves the expression as it was.
  if (list.DoModal() == kIdOk && !list.chosen.empty()) reportWhen_->insert(QString::fromStdString(" " + list.chosen + " "));
  reportWhen_->setFocus();
}

CMCListBoxDlg::CMCListBoxDlg(QWidget* parent) : CDialog2(kMonteCarloFunctionsTemplate, nullptr, parent) {
  setWindowTitle("Functions");
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  SetControlId(*list_, kIdMonteCarloFunctionList);
  // The rows keep the order of the function table, since the list is not sorted.
  for (int row = 0; row < PerfFunctionCount(); ++row) list_->addItem(QString::fromStdString(PerfFunctionListLine(row)));
  list_->setMinimumWidth(320);
  layout->addWidget(list_);
  AddStandardButtons(*layout);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
}

void CMCListBoxDlg::OnOK() {
  // Without a selected line chosen stays empty, which OnFunctions treats like a cancel.
  if (QListWidgetItem* item = list_->currentItem(); item != nullptr && item->isSelected()) chosen = item->text().toStdString();
  CDialog2::OnOK();
}

void RunMonteCarloOptions(CG2DDraw& plot) {
  // The kind indexes the setups below, so it must lie in 0 to kAnalysisKindCount - 1.
  if (!plot.AnalysisSetUp() || plot.analysisKind < 0 || plot.analysisKind >= kAnalysisKindCount) return;
  if (plot.limitsDialog != nullptr) plot.limitsDialog->ApplyToView();
  AnalysisKindSetup& setup = plot.analysis.Setups().kinds[static_cast<size_t>(plot.analysisKind)];
  // The dialog holds references into this setup, which therefore has to stay in place until
  // DoModal returns.
  CMCOptionsDlg dialog(setup.monteCarlo, setup.stepping, plot.window());
  dialog.DoModal();
  // The options are the circuit's own: it is marked changed.
  if (dialog.committed && plot.circuitView != nullptr) plot.circuitView->Edit(kEditSettings);
  // The rows are synchronised after a cancel too.
  if (plot.limitsDialog != nullptr) plot.limitsDialog->LimitDlgSyncRows();
}

/*
 * Turns divisors into ordinal text for two editable combo boxes and parses the text back when OK
 * is pressed. RunReduceDialog is the way in: it reads the divisors of the plot's analysis kind,
 * shows CReduceDlg, and writes the results back only if OK accepted them and set committed. The
 * constructor only builds the controls; OnInitDialog must run before they show the values.
 * Choosing "Now" also thins the points already stored.
 */
#include "plots/ui/reduce_dialog.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/show_message.h"
#include "expr/expr_classes.h"
#include "platform/ui/control_ids.h"
#include "plots/ui/analysis_plot_window.h"

namespace {

// A divisor typed that is not a whole number of 1 or more.
constexpr int kMessageBadReduction = 19996;

// Each entry must be spelled as ReduceOrdinalText spells it, because ShowDivisor finds an entry by
// its text.
constexpr const char* kReduceChoices[] = {"1st",   "2nd",   "3rd",   "4th",   "5th",   "6th",   "7th",
                                          "8th",   "9th",   "10th",  "15th",  "20th",  "30th",  "40th",
                                          "50th",  "100th", "200th", "300th", "400th", "500th", "1000th"};

QComboBox* ReduceCombo(QWidget& parent, int id) {
  auto* combo = new QComboBox(&parent);
  combo->setEditable(true);
  // Typed text stays in the edit field and is not added to the list on Enter.
  combo->setInsertPolicy(QComboBox::NoInsert);
  for (const char* choice : kReduceChoices) combo->addItem(choice);
  SetControlId(*combo, id);
  return combo;
}

// Shows the divisor: its list entry when it has one, else its ordinal typed into the field.
void ShowDivisor(QComboBox& combo, int divisor) {
  const QString text = QString::fromStdString(ReduceOrdinalText(divisor));
  const int index = combo.findText(text, Qt::MatchFixedString);
  if (index >= 0) {
    combo.setCurrentIndex(index);
  } else {
    // Dropping the selection also clears the edit field, so the text must be set afterwards. A
    // divisor of 25 has no entry and appears as typed "25th".
    combo.setCurrentIndex(-1);
    combo.setEditText(text);
  }
}

}  // namespace

std::string ReduceOrdinalText(int number) {
  // The teens are told by the last two digits: 111 leaves 11 and keeps "th", while 121 leaves 21,
  // whose last digit 1 gives "st".
  const int last_two = number % 100;
  const char* suffix = "th";
  if (last_two < 11 || last_two > 13) {
    switch (number % 10) {
      case 1: suffix = "st"; break;
      case 2: suffix = "nd"; break;
      case 3: suffix = "rd"; break;
      default: break;
    }
  }
  return std::to_string(number) + suffix;
}

int ReduceLeadingNumber(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  long long number = 0;
  bool digits = false;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0; ++at) {
    digits = true;
    // Capping at every digit keeps the product within long long however many digits are typed;
    // "99999999999" ends as INT_MAX.
    number = std::min<long long>(number * 10 + (text[at] - '0'), INT_MAX);
  }
  return digits ? static_cast<int>(number) : 0;
}

CReduceDlg::CReduceDlg(int display_divisor, int save_divisor, bool plotted, bool dsp_used, QWidget* parent)
    : CDialog2(kReduceDialogTemplate, nullptr, parent),
      displayDivisor(display_divisor),
      saveDivisor(save_divisor),
      plotted_(plotted),
      dspUsed_(dsp_used) {
  setWindowTitle("Data Point Reduction");
  helpId = kReduceDialogTemplate;
  auto* layout = new QVBoxLayout(this);
  auto* rows = new QGridLayout;
  save_ = ReduceCombo(*this, kIdReduceSave);
  display_ = ReduceCombo(*this, kIdReduceDisplay);
  rows->addWidget(new QLabel("Save every ", this), 0, 0);
  rows->addWidget(save_, 0, 1);
  rows->addWidget(new QLabel("data point.", this), 0, 2);
  rows->addWidget(new QLabel("Display every ", this), 1, 0);
  rows->addWidget(display_, 1, 1);
  rows->addWidget(new QLabel("data point.", this), 1, 2);
  layout->addLayout(rows);
  auto* when = new QGroupBox("When", this);
  auto* when_layout = new QHBoxLayout(when);
  auto* group = new QButtonGroup(when);
  now_ = new QRadioButton("Now", when);
  runTime_ = new QRadioButton("Run Time", when);
  SetControlId(*now_, kIdReduceNow);
  SetControlId(*runTime_, kIdReduceRunTime);
  group->addButton(now_);
  group->addButton(runTime_);
  when_layout->addWidget(now_);
  when_layout->addWidget(runTime_);
  layout->addWidget(when);
  AddStandardButtons(*layout);
  // The two buttons exclude each other, so a switch in either direction toggles now_ and one
  // connection is enough.
  connect(now_, &QRadioButton::toggled, this, [this] { ShowWhen(); });
}

bool CReduceDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  ShowDivisor(*save_, saveDivisor);
  ShowDivisor(*display_, displayDivisor);
  (plotted_ ? now_ : runTime_)->setChecked(true);
  now_->setEnabled(plotted_);
  // A disabled display field still holds its text, so OnOK reads the old divisor back unchanged.
  display_->setEnabled(!dspUsed_);
  // Needed because checking runTime_ at the start does not toggle now_, which was unchecked
  // already, so no signal arrives.
  ShowWhen();
  return true;
}

// The save divisor counts only for runs to come.
void CReduceDlg::ShowWhen() { save_->setEnabled(runTime_->isChecked()); }

// Both fields must parse to 1 or more before any result is stored; otherwise the dialog stays open
// with the focus on the first bad field.
void CReduceDlg::OnOK() {
  const int save = ReduceLeadingNumber(save_->currentText().toStdString());
  const int display = ReduceLeadingNumber(display_->currentText().toStdString());
  if (save < 1 || display < 1) {
    ShowMessage("E", kMessageBadReduction);
    (save < 1 ? save_ : display_)->setFocus();
    return;
  }
  saveDivisor = save;
  displayDivisor = display;
  now = now_->isChecked();
  committed = true;
  CDialog2::OnOK();
}

void RunReduceDialog(CG2DDraw& plot) {
  // The kind indexes the divisor arrays below, so one outside the range must end here.
  if (!plot.AnalysisSetUp() || plot.analysisKind < 0 || plot.analysisKind >= kAnalysisKindCount) return;
  AnalysisData& data = plot.analysis;
  const size_t kind = static_cast<size_t>(plot.analysisKind);
  bool dsp_used = false;
  for (const PlotGraph& graph : data.Graphs()) {
    if ((graph.compiledY.featureFlags & kExprFlagDsp) != 0) dsp_used = true;
  }
  const bool plotted = data.PlottedGraphCount() > 0 && data.Store().RunCount() > 0;
  CReduceDlg dialog(data.displayDivisor[kind], data.saveDivisor[kind], plotted, dsp_used, plot.window());
  dialog.DoModal();
  if (!dialog.committed) return;
  // Kept before the overwrite: with 1 stored and 10 chosen under "Now", the divisor is 10 while
  // the points are thinned and 1 again afterwards.
  const int display_before = data.displayDivisor[kind];
  data.displayDivisor[kind] = dialog.displayDivisor;
  data.saveDivisor[kind] = dialog.saveDivisor;
  if (!dialog.now) return;
  // "Now" thins the plotted points once; later runs keep the display divisor they had.
  data.ReduceStoredPoints();
  data.displayDivisor[kind] = display_before;
  plot.InvalidateAll();
}

/*
 * Edits a working copy of the stepping entries, two neighbours at a time, in two identical panels;
 * index_ is the entry in the left one. ShowPanels moves entries into the controls and StorePanels
 * moves them back, so StorePanels has to run before index_ changes or the entries are committed.
 * The parameter type decides the name list and the name decides the parameter list, so they are
 * always filled in that order. While quiet_ is set, the type, name and parameter handlers do
 * nothing. The caller's stepping and Monte Carlo settings are written only in OnOK, so Cancel
 * discards the edits.
 */
#include "plots/ui/stepping_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QVBoxLayout>

#include "core/case_compare.h"
#include "core/text_edit.h"
#include "core/text_format.h"
#include "framework/ui/circuit_window.h"
#include "platform/ui/control_ids.h"
#include "plots/ui/analysis_plot_window.h"

namespace {

// The button group makes its buttons exclusive: checking one unchecks the others, which also emits
// their toggled signal.
QRadioButton* Radio(QWidget& parent, const char* text, int id, QButtonGroup& group) {
  auto* button = new QRadioButton(QString::fromUtf8(text), &parent);
  SetControlId(*button, id);
  group.addButton(button);
  return button;
}

// Selects the item equal to the text (without case), else keeps the current one, else the first.
void SyncComboSelection(QComboBox& combo, const std::string& text) {
  // With items "R1" and "R2", the text "r2" selects "R2" in the list's own spelling. An unknown
  // "X9" is replaced by the current item's text, or by the first item when none is current. An
  // empty list leaves the typed text alone.
  for (int i = 0; i < combo.count(); ++i) {
    if (EqualsNoCase(combo.itemText(i).toStdString(), text)) {
      combo.setCurrentIndex(i);
      return;
    }
  }
  if (combo.currentIndex() < 0 && combo.count() > 0) combo.setCurrentIndex(0);
  if (combo.currentIndex() >= 0) combo.setEditText(combo.itemText(combo.currentIndex()));
}

std::string StepFieldText(const QString& text) {
  std::string s = text.toStdString();
  Trim(s);
  return s;
}

}  // namespace

CSteppingDlg::CSteppingDlg(AnalysisStepping& stepping, MonteCarloOptions& monteCarlo, SteppableNames names,
                           QWidget* parent)
    : CDialog2(kSteppingDialogTemplate, nullptr, parent),
      stepping_(stepping),
      monteCarlo_(monteCarlo),
      names_(std::move(names)) {
  setWindowTitle("Stepping");
  auto* layout = new QVBoxLayout(this);
  auto* panels = new QHBoxLayout;
  // Both panels use the same code; the offset keeps the control ids of the right one distinct.
  panels->addWidget(MakePanel(panels_[0], 0));
  panels->addWidget(MakePanel(panels_[1], kSteppingRightOffset));
  layout->addLayout(panels);

  auto* change = new QGroupBox("Change", this);
  auto* change_layout = new QHBoxLayout(change);
  auto* change_group = new QButtonGroup(change);
  simultaneous_ = Radio(*change, "Simultaneous", kIdStepSimultaneous, *change_group);
  nested_ = Radio(*change, "Nested", kIdStepNested, *change_group);
  change_layout->addWidget(simultaneous_);
  change_layout->addWidget(nested_);
  layout->addWidget(change);

  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "&OK"},
                                          {kIdCancel, "&Cancel"},
                                          {kIdStepPrevious, "<<"},
                                          {kIdStepNext, ">>"},
                                          {kIdHelp, "&Help..."}}));
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(static_cast<QPushButton*>(Control(kIdStepPrevious)), &QPushButton::clicked, this, [this] { OnSteppingPrevious(); });
  connect(static_cast<QPushButton*>(Control(kIdStepNext)), &QPushButton::clicked, this, [this] { OnSteppingNext(); });
  static_cast<QPushButton*>(Control(kIdHelp))->setEnabled(false);
}

// The connections made here capture the panel by reference, so it must live as long as the dialog;
// the constructor passes elements of its member panels_.
QWidget* CSteppingDlg::MakePanel(Panel& panel, int offset) {
  panel.group = new QGroupBox(this);
  SetControlId(*panel.group, kIdStepGroup + offset);
  auto* grid = new QGridLayout(panel.group);
  panel.name = new QComboBox(panel.group);
  panel.name->setEditable(true);
  // Enter in the field doesn't add the typed text to the list; SyncComboSelection matches it
  // against the existing items instead.
  panel.name->setInsertPolicy(QComboBox::NoInsert);
  SetControlId(*panel.name, kIdStepName + offset);
  panel.param = new QComboBox(panel.group);
  panel.param->setEditable(true);
  panel.param->setInsertPolicy(QComboBox::NoInsert);
  SetControlId(*panel.param, kIdStepParam + offset);
  panel.from = new QLineEdit(panel.group);
  panel.to = new QLineEdit(panel.group);
  panel.step = new QLineEdit(panel.group);
  SetControlId(*panel.from, kIdStepFrom + offset);
  SetControlId(*panel.to, kIdStepTo + offset);
  SetControlId(*panel.step, kIdStepValue + offset);
  int row = 0;
  // Each field with its label, whose underlined letter moves to the field.
  const auto field = [&](const char* caption, QWidget* control) {
    auto* label = new QLabel(caption, panel.group);
    label->setBuddy(control);
    grid->addWidget(label, row, 0);
    // The row advances with each field: the five fields take rows 0 to 4, and the three boxes
    // below share row 5.
    grid->addWidget(control, row++, 1, 1, 3);
  };
  field("&Step What", panel.name);
  field("Parameter", panel.param);
  field("&From", panel.from);
  field("&To", panel.to);
  field("Step &Value", panel.step);

  // Builds a titled box with a button group of its own, so the Step It, Method and Parameter Type
  // choices are independent. Each created button is stored through the pointer to its Panel
  // member.
  const auto box = [&](const char* caption, std::initializer_list<std::pair<QRadioButton**, std::pair<const char*, int>>> buttons) {
    auto* group_box = new QGroupBox(caption, panel.group);
    auto* box_layout = new QVBoxLayout(group_box);
    auto* group = new QButtonGroup(group_box);
    for (const auto& [target, text_id] : buttons) {
      *target = Radio(*group_box, text_id.first, text_id.second + offset, *group);
      box_layout->addWidget(*target);
    }
    return group_box;
  };
  grid->addWidget(box("Step It", {{&panel.yes, {"Yes", kIdStepYes}}, {&panel.no, {"No", kIdStepNo}}}), row, 0);
  grid->addWidget(box("Method", {{&panel.linear, {"L&inear", kIdStepLinear}},
                                 {&panel.log, {"Lo&g", kIdStepLog}},
                                 {&panel.list, {"List", kIdStepList}}}),
                  row, 1);
  grid->addWidget(box("Parameter Type", {{&panel.component, {"Component", kIdStepComponent}},
                                         {&panel.model, {"Model", kIdStepModel}},
                                         {&panel.symbolic, {"Symbolic", kIdStepSymbolic}}}),
                  row, 2);

  // A parameter type refills the lists; a name chosen or left refills the parameters; a method
  // enables or disables To and Step Value.
  for (QRadioButton* type : {panel.component, panel.model, panel.symbolic}) {
    connect(type, &QRadioButton::toggled, this, [this, &panel](bool on) {
      // Changing the type toggles two buttons, one off and one on; reacting only to the one
      // switched on refills the lists once.
      if (!quiet_ && on) OnSteppingParamType(panel);
    });
  }
  // The activated signal comes from the user's choice, not from setCurrentIndex. The empty
  // argument asks for the present parameter to be kept if the new name has it too.
  connect(panel.name, qOverload<int>(&QComboBox::activated), this, [this, &panel](int) {
    if (!quiet_) FillSteppableParamList(panel, std::string());
  });
  connect(panel.name->lineEdit(), &QLineEdit::editingFinished, this, [this, &panel] {
    if (!quiet_) OnSteppingNameChange(panel);
  });
  connect(panel.param->lineEdit(), &QLineEdit::editingFinished, this, [this, &panel] {
    if (!quiet_) OnSteppingParameterChange(panel);
  });
  for (QRadioButton* method : {panel.linear, panel.log, panel.list}) {
    // Not held back by quiet_, since the handler only enables or disables two fields and fills
    // nothing.
    connect(method, &QRadioButton::toggled, this, [this, &panel](bool) { OnSteppingMethod(panel); });
  }
  return panel.group;
}

bool CSteppingDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // From here the dialog works on its own copy; ShowPanels needs both the copy and index_ set.
  entries_ = stepping_.entries;
  index_ = 0;
  ShowPanels();
  // Without defines there would be no names to list, so the Symbolic type can't be chosen in
  // either panel.
  if (names_.defines.empty()) {
    panels_[0].symbolic->setEnabled(false);
    panels_[1].symbolic->setEnabled(false);
  }
  (stepping_.simultaneous ? simultaneous_ : nested_)->setChecked(true);
  return true;
}

// Reads the type from the radio buttons, so they must be set before a list is filled. Components
// are the result when neither Model nor Symbolic is checked.
const std::vector<SteppableName>& CSteppingDlg::NamesOfType(const Panel& panel) const {
  if (panel.model->isChecked()) return names_.models;
  if (panel.symbolic->isChecked()) return names_.defines;
  return names_.components;
}

void CSteppingDlg::FillSteppableNameList(Panel& panel, const std::string& selected) {
  // The earlier value is restored rather than set to false, because ShowPanels calls this while it
  // is quiet itself.
  const bool was_quiet = quiet_;
  quiet_ = true;
  panel.name->clear();
  std::vector<std::string> sorted;
  for (const SteppableName& name : NamesOfType(panel)) sorted.push_back(name.name);
  // Sorts a copy without regard to case and by characters, not by number: "R2", "c1", "r10" become
  // "c1", "r10", "R2". Parameters are looked up by name, so the list's order needn't match names_.
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
  });
  for (const std::string& name : sorted) panel.name->addItem(QString::fromStdString(name));
  // Starts with no selection, so a name that isn't in the list falls back to the first item.
  panel.name->setCurrentIndex(-1);
  SyncComboSelection(*panel.name, selected);
  quiet_ = was_quiet;
}

void CSteppingDlg::FillSteppableParamList(Panel& panel, const std::string& selected) {
  const bool was_quiet = quiet_;
  quiet_ = true;
  // Has to be read before clear() empties the box. With nothing selected by the caller it serves
  // as the wish: a parameter "Value" stays when the new name also has "Value", else the first
  // parameter is taken.
  const std::string previous = StepFieldText(panel.param->currentText());
  panel.param->clear();
  const std::string name = StepFieldText(panel.name->currentText());
  for (const SteppableName& entry : NamesOfType(panel)) {
    if (!EqualsNoCase(entry.name, name)) continue;
    for (const std::string& param : entry.parameters) panel.param->addItem(QString::fromStdString(param));
    break;
  }
  panel.param->setCurrentIndex(-1);
  SyncComboSelection(*panel.param, selected.empty() ? previous : selected);
  quiet_ = was_quiet;
}

void CSteppingDlg::OnSteppingMethod(Panel& panel) {
  const bool list = panel.list->isChecked();
  panel.to->setEnabled(!list);
  panel.step->setEnabled(!list);
}

void CSteppingDlg::ShowPanels() {
  // Checking the type buttons below would otherwise run OnSteppingParamType and refill the lists
  // from half-set controls.
  quiet_ = true;
  for (int side = 0; side < 2; ++side) {
    Panel& panel = panels_[static_cast<size_t>(side)];
    const StepEntryTexts& entry = entries_[static_cast<size_t>(index_ + side)];
    panel.group->setTitle(QString::fromStdString(StrSprintf("Parameter %d", index_ + side + 1)));
    // Linear wins over Log and Component over Model when both bits are set; with no bits set the
    // entry shows as List and Symbolic.
    const int flags = entry.flags;
    ((flags & kStepLinear) != 0 ? panel.linear : (flags & kStepLog) != 0 ? panel.log : panel.list)->setChecked(true);
    ((flags & kStepComponent) != 0 ? panel.component : (flags & kStepModel) != 0 ? panel.model : panel.symbolic)
        ->setChecked(true);
    // Called directly because a button that is already checked emits no toggled signal.
    OnSteppingMethod(panel);
    FillSteppableNameList(panel, entry.name);
    // Emptied first so that an entry without a parameter doesn't take over the one of the entry
    // shown here before.
    panel.param->clear();
    FillSteppableParamList(panel, entry.param);
    ((flags & kStepOn) != 0 ? panel.yes : panel.no)->setChecked(true);
    panel.from->setText(QString::fromStdString(entry.from));
    panel.to->setText(QString::fromStdString(entry.to));
    panel.step->setText(QString::fromStdString(entry.value));
  }
  Control(kIdStepPrevious)->setEnabled(index_ > 0);
  // The right panel shows index_ + 1, so the last left index is kStepEntryCount - 2.
  Control(kIdStepNext)->setEnabled(index_ < kStepEntryCount - 2);
  quiet_ = false;
}

// Stores what the controls show, so a name or parameter that ShowPanels replaced with a list item
// is stored as that item.
void CSteppingDlg::StorePanels() {
  for (int side = 0; side < 2; ++side) {
    const Panel& panel = panels_[static_cast<size_t>(side)];
    StepEntryTexts& entry = entries_[static_cast<size_t>(index_ + side)];
    entry.name = StepFieldText(panel.name->currentText());
    entry.param = StepFieldText(panel.param->currentText());
    entry.from = StepFieldText(panel.from->text());
    entry.to = StepFieldText(panel.to->text());
    entry.value = StepFieldText(panel.step->text());
    // The flags are built anew from the buttons, with one method bit, one type bit and the
    // optional on bit; other bits of the old value aren't carried over.
    int flags = panel.log->isChecked() ? kStepLog : panel.linear->isChecked() ? kStepLinear : kStepList;
    flags |= panel.component->isChecked() ? kStepComponent : panel.model->isChecked() ? kStepModel : kStepSymbolic;
    if (panel.yes->isChecked()) flags |= kStepOn;
    entry.flags = flags;
  }
}

void CSteppingDlg::Page(int delta) {
  const int next = index_ + delta;
  // At either end nothing moves, and the panels keep their unsaved edits.
  if (next < 0 || next > kStepEntryCount - 2) return;
  // Stored under the old index_ before it changes. A step of one makes the right entry the left
  // one, so it must already be in entries_ when ShowPanels reads it.
  StorePanels();
  index_ = next;
  ShowPanels();
}

void CSteppingDlg::OnSteppingParamType(Panel& panel) {
  // The name stays if the new type has one equal to it, else the first name is taken; the
  // parameter list then follows that name.
  FillSteppableNameList(panel, StepFieldText(panel.name->currentText()));
  FillSteppableParamList(panel, std::string());
}

void CSteppingDlg::OnSteppingNameChange(Panel& panel) {
  // The name is settled first, since the parameter list is looked up by the text left in the name
  // box.
  SyncComboSelection(*panel.name, StepFieldText(panel.name->currentText()));
  FillSteppableParamList(panel, StepFieldText(panel.param->currentText()));
}

void CSteppingDlg::OnSteppingParameterChange(Panel& panel) {
  SyncComboSelection(*panel.param, StepFieldText(panel.param->currentText()));
}

void CSteppingDlg::OnSteppingPrevious() { Page(-1); }

void CSteppingDlg::OnSteppingNext() { Page(1); }

void CSteppingDlg::OnOK() {
  // Brings in the two visible entries; the others were stored when they were paged away.
  StorePanels();
  bool any_on = false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    stepping_.entries[i] = entries_[i];
    // Entries outside the visible pair count too, so one switched on earlier still turns Monte
    // Carlo off.
    any_on = any_on || (entries_[i].flags & kStepOn) != 0;
  }
  // Stepping and Monte Carlo exclude each other: an entry that steps switches Monte Carlo off.
  if (any_on) monteCarlo_.options &= ~kMonteCarloOn;
  stepping_.simultaneous = simultaneous_->isChecked();
  // Tells RunSteppingDialog that the settings were written; it stays quiet about them otherwise.
  committed = true;
  CDialog2::OnOK();
}

void RunSteppingDialog(CG2DDraw& plot, const SteppableNames& names) {
  // The kind is used as an index into the setups, so a value outside the range ends the command.
  if (plot.analysisKind < 0 || plot.analysisKind >= kAnalysisKindCount) return;
  AnalysisKindSetup& setup = plot.analysis.Setups().kinds[static_cast<size_t>(plot.analysisKind)];
  // The dialog holds references to this kind's setup, so OnOK writes straight into the plot's
  // analysis and nothing needs copying back.
  CSteppingDlg dialog(setup.stepping, setup.monteCarlo, names, plot.window());
  dialog.DoModal();
  if (!dialog.committed) return;
  // The entries are the circuit's own: it is marked changed.
  if (plot.circuitView != nullptr) plot.circuitView->Edit(kEditSettings);
}

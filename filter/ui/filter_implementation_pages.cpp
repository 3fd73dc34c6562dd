/*
 * Lets the user choose how a designed filter is built, as an active or a passive circuit.
 * Value-file, stage-circuit and same-circuit choices are written to the sheet as they are made,
 * while the remaining fields are read when OnOK stores them. On the active page OnInitDialog
 * creates the grid's columns and fills the combos; after that each showing refills the grid from
 * the sheet and replaces circuits the filter cannot use. The checks on circuits count the grid's
 * rows, so the grid must be filled before they run.
 */
#include "filter/ui/filter_implementation_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/file_names.h"
#include "filter/component_value_file.h"
#include "filter/filter_checks.h"
#include "filter/filter_data.h"
#include "filter/opamp_models.h"
#include "filter/ui/filter_page_controls.h"
#include "filter/ui/filter_sheet.h"
#include "framework/ui/file_dialogs.h"

using filter_controls::Checked;
using filter_controls::Make;

namespace {

// Circuit numbers run from 0 to 7; the same bound sizes the arrays that AvailableCircuits fills.
constexpr int kActiveCircuitNames = 8;
// What AvailableCircuits returns when every circuit's template name is starred.
constexpr int kFirstAvailableFallback = kCircuitFleischerTow;

// The circuit names form one run in kFilterNames, so circuit 2 is the third name from
// kFilterNameFirstCircuit. A number outside 0 to 7 gives an empty string instead of reading a name
// beyond the run.
const char* ActiveCircuitName(int circuit) {
  return circuit >= 0 && circuit < kActiveCircuitNames ? kFilterNames[static_cast<size_t>(kFilterNameFirstCircuit + circuit)]
                                                       : "";
}

}  // namespace

// ---- CFilterImplementationPage

CFilterImplementationPage::CFilterImplementationPage(CFilterSheet& sheet, int templateId)
    : CPropertyPage2(templateId), sheet_(sheet), spec_(sheet.Spec) {}

// The click handlers hold a reference to the file, so it must outlive these controls; the callers
// pass members of the sheet. The ids are what ShowValueFile and ReadExactCheck later use to find
// the controls again.
QWidget* CFilterImplementationPage::MakeValueFileGroup(const char* title, ComponentValueFile& file, int exactId,
                                                       int labelId, int browseId) {
  auto* box = new QGroupBox(title, this);
  auto* row = new QHBoxLayout(box);
  auto* exact = Make<QCheckBox>(*box, exactId, "Exact");
  auto* label = Make<QLabel>(*box, labelId);
  label->setMinimumWidth(90);
  auto* browse = Make<QPushButton>(*box, browseId, "Browse...");
  // An auto-default button in a dialog can be pressed by Enter typed in a field, which would open
  // the file dialog unasked.
  browse->setAutoDefault(false);
  row->addWidget(exact);
  row->addWidget(label, 1);
  row->addWidget(browse);
  // The clicked signal comes from the user only, not from setting the box in code, so
  // ShowValueFile can tick it without starting this handler again.
  connect(exact, &QCheckBox::clicked, this, [this, &file, exactId, labelId] { OnExactClicked(file, exactId, labelId); });
  connect(browse, &QPushButton::clicked, this, [this, &file, exactId, labelId] { BrowseValueFile(file, exactId, labelId); });
  return box;
}

void CFilterImplementationPage::ShowValueFile(ComponentValueFile& file, int exactId, int labelId) {
  if (QWidget* label = FindControl(*this, labelId)) {
    std::string name;
    PathAppendNameExt(name, file.FileName);
    SetControlText(*label, name);
    // The file name stays visible but grey while Exact is ticked, because the name is kept and
    // unticking the box returns to that file.
    label->setEnabled(file.Exact == 0);
  }
  filter_controls::SetCheckedControl(*this, exactId, file.Exact != 0);
}

void CFilterImplementationPage::ReadExactCheck(ComponentValueFile& file, int exactId) {
  file.Exact = Checked(*this, exactId) ? 1 : 0;
}

// Ticking the box only stores the flag. Unticking it needs a list of allowed values: a file
// already named is loaded again, otherwise the user is asked for one.
void CFilterImplementationPage::OnExactClicked(ComponentValueFile& file, int exactId, int labelId) {
  ReadExactCheck(file, exactId);
  if (file.Exact == 0) {
    if (!file.FileName.empty()) {
      LoadValueFile(file);
    } else {
      BrowseValueFile(file, exactId, labelId);
      // BrowseValueFile has already refreshed the controls, including a box it had to tick again.
      return;
    }
  }
  ShowValueFile(file, exactId, labelId);
}

// Works on copies of the directory and name, so an empty name coming back from the dialog leaves
// the file's own name alone.
void CFilterImplementationPage::BrowseValueFile(ComponentValueFile& file, int exactId, int labelId) {
  std::string directory = DataDirectory();
  std::string name = file.FileName;
  ShowOpenFileDialog(this, directory, name, file.FilterTextId, "Open " + file.ComponentKind, false);
  if (!name.empty()) {
    // Choosing a file means using it, so Exact goes off even if the box was ticked when the button
    // was pressed.
    file.Exact = 0;
    file.FileName = name;
    LoadValueFile(file);
  }
  // With no file there are no allowed values to pick from, so Exact goes back on. This also
  // reverts a box that was just unticked when no file was then chosen.
  if (file.FileName.empty()) file.Exact = 1;
  ShowValueFile(file, exactId, labelId);
}

void CFilterImplementationPage::ShowCommonValues() {
  ShowValueFile(sheet_.ResistorValues, kResistorExactCheck, kResistorFileLabel);
  ShowValueFile(sheet_.CapacitorValues, kCapacitorExactCheck, kCapacitorFileLabel);
  // Sixteen significant digits show 0.1 as 0.1; seventeen would show 0.10000000000000001.
  SetDialogFieldFormatted(*this, kImpedanceScaleField, "%.16g", spec_.ImpedanceScaleFactor);
}

// ---- CFilterActiveImplementationPage

CFilterActiveImplementationPage::CFilterActiveImplementationPage(CFilterSheet& sheet)
    : CFilterImplementationPage(sheet, kFilterActiveImplementationTemplate), grid_(sheet) {
  auto* layout = new QVBoxLayout(this);
  auto* caption = Make<QLabel>(*this, kFilterTypeCaption);
  caption->setAlignment(Qt::AlignCenter);
  layout->addWidget(caption);
  // The grid is a member and not a heap object. Members are destroyed before the QWidget base
  // deletes its children, and the grid leaves its parent's child list as it goes, so it is not
  // deleted twice.
  grid_.setParent(this);
  SetControlId(grid_, kFilterCircuitGrid);
  grid_.setMinimumHeight(120);
  layout->addWidget(&grid_, 1);

  auto* options = new QGridLayout;
  layout->addLayout(options);
  auto* same = Make<QCheckBox>(*this, kSameCircuitCheck, "Same Circuit for Each Stage");
  options->addWidget(same, 0, 0, 1, 2);
  connect(same, &QCheckBox::clicked, this, [this] { OnSameCircuitClicked(); });
  options->addWidget(new QLabel("Impedance Scale Factor", this), 1, 0);
  options->addWidget(Make<CPropertyEdit>(*this, kImpedanceScaleField), 1, 1);
  options->addWidget(new QLabel("Opamp Model to Use", this), 2, 0);
  opampCombo_ = Make<QComboBox>(*this, kOpampModelCombo);
  opampCombo_->setEditable(true);
  // Text typed into the combo is used as the model name but is not added to the list when Enter is
  // pressed.
  opampCombo_->setInsertPolicy(QComboBox::NoInsert);
  options->addWidget(opampCombo_, 2, 1);
  struct Choice {
    int id;
    const char* label;
  };
  int row = 0;
  for (const Choice& choice : {Choice{kOddLowPassCombo, "Odd Low Pass Stage"}, Choice{kOddHighPassCombo, "Odd High Pass Stage"},
                               Choice{kGainAdjustCombo, "Gain Adjust Stage"}}) {
    options->addWidget(new QLabel(choice.label, this), row, 2);
    options->addWidget(Make<QComboBox>(*this, choice.id), row, 3);
    ++row;
  }
  auto* files = new QHBoxLayout;
  layout->addLayout(files);
  files->addWidget(MakeValueFileGroup("Resistor Values", sheet.ResistorValues, kResistorExactCheck, kResistorFileLabel,
                                      kResistorBrowse));
  files->addWidget(MakeValueFileGroup("Capacitor Values", sheet.CapacitorValues, kCapacitorExactCheck,
                                      kCapacitorFileLabel, kCapacitorBrowse));
}

// The columns must exist before the first fill, since the grid's column numbers are -1 until then.
// The combos are filled before ShowActiveValues selects entries in them.
bool CFilterActiveImplementationPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  grid_.InsertStageColumns(true);
  auto* odd_low = qobject_cast<QComboBox*>(FindControl(*this, kOddLowPassCombo));
  auto* odd_high = qobject_cast<QComboBox*>(FindControl(*this, kOddHighPassCombo));
  // Six names lie in a row: offsets 0 to 2 are the low-pass stages and 3 to 5 the high-pass ones,
  // so the combo index equals the stored choice.
  for (int k = 0; k < 3; ++k) {
    odd_low->addItem(kFilterNames[static_cast<size_t>(kFilterNameFirstOddStage + k)]);
    odd_high->addItem(kFilterNames[static_cast<size_t>(kFilterNameFirstOddStage + 3 + k)]);
  }
  // The opamp models the model libraries hold, in the order the search finds them.
  opampCombo_->setUpdatesEnabled(false);
  for (const std::string& name : OpampModelNames()) opampCombo_->addItem(QString::fromStdString(name));
  opampCombo_->setUpdatesEnabled(true);
  ShowActiveValues();
  ready_ = true;
  OnSetActive();
  return true;
}

// Copies the Spec into the controls. Stored choices are clamped to the entries of their combo, so
// an odd-stage value of 5 selects entry 2.
void CFilterActiveImplementationPage::ShowActiveValues() {
  ShowCommonValues();
  qobject_cast<QComboBox*>(FindControl(*this, kOddLowPassCombo))->setCurrentIndex(std::clamp(spec_.OddLowPassStage, 0, 2));
  qobject_cast<QComboBox*>(FindControl(*this, kOddHighPassCombo))->setCurrentIndex(std::clamp(spec_.OddHighPassStage, 0, 2));
  auto* gain = qobject_cast<QComboBox*>(FindControl(*this, kGainAdjustCombo));
  // The entries are added on the first call only; later calls would otherwise repeat them.
  if (gain->count() == 0) {
    gain->addItem(kFilterNames[kFilterNameFirstGainStage]);
    gain->addItem(kFilterNames[kFilterNameFirstGainStage + 1]);
  }
  gain->setCurrentIndex(std::clamp(spec_.GainAdjustStage, 0, 1));
  filter_controls::SetCheckedControl(*this, kSameCircuitCheck, spec_.SameCircuit != 0);
  // An empty name is a prefix of every entry and would select the first model in the search below.
  if (spec_.OpampModel.empty()) spec_.OpampModel = "$IDEAL";
  const QString model = QString::fromStdString(spec_.OpampModel);
  int found = -1;
  for (int k = 0; k < opampCombo_->count() && found < 0; ++k) {
    // A prefix match that ignores case, so an entry may carry more text after the model's name.
    // The first match wins.
    if (opampCombo_->itemText(k).startsWith(model, Qt::CaseInsensitive)) found = k;
  }
  if (found >= 0) {
    opampCombo_->setCurrentIndex(found);
  } else {
    opampCombo_->setCurrentIndex(-1);
    // A model the list lacks is still shown as typed text, so StoreActiveValues reads the same
    // name back.
    opampCombo_->setEditText(model);
  }
}

// Returns a reference into the Spec, so assigning to it changes the filter. Circuits are kept
// separately for each type and response, and switching the type brings up another set.
// Out-of-range indexes are clamped, so rows past the last slot would share that slot.
int& CFilterActiveImplementationPage::StageCircuitOfRow(int row) {
  const size_t type = static_cast<size_t>(std::clamp(spec_.Type, 0, kFilterTypeCount - 1));
  const size_t response = static_cast<size_t>(std::clamp(spec_.Response, 0, kFilterResponseCount - 1));
  return spec_.StageCircuit[type][response][static_cast<size_t>(std::clamp(row, 0, kFilterStageSlots - 1))];
}

// Rebuilds the rows from the sheet's current design. It takes the same-circuit choice from the
// check box and not from the Spec, so ShowActiveValues has to set the box first.
void CFilterActiveImplementationPage::FillActiveStageGrid() {
  const int n = FilterStageCount(sheet_);
  if (QWidget* caption = FindControl(*this, kFilterTypeCaption)) SetControlText(*caption, sheet_.typeCaption);
  grid_.clear();
  const bool same = Checked(*this, kSameCircuitCheck);
  for (int i = 0; i < n && i < kFilterStageSlots; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", i + 1);
    grid_.SetCell(0, i, text);
    // Copying row 0 on each fill also covers stages that a higher order has added since the box
    // was ticked.
    if (same) StageCircuitOfRow(i) = StageCircuitOfRow(0);
    grid_.SetItemText(grid_.CircuitColumn, i, ActiveCircuitName(StageCircuitOfRow(i)));
    // Row i shows Gain[i + 1], so the first row reads Gain[1]. The cell is in decibels: a gain of
    // 10 shows as 20.
    const double gain = i + 1 < kFilterStageSlots ? sheet_.Gain[static_cast<size_t>(i + 1)] : 0.0;
    grid_.SetItemValue(grid_.GainColumn, i, 20 * std::log10(gain));
    grid_.FillFilterStageRow(i);
  }
}

// Fills all eight flags and returns the lowest usable circuit. If only circuits 2 and 5 are
// usable, the result is 2.
int CFilterActiveImplementationPage::AvailableCircuits(bool available[8]) const {
  const int zeros = ResponseHasZeros(spec_.Response);
  int first = -1;
  for (int c = 0; c < kActiveCircuitNames; ++c) {
    // Searching backwards from position 0 tests the first character only: a template name starting
    // with a star marks a circuit this filter cannot use.
    available[c] = sheet_.StageTemplateName(zeros, c, spec_.Type).rfind('*', 0) != 0;
    if (available[c] && first < 0) first = c;
  }
  return first >= 0 ? first : kFirstAvailableFallback;
}

// Needed after the type or response changes, because the set of circuits stored for the new pair
// may hold some it cannot use. The Spec and the cell change together, and usable circuits are left
// alone.
void CFilterActiveImplementationPage::FixUnavailableCircuits() {
  bool available[kActiveCircuitNames];
  const int first = AvailableCircuits(available);
  const int rows = grid_.topLevelItemCount();
  for (int i = 0; i < rows; ++i) {
    int& circuit = StageCircuitOfRow(i);
    if (circuit < 0 || circuit >= kActiveCircuitNames || !available[circuit]) {
      circuit = first;
      grid_.SetItemText(grid_.CircuitColumn, i, ActiveCircuitName(first));
    }
  }
  // A replaced circuit may add or remove the one that the gain-adjust combo depends on.
  UpdateGainAdjustEnable();
}

// The gain-adjust stage can be chosen for a notch with at least one Sallen-Key stage or a bandpass
// with at least one DABP stage. One matching row is enough; with an empty grid the combo is
// disabled.
void CFilterActiveImplementationPage::UpdateGainAdjustEnable() {
  const int rows = grid_.topLevelItemCount();
  bool sallen_key = false;
  bool dabp = false;
  for (int i = 0; i < rows; ++i) {
    sallen_key = sallen_key || StageCircuitOfRow(i) == kCircuitSallenKey;
    dabp = dabp || StageCircuitOfRow(i) == kCircuitDabp;
  }
  const bool enabled = (spec_.Type == kFilterNotch && sallen_key) || (spec_.Type == kFilterBandpass && dabp);
  filter_controls::EnableControl(*this, kGainAdjustCombo, enabled);
}

void CFilterActiveImplementationPage::ShowCircuitMenu(const QPoint& point) {
  bool available[kActiveCircuitNames];
  AvailableCircuits(available);
  auto* menu = new QMenu(this);
  // popup returns while the menu is still open, so the menu cannot be a local object and deletes
  // itself on closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (int c = 0; c < kActiveCircuitNames; ++c) {
    if (!available[c]) continue;
    QAction* action = menu->addAction(ActiveCircuitName(c), this, [this, c] { OnCircuitChosen(c); });
    action->setData(kCircuitMenuFirstCommand + c);
  }
  menu->popup(grid_.viewport()->mapToGlobal(point));
}

// Without the same-circuit box the choice goes to the grid's EditRow alone, so that row must still
// be the clicked one when the menu entry is picked.
void CFilterActiveImplementationPage::OnCircuitChosen(int circuit) {
  const int rows = grid_.topLevelItemCount();
  const bool same = Checked(*this, kSameCircuitCheck);
  for (int i = 0; i < rows; ++i) {
    if (!same && i != grid_.EditRow) continue;
    StageCircuitOfRow(i) = circuit;
    grid_.SetItemText(grid_.CircuitColumn, i, ActiveCircuitName(circuit));
  }
  UpdateGainAdjustEnable();
  // Comes last so that the redesign sees the new circuits.
  sheet_.RedesignAndFillGrid();
}

// Ticking the box spreads the first row's circuit over the others. Unticking changes no circuit,
// so the rows start out equal and can then be set one by one.
void CFilterActiveImplementationPage::OnSameCircuitClicked() {
  spec_.SameCircuit = Checked(*this, kSameCircuitCheck) ? 1 : 0;
  if (spec_.SameCircuit != 0) {
    const int rows = grid_.topLevelItemCount();
    for (int i = 1; i < rows; ++i) {
      StageCircuitOfRow(i) = StageCircuitOfRow(0);
      grid_.SetItemText(grid_.CircuitColumn, i, ActiveCircuitName(StageCircuitOfRow(0)));
    }
  }
  UpdateGainAdjustEnable();
}

// The fill comes first because the two calls at the end go through the grid's rows. Each odd-stage
// combo is enabled for its own filter type only.
void CFilterActiveImplementationPage::OnSetActive() {
  FillActiveStageGrid();
  filter_controls::EnableControl(*this, kOddLowPassCombo, spec_.Type == kFilterLowPass);
  filter_controls::EnableControl(*this, kOddHighPassCombo, spec_.Type == kFilterHighPass);
  UpdateGainAdjustEnable();
  FixUnavailableCircuits();
}

void CFilterActiveImplementationPage::showEvent(QShowEvent* event) {
  CFilterImplementationPage::showEvent(event);
  // A show event that arrives before OnInitDialog would find no columns and empty combos.
  if (ready_) OnSetActive();
}

void CFilterActiveImplementationPage::hideEvent(QHideEvent* event) {
  // An edit of the grid being typed ends; circuits the filter cannot use are replaced.
  if (grid_.Editor() != nullptr && grid_.Editor()->isVisible()) grid_.EndEdit();
  if (ready_) FixUnavailableCircuits();
  CFilterImplementationPage::hideEvent(event);
}

// Stage circuits and the value files' Exact flags are not read here, as their click handlers have
// stored them already. A cell still being edited is finished first so that its value is not lost.
void CFilterActiveImplementationPage::StoreActiveValues() {
  if (grid_.Editor() != nullptr && grid_.Editor()->isVisible()) grid_.EndEdit();
  spec_.SameCircuit = Checked(*this, kSameCircuitCheck) ? 1 : 0;
  // Keeps at most 49 characters of the name.
  spec_.OpampModel = opampCombo_->currentText().left(49).toStdString();
  spec_.ImpedanceScaleFactor = ReadDialogFieldValue(*this, kImpedanceScaleField);
  // A combo with nothing selected reports -1, which is stored as the first choice.
  spec_.OddLowPassStage = std::max(0, qobject_cast<QComboBox*>(FindControl(*this, kOddLowPassCombo))->currentIndex());
  spec_.OddHighPassStage = std::max(0, qobject_cast<QComboBox*>(FindControl(*this, kOddHighPassCombo))->currentIndex());
  spec_.GainAdjustStage = std::max(0, qobject_cast<QComboBox*>(FindControl(*this, kGainAdjustCombo))->currentIndex());
}

// ---- CFilterPassiveImplementationPage

CFilterPassiveImplementationPage::CFilterPassiveImplementationPage(CFilterSheet& sheet)
    : CFilterImplementationPage(sheet, kFilterPassiveImplementationTemplate) {
  auto* layout = new QVBoxLayout(this);
  auto* circuit = new QGroupBox("Circuit", this);
  auto* circuit_row = new QHBoxLayout(circuit);
  // Sharing one group box makes the two radios exclusive, so ticking one clears the other.
  circuit_row->addWidget(Make<QRadioButton>(*circuit, kStandardLadderRadio, "Standard"));
  circuit_row->addWidget(Make<QRadioButton>(*circuit, kDualLadderRadio, "Dual"));
  layout->addWidget(circuit);
  auto* fields = new QGridLayout;
  layout->addLayout(fields);
  fields->addWidget(new QLabel("Impedance Scale Factor", this), 0, 0);
  fields->addWidget(Make<CPropertyEdit>(*this, kImpedanceScaleField), 0, 1);
  fields->addWidget(new QLabel("Source/Load Resistor", this), 1, 0);
  fields->addWidget(Make<CPropertyEdit>(*this, kSourceLoadField), 1, 1);
  layout->addWidget(MakeValueFileGroup("Resistor Values", sheet.ResistorValues, kResistorExactCheck, kResistorFileLabel,
                                       kResistorBrowse));
  layout->addWidget(MakeValueFileGroup("Capacitor Values", sheet.CapacitorValues, kCapacitorExactCheck,
                                       kCapacitorFileLabel, kCapacitorBrowse));
  layout->addWidget(MakeValueFileGroup("Inductor Values", sheet.InductorValues, kInductorExactCheck, kInductorFileLabel,
                                       kInductorBrowse));
  layout->addStretch(1);
}

bool CFilterPassiveImplementationPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  ShowPassiveValues();
  return true;
}

// Ticks one radio and relies on the group to clear the other. Any stored circuit other than the
// standard one shows as Dual.
void CFilterPassiveImplementationPage::ShowPassiveValues() {
  ShowCommonValues();
  ShowValueFile(sheet_.InductorValues, kInductorExactCheck, kInductorFileLabel);
  SetDialogFieldFormatted(*this, kSourceLoadField, "%.16g", spec_.SourceLoadResistor);
  filter_controls::SetCheckedControl(*this, spec_.PassiveCircuit == kPassiveStandard ? kStandardLadderRadio : kDualLadderRadio,
                                     true);
}

// The Exact flags are absent here because OnExactClicked and BrowseValueFile write them directly.
void CFilterPassiveImplementationPage::StorePassiveValues() {
  spec_.PassiveCircuit = Checked(*this, kStandardLadderRadio) ? kPassiveStandard : kPassiveDual;
  spec_.SourceLoadResistor = ReadDialogFieldValue(*this, kSourceLoadField);
  spec_.ImpedanceScaleFactor = ReadDialogFieldValue(*this, kImpedanceScaleField);
}

/*
 * Runs the sensitivity analysis dialog: the user types output expressions in a grid, picks
 * parameters of components, models or symbols, and has the sensitivities calculated. The lists are
 * filled from names_, and each change of selection goes through SyncSensitivityParams into
 * variables_, which the calculation reads. The flag quiet_ is raised while code fills or selects
 * in the lists, so that those signals do not alter variables_. In One mode the results appear in
 * the grid; in Multiple mode they go into a report file and the dialog ends. Output texts and
 * settings reach the document through StoreSettings, on Close or before a calculation.
 */
#include "plots/ui/sensitivity_dialog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "engine/analysis_stepping.h"
#include "engine/run_control.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/input_dialogs.h"
#include "netlist/quiet_operating_point.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/control_ids.h"
#include "plots/sensitivity_report_log.h"
#include "plots/ui/transfer_function_dialog.h"

namespace {

// One grid row for each output slot of the settings, so a row number is also an index into
// settings_.outputs.
constexpr int kSensitivityRows = kSensitivityOutputCount;
constexpr int kSensitivityColumns = 3;
// A variable the user chose: its parameter type with on and Log.
constexpr int kChosenVariableFlags = kStepOn | kStepLog;

QRadioButton* SensitivityRadio(QWidget& parent, const char* text, int id, QButtonGroup& group) {
  auto* button = new QRadioButton(QString::fromUtf8(text), &parent);
  SetControlId(*button, id);
  group.addButton(button);
  return button;
}

// Drops the on and Log bits, so that a stored variable can be compared with a plain parameter
// type.
int ParameterTypeOf(int flags) { return flags & (kStepComponent | kStepModel | kStepSymbolic); }

// Settings that name no known type show the Symbolic names.
int ShownParameterType(int type) { return type == kStepComponent || type == kStepModel ? type : kStepSymbolic; }

}  // namespace

// Swaps the extension: "amp.cir" gives "amp.sen". A circuit that itself ends in .sen gets "OUT"
// instead, so the report does not land on the circuit file.
std::string SensitivityReportPath(const std::string& circuit_path) {
  std::filesystem::path path(circuit_path);
  const bool report_named = EqualsNoCase(path.extension().string(), ".SEN");
  path.replace_extension(report_named ? "OUT" : "sen");
  return path.string();
}

CSensitivityAnalysisDlg::CSensitivityAnalysisDlg(CCTDraw& circuit_view, QWidget* parent)
    : CDialog2(kSensitivityTemplate, nullptr, parent), view_(circuit_view), variables_(circuit_view.sensitivityVariables) {
  setWindowTitle("Sensitivity Analysis");
  auto* layout = new QVBoxLayout(this);
  grid_ = new QTableWidget(kSensitivityRows, kSensitivityColumns, this);
  SetControlId(*grid_, kIdSensitivityGrid);
  grid_->setHorizontalHeaderLabels({"Output", "Sensitivity", "Sensitivity (%/%)"});
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int row = 0; row < kSensitivityRows; ++row) {
    // A new item is editable by default, which leaves the output column open for typing; the
    // result columns below are given flags without editing.
    grid_->setItem(row, 0, new QTableWidgetItem);
    for (int column = 1; column < kSensitivityColumns; ++column) {
      auto* item = new QTableWidgetItem;
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      grid_->setItem(row, column, item);
    }
  }
  grid_->setMinimumSize(520, 260);
  layout->addWidget(grid_);

  auto* middle = new QHBoxLayout;
  nameList_ = new QListWidget(this);
  // Sorting means a row here need not match the position in NamesOfType(), so names are looked up
  // by text and not by row.
  nameList_->setSortingEnabled(true);
  SetControlId(*nameList_, kIdSensitivityNames);
  // Both lists hold the same parameters in the same order, and ShowMode shows one of them. A row
  // number therefore means the same parameter in either.
  multipleParams_ = new QListWidget(this);
  multipleParams_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  SetControlId(*multipleParams_, kIdSensitivityParams);
  singleParams_ = new QListWidget(this);
  singleParams_->setSelectionMode(QAbstractItemView::SingleSelection);
  SetControlId(*singleParams_, kIdSensitivitySingleParams);
  middle->addWidget(nameList_);
  middle->addWidget(multipleParams_);
  middle->addWidget(singleParams_);

  auto* type = new QGroupBox("Parameter Type", this);
  auto* type_layout = new QVBoxLayout(type);
  auto* type_group = new QButtonGroup(type);
  component_ = SensitivityRadio(*type, "Component", kIdSensitivityComponent, *type_group);
  model_ = SensitivityRadio(*type, "Model", kIdSensitivityModel, *type_group);
  symbolic_ = SensitivityRadio(*type, "Symbolic", kIdSensitivitySymbolic, *type_group);
  for (QRadioButton* button : {component_, model_, symbolic_}) type_layout->addWidget(button);
  auto* mode = new QGroupBox("Results", this);
  auto* mode_layout = new QVBoxLayout(mode);
  auto* mode_group = new QButtonGroup(mode);
  one_ = SensitivityRadio(*mode, "One", kIdSensitivityOne, *mode_group);
  multiple_ = SensitivityRadio(*mode, "Multiple", kIdSensitivityMultiple, *mode_group);
  mode_layout->addWidget(one_);
  mode_layout->addWidget(multiple_);
  auto* choices = new QVBoxLayout;
  choices->addWidget(type);
  choices->addWidget(mode);
  middle->addLayout(choices);
  layout->addLayout(middle);
  layout->addLayout(MakeButtonRow(*this, {{kIdSensitivityCalculate, "Calculate"},
                                          {kIdSensitivityAllOn, "All On"},
                                          {kIdSensitivityDefault, "&Default"},
                                          {kIdSensitivityAllOff, "All Off"},
                                          {kIdDialogClose, "&Close"}}));

  connect(static_cast<QPushButton*>(Control(kIdSensitivityCalculate)), &QPushButton::clicked, this, [this] { RunSensitivity(); });
  // Close takes the same route as Esc, so the check for a running calculation in OnCancel covers
  // both.
  connect(static_cast<QPushButton*>(Control(kIdDialogClose)), &QPushButton::clicked, this, [this] { OnCancel(); });
  const auto button = [this](int id) { return static_cast<QPushButton*>(Control(id)); };
  connect(button(kIdSensitivityAllOn), &QPushButton::clicked, this, [this] { OnSensitivityAllOn(); });
  connect(button(kIdSensitivityDefault), &QPushButton::clicked, this, [this] { OnSensitivityDefault(); });
  connect(button(kIdSensitivityAllOff), &QPushButton::clicked, this, [this] { OnSensitivityAllOff(); });
  // These use clicked, which setChecked does not emit, so setting the buttons from code starts no
  // handler.
  connect(component_, &QRadioButton::clicked, this, [this] { OnSensitivityParamType(kStepComponent); });
  connect(model_, &QRadioButton::clicked, this, [this] { OnSensitivityParamType(kStepModel); });
  connect(symbolic_, &QRadioButton::clicked, this, [this] { OnSensitivityParamType(kStepSymbolic); });
  connect(one_, &QRadioButton::clicked, this, [this] { OnSensitivityOneMultiple(false); });
  connect(multiple_, &QRadioButton::clicked, this, [this] { OnSensitivityOneMultiple(true); });
  // Unlike clicked, this signal and the two selection signals below also fire when code changes
  // the list, which is why quiet_ is tested.
  connect(nameList_, &QListWidget::currentRowChanged, this, [this] { OnSensitivityNameChange(); });
  connect(multipleParams_, &QListWidget::itemSelectionChanged, this, [this] {
    if (!quiet_) SyncSensitivityParams();
  });
  connect(singleParams_, &QListWidget::itemSelectionChanged, this, [this] {
    if (!quiet_) SyncSensitivityParams();
  });
}

// The order matters: the settings are read first, then the names are collected from the circuit,
// then stored variables are checked against those names, and only then are the lists filled.
bool CSensitivityAnalysisDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  helpId = kSensitivityTemplate;
  settings_ = ReadSensitivitySettings(view_.Document().analysisFile.sensitivity);
  for (int row = 0; row < kSensitivityRows; ++row) {
    grid_->item(row, 0)->setText(QString::fromStdString(settings_.outputs[static_cast<size_t>(row)]));
  }
  view_.CommitTextArea();
  int built = kOk;
  {
    // The operating point lives only in this block; what the dialog needs from its driver is
    // collected into names_ before it is destroyed.
    QuietOperatingPoint point(view_.circuit);
    built = point.BeginServiceRun();
    if (built == kOk) names_ = CollectSteppableNames(point.Driver().Context(), point.Driver().Build(), view_.circuit, true);
  }
  ValidateSensitivityParams();

  quiet_ = true;
  // Brings an unknown stored type to Symbolic before the buttons and lists use it, so that they
  // agree on one type.
  settings_.parameterType = ShownParameterType(settings_.parameterType);
  (settings_.parameterType == kStepComponent ? component_ : settings_.parameterType == kStepModel ? model_ : symbolic_)
      ->setChecked(true);
  (settings_.multiple ? multiple_ : one_)->setChecked(true);
  // Without symbolic names the button is off, except when Symbolic is the current type, since the
  // checked button should not be disabled.
  symbolic_->setEnabled(!names_.defines.empty() || settings_.parameterType == kStepSymbolic);
  quiet_ = false;
  ShowMode();
  FillSensitivityNameList();
  // Queued so that the dialog closes after this method has returned, not in the middle of its own
  // initialization.
  if (built != kOk) QMetaObject::invokeMethod(this, [this] { OnCancel(); }, Qt::QueuedConnection);
  return true;
}

// Removes stored variables whose name or parameter the circuit does not offer, for instance after
// a component was deleted. Both parts must match, without regard to case, in the list of the
// variable's own type.
void CSensitivityAnalysisDlg::ValidateSensitivityParams() {
  const auto resolves = [this](const SensitivityVariable& variable) {
    const int type = ParameterTypeOf(variable.flags);
    const std::vector<SteppableName>& list = type == kStepComponent ? names_.components
                                             : type == kStepModel   ? names_.models
                                                                    : names_.defines;
    return std::any_of(list.begin(), list.end(), [&](const SteppableName& name) {
      return EqualsNoCase(name.name, variable.name) &&
             std::any_of(name.parameters.begin(), name.parameters.end(),
                         [&](const std::string& param) { return EqualsNoCase(param, variable.param); });
    });
  };
  std::erase_if(variables_, [&](const SensitivityVariable& v) { return !resolves(v); });
}

void CSensitivityAnalysisDlg::OnSensitivityNameChange() {
  if (!quiet_) FillSensitivityParamList();
}

void CSensitivityAnalysisDlg::OnSensitivityAllOn() { SelectAllSensitivityParams(true, true); }

void CSensitivityAnalysisDlg::OnSensitivityDefault() { SelectAllSensitivityParams(false, true); }

void CSensitivityAnalysisDlg::OnSensitivityAllOff() { SelectAllSensitivityParams(false, false); }

// Returns a reference into names_, not a copy, so it must not be held across a change of names_. A
// type other than component or model gives the symbolic names.
const std::vector<SteppableName>& CSensitivityAnalysisDlg::NamesOfType() const {
  return settings_.parameterType == kStepComponent ? names_.components
         : settings_.parameterType == kStepModel   ? names_.models
                                                   : names_.defines;
}

// Rebuilds the names for the current type. Signals are held back while rows come and go, and the
// parameter lists are then filled once by the direct call at the end.
void CSensitivityAnalysisDlg::FillSensitivityNameList() {
  quiet_ = true;
  nameList_->clear();
  for (const SteppableName& name : NamesOfType()) nameList_->addItem(QString::fromStdString(name.name));
  // The first stored variable of the type names the selection.
  int selected = nameList_->count() > 0 ? 0 : -1;
  for (const SensitivityVariable& variable : variables_) {
    if (ParameterTypeOf(variable.flags) != settings_.parameterType) continue;
    const auto found = nameList_->findItems(QString::fromStdString(variable.name), Qt::MatchFixedString);
    if (!found.isEmpty()) {
      selected = nameList_->row(found.front());
      break;
    }
  }
  nameList_->setCurrentRow(selected);
  quiet_ = false;
  FillSensitivityParamList();
}

// Shows the parameters of the selected name and marks those found in variables_. This is the
// opposite direction to SyncSensitivityParams, so the marking must not trigger that method.
void CSensitivityAnalysisDlg::FillSensitivityParamList() {
  quiet_ = true;
  multipleParams_->clear();
  singleParams_->clear();
  const std::string name = nameList_->currentItem() != nullptr ? nameList_->currentItem()->text().toStdString() : "";
  const std::vector<SteppableName>& names = NamesOfType();
  const auto found = std::find_if(names.begin(), names.end(), [&](const SteppableName& n) { return EqualsNoCase(n.name, name); });
  bool any_stored = false;
  if (found != names.end()) {
    for (const std::string& param : found->parameters) {
      multipleParams_->addItem(QString::fromStdString(param));
      singleParams_->addItem(QString::fromStdString(param));
      const bool stored = std::any_of(variables_.begin(), variables_.end(), [&](const SensitivityVariable& v) {
        return ParameterTypeOf(v.flags) == settings_.parameterType && EqualsNoCase(v.name, name) && EqualsNoCase(v.param, param);
      });
      if (stored) {
        // The parameter was just appended, so it is the last row in both lists.
        const int row = multipleParams_->count() - 1;
        multipleParams_->item(row)->setSelected(true);
        // The single list can hold one choice, so it takes the first stored parameter, while the
        // multiple list marks them all.
        if (!any_stored) singleParams_->setCurrentRow(row);
        any_stored = true;
      }
    }
  }
  quiet_ = false;
  // With nothing chosen yet, the name's first parameter is chosen.
  if (variables_.empty() && singleParams_->count() > 0) {
    // Both lists are set while quiet, so that a sync does not run with only one of them selected;
    // the call below then stores the choice once.
    quiet_ = true;
    singleParams_->setCurrentRow(0);
    multipleParams_->item(0)->setSelected(true);
    quiet_ = false;
    SyncSensitivityParams();
  }
}

// Carries the selection in the visible list over to variables_. One mode replaces the whole set;
// Multiple mode touches only the parameters of the current name and type, so choices made under
// other names survive.
void CSensitivityAnalysisDlg::SyncSensitivityParams() {
  if (nameList_->currentItem() == nullptr) return;
  const std::string name = nameList_->currentItem()->text().toStdString();
  const int type = settings_.parameterType;
  if (!multiple_->isChecked()) {
    // One: the single parameter chosen is the one variable.
    variables_.clear();
    // A list can have a current item that is not selected, so both are tested; with no selection
    // variables_ stays empty.
    if (QListWidgetItem* item = singleParams_->currentItem(); item != nullptr && item->isSelected()) {
      variables_.push_back({name, item->text().toStdString(), type | kChosenVariableFlags});
    }
    return;
  }
  for (int i = 0; i < multipleParams_->count(); ++i) {
    QListWidgetItem* item = multipleParams_->item(i);
    const std::string param = item->text().toStdString();
    const auto same = [&](const SensitivityVariable& v) {
      return ParameterTypeOf(v.flags) == type && EqualsNoCase(v.name, name) && EqualsNoCase(v.param, param);
    };
    // Looking for the entry first keeps a parameter from being stored twice when the selection
    // changes again.
    const bool stored = std::any_of(variables_.begin(), variables_.end(), same);
    if (item->isSelected() && !stored) variables_.push_back({name, param, type | kChosenVariableFlags});
    if (!item->isSelected() && stored) std::erase_if(variables_, same);
  }
}

void CSensitivityAnalysisDlg::OnSensitivityParamType(int type) {
  // Clicking the button that is already checked also emits clicked; returning here avoids an edit
  // of the document and a refill for no change.
  if (quiet_ || settings_.parameterType == type) return;
  settings_.parameterType = type;
  view_.Edit(kEditSettings);
  FillSensitivityNameList();
}

// Going to One reduces variables_ to the single selected parameter. Going to Multiple keeps what
// is there as the starting set.
void CSensitivityAnalysisDlg::OnSensitivityOneMultiple(bool multiple) {
  if (quiet_ || settings_.multiple == multiple) return;
  settings_.multiple = multiple;
  view_.Edit(kEditSettings);
  ShowMode();
  if (!multiple) SyncSensitivityParams();
}

// Serves all three buttons by replacing the whole set, including choices under other names. All On
// passes true for both arguments, Default passes false for defines, and All Off passes false for
// any, which skips the default list.
void CSensitivityAnalysisDlg::SelectAllSensitivityParams(bool defines, bool any) {
  variables_.clear();
  if (any) {
    view_.CommitTextArea();
    variables_ = DefaultSensitivityVariables(view_.circuit, defines);
  }
  // The marks in the lists are redrawn from variables_, since the set was changed behind them.
  FillSensitivityParamList();
}

void CSensitivityAnalysisDlg::ShowMode() {
  multipleParams_->setVisible(settings_.multiple);
  singleParams_->setVisible(!settings_.multiple);
  // The three buttons act on whole sets of variables, so they are enabled only in Multiple mode.
  for (const int id : {kIdSensitivityAllOn, kIdSensitivityDefault, kIdSensitivityAllOff}) {
    Control(id)->setEnabled(settings_.multiple);
  }
}

// Returns one entry for each grid row, blank rows included, so that an index in the result is
// still the row number.
std::vector<std::string> CSensitivityAnalysisDlg::ReadSensitivityOutputs() const {
  std::vector<std::string> outputs;
  for (int row = 0; row < kSensitivityRows; ++row) {
    std::string text = grid_->item(row, 0)->text().toStdString();
    Trim(text);
    outputs.push_back(text);
  }
  return outputs;
}

// Writes to the document only if its settings differ from those held here, so closing an unchanged
// dialog records no edit. The outputs are copied into settings_ first, because the comparison
// covers them too.
void CSensitivityAnalysisDlg::StoreSettings() {
  const std::vector<std::string> outputs = ReadSensitivityOutputs();
  std::copy(outputs.begin(), outputs.end(), settings_.outputs.begin());
  if (ReadSensitivitySettings(view_.Document().analysisFile.sensitivity) != settings_) {
    WriteSensitivitySettings(settings_, view_.Document().analysisFile.sensitivity);
    view_.Edit(kEditSettings);
  }
}

void CSensitivityAnalysisDlg::OnCancel() {
  // During a calculation, Esc and the close box ask it to stop.
  if (calculating_) {
    // Only a request: the calculation sees it at its next StopAsked call, and the dialog stays
    // open until then.
    stopAsked_ = true;
    return;
  }
  OnSensitivityClose();
}

void CSensitivityAnalysisDlg::OnSensitivityClose() {
  // Close keeps the outputs.
  grid_->setCurrentItem(nullptr);
  StoreSettings();
  CDialog2::OnCancel();
}

// Calculates for the current variables. One mode fills the grid and leaves the dialog open;
// Multiple mode writes the report and ends the dialog, which stays open if a check or the file
// fails.
void CSensitivityAnalysisDlg::RunSensitivity() {
  if (!OperatingPointDialogsAllowed(&view_)) return;
  // An output being typed is taken as it stands.
  grid_->setCurrentItem(nullptr);
  // Read after the current item is cleared, so that text still in the cell editor is included.
  const std::vector<std::string> outputs = ReadSensitivityOutputs();
  StoreSettings();
  view_.CommitTextArea();
  for (int row = 0; row < kSensitivityRows; ++row) {
    // Old results are cleared before anything can fail, so figures from an earlier calculation do
    // not stand beside changed outputs.
    grid_->item(row, 1)->setText({});
    grid_->item(row, 2)->setText({});
  }
  rows_.clear();
  if (!settings_.multiple) {
    const int result = ComputeSensitivities(view_.circuit, outputs, variables_, rows_);
    ShowOperatingPointDialogStatus();
    if (result != kOk || rows_.empty()) return;
    // The results of the variable go beside each output that has text.
    const SensitivityRow& row = rows_.back();
    // Counts results, which exist only for outputs with text, while r counts rows. With text in
    // rows 0 and 2, result 0 goes to row 0 and result 1 to row 2.
    size_t k = 0;
    for (int r = 0; r < kSensitivityRows; ++r) {
      if (outputs[static_cast<size_t>(r)].empty() || k >= row.sensitivityText.size()) continue;
      grid_->item(r, 1)->setText(QString::fromStdString(row.sensitivityText[k]));
      grid_->item(r, 2)->setText(QString::fromStdString(row.relativeText[k]));
      ++k;
    }
    return;
  }
  // Multiple: nothing is computed without a variable and an output; then every message of the
  // calculation goes into the report, before the line of the variable it came with.
  if (variables_.empty()) {
    ShowMessage("dE", view_.circuit.window, kNeedInputVariable);
    return;
  }
  if (std::all_of(outputs.begin(), outputs.end(), [](const std::string& o) { return o.empty(); })) {
    ShowMessage("dE", view_.circuit.window, kNeedOutputExpression);
    return;
  }
  // The calculation runs until it ends or the user stops it (Esc or the close box, polled
  // between two variables); meanwhile the controls keep still.
  std::string text;
  size_t done = 0;
  bool stopped = false;
  {
    // The scope ends with this block, so the controls are usable again before any message below is
    // shown. The log also ends here, which is why its text is taken inside.
    const CalculationScope calculating(*this);
    SensitivityReportLog log(variables_);
    const int result = ComputeSensitivities(view_.circuit, outputs, variables_, rows_, [&](size_t v) {
      // No stop is looked for before the first variable. From the second on, returning false ends
      // the calculation before that variable is begun.
      if (v > 0 && StopAsked()) return false;
      log.BeginVariable(v);
      return true;
    });
    stopped = result == kErrorStoppedByUser;
    // After a stop, rows_ holds the variables finished so far; 3 rows out of 10 variables give
    // those two counts in the closing line and the warning.
    done = rows_.size();
    text = log.Report(outputs, rows_);
  }
  ShowOperatingPointDialogStatus();
  if (stopped) text += SensitivityStoppedLine(done, variables_.size());
  // A circuit without a path yet lends its window title as the base of the report name.
  const std::string circuit_path = view_.Document().path.empty() ? view_.GetFrameTitle() : view_.Document().path;
  const std::string path = SensitivityReportPath(circuit_path);
  // The report replaces the one before only once it is written whole.
  AtomicFile report;
  // Each step runs only if those before it succeeded, so a failed open or a short write never
  // reaches Commit.
  int error = report.Open(path);
  if (error == 0 && std::fwrite(text.data(), 1, text.size(), report.stream()) != text.size()) error = -1;
  if (error == 0) error = report.Commit();
  if (error != 0) {
    ShowMessage("dE", view_.circuit.window, kErrorCannotAccess, path);
    return;
  }
  // A stopped calculation still leaves its partial report; the warning comes after the file is in
  // place.
  if (stopped) {
    ShowMessage("dE", view_.circuit.window, kSensitivityStoppedWarning, static_cast<int>(done),
                static_cast<int>(variables_.size()));
  }
  // Set only once the report is committed, since RunSensitivityDialog hands this path to its
  // caller.
  reportPath_ = path;
  EndDialog(kIdOk);
}

// Joins the two ways to stop: Esc polled here, and the flag OnCancel sets. The flag stays set
// until the next calculation clears it.
bool CSensitivityAnalysisDlg::StopAsked() {
  if (PollKeyPress() == kEscapeKey) stopAsked_ = true;
  return stopAsked_;
}

// Marks the calculation as running and disables the dialog's controls. Only those enabled now are
// recorded, so a button that was already off is not switched on afterwards.
CSensitivityAnalysisDlg::CalculationScope::CalculationScope(CSensitivityAnalysisDlg& dialog) : dialog_(dialog) {
  dialog_.calculating_ = true;
  dialog_.stopAsked_ = false;
  // Direct children are enough, because disabling a group box also disables the buttons inside it.
  // The dialog itself stays enabled, so it can still receive Esc and the close box.
  for (QWidget* control : dialog_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (control->isEnabled()) {
      control->setEnabled(false);
      disabled_.push_back(control);
    }
  }
}

CSensitivityAnalysisDlg::CalculationScope::~CalculationScope() {
  for (QWidget* control : disabled_) {
    if (control != nullptr) control->setEnabled(true);
  }
  dialog_.calculating_ = false;
}

// Returns the path of the report for the caller to use, or an empty string when the dialog is not
// allowed to open.
std::string RunSensitivityDialog(CCTDraw& circuit_view) {
  if (!OperatingPointDialogsAllowed(&circuit_view)) return {};
  CSensitivityAnalysisDlg dialog(circuit_view, circuit_view.window());
  dialog.DoModal();
  return dialog.ReportPath();
}

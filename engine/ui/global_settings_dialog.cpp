/*
 * Builds a form from the simulation option table, shows the stored option texts in it, and on OK
 * writes them back and loads them into the run. The constructor makes the controls and gives them
 * ids; OnInitDialog, OnDefault and OnOK walk the same table and find the controls again by those
 * ids. OnInitDialog reads SimulationOptionTexts and MethodSetting and OnOK writes them, so Default
 * changes nothing beyond the controls until OK.
 */
#include "engine/ui/global_settings_dialog.h"

#include <string>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/program_state.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "platform/ui/control_ids.h"

namespace {

// The options stand in this many columns of name and field.
constexpr int kOptionColumns = 3;
constexpr int kFieldWidthChars = 10;

DialogPosition position;

const ProgramStateJoin kGlobalSettingsDialogReset([] { position = DialogPosition{}; });

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  // A text of blanks alone ends here, as substr at npos would throw. Otherwise " 1k " has its
  // first kept character at 1 and its last at 2, so 2 - 1 + 1 = 2 characters stay.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Shows an option's text in its control: a check box is checked unless the text begins with 0.
void ShowOptionText(QWidget& control, const std::string& text) {
  if (auto* check = qobject_cast<QCheckBox*>(&control)) {
    // The first character decides: "0.5" leaves the box unchecked, while "10" and an empty text
    // check it.
    check->setChecked(text.empty() || text[0] != '0');
  } else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
    if (edit->text().toStdString() != text) edit->setText(QString::fromStdString(text));
  }
}

}  // namespace

DialogPosition& GlobalSettingsPosition() { return position; }

CGlobalSettingsDlg::CGlobalSettingsDlg(QWidget* parent, RunContext& run, bool analysis_open)
    : CDialog2(kTemplateId, &position, parent), run_(run), analysis_open_(analysis_open) {
  helpId = kTemplateId;
  setWindowTitle("Global Settings");
  auto* layout = new QVBoxLayout(this);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  // Rounded up so that the last options still get a row: 10 options would give (10 + 2) / 3 = 4
  // rows, and row 5 of the table would stand in grid row 1, grid column 2. Grid columns count
  // double because a name and its field take one each.
  const int rows_per_column = (kSimulationOptionCount + kOptionColumns - 1) / kOptionColumns;
  const int field_width = fontMetrics().averageCharWidth() * kFieldWidthChars;
  for (int row = 0; row < kSimulationOptionCount; ++row) {
    const SimulationOptionRow& option = SimulationOptionTable[row];
    const int grid_row = row % rows_per_column;
    const int grid_column = 2 * (row / rows_per_column);
    QWidget* control;
    if (option.type == OptionType::kFlag) {
      control = new QCheckBox(option.name, this);
      grid->addWidget(control, grid_row, grid_column, 1, 2);
    } else {
      auto* edit = new QLineEdit(this);
      edit->setMaxLength(static_cast<int>(kOptionTextLimit));
      edit->setFixedWidth(field_width);
      auto* label = new QLabel(option.name, this);
      label->setBuddy(edit);
      grid->addWidget(label, grid_row, grid_column);
      grid->addWidget(edit, grid_row, grid_column + 1);
      control = edit;
    }
    SetControlId(*control, option.controlId);
  }
  layout->addLayout(grid);

  auto* method = new QGroupBox("Method", this);
  auto* method_row = new QHBoxLayout(method);
  // Radio buttons with the same parent exclude each other, so checking one is enough to clear the
  // other.
  gear_ = new QRadioButton("&GEAR", method);
  trapezoid_ = new QRadioButton("&TRAPEZOIDAL", method);
  SetControlId(*gear_, kMethodGearControl);
  SetControlId(*trapezoid_, kMethodTrapezoidControl);
  method_row->addWidget(gear_);
  method_row->addWidget(trapezoid_);
  method_row->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(method, 1);
  auto* default_button = new QPushButton("&Default", this);
  SetControlId(*default_button, kDefaultButtonId);
  default_button->setAutoDefault(false);
  connect(default_button, &QPushButton::clicked, this, [this] { OnDefault(); });
  bottom->addWidget(default_button, 0, Qt::AlignBottom);
  layout->addLayout(bottom);
  AddStandardButtons(*layout);
}

bool CGlobalSettingsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  for (int row = 0; row < kSimulationOptionCount; ++row) {
    QWidget* control = Control(SimulationOptionTable[row].controlId);
    ShowOptionText(*control, SimulationOptionTexts[row]);
    // OnOK applies the same test, so a row disabled here keeps its stored text.
    control->setEnabled(OptionRowEditable(row, analysis_open_));
  }
  Control(kDefaultButtonId)->setEnabled(!analysis_open_);
  (MethodSetting == kMethodGear ? gear_ : trapezoid_)->setChecked(true);
  return true;
}

// Writes every row without asking whether it is editable, and relies on OnInitDialog having
// disabled the button while an analysis is open.
void CGlobalSettingsDlg::OnDefault() {
  for (const SimulationOptionRow& option : SimulationOptionTable) {
    ShowOptionText(*Control(option.controlId), option.defaultText);
  }
  trapezoid_->setChecked(true);
}

void CGlobalSettingsDlg::OnOK() {
  for (int row = 0; row < kSimulationOptionCount; ++row) {
    if (!OptionRowEditable(row, analysis_open_)) continue;
    const QWidget* control = Control(SimulationOptionTable[row].controlId);
    if (const auto* check = qobject_cast<const QCheckBox*>(control)) {
      SimulationOptionTexts[row] = check->isChecked() ? "1" : "0";
    } else {
      // Trimming comes before the cut, so blanks around the text do not use up the limit.
      std::string text = Trimmed(ControlText(*control));
      if (text.size() > kOptionTextLimit) text.resize(kOptionTextLimit);
      SimulationOptionTexts[row] = text;
    }
  }
  MethodSetting = gear_->isChecked() ? kMethodGear : kMethodTrapezoid;
  // Comes after the loop because the values are loaded from the texts stored there.
  LoadSimulationOptions(run_, analysis_open_ ? OptionRows::kChangeableDuringRun : OptionRows::kAll);
  // With Dynamic DC on, the circuit windows show the new values; they come with the schematic
  // windows.
  CDialog2::OnOK();
}

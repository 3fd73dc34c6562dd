/*
 * Builds two modal dialogs from Qt widgets in their constructors and gives the field, list and
 * buttons ids, by which the later methods find them through Control. The macro dialog works
 * directly on the caller's string: OnInitDialog shows it and OnOK alone writes it back, so a
 * cancelled dialog leaves it as it was. The pin dialog keeps its own copy of the names and
 * remembers the chosen row, which DialogPinNameChooser hands to the macro maker as an index.
 */
#include "editors/schematic/ui/make_macro_dialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/ui/file_dialogs.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kSchematicFileFilter = 10121;  // "Schematic (*.CIR;*.MAC)|*.CIR;*.MAC|"
constexpr int kMacroFileNameLength = 259;

}  // namespace

CMakeMacroDlg::CMakeMacroDlg(std::string& file_name, QWidget* parent)
    : CDialog2(kMakeMacroTemplate, nullptr, parent), fileName_(file_name) {
  setWindowTitle("Make Macro");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("File", this);
  auto* row = new QHBoxLayout(group);
  auto* name = new QLineEdit(group);
  // The limit holds for setText too: QLineEdit cuts a longer proposed or browsed name to this
  // length.
  name->setMaxLength(kMacroFileNameLength);
  name->setMinimumWidth(320);
  SetControlId(*name, kMakeMacroFileName);
  row->addWidget(name);
  auto* browse = new QPushButton("Browse...", group);
  SetControlId(*browse, kMakeMacroBrowse);
  row->addWidget(browse);
  layout->addWidget(group);
  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "&OK"}, {kIdCancel, "&Cancel"}, {kIdHelp, "&Help..."}}));
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  // Control finds the buttons by id, so these connections have to follow MakeButtonRow, which
  // creates them.
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(static_cast<QPushButton*>(Control(kIdHelp)), &QPushButton::clicked, this, [this] { OnHelp(); });
}

bool CMakeMacroDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  static_cast<QLineEdit*>(Control(kMakeMacroFileName))->setText(QString::fromStdString(fileName_));
  return true;
}

void CMakeMacroDlg::OnBrowse() {
  auto* edit = static_cast<QLineEdit*>(Control(kMakeMacroFileName));
  std::string directory;
  std::string name = edit->text().toStdString();
  // The typed name goes in as the starting value and the result comes back in the same string. An
  // empty result leaves the field alone, and fileName_ does not change before OnOK.
  ShowSaveFileDialog(this, directory, name, kSchematicFileFilter, "Make Macro", false);
  if (!name.empty()) edit->setText(QString::fromStdString(name));
}

void CMakeMacroDlg::OnOK() {
  // Blanks around the name are dropped, but an empty or unsuitable name still closes the dialog;
  // MakeMacroCommand checks it afterwards.
  fileName_ = static_cast<QLineEdit*>(Control(kMakeMacroFileName))->text().trimmed().toStdString();
  EndDialog(kIdOk);
}

CGetPinDlg::CGetPinDlg(const std::vector<std::string>& names, QWidget* parent)
    : CDialog2(kGetPinTemplate, nullptr, parent), names_(names) {
  setWindowTitle("Select a Pin Name");
  auto* layout = new QVBoxLayout(this);
  auto* list = new QListWidget(this);
  SetControlId(*list, kGetPinList);
  layout->addWidget(list);
  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "&OK"}, {kIdCancel, "&Cancel"}, {kIdHelp, "&Help..."}}));
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(static_cast<QPushButton*>(Control(kIdHelp)), &QPushButton::clicked, this, [this] { OnHelp(); });
}

bool CGetPinDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  auto* list = static_cast<QListWidget*>(Control(kGetPinList));
  for (const std::string& name : names_) list->addItem(QString::fromStdString(name));
  // With the first row current, OK pressed at once yields 0. An empty list has no current row, so
  // OK then yields -1, the same as Cancel.
  if (!names_.empty()) list->setCurrentRow(0);
  return true;
}

void CGetPinDlg::OnOK() {
  chosen_ = static_cast<QListWidget*>(Control(kGetPinList))->currentRow();
  EndDialog(kIdOk);
}

int DialogPinNameChooser::ChoosePinName(const std::vector<std::string>& names) {
  CGetPinDlg dialog(names, parent_);
  return dialog.DoModal() == kIdOk ? dialog.Chosen() : -1;
}

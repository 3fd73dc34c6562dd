/*
 * Builds the dialog's controls in code and carries the export choices between them and the shared
 * SpiceExportSettings. The constructor creates and connects the controls but leaves them unfilled;
 * OnInitDialog loads the settings and proposes a file name; OnOK writes everything back. The
 * methods find the controls again by id instead of keeping pointers, so an id has to be set on a
 * control before it can be loaded or saved.
 */
#include "netlist/ui/tospice_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/ui/file_dialogs.h"
#include "netlist/spice_export_settings.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr const char* kSpiceFilter = "SPICE (*.CKT;*.LIB;*.STM)|*.CKT;*.LIB;*.STM|";

struct AnalysisBox {
  int id;
  const char* text;
  int bit;
};
// The constructor, OnInitDialog and OnOK all loop over this table, so a new row is created, loaded
// and saved without further code. Each row needs its own bit, since the choices are combined in
// one mask.
constexpr AnalysisBox kAnalysisBoxes[] = {
    {kTospiceTransientId, "Transient", kSpiceAnalysisTransient}, {kTospiceAcId, "AC", kSpiceAnalysisAc},
    {kTospiceDcId, "DC", kSpiceAnalysisDc},                      {kTospiceTfId, "TF", kSpiceAnalysisTf},
    {kTospiceSensId, "SENS", kSpiceAnalysisSens},
};

template <class Control>
Control* AddDialogControl(QWidget& parent, QLayout& layout, int id, const char* text) {
  // The parent widget owns the control and deletes it; the returned pointer is just for further
  // setup.
  auto* control = new Control(QString::fromUtf8(text), &parent);
  SetControlId(*control, id);
  layout.addWidget(control);
  return control;
}

bool IsBoxChecked(const QWidget* control) {
  // The cast gives null both for a null pointer and for a widget that is no button, and either
  // counts as unchecked.
  const auto* button = qobject_cast<const QAbstractButton*>(control);
  return button != nullptr && button->isChecked();
}

void SetBoxChecked(QWidget* control, bool checked) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setChecked(checked);
}

}  // namespace

CTospiceDlg::CTospiceDlg(QWidget* parent, std::string file, std::string circuitTitle)
    : CDialog2(kTospiceTemplate, nullptr, parent), fileName(std::move(file)), title(std::move(circuitTitle)) {
  setWindowTitle(QStringLiteral("Translate to SPICE"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* analysis = new QGroupBox(QStringLiteral("Analysis"), this);
  auto* analysisLayout = new QVBoxLayout(analysis);
  for (const AnalysisBox& box : kAnalysisBoxes) AddDialogControl<QCheckBox>(*analysis, *analysisLayout, box.id, box.text);
  row->addWidget(analysis);
  auto* right = new QVBoxLayout;
  // The three radio buttons share this group box as parent, which makes Qt keep them exclusive:
  // checking one unchecks the others.
  auto* type = new QGroupBox(QStringLiteral("Spice type"), this);
  auto* typeLayout = new QVBoxLayout(type);
  AddDialogControl<QRadioButton>(*type, *typeLayout, kTospice2GId, "SPICE 2G");
  AddDialogControl<QRadioButton>(*type, *typeLayout, kTospicePSpiceId, "PSpice");
  AddDialogControl<QRadioButton>(*type, *typeLayout, kTospice3Id, "SPICE3");
  right->addWidget(type);
  auto* options = new QGroupBox(QStringLiteral("Options"), this);
  auto* optionsLayout = new QVBoxLayout(options);
  AddDialogControl<QCheckBox>(*options, *optionsLayout, kTospiceReportId, "Report");
  AddDialogControl<QCheckBox>(*options, *optionsLayout, kTospiceOptionsId, ".Options");
  right->addWidget(options);
  row->addLayout(right);
  layout->addLayout(row);
  auto* expand = new QHBoxLayout;
  AddDialogControl<QCheckBox>(*this, *expand, kTospiceExpandId, "Expand SUBCKT");
  layout->addLayout(expand);
  auto* fileGroup = new QGroupBox(QStringLiteral("File"), this);
  auto* fileLayout = new QHBoxLayout(fileGroup);
  auto* edit = new QLineEdit(fileGroup);
  SetControlId(*edit, kTospiceFileId);
  edit->setMaxLength(259);
  edit->setMinimumWidth(260);
  fileLayout->addWidget(edit);
  auto* browse = AddDialogControl<QPushButton>(*fileGroup, *fileLayout, kTospiceBrowseId, "Browse...");
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  layout->addWidget(fileGroup);
  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "OK"}, {kIdCancel, "Cancel"}, {kIdHelp, "&Help..."}}));
  // MakeButtonRow hands back a layout, not the buttons, so they are looked up by id, after the row
  // exists.
  if (auto* ok = qobject_cast<QPushButton*>(Control(kIdOk))) connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  if (auto* cancel = qobject_cast<QPushButton*>(Control(kIdCancel))) {
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  }
  if (auto* help = qobject_cast<QPushButton*>(Control(kIdHelp))) connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
}

bool CTospiceDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const SpiceExportChoices& settings = SpiceExportSettings;
  // A box is checked when its bit is set in the mask; with the Transient and DC bits set, those
  // two are checked and the other three cleared.
  for (const AnalysisBox& box : kAnalysisBoxes) SetBoxChecked(Control(box.id), (settings.analyses & box.bit) != 0);
  // The stored dialect is the id of its radio button, so it selects the control directly.
  // Renumbering those ids changes what a stored value means.
  SetBoxChecked(Control(settings.SpiceDialect), true);
  SetBoxChecked(Control(kTospiceReportId), settings.report);
  SetBoxChecked(Control(kTospiceOptionsId), settings.writeOptions);
  SetBoxChecked(Control(kTospiceExpandId), settings.expandSubcircuits);
  // The name given to the constructor is the input for the proposal and is replaced by it.
  fileName = ProposedSpiceFileName(fileName);
  if (auto* edit = qobject_cast<QLineEdit*>(Control(kTospiceFileId))) edit->setText(QString::fromStdString(fileName));
  return true;
}

void CTospiceDlg::OnBrowse() {
  auto* edit = qobject_cast<QLineEdit*>(Control(kTospiceFileId));
  if (edit == nullptr) return;
  std::string name = edit->text().toStdString();
  // The current text goes in as the starting name. A negative result or an empty name leaves the
  // field as it was.
  if (RunFileSaveDialog(this, -1, name, kSpiceFilter, -1) < 0 || name.empty()) return;
  edit->setText(QString::fromStdString(name));
}

void CTospiceDlg::OnOK() {
  // The member takes the trimmed text, so the caller can read the chosen name from the dialog
  // afterwards.
  if (auto* edit = qobject_cast<QLineEdit*>(Control(kTospiceFileId))) fileName = edit->text().trimmed().toStdString();
  SpiceExportChoices& settings = SpiceExportSettings;
  settings.expandSubcircuits = IsBoxChecked(Control(kTospiceExpandId));
  // The mask starts from 0 because the loop can add bits but not remove them; without this, an
  // unchecked analysis would stay selected.
  settings.analyses = 0;
  for (const AnalysisBox& box : kAnalysisBoxes) {
    if (IsBoxChecked(Control(box.id))) settings.analyses |= box.bit;
  }
  settings.report = IsBoxChecked(Control(kTospiceReportId));
  settings.writeOptions = IsBoxChecked(Control(kTospiceOptionsId));
  // If none of the three buttons is checked, the earlier dialect stays.
  for (int id : {kTospice2GId, kTospicePSpiceId, kTospice3Id}) {
    if (IsBoxChecked(Control(id))) settings.SpiceDialect = id;
  }
  // The base handler comes last, when the file name and all settings are already stored.
  CDialog2::OnOK();
}

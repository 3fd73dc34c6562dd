// The Save Waveforms page of the analysis plot window's Properties sheet: a plotted waveform of
// one run (chosen by its temperature, step values or Monte Carlo case) is saved under a new
// name into a user waveform file, and waveforms are deleted from such files.
#include <algorithm>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "engine/analysis_limits.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/input_dialogs.h"
#include "platform/ui/control_ids.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/plot_properties_sheet.h"
#include "models/user_waveform_file.h"
#include "plots/user_waveform_writer.h"

namespace {

constexpr int kWaveformFileFilter = 10141;
constexpr int kConvertUserFileQuestion = 13549;  // "%WFile must be converted to use. ..."
constexpr int kConvertUserFileStyle = 0x34;      // Yes and No, with the warning icon
constexpr int kOldestUserFileMessage = 19978;
constexpr int kDeleteWaveformTemplate = 12201;
constexpr int kDeleteWaveformHelp = 15708;
constexpr int kSaveWaveformCombosPerRow = 5;

// The main column of a saved waveform: time, frequency or the DC sweep's first variable.
std::string UserFileXName(CG2DDraw& view) {
  // Kind 1 gives "F", and kind 2 wraps the first sweep variable's name from the DC limits, so a
  // variable called V1 gives "V(V1)". Each other kind falls through to time, "T".
  switch (view.analysisKind) {
    case 1: return "F";
    case 2: {
      const AnalysisKindSetup& dc = view.analysis.Setups().kinds[2];
      return "V(" + dc.limits[kDcVariable1Name] + ")";
    }
    default: return "T";
  }
}

// A kOk code shows nothing, so a caller can hand over a result without testing it first.
void ShowUserFileError(int code, const std::string& path) {
  if (code != kOk) ShowMessage("EM", code, "File:", path);
}

}  // namespace

// Builds the controls and connects them, but leaves the waveform list empty; OnInitDialog fills it
// from the sheet's working graphs.
CG2DWaveformPage::CG2DWaveformPage(CG2DPropSheet& sheet) : CPlotPage(15700), sheet_(sheet) {
  auto* layout = new QHBoxLayout(this);
  auto* waveforms = new QGroupBox("Waveforms", this);
  auto* waveforms_layout = new QVBoxLayout(waveforms);
  list = new QListWidget(waveforms);
  SetControlId(*list, kIdSaveWaveforms);
  waveforms_layout->addWidget(list);
  layout->addWidget(waveforms, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(MakeStepControls(this, kSaveWaveformCombosPerRow));
  auto* form = new QFormLayout;
  chosen = new QLabel(this);
  SetControlId(*chosen, kIdSaveWaveformLabel);
  name = new QLineEdit(this);
  SetControlId(*name, kIdSaveWaveformName);
  file = new QLineEdit(this);
  SetControlId(*file, kIdSaveWaveformFile);
  auto* browse = new QPushButton("Browse...", this);
  SetControlId(*browse, kIdSaveWaveformBrowse);
  auto* save = new QPushButton("Save", this);
  SetControlId(*save, kIdSaveWaveformSave);
  auto* remove = new QPushButton("Delete", this);
  SetControlId(*remove, kIdSaveWaveformDelete);
  form->addRow("Save Waveform", chosen);
  form->addRow("As (New Name)", name);
  auto* file_row = new QHBoxLayout;
  file_row->addWidget(file, 1);
  file_row->addWidget(browse);
  form->addRow("In File", file_row);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save);
  buttons->addWidget(remove);
  form->addRow(buttons);
  right->addLayout(form);
  right->addStretch(1);
  layout->addLayout(right, 2);
  // Connected before the list has rows, so that the first selection made in OnInitDialog already
  // reaches WaveformChosen.
  connect(list, &QListWidget::currentRowChanged, this, [this](int row) { WaveformChosen(row); });
  connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
  connect(save, &QPushButton::clicked, this, [this] { SaveWaveform(); });
  connect(remove, &QPushButton::clicked, this, [this] { DeleteWaveforms(); });
}

// Fills the list, proposes a file and sets up the run controls. The rows are added in the order of
// sheet_.working, and WaveformChosen relies on that: it uses the row number itself as the index,
// so sorting or filtering the list would show the wrong texts.
bool CG2DWaveformPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  for (size_t g = 0; g < sheet_.working.size(); ++g) {
    auto* item = new QListWidgetItem(QString::fromStdString(sheet_.working[g].yText), list);
    // SaveWaveform reads this index back as the graph number.
    item->setData(Qt::UserRole, static_cast<int>(g));
  }
  // Works on a copy, so that the circuit's own path keeps its extension.
  std::string user_file = sheet_.view.analysis.circuitPath;
  ReplaceExtension(user_file, "USR");
  file->setText(QString::fromStdString(user_file));
  grid = RunGridOf(&sheet_.view.analysis, sheet_.view.analysisKind);
  // A temperature list alone is a choice of runs too.
  wantsTemperatures = true;
  FillStepValueCombos(runChoice);
  EnableStepValueCombos(false, kStepVariableNone, kStepVariableNone);
  UpdateStepControls(false, kStepVariableNone, kStepVariableNone);
  // Selecting the first row fires currentRowChanged, which fills the label and the proposed name.
  if (list->count() > 0) list->setCurrentRow(0);
  return true;
}

// Each selection replaces the name field, including a name the user has typed: "V(OUT)" plotted
// against "T" proposes "V(OUT) vs T".
void CG2DWaveformPage::WaveformChosen(int row) {
  // The list reports row -1 when nothing is current, so the sign is tested before the cast to an
  // unsigned type.
  if (row < 0 || static_cast<size_t>(row) >= sheet_.working.size()) return;
  const GraphSheetValues& g = sheet_.working[static_cast<size_t>(row)];
  chosen->setText(QString::fromStdString(g.yText));
  name->setText(QString::fromStdString(g.yText + " vs " + g.xText));
}

void CG2DWaveformPage::Browse() {
  std::string path = file->text().toStdString();
  ReplaceExtension(path, "USR");
  std::string directory;
  ShowSaveFileDialog(this, directory, path, kWaveformFileFilter, "", false);
  // An empty path after the dialog leaves the field as it was.
  if (!path.empty()) file->setText(QString::fromStdString(path));
}

// Takes the selected graph and run, builds the waveform in memory, lets CheckUserFileHeader deal
// with an older file, and only then writes. With no row selected, or a blank name or file, it
// returns silently.
void CG2DWaveformPage::SaveWaveform() {
  QListWidgetItem* item = list->currentItem();
  std::string label = name->text().toStdString();
  Trim(label);
  std::string path = file->text().toStdString();
  Trim(path);
  if (item == nullptr || label.empty() || path.empty()) return;
  const int graph = item->data(Qt::UserRole).toInt();
  ReadCaseSelection(runChoice);
  const int run = ChosenRun();
  UserWaveform waveform;
  // On failure the user hears a beep and the file has not been touched yet.
  if (!UserWaveformFromGraph(sheet_.view.analysis, graph, run, UserFileXName(sheet_.view), label, waveform)) {
    WarningBeep();
    return;
  }
  // True means stop here; the user has already declined or seen the error.
  if (CheckUserFileHeader(path, waveform)) return;
  ShowUserFileError(SaveWaveformToUserFile(path, waveform), path);
  file->setText(QString::fromStdString(path));
}

// Returns true when the save must not go on, and false when the file is not of an older layout or
// has just been converted.
bool CG2DWaveformPage::CheckUserFileHeader(const std::string& path, const UserWaveform& waveform) {
  if (!IsOlderUserFile(path)) return false;
  // A file of an older layout is converted first, when the user agrees; else nothing is saved.
  if (ShowMessage("SME", kConvertUserFileStyle, "File:", path, kConvertUserFileQuestion) != kButtonYes) return true;
  // The oldest layout's times are the transient run's: the span of the waveform's run.
  UserFileTimeSpan span;
  // The test for an empty main column protects front() and back() below.
  const bool transient = sheet_.view.analysisKind == kKindTransient && !waveform.main.empty();
  // A run with times 0, 1e-6, ... 1e-3 gives the span 0 to 1e-3. For other analyses a null pointer
  // is passed instead.
  if (transient) span = {waveform.main.front(), waveform.main.back()};
  const int converted = ConvertOldUserFile(path, transient ? &span : nullptr);
  // Tested before the general failure, because this code has its own message.
  if (converted == kErrorOldestUserFileNeedsRun) {
    ShowMessage("ME", "File:", path, kOldestUserFileMessage, path);
    return true;
  }
  if (converted != kOk) {
    ShowUserFileError(converted, path);
    return true;
  }
  return false;
}

// Lists the file's waveforms, lets the user pick several and deletes them one by one. It ends
// without a message when the file can't be listed or holds no waveforms.
void CG2DWaveformPage::DeleteWaveforms() {
  std::string path = file->text().toStdString();
  Trim(path);
  if (path.empty()) return;
  ReplaceExtension(path, "USR");
  ResolveDataPath(path);
  std::vector<std::string> labels;
  if (ListUserFileWaveforms(path, labels) != kOk || labels.empty()) return;
  CGetMultSelectDlg dialog(kDeleteWaveformTemplate, this);
  dialog.caption = "Delete Waveform";
  dialog.itemTexts = labels;
  dialog.initialSelection = -1;
  dialog.helpId = kDeleteWaveformHelp;
  if (dialog.DoModal() != kIdOk) return;
  // The last chosen goes first.
  for (auto at = dialog.selectedItems.rbegin(); at != dialog.selectedItems.rend(); ++at) {
    // The indexes refer to labels, which stays as read while the file shrinks. With items 0 and 2
    // chosen, labels[2] is deleted first, then labels[0].
    if (*at < 0 || static_cast<size_t>(*at) >= labels.size()) continue;
    const int result = DeleteWaveformFromUserFile(path, labels[static_cast<size_t>(*at)]);
    // The first failure ends the loop; waveforms deleted before it are not put back.
    if (result != kOk) {
      ShowUserFileError(result, path);
      return;
    }
  }
}

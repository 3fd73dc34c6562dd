/*
 * Eight slots in each of three columns form a window onto one StateVariableRows object: slot k
 * stands for the 1-based row position_ + 1 + k. Edits travel from a field through FieldEdited into
 * the rows, and FillPage brings values back to the fields. Read and Write hand the run driver's
 * context to TransferStateFile instead, so Read refills the page afterwards. TheStateEditor
 * registers the one open editor: OpenStateVariablesEditor sets it after checking for rows, and
 * Close or the destructor clears it.
 */
#include "plots/ui/state_variables_dialog.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/error_codes.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "engine/analysis_limits.h"
#include "engine/simulation_options.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/file_dialogs.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/model_text_writer.h"
#include "platform/ui/control_ids.h"
#include "plots/open_analysis.h"
#include "plots/state/state_variables_file.h"
#include "plots/ui/analysis_plot_window.h"

namespace {

// Doesn't own the editor, which deletes itself through Close.
CStateDlg* TheStateEditor = nullptr;
// Static because each editor's base class is given its address, so it has to outlive the dialogs.
DialogPosition TheStateEditorPosition;

constexpr int kStateFilterText = 10144;        // "State Variable (*.TOP)|*.top|"
constexpr int kIcQuestion = 13660;             // "This command translates the voltages, ..."
constexpr int kStyleYesNoQuestionIc = 0x24;
// The index in this array is the column number used throughout: 0 voltages, 1 currents, 2 levels.
// FillPage and FieldEdited depend on the same order.
constexpr const char* kColumnCaptions[3] = {"Node Voltages", "Inductor Currents", "Node Levels"};

// The rows of the view's analysis with the names of its nodes and inductors.
std::unique_ptr<StateVariableRows> BuildStateRows(CG2DDraw& view) {
  AnalysisRunDriver* driver = view.RunDriver();
  // A null result is allowed: HasRows then reports false and OpenStateVariablesEditor drops the
  // dialog.
  if (driver == nullptr || view.circuitView == nullptr) return nullptr;
  return StateVariableRowsOf(*driver, view.circuitView->circuit, view.analysis.partNames);
}

// Puts one statement into the circuit's text: before a text circuit's ".end", after a
// schematic's last line.
void InsertIcStatement(CircuitTextArea& text_area, bool schematic, const std::string& statement) {
  std::vector<std::string> lines;
  for (int l = 0; l < text_area.GetLineCount(); ++l) lines.push_back(text_area.GetLine(l));
  int target = FindTextEndLine(lines, schematic);
  // A non-empty end line gets an empty line after it. In a text circuit the statement then takes
  // the end line's index and pushes it down: "R1", ".end" becomes "R1", statement, ".end", "". In
  // a schematic the target moves on by one, so "A", "B" with target 1 becomes "A", "B", statement,
  // "".
  if (!lines.empty() && target >= 0 && static_cast<size_t>(target) < lines.size() && !lines[static_cast<size_t>(target)].empty()) {
    lines.insert(lines.begin() + target + 1, std::string());
    if (schematic) ++target;
  }
  // A negative target means no end line was found, so the statement goes first; the min below
  // keeps the insertion point inside the vector.
  if (target < 0) target = 0;
  lines.insert(lines.begin() + std::min<size_t>(static_cast<size_t>(target), lines.size()), statement);
  std::string text;
  for (size_t l = 0; l < lines.size(); ++l) text += lines[l] + (l + 1 < lines.size() ? "\r\n" : "");
  text_area.SetText(text);
}

// The circuit's file name with another extension.
std::string WithExtension(const std::string& path, const char* extension) {
  // Only the part after the last dot is replaced: "amp.v2.cir" with ".TOP" gives "amp.v2.TOP".
  return std::filesystem::path(path).replace_extension(extension).string();
}

}  // namespace

CStateDlg::CStateDlg(CG2DDraw& view, QWidget* parent)
    : CDialog2(kStateEditorTemplate, &TheStateEditorPosition, parent), view_(view), rows_(BuildStateRows(view)) {
  setWindowTitle("State Variables Editor");
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  for (int column = 0; column < 3; ++column) {
    auto* group = new QGroupBox(kColumnCaptions[column], this);
    SetControlId(*group, 5407 + column);
    auto* grid = new QGridLayout(group);
    for (int k = 0; k < kStateRowSlots; ++k) {
      auto* label = new QLabel(group);
      auto* field = new QLineEdit(group);
      // Labels count from 100 and fields from 200, with 200 between columns: slot 3 of column 2
      // has label 503 and field 603. The ranges stay apart as long as there are fewer than 100
      // slots.
      SetControlId(*label, 100 + 200 * column + k);
      SetControlId(*field, 200 + 200 * column + k);
      field->setMaxLength(49);
      field->setMinimumWidth(column == 2 ? 30 : 110);
      grid->addWidget(label, k, 0);
      grid->addWidget(field, k, 1);
      labels_[static_cast<size_t>(column)][static_cast<size_t>(k)] = label;
      fields_[static_cast<size_t>(column)][static_cast<size_t>(k)] = field;
      // The signal comes on Enter and when the field loses focus. Column and slot are captured by
      // value because the loop variables are gone by then.
      connect(field, &QLineEdit::editingFinished, this, [this, column, k] { FieldEdited(column, k); });
    }
    columns->addWidget(group);
  }
  scroll_ = new QScrollBar(Qt::Vertical, this);
  SetControlId(*scroll_, kIdStateScroll);
  columns->addWidget(scroll_);
  layout->addLayout(columns);
  layout->addLayout(MakeButtonRow(*this, {{kIdStateClose, "&Close"},
                                          {kIdStateClear, "Clear"},
                                          {kIdStateRead, "Read"},
                                          {kIdStateWrite, "Write"},
                                          {kIdStatePrint, "Print"},
                                          {kIdStateIc, ".IC"},
                                          {kIdHelp, "&Help..."}}));
  // Control(id) looks up the buttons just made by MakeButtonRow, so the row has to be built before
  // these connections.
  const std::pair<int, void (CStateDlg::*)()> actions[] = {
      {kIdStateClose, &CStateDlg::Close}, {kIdStateClear, &CStateDlg::Clear}, {kIdStateRead, &CStateDlg::Read},
      {kIdStateWrite, &CStateDlg::Write}, {kIdStatePrint, &CStateDlg::PrintText}, {kIdStateIc, &CStateDlg::TranslateToIc}};
  for (const auto& [id, action] : actions) {
    connect(static_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this, [this, action] { (this->*action)(); });
  }
  connect(static_cast<QPushButton*>(Control(kIdHelp)), &QPushButton::clicked, this, [this] { OnHelp(); });
  helpId = kStateEditorTemplate;

  const int rows = rows_ != nullptr ? rows_->RowCount() : 0;
  // The largest number of rows that can be scrolled past: 20 rows give 12, which shows rows 13 to
  // 20, and 8 rows or fewer give 0.
  const int largest = std::max(rows - kStateRowSlots, 0);
  // Slots without a row are hidden; the scroll bar only when the rows do not fit.
  for (int k = rows; k < kStateRowSlots; ++k) {
    for (int column = 0; column < 3; ++column) {
      labels_[static_cast<size_t>(column)][static_cast<size_t>(k)]->hide();
      fields_[static_cast<size_t>(column)][static_cast<size_t>(k)]->hide();
    }
  }
  scroll_->setRange(0, largest);
  scroll_->setPageStep(7);
  scroll_->setVisible(rows > kStateRowSlots - 1);
  // The focus has to move before ScrollTo: the edit that ends then is stored by FieldEdited under
  // the old position_, and FillPage would leave a field that still has the focus unfilled.
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
    scroll_->setFocus();  // a field being edited takes its edit first
    ScrollTo(value);
  });
  // A DC sweep changes no state.
  if (OpenAnalysisKind() == kKindDc) {
    for (const int id : {kIdStateClear, kIdStateRead, kIdStateWrite, kIdStateIc}) Control(id)->setEnabled(false);
  }
  FillPage();
  adjustSize();
}

CStateDlg::~CStateDlg() {
  // Compares first because deletion is deferred after Close: a new editor may already be
  // registered when the old one is destroyed, and it must stay registered.
  if (TheStateEditor == this) TheStateEditor = nullptr;
}

void CStateDlg::ScrollTo(int position) {
  const int rows = rows_ != nullptr ? rows_->RowCount() : 0;
  position = std::clamp(position, 0, std::max(rows - kStateRowSlots, 0));
  // Also ends the recursion: setValue below emits valueChanged, which calls ScrollTo again with
  // the position already stored, so the page is filled once.
  if (position == position_) return;
  position_ = position;
  if (scroll_->value() != position) scroll_->setValue(position);
  FillPage();
}

void CStateDlg::FillPage() {
  if (rows_ == nullptr) return;
  const bool dc_sweep = OpenAnalysisKind() == kKindDc;
  for (int k = 0; k < std::min(rows_->RowCount(), kStateRowSlots); ++k) {
    // Rows count from 1: at position 12, slot 3 shows row 16.
    const int i = position_ + 1 + k;
    const std::string names[3] = {rows_->NodeName(i), rows_->InductorName(i), rows_->DigitalName(i)};
    const std::string values[3] = {rows_->VoltageText(i), rows_->CurrentText(i), rows_->LevelText(i)};
    // The columns can differ in length, so a row may exist for one and not for another; a field
    // past its own column's count is disabled.
    const bool present[3] = {i <= rows_->AnalogNodes(), i <= rows_->Inductors(), i <= rows_->DigitalNodes()};
    for (int column = 0; column < 3; ++column) {
      labels_[static_cast<size_t>(column)][static_cast<size_t>(k)]->setText(QString::fromStdString(names[column]));
      QLineEdit* field = fields_[static_cast<size_t>(column)][static_cast<size_t>(k)];
      // The page may be refilled while the user types, so the field with the focus keeps its text.
      if (!field->hasFocus()) field->setText(QString::fromStdString(values[column]));
      field->setEnabled(present[column]);
      field->setReadOnly(dc_sweep);
    }
  }
}

void CStateDlg::FieldEdited(int column, int slot) {
  if (rows_ == nullptr) return;
  QLineEdit* field = fields_[static_cast<size_t>(column)][static_cast<size_t>(slot)];
  const std::string text = field->text().toStdString();
  // Must match the row computed in FillPage, or an edit would land on another row than the one
  // shown.
  const int i = position_ + 1 + slot;
  if (column == 0) {
    rows_->SetVoltage(i, text);
  } else if (column == 1) {
    rows_->SetCurrent(i, text);
  } else {
    rows_->SetLevel(i, text);
  }
  // The field shows the value in force.
  const std::string shown = column == 0 ? rows_->VoltageText(i) : column == 1 ? rows_->CurrentText(i) : rows_->LevelText(i);
  field->setText(QString::fromStdString(shown));
}

// OnOK, OnCancel and the Close button all end here. The pointer is cleared at once so that the
// next open command builds a new editor, while deletion waits for the event loop because this can
// run inside a signal of one of the dialog's own buttons.
void CStateDlg::Close() {
  SavePosition();
  if (TheStateEditor == this) TheStateEditor = nullptr;
  hide();
  deleteLater();
}

void CStateDlg::Clear() {
  if (rows_ == nullptr) return;
  rows_->ClearValues();
  FillPage();
}

void CStateDlg::Read() {
  AnalysisRunDriver* driver = view_.RunDriver();
  if (driver == nullptr || view_.circuitView == nullptr) return;
  std::string directory;
  std::string name = WithExtension(view_.analysis.circuitPath, ".TOP");
  ShowOpenFileDialog(this, directory, name, kStateFilterText, "Open States Variables", false);
  // An empty name ends the command here, before Clear, so the present values stay.
  if (name.empty()) return;
  // Clearing comes before the transfer, and nothing here restores the earlier values if the
  // transfer fails.
  Clear();
  StateTransferTarget target;
  target.context = &driver->Context();
  target.owner = nullptr;
  const int error = TransferStateFile(kStateFileRead, name, target);
  if (error != kOk) ShowMessage("E", error);
  // Read or not, the next transient run starts from what the page shows.
  if (rows_ != nullptr) rows_->MarkChanged();
  FillPage();
}

void CStateDlg::Write() {
  AnalysisRunDriver* driver = view_.RunDriver();
  if (driver == nullptr || view_.circuitView == nullptr) return;
  std::string directory;
  std::string name = WithExtension(view_.analysis.circuitPath, ".TOP");
  ShowSaveFileDialog(this, directory, name, kStateFilterText, "", false);
  if (name.empty()) return;
  StateTransferTarget target;
  target.context = &driver->Context();
  const int error = TransferStateFile(kStateFileWrite, name, target);
  if (error != kOk) ShowMessage("E", error);
  if (rows_ != nullptr) rows_->MarkChanged();
}

void CStateDlg::PrintText() {
  if (rows_ == nullptr) return;
  const std::string path = WithExtension(view_.analysis.circuitPath, ".SVV");
  // Stays empty when the listing can't be opened, so an earlier listing's path isn't left behind.
  printedPath.clear();
  {
    // Binary mode keeps the line ends as built below; in text mode Windows would expand the "\n"
    // of each "\r\n" once more.
    std::ofstream out(path, std::ios::binary);
    if (!out) {
      Control(kIdStatePrint)->setFocus();
      return;
    }
    std::string text = rows_->Listing();
    // The file's lines end in CR LF.
    std::string crlf;
    for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    out << crlf;
  }
  // Set after the inner block has closed the stream, so whoever opens the path doesn't meet a
  // partly flushed file.
  printedPath = path;
  Control(kIdStatePrint)->setFocus();
}

void CStateDlg::TranslateToIc() {
  if (rows_ == nullptr || view_.circuitView == nullptr) return;
  if (ShowMessage("SBE", kStyleYesNoQuestionIc, ".IC", kIcQuestion) != kButtonYes) return;
  const int option_width = view_.analysis.Run().options.WIDTH;
  // A WIDTH of zero or less falls back to 80 columns.
  const int width = option_width > 0 ? option_width : 80;
  CCTDraw& circuit_view = *view_.circuitView;
  CircuitTextArea* text_area = circuit_view.textArea;
  if (text_area == nullptr) return;
  const bool schematic = circuit_view.circuit.IsSchematic();
  const bool read_only = text_area->IsReadOnly();
  // Read-only is lifted for the insertions and put back to what it was. Each InsertIcStatement
  // call reads the whole text again, so it finds the end as the previous statement left it.
  text_area->SetReadOnly(false);
  for (const std::string& statement : rows_->IcStatements(width)) InsertIcStatement(*text_area, schematic, statement);
  text_area->SetReadOnly(read_only);
  circuit_view.Edit(kEditCircuit);
}

void OpenStateVariablesEditor(CG2DDraw& view) {
  if (!view.AnalysisSetUp()) return;
  // An open editor is brought forward whichever view asks, and it keeps the view it was built
  // with.
  if (TheStateEditor != nullptr) {
    TheStateEditor->show();
    TheStateEditor->raise();
    TheStateEditor->activateWindow();
    return;
  }
  auto* editor = new CStateDlg(view, view.window());
  // The rows are known only once the dialog is built. It isn't registered or shown yet, so it can
  // be deleted directly.
  if (!editor->HasRows()) {
    delete editor;
    return;
  }
  TheStateEditor = editor;
  editor->show();
}

CStateDlg* StateVariablesEditor() { return TheStateEditor; }

void CloseStateVariablesEditor() {
  if (TheStateEditor != nullptr) TheStateEditor->OnCancel();
}

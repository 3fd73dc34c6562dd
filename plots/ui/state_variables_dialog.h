// The State Variables editor: a modeless dialog of the analysis that is set up, showing eight
// rows at a time of its state variables (node voltages, inductor currents, digital node levels)
// straight from the engine, letting the user change them, clear them, read and write them in the
// circuit's state-variables file (TOP), print them into a listing (SVV) and turn them into .IC
// statements of the circuit's text. After an edit, Clear, Read or Write the state variables are
// marked changed: the next transient run starts from them as the editor leaves them. At most one
// editor exists.
#pragma once

#include <array>
#include <string>
#include <memory>

#include "framework/ui/dialog_base.h"
#include "plots/state/state_variable_rows.h"

class CG2DDraw;
class QLabel;
class QLineEdit;
class QScrollBar;

// The Analysis menu's command that opens the editor (F12), and the editor's controls.
constexpr int kCommandStateVariables = 5400;
constexpr int kStateEditorTemplate = 5400;
constexpr int kIdStateScroll = 5401;
constexpr int kIdStateClear = 5402;
constexpr int kIdStateRead = 5403;
constexpr int kIdStateWrite = 5404;
constexpr int kIdStatePrint = 5405;
constexpr int kIdStateIc = 5406;
constexpr int kIdStateClose = 23;
constexpr int kStateRowSlots = 8;

class CStateDlg : public CDialog2 {
 public:
  CStateDlg(CG2DDraw& view, QWidget* parent);
  ~CStateDlg() override;

  // Fills the visible rows from the scroll position (also at every accepted point of a run).
  void FillPage();
  int ScrollPosition() const { return position_; }
  void ScrollTo(int position);
  bool HasRows() const { return rows_ != nullptr && rows_->RowCount() > 0; }
  const StateVariableRows& Rows() const { return *rows_; }

  // Print's listing file (the program shows it in a text window after the Print button's own
  // handling).
  std::string printedPath;

  void OnOK() override { Close(); }
  void OnCancel() override { Close(); }

 private:
  void Close();
  void FieldEdited(int column, int slot);
  void Clear();
  void Read();
  void Write();
  void PrintText();
  void TranslateToIc();

  CG2DDraw& view_;
  std::unique_ptr<StateVariableRows> rows_;
  int position_ = 0;
  std::array<std::array<QLabel*, kStateRowSlots>, 3> labels_{};
  std::array<std::array<QLineEdit*, kStateRowSlots>, 3> fields_{};
  QScrollBar* scroll_ = nullptr;
};

// F12: opens the editor of the view's analysis (or brings it up); nothing without rows.
void OpenStateVariablesEditor(CG2DDraw& view);
// The editor that is open, or null.
CStateDlg* StateVariablesEditor();
// Closes the editor when one is open (the end of its analysis).
void CloseStateVariablesEditor();

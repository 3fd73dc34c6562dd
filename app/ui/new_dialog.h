// The New dialog (Ctrl+N): chooses the kind of an untitled window to create: a schematic, a
// SPICE text circuit or a model library. The choice is remembered for the next time.
#pragma once

#include "framework/ui/dialog_base.h"

constexpr int kCommandNew = 11400;
constexpr int kNewTemplate = 11400;
constexpr int kNewSchematicId = 11401;
constexpr int kNewTextId = 11402;
constexpr int kNewLibraryId = 11403;

class CNewDlg : public CDialog2 {
 public:
  explicit CNewDlg(QWidget* parent);
  bool OnInitDialog() override;
  void OnOK() override;

  // 1 schematic, 2 text circuit, 3 model library; -1 before a choice.
  int kind = -1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The radio button chosen last (initially the schematic's).
int& RememberedNewKindButton();

// The New command: runs the dialog and creates the window of the chosen kind, shown maximised.
void RunNewCommand(QWidget* owner);

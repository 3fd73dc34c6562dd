// The Find Model Name dialog of the model library window: finds a model by name in the list of
// the current type, in the whole library, or on disk (every open model library window, then
// every .LBR file of the data folder) and shows it in its window. The dialog stays open after a
// search; only Cancel closes it. The text and the scope are remembered for the program run.
#pragma once

#include "framework/ui/dialog_base.h"

class CLBRDraw;
class QLineEdit;
class QRadioButton;

constexpr int kCommandFindModel = 17213;
constexpr int kCommandFindModelAgain = 17215;
constexpr int kFindModelTemplate = 18300;
constexpr int kFindModelCurrentType = 18301;
constexpr int kFindModelCurrentLibrary = 18302;
constexpr int kFindModelDisk = 18303;
constexpr int kFindModelName = 18304;

class CLBRFindDlg : public CDialog2 {
 public:
  explicit CLBRFindDlg(CLBRDraw& view);
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // True when the text names a model in some open window or library file, which is then shown.
  bool SearchDisk(const std::string& text);

  CLBRDraw& view_;
  QLineEdit* name_;
  QRadioButton* scopes_[3];
};

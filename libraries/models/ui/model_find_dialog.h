// "Find Model Name": finds a model by name among the models of the shown type, in the whole
// library of the window, or on disk (every open model library window, then every .LBR file of
// the data directory), and shows it in its library window. The dialog stays open after each
// search; Cancel closes it. The text and the scope are remembered for the next time.
#pragma once

#include <string>

#include "framework/ui/dialog_base.h"

class CLBRDraw;

constexpr int kModelFindTemplate = 18300;
constexpr int kModelFindCurrentType = 18301;
constexpr int kModelFindCurrentLibrary = 18302;
constexpr int kModelFindDisk = 18303;
constexpr int kModelFindName = 18304;
constexpr int kModelFindCommand = 17213;

class CLBRFindDlg : public CDialog2 {
 public:
  explicit CLBRFindDlg(CLBRDraw& view);
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  bool SearchDisk(const std::string& name);
  CLBRDraw& view_;
};

// Shows the model of the name (any type, case ignored) in the library view; false when the
// library has none.
bool GoToModel(CLBRDraw& view, const std::string& name);

// The model library window's Find command.
void RunModelFindDialog(CLBRDraw& view);

// The two dialogs of Make Macro: "Make Macro" asks for the macro file's name (typed, or chosen
// with "Browse..."), and "Select a Pin Name" picks the name of a pin whose node bears several
// node labels.
#pragma once

#include <string>
#include <vector>

#include "editors/components/make_macro.h"
#include "framework/ui/dialog_base.h"

constexpr int kMakeMacroTemplate = 17224;
constexpr int kMakeMacroFileName = 10;
constexpr int kMakeMacroBrowse = 17225;
constexpr int kGetPinTemplate = 17226;
constexpr int kGetPinList = 100;

class CMakeMacroDlg : public CDialog2 {
 public:
  CMakeMacroDlg(std::string& file_name, QWidget* parent);
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnBrowse();
  std::string& fileName_;
};

class CGetPinDlg : public CDialog2 {
 public:
  CGetPinDlg(const std::vector<std::string>& names, QWidget* parent);
  bool OnInitDialog() override;
  void OnOK() override;
  int Chosen() const { return chosen_; }

 private:
  std::vector<std::string> names_;
  int chosen_ = -1;
};

// The pin-name chooser of a window: "Select a Pin Name" over the view.
class DialogPinNameChooser : public MacroPinNameChooser {
 public:
  explicit DialogPinNameChooser(QWidget* parent) : parent_(parent) {}
  int ChoosePinName(const std::vector<std::string>& names) override;

 private:
  QWidget* parent_;
};

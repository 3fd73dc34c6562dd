// The Global Settings dialog (Options menu): edits the simulator's option texts and the
// integration method. While an analysis is set up only the options that may change during a run
// can be edited, and Default is disabled; the method can always be chosen. OK stores the texts
// and loads the values from them (clamped values show their clamped text next time).
#pragma once

#include "framework/ui/dialog_base.h"

class QRadioButton;

class CGlobalSettingsDlg : public CDialog2 {
 public:
  static constexpr int kTemplateId = 18408;
  static constexpr int kDefaultButtonId = 5640;

  explicit CGlobalSettingsDlg(QWidget* parent);

  bool OnInitDialog() override;
  void OnOK() override;
  // Every control takes its option's default text, and the trapezoid method is selected.
  void OnDefault();

 private:
  QRadioButton* gear_;
  QRadioButton* trapezoid_;
};

// The dialog's remembered position.
DialogPosition& GlobalSettingsPosition();

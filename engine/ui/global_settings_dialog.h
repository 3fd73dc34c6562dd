// The Global Settings dialog (Options menu): edits the simulator's option texts and the
// integration method. While an analysis is open only the options that may change during a run
// can be edited, and Default is disabled; the method can always be chosen. Default shows the
// option table's default texts. OK stores the texts and loads the values from them into the run
// the dialog was opened for (clamped values show their clamped text next time).
#pragma once

#include "framework/ui/dialog_base.h"

class QRadioButton;
class RunContext;

class CGlobalSettingsDlg : public CDialog2 {
 public:
  static constexpr int kTemplateId = 18408;
  static constexpr int kDefaultButtonId = 5640;

  // `run` takes the values OK loads (the open analysis's run while one is open); with
  // `analysis_open` only the options changeable during a run are edited.
  CGlobalSettingsDlg(QWidget* parent, RunContext& run, bool analysis_open);

  bool OnInitDialog() override;
  void OnOK() override;
  // Every control takes its option's default text, and the trapezoid method is selected.
  void OnDefault();

 private:
  RunContext& run_;
  const bool analysis_open_;
  QRadioButton* gear_;
  QRadioButton* trapezoid_;
};

// The dialog's remembered position.
DialogPosition& GlobalSettingsPosition();

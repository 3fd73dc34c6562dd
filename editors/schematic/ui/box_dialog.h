// The box dialog of the region commands: "Step box" (direction, copy text, times to step) and
// "Mirror" (reflection, copy text). The settings are kept between uses in their records.
#pragma once

#include "editors/schematic/region_operations.h"
#include "framework/ui/dialog_base.h"

constexpr int kStepBoxTemplate = 17207;
constexpr int kMirrorBoxTemplate = 17208;
constexpr int kBoxCopyText = 11303;
constexpr int kBoxTimes = 11304;

class CBoxDlg : public CDialog2 {
 public:
  CBoxDlg(int template_id, BoxDialogData& data, QWidget* parent);
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  BoxDialogData& data_;
};

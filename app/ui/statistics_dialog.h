// The Statistics dialog (Alt+Z): facts about the program, the machine and the current circuit
// with its last run, one a line in a list.
#pragma once

#include "framework/ui/dialog_base.h"

class QListWidget;

constexpr int kCommandShowStatistics = 1017;
constexpr int kStatisticsTemplate = 17101;
constexpr int kStatisticsListId = 101;
constexpr int kStatisticsCloseId = 23;

class CShowMemoryDlg : public CDialog2 {
 public:
  explicit CShowMemoryDlg(QWidget* parent);
  bool OnInitDialog() override;

 private:
  QListWidget* list_ = nullptr;
};

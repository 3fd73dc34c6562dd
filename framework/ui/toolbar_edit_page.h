// CToolEditPage, the page that chooses which buttons of a tool bar show: a list of the set's
// groups (control 100), the pictures of the selected group's buttons (101), "Show Button"
// (20108), "All On" (20104), "&Default" (20027), "All Off" (20105) and, for a window's bar or a
// window kind's default set, the bar's place "Top" (20110) and "Left" (20111). The controls edit
// a working copy; OK gives its visible values to the records (and the position), Cancel after
// an apply puts back the values the page opened with.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "framework/toolbar_buttons.h"
#include "framework/ui/dialog_base.h"

class QCheckBox;
class QListWidget;
class QRadioButton;

constexpr int kToolBarPageTemplate = 10187;
constexpr int kMainToolBarPageTemplate = 10189;

class CToolEditPage : public CPropertyPage2 {
 public:
  // `position` is null for the main bars; `applied` runs after OK or a cancelled apply changed
  // the records (the owner lays its bars out again).
  CToolEditPage(int template_id, std::span<ButtonRecord> records, int* position, std::function<void()> applied);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // The groups in the list (their numbers) and the records the button list shows.
  const std::vector<int>& Groups() const { return groups_; }
  std::vector<int> ShownRecords() const;
  const std::vector<ButtonRecord>& WorkingRecords() const { return working_; }

 private:
  void ShowGroupButtons();
  void ShowSelectedButton();
  int SelectedRecord() const;
  void SetDefaults(bool use_defaults);

  std::span<ButtonRecord> records_;
  int* position_;
  std::function<void()> applied_;
  std::vector<ButtonRecord> opening_;
  std::vector<ButtonRecord> working_;
  int opening_position_ = 1;
  std::vector<int> groups_;
  QListWidget* group_list_ = nullptr;
  QListWidget* button_list_ = nullptr;
  QCheckBox* show_button_ = nullptr;
  QRadioButton* top_ = nullptr;
  QRadioButton* left_ = nullptr;
};

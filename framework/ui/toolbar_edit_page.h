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
class QColor;
class QIcon;
class QListWidget;
class QRadioButton;
class QVBoxLayout;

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

 protected:
  // Fills the button list with the selected group's buttons; shows the selected button's state;
  // "All On" (false) and "&Default" (true). Pages that edit more than the visible values extend
  // them.
  virtual void ShowGroupButtons();
  virtual void ShowSelectedButton();
  virtual void SetDefaults(bool use_defaults);
  // The record the button list has selected, or -1; selects a record's group and the record.
  int SelectedRecord() const;
  void SelectRecord(int record);
  // The picture of a record in the button list (the main page draws its own working glyphs).
  virtual QIcon RecordIcon(const ButtonRecord& record, const QColor& ink) const;
  // Redraws the pictures of the button list (after a glyph changed).
  void RefreshButtonPictures();
  // The column of the "Buttons" box and the column of push buttons, for a page's own controls.
  QVBoxLayout& ButtonsColumn() const { return *buttons_layout_; }
  QVBoxLayout& SideColumn() const { return *side_layout_; }
  // The working copy's visible values to the records (OK); the opening values back (Cancel).
  void ApplyWorkingVisibility();
  void RestoreOpeningVisibility();

  std::vector<ButtonRecord> working_;
  QListWidget* button_list_ = nullptr;

 private:
  std::span<ButtonRecord> records_;
  int* position_;
  std::function<void()> applied_;
  std::vector<ButtonRecord> opening_;
  int opening_position_ = 1;
  std::vector<int> groups_;
  QListWidget* group_list_ = nullptr;
  QCheckBox* show_button_ = nullptr;
  QVBoxLayout* buttons_layout_ = nullptr;
  QVBoxLayout* side_layout_ = nullptr;
  QRadioButton* top_ = nullptr;
  QRadioButton* left_ = nullptr;
};

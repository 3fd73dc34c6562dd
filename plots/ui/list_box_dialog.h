// The list dialog of the expression menus: when a group of the variables menu (the node
// voltages) holds more than 20 entries, its one item opens this dialog, which lists the entries
// sorted in columns. OK (or a double click) takes the selected entry; none selected gives an
// empty text.
#pragma once

#include <string>
#include <vector>

#include "framework/ui/dialog_base.h"

class QListWidget;

constexpr int kListBoxDialogTemplate = 218;
constexpr int kIdListBoxEntries = 101;

class CListBoxDlg : public CDialog2 {
 public:
  // The caption is the menu item's text without its trailing "...".
  CListBoxDlg(const std::string& menu_item_text, const std::vector<std::string>& entries, QWidget* parent);

  void OnOK() override;
  QListWidget* List() const { return list_; }
  // The chosen entry after OK; empty when none was selected.
  std::string text;

 private:
  QListWidget* list_;
};

// More entries than this make a group one item that opens the list dialog.
constexpr size_t kMostMenuEntries = 20;

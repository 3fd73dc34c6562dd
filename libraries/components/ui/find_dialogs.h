// Finding a component or a package by name: the one-field Find dialog takes the text; an exact
// name (in any case) is taken at once, otherwise every name the text matches as a pattern is
// listed in "Multiple Parts Found. Select One." to choose from.
#pragma once

#include <string>
#include <vector>

#include "framework/ui/dialog_base.h"

class QListWidget;
struct LibraryComponent;
struct PackageEntry;

constexpr int kMultiplePartsTemplate = 17316;
constexpr int kMultiplePartsList = 101;

// The list of the names a pattern matches; ends at once with Cancel after "No items found."
// when there are none.
class CFindListDlg : public CDialog2 {
 public:
  CFindListDlg(QWidget* parent, std::vector<std::string> names, int help_id);
  bool OnInitDialog() override;
  void OnOK() override;
  // The chosen line's text after OK.
  const std::string& Chosen() const { return chosen_; }
  QListWidget& List() const { return *list_; }

 private:
  std::vector<std::string> names_;
  std::string chosen_;
  QListWidget* list_;
};

class CFindComponentDlg : public CFindListDlg {
 public:
  CFindComponentDlg(QWidget* parent, const std::string& pattern);
  LibraryComponent* Result() const;
};

class CFindPackageDlg : public CFindListDlg {
 public:
  CFindPackageDlg(QWidget* parent, const std::string& pattern);
  PackageEntry* Result() const;
};

// The chosen component or null. With `place` it becomes the component placement uses and the
// search text is remembered for the next time; without a text the last one is offered.
LibraryComponent* PromptFindComponent(QWidget* owner, bool place, const std::string& text = {});
// The chosen package or null; the last successful text is offered, upper-cased.
PackageEntry* PromptFindPackage(QWidget* owner);

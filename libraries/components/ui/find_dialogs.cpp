/*
 * Finds a component or a package from typed text in two stages. The Prompt functions ask for the
 * text, try it as an exact name, and open a list of pattern matches only when that fails.
 * CFindListDlg runs the list and keeps the chosen line's text, which the derived dialogs look up
 * again by name to get the object. The last search texts outlive the dialogs and are offered the
 * next time.
 */
#include "libraries/components/ui/find_dialogs.h"

#include <algorithm>

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "circuit/component_libraries.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "framework/ui/input_dialogs.h"
#include "libraries/components/package_editing.h"
#include "libraries/components/recent_components.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kNoItemsFoundId = 15049;
constexpr int kFindPackageHelpId = 6133;
constexpr int kFindTextLimit = 51;  // 50 characters and the terminator

std::string LastPackageSearch;

// The remembered text belongs to the program state and is emptied when that state is reset.
const ProgramStateJoin kPackageSearchReset([] { LastPackageSearch.clear(); });

// Changes only the letters a to z, so digits, punctuation and bytes of non-ASCII characters pass
// through whatever the locale.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The Find dialog's text; false when it was cancelled.
bool AskFindText(QWidget* owner, const char* caption, std::string& text, int help_id) {
  TEXTEDIT edit;
  edit.parent = owner;
  edit.templateId = kFindComponentTemplate;
  edit.text = text;
  edit.textLimit = kFindTextLimit;
  edit.caption = caption;
  edit.moreFlags = kInputSetCaption | kInputHasHelpId;
  edit.helpId = help_id;
  // On cancel the caller's text is left untouched.
  if (RunInputDialog(edit) != kIdOk) return false;
  text = edit.text;
  return true;
}

}  // namespace

CFindListDlg::CFindListDlg(QWidget* parent, std::vector<std::string> names, int help_id)
    : CDialog2(kMultiplePartsTemplate, nullptr, parent), names_(std::move(names)) {
  setWindowTitle("Multiple Parts Found. Select One.");
  helpId = help_id;
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  // Sorting applies as lines are added, so row 0 is the first name in sort order and not
  // necessarily the first of names_.
  list_->setSortingEnabled(true);
  SetControlId(*list_, kMultiplePartsList);
  layout->addWidget(list_);
  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "OK"}, {kIdCancel, "Cancel"}}));
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, [this] { OnCancel(); });
}

bool CFindListDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  for (const std::string& name : names_) list_->addItem(QString::fromStdString(name));
  // The message comes first and the dialog then ends with Cancel, so the Prompt functions never
  // ask an empty list for a result.
  if (names_.empty()) {
    ShowMessage("E", kNoItemsFoundId);
    EndDialog(kIdCancel);
    return false;
  }
  list_->setCurrentRow(0);
  return true;
}

void CFindListDlg::OnOK() {
  // Without a current line chosen_ stays empty although the dialog still ends with OK; the Result
  // methods therefore test for an empty text before they look it up.
  if (QListWidgetItem* item = list_->currentItem()) chosen_ = item->text().toStdString();
  EndDialog(kIdOk);
}

CFindComponentDlg::CFindComponentDlg(QWidget* parent, const std::string& pattern)
    : CFindListDlg(parent, ComponentsMatching(pattern), kFindComponentTemplate) {}

LibraryComponent* CFindComponentDlg::Result() const {
  return Chosen().empty() ? nullptr : FindComponent(Chosen(), nullptr, true);
}

CFindPackageDlg::CFindPackageDlg(QWidget* parent, const std::string& pattern)
    : CFindListDlg(parent, PackagesMatching(pattern), kFindPackageHelpId) {}

PackageEntry* CFindPackageDlg::Result() const { return Chosen().empty() ? nullptr : FindPackageByDisplayName(Chosen()); }

LibraryComponent* PromptFindComponent(QWidget* owner, bool place, const std::string& text) {
  std::string typed = text.empty() ? LastComponentSearch() : text;
  if (!AskFindText(owner, "Find Component", typed, kFindComponentTemplate)) return nullptr;
  LibraryComponent* found = FindComponent(typed, nullptr, true);
  if (found == nullptr) {
    CFindComponentDlg list(owner, typed);
    if (list.DoModal() == kIdOk) found = list.Result();
  }
  // Without place, as when the package editor asks, neither the component used for placement nor
  // the remembered search is disturbed.
  if (found != nullptr && place) {
    CurrentComponent() = found;
    // Keeps the text as typed, pattern included, and not the name picked from the list.
    LastComponentSearch() = typed;
  }
  return found;
}

PackageEntry* PromptFindPackage(QWidget* owner) {
  std::string typed = LastPackageSearch;
  if (!AskFindText(owner, "Find Package", typed, kFindPackageHelpId)) return nullptr;
  // Upper-cased before both the exact lookup and the pattern search, so the two work on the same
  // text.
  typed = UpperAscii(typed);
  PackageEntry* found = FindPackageByDisplayName(typed);
  if (found == nullptr) {
    CFindPackageDlg list(owner, typed);
    if (list.DoModal() == kIdOk) found = list.Result();
  }
  if (found != nullptr) LastPackageSearch = typed;
  return found;
}

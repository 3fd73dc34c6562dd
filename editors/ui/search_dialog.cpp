/*
 * Runs the Search and Replace dialogs on a circuit view's text and selects a line together with
 * its continuation lines. The dialog's fields go into the shared TextSearch settings before a
 * search runs; FindText and ReplaceAll then work on the view's text area. Search closes on OK and
 * its caller does the finding, while Replace stays open and searches from its buttons.
 */
#include "editors/ui/search_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/show_message.h"
#include "editors/text_search.h"
#include "editors/ui/txt_edit.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/cursors.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kWarningNoItemsFound = 15049;  // "%WNo items found."
// Lines longer than this are looked at only up to it when continuation lines are found.
constexpr size_t kContinuationLineLimit = 439;

CTxtEdit& EditOf(CCTDraw& view) { return *static_cast<CTxtEdit*>(view.textArea); }

// The limit counts bytes after the conversion to UTF-8, so non-ASCII text that the edit field
// accepts can still be cut here.
std::string Cut255(std::string text) {
  if (text.size() > kSearchTextLimit) text.resize(kSearchTextLimit);
  return text;
}

void ShowNoItemsFound() { ShowMessage("E", kWarningNoItemsFound); }

}  // namespace

// replaceWith_ is set for the Replace template alone, and the other methods test it to tell the
// two forms apart.
CSearchDLG::CSearchDLG(CCTDraw& view, int template_id) : CDialog2(template_id, nullptr, &view), view_(view) {
  const bool replace = template_id == kReplaceTemplate;
  setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Search"));
  auto* layout = new QVBoxLayout(this);
  const auto add_combo = [this, layout](const char* label, int id) {
    layout->addWidget(new QLabel(QString::fromUtf8(label), this));
    auto* combo = new QComboBox(this);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setMaxLength(static_cast<int>(kSearchTextLimit));
    combo->setMinimumWidth(260);
    SetControlId(*combo, id);
    layout->addWidget(combo);
    return combo;
  };
  findWhat_ = add_combo("Find What:", kSearchFindWhat);
  if (replace) replaceWith_ = add_combo("Replace With:", kSearchReplaceWith);
  wholeWord_ = new QCheckBox(QStringLiteral("Whole Word"), this);
  SetControlId(*wholeWord_, kSearchWholeWord);
  layout->addWidget(wholeWord_);
  if (!replace) {
    AddStandardButtons(*layout);
    return;
  }
  layout->addLayout(MakeButtonRow(*this, {{kSearchFindNext, "&Find Next"},
                                          {kSearchReplace, "&Replace"},
                                          {kSearchReplaceAll, "Replace &All"},
                                          {kSearchClose, "&Close"},
                                          {kIdHelp, "&Help..."}}));
  const auto on_click = [this](int id, auto handler) {
    connect(static_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this, handler);
  };
  on_click(kSearchFindNext, [this] {
    TakeSettings();
    FindText(TextSearch().searchText, nullptr, true);
  });
  on_click(kSearchReplace, [this] {
    TakeSettings();
    FindText(TextSearch().searchText, &TextSearch().replaceText, true);
  });
  on_click(kSearchReplaceAll, [this] {
    TakeSettings();
    ReplaceAll(TextSearch().searchText, TextSearch().replaceText);
  });
  on_click(kSearchClose, [this] { OnCancel(); });
  on_click(kIdHelp, [this] { OnHelp(); });
  connect(findWhat_, &QComboBox::editTextChanged, this, [this] { UpdateReplaceButtons(); });
}

// Clearing and refilling the list disturbs the edit text, so the current text is put back last. An
// empty replacement is put back too, since it means that matches are deleted; an empty search text
// leaves whatever the filling put in the field.
void CSearchDLG::FillCombo(QComboBox& combo, bool search_history) {
  const TextSearchSettings& settings = TextSearch();
  const CLastUsed& history = search_history ? settings.searchHistory : settings.replaceHistory;
  combo.clear();
  FillComboFromList(history, combo);
  const std::string& current = search_history ? settings.searchText : settings.replaceText;
  if (!current.empty() || !search_history) combo.setEditText(QString::fromStdString(current));
}

bool CSearchDLG::OnInitDialog() {
  if (!CDialog2::OnInitDialog()) return false;
  FillCombo(*findWhat_, true);
  if (replaceWith_ != nullptr) FillCombo(*replaceWith_, false);
  wholeWord_->setChecked(TextSearch().wholeWord != 0);
  // Called directly because editTextChanged does not fire when the text was empty and stays so.
  UpdateReplaceButtons();
  findWhat_->setFocus();
  findWhat_->lineEdit()->selectAll();
  return true;
}

void CSearchDLG::UpdateReplaceButtons() {
  if (replaceWith_ == nullptr) return;
  const bool has_text = !findWhat_->currentText().isEmpty();
  Control(kSearchFindNext)->setEnabled(has_text);
  Control(kSearchReplace)->setEnabled(has_text);
}

// Each text is stored before its combo is refilled, because FillCombo clears the field and then
// reads the text back from the settings. The refill makes the entry just added show in the list.
void CSearchDLG::TakeSettings() {
  TextSearchSettings& settings = TextSearch();
  settings.wholeWord = wholeWord_->isChecked() ? 1 : 0;
  settings.searchText = Cut255(findWhat_->currentText().toStdString());
  settings.searchHistory.Add(settings.searchText);
  FillCombo(*findWhat_, true);
  if (replaceWith_ != nullptr) {
    settings.replaceText = Cut255(replaceWith_->currentText().toStdString());
    settings.replaceHistory.Add(settings.replaceText);
    FillCombo(*replaceWith_, false);
  }
}

void CSearchDLG::OnOK() {
  if (replaceWith_ != nullptr) return;  // Enter in Replace does not end it
  TextSearchSettings& settings = TextSearch();
  settings.wholeWord = wholeWord_->isChecked() ? 1 : 0;
  settings.searchText = Cut255(findWhat_->currentText().toStdString());
  settings.searchHistory.Add(settings.searchText);
  EndDialog(kIdOk);
}

// Selects the next match, and with a replacement first replaces the current one. With "R1 R1" and
// the first R1 selected, replacing by "C1" finds 0 to 2, which equals the selection, so it is
// replaced and the second R1 gets selected. With nothing selected, the same call only selects a
// match, and the next call replaces it.
int CSearchDLG::FindText(const std::string& search, const std::string* replace, bool beep) {
  CTxtEdit& edit = EditOf(view_);
  const std::string text = edit.GetText();
  const bool whole_word = TextSearch().wholeWord != 0;
  int start = 0, end = 0;
  edit.GetSel(start, end);
  // Replace looks at the current selection first; Find Next moves past it.
  const int from = replace != nullptr ? start : end;
  int found = FindInText(text, search, whole_word, from);
  // Wraps round to the start of the text; a search that began at 0 has already covered everything.
  if (found < 0 && from != 0) found = FindInText(text, search, whole_word, 0);
  if (found < 0) {
    if (beep) ShowNoItemsFound();
    return kSearchNotFound;
  }
  const int match_end = found + static_cast<int>(search.size());
  // Only a selection that already is this match is replaced.
  const bool replace_now = replace != nullptr && found == start && match_end == end && edit.Buffer().selected;
  edit.EnsureVisible(found);
  edit.SetSel(found, match_end);
  if (replace_now) {
    edit.ReplaceSel(*replace);
    // Moves on to the next match without a message, since the replacement itself succeeded. The
    // null replacement keeps this call from replacing again.
    FindText(search, nullptr, false);
  }
  return kSearchFound;
}

void CSearchDLG::ReplaceAll(const std::string& search, const std::string& replace) {
  BusyCursorScope busy;
  CTxtEdit& edit = EditOf(view_);
  int count = 0;
  const std::string replaced = ReplaceAllInText(edit.GetText(), search, replace, TextSearch().wholeWord != 0, count);
  // Leaves before SetText, so a search without matches neither touches the text nor reports a
  // change.
  if (count == 0) {
    ShowNoItemsFound();
    return;
  }
  edit.SetText(replaced);
  // The whole text changed: the window must ask to save it.
  if (edit.onTextChanged) edit.onTextChanged();
}

void FindInCircuitText(CCTDraw& view, bool ask) {
  TextSearchSettings& settings = TextSearch();
  // Noted before the selection can fill searchText; tested later, it would skip the dialog
  // whenever text was selected.
  const bool was_empty = settings.searchText.empty();
  if (ask || was_empty) {
    const std::string selected = view.GetSelectedText();
    if (!selected.empty()) settings.searchText = Cut255(selected);
  }
  // Needed even when no dialog is shown, because FindText is its method and uses its view. A
  // search that is not asked for and has a text runs at once with the stored settings.
  CSearchDLG dialog(view, kSearchTemplate);
  const bool run = !(ask || was_empty) || dialog.DoModal() == kIdOk;
  if (run) dialog.FindText(settings.searchText, nullptr, true);
  view.textArea->setFocus();
}

void ReplaceInCircuitText(CCTDraw& view) {
  // Set even when nothing is selected, so the dialog does not start from the previous search text.
  TextSearch().searchText = Cut255(view.GetSelectedText());
  CSearchDLG dialog(view, kReplaceTemplate);
  dialog.DoModal();
  view.textArea->setFocus();
}

void SelectContinuationLines(CCTDraw& view, int line) {
  CircuitTextArea& area = *view.textArea;
  const auto continues = [&area](int n) {
    const std::string text = area.GetLine(n).substr(0, kContinuationLineLimit);
    return !text.empty() && text[0] == '+';
  };
  int first = line;
  while (first > 1 && continues(first)) --first;
  int last = line;
  while (last + 1 < area.GetLineCount() && continues(last + 1)) ++last;
  const int start = area.LineIndex(first);
  // The end is the last line's start plus its own characters, which leaves its line end out of the
  // selection.
  const int end = area.LineIndex(last) + static_cast<int>(area.GetLine(last).size());
  area.EnsureVisible(start);
  area.SetSel(start, end);
}

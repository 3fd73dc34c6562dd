// Find, Repeat Last Find and Replace on the SPICE text of a circuit window (the whole text of a
// text circuit window, or a schematic's text area while it has the focus), with the program-wide
// search settings and histories of editors/text_search.h; and the selection of a whole SPICE
// statement with its "+" continuation lines.
#pragma once

#include <string>

#include "framework/ui/dialog_base.h"

class CCTDraw;
class QCheckBox;
class QComboBox;

// Control ids of the two dialogs.
constexpr int kSearchFindWhat = 10;
constexpr int kSearchReplaceWith = 205;
constexpr int kSearchWholeWord = 5704;
constexpr int kSearchFindNext = 5730;
constexpr int kSearchReplace = 5731;
constexpr int kSearchReplaceAll = 5732;
constexpr int kSearchClose = 23;
// The templates: Search (Find What, Whole Word, OK) and Replace.
constexpr int kSearchTemplate = 17214;
constexpr int kReplaceTemplate = 17217;
// FindText's results.
constexpr int kSearchFound = 6;
constexpr int kSearchNotFound = 2;

class CSearchDLG : public CDialog2 {
 public:
  CSearchDLG(CCTDraw& view, int template_id);

  bool OnInitDialog() override;
  void OnOK() override;

  // Finds the next match from the selection and selects it; with a replace text, a selection
  // that already is the match is replaced first and the following match selected. 6 found, 2 not
  // found (with `beep`, after the warning "No items found.").
  int FindText(const std::string& search, const std::string* replace, bool beep);
  // Replaces every match; the text's undo history is reset and the caret goes to the start.
  void ReplaceAll(const std::string& search, const std::string& replace);

 private:
  // Takes the combos' texts and the Whole Word state as the current settings, the texts to the
  // front of their histories.
  void TakeSettings();
  void FillCombo(QComboBox& combo, bool search_history);
  void UpdateReplaceButtons();

  CCTDraw& view_;
  QComboBox* findWhat_ = nullptr;
  QComboBox* replaceWith_ = nullptr;
  QCheckBox* wholeWord_ = nullptr;
};

// Find (ask: the dialog runs) and Repeat Last Find (runs the dialog only without a search text).
void FindInCircuitText(CCTDraw& view, bool ask);
// Replace: the selected text becomes the search text; the dialog stays open while the user works.
void ReplaceInCircuitText(CCTDraw& view);
// Selects the statement that holds the line: back over "+" lines (not before line 1) and on over
// the "+" lines that follow.
void SelectContinuationLines(CCTDraw& view, int line);

// Find... (Ctrl+F) and Repeat Last Find (F3) of a schematic window while its text area does not
// have the focus: the Search dialog (Component Type, Attribute Text, Grid Text or Node Name, Whole
// Word, the text with the recent searches) and the search over the circuit; what is found is
// selected and its page scrolled into the active pane. With the text area focused the text find
// serves both commands.
#pragma once

#include "editors/schematic/schematic_search.h"
#include "framework/ui/dialog_base.h"

class CCirDraw;
class QComboBox;

constexpr int kSchematicSearchTemplate = 17213;
constexpr int kSchematicSearchWholeWord = 5704;
constexpr int kSchematicSearchText = 10;

class CSearchDlg : public CDialog2 {
 public:
  CSearchDlg(SchematicSearchState& state, QWidget* parent);
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void SelectKindOfRecent(int index);
  SchematicSearchState& state_;
  QComboBox* text_ = nullptr;
};

// The search: with the dialog (Ctrl+F), or the next match of the last search (F3).
void SearchSchematic(CCirDraw& view, bool with_dialog);
// Maps Find and Repeat Last Find onto the schematic view.
void MapSchematicSearchCommands(CCirDraw& view);

/*
 * Runs the schematic's Find and Repeat Last Find on one shared search state. A command either
 * opens the dialog, which writes the text, kind and Whole Word choice into that state, or goes
 * straight to the search with what the state already holds. The match is then shown in the view,
 * or a message says there is none. Keyboard focus and a running analysis setup decide whether a
 * command reaches this search at all.
 */
#include "editors/schematic/ui/schematic_search_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/show_message.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/ui/search_dialog.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/document_host.h"
#include "platform/ui/command_state.h"
#include "platform/ui/control_ids.h"
#include "plots/open_analysis.h"

namespace {

constexpr int kSearchNoItemsFoundId = 15049;  // "%WNo items found."

// Each id is both the radio button's control id and the kind value kept in the search state, so no
// mapping between the two is needed.
constexpr std::pair<int, const char*> kSearchKinds[] = {
    {kSearchComponentType, "Component Type"},
    {kSearchAttributeText, "Attribute Text"},
    {kSearchGridText, "Grid Text"},
    {kSearchNodeName, "Node Name"},
};

// A component wins over a grid text when both are set; with neither, the page and point of the
// match are used.
void ShowFound(CCirDraw& view, const SchematicFound& found) {
  FoundItem item;
  item.view = &view;
  if (found.component != nullptr) {
    item.kind = kFoundComponent;
    item.component = found.component;
  } else if (found.gridText != nullptr) {
    item.kind = kFoundGridText;
    item.gridText = found.gridText;
  }
  if (item.kind != kFoundNothing) {
    view.ShowFoundItem(item);
    return;
  }
  // A node's label: its page shown, the panes on it scrolled to it.
  if (found.page >= 0 && found.page < view.PageCount()) {
    view.SelectPageInStrips(found.page);
    view.ScrollPanesToPoint(found.page, QPoint(found.point.x, found.point.y));
  }
  view.InvalidateAll();
}

}  // namespace

CSearchDlg::CSearchDlg(SchematicSearchState& state, QWidget* parent)
    : CDialog2(kSchematicSearchTemplate, nullptr, parent), state_(state) {
  setWindowTitle("Search");
  auto* layout = new QVBoxLayout(this);
  text_ = new QComboBox(this);
  text_->setEditable(true);
  // Keeps typed text out of the list, so that the list's rows stay in step with the recent
  // searches that are looked up by row.
  text_->setInsertPolicy(QComboBox::NoInsert);
  text_->setMinimumWidth(240);
  SetControlId(*text_, kSchematicSearchText);
  layout->addWidget(text_);
  auto* group = new QGroupBox("Search For", this);
  auto* column = new QVBoxLayout(group);
  for (const auto& [id, caption] : kSearchKinds) {
    auto* radio = new QRadioButton(caption, group);
    SetControlId(*radio, id);
    column->addWidget(radio);
  }
  layout->addWidget(group);
  auto* whole = new QCheckBox("Whole Word", this);
  SetControlId(*whole, kSchematicSearchWholeWord);
  layout->addWidget(whole);
  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "&OK"}, {kIdCancel, "&Cancel"}, {kIdHelp, "&Help..."}}));
  // This signal comes only from a user's choice, so the initial selection has to set the kind
  // itself.
  connect(text_, qOverload<int>(&QComboBox::activated), this, [this](int index) { SelectKindOfRecent(index); });
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(static_cast<QPushButton*>(Control(kIdHelp)), &QPushButton::clicked, this, [this] { OnHelp(); });
}

bool CSearchDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  static_cast<QCheckBox*>(Control(kSchematicSearchWholeWord))->setChecked(state_.wholeWord);
  for (const RecentSearch& recent : state_.recent) text_->addItem(QString::fromStdString(recent.text));
  text_->setEditText(QString::fromStdString(state_.text));
  if (!state_.recent.empty()) {
    // Replaces the text set above with the first recent search, so the stored text shows only when
    // there are no recent searches.
    text_->setCurrentIndex(0);
    SelectKindOfRecent(0);
  } else if (auto* radio = qobject_cast<QRadioButton*>(Control(state_.kind))) {
    radio->setChecked(true);
  }
  return true;
}

// Choosing a recent search chooses its kind too.
void CSearchDlg::SelectKindOfRecent(int index) {
  // With three recent searches, rows 0 to 2 pass, while -1 or 3 leaves the kind as it is.
  if (index < 0 || index >= static_cast<int>(state_.recent.size())) return;
  const int kind = SearchKindOfLetter(state_.recent[static_cast<size_t>(index)].kind);
  if (auto* radio = qobject_cast<QRadioButton*>(Control(kind))) radio->setChecked(true);
}

void CSearchDlg::OnOK() {
  // The stored kind stands if no radio button is checked.
  int kind = state_.kind;
  for (const auto& [id, caption] : kSearchKinds) {
    auto* radio = qobject_cast<QRadioButton*>(Control(id));
    if (radio != nullptr && radio->isChecked()) kind = id;
  }
  const bool whole = static_cast<QCheckBox*>(Control(kSchematicSearchWholeWord))->isChecked();
  SetSchematicSearch(state_, kind, whole, text_->currentText().trimmed().toStdString());
  EndDialog(kIdOk);
}

void SearchSchematic(CCirDraw& view, bool with_dialog) {
  SchematicSearchState& state = SchematicSearch();
  // Repeating without a stored text counts as a new search and opens the dialog too.
  const bool restart = with_dialog || state.text.empty();
  if (restart) {
    // After Cancel the search runs with the text and kind it had.
    CSearchDlg dialog(state, &view);
    dialog.DoModal();
    if (state.text.empty()) return;
  }
  SchematicFound found;
  if (!FindInSchematic(view.circuit, state, restart, found)) {
    ShowMessage("E", kSearchNoItemsFoundId);
    return;
  }
  ShowFound(view, found);
}

void MapSchematicSearchCommands(CCirDraw& view) {
  view.MapCommand(kCommandFind, [&view](int) {
    if (view.textArea->hasFocus()) {
      FindInCircuitText(view, true);
    } else {
      SearchSchematic(view, true);
    }
  });
  view.MapUpdate(kCommandFind, [](CommandState& state) { state.Enable(true); });
  for (const int id : {kCommandFindAgain, kCommandFindAgainKey}) {
    view.MapCommand(id, [&view](int) {
      // While an analysis is set up, F3 ends it: the analysis window is asked to close.
      const DocumentHost* host = CurrentDocumentHost();
      if (host != nullptr && host->AnalysisSetUp()) {
        // In probe mode the key closes nothing, and it does not search either.
        if (!host->ProbeModeOn() && CurrentAnalysisFrame != nullptr) CurrentAnalysisFrame->Close();
        return;
      }
      if (view.textArea->hasFocus()) {
        FindInCircuitText(view, false);
      } else if (OpenAnalysisKind() == -1) {
        SearchSchematic(view, false);
      }
    });
  }
}

// The pages of a schematic: the page table beside the circuit's pages, adding, deleting and
// renaming pages, and which page each pane shows.
#include <algorithm>
#include <cctype>
#include <new>

#include <QListWidget>

#include "circuit/node_numbering.h"
#include "core/error_codes.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "editors/schematic/ui/page_tabs.h"
#include "editors/schematic/ui/schematic_window.h"
#include "engine/run_status.h"
#include "framework/ui/input_dialogs.h"
#include "plots/open_analysis.h"

namespace {

constexpr int kMessagePageNotEmpty = 13555;
constexpr int kMessageKeepOnePage = 13553;
constexpr int kMessagePageNameUsed = 13515;
constexpr int kPageSelectTemplate = 12201;
constexpr int kRenamePageTemplate = 12202;
constexpr size_t kPageNameLimit = 40;
constexpr int kStyleYesNoCancel = 0x33;

// The Delete Page dialog: the page names, several may be chosen, never all of them.
class CGetPageSelectDlg : public CGetMultSelectDlg {
 public:
  explicit CGetPageSelectDlg(QWidget* parent) : CGetMultSelectDlg(kPageSelectTemplate, parent) {}
  // When all rows are chosen, the error is shown and the base OnOK is not reached. A list with a
  // single page therefore refuses that page too.
  void OnOK() override {
    int chosen = 0;
    for (int row = 0; row < List()->count(); ++row) chosen += List()->item(row)->isSelected() ? 1 : 0;
    if (chosen == List()->count()) {
      ShowMessage("E", kMessageKeepOnePage);
      List()->setFocus();
      return;
    }
    CGetMultSelectDlg::OnOK();
  }
};

}  // namespace

// Normalising first guarantees a page to clamp to; an index out of range then gives the nearest
// page, so -1 gives the first. The reference points into the page table, so do not hold it across
// adding or deleting a page.
SchematicPage& CCirDraw::Page(int page) {
  NormalisePages();
  return circuit.pages[static_cast<size_t>(std::clamp(page, 0, PageCount() - 1))];
}

PageWindowData& CCirDraw::PageData(int page) {
  NormalisePages();
  return Document().windowData.pages[static_cast<size_t>(std::clamp(page, 0, PageCount() - 1))];
}

// Leaves at least one page, one window data entry for each page and no empty name. Page() and
// PageData() rely on this before they index the tables.
void CCirDraw::NormalisePages() {
  if (circuit.pages.empty()) circuit.pages.resize(1);
  if (Document().windowData.pages.size() != circuit.pages.size()) Document().windowData.pages.resize(circuit.pages.size());
  for (size_t i = 0; i < circuit.pages.size(); ++i) {
    if (!circuit.pages[i].name.empty()) continue;
    // A page without a name is named after its place, as a new page is.
    int n = static_cast<int>(i) + 1;
    while (PageNameExists("Page " + std::to_string(n))) ++n;
    // With an unnamed first page and a second called "Page 1", the search starts at 1, finds it
    // taken and settles on "Page 2".
    circuit.pages[i].name = "Page " + std::to_string(n);
  }
}

// Tab 0 is the text and tab n is page n - 1, so tab 2 names pages[1]. A tab past the last page
// gives an empty string.
std::string CCirDraw::GetPageName(int tab) const {
  if (tab <= 0) return "Text";
  const auto index = static_cast<size_t>(tab - 1);
  return index < circuit.pages.size() ? circuit.pages[index].name : std::string();
}

// Ignores case, so "page 1" clashes with "Page 1". The casts to unsigned char are needed because
// std::tolower is undefined for the negative values a plain char can hold.
bool CCirDraw::PageNameExists(const std::string& name) const {
  auto same = [](const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  if (same(name, "Text")) return true;
  return std::any_of(circuit.pages.begin(), circuit.pages.end(),
                     [&](const SchematicPage& page) { return same(page.name, name); });
}

int CCirDraw::PageTabIndex(int pane) const {
  if (pane == TextPane()) return 0;
  return paneCurrentPage[static_cast<size_t>(pane)] + 1;
}

// Appends a page and shows it in the active pane, unless OpenAnalysisKind() is other than -1. The
// name search starts at the new page count: beside "Page 1" and "Page 3" the new page tries 3,
// finds it taken and becomes "Page 4".
void CCirDraw::AddPage() {
  if (OpenAnalysisKind() != -1) return;
  activePane = GetActivePane();
  if (activePane < 0) activePane = 3;
  const int position = PageCount();
  try {
    circuit.pages.emplace_back();
    Document().windowData.pages.emplace_back();
  } catch (const std::bad_alloc&) {
    ShowMessage("E", kErrorOutOfMemory);
    return;
  }
  int n = PageCount();
  while (PageNameExists("Page " + std::to_string(n))) ++n;
  circuit.pages.back().name = "Page " + std::to_string(n);
  tabStrips[static_cast<size_t>(activePane)]->ScrollTabsToShow(position + 1);
  Edit(kEditCircuit);
  SelectTab(activePane, position);
  InvalidateAll();
}

void CCirDraw::InvalidatePageTab(int pane) { tabStrips[static_cast<size_t>(pane)]->update(); }

// Shows a page, or the text for page -1. A pane asked for the page it already shows returns early,
// but not if it holds the text: that has to be switched off even when the page index stays the
// same.
void CCirDraw::SelectTab(int pane, int page) {
  if (pane < 0 || pane >= kPaneCount) return;
  if (page == -1 || pane == TextPane()) {
    // Done before ToggleTextPane(), which changes what TextPane() answers.
    for (int other = 0; other < kPaneCount; ++other) {
      if (other != pane && other == TextPane()) InvalidatePageTab(other);
    }
    ToggleTextPane(pane, false);
    if (page == -1) {
      InvalidatePageTab(pane);
      return;
    }
  } else if (page == paneCurrentPage[static_cast<size_t>(pane)]) {
    return;
  }
  paneCurrentPage[static_cast<size_t>(pane)] = std::clamp(page, 0, PageCount() - 1);
  UpdatePaneScrollBars(pane);
  const QRect r = PaneRect(pane);
  PaintPanes(r.adjusted(0, 0, ScrollBarSize(), ScrollBarSize()));
  InvalidatePageTab(pane);
}


void CCirDraw::SelectPageInStrips(int page) {
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (IsPaneVisible(pane) && pane != TextPane() && paneCurrentPage[static_cast<size_t>(pane)] == page) return;
  }
  // The text area gives its pane up to the page when it is shown; else the active pane changes.
  const int pane = TextPane() >= 0 ? TextPane() : GetActivePane();
  if (pane >= 0) SelectTab(pane, page);
}

void CCirDraw::ShowFoundItem(const FoundItem& item) {
  int page = -1;
  QPoint point;
  if (item.kind == kFoundComponent && item.component != nullptr) {
    page = item.component->page;
    point = QPoint(item.component->x1, item.component->y1);
  } else if (item.kind == kFoundGridText && item.gridText != nullptr) {
    page = item.gridText->page;
    point = QPoint(item.gridText->x, item.gridText->y);
  }
  if (page >= 0 && page < PageCount()) {
    // The page is selected first because ScrollPanesToPoint() moves just the panes that show it.
    SelectPageInStrips(page);
    ScrollPanesToPoint(page, point);
  }
  CCTDraw::ShowFoundItem(item);
}

// Takes an index that must be in range. Asks first if anything lies on the page and returns false,
// with nothing deleted, unless the answer is yes. RemovePageFixups() has to follow the last
// deletion.
bool CCirDraw::DeletePages(int page) {
  bool used = false;
  for (SchematicItem* item = circuit.items.head; item != nullptr && !used; item = item->next) used = item->page == page;
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr && !used; text = text->next) used = text->page == page;
  if (used) {
    const int answer = ShowMessage("ES", kMessagePageNotEmpty, kStyleYesNoCancel, Page(page).name);
    if (answer != kButtonYes) return false;
    // Everything on the page goes with it.
    for (SchematicItem* item = circuit.items.head; item != nullptr;) {
      SchematicItem* next = item->next;
      if (item->page == page) {
        Document().keptRecordLines.erase(item);
        circuit.items.Delete(item);
      }
      item = next;
    }
    for (GridTextItem* text = circuit.gridTexts.head; text != nullptr;) {
      GridTextItem* next = text->next;
      if (text->page == page) {
        Document().keptRecordLines.erase(text);
        circuit.gridTexts.Delete(text);
      }
      text = next;
    }
  }
  // Items and texts refer to pages by index, so those behind the gap move down: when page 1 of 0
  // to 3 goes, 2 becomes 1 and 3 becomes 2.
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->page > page) --item->page;
  }
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->page > page) --text->page;
  }
  circuit.pages.erase(circuit.pages.begin() + page);
  Document().windowData.pages.erase(Document().windowData.pages.begin() + page);
  // A pane that showed the deleted page keeps its index and so gets the page that followed. If the
  // last page went, the index is one too high until RemovePageFixups() clamps it.
  for (int& shown : paneCurrentPage) {
    if (shown > page) --shown;
  }
  return true;
}

// The order matters: the pane indexes are clamped before pages are looked up through them, and the
// extents are measured before the scroll bars take their ranges from them.
void CCirDraw::RemovePageFixups() {
  Edit(kEditCircuit);
  circuit.nodes.connectivityChanged = true;
  UpdateNodeNumbers(circuit, false, OpenAnalysisKind() != -1, ProgramRunStatus());
  for (int& shown : paneCurrentPage) shown = std::clamp(shown, 0, PageCount() - 1);
  for (int page = 0; page < PageCount(); ++page) UpdatePageExtent(page);
  UpdateAllScrollBars();
  InvalidateAll();
  for (CTab* strip : tabStrips) strip->update();
}

void CCirDraw::DeletePageCommand() {
  CGetPageSelectDlg dialog(this);
  dialog.caption = "Delete Page";
  for (const SchematicPage& page : circuit.pages) dialog.itemTexts.push_back(page.name);
  const int pane = GetActivePane();
  dialog.initialSelection = pane >= 0 ? paneCurrentPage[static_cast<size_t>(pane)] : 0;
  if (dialog.DoModal() != 1 || dialog.selectedCount == 0) return;
  ClearUndo(true);
  std::vector<int32_t> chosen = dialog.selectedItems;
  std::sort(chosen.begin(), chosen.end());
  bool deleted = false;
  // Runs from the highest index down so that the indexes still to come stay valid: of 1 and 3,
  // deleting 1 first would turn 3 into 2. The count is tested each time so that one page remains.
  for (auto page = chosen.rbegin(); page != chosen.rend(); ++page) {
    if (*page >= 0 && *page < PageCount() && PageCount() > 1) deleted |= DeletePages(*page);
  }
  if (deleted) RemovePageFixups();
}

void CCirDraw::RenamePage(int tab) {
  if (OpenAnalysisKind() != -1 || tab < 1 || tab > PageCount()) return;
  TEXTEDIT edit;
  edit.text = GetPageName(tab);
  edit.textLimit = 129;
  edit.caption = "Rename Page";
  edit.moreFlags = kInputSetCaption;
  edit.templateId = kRenamePageTemplate;
  edit.parent = this;
  const std::string before = edit.text;
  if (RunInputDialog(edit) != 1 || edit.text.empty() || edit.text == before) return;
  ClearUndo(true);
  std::string lower_before = before;
  std::string lower_after = edit.text;
  for (std::string* text : {&lower_before, &lower_after}) {
    for (char& c : *text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // A change of case alone, such as "Page 1" to "PAGE 1", skips the test, because PageNameExists()
  // would find the page itself.
  if (lower_before != lower_after && PageNameExists(edit.text)) {
    ShowMessage("E", kMessagePageNameUsed);
    return;
  }
  Edit(kEditSettings);
  Page(tab - 1).name = edit.text.substr(0, kPageNameLimit);
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (IsPaneVisible(pane)) InvalidatePageTab(pane);
  }
}

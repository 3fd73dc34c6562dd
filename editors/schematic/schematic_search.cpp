/*
 * Finds the next component, grid text or node label that matches the program-wide search state,
 * and keeps and stores the list of recent searches. SetSchematicSearch fills the state, then
 * FindInSchematic checks the saved cursors against the circuit, picks the list to walk by the
 * search kind and reports the match with its point and page. Component and grid text searches
 * share one wrapping walk, which moves the cursor in the state.
 */
#include "editors/schematic/schematic_search.h"

#include "circuit/attribute.h"
#include "circuit/circuit.h"
#include "circuit/library_component.h"
#include "circuit/node_numbering.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/format_code.h"
#include "core/key_value_file.h"
#include "core/last_used.h"
#include "core/program_state.h"
#include "engine/run_status.h"
#include "plots/open_analysis.h"

namespace {

// Whether the item is still in the list (a cursor whose item went starts at the head again).
template <class T>
bool InList(const ItemList<T>& list, const T* node) {
  // Only addresses are compared and the node is never dereferenced, so a cursor to a deleted item
  // can be passed. A null cursor is never found, which sends the search back to the head.
  for (const T* p = list.head; p != nullptr; p = p->next) {
    if (p == node) return true;
  }
  return false;
}

// The library component is required for both kinds of search, although only Component Type reads
// its name. For Attribute Text one matching value is enough.
bool ComponentMatches(const SchematicItem& item, const SchematicSearchState& state) {
  if (item.live != 1 || item.kind != kItemComponent || item.component == nullptr) return false;
  if (state.kind == kSearchComponentType) return SearchTextMatches(item.component->name, state.text, state.wholeWord);
  for (const ComponentAttribute* a = item.attributes.head; a != nullptr; a = a->next) {
    if (!a->value.empty() && SearchTextMatches(a->value, state.text, state.wholeWord)) return true;
  }
  return false;
}

bool GridTextMatches(const GridTextItem& text, const SchematicSearchState& state, bool node_labels_only) {
  if (text.live != 1) return false;
  if (node_labels_only && (!text.IsNodeName() || text.node < 0)) return false;
  return SearchTextMatches(text.text, state.text, state.wholeWord);
}

// From the cursor to the end, then from the head up to the cursor: the first match, the cursor
// moved past it.
template <class T, class Matches>
T* FindFromCursor(ItemList<T>& list, const T*& cursor, Matches matches) {
  // With items A, B, C, D and the cursor at C, the first round tests C and D, the second A and B.
  // If the start is the head, the second round ends at once. A match on the tail leaves a null
  // cursor, which the next search turns into the head; without a match the cursor stays where it
  // was.
  T* start = nullptr;
  for (T* p = list.head; p != nullptr; p = p->next) {
    if (p == cursor) start = p;
  }
  if (start == nullptr) start = list.head;
  for (int round = 0; round < 2; ++round) {
    for (T* p = round == 0 ? start : list.head; p != nullptr && (round == 0 || p != start); p = p->next) {
      if (!matches(*p)) continue;
      cursor = p->next;
      return p;
    }
  }
  return nullptr;
}

// Back to the state at program start with every ResetProgramState().
const ProgramStateJoin kSchematicSearchReset([] { SchematicSearch() = SchematicSearchState(); });

}  // namespace

// The state is built on the first call, so other static initialisers can use it whatever their
// order. A reset assigns over the same object, so references to it stay valid.
SchematicSearchState& SchematicSearch() {
  static SchematicSearchState state;
  return state;
}

char SearchKindLetter(int kind) {
  switch (kind) {
    case kSearchComponentType: return 'C';
    case kSearchAttributeText: return 'A';
    case kSearchGridText: return 'G';
    default: return 'N';
  }
}

int SearchKindOfLetter(char letter) {
  switch (letter) {
    case 'A': return kSearchAttributeText;
    case 'C': return kSearchComponentType;
    case 'G': return kSearchGridText;
    default: return kSearchNodeName;
  }
}

void SetSchematicSearch(SchematicSearchState& state, int kind, bool whole_word, const std::string& text) {
  state.kind = kind;
  state.wholeWord = whole_word;
  // The text is cut before it is compared, because the recent list holds cut texts. That
  // comparison is case-sensitive, so "r1" and "R1" are kept as two entries although they search
  // alike.
  state.text = text.substr(0, kSchematicSearchTextLimit);
  std::vector<RecentSearch>& recent = state.recent;
  for (auto it = recent.begin(); it != recent.end(); ++it) {
    if (it->text == state.text) {
      recent.erase(it);
      break;
    }
  }
  // An empty text becomes the current search but is not recorded. Otherwise the newest goes in
  // front, and with 10 entries held an eleventh pushes out the oldest.
  if (state.text.empty()) return;
  recent.insert(recent.begin(), RecentSearch{state.text, SearchKindLetter(kind)});
  if (recent.size() > kRecentSearchCount) recent.resize(kRecentSearchCount);
}

bool SearchTextMatches(const std::string& text, const std::string& search, bool whole_word) {
  // An empty search string would be found at position 0 of every text, so it is ruled out first.
  if (search.empty()) return false;
  const std::string upper_text = UpperCased(text);
  const std::string upper_search = UpperCased(search);
  return whole_word ? upper_text == upper_search : upper_text.find(upper_search) != std::string::npos;
}

bool FindInSchematic(Circuit& circuit, SchematicSearchState& state, bool restart, SchematicFound& found) {
  found = SchematicFound();
  if (state.text.empty()) return false;
  // Both cursors are checked on every search, whichever list the kind uses, since items may have
  // been deleted since the last one.
  if (restart || !InList(circuit.items, state.nextComponent)) state.nextComponent = circuit.items.head;
  if (restart || !InList(circuit.gridTexts, state.nextGridText)) state.nextGridText = circuit.gridTexts.head;
  bool node_labels_only = false;
  if (state.kind == kSearchNodeName) {
    // The node numbers are brought up to date before the labels are read; if that fails, the
    // result is the same false as for no match.
    if (UpdateNodeNumbers(circuit, false, OpenAnalysisKind() != -1, ProgramRunStatus()) != kOk) return false;
    const NodeNumberingState& nodes = circuit.nodes;
    // Labels are numbered from 1, so slot 0 is skipped, and the vector's size bounds the index as
    // well as labelCount. Only when no label matches does the search go on to node name texts that
    // have a node number.
    for (int index = 1; index <= nodes.labelCount && static_cast<size_t>(index) < nodes.labels.size(); ++index) {
      const NodeLabel& label = nodes.labels[static_cast<size_t>(index)];
      if (!SearchTextMatches(FormatNodeLabel(label, 1, FormatCode{}, nullptr), state.text, state.wholeWord)) continue;
      found.node = true;
      found.point = GridPoint{label.x, label.y};
      found.page = label.page;
      return true;
    }
    node_labels_only = true;
  }
  if (state.kind == kSearchGridText || node_labels_only) {
    GridTextItem* text = FindFromCursor(circuit.gridTexts, state.nextGridText, [&](const GridTextItem& t) {
      return GridTextMatches(t, state, node_labels_only);
    });
    if (text == nullptr) return false;
    found.gridText = text;
    found.point = GridPoint{text->x, text->y};
    found.page = text->page;
    return true;
  }
  SchematicItem* item = FindFromCursor(circuit.items, state.nextComponent,
                                       [&](const SchematicItem& i) { return ComponentMatches(i, state); });
  if (item == nullptr) return false;
  found.component = item;
  found.point = GridPoint{item->x1, item->y1};
  found.page = item->page;
  return true;
}

int SchematicSearchTextSection(IOKEYS& stream) {
  std::vector<RecentSearch>& recent = SchematicSearch().recent;
  CLastUsed list;
  list.Init(static_cast<int>(kRecentSearchCount), "SEARCH_", "TYPE_");
  if (stream.mode() != kStreamRead) {
    // Added oldest first, so the newest stands in slot 1.
    for (auto it = recent.rbegin(); it != recent.rend(); ++it) list.Add(it->text, it->kind);
    return list.Section(stream);
  }
  // The list is rebuilt from the slots even when the stream reports an error, which is returned
  // afterwards. Empty slots are skipped, and an unknown kind letter such as 'X' passes through
  // kSearchNodeName and is stored as 'N'.
  const int error = list.Section(stream);
  recent.clear();
  for (int slot = 0; slot < list.capacity() && recent.size() < kRecentSearchCount; ++slot) {
    std::string text = list.Text(slot);
    if (text.empty()) continue;
    if (text.size() > kSchematicSearchTextLimit) text.resize(kSchematicSearchTextLimit);
    recent.push_back({text, SearchKindLetter(SearchKindOfLetter(list.Letter(slot)))});
  }
  return error;
}

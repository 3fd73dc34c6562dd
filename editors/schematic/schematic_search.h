// The Search of a schematic: the next component whose library name (Component Type) or one of
// whose attribute values (Attribute Text) holds the search text, the next grid text that holds
// it, or the node whose label holds it. The search goes on from where the last one stopped and
// wraps round to the start of the circuit; case is ignored; "Whole Word" asks for the whole text.
// The window side (the dialog, showing what was found) is the schematic window's.
#pragma once

#include <string>
#include <vector>

#include "circuit/schematic_item.h"

class Circuit;
struct GridTextItem;

// The search kinds, the ids of the dialog's radio buttons.
constexpr int kSearchComponentType = 5700;
constexpr int kSearchAttributeText = 5701;
constexpr int kSearchGridText = 5702;
constexpr int kSearchNodeName = 5703;

// The longest search text.
constexpr size_t kSchematicSearchTextLimit = 21;
// The recent searches kept.
constexpr size_t kRecentSearchCount = 10;

struct RecentSearch {
  std::string text;
  char kind = 'C';  // C Component Type, A Attribute Text, G Grid Text, N Node Name
};

// The program-wide search state.
struct SchematicSearchState {
  int kind = kSearchComponentType;
  bool wholeWord = false;
  std::string text;
  // Where the next search starts: the next component and the next grid text to look at.
  const SchematicItem* nextComponent = nullptr;
  const GridTextItem* nextGridText = nullptr;
  std::vector<RecentSearch> recent;
};
SchematicSearchState& SchematicSearch();

// The kind letter of a search kind and the kind of a letter (anything unknown: Node Name).
char SearchKindLetter(int kind);
int SearchKindOfLetter(char letter);

// Takes the dialog's choice: the kind, "Whole Word" and the text (cut at 21 characters), which
// goes to the front of the recent searches with its kind letter.
void SetSchematicSearch(SchematicSearchState& state, int kind, bool whole_word, const std::string& text);

// The settings section "Last Used Schematic Search Text": the recent searches of the program-wide
// state as a recent-item list, the texts under "SEARCH_1"..., their kind letters under "TYPE_1"...
// Returns the stream's held error.
class IOKEYS;
int SchematicSearchTextSection(IOKEYS& stream);

// Whether a text matches the search text: equal with `whole_word`, else containing it; case
// ignored.
bool SearchTextMatches(const std::string& text, const std::string& search, bool whole_word);

// What a search found: a component, a grid text, or a node label's point and page.
struct SchematicFound {
  SchematicItem* component = nullptr;
  GridTextItem* gridText = nullptr;
  bool node = false;
  GridPoint point;
  int page = 0;
};

// The next match of the state's search in the circuit (numbered for a Node Name search), the
// cursors moved past it; `restart` starts both cursors at the head. False when nothing matches.
bool FindInSchematic(Circuit& circuit, SchematicSearchState& state, bool restart, SchematicFound& found);

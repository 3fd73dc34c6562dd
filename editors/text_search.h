// Searching circuit text: the program-wide search settings of the text areas (the Find What and
// Replace With texts, the Whole Word choice and their two histories, kept in the settings data
// file) and the matching rules that Find, Replace and Replace All share.
#pragma once

#include <string>
#include <string_view>

#include "core/last_used.h"

class IOKEYS;

// Texts longer than this are cut.
constexpr size_t kSearchTextLimit = 255;
// Entries of each history.
constexpr int kSearchHistoryCapacity = 10;

struct TextSearchSettings {
  std::string searchText;
  std::string replaceText;
  int wholeWord = 0;
  CLastUsed searchHistory;   // "SEARCHTEXT_1"...
  CLastUsed replaceHistory;  // "REPLACETEXT_1"...
};

// The settings of this program run.
TextSearchSettings& TextSearch();

// The settings data file's sections "Last Used Text Area Search Text" and "... Replace Text".
int TextSearchSection(IOKEYS& stream);
int TextReplaceSection(IOKEYS& stream);

// The first match of `search` in `text` at or after `from`, ignoring the case of ASCII letters;
// with `whole_word` the characters on both sides of a match must be neither letters, digits nor
// "_". -1 when there is none (an empty search text matches nothing).
int FindInText(std::string_view text, std::string_view search, bool whole_word, int from = 0);

// Every match replaced, left to right; the search goes on after each inserted replacement, so a
// replacement is never searched again. `count` receives the number of replacements.
std::string ReplaceAllInText(std::string_view text, std::string_view search, std::string_view replace,
                             bool whole_word, int& count);

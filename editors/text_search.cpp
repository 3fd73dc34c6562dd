/*
 * Finds and replaces text without regard to the case of ASCII letters, and holds the one set of
 * search settings that the program shares. FindInText carries the matching rules and
 * ReplaceAllInText calls it for each match, so both treat whole words alike. The settings are
 * built at their first use.
 */
#include "editors/text_search.h"

#include "core/program_state.h"

namespace {

void InitHistories(TextSearchSettings& settings) {
  settings.searchHistory.Init(kSearchHistoryCapacity, "SEARCHTEXT_", "");
  settings.replaceHistory.Init(kSearchHistoryCapacity, "REPLACETEXT_", "");
}

TextSearchSettings& Settings() {
  static TextSearchSettings settings = [] {
    TextSearchSettings made;
    InitHistories(made);
    return made;
  }();
  return settings;
}

// Resets the same object in place, so references handed out by TextSearch stay valid.
const ProgramStateJoin kTextSearchJoin([] {
  TextSearchSettings& settings = Settings();
  settings.searchText.clear();
  settings.replaceText.clear();
  settings.wholeWord = 0;
  InitHistories(settings);
});

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

TextSearchSettings& TextSearch() { return Settings(); }

int TextSearchSection(IOKEYS& stream) { return Settings().searchHistory.Section(stream); }

int TextReplaceSection(IOKEYS& stream) { return Settings().replaceHistory.Section(stream); }

// A start that fails the whole-word test does not end the scan. Searching "vin in" for the whole
// word "in" rejects 1, where a v stands before it, and returns 4.
int FindInText(std::string_view text, std::string_view search, bool whole_word, int from) {
  if (search.empty() || from < 0) return -1;
  const size_t length = search.size();
  for (size_t p = static_cast<size_t>(from); p + length <= text.size(); ++p) {
    if (Lower(text[p]) != Lower(search[0])) continue;
    size_t i = 1;
    while (i < length && Lower(text[p + i]) == Lower(search[i])) ++i;
    if (i < length) continue;
    if (whole_word) {
      // The character before a match counts even when the search started at the match.
      if (p > 0 && IsWordCharacter(text[p - 1])) continue;
      if (p + length < text.size() && IsWordCharacter(text[p + length])) continue;
    }
    return static_cast<int>(p);
  }
  return -1;
}

// Positions refer to the old text throughout. Replacing "aa" by "b" in "aaa" matches at 0, resumes
// at 2 and gives "ba" with a count of 1.
std::string ReplaceAllInText(std::string_view text, std::string_view search, std::string_view replace,
                             bool whole_word, int& count) {
  count = 0;
  std::string result;
  size_t copied = 0;
  for (int p = FindInText(text, search, whole_word, 0); p >= 0;
       p = FindInText(text, search, whole_word, p + static_cast<int>(search.size()))) {
    result.append(text.substr(copied, static_cast<size_t>(p) - copied));
    result.append(replace);
    copied = static_cast<size_t>(p) + search.size();
    ++count;
  }
  result.append(text.substr(copied));
  return result;
}

/*
 * Checks finding and replacing in plain strings, and the histories of texts searched for and
 * replaced. FindInText returns the offset of the first match at or after a start offset, or -1;
 * ReplaceAllInText returns the new text and reports its replacements through count. The histories
 * live in program state, so their test resets that state before and after filling them.
 */
#include "editors/text_search.h"

#include <string>

#include <gtest/gtest.h>

#include "core/program_state.h"

namespace {

TEST(TextSearchTest, MatchesIgnoreCaseAndWholeWordsNeedNonWordNeighbours) {
  struct Case {
    const char* text;
    const char* search;
    bool whole_word;
    int from;
    int expected;
  };
  const Case cases[] = {
      {"R1 IN OUT 1K", "out", false, 0, 6},
      {"ROUT OUT", "out", true, 0, 5},      // not inside a longer name
      {"OUT_2 OUT", "out", true, 0, 6},     // "_" belongs to names
      {"V(OUT)", "OUT", true, 0, 2},        // brackets are not
      {"AOUT", "OUT", true, 1, -1},         // the letter before the start still counts
      {"abc", "", false, 0, -1},            // an empty search text matches nothing
      {"abc", "abcd", false, 0, -1},
      {"x OUT", "OUT", false, 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.search);
    EXPECT_EQ(FindInText(c.text, c.search, c.whole_word, c.from), c.expected);
  }
}

TEST(TextSearchTest, ReplaceAllNeverSearchesItsReplacementsAgain) {
  int count = 0;
  // The replacement contains the search text, so searching it again would never end.
  EXPECT_EQ(ReplaceAllInText("a-b-a", "a", "aa", false, count), "aa-b-aa");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ReplaceAllInText("R1 OUT\r\n+ OUT2 OUT", "OUT", "N2", true, count), "R1 N2\r\n+ OUT2 N2");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ReplaceAllInText("none", "x", "y", false, count), "none");
  // The count is set afresh by each call: the 2 from the call before does not remain.
  EXPECT_EQ(count, 0);
}

TEST(TextSearchTest, HistoriesKeepTenTextsUnderTheirKeyPrefixes) {
  ResetProgramState();
  TextSearchSettings& settings = TextSearch();
  EXPECT_EQ(settings.searchHistory.capacity(), kSearchHistoryCapacity);
  EXPECT_EQ(settings.searchHistory.key_prefix(), "SEARCHTEXT_");
  EXPECT_EQ(settings.replaceHistory.key_prefix(), "REPLACETEXT_");
  for (int i = 0; i < 12; ++i) settings.searchHistory.Add("text" + std::to_string(i));
  // Twelve texts go into ten slots, newest first: text11 is at 0, text2 at 9, and text0 and text1
  // have dropped out.
  EXPECT_EQ(settings.searchHistory.Text(0), "text11");
  EXPECT_EQ(settings.searchHistory.Text(9), "text2");
  ResetProgramState();
  // An empty slot reads as an empty text.
  EXPECT_EQ(TextSearch().searchHistory.Text(0), "");
}

}  // namespace

/*
 * Checks that files are found without regard to case on a file system that distinguishes it.
 * ResolveCaseInsensitive maps a given path to the spelling on the disk, and ListMatchingFiles does
 * the same for the folder of a wildcard pattern. MatchesWildcard is the name test on its own.
 */
#include "platform/system/file_lookup.h"

#include <gtest/gtest.h>

#include "platform/system/directory_search.h"
#include "tests/support/temporary_folder.h"

TEST(FileLookup, FindsAFileWhoseNameDiffersOnlyInCase) {
  TemporaryFolder folder;
  folder.Write("Circuits/amp.cir", "x");
  const std::string expected = folder.Path("Circuits/amp.cir");
  EXPECT_EQ(ResolveCaseInsensitive(folder.Path("Circuits/amp.cir")), expected);
  EXPECT_EQ(ResolveCaseInsensitive(folder.Path("CIRCUITS/AMP.CIR")), expected);
  // Backslashes count as separators, and the folder and the file name are both corrected.
  EXPECT_EQ(ResolveCaseInsensitive(folder.path() + "\\circuits\\Amp.Cir"), expected);
}

TEST(FileLookup, KeepsTheGivenNameWhenNothingMatches) {
  TemporaryFolder folder;
  folder.Write("amp.cir", "x");
  // A new file is created under the name the user gave, with forward slashes.
  EXPECT_EQ(ResolveCaseInsensitive(folder.path() + "\\New.cir"), folder.Path("New.cir"));
  EXPECT_EQ(ResolveCaseInsensitive(folder.Path("missing/amp.cir")), folder.Path("missing/amp.cir"));
  EXPECT_EQ(ResolveCaseInsensitive(""), "");
}

TEST(FileLookup, PrefersTheExactNameAndThenTheFirstInNameOrder) {
  TemporaryFolder folder;
  folder.Write("b.txt", "1");
  folder.Write("B.txt", "2");
  EXPECT_EQ(ResolveCaseInsensitive(folder.Path("b.txt")), folder.Path("b.txt"));
  // "B.TXT" matches neither file exactly and both without case. "B.txt" is chosen because capital
  // letters sort before small ones.
  EXPECT_EQ(ResolveCaseInsensitive(folder.Path("B.TXT")), folder.Path("B.txt"));
}

TEST(DirectorySearch, WildcardsMatchWithoutCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // A pattern must cover the whole name: "a*b*c" fails on "abcd" because the final d is left over.
  const Case cases[] = {
      {"nom.lib", "*.LIB", true}, {"nom.lib", "*", true},        {"nom.lib", "n?m.*", true},
      {"nom.lib", "*.lbr", false}, {"nom.lib", "nom", false},     {"a.b.c", "*.c", true},
      {"", "*", true},             {"abc", "a*b*c", true},        {"abcd", "a*b*c", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
  }
}

TEST(DirectorySearch, ListsMatchingNamesInOrderFromAFolderFoundWithoutCase) {
  TemporaryFolder folder;
  folder.Write("Lib/b.LBR", "");
  folder.Write("Lib/a.lbr", "");
  folder.Write("Lib/c.cmp", "");
  // The results are bare names without the folder, spelt as on the disk.
  EXPECT_EQ(ListMatchingFiles(folder.Path("LIB/*.lbr")), (std::vector<std::string>{"a.lbr", "b.LBR"}));
  EXPECT_TRUE(ListMatchingFiles(folder.Path("Lib/*.xyz")).empty());
  EXPECT_TRUE(ListMatchingFiles(folder.Path("nowhere/*")).empty());
}

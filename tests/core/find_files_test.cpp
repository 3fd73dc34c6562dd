/*
 * Checks a file search by pattern: First starts it, Next continues it in name order, letter case
 * is ignored, and an empty name ends it.
 */
#include "core/find_files.h"

#include <gtest/gtest.h>

#include "tests/support/temporary_folder.h"

TEST(FindFiles, WalksTheMatchesThenGivesAnEmptyName) {
  TemporaryFolder folder;
  folder.Write("b.lbr", "");
  folder.Write("A.LBR", "");
  folder.Write("c.lib", "");
  FindFiles search;
  search.Init();
  EXPECT_EQ(search.First(folder.Path("*.lbr")), "A.LBR");
  EXPECT_EQ(search.Next(), "b.lbr");
  EXPECT_EQ(search.Next(), "");
  EXPECT_EQ(search.First(folder.Path("*.xyz")), "");
  EXPECT_EQ(search.name(), "");
}

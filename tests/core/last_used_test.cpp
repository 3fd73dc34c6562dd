/*
 * Checks the list of recently used texts, which keeps the newest in slot 0 and can hold a letter
 * beside each text. One method, Section, both writes and reads the list, depending on how the
 * IOKEYS object was opened. Slots count from 0 in memory, while the keys in the file count from 1.
 */
#include "core/last_used.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "core/kept_lines.h"
#include "core/key_value_file.h"
#include "tests/support/temporary_folder.h"

namespace {

std::vector<std::string> Texts(const CLastUsed& list) {
  std::vector<std::string> texts;
  for (int slot = 0; slot < list.capacity(); ++slot) texts.push_back(list.Text(slot));
  return texts;
}

// Reads the list from the section of a file whose first line is the section header.
void ReadSection(CLastUsed& list, const std::string& path, KeptLines* kept = nullptr) {
  IOKEYS in;
  in.SetKeptLines(kept);
  ASSERT_EQ(in.OpenReadPlain(path), kOk);
  std::string line;
  // This consumes the section header, so that Section starts at the first key.
  in.NextKeyLine(line);
  EXPECT_EQ(list.Section(in), kOk);
  EXPECT_EQ(in.Close(), kOk);
}

}  // namespace

TEST(LastUsed, AddMovesAKnownTextToTheFrontAndDropsTheLast) {
  CLastUsed list;
  list.Init(3, "FILE_", "");
  list.Add("a");
  list.Add("b");
  list.Add("c");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "b", "a"}));
  // The newly given spelling replaces the old one.
  list.Add("A");  // third, compared without case: moves to the front
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"A", "c", "b"}));
  list.Add("d");  // a fourth text drops the old third
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"d", "A", "c"}));
  list.SetCapacity(2);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"d", "A"}));
  // Growing adds empty slots and does not bring back the text lost by shrinking.
  list.SetCapacity(3);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"d", "A", ""}));
  list.Clear();
  EXPECT_EQ(list.capacity(), 0);
  list.Add("ignored");  // a list without slots stays empty
  EXPECT_EQ(list.capacity(), 0);
}

TEST(LastUsed, SectionRoundTripSkipsEmptySlotsAndKeepsLetters) {
  TemporaryFolder folder;
  CLastUsed list;
  list.Init(4, "SEARCH_", "TYPE_");
  list.Add("third", 'C');
  // The empty text takes a slot of its own, so the list is first, empty, third, empty. Writing
  // skips the empty slots without renumbering, which gives SEARCH_1 and SEARCH_3.
  list.Add("", 0);
  list.Add("first", 'A');
  IOKEYS out;
  ASSERT_EQ(out.OpenWrite(folder.Path("s.dat")), kOk);
  out.WriteSectionHeader("Last Used Schematic Search Text");
  EXPECT_EQ(list.Section(out), kOk);
  ASSERT_EQ(out.Close(), kOk);
  EXPECT_EQ(folder.Read("s.dat"),
            "[Last Used Schematic Search Text]\r\nMax=4\r\nSEARCH_1=first\r\nTYPE_1=A\r\n"
            "SEARCH_3=third\r\nTYPE_3=C\r\n");

  CLastUsed back;
  // Two slots are too few for SEARCH_3. The Max=4 line in the file enlarges the list before the
  // texts arrive.
  back.Init(2, "SEARCH_", "TYPE_");
  ReadSection(back, folder.Path("s.dat"));
  EXPECT_EQ(Texts(back), (std::vector<std::string>{"first", "", "third", ""}));
  EXPECT_EQ(back.Letter(0), 'A');
  EXPECT_EQ(back.Letter(2), 'C');
}

TEST(LastUsed, SectionReadLimitsSlotNumbersAndKeepsOtherKeys) {
  TemporaryFolder folder;
  std::string path = folder.Write(
      "r.dat", "[Last Loaded Files]\nMAX=20\nFILE_0=zero\nfile_2=two\nFILE_20=far\nOther=x\n");
  CLastUsed list;
  list.Init(8, "FILE_", "");
  KeptLines kept;
  ReadSection(list, path, &kept);
  EXPECT_EQ(list.capacity(), 16);  // MAX above 16 is 16; FILE_20 is not stored
  EXPECT_EQ(list.Text(1), "two");
  for (int slot = 0; slot < 16; ++slot) {
    if (slot != 1) {
      EXPECT_EQ(list.Text(slot), "") << slot;
    }
  }
  ASSERT_NE(kept.Find("[Last Loaded Files]"), nullptr);
  // FILE_0 and FILE_20 are recognised as list keys although their texts are dropped, so they are
  // not kept as unknown lines.
  EXPECT_EQ(kept.Find("[Last Loaded Files]")->lines, std::vector<std::string>{"Other=x"});

  CLastUsed grows;
  grows.Init(8, "FILE_", "");
  // Without a MAX line the slot number itself makes the list grow, up to the limit of 16.
  ReadSection(grows, folder.Write("g.dat", "[Last Loaded Files]\nFILE_20=far\n"));
  EXPECT_EQ(grows.capacity(), 16);
  EXPECT_EQ(Texts(grows), std::vector<std::string>(16));
}

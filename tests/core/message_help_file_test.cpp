/*
 * Checks the lookup of help texts in a binary file made of a count, an index of offset and id
 * pairs, and text records that start with their length. The helpers build such a file in memory
 * and write it to the temporary folder, and the tests then look up ids in it. Damaged or absent
 * files have to give no help rather than a wrong text.
 */
#include "core/message_help_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using BytesMessageHelpFile = std::vector<unsigned char>;

void PutInt32(BytesMessageHelpFile& bytes, std::int32_t value) {
  const auto word = static_cast<std::uint32_t>(value);
  // The low byte comes first, so 15002 (0x3A9A) is stored as 9A 3A 00 00. The unsigned copy keeps
  // the shifts of negative values well defined.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(word >> shift));
}

struct HelpEntry {
  std::int32_t id;
  std::string text;
};

// A well-formed help file: count, index, then the text records in index order.
BytesMessageHelpFile HelpFile(const std::vector<HelpEntry>& entries) {
  BytesMessageHelpFile bytes;
  PutInt32(bytes, static_cast<std::int32_t>(entries.size()));
  // Records begin after the 4-byte count and 8 index bytes per entry. With four entries the first
  // lies at 36, and after its 19 letters the second lies at 36 + 4 + 19 = 59.
  std::int32_t offset = 4 + 8 * static_cast<std::int32_t>(entries.size());
  for (const HelpEntry& entry : entries) {
    PutInt32(bytes, offset);
    PutInt32(bytes, entry.id);
    offset += 4 + static_cast<std::int32_t>(entry.text.size());
  }
  for (const HelpEntry& entry : entries) {
    PutInt32(bytes, static_cast<std::int32_t>(entry.text.size()));
    bytes.insert(bytes.end(), entry.text.begin(), entry.text.end());
  }
  return bytes;
}

std::filesystem::path WriteFile(const std::string& name, const BytesMessageHelpFile& bytes) {
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / name;
  // Truncating drops what an earlier run left under the same name. The stream closes on return, so
  // the caller finds the whole file on disk.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(MessageHelpFile, FindsTheFirstEntryOfAnId) {
  const auto path = WriteFile("help_good.qx6", HelpFile({{15002, "Close some windows."},
                                                         {15051, "Check the circuit for loops."},
                                                         {15002, "second entry"},
                                                         {15049, ""}}));
  EXPECT_EQ(LoadMessageHelpText(path, 15002), "Close some windows.");
  EXPECT_EQ(LoadMessageHelpText(path, 15051), "Check the circuit for loops.");
  EXPECT_EQ(LoadMessageHelpText(path, 15049), "");
  // An empty text is still an entry and differs from an id that is not in the index.
  EXPECT_TRUE(HasMessageHelpText(path, 15049));
  EXPECT_EQ(LoadMessageHelpText(path, 15060), std::nullopt);
  EXPECT_FALSE(HasMessageHelpText(path, 15060));
}

TEST(MessageHelpFile, MalformedFilesGiveNoHelp) {
  const BytesMessageHelpFile good = HelpFile({{15002, "Close some windows."}});
  // Returns a copy with four bytes replaced. In this one-entry file the count is at 0, the offset
  // at 4, the id at 8, the length at 12 and the text at 16.
  auto with_int32_at = [&](std::size_t at, std::int32_t value) {
    BytesMessageHelpFile bytes = good;
    BytesMessageHelpFile word;
    PutInt32(word, value);
    std::copy(word.begin(), word.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
  };
  struct MalformedCase {
    const char* name;
    BytesMessageHelpFile bytes;
  };
  const std::vector<MalformedCase> cases = {
      {"empty", {}},
      {"short count", {1, 0}},
      {"negative count", with_int32_at(0, -1)},
      {"index beyond the end", with_int32_at(0, 1000)},
      {"huge count", with_int32_at(0, 0x7fffffff)},
      {"offset beyond the end", with_int32_at(4, 5000)},
      {"negative offset", with_int32_at(4, -8)},
      {"negative length", with_int32_at(12, -1)},
      {"length beyond the end", with_int32_at(12, 20)},
      {"truncated text", BytesMessageHelpFile(good.begin(), good.end() - 1)},
  };
  for (const MalformedCase& c : cases) {
    // The row number comes from the element's address, which works because c is a reference into
    // the vector.
    const auto path = WriteFile(std::string("help_bad_") + std::to_string(&c - cases.data()) + ".qx6",
                                c.bytes);
    EXPECT_EQ(LoadMessageHelpText(path, 15002), std::nullopt) << c.name;
    EXPECT_FALSE(HasMessageHelpText(path, 15002)) << c.name;
  }
  EXPECT_EQ(LoadMessageHelpText(std::filesystem::path(::testing::TempDir()) / "no_such_help.qx6", 15002),
            std::nullopt);
}

TEST(MessageHelpFile, ProgramHelpFileIsUnsetUntilStartUpSetsIt) {
  EXPECT_TRUE(MessageHelpFile().empty());
  const auto path = WriteFile("help_program.qx6", HelpFile({{7, "seven"}}));
  SetMessageHelpFile(path);
  EXPECT_EQ(LoadMessageHelpText(MessageHelpFile(), 7), "seven");
  // The path is program-wide, so it is cleared again for tests that expect it unset.
  SetMessageHelpFile({});
}

}  // namespace

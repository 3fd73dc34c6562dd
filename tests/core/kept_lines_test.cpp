#include "core/kept_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/key_value_file.h"
#include "tests/support/temporary_folder.h"

namespace {

constexpr const char* kHeader = "[Global Settings]";

// The header with the case of the letter at `index` turned over.
std::string CaseFlippedAt(std::string text, size_t index) {
  char& c = text[index];
  c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c - 'A' + 'a');
  return text;
}

// The header with the letter at `index` replaced by another letter.
std::string LetterChangedAt(std::string text, size_t index) {
  char& c = text[index];
  c = (c == 'x' || c == 'X') ? 'y' : 'x';
  return text;
}

std::vector<size_t> LetterPositions(const std::string& text) {
  std::vector<size_t> positions;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) positions.push_back(i);
  }
  return positions;
}

// Every letter of a section name counts, the first as much as the rest: a change of case at
// any one of them names the same section, a different letter at any one of them another.
TEST(KeptLines, SectionNamesMatchWithoutRegardToCaseOnEveryLetter) {
  const std::string header = kHeader;
  for (size_t index : LetterPositions(header)) {
    KeptLines kept;
    kept.Keep(header, "A=1");
    const std::string flipped = CaseFlippedAt(header, index);
    kept.Keep(flipped, "B=2");
    ASSERT_EQ(kept.sections().size(), 1u) << flipped;
    EXPECT_EQ(kept.sections()[0].header, header) << "the first spelling read stays";
    EXPECT_EQ(kept.sections()[0].lines, (std::vector<std::string>{"A=1", "B=2"})) << flipped;
    EXPECT_EQ(kept.Find(flipped), &kept.sections()[0]) << flipped;

    const std::string other = LetterChangedAt(header, index);
    EXPECT_EQ(kept.Find(other), nullptr) << other;
    kept.KeepSection(other);
    EXPECT_EQ(kept.sections().size(), 2u) << other;
  }
}

// The writer puts a kept section's lines under the section it writes when the names differ
// only in case, at any letter, and does not write the kept section a second time at the end.
TEST(KeptLines, KeptLinesJoinTheWrittenSectionWhateverTheCaseOfAnyLetter) {
  TemporaryFolder folder;
  const std::string name = "Options";
  for (size_t index = 0; index < name.size(); ++index) {
    const std::string written = CaseFlippedAt(name, index);
    KeptLines kept;
    kept.Keep("[" + name + "]", "Future=1");
    const std::string path = folder.Write("kept.dat", "");
    {
      IOKEYS out;
      out.SetKeptLines(&kept);
      ASSERT_EQ(out.OpenWrite(path), kOk);
      out.WriteSectionHeader(written);
      out.WriteKeyInt("Width", 6);
      ASSERT_EQ(out.Close(), kOk);
    }
    EXPECT_EQ(folder.Read("kept.dat"), "[" + written + "]\r\nWidth=6\r\nFuture=1\r\n") << written;
  }
}

}  // namespace

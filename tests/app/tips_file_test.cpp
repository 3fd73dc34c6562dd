/*
 * Reads tip files back through LoadTips and splits the text with TipTitle and TipBody. Sound files
 * come from WriteTipsFile or from the build, damaged ones are put together byte by byte. The last
 * test takes the dialog's show flag and tip index through the settings data file, which goes
 * through global program state that the fixture resets around each test.
 */
#include "app/tips_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings_data_file.h"
#include "core/file_names.h"
#include "core/last_used.h"
#include "core/program_state.h"
#include "tests/support/temporary_folder.h"

namespace {

// Gives the value as four bytes, lowest first, whatever the byte order of the machine. The shift
// works on the unsigned value, so negative numbers come out in two's complement: -2 becomes FE FF
// FF FF.
std::string Int32(int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}

class TipsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }

  std::string WriteTips(const std::vector<std::string>& tips) {
    const std::string path = folder_.Path("tip.qx6");
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // the path.
    EXPECT_EQ(WriteTipsFile(path, tips), 0);
    return path;
  }

  TemporaryFolder folder_;
};

TEST_F(TipsFileTest, TheIndexWrapsAtTheTipCountAndCountsBackWhenNegative) {
  const std::string path = WriteTips({"First\nOne", "Second\nTwo", "Third\nThree"});
  struct Case {
    int32_t index;
    const char* tip;
    int32_t kept;
  };
  // The kept index is the remainder by the three tips, moved up by 3 when negative: 7 gives 1, -5
  // leaves -2 and so gives 1. INT32_MIN also leaves -2, and the two extremes show that the
  // wrapping does not overflow.
  for (const Case& c : {Case{0, "First\nOne", 0}, Case{2, "Third\nThree", 2}, Case{7, "Second\nTwo", 1},
                        Case{-1, "Third\nThree", 2}, Case{-5, "Second\nTwo", 1},
                        Case{INT32_MIN, "Second\nTwo", 1}, Case{INT32_MAX, "Second\nTwo", 1}}) {
    int32_t index = c.index;
    EXPECT_EQ(LoadTips(path, index).value_or("(none)"), c.tip) << c.index;
    EXPECT_EQ(index, c.kept) << c.index;
  }
}

TEST_F(TipsFileTest, TitleIsTheTextUpToTheFirstLineFeed) {
  EXPECT_EQ(TipTitle("Engineering suffixes\nM means milli."), "Engineering suffixes");
  // The body keeps the line feed that ends the title, so title and body joined give the whole tip
  // again.
  EXPECT_EQ(TipBody("Engineering suffixes\nM means milli."), "\nM means milli.");
  // Without a line feed the whole tip is its title.
  EXPECT_EQ(TipTitle("All title"), "All title");
  EXPECT_EQ(TipBody("All title"), "");
}

TEST_F(TipsFileTest, AMissingFileGivesItsErrorAndPath) {
  int32_t index = 4;
  const std::string path = folder_.Path("tip.qx6");
  const std::optional<std::string> text = LoadTips(path, index);
  // Unlike a damaged file, a missing one still yields a text to show, with the error as its title
  // and the path as its body; the index keeps its value.
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(std::string(TipBody(*text)), "\n" + path);
  EXPECT_FALSE(TipTitle(*text).empty());
  EXPECT_EQ(index, 4);
}

TEST_F(TipsFileTest, DamagedFilesGiveNoTip) {
  const std::string good_record = Int32(3) + "abc";
  struct Case {
    const char* what;
    std::string bytes;
  };
  // A file holds a four-byte count, an eight-byte entry for each tip that begins with the record's
  // offset, and the records, each a length and its text. With one tip the first record therefore
  // lies at 4 + 8 = 12, the offset used wherever only the length is wrong.
  const std::vector<Case> cases = {
      {"empty file", ""},
      {"count cut short", "\x01\x00"},
      {"no tips", Int32(0)},
      {"negative count", Int32(-3)},
      {"count beyond the file", Int32(1000000)},
      {"offset beyond the file", Int32(1) + Int32(500) + Int32(3) + good_record},
      {"offset inside the count", Int32(1) + Int32(0) + Int32(3) + good_record},
      {"negative length", Int32(1) + Int32(12) + Int32(3) + Int32(-2) + "abc"},
      {"length beyond the file", Int32(1) + Int32(12) + Int32(3) + Int32(0x7FFFFFFF) + "abc"},
  };
  for (const Case& c : cases) {
    const std::string path = folder_.Write("damaged.qx6", c.bytes);
    int32_t index = 0;
    EXPECT_FALSE(LoadTips(path, index).has_value()) << c.what;
  }
  // The same directory with a sound record reads.
  const std::string path = folder_.Write("sound.qx6", Int32(1) + Int32(12) + Int32(3) + good_record);
  int32_t index = 0;
  EXPECT_EQ(LoadTips(path, index).value_or("(none)"), "abc");
}

// The tips file the build made from data/tips.txt: every tip reads back with a title and a text
// the dialog can show (printable single-byte characters and line feeds).
TEST_F(TipsFileTest, EveryTipOfTheProgramsFileCanBeShown) {
  const std::string path = std::string(QNTR_DATA_DIR) + "/" + kTipsFileName;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  char count_bytes[4] = {};
  in.read(count_bytes, 4);
  int32_t count = 0;
  // Goes from the highest byte down to the lowest; the cast to uint8_t keeps a byte above 0x7F
  // from being sign-extended and overwriting the bytes already gathered.
  for (int i = 3; i >= 0; --i) count = count << 8 | static_cast<uint8_t>(count_bytes[i]);
  ASSERT_GT(count, 10);
  std::vector<std::string> titles;
  for (int32_t n = 0; n < count; ++n) {
    // LoadTips may rewrite the index, so it gets a copy and the loop counter stays untouched; an
    // index within the count must come back unchanged.
    int32_t index = n;
    const std::optional<std::string> tip = LoadTips(path, index);
    ASSERT_TRUE(tip.has_value()) << n;
    EXPECT_EQ(index, n);
    const std::string_view title = TipTitle(*tip);
    EXPECT_FALSE(title.empty()) << n;
    // The body starts with the title's line feed, so a size of 1 would mean a tip without any
    // text.
    EXPECT_GT(TipBody(*tip).size(), 1U) << title;
    for (char c : *tip) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << title;
    titles.emplace_back(title);
  }
  // Ties the test to the first tip of the data file; putting another tip first there means
  // changing this title too.
  EXPECT_EQ(titles.front(), "Choosing components quickly");
}

// The settings data file's [Tip] section: Show is on only for "Yes" in any case.
TEST_F(TipsFileTest, TheTipSectionRoundTripsThroughTheSettingsFile) {
  ::setenv("QUANTEREL_CONFIG_DIR", folder_.path().c_str(), 1);
  ::setenv("QUANTEREL_DATA_DIR", folder_.Path("data").c_str(), 1);
  FreeProgramDirectory();
  InitProgramDirectory();
  const std::string settings = folder_.Path("qntr.dat");
  SetSettingsFilePath(settings);
  SetCurrentScreenSize(1280, 1024);
  const std::string header = "[Main]\r\nFileType=QNTR.DAT\r\nVersion=6.00\r\nProgram=Quanterel\r\nScreen=1280,1024\r\n\r\n";
  struct Case {
    const char* section;
    int32_t show;
    int32_t index;
  };
  // The later cases also show that a load does not keep older values: the third has no Index and
  // gives 0 after the -2 before it, and the last has no section and turns Show on again.
  for (const Case& c : {Case{"[Tip]\r\nShow=yes\r\nIndex=7\r\n", 1, 7}, Case{"[Tip]\r\nShow=No\r\nIndex=-2\r\n", 0, -2},
                        Case{"[Tip]\r\nShow=True\r\n", 0, 0}, Case{"", 1, 0}}) {
    folder_.Write("qntr.dat", header + c.section);
    ASSERT_EQ(LoadStartupSettings(), 0) << c.section;
    EXPECT_EQ(Tips().show, c.show) << c.section;
    EXPECT_EQ(Tips().index, c.index) << c.section;
  }
  Tips() = {0, 12};
  ASSERT_EQ(SaveSettingsDataFile(), 0);
  // Cleared between saving and loading, so that the values checked below come from the file and
  // not from the assignment above.
  Tips() = {};
  ASSERT_EQ(LoadStartupSettings(), 0);
  EXPECT_EQ(Tips().show, 0);
  EXPECT_EQ(Tips().index, 12);
  FreeProgramDirectory();
  ResetSettingsDataFile();
}

}  // namespace

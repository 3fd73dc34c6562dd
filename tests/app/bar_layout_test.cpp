/*
 * Checks that a bar layout comes back from an INI file and that parsing bounds bad input. The
 * first test saves over an existing file, compares the raw text, then loads it; the second feeds
 * texts straight to the parser.
 */
#include "app/bar_layout.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(BarLayoutTest, SavedLayoutReadsBackWithItsSectionsAndKeepsOtherSections) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("qntr_bar_layout_" + std::to_string(::getpid()) + ".ini");
  std::ofstream(path, std::ios::binary) << "[Mine]\nKey=1\n[Tool-Bar4]\nBarID=14904\n";
  CDockState2 layout;
  layout.screen_width = 1280;
  layout.screen_height = 1024;
  // A bar's section number follows from its id, not from its place in this list: 14902 goes to
  // Tool-Bar2 and 14951 to Component-Bar1.
  layout.bars.push_back({.bar_id = 14902, .visible = 0, .x = 300, .y = 0});
  layout.bars.push_back({.bar_id = 14900, .visible = 1, .floating = 1, .x = 40, .y = 50, .side = DockSide::left});
  layout.bars.push_back({.bar_id = 14951, .visible = 1});
  layout.bars.push_back({.bar_id = 777, .visible = 1});
  ASSERT_EQ(layout.SaveState(path.string()), 0);

  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string saved = text.str();
  EXPECT_EQ(saved.rfind("[Mine]\r\nKey=1\r\n\r\n[Tool-Bar2]\r\nBarID=14902\r\nVisible=0\r\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("[Component-Bar1]\r\nBarID=14951\r\n"), std::string::npos);
  EXPECT_NE(saved.find("[General-Bar0]\r\nBarID=777\r\n"), std::string::npos);
  // The main and palette counts are the highest section number plus one, gaps included: main bars
  // 0 and 2 give ToolBars=3, palette 1 alone gives CompBars=2.
  EXPECT_NE(saved.find("[General-Summary]\r\nBars=1\r\nToolBars=3\r\nCompBars=2\r\nScreenCX=1280\r\nScreenCY=1024\r\n"),
            std::string::npos);
  // The old main-bar section is the layout's: it goes with the save.
  EXPECT_EQ(saved.find("[Tool-Bar4]"), std::string::npos);

  const CDockState2 read = CDockState2::LoadState(path.string());
  EXPECT_EQ(read.screen_width, 1280);
  // The counts span 1 + 3 + 2 = 6 sections, but no bar fills Tool-Bar1 or Component-Bar0, which
  // leaves 4.
  ASSERT_EQ(read.bars.size(), 4u);
  EXPECT_EQ(read.bars[0].bar_id, 777);  // general bars first, then main bars by number, then palettes
  EXPECT_EQ(read.bars[1].bar_id, 14900);
  EXPECT_EQ(read.bars[1].floating, 1);
  EXPECT_EQ(read.bars[1].side, DockSide::left);
  EXPECT_EQ(read.bars[1].x, 40);
  EXPECT_EQ(read.bars[2].bar_id, 14902);
  EXPECT_EQ(read.bars[2].visible, 0);
  EXPECT_EQ(read.bars[3].bar_id, 14951);
  std::filesystem::remove(path);
}

TEST(BarLayoutTest, CountsAreCutAndEntriesWithoutBarIdDropped) {
  struct Case {
    const char* text;
    size_t bars;
  };
  // The second text has seven main bars and a count of 9, yet 6 are read. In the third, Tool-Bar0
  // goes for its zero id and Component-Bar11 lies past the cut count, leaving 14901 and 14950.
  const Case cases[] = {
      {"", 0},
      {"[General-Summary]\nToolBars=9\n[Tool-Bar0]\nBarID=14900\n[Tool-Bar1]\nBarID=14901\n[Tool-Bar2]\nBarID=14902\n"
       "[Tool-Bar3]\nBarID=14903\n[Tool-Bar4]\nBarID=14904\n[Tool-Bar5]\nBarID=14905\n[Tool-Bar6]\nBarID=14906\n",
       6},
      {"[General-Summary]\nToolBars=2\nCompBars=12\n[Tool-Bar0]\nBarID=0\n[Tool-Bar1]\nBarID=14901\n"
       "[Component-Bar0]\nBarID=14950\n[Component-Bar11]\nBarID=14961\n",
       2},
      {"[general-summary]\r\nbars=-4\r\ntoolbars=x\r\n", 0},
      {"[General-Summary]\nToolBars=1\n[Tool-Bar0]\nBarID=14900\nDocking=9\nVisible=junk\n", 1},
  };
  for (const Case& c : cases) {
    const CDockState2 layout = ParseBarLayout(c.text);
    EXPECT_EQ(layout.bars.size(), c.bars) << c.text;
    for (const BarLayoutEntry& entry : layout.bars) {
      EXPECT_NE(entry.bar_id, 0);
      // Docking=9 in the last text must still load as a side no greater than 3.
      EXPECT_LE(static_cast<int>(entry.side), 3);
    }
  }
}

}  // namespace

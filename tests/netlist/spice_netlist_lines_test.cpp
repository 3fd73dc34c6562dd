// The collected lines of a SPICE netlist: element lines sorted by name within their group, and
// long lines broken into continuation lines at the WIDTH.
#include <gtest/gtest.h>

#include <string>

#include "netlist/spice_netlist_lines.h"

namespace {

TEST(SpiceNetlistLines, ElementLinesSortNaturallyAroundFixedLines) {
  NetlistLines lines;
  lines.AddNetlistLine(1, "TITLE LINE\n").sortable = false;
  lines.NewNetlistLine(1).text = "R10 1 0 1K\n";
  lines.AddNetlistLine(1, ".MODEL X D\n");
  lines.NewNetlistLine(1).text = "R2 1 0 1K\n";
  lines.AddNetlistLine(1, "* comment\n");
  lines.NewNetlistLine(1).text = "C1 1 0 1U\n";
  lines.NewNetlistLine(2).text = "B1 1 0 1\n";  // another group keeps its place
  lines.SortNetlistLines(2);
  const auto& all = lines.Lines();
  EXPECT_EQ(all[0].text, "TITLE LINE\n");
  EXPECT_EQ(all[1].text, "C1 1 0 1U\n");
  EXPECT_EQ(all[2].text, ".MODEL X D\n");
  EXPECT_EQ(all[3].text, "R2 1 0 1K\n");
  EXPECT_EQ(all[4].text, "* comment\n");
  EXPECT_EQ(all[5].text, "R10 1 0 1K\n");
  EXPECT_EQ(all[6].text, "B1 1 0 1\n");
}

TEST(SpiceNetlistLines, WrapsAtTheLastBlankBeforeTheWidth) {
  struct Case {
    const char* text;
    int width;
    bool upper;
    const char* expected;
  };
  const Case cases[] = {
      {"R1 1 2 10k\n", 80, false, "R1 1 2 10k\n"},
      {"r1 1 2 10k\n", 80, true, "R1 1 2 10K\n"},
      {"V1 1 0 PULSE (0 5 1N 1N 1N 10U 20U)\n", 20, false, "V1 1 0 PULSE (0 5\n+ 1N 1N 1N 10U 20U)\n"},
      {"* a long comment line here\n", 16, false, "* a long\n* comment line\n* here\n"},
      // No blank: the last delimiter.
      {"E1 1 0 VALUE={V(1)*V(2)+V(3)}\n", 18, false, "E1 1 0\n+ VALUE={V(1)*V\n+ (2)+V(3)}\n"},
      // A text that holds its own continuation line keeps it.
      {"X1 1 2 SUB\n+ PARAMS: A=1\n", 80, false, "X1 1 2 SUB\n+ PARAMS: A=1\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(WriteWrappedLine(c.text, c.width, c.upper), c.expected) << c.text;
}

TEST(SpiceNetlistLines, EveryWrappedLineIsShorterThanTheWidth) {
  std::string text = "XBIG";
  for (int i = 0; i < 60; ++i) text += " N" + std::to_string(i);
  text += " SUBNAME\n";
  const std::string wrapped = WriteWrappedLine(text, 40, false);
  size_t start = 0;
  int lines = 0;
  while (start < wrapped.size()) {
    const size_t end = wrapped.find('\n', start);
    EXPECT_LT(end - start, 40u) << wrapped.substr(start, end - start);
    if (lines > 0) {
      EXPECT_EQ(wrapped.substr(start, 2), "+ ");
    }
    start = end + 1;
    ++lines;
  }
  EXPECT_GT(lines, 5);
  // Nothing lost: the words come back in order.
  std::string joined;
  for (char c : wrapped) joined += c == '\n' ? ' ' : c;
  EXPECT_NE(joined.find("N58 N59 SUBNAME"), std::string::npos);
}

}  // namespace

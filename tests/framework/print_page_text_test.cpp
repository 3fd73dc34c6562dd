// The texts of printed pages: page variables, header and footer parts, code and comment of a
// printed line, and how a text is cut into pages.
#include "framework/print_page_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/title_text.h"

namespace {

TEST(PrintPageTextTest, PageVariablesMatchInAnyCaseAndTheNameStopsAtItsFirstPoint) {
  UserName = "Ada";
  CompanyName = "Analytical Engines";
  struct Case {
    const char* text;
    const char* expanded;
  };
  for (const Case& c : {Case{"$|Page $Page", "$|Page 3"}, Case{"Page $page of $maxpage", "Page 3 of 12"},
                        Case{"$MAXPAGE-$PAGE", "12-3"}, Case{"$name by $user", "filter by Ada"},
                        Case{"$<$user\\n$company", "$<Ada\\nAnalytical Engines"}, Case{"", ""}}) {
    EXPECT_EQ(ExpandPageVariables(c.text, "filter.v2.cir", 3, 12), c.expanded) << c.text;
  }
  UserName.clear();
  CompanyName.clear();
}

TEST(PrintPageTextTest, HeaderLinesSplitIntoLeftCentreAndRightParts) {
  EXPECT_EQ(CountEscapedLines(""), 0);
  EXPECT_EQ(CountEscapedLines("Page 1"), 1);
  EXPECT_EQ(CountEscapedLines("a\\nb\\n"), 3);
  const std::vector<HeaderFooterLine> lines = SplitHeaderFooter("before$|mid$>end\\n$>right$<left");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].left, "before");
  EXPECT_EQ(lines[0].centre, "mid");
  EXPECT_EQ(lines[0].right, "end");
  EXPECT_EQ(lines[1].left, "left");
  EXPECT_EQ(lines[1].right, "right");
  EXPECT_TRUE(SplitHeaderFooter("").empty());
  // A part keeps at most 99 characters; a lone "$" is text.
  const std::vector<HeaderFooterLine> long_line = SplitHeaderFooter(std::string(150, 'x') + "$|$5");
  EXPECT_EQ(long_line[0].left.size(), 99u);
  EXPECT_EQ(long_line[0].centre, "$5");
}

TEST(PrintPageTextTest, APrintedLineIsItsCodeThenItsComment) {
  struct Case {
    const char* line;
    const char* code;
    const char* comment;
  };
  for (const Case& c : {Case{"R1 1 2 10K ; load", "R1 1 2 10K ", "; load"}, Case{"   * all comment", "   ", "* all comment"},
                        Case{"C1 1 0 1U*2", "C1 1 0 1U*2", ""}, Case{"\tV1 1 0 1", "  V1 1 0 1", ""},
                        Case{"* title; note", "", "* title; note"}, Case{"", "", ""}}) {
    const PrintTextLine line = GetPrintTextLine(c.line);
    EXPECT_EQ(line.code, c.code) << c.line;
    EXPECT_EQ(line.comment, c.comment) << c.line;
  }
  EXPECT_EQ(GetPrintTextLine(std::string(600, 'a')).code.size(), 499u);
}

TEST(PrintPageTextTest, PagesHoldTheLinesBetweenHeaderAndFooter) {
  struct Case {
    int lines, page_height, line_height, header, footer;
    int per_page, pages;
  };
  for (const Case& c : {
           Case{0, 1000, 10, 1, 2, 97, 1},    // an empty text still prints one page
           Case{97, 1000, 10, 1, 2, 97, 1},   // exactly one page
           Case{98, 1000, 10, 1, 2, 97, 2},   // the last page holds the rest
           Case{250, 1000, 10, 0, 0, 100, 3},  // no header and footer: every slot is a text line
           Case{5, 30, 20, 1, 1, 1, 5},        // a font too large for any line: one line a page
       }) {
    const TextPageLayout layout = LayOutTextPages(c.lines, c.page_height, c.line_height, c.header, c.footer);
    EXPECT_EQ(layout.linesPerPage, c.per_page) << c.lines << " lines";
    EXPECT_EQ(layout.pageCount, c.pages) << c.lines << " lines";
  }
}

}  // namespace

// The texts of printed pages: page variables in headers, footers and title blocks, the three
// parts of a header or footer line, a text line split into its code and comment, and how many
// text lines fit a page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The circuit's name as printed pages show it: the file name of the window's title, without its
// folder.
std::string PrintedCircuitName(const std::string& frame_title);

// "$page" and "$maxpage" (decimal numbers), then the variables every title knows, with the
// circuit's name for "$name".
std::string ExpandPageVariables(std::string_view text, std::string_view circuit_name, int page, int page_count);

// 0 for an empty text, else 1 plus the number of backslash-n escapes.
int CountEscapedLines(std::string_view text);

// One line of a header or footer: text before any marker and after "$<" is left-aligned, after
// "$|" centred and after "$>" right-aligned. Each part keeps at most 99 characters.
struct HeaderFooterLine {
  std::string left;
  std::string centre;
  std::string right;
};
std::vector<HeaderFooterLine> SplitHeaderFooter(std::string_view text);

// A text line as it prints: tabs become two blanks; the comment runs from the first ";", or from
// a "*" that only blanks precede, to the end of the line. Each part keeps at most 499 characters.
struct PrintTextLine {
  std::string code;
  std::string comment;
};
PrintTextLine GetPrintTextLine(std::string_view line);

// Text lines per page between the header's and the footer's lines, and the pages the text
// needs. A font so large that no text line fits still prints one line a page.
struct TextPageLayout {
  int linesPerPage = 1;
  int pageCount = 1;
};
TextPageLayout LayOutTextPages(int text_lines, int page_height, int line_height, int header_lines, int footer_lines);

// One field of the title block for sheet `sheet` of `sheet_count` of schematic page `page` of
// `page_count` (all counted from 1): "$pagename" first (so "$page" does not eat its beginning),
// then the page variables, then "$sheet" and "$maxsheet", which print "n\a" when the title
// block is printed once per page (`one_title`). Trailing blanks are removed.
std::string ExpandTitleField(std::string_view field, std::string_view circuit_name, std::string_view page_name,
                             int page, int page_count, int sheet, int sheet_count, bool one_title);

/*
 * Turns stored texts and numbers into what a printed page shows, without drawing anything. The
 * functions share no state: each works on its arguments and returns a new value. CountEscapedLines
 * and SplitHeaderFooter follow the same line rule, so the count fits LayOutTextPages as its header
 * or footer lines. ExpandTitleField wraps ExpandPageVariables and adds the page name and the sheet
 * numbers.
 */
#include "framework/print_page_text.h"

#include <algorithm>
#include <filesystem>

#include "core/title_text.h"

namespace {

constexpr size_t kMaxHeaderPart = 99;
constexpr size_t kMaxPrintLinePart = 499;
constexpr std::string_view kEscapedLineBreak = "\\n";

}  // namespace

std::string PrintedCircuitName(const std::string& frame_title) {
  return std::filesystem::path(frame_title).filename().string();
}

std::string ExpandPageVariables(std::string_view text, std::string_view circuit_name, int page, int page_count) {
  std::string expanded(text);
  // The page numbers go in before the common variables, so these two steps never see the circuit's
  // name.
  ReplaceVariable(expanded, "$page", std::to_string(page));
  ReplaceVariable(expanded, "$maxpage", std::to_string(page_count));
  ExpandCommonVariables(expanded, circuit_name);
  return expanded;
}

int CountEscapedLines(std::string_view text) {
  if (text.empty()) return 0;
  int lines = 1;
  // The step of 2 is the length of the escape. A trailing escape counts an empty last line: "a\n"
  // gives 2, as many lines as SplitHeaderFooter returns.
  for (size_t at = text.find(kEscapedLineBreak); at != std::string_view::npos; at = text.find(kEscapedLineBreak, at + 2)) ++lines;
  return lines;
}

std::vector<HeaderFooterLine> SplitHeaderFooter(std::string_view text) {
  std::vector<HeaderFooterLine> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(kEscapedLineBreak, start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    HeaderFooterLine parts;
    std::string* part = &parts.left;
    for (size_t i = 0; i < line.size(); ++i) {
      // A "$" that ends the line or stands before another character is kept as text. A repeated
      // marker appends to the part it names.
      if (line[i] == '$' && i + 1 < line.size() && (line[i + 1] == '<' || line[i + 1] == '|' || line[i + 1] == '>')) {
        part = line[i + 1] == '<' ? &parts.left : line[i + 1] == '|' ? &parts.centre : &parts.right;
        ++i;
        continue;
      }
      // Characters past the limit are dropped, but the scan goes on so that later markers still
      // switch parts.
      if (part->size() < kMaxHeaderPart) part->push_back(line[i]);
    }
    lines.push_back(std::move(parts));
    if (end == std::string_view::npos) break;
    start = end + kEscapedLineBreak.size();
  }
  return lines;
}

PrintTextLine GetPrintTextLine(std::string_view line) {
  std::string expanded;
  for (const char c : line) {
    if (c == '\t') {
      expanded += "  ";
    } else if (c != '\r' && c != '\n') {
      expanded.push_back(c);
    }
  }
  size_t comment = expanded.find(';');
  const size_t first = expanded.find_first_not_of(' ');
  // Tabs are already blanks here, so a "*" indented by tabs starts a comment too; the indent stays
  // in the code part.
  if (first != std::string::npos && expanded[first] == '*') comment = std::min(comment, first);
  PrintTextLine result;
  result.code = expanded.substr(0, std::min(comment, expanded.size())).substr(0, kMaxPrintLinePart);
  if (comment != std::string::npos) result.comment = expanded.substr(comment, kMaxPrintLinePart);
  return result;
}

TextPageLayout LayOutTextPages(int text_lines, int page_height, int line_height, int header_lines, int footer_lines) {
  TextPageLayout layout;
  text_lines = std::max(text_lines, 1);
  if (line_height > 0) layout.linesPerPage = page_height / line_height - header_lines - footer_lines;
  layout.linesPerPage = std::max(layout.linesPerPage, 1);
  // Rounds up: 100 text lines, page height 1000, line height 20 and 3 header and footer lines give
  // 50 - 3 = 47 lines a page and (100 + 46) / 47 = 3 pages.
  layout.pageCount = (text_lines + layout.linesPerPage - 1) / layout.linesPerPage;
  return layout;
}

namespace {

void ReplaceEvery(std::string& text, std::string_view name, std::string_view value) {
  size_t at = 0;
  while ((at = text.find(name, at)) != std::string::npos) {
    text.replace(at, name.size(), value);
    // Continues behind the inserted value, so a value that contains the name cannot loop forever.
    at += value.size();
  }
}

}  // namespace

std::string ExpandTitleField(std::string_view field, std::string_view circuit_name, std::string_view page_name,
                             int page, int page_count, int sheet, int sheet_count, bool one_title) {
  // The page name is put in after the variables are expanded, so that a name holding "$page"
  // prints as it is written.
  constexpr std::string_view kPageNameMark = "\x01";
  std::string text(field);
  ReplaceEvery(text, "$pagename", kPageNameMark);
  text = ExpandPageVariables(text, circuit_name, page, page_count);
  ReplaceEvery(text, "$maxsheet", one_title ? "n\\a" : std::to_string(sheet_count));
  ReplaceEvery(text, "$sheet", one_title ? "n\\a" : std::to_string(sheet));
  ReplaceEvery(text, kPageNameMark, page_name);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

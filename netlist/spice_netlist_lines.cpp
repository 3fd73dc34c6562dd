/*
 * Collects the lines of a netlist in memory, sorts the element lines within each group and writes
 * them to a text stream, broken to a given width. Lines are added in output order, and the first
 * one is treated as the title. Sorting has to come before writing and moves texts only between
 * places of the same group. Wrapping happens during the writing, so the stored lines stay whole.
 */
#include "netlist/spice_netlist_lines.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/text_compare.h"
#include "core/text_stream.h"

namespace {

bool IsLineLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool IsWrapBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool IsWrapDelimiter(char c) { return c == ' ' || c == '"' || std::strchr("(),={|}&*+-/^~", c) != nullptr; }

// Whether every physical line of the text is shorter than the width (a line after the first
// counts the newline before it).
bool FitsWidth(std::string_view text, int width) {
  // With a width of 80 a first line of 79 characters fits and one of 80 does not; later lines may
  // have 78.
  size_t start = 0;
  bool first = true;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const size_t length = end - start + (first ? 0 : 1);
    if (length >= static_cast<size_t>(width)) return false;
    if (end == text.size()) break;
    first = false;
    start = end + 1;
  }
  return true;
}

}  // namespace

NetlistLine& NetlistLines::AddNetlistLine(int group, std::string text) {
  NetlistLine line;
  line.group = group;
  // The letter is taken before the text is moved away. Lines that begin with '.', '*' or '+' keep
  // the default element.
  if (!text.empty() && IsLineLetter(text[0])) line.element = std::toupper(static_cast<unsigned char>(text[0]));
  line.text = std::move(text);
  lines_.push_back(std::move(line));
  return lines_.back();
}

NetlistLine& NetlistLines::AddNetlistText(std::string text) {
  NetlistLine line;
  line.text = std::move(text);
  lines_.push_back(std::move(line));
  return lines_.back();
}

// The caller fills in the text through the reference, before adding another line, which may move
// the stored lines. A text left empty is written as an error line.
NetlistLine& NetlistLines::NewNetlistLine(int group) {
  NetlistLine line;
  line.group = group;
  line.element = 1;
  lines_.push_back(std::move(line));
  return lines_.back();
}

void NetlistLines::SortNetlistLines(int highestGroup) {
  for (int group = 0; group <= highestGroup; ++group) {
    // Only these places exchange texts, so comments and dot statements stay where they are. With
    // R1 at place 2 and C1 at place 5, C1 goes to 2 and R1 to 5.
    std::vector<size_t> places;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const NetlistLine& line = lines_[i];
      if (line.sortable && line.group == group && !line.text.empty() && IsLineLetter(line.text[0])) places.push_back(i);
    }
    if (places.size() < 2) continue;
    std::vector<std::string> texts;
    texts.reserve(places.size());
    for (size_t i : places) texts.push_back(std::move(lines_[i].text));
    std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
      return CompareNatural(a.c_str(), b.c_str()) < 0;
    });
    for (size_t k = 0; k < places.size(); ++k) lines_[places[k]].text = std::move(texts[k]);
  }
}

// At width 10, "R1 1 2 1000" reaches the limit inside 1000, is cut at the blank before it and
// becomes "R1 1 2" and "+ 1000".
std::string WriteWrappedLine(std::string_view original, int width, bool upperCase) {
  std::string text(original);
  if (upperCase) {
    for (char& c : text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  // Mark and blank take two columns and a piece must stay below the width, so 4 is the least that
  // leaves room for a character.
  if (width < 4 || FitsWidth(text, width)) return text;
  // A wrapped comment continues with '*', because a '+' would attach its rest to a statement.
  const char mark = !text.empty() && text[0] == '*' ? '*' : '+';
  const size_t n = text.size();
  std::string out;
  size_t pos = 0;
  bool cut = false;
  bool skippedNewline = false;
  while (pos < n) {
    // One piece: the column restarts at each newline; a continuation piece begins after its
    // mark and blank.
    size_t column = cut ? 2 : 0;
    size_t lastBlank = std::string::npos;
    size_t lastDelimiter = std::string::npos;
    size_t end = std::string::npos;
    for (size_t i = pos; i < n; ++i) {
      const char c = text[i];
      if (c == '\n') {
        column = 0;
        lastBlank = i;
        continue;
      }
      ++column;
      if (column >= static_cast<size_t>(width)) {
        // A blank is preferred, then a delimiter, which opens the next piece, then a cut inside
        // the word. Each choice lies beyond pos, so the loop advances.
        if (lastBlank != std::string::npos && lastBlank > pos) {
          end = lastBlank;
        } else if (lastDelimiter != std::string::npos && lastDelimiter > pos) {
          end = lastDelimiter;
        } else {
          end = std::max(i, pos + 1);
        }
        break;
      }
      if (IsWrapBlank(c)) lastBlank = i;
      // The second '*' of "**" is no cutting place, which keeps the power operator whole.
      if (IsWrapDelimiter(c) && !(c == '*' && i > 0 && text[i - 1] == '*')) lastDelimiter = i;
    }
    if (end == std::string::npos) break;  // the rest fits
    if (cut) {
      out += '\n';
      out += mark;
      out += ' ';
    }
    out.append(text, pos, end - pos);
    cut = true;
    pos = end;
    skippedNewline = false;
    while (pos < n && IsWrapBlank(text[pos])) {
      if (text[pos] == '\n') {
        skippedNewline = true;
        // An old continuation mark is dropped with its newline, since the next piece gets a new
        // one.
        if (pos + 1 < n && text[pos + 1] == mark) ++pos;
      }
      ++pos;
    }
  }
  if (pos < n) {
    if (cut) {
      out += '\n';
      out += mark;
      out += ' ';
    }
    out.append(text, pos, std::string::npos);
  } else if (skippedNewline) {
    // The skipped blanks held the final newline; without it the next netlist line would be joined
    // to this one.
    out += '\n';
  }
  return out;
}

int WriteNetlistLines(CIO& out, const NetlistLines& lines, const std::vector<bool>& unbrokenGroups, int width,
                      bool upperCase) {
  const std::vector<NetlistLine>& all = lines.Lines();
  if (all.empty() || all.front().text.empty()) {
    // SPICE reads the first line as the title, so it is neither wrapped nor upper-cased, and an
    // empty one gets a substitute.
    out.Write("\n***");
  } else {
    out.Write(all.front().text);
  }
  for (size_t i = 1; i < all.size(); ++i) {
    const NetlistLine& line = all[i];
    if (line.text.empty()) {
      out.Write("---- **** ERROR NULL string ----\n");
    } else if (line.group >= 0 && static_cast<size_t>(line.group) < unbrokenGroups.size() &&
               unbrokenGroups[static_cast<size_t>(line.group)]) {
      // Lines of an unbroken group also keep their case.
      out.Write(line.text);
    } else {
      out.Write(WriteWrappedLine(line.text, width, upperCase));
    }
  }
  return out.error();
}

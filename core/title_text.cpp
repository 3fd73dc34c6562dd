/*
 * Expands the $-variables in a title's three parts and lays the parts out on lines of a given
 * width. ExpandTitleText drives it: each part is expanded once, then ComposeTitleLine is called
 * with rising indexes until no part has that line. Values come from the string table, the locale
 * date and time, the caller's arguments and the two global names, which must be set before a title
 * is expanded.
 */
#include "core/title_text.h"

#include <algorithm>
#include <cctype>

#include "core/date_time_text.h"
#include "core/program_state.h"
#include "core/string_table.h"
#include "core/text_stream.h"

std::string UserName;
std::string CompanyName;

namespace {

constexpr int kProgramTitleId = 5356;
constexpr int kAnalysisNameId = 13983;  // 13990 + kind: "Transient Analysis", "AC Analysis", "DC Analysis"
constexpr int kMonteCarloTitleId = 13982;  // "Monte Carlo %s"
constexpr std::string_view kLineEscape = "\\n";

// The strings are defined above this object, so they are constructed before it and destroyed after
// it.
const ProgramStateJoin kTitleTextReset([] {
  UserName.clear();
  CompanyName.clear();
});

size_t FindNoCase(const std::string& text, std::string_view what, size_t from) {
  auto equal = [](char a, char b) {
    // The casts matter: toupper is undefined for negative char values.
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  };
  const auto at = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                              what.begin(), what.end(), equal);
  return at == text.end() ? std::string::npos : static_cast<size_t>(at - text.begin());
}

// The text of line `index` of a part; false when the part has fewer lines (an empty part has none).
bool PartLine(const std::string& part, int index, std::string& line) {
  if (part.empty()) return false;
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const size_t escape = part.find(kLineEscape, start);
    if (escape == std::string::npos) return false;
    start = escape + kLineEscape.size();
  }
  // A trailing separator yields one last empty line: "a\nb\n" has lines "a", "b" and "".
  const size_t end = part.find(kLineEscape, start);
  line = part.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return true;
}

void Place(std::string& line, size_t column, const std::string& text) {
  for (size_t i = 0; i < text.size() && column + i < line.size(); ++i) line[column + i] = text[i];
}

}  // namespace

void ReplaceVariable(std::string& text, std::string_view variable, std::string_view value) {
  // An empty variable would match at the same place forever.
  if (variable.empty()) return;
  // The search resumes after the inserted value, so a value holding its own variable cannot loop.
  for (size_t at = FindNoCase(text, variable, 0); at != std::string::npos;
       at = FindNoCase(text, variable, at + value.size())) {
    text.replace(at, variable.size(), value);
  }
}

void ExpandCommonVariables(std::string& text, std::string_view name) {
  ReplaceVariable(text, "$QX", StringText(kProgramTitleId));
  ReplaceVariable(text, "$date", LocaleDateText());
  ReplaceVariable(text, "$time", LocaleTimeText());
  ReplaceVariable(text, "$user", UserName);
  ReplaceVariable(text, "$company", CompanyName);
  // "amp.v2.cir" gives "amp"; without a point, find returns npos and the whole name is taken.
  ReplaceVariable(text, "$name", name.substr(0, name.find('.')));
}

std::string ExpandOutputTitle(std::string_view text, std::string_view name, int analysisKind, bool monteCarlo) {
  std::string result(text);
  std::string analysis = StringText(kAnalysisNameId + std::clamp(analysisKind, 0, 2));
  if (monteCarlo) {
    std::string format = StringText(kMonteCarloTitleId);
    // Plain text replacement, so the string table's text never serves as a printf format.
    ReplaceVariable(format, "%s", analysis);
    analysis = format;
  }
  ReplaceVariable(result, "$analysis", analysis);
  ExpandCommonVariables(result, name);
  return result;
}

bool ComposeTitleLine(std::string& line, int width, int index, const TitleText& title) {
  const size_t w = static_cast<size_t>(std::max(width, 0));
  // Parts are placed left, centre, right; where they overlap the later one wins, its blanks
  // included.
  line.assign(w, ' ');
  bool found = false;
  std::string part;
  if (PartLine(title.left, index, part)) {
    found = true;
    Place(line, 0, part);
  }
  if (PartLine(title.centre, index, part)) {
    found = true;
    // Cutting to the width keeps the unsigned subtraction from wrapping. At width 20, 7 characters
    // start at column 6.
    part.resize(std::min(part.size(), w));
    Place(line, (w - part.size()) / 2, part);
  }
  if (PartLine(title.right, index, part)) {
    found = true;
    part.resize(std::min(part.size(), w));
    Place(line, w - part.size(), part);
  }
  // On an all-blank line npos + 1 is 0, so everything is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return found;
}

int ExpandTitleText(const TitleText& title, CIO& out, std::string_view name, int analysisKind, bool monteCarlo,
                    int width) {
  const TitleText expanded{ExpandOutputTitle(title.left, name, analysisKind, monteCarlo),
                           ExpandOutputTitle(title.centre, name, analysisKind, monteCarlo),
                           ExpandOutputTitle(title.right, name, analysisKind, monteCarlo)};
  int result = 0;
  std::string line;
  // An empty line in the middle does not end the loop, since the return value and not the text
  // decides. The result is that of the last write, or 0 when all parts are empty.
  for (int index = 0; ComposeTitleLine(line, width, index, expanded); ++index) result = out.Printf("%s\n", line.c_str());
  return result;
}

// "$Analysis" matches because case is ignored; the final separator adds a blank line after the
// title.
TitleText DefaultOutputTitle() { return {"$QX\\n$user\\n$company\\n$Analysis of $name\\n", "", ""}; }

// Titles of the program's text outputs (numeric output, listings, reports) and their
// $-variables: "$QX" the program's title, "$date", "$time", "$user", "$company", "$name" (a
// circuit's name up to its first point) and, in output titles, "$analysis". A title has a left,
// a centre and a right part, each of several lines separated by the two characters backslash
// and n; the lines are composed to the output's line width.
#pragma once

#include <string>
#include <string_view>

class CIO;

// The user and company names that titles show (read from the INI file at start-up).
extern std::string UserName;
extern std::string CompanyName;

// Replaces every occurrence of the variable (matched without regard to case); a value that
// holds the variable is not expanded again.
void ReplaceVariable(std::string& text, std::string_view variable, std::string_view value);

// "$QX", "$date", "$time", "$user", "$company", then "$name" with the name up to its first point.
void ExpandCommonVariables(std::string& text, std::string_view name);

// "$analysis" (the analysis kind's name, "Monte Carlo ..." of it for a Monte Carlo report), then
// the common variables.
std::string ExpandOutputTitle(std::string_view text, std::string_view name, int analysisKind, bool monteCarlo);

struct TitleText {
  std::string left;
  std::string centre;
  std::string right;
};

// Line `index` of the three parts in a line of `width` characters (trailing blanks removed);
// false when no part has that line.
bool ComposeTitleLine(std::string& line, int width, int index, const TitleText& title);

// Expands the three parts and writes their composed lines, each with a line end. The stream's
// write result.
int ExpandTitleText(const TitleText& title, CIO& out, std::string_view name, int analysisKind, bool monteCarlo,
                    int width);

// The title an analysis view's numeric output starts with.
TitleText DefaultOutputTitle();

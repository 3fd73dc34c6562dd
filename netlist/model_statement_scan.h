// Scanning SPICE statement text: blanks (with comment and continuation lines in multi-line
// texts), value tokens, and the collapse of line breaks into single blanks. The model statement
// parser and the statement template scanner read their texts through these.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Advances `pos` over blanks and returns the new position. With `multiLine` it also skips a ";"
// comment to the end of its line, and at a line feed moves on past the blanks of the next line,
// then skips a "*" comment line there or the "+" of a continuation line.
size_t SkipSpiceBlanks(std::string_view text, size_t pos, bool multiLine);

// Where the first value token at or after `pos` lies (blanks before it skipped). A value token
// is an optional sign (when `signAllowed`), then a number (digits and points, an exponent, and
// the letters and digits of its suffix), a name (with a parenthesised argument group when one
// follows), or a parenthesised or braced group taken whole; with `signAllowed` an operator after
// an item continues the token with the next item ("2*PI", "1K+2"). An empty span when no token
// starts there.
struct TextSpan {
  size_t begin = 0;
  size_t end = 0;
  bool empty() const { return end <= begin; }
  size_t size() const { return end - begin; }
};
TextSpan ScanValueToken(std::string_view text, size_t pos, bool signAllowed);

// Every carriage return and line feed becomes a blank, and a run of blanks becomes one; tabs
// stay.
void CollapseWhitespace(std::string& text);

// True when the text begins with the dot keyword (compared without case) followed by a blank,
// "(" or the end of the text.
bool StartsWithDotKeyword(std::string_view text, std::string_view keyword);

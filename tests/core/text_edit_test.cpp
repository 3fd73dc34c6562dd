/*
 * Runs the in-place edits on writable buffers and compares the texts they return, then checks the
 * std::string overloads, the split and the copies bounded by a size. The edits share one table, so
 * a new case is one more row.
 */
#include "core/text_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

TEST(TextEdit, InPlaceEditsGiveTheirTexts) {
  struct Case {
    const char* name;
    std::function<char*(char*)> edit;
    const char* input;
    const char* expected;
  };
  // Trim also has a std::string overload, so a lambda picks the char* one; StrRemoveChar and
  // StrReplaceChar need a lambda to bind their characters.
  const Case cases[] = {
      {"TrimRight", [](char* t) { return TrimRight(t); }, "  a b \t\r\n", "  a b"},
      {"TrimLeft", [](char* t) { return TrimLeft(t); }, "\t\v a b ", "a b "},
      {"Trim", [](char* t) { return Trim(t); }, " \f a \r", "a"},
      {"Trim all blanks", [](char* t) { return Trim(t); }, " \t ", ""},
      {"StrTrim spaces only", StrTrim, " \ta\t ", "\ta\t"},
      {"StrTrimRight", StrTrimRight, "a  ", "a"},
      {"StrTrimLeft", StrTrimLeft, "  a", "a"},
      {"StrRemoveBlanks", StrRemoveBlanks, " 1 K\tOHM\r\n", "1KOHM"},
      {"StrRemoveChar", [](char* t) { return StrRemoveChar(t, '&'); }, "&File && Save&", "File  Save"},
      {"StrReplaceChar", [](char* t) { return StrReplaceChar(t, '\\', '/'); }, "A\\B\\C", "A/B/C"},
      {"StrCollapseSpaces", StrCollapseSpaces, "  a   b c  ", " a b c "},
  };
  for (const Case& c : cases) {
    // The edits write into their argument, so each case works on a fresh copy and not on the
    // literal.
    std::string buffer = c.input;
    EXPECT_STREQ(c.edit(buffer.data()), c.expected) << c.name;
  }
}

TEST(TextEdit, StringTrimsAndPadding) {
  std::string text = " \t R1 \r\n";
  Trim(text);
  EXPECT_EQ(text, "R1");
  text = "ABCDE";
  StrPadRight(text, 3);
  EXPECT_EQ(text, "ABC");
  StrPadRight(text, 6);
  EXPECT_EQ(text, "ABC   ");
  ReplaceChar(text, ' ', '_');
  EXPECT_EQ(text, "ABC___");
}

TEST(TextEdit, SplitAtCutsAtTheFirstOccurrenceOnly) {
  char text[] = "KEY=VALUE=2";
  // The first '=', text[3], becomes the terminator; the second one stays in the rest.
  char* rest = StrSplitAt(text, '=');
  EXPECT_STREQ(text, "KEY");
  EXPECT_STREQ(rest, "VALUE=2");
  char plain[] = "NOKEY";
  EXPECT_EQ(StrSplitAt(plain, '='), nullptr);
  EXPECT_STREQ(plain, "NOKEY");
}

TEST(TextEdit, BoundedCopiesNeverWritePastTheirSize) {
  char buffer[6];
  // The fill shows that a short copy zeroes the whole remainder: "AB" is followed by four zero
  // bytes, not one.
  std::memset(buffer, 'x', sizeof buffer);
  StrCopyN(buffer, "AB", sizeof buffer);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("AB\0\0\0\0", 6));
  StrCopyN(buffer, "ABCDEFGH", sizeof buffer);
  EXPECT_STREQ(buffer, "ABCDE");

  char text[4] = "AB";
  // Four bytes hold three characters and the terminator, so C still fits.
  StrAppendCharInPlace(text, sizeof text, 'C');
  EXPECT_STREQ(text, "ABC");
  StrAppendCharInPlace(text, sizeof text, 'D');  // full: left as it was
  EXPECT_STREQ(text, "ABC");
}

}  // namespace

/*
 * Checks the helpers that find, skip, copy and split text by character class or by a single
 * character. Expected pointers are given as offsets into the source or as the text left over, so
 * they also fix where a scan stops. NextClassToken keeps its place between calls: the first call
 * passes the text and the following ones pass null.
 */
#include "core/text_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/char_class.h"

namespace {

TEST(TextScan, FindsIgnoreCase) {
  const char* text = "Title: %date%";
  EXPECT_EQ(StrFind(text, "%DATE%"), text + 7);
  EXPECT_EQ(StrFind(text, "time"), nullptr);
  EXPECT_EQ(StrFind(text, ""), text);
  // An empty search text matches at the start of a text, but gives null when the text is empty
  // too.
  EXPECT_EQ(StrFind("", ""), nullptr);
  EXPECT_EQ(StrFind("", "a"), nullptr);
  const char* mega = "mega";
  EXPECT_EQ(FindCharInSet(mega, 'G'), mega + 2);
  EXPECT_EQ(FindCharInSet("mega", 'x'), nullptr);
}

TEST(TextScan, ClassRunsAndTrailingDigits) {
  // Without trailing digits the result is the text's length, so "R1A" gives 3.
  EXPECT_EQ(TrailingDigitsStart("R123"), 1u);
  EXPECT_EQ(TrailingDigitsStart("123"), 0u);
  EXPECT_EQ(TrailingDigitsStart("R1A"), 3u);
  // An empty text has no character that could fail, so even a mask of 0 gives 1.
  EXPECT_EQ(IsAllCharClass("", 0), 1);
  EXPECT_EQ(IsAllCharClass("0777", kClassOctalDigit), 1);
  EXPECT_EQ(IsAllCharClass("0778", kClassOctalDigit), 0);

  const char* text = " \t X";
  // The caller's pointer is moved as well as returned, which is why its address is passed.
  EXPECT_STREQ(SkipSpaces(&text), "X");
  EXPECT_STREQ(text, "X");
  // The end of text carries the delimiter class; a scan still stops there.
  const char* operators = "+-*";
  EXPECT_EQ(SkipCharClass(operators, kClassExprDelimiter), operators + 3);
}

TEST(TextScan, ClassRunCopyIsBoundedAndSkipsTheWholeRun) {
  char destination[4] = "old";
  // With a size of 0 nothing is written, not even a terminator, yet the run is still skipped.
  EXPECT_STREQ(CopyCharClassRun(destination, "abc def", kClassAlnum, 0), " def");
  EXPECT_STREQ(destination, "old");
  // Size 4 keeps "ab1" and the terminator, but the result points past the whole run "ab12".
  EXPECT_STREQ(CopyCharClassRun(destination, "ab12,x", kClassAlnum, sizeof destination), ",x");
  EXPECT_STREQ(destination, "ab1");
  EXPECT_STREQ(CopyCharClassRun(destination, "x1=2", kClassIdent, sizeof destination), "=2");
  EXPECT_STREQ(destination, "x1");
}

TEST(TextScan, CopiesUpToACharacterAndUpperCased) {
  EXPECT_EQ(CopyUntilChar("NAME=VALUE", '='), "NAME");
  EXPECT_EQ(CopyUntilChar("NAME", '='), "NAME");
  EXPECT_EQ(CopyFirstWord("R1 10K"), "R1");

  char buffer[8] = "abc_x1";
  char* end = CopyThroughCharMap(buffer, sizeof buffer, buffer);  // in place
  EXPECT_STREQ(buffer, "ABC_X1");
  EXPECT_EQ(end, buffer + 6);
  char small[4];
  // The result points at the terminator written, here index 3, so a caller can go on appending
  // from it.
  EXPECT_EQ(CopyThroughCharMap(small, sizeof small, "resistor"), small + 3);
  EXPECT_STREQ(small, "RES");
  EXPECT_EQ(CopyThroughCharMap(small, sizeof small, nullptr), small);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(CopyThroughCharMap(nullptr, 4, "a"), nullptr);
}

TEST(TextScan, NextClassTokenSplitsAtTheMaskAndKeepsBraceGroups) {
  char text[] = "A = B";
  // With both classes in the mask " = " is one separator, so no empty token comes between A and B.
  const uint32_t space_or_equals = kClassEquals | kClassSpace;
  EXPECT_STREQ(NextClassToken(text, space_or_equals), "A");
  EXPECT_STREQ(NextClassToken(nullptr, space_or_equals), "B");
  EXPECT_EQ(NextClassToken(nullptr, space_or_equals), nullptr);
  EXPECT_EQ(NextClassToken(nullptr, space_or_equals), nullptr);

  char stimulus[] = "PULSE {0 5} ,1";
  // Although the open brace is in the mask, it begins a group that is returned whole, with its
  // braces and inner space.
  const uint32_t separators = kClassSpace | kClassComma | kClassOpenBrace;
  EXPECT_STREQ(NextClassToken(stimulus, separators), "PULSE");
  EXPECT_STREQ(NextClassToken(nullptr, separators), "{0 5}");
  EXPECT_STREQ(NextClassToken(nullptr, separators), "1");
  EXPECT_EQ(NextClassToken(nullptr, separators), nullptr);

  char open[] = "{unclosed group";
  EXPECT_STREQ(NextClassToken(open, separators), "{unclosed group");
  EXPECT_EQ(NextClassToken(nullptr, separators), nullptr);

  char delimiters_only[] = " ,= ";
  EXPECT_EQ(NextClassToken(delimiters_only, kClassExprDelimiter), nullptr);
}

}  // namespace

/*
 * Checks how a line is split into tokens, how an array is refilled line after line, and what it
 * holds when memory runs out. Split and Tokenize both end the tokens with an empty entry, and the
 * comparisons read only up to it. Name mode 0 splits at operators, as expressions need, while mode
 * 1 keeps signs inside names such as "N-1". The arguments of IMPORT follow rules of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/token_array.h"
#include "tests/core/allocation_limit.h"

namespace {

using StringsTokenizer = std::vector<std::string>;

// Stops at the ending entry, so entries left behind it by a longer line are not seen.
StringsTokenizer TokensTokenizer(const CTokenArray& array) {
  StringsTokenizer tokens;
  for (int32_t k = 0; array.Token(k)[0] != '\0'; ++k) tokens.push_back(array.Token(k));
  return tokens;
}

// A line, the mode to split it in and the tokens expected; an empty list means that the very first
// entry ends the array.
struct CaseTokenizer {
  const char* text;
  int name_mode;
  StringsTokenizer tokens;
};

// A line of numbered names: "N0 N1 N2 ...".
std::string NumberedNames(const std::string& prefix, int count) {
  std::string line;
  for (int k = 0; k < count; ++k) line += prefix + std::to_string(k) + " ";
  return line;
}

// Builds a new array for each call, so nothing left from an earlier line can affect the result.
StringsTokenizer Split(const char* text, int name_mode) {
  CTokenArray array;
  EXPECT_EQ(array.Split(text, name_mode), kOk) << text;
  return TokensTokenizer(array);
}

TEST(Tokenizer, TokenKindsAndNameModes) {
  // A sign after an exponent's E belongs to the number, so "1.5E-3+X" is split only at the plus.
  // Quoted text keeps its quotes, and a semicolon inside it does not begin a comment.
  const CaseTokenizer cases[] = {
      {"R1 1 2 10K", 1, {"R1", "1", "2", "10K"}},
      {"R1 1 2 10K", 0, {"R1", "1", "2", "10K"}},
      {"2*(A+B)", 0, {"2", "*", "(", "A", "+", "B", ")"}},
      {"1.5E-3+X", 0, {"1.5E-3", "+", "X"}},
      {"3.3V 1MEG 50% .5e+2ns", 0, {"3.3V", "1MEG", "50%", ".5e+2ns"}},
      {"N-1 OUT+", 1, {"N-1", "OUT+"}},
      {"N-1 OUT+", 0, {"N", "-", "1", "OUT", "+"}},
      {"X1:A U1.OUT $G_DPWR", 0, {"X1:A", "U1.OUT", "$G_DPWR"}},
      {"X1:A B", 1, {"X1:", "A", "B"}},
      {"'R#1? V", 0, {"'R#1?", "V"}},
      {"A<=B", 0, {"A", "<", "=", "B"}},
      {"A\tB", 0, {"A", "\t", "B"}},  // only the space is skipped
      {"\"A B\" C", 0, {"\"A B\"", "C"}},
      {"\"unclosed ; text", 0, {"\"unclosed ; text"}},
      {"* a comment line", 0, {}},
      {"R1 1 2 ; a comment", 1, {"R1", "1", "2"}},
      {"", 0, {}},
  };
  for (const CaseTokenizer& c : cases) EXPECT_EQ(Split(c.text, c.name_mode), c.tokens) << c.text;
}

TEST(Tokenizer, ImportGroupKeepsItsArgumentsAsWritten) {
  // The second argument keeps its leading space and inner commas. It ends once its own parentheses
  // are closed, so the "+2" after "V(1)" is split by the usual rules, and mode 1 leaves the sign
  // on the 2.
  const CaseTokenizer cases[] = {
      {"IMPORT(FILE.TXT, V(1))", 0, {"IMPORT", "(", "FILE.TXT", ",", " V(1)", ")"}},
      {"import (a b.txt,V(1)+2)*3", 1, {"import", "(", "a b.txt", ",", "V(1)", "+2", ")", "*3"}},
      {"IMPORT(F.TXT, X)", 1, {"IMPORT", "(", "F.TXT", ",", " X", ")"}},
      {"IMPORT(F.TXT, V(A,B)", 0, {"IMPORT", "(", "F.TXT", ",", " V(A,B)"}},
      {"IMPORT(NOCOMMA)", 0, {"IMPORT", "(", "NOCOMMA", ")"}},
      {"IMPORT X", 0, {"IMPORT", "X"}},
      {"IMPORT(, V(1))", 0, {"IMPORT", "("}},  // an empty first argument ends the array
      {"IMPORTS(A,B)", 0, {"IMPORTS", "(", "A", ",", "B", ")"}},
  };
  for (const CaseTokenizer& c : cases) EXPECT_EQ(Split(c.text, c.name_mode), c.tokens) << c.text;
}

TEST(Tokenizer, RefillingReusesBuffersAndEndsAfterTheNewTokens) {
  CTokenArray array;
  array.Split("Q1 C B E QMOD AREA=2", 1);
  const char* const first_buffer = array.Entry(0).Text();
  // The new line has two tokens, so entry 2, which held "B", has to become the ending entry or it
  // would be read as a third token.
  EXPECT_EQ(array.Tokenize("R2 A", 1), kOk);
  EXPECT_EQ(TokensTokenizer(array), (StringsTokenizer{"R2", "A"}));
  EXPECT_EQ(array.Entry(0).Text(), first_buffer);
}

// Tokens refill the buffers the lines before left, where they fit and where they do not: one
// array read line after line holds what a fresh array holds for each line.
TEST(Tokenizer, RefilledTokensMatchAFreshSplitLineAfterLine) {
  const std::vector<const char*> lines = {
      "R1 A B 1K",
      "RLONGERNAME ALONGNODE B 10K",
      "R A B 1",
      "RLONGERNAM ALONGNODE1 B 1",   // tokens one shorter, as long as and one longer than before
      "RLONGERNAME1 ALONGNOD B1 100MEG",
      "",
      "* a comment",
      "C1 \"QUOTED TEXT\" 0 1P ; remark",
      "X",
  };
  // One array serves all the lines, so each meets the buffers left by the one before.
  CTokenArray array;
  for (const char* line : lines) {
    ASSERT_EQ(array.Tokenize(line, 1), kOk) << line;
    EXPECT_EQ(TokensTokenizer(array), Split(line, 1)) << line;
  }
}

TEST(Tokenizer, LongLinesGrowTheArray) {
  // 250 names are more than the hundred entries that Reset gives, so the array has to grow while
  // it is filled and keep the tokens already there.
  const std::string line = NumberedNames("N", 250);
  CTokenArray array;
  ASSERT_EQ(array.Split(line.c_str(), 1), kOk);
  const StringsTokenizer tokens = TokensTokenizer(array);
  ASSERT_EQ(tokens.size(), 250u);
  EXPECT_EQ(tokens.back(), "N249");
}

TEST(Tokenizer, ArrayIsTerminatedWhenMemoryRunsOut) {
  const std::string line = NumberedNames("NODE_NAME_", 120);
  // Split without a limit, to give the full list that the partial results are compared with.
  CTokenArray reference;
  ASSERT_EQ(reference.Split(line.c_str(), 1), kOk);
  const StringsTokenizer all = TokensTokenizer(reference);

  // Every point of failure leaves a terminated array holding a prefix of the tokens.
  for (long allowed : {0L, 1L, 5L, 10L, 11L, 30L, 101L, 115L}) {
    CTokenArray array;
    // Puts old tokens in the array first; if the failed split did not end its own tokens, these
    // would be read after them.
    array.Split("OLD TOKENS OF THE LINE BEFORE WITH MANY ENTRIES", 0);
    // Comes after the first split so that only the second one runs short.
    ScopedAllocationLimit limit(allowed);
    EXPECT_EQ(array.Split(line.c_str(), 1), kErrorOutOfMemory) << allowed;
    const StringsTokenizer tokens = TokensTokenizer(array);
    ASSERT_LE(tokens.size(), all.size());
    // How many tokens were stored depends on the limit, so the length is left open, but those
    // present have to be the first ones, whole and in order.
    EXPECT_EQ(tokens, StringsTokenizer(all.begin(), all.begin() + static_cast<long>(tokens.size()))) << allowed;
  }
}

}  // namespace

/*
 * Checks where the text pointer of ShortString leads: null before the first Assign and after Free,
 * to inline_text for up to seven characters, to the heap beyond that. An inline pointer is tied to
 * its object's address, so copies and moves must set it anew instead of taking it over.
 */
#include "core/short_string.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(ShortString, SevenCharactersStayInlineEightGoToTheHeap) {
  ShortString name;
  EXPECT_EQ(name.text, nullptr);
  name.Assign("ABCDEFG");
  EXPECT_EQ(name.text, name.inline_text);
  EXPECT_STREQ(name.text, "ABCDEFG");
  name.Assign("ABCDEFGH");
  EXPECT_NE(name.text, name.inline_text);
  EXPECT_STREQ(name.text, "ABCDEFGH");
  EXPECT_STREQ(name.inline_text, "");
  name.Assign("Q1");  // frees the heap copy (the leak checker would see it otherwise)
  EXPECT_EQ(name.text, name.inline_text);
  EXPECT_STREQ(name.text, "Q1");
  name.Free();
  EXPECT_EQ(name.text, nullptr);
  EXPECT_STREQ(name.inline_text, "");
}

TEST(ShortString, AssignsAPartOfItsOwnText) {
  ShortString name;
  name.Assign("PIN_NUMBER_12");
  // The source lies inside the buffer being replaced, so its characters must be copied before that
  // buffer is freed; the next call does this within inline_text.
  name.Assign(name.text + 11);
  EXPECT_STREQ(name.text, "12");
  name.Assign(name.text + 1);
  EXPECT_STREQ(name.text, "2");
}

TEST(ShortString, CopiesAndMovesPointAtTheirOwnText) {
  ShortString short_name, long_name;
  short_name.Assign("IN");
  long_name.Assign("COLLECTOR");
  ShortString short_copy(short_name), long_copy(long_name);
  EXPECT_EQ(short_copy.text, short_copy.inline_text);
  EXPECT_NE(long_copy.text, long_name.text);
  EXPECT_STREQ(long_copy.text, "COLLECTOR");

  ShortString moved_short(std::move(short_name)), moved_long(std::move(long_name));
  EXPECT_EQ(moved_short.text, moved_short.inline_text);
  EXPECT_STREQ(moved_short.text, "IN");
  EXPECT_STREQ(moved_long.text, "COLLECTOR");
  // A moved-from string gives up its text.
  EXPECT_EQ(short_name.text, nullptr);
  EXPECT_EQ(long_name.text, nullptr);
}

}  // namespace

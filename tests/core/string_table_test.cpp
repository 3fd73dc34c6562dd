/*
 * Checks id-to-text lookup, where the pointer form gives null and the string form an empty text
 * for an unknown id, and the last error's text and id.
 */
#include "core/string_table.h"

#include <gtest/gtest.h>

#include "core/last_error.h"

TEST(StringTable, FindsTextsByIdAndNothingForUnknownIds) {
  EXPECT_STREQ(FindStringText(5356), "Quanterel");
  EXPECT_EQ(StringText(15022), "%EFile not found '%s'.");
  EXPECT_EQ(FindStringText(1), nullptr);
  EXPECT_EQ(StringText(-7), "");
}

TEST(LastError, TextIsTakenOnceAndClearResetsTheId) {
  SetLastErrorText("AMP.CIR");
  SetLastErrorId(123);
  std::string taken;
  TakeLastErrorText(taken);
  EXPECT_EQ(taken, "AMP.CIR");
  EXPECT_EQ(LastErrorText(), "");
  ClearLastError();
  EXPECT_EQ(LastErrorId(), 0);
}

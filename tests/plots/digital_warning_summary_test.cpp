/*
 * Checks the note text for a count of digital warnings: zero and negative counts give an empty
 * string, 1 takes the singular, and larger counts take the plural without digit grouping.
 */
#include "plots/digital_warning_summary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DigitalWarningSummaryTest, TheNoteCountsTheWarningsAndSaysWhereTheyAre) {
  struct Case {
    int count;
    const char* text;
  } cases[] = {
      {0, ""},
      {-1, ""},
      {1, "1 digital warning message.\nSee Numeric Output window."},
      {2, "2 digital warning messages.\nSee Numeric Output window."},
      {10000, "10000 digital warning messages.\nSee Numeric Output window."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(DigitalWarningSummaryText(c.count), c.text);
  }
}

}  // namespace

/*
 * Checks how the variables in a title block field are replaced by names, page numbers and sheet
 * numbers.
 */
#include "framework/print_page_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TitleBlockTextTest, FieldsExpandThePageNameThePageAndTheSheetVariables) {
  struct Case {
    const char* field;
    bool oneTitle;
    const char* expected;
  };
  // With a single title the sheet numbers have no meaning and print as "n\a". "$name" drops the
  // extension, and trailing blanks go.
  const Case cases[] = {
      {"Sheet $sheet of $maxsheet", false, "Sheet 2 of 4"},
      {"Sheet $sheet of $maxsheet", true, "Sheet n\\a of n\\a"},
      {"$pagename / Page $page of $maxpage", false, "Amplifier / Page 3 of 5"},
      {"$name   ", false, "filter"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandTitleField(c.field, "filter.cir", "Amplifier", 3, 5, 2, 4, c.oneTitle), c.expected) << c.field;
  }
}

// Inserted text is not searched for variables again.
TEST(TitleBlockTextTest, APageNameHoldingVariablesPrintsAsItIsWritten) {
  EXPECT_EQ(ExpandTitleField("$pagename", "a.cir", "$page $sheet", 1, 2, 1, 1, false), "$page $sheet");
}

}  // namespace

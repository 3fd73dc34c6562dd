/*
 * Checks that LoadResourceText gives # where LoadResourceString keeps the leading % of a text,
 * leaving %s usable as a conversion.
 */
#include "core/resource_text.h"

#include <gtest/gtest.h>

TEST(ResourceText, MarksErrorAndWarningTextsSoTheyCanServeAsFormats) {
  EXPECT_EQ(LoadResourceText(15022), "#EFile not found '%s'.");
  EXPECT_EQ(LoadResourceText(15049), "#WNo items found.");
  EXPECT_EQ(LoadResourceText(5356), "Quanterel");
  EXPECT_EQ(GetMessageText(15002), "#EInsufficient memory.");
  EXPECT_EQ(LoadResourceString(15022), "%EFile not found '%s'.");
  EXPECT_EQ(LoadResourceText(1), "");
}

/*
 * Checks that a message box style yields its button ids in display order and that a button id
 * finds its label and default mark.
 */
#include "core/message_buttons.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MessageButtons, StyleSelectsTheButtonSetLeftToRight) {
  const std::vector<std::vector<int>> expected = {
      {1}, {1, 2}, {3, 4, 5}, {6, 7, 2}, {6, 7}, {4, 2}, {6, 32, 7, 33, 2}};
  for (int style = 0; style < 16; ++style) {
    // Only the low four bits choose the set, so the bits of 0x1030 must not matter. Styles 7 to 15
    // give no buttons.
    const std::span<const int> buttons = MessageBoxButtons(style | 0x1030);
    const std::vector<int> got(buttons.begin(), buttons.end());
    EXPECT_EQ(got, style < 7 ? expected[style] : std::vector<int>{}) << style;
  }
}

TEST(MessageButtons, EveryButtonHasItsTextAndDefaultMark) {
  ASSERT_NE(FindMessageButtonText(kButtonYesToAll), nullptr);
  EXPECT_STREQ(FindMessageButtonText(kButtonYesToAll)->text, "Yes to &All");
  EXPECT_TRUE(FindMessageButtonText(kButtonYesToAll)->is_default);
  EXPECT_STREQ(FindMessageButtonText(kButtonNoToAll)->text, "No to All");
  EXPECT_FALSE(FindMessageButtonText(kButtonNoToAll)->is_default);
  EXPECT_STREQ(FindMessageButtonText(kButtonHelp)->text, "&Help...");
  EXPECT_EQ(FindMessageButtonText(8), nullptr);
}

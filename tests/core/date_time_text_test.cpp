/*
 * Checks the date and time texts by their shape and not their value, since the value depends on
 * the moment of the run. SetUp fixes LC_TIME to the "C" locale before each test, which is what
 * makes the expected shapes hold on a machine with other regional settings. The second test
 * changes the operational options, which are shared state, so TearDown puts the defaults back.
 */
#include "core/date_time_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>

#include "core/preferences.h"

namespace {

// The "C" locale's short date (%x) and time (%X); 9 stands for any digit.
const std::string kDate = "99/99/99";
const std::string kTime = "99:99:99";

bool MatchesShape(const std::string& text, const std::string& shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit_wanted = shape[i] == '9';
    // The cast is needed because std::isdigit has undefined behaviour for a negative char.
    if (digit_wanted ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
  }
  return true;
}

class DateTimeTextTest : public testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_TIME, "C"); }
  void TearDown() override { SetOperationalOptions(kDefaultOperationalOptions); }
};

TEST_F(DateTimeTextTest, LocaleTextsFollowTheLocaleFormats) {
  EXPECT_PRED2(MatchesShape, LocaleDateText(), kDate);
  EXPECT_PRED2(MatchesShape, LocaleTimeText(), kTime);
}

TEST_F(DateTimeTextTest, StampPreferencesAndPrefixesChooseTheParts) {
  // Both stamps are off by default.
  EXPECT_EQ(FormatDateTime(true), "");
  struct StampCase {
    bool date_stamp;
    bool time_stamp;
    bool with_prefixes;
    std::string shape;
  };
  const StampCase cases[] = {
      {true, true, true, "Date " + kDate + " Time " + kTime},
      {true, true, false, kDate + " " + kTime},
      {true, false, true, "Date " + kDate},
      {false, true, false, kTime},
      {false, true, true, "Time " + kTime},
      {false, false, true, ""},
  };
  for (const StampCase& c : cases) {
    // Both stamp bits are cleared before the wanted ones are set, so a case does not depend on the
    // one before it.
    SetOperationalOptions((kDefaultOperationalOptions & ~(kOptionDateStamp | kOptionTimeStamp)) |
                          (c.date_stamp ? kOptionDateStamp : 0) | (c.time_stamp ? kOptionTimeStamp : 0));
    EXPECT_PRED2(MatchesShape, FormatDateTime(c.with_prefixes), c.shape);
  }
}

}  // namespace

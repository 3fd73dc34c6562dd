/*
 * Checks how comma-separated value lists are split and evaluated, mostly with tables of cases.
 * ParseValues and ParseValuesExact return an error code and leave their numbers in the shared
 * ParsedValues array, so a result must be read before the next call. ParseValuePair and
 * ParseNumberList hand their values straight to the caller. A bad item leaves a pending error
 * text, which the tests clear so that it does not reach the next one.
 */
#include "engine/value_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"

namespace {

// Copies the leading entries, so count must not exceed the size of the array.
std::vector<double> Parsed(int count) { return {ParsedValues.begin(), ParsedValues.begin() + count}; }

TEST(ValueListTest, SplitsAtTheFirstCommaOutsideParentheses) {
  struct Case {
    const char* text;
    const char* item;
    const char* rest;
  };
  // The comma inside f(1,2) is skipped because a parenthesis is open there. In "1)),2" the
  // unmatched closing ones do not stop the split, and a text without an outer comma gives an empty
  // rest.
  for (const Case c : {Case{"f(1,2),3", "f(1,2)", "3"}, Case{"1,2,3", "1", "2,3"},
                       Case{"g(h(1,2),3)", "g(h(1,2),3)", ""}, Case{",5", "", "5"},
                       Case{"1)),2", "1))", "2"}, Case{"", "", ""}}) {
    const TopLevelSplit split = SplitTopLevelComma(c.text);
    EXPECT_EQ(split.item, c.item) << c.text;
    EXPECT_EQ(split.rest, c.rest) << c.text;
  }
}

TEST(ValueListTest, ValuesFillTheSharedArrayAndExactModeWantsEveryItem) {
  struct Case {
    const char* text;
    int count;
    bool exact;
    int result;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"1,,3", 3, false, kOk, {1, 0, 3}},
      {"1,,3", 3, true, kErrorMissingParameter, {1, 0, 0}},
      {"1,2", 3, false, kOk, {1, 2, 0}},
      {"1,2", 3, true, kErrorMissingParameter, {1, 2, 0}},
      {"1k,2*3,(1+1)*2,9", 3, true, kOk, {1000, 6, 4}},  // items after the count are not read
      {"", 1, false, kOk, {0}},
      {"", 1, true, kErrorMissingParameter, {0}},
      {"1,2,3,4,5,6,7,8,9,10", 10, true, kOk, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    // Filling with 99 shows that entries without an item are set to 0: "1,2" with count 3 gives 1,
    // 2, 0. In exact mode "1,,3" stops at the empty item, so the 3 is not stored.
    ParsedValues.fill(99.0);
    const int result = c.exact ? ParseValuesExact(c.text, c.count) : ParseValues(c.text, c.count);
    EXPECT_EQ(result, c.result) << c.text << " exact " << c.exact;
    EXPECT_EQ(Parsed(c.count), c.values) << c.text << " exact " << c.exact;
  }
}

TEST(ValueListTest, ABadItemEndsTheListWithItsError) {
  ClearLastError();
  EXPECT_EQ(ParseValues("1,2+,3", 3), kErrorPendingText);
  // The 1 before the bad item is kept, and the valid 3 after it is not read.
  EXPECT_EQ(Parsed(3), (std::vector<double>{1, 0, 0}));
  ClearLastError();
}

TEST(ValueListTest, MoreThanTenValuesAreRefusedWithAMessage) {
  RecordingMessageSink sink;
  ResetMessageRoutes();
  ProgramMessageRoutes().sink = &sink;
  EXPECT_EQ(ParseValues("1,2,3,4,5,6,7,8,9,10,11", 11), kErrorReported);
  EXPECT_EQ(ParseValuesExact("1,2,3,4,5,6,7,8,9,10,11", 11), kErrorReported);
  // The sink is a local, and the ASSERT below can leave the test early, so the route to it has to
  // be removed first.
  ResetMessageRoutes();
  ASSERT_EQ(sink.Messages().size(), 2u);
  EXPECT_EQ(sink.Messages()[0].text, "A value list can hold at most 10 values.\n");
  EXPECT_EQ(Parsed(kMaxParsedValues), std::vector<double>(kMaxParsedValues, 0.0));
}

TEST(ValueListTest, PairGivesBothValuesOrTheFirstError) {
  struct Case {
    const char* text;
    int result;
    double first;
    double second;
  };
  for (const Case c : {Case{"1,2", kOk, 1, 2}, Case{"5", kOk, 5, 0}, Case{"1,", kOk, 1, 0},
                       Case{"(2+1),4m", kOk, 3, 4e-3}, Case{"2+,4", kErrorPendingText, 0, 0},
                       Case{"1,2+", kErrorPendingText, 1, 0}}) {
    // Starting at -1 shows that both outputs are written even on failure. For "2+,4" the first
    // error wins and the 4 is not stored, while "1,2+" keeps its 1.
    double first = -1, second = -1;
    EXPECT_EQ(ParseValuePair(c.text, first, second, ThreadExprContext()), c.result) << c.text;
    EXPECT_DOUBLE_EQ(first, c.first) << c.text;
    EXPECT_DOUBLE_EQ(second, c.second) << c.text;
  }
  ClearLastError();
}

TEST(ValueListTest, NumberListHasAnEntryPerCommaAndCountsItsItems) {
  struct Case {
    const char* text;
    int count;
    int error;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"1,2,3", 3, kOk, {1, 2, 3}},
      {"", 1, kOk, {0}},
      {"1,,3", 3, kOk, {1, 0, 3}},
      {"(1+2)*3,4", 2, kOk, {9, 4}},
      {"1,2+,3", 0, kErrorPendingText, {1, 0, 0}},  // parsed so far, count 0
  };
  for (const Case& c : cases) {
    int count = -1, error = -1;
    // The vector is sized from the commas even when an item fails, so "1,2+,3" returns three
    // entries with count 0; callers have to go by count and error, not by the size.
    const std::vector<double> values = ParseNumberList(c.text, count, error);
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(values, c.values) << c.text;
  }
  ClearLastError();
}

}  // namespace

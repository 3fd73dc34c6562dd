// Comma-separated value lists, as typed into analysis limits, stepping and Monte Carlo fields:
// "1,2,3", "1k, 2*PI, f(1,2)". Items are cut at commas outside parentheses, so an item may be an
// expression with arguments of its own; each item is a number or a constant expression.
#pragma once

#include <array>
#include <string_view>
#include <vector>

// The most values ParseValues and ParseValuesExact can give.
constexpr int kMaxParsedValues = 10;

// The values of the last ParseValues or ParseValuesExact of this thread; unused entries are 0.
extern thread_local std::array<double, kMaxParsedValues> ParsedValues;

struct TopLevelSplit {
  std::string_view item;  // the text before the first comma outside parentheses
  std::string_view rest;  // the text after that comma; empty when there is none
};

// Cuts the text at its first comma outside parentheses.
TopLevelSplit SplitTopLevelComma(std::string_view text);

struct ExprContext;

// "first,second": both values (0 for a missing second), an expression reading the values of
// `context`. Returns 0 or the first parse error; when the first part fails, the second is 0.
int ParseValuePair(std::string_view text, double& first, double& second, ExprContext& context);

// Up to `count` values into ParsedValues; an empty item leaves its entry 0. Returns 0, the
// first parse error, or, when more than kMaxParsedValues values are asked for, 15055 after a
// message.
int ParseValues(std::string_view text, int count);

// Exactly `count` values into ParsedValues: an empty item or fewer items give 15040. Other
// results as ParseValues.
int ParseValuesExact(std::string_view text, int count);

// Every item of the list: one entry per comma plus one, in item order (an empty item's entry is
// 0). `count` gets the number of items, `error` 0 or the first parse error. A parse error gives
// the count 0 and the entries parsed so far; memory running out gives 15002 with the count 0.
std::vector<double> ParseNumberList(std::string_view text, int& count, int& error);

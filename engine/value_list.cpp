/*
 * Cuts comma-separated text into items and turns each into a number. SplitTopLevelComma does the
 * cutting for all the parsers, which feed its `rest` back in until nothing is left, and
 * ParseValueEx gives an item's value. The fixed-size parsers leave their results in the thread's
 * ParsedValues, which the next such call overwrites, while ParseNumberList returns a vector of its
 * own.
 */
#include "engine/value_list.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/error_codes.h"
#include "core/number_parse.h"
#include "core/program_state.h"
#include "expr/constant_expression.h"
#include "core/show_message.h"

thread_local std::array<double, kMaxParsedValues> ParsedValues{};

namespace {

const ProgramStateJoin kParsedValuesJoin([] { ParsedValues.fill(0.0); });

}  // namespace

namespace {

// "%EA value list can hold at most %d values."
constexpr int kTooManyValuesMessage = 13989;

// The body of ParseValues and ParseValuesExact.
int ParseValueList(std::string_view text, int count, bool exact) {
  ParsedValues.fill(0.0);
  // `count` bounds the index into ParsedValues below. The array is already cleared, so a refused
  // call leaves zeros.
  if (count > kMaxParsedValues) {
    ShowMessage("E", kTooManyValuesMessage, kMaxParsedValues);
    return kErrorReported;
  }
  try {
    // With a comma appended every item, the last one too, ends with a comma.
    const std::string list = std::string(text) + ",";
    // Without the appended comma "1," would look like "1", both leaving an empty rest after the
    // first item; as "1,," it gives a second, empty item. The views point into `list`, which must
    // outlive the loop.
    std::string_view rest = list;
    int items = 0;
    while (items < count && !rest.empty()) {
      const TopLevelSplit split = SplitTopLevelComma(rest);
      rest = split.rest;
      if (split.item.empty()) {
        if (exact) return kErrorMissingParameter;
      } else {
        int error = 0;
        ParsedValues[items] = ParseValueEx(split.item, &error);
        if (error != 0) return error;
      }
      // An empty item still takes its place, so "1,,3" gives 1, 0, 3.
      ++items;
    }
    if (exact && items < count) return kErrorMissingParameter;
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return kOk;
}

}  // namespace

// Both views point into the caller's text. "f(1,2),3" is cut at index 6, where the depth is back
// to 0, into "f(1,2)" and "3".
TopLevelSplit SplitTopLevelComma(std::string_view text) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // An unmatched ")" must not take the depth below 0, or the commas after it would no longer
      // cut.
      if (depth > 0) --depth;
    } else if (c == ',' && depth == 0) {
      return {text.substr(0, i), text.substr(i + 1)};
    }
  }
  return {text, text.substr(text.size())};
}

int ParseValuePair(std::string_view text, double& first, double& second, ExprContext& context) {
  const TopLevelSplit split = SplitTopLevelComma(text);
  int error = 0;
  first = ParseValueEx(split.item, &error, context);
  second = 0.0;
  if (error != 0) return error;
  if (!split.rest.empty()) second = ParseValueEx(split.rest, &error, context);
  return error;
}

int ParseValues(std::string_view text, int count) { return ParseValueList(text, count, false); }

int ParseValuesExact(std::string_view text, int count) { return ParseValueList(text, count, true); }

std::vector<double> ParseNumberList(std::string_view text, int& count, int& error) {
  count = 0;
  error = kOk;
  std::vector<double> values;
  try {
    // Counts commas inside parentheses too, so this is an upper bound on the items: "f(1,2),3"
    // gets 3 entries but a `count` of 2, and the entry left over stays 0.
    values.assign(static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 1, 0.0);
    const std::string list = std::string(text) + ",";
    std::string_view rest = list;
    int items = 0;
    while (!rest.empty()) {
      const TopLevelSplit split = SplitTopLevelComma(rest);
      rest = split.rest;
      if (!split.item.empty()) {
        values[static_cast<size_t>(items)] = ParseValueEx(split.item, &error);
        if (error != kOk) return values;
      }
      ++items;
    }
    count = items;
  } catch (const std::bad_alloc&) {
    error = kErrorOutOfMemory;
  }
  return values;
}

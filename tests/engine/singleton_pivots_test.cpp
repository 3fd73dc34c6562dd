#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/singleton_pivots.h"

namespace {

// The off-diagonal (row, column) entries of a pattern with indices 1 .. size; every diagonal is
// there too.
struct Pattern {
  int size = 0;
  std::vector<std::pair<int, int>> off_diagonal;

  std::vector<int> Order() const {
    std::vector<std::pair<int, int>> entries = off_diagonal;
    for (int index = 1; index <= size; ++index) entries.emplace_back(index, index);
    std::sort(entries.begin(), entries.end(), [](auto a, auto b) {
      return std::make_pair(a.second, a.first) < std::make_pair(b.second, b.first);
    });
    std::vector<int> column_begin(static_cast<size_t>(size) + 2, 0);
    std::vector<int> rows;
    for (auto [row, column] : entries) {
      ++column_begin[static_cast<size_t>(column) + 1];
      rows.push_back(row);
    }
    for (size_t c = 1; c <= static_cast<size_t>(size); ++c) column_begin[c + 1] += column_begin[c];
    return SingletonPivotOrder(size, column_begin, rows);
  }
};

// Whether each index of `order`, when its turn comes, has no entry left in its row or none in its
// column among the indices not taken yet.
bool EachAloneInItsTurn(const Pattern& pattern, const std::vector<int>& order) {
  std::vector<bool> taken(static_cast<size_t>(pattern.size) + 1, false);
  for (int index : order) {
    bool row_empty = true;
    bool column_empty = true;
    for (auto [row, column] : pattern.off_diagonal) {
      if (row == index && !taken[static_cast<size_t>(column)]) row_empty = false;
      if (column == index && !taken[static_cast<size_t>(row)]) column_empty = false;
    }
    if (!row_empty && !column_empty) return false;
    taken[static_cast<size_t>(index)] = true;
  }
  return true;
}

TEST(SingletonPivotOrder, TakesEveryPivotThatMakesNoFillAndOnlyThose) {
  struct Case {
    std::string name;
    Pattern pattern;
    std::vector<int> taken;  // sorted
  };
  const std::vector<Case> cases = {
      {"empty", {0, {}}, {}},
      {"full", {3, {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}}}, {}},
      // A grounded voltage source after its twin columns are swapped: index 1 is the node's row
      // holding the branch current (alone in its column), index 2 the branch row holding the
      // node's voltage (alone in its row); two coupled stages hang on the node.
      {"grounded source", {4, {{1, 3}, {1, 4}, {3, 2}, {4, 2}, {3, 4}, {4, 3}}}, {1, 2}},
      // Lower triangular: each one taken leaves the next alone.
      {"triangular", {4, {{2, 1}, {3, 2}, {4, 3}, {4, 1}}}, {1, 2, 3, 4}},
      // An arrow whose hub column reaches every row: the hub goes, the coupled rest stays.
      {"arrow", {4, {{2, 1}, {3, 1}, {4, 1}, {2, 3}, {3, 2}, {3, 4}, {4, 3}}}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> order = c.pattern.Order();
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, c.taken);
    EXPECT_TRUE(EachAloneInItsTurn(c.pattern, order));
  }
}

}  // namespace

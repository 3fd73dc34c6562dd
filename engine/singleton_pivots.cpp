#include "engine/singleton_pivots.h"

#include <cstddef>

std::vector<int> SingletonPivotOrder(int size, std::span<const int> column_begin,
                                     std::span<const int> rows) {
  const size_t n = static_cast<size_t>(size);
  // Off-diagonal entries among the indices not taken yet, per row and per column, and the columns
  // of each row's off-diagonal entries (the rows of a column are in `rows`).
  std::vector<int> in_row(n + 1, 0);
  std::vector<int> in_column(n + 1, 0);
  for (size_t column = 1; column <= n; ++column) {
    for (int i = column_begin[column]; i < column_begin[column + 1]; ++i) {
      const size_t row = static_cast<size_t>(rows[static_cast<size_t>(i)]);
      if (row == column) continue;
      ++in_row[row];
      ++in_column[column];
    }
  }
  std::vector<int> row_begin(n + 2, 0);
  for (size_t row = 1; row <= n; ++row) row_begin[row + 1] = row_begin[row] + in_row[row];
  std::vector<int> columns_of_row(static_cast<size_t>(row_begin[n + 1]));
  {
    std::vector<int> next(row_begin.begin(), row_begin.end() - 1);
    for (size_t column = 1; column <= n; ++column) {
      for (int i = column_begin[column]; i < column_begin[column + 1]; ++i) {
        const size_t row = static_cast<size_t>(rows[static_cast<size_t>(i)]);
        if (row == column) continue;
        columns_of_row[static_cast<size_t>(next[row]++)] = static_cast<int>(column);
      }
    }
  }

  std::vector<int> order;
  std::vector<char> queued(n + 1, 0);
  for (size_t index = 1; index <= n; ++index) {
    if (in_row[index] == 0 || in_column[index] == 0) {
      queued[index] = 1;
      order.push_back(static_cast<int>(index));
    }
  }
  // `order` is the queue as well: taking an index takes its column out of the counts of the rows
  // and its row out of those of the columns, and an index left alone joins the end.
  for (size_t next = 0; next < order.size(); ++next) {
    const size_t taken = static_cast<size_t>(order[next]);
    for (int i = column_begin[taken]; i < column_begin[taken + 1]; ++i) {
      const size_t row = static_cast<size_t>(rows[static_cast<size_t>(i)]);
      if (row == taken || queued[row]) continue;
      if (--in_row[row] == 0) {
        queued[row] = 1;
        order.push_back(static_cast<int>(row));
      }
    }
    for (int i = row_begin[taken]; i < row_begin[taken + 1]; ++i) {
      const size_t column = static_cast<size_t>(columns_of_row[static_cast<size_t>(i)]);
      if (queued[column]) continue;
      if (--in_column[column] == 0) {
        queued[column] = 1;
        order.push_back(static_cast<int>(column));
      }
    }
  }
  return order;
}

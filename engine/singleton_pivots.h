// Pivots that cost nothing to take first: a diagonal whose row (or column) has no other entry in
// the rows and columns not taken yet. Eliminating it leaves the rest of the matrix as it is (its
// upper row or its lower column is empty, so the rank-one update is zero), makes no fill, and may
// leave another diagonal alone in its row or column in turn. A grounded voltage source gives two
// (its branch row holds only the node's voltage, its branch current only the node's row), and
// taking them first keeps a supply node's long row and column out of every other column's work.
#pragma once

#include <span>
#include <vector>

// The matrix has indices 1 .. size; column c's entries are in rows[column_begin[c] ..
// column_begin[c + 1]), the diagonal among them. Returns the indices that can be taken first, in
// the order to take them (each one's row or column is empty of the others when its turn comes).
std::vector<int> SingletonPivotOrder(int size, std::span<const int> column_begin,
                                     std::span<const int> rows);

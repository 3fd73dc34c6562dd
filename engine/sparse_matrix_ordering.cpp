// The sparse matrix's ordering bookkeeping: the structural preordering that gives voltage-source
// columns a diagonal, the Markowitz counts, the row and column exchanges that bring a pivot to
// the diagonal, fill-in creation, and the split of every list into a finished part and the part
// in the remaining submatrix. The pivot search itself is in sparse_matrix_pivot_search.cpp.
//
// While an ordering runs, each row and column list holds first its finished part (the elements
// in the rows or columns of the pivots already chosen, in the order they were finished, which is
// ascending) and then its active part (the elements in the remaining submatrix, in no particular
// order). An exchange then only renumbers the active elements of the two rows or columns, and a
// chosen pivot's row and column elements move to the finished parts of their lists. Nothing in
// the ordering depends on the order within an active part except the whole-matrix search, which
// sorts the columns it walks. At the end every list is put in ascending order again.
#include <algorithm>
#include <climits>
#include <new>
#include <utility>

#include "core/error_codes.h"
#include "engine/sparse_matrix.h"
#include "engine/sparse_matrix_elements.h"

// --- Structural preordering -------------------------------------------------------------------

int SparseMatrix::Preorder() {
  if (rows_linked_) return error_;
  int start = 1;
  bool several_twins_seen = false;
  do {
    several_twins_seen = false;
    bool swapped = false;
    MatrixElement* twin = nullptr;
    MatrixElement* mirror = nullptr;
    for (int column = start; column <= size_; ++column) {
      if (diagonal_[column] != nullptr) continue;
      int twins = CountTwins(column, twin, mirror);
      if (twins == 1) {
        SwapColumns(twin, mirror);
        swapped = true;
      } else if (twins > 1 && !several_twins_seen) {
        several_twins_seen = true;
        start = column;
      }
    }
    // Every column left wants more than one partner: settle the first with its first twin pair,
    // which may leave the others a single choice on the next pass.
    if (several_twins_seen && !swapped) {
      int column = start;
      while (column <= size_ && diagonal_[column] != nullptr) ++column;
      if (column > size_ || CountTwins(column, twin, mirror) == 0) break;
      SwapColumns(twin, mirror);
    }
  } while (several_twins_seen);
  return error_;
}

int SparseMatrix::CountTwins(int column, MatrixElement*& twin, MatrixElement*& mirror) const {
  // A twin is an entry of magnitude exactly 1 at (i, column) whose mirror (column, i) also has
  // magnitude exactly 1: the pair a voltage source stamps between a node and its branch.
  int twins = 0;
  for (MatrixElement* element = first_in_column_[column]; element != nullptr;
       element = element->next_in_column) {
    if (Magnitude(element) != 1.0) continue;
    MatrixElement* candidate = first_in_column_[element->row];
    while (candidate != nullptr && candidate->row < column) candidate = candidate->next_in_column;
    if (candidate == nullptr || candidate->row != column || Magnitude(candidate) != 1.0) continue;
    if (++twins == 1) {
      twin = element;
      mirror = candidate;
    } else {
      return twins;
    }
  }
  return twins;
}

void SparseMatrix::SwapColumns(MatrixElement* twin, MatrixElement* mirror) {
  int left = twin->column;
  int right = mirror->column;
  std::swap(first_in_column_[left], first_in_column_[right]);
  std::swap(last_in_column_[left], last_in_column_[right]);
  for (MatrixElement* element = first_in_column_[left]; element != nullptr;
       element = element->next_in_column) {
    element->column = left;
  }
  for (MatrixElement* element = first_in_column_[right]; element != nullptr;
       element = element->next_in_column) {
    element->column = right;
  }
  std::swap(internal_to_external_column_[left], internal_to_external_column_[right]);
  external_to_internal_column_[internal_to_external_column_[left]] = left;
  external_to_internal_column_[internal_to_external_column_[right]] = right;
  // The mirror now sits at (left, left) and the twin at (right, right).
  diagonal_[left] = mirror;
  diagonal_[right] = twin;
}

// --- The remaining submatrix --------------------------------------------------------------------

void SparseMatrix::StartOrdering() {
  std::fill(last_upper_in_column_.begin(), last_upper_in_column_.end(), nullptr);
  std::fill(last_left_in_row_.begin(), last_left_in_row_.end(), nullptr);
  std::fill(lower_step_of_row_.begin(), lower_step_of_row_.end(), 0);
  std::fill(update_of_row_.begin(), update_of_row_.end(), 0);
  update_count_ = 0;
}

MatrixElement* SparseMatrix::FirstActiveInColumn(int column) const {
  MatrixElement* last_upper = last_upper_in_column_[column];
  return last_upper != nullptr ? last_upper->next_in_column : first_in_column_[column];
}

MatrixElement* SparseMatrix::FirstActiveInRow(int row) const {
  MatrixElement* last_left = last_left_in_row_[row];
  return last_left != nullptr ? last_left->next_in_row : first_in_row_[row];
}

void SparseMatrix::RetirePivot(MatrixElement* pivot, int step) {
  // The elements right of the pivot join the finished parts of their columns, those below it the
  // finished parts of their rows.
  for (MatrixElement* right = FirstActiveInRow(step); right != nullptr;) {
    MatrixElement* next = right->next_in_row;
    if (right != pivot) {
      MatrixElement*& last_upper = last_upper_in_column_[right->column];
      if (FirstActiveInColumn(right->column) != right) {
        ColumnList list{first_in_column_[right->column], last_in_column_[right->column]};
        list.Unlink(right);
        list.InsertAfter(last_upper, right);
      }
      last_upper = right;
    }
    right = next;
  }
  for (MatrixElement* below = FirstActiveInColumn(step); below != nullptr;) {
    MatrixElement* next = below->next_in_column;
    if (below != pivot) {
      MatrixElement*& last_left = last_left_in_row_[below->row];
      if (FirstActiveInRow(below->row) != below) {
        RowList list{first_in_row_[below->row], last_in_row_[below->row]};
        list.Unlink(below);
        list.InsertAfter(last_left, below);
      }
      last_left = below;
    }
    below = next;
  }
}

void SparseMatrix::SortListsAfterOrdering() {
  // The exchanges leave positions outside the remaining submatrix stale and the active parts out
  // of order. An element's list is always right, though: take each element's row and column from
  // its lists, put every column in ascending row order, then link the rows afresh from the
  // columns.
  for (int index = 1; index <= size_; ++index) {
    for (MatrixElement* element = first_in_row_[index]; element != nullptr;
         element = element->next_in_row) {
      element->row = index;
    }
    for (MatrixElement* element = first_in_column_[index]; element != nullptr;
         element = element->next_in_column) {
      element->column = index;
    }
  }
  for (int column = 1; column <= size_; ++column) {
    bool sorted = true;
    for (MatrixElement* element = first_in_column_[column];
         element != nullptr && element->next_in_column != nullptr;
         element = element->next_in_column) {
      if (element->row > element->next_in_column->row) {
        sorted = false;
        break;
      }
    }
    if (sorted) continue;
    sort_buffer_.clear();
    for (MatrixElement* element = first_in_column_[column]; element != nullptr;
         element = element->next_in_column) {
      sort_buffer_.push_back(element);
    }
    std::sort(sort_buffer_.begin(), sort_buffer_.end(),
              [](const MatrixElement* a, const MatrixElement* b) { return a->row < b->row; });
    ColumnList list{first_in_column_[column], last_in_column_[column]};
    list.head = nullptr;
    list.tail = nullptr;
    for (MatrixElement* element : sort_buffer_) list.InsertAfter(list.tail, element);
  }
  LinkRows();
}

// --- Markowitz counts ---------------------------------------------------------------------------

void SparseMatrix::CountMarkowitz(int step) {
  for (int index = step; index <= size_; ++index) {
    int in_row = -1;
    for (MatrixElement* element = first_in_row_[index]; element != nullptr;
         element = element->next_in_row) {
      if (element->column >= step) ++in_row;
    }
    row_count_[index] = in_row;
    int in_column = -1;
    for (MatrixElement* element = first_in_column_[index]; element != nullptr;
         element = element->next_in_column) {
      if (element->row >= step) ++in_column;
    }
    column_count_[index] = in_column;
  }
  singleton_count_ = 0;
  for (int index = step; index <= size_; ++index) {
    RecomputeProduct(index);
    if (markowitz_product_[index] == 0) ++singleton_count_;
  }
}

void SparseMatrix::RecomputeProduct(int index) {
  markowitz_product_[index] = CappedProduct(row_count_[index], column_count_[index]);
}

void SparseMatrix::RecomputeProductCountingSingletons(int index) {
  int old_product = markowitz_product_[index];
  RecomputeProduct(index);
  int new_product = markowitz_product_[index];
  if (old_product == 0 && new_product != 0) --singleton_count_;
  if (old_product != 0 && new_product == 0) ++singleton_count_;
}

void SparseMatrix::UpdateMarkowitzAfterPivot(MatrixElement* pivot, int step) {
  for (MatrixElement* below = FirstActiveInColumn(step); below != nullptr;
       below = below->next_in_column) {
    if (below == pivot) continue;
    int row = below->row;
    --row_count_[row];
    RecomputeProduct(row);
    if (row_count_[row] == 0) ++singleton_count_;
  }
  for (MatrixElement* right = FirstActiveInRow(step); right != nullptr;
       right = right->next_in_row) {
    if (right == pivot) continue;
    int column = right->column;
    --column_count_[column];
    RecomputeProduct(column);
    if (column_count_[column] == 0 && row_count_[column] != 0) ++singleton_count_;
  }
}

// --- Row and column exchanges -------------------------------------------------------------------

void SparseMatrix::ExchangeRowsAndColumns(MatrixElement* pivot, int step) {
  int row = pivot->row;
  int column = pivot->column;
  if (row == step && column == step) return;
  if (row == column) {
    // A symmetric exchange carries the products and the diagonals along unchanged.
    ExchangeRows(step, row);
    ExchangeColumns(step, row);
    std::swap(markowitz_product_[step], markowitz_product_[row]);
    std::swap(diagonal_[step], diagonal_[row]);
    return;
  }
  if (row != step) {
    ExchangeRows(step, row);
    RecomputeProductCountingSingletons(row);
  }
  if (column != step) {
    ExchangeColumns(step, column);
    RecomputeProductCountingSingletons(column);
  }
  diagonal_[column] = FindDiagonal(column);
  diagonal_[row] = FindDiagonal(row);
  diagonal_[step] = FindDiagonal(step);
  RecomputeProductCountingSingletons(step);
}

void SparseMatrix::ExchangeRows(int step, int lower) {
  // Each element keeps its address and its place in its column list; the active elements of the
  // two rows trade row numbers and the two row lists trade places. The finished parts go along
  // with their lists; SortListsAfterOrdering renumbers them.
  for (MatrixElement* element = FirstActiveInRow(step); element != nullptr;
       element = element->next_in_row) {
    element->row = lower;
  }
  for (MatrixElement* element = FirstActiveInRow(lower); element != nullptr;
       element = element->next_in_row) {
    element->row = step;
  }
  std::swap(first_in_row_[step], first_in_row_[lower]);
  std::swap(last_in_row_[step], last_in_row_[lower]);
  std::swap(last_left_in_row_[step], last_left_in_row_[lower]);
  std::swap(row_count_[step], row_count_[lower]);
  std::swap(internal_to_external_row_[step], internal_to_external_row_[lower]);
  external_to_internal_row_[internal_to_external_row_[step]] = step;
  external_to_internal_row_[internal_to_external_row_[lower]] = lower;
}

void SparseMatrix::ExchangeColumns(int step, int right) {
  for (MatrixElement* element = FirstActiveInColumn(step); element != nullptr;
       element = element->next_in_column) {
    element->column = right;
  }
  for (MatrixElement* element = FirstActiveInColumn(right); element != nullptr;
       element = element->next_in_column) {
    element->column = step;
  }
  std::swap(first_in_column_[step], first_in_column_[right]);
  std::swap(last_in_column_[step], last_in_column_[right]);
  std::swap(last_upper_in_column_[step], last_upper_in_column_[right]);
  std::swap(column_count_[step], column_count_[right]);
  std::swap(internal_to_external_column_[step], internal_to_external_column_[right]);
  external_to_internal_column_[internal_to_external_column_[step]] = step;
  external_to_internal_column_[internal_to_external_column_[right]] = right;
}

MatrixElement* SparseMatrix::FindDiagonal(int index) const {
  for (MatrixElement* element = FirstActiveInColumn(index); element != nullptr;
       element = element->next_in_column) {
    if (element->row == index) return element;
  }
  return nullptr;
}

// --- Fill-ins -----------------------------------------------------------------------------------

MatrixElement* SparseMatrix::CreateFillin(int row, int column) {
  MatrixElement* element = nullptr;
  try {
    element = TakeElement(fillin_pool_);
  } catch (const std::bad_alloc&) {
    error_ = kErrorOutOfMemory;
    return nullptr;
  }
  element->row = row;
  element->column = column;
  element->movable_fillin = true;
  // Both places lie in the remaining submatrix, whose parts of the lists are in no order.
  ColumnList{first_in_column_[column], last_in_column_[column]}.InsertAfter(last_in_column_[column],
                                                                            element);
  RowList{first_in_row_[row], last_in_row_[row]}.InsertAfter(last_in_row_[row], element);
  if (row == column) diagonal_[row] = element;

  ++row_count_[row];
  RecomputeProduct(row);
  if (row_count_[row] == 1 && column_count_[row] != 0) --singleton_count_;
  ++column_count_[column];
  RecomputeProduct(column);
  if (column_count_[column] == 1 && row_count_[column] != 0) --singleton_count_;
  return element;
}

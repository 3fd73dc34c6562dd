// The sparse matrix's ordering: the structural preordering that gives voltage-source columns a
// diagonal, the Markowitz counts, the four-stage pivot search, the row and column exchanges that
// bring a pivot to the diagonal, and fill-in creation.
#include "engine/sparse_matrix.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "core/error_codes.h"

namespace {

// Markowitz products are held at most at this value.
constexpr int kLargestProduct = 2147483646;
// A search stops once it has seen this many times the best product in ties.
constexpr int64_t kTiesMultiplier = 5;
// The quick diagonal search weighs at most this many tied candidates.
constexpr size_t kMaxTiedCandidates = 101;

double Magnitude(const MatrixElement* element) {
  return std::fabs(element->value->real) + std::fabs(element->value->imaginary);
}

int CappedProduct(int row_count, int column_count) {
  int64_t product = int64_t{row_count} * column_count;
  return product >= kLargestProduct ? kLargestProduct : static_cast<int>(product);
}

// Moves an element within one sorted list (a column list when rows are exchanged, a row list when
// columns are) from its position to new_position, where the list has no element yet.
template <MatrixElement* MatrixElement::*kNext, int MatrixElement::*kPosition>
void MoveWithinList(MatrixElement** head, MatrixElement* element, int new_position) {
  if (new_position > element->*kPosition) {
    MatrixElement** link = head;
    while (*link != element) link = &((*link)->*kNext);
    *link = element->*kNext;
    while (*link != nullptr && (*link)->*kPosition < new_position) link = &((*link)->*kNext);
    element->*kNext = *link;
    *link = element;
  } else {
    MatrixElement** insert = head;
    while ((*insert)->*kPosition < new_position) insert = &((*insert)->*kNext);
    if (*insert != element) {
      MatrixElement** link = insert;
      while (*link != element) link = &((*link)->*kNext);
      *link = element->*kNext;
      element->*kNext = *insert;
      *insert = element;
    }
  }
  element->*kPosition = new_position;
}

// Lets two elements of one list, first before second, trade places and positions.
template <MatrixElement* MatrixElement::*kNext, int MatrixElement::*kPosition>
void TradeWithinList(MatrixElement** head, MatrixElement* first, MatrixElement* second) {
  MatrixElement** link_first = head;
  while (*link_first != first) link_first = &((*link_first)->*kNext);
  if (first->*kNext == second) {
    first->*kNext = second->*kNext;
    second->*kNext = first;
    *link_first = second;
  } else {
    MatrixElement** link_second = &(first->*kNext);
    while (*link_second != second) link_second = &((*link_second)->*kNext);
    MatrixElement* after_second = second->*kNext;
    second->*kNext = first->*kNext;
    *link_first = second;
    *link_second = first;
    first->*kNext = after_second;
  }
  std::swap(first->*kPosition, second->*kPosition);
}

// The order in which the diagonal searches visit the indices of step k: k first, then from the
// last index down to k + 1.
int ScanIndex(int position, int step, int size) {
  return position == 0 ? step : size - position + 1;
}

}  // namespace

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

void SparseMatrix::UpdateMarkowitzAfterPivot(MatrixElement* pivot) {
  for (MatrixElement* below = pivot->next_in_column; below != nullptr;
       below = below->next_in_column) {
    int row = below->row;
    --row_count_[row];
    RecomputeProduct(row);
    if (row_count_[row] == 0) ++singleton_count_;
  }
  for (MatrixElement* right = pivot->next_in_row; right != nullptr; right = right->next_in_row) {
    int column = right->column;
    --column_count_[column];
    RecomputeProduct(column);
    if (column_count_[column] == 0 && row_count_[column] != 0) ++singleton_count_;
  }
}

double SparseMatrix::LargestOtherInColumn(const MatrixElement* element, int step) {
  double largest = 0.0;
  for (const MatrixElement* other = *ActiveColumnLink(element->column, step); other != nullptr;
       other = other->next_in_column) {
    if (other != element) largest = std::max(largest, Magnitude(other));
  }
  return largest;
}

MatrixElement** SparseMatrix::ActiveColumnLink(int column, int step) {
  // The elements above row `step` belong to pivots already chosen and never move again, so the
  // last of them is remembered and the walk to the remaining submatrix starts there.
  MatrixElement*& last_upper = last_upper_in_column_[column];
  MatrixElement** link = last_upper != nullptr ? &last_upper->next_in_column : &first_in_column_[column];
  while (*link != nullptr && (*link)->row < step) {
    last_upper = *link;
    link = &last_upper->next_in_column;
  }
  return link;
}

MatrixElement** SparseMatrix::ActiveRowLink(int row, int step) {
  MatrixElement*& last_left = last_left_in_row_[row];
  MatrixElement** link = last_left != nullptr ? &last_left->next_in_row : &first_in_row_[row];
  while (*link != nullptr && (*link)->column < step) {
    last_left = *link;
    link = &last_left->next_in_row;
  }
  return link;
}

void SparseMatrix::SortListsAfterOrdering() {
  // The exchanges leave the lists of finished rows and columns out of order (see ExchangeRows);
  // put every column in ascending row order, then link the rows afresh from the columns.
  for (int column = 1; column <= size_; ++column) {
    bool sorted = true;
    for (MatrixElement* element = first_in_column_[column];
         element != nullptr && element->next_in_column != nullptr; element = element->next_in_column) {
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
    MatrixElement** link = &first_in_column_[column];
    for (MatrixElement* element : sort_buffer_) {
      *link = element;
      link = &element->next_in_column;
    }
    *link = nullptr;
  }
  std::fill(first_in_row_.begin(), first_in_row_.end(), nullptr);
  LinkRows();
}

// --- Pivot search -------------------------------------------------------------------------------

MatrixElement* SparseMatrix::SearchForPivot(int step, bool diagonal_pivoting) {
  if (singleton_count_ > 0) {
    if (MatrixElement* pivot = SearchForSingleton(step)) return pivot;
  }
  if (diagonal_pivoting) {
    if (MatrixElement* pivot = QuickSearchDiagonal(step)) return pivot;
    if (MatrixElement* pivot = SearchDiagonal(step)) return pivot;
  }
  return SearchEntireMatrix(step);
}

MatrixElement* SparseMatrix::SearchForSingleton(int step) {
  // A zero product marks a row or a column with a single element left. Only a singleton on the
  // diagonal is taken here; meeting one off the diagonal ends the stage.
  int zero_products_left = singleton_count_;
  for (int position = 0; position <= size_ - step && zero_products_left > 0; ++position) {
    int index = ScanIndex(position, step, size_);
    if (markowitz_product_[index] != 0) continue;
    MatrixElement* diagonal = diagonal_[index];
    if (diagonal == nullptr) return nullptr;
    double magnitude = Magnitude(diagonal);
    if (magnitude > absolute_threshold_ &&
        magnitude > relative_threshold_ * LargestOtherInColumn(diagonal, step)) {
      --singleton_count_;  // the chosen singleton is used up
      return diagonal;
    }
    --zero_products_left;
  }
  return nullptr;
}

MatrixElement* SparseMatrix::QuickSearchDiagonal(int step) {
  int best_product = kLargestProduct;
  int64_t ties = 0;
  std::array<MatrixElement*, kMaxTiedCandidates> candidates{};
  size_t candidate_count = 0;

  for (int position = 0; position <= size_ - step; ++position) {
    int index = ScanIndex(position, step, size_);
    int product = markowitz_product_[index];
    if (product > best_product) continue;
    MatrixElement* diagonal = diagonal_[index];
    if (diagonal == nullptr) continue;
    double magnitude = Magnitude(diagonal);
    if (magnitude <= absolute_threshold_) continue;

    if (product == 1) {
      // One other element in the row and one in the column: when they mirror each other and the
      // diagonal outweighs both, eliminating it is cheap and safe.
      MatrixElement* other_in_row = diagonal->next_in_row;
      MatrixElement* other_in_column = diagonal->next_in_column;
      if (other_in_row == nullptr && other_in_column == nullptr) {
        other_in_row = *ActiveRowLink(index, step);
        if (other_in_row == diagonal) other_in_row = diagonal->next_in_row;
        other_in_column = *ActiveColumnLink(index, step);
        if (other_in_column == diagonal) other_in_column = diagonal->next_in_column;
      }
      if (other_in_row != nullptr && other_in_column != nullptr &&
          other_in_row->column == other_in_column->row &&
          magnitude >= std::max(Magnitude(other_in_row), Magnitude(other_in_column))) {
        return diagonal;
      }
    }

    if (product < best_product) {
      best_product = product;
      candidates[0] = diagonal;
      candidate_count = 1;
      ties = 0;
    } else {
      if (candidate_count < kMaxTiedCandidates) candidates[candidate_count++] = diagonal;
      if (++ties >= kTiesMultiplier * best_product) break;
    }
  }

  MatrixElement* chosen = nullptr;
  double chosen_ratio = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < candidate_count; ++i) {
    double ratio = LargestOtherInColumn(candidates[i], step) / Magnitude(candidates[i]);
    if (ratio < chosen_ratio) {
      chosen = candidates[i];
      chosen_ratio = ratio;
    }
  }
  if (chosen != nullptr && chosen_ratio < 1.0 / relative_threshold_) return chosen;
  return nullptr;
}

MatrixElement* SparseMatrix::SearchDiagonal(int step) {
  int best_product = kLargestProduct;
  int64_t ties = 0;
  MatrixElement* chosen = nullptr;
  double chosen_ratio = 0.0;

  for (int position = 0; position <= size_ - step; ++position) {
    int index = ScanIndex(position, step, size_);
    int product = markowitz_product_[index];
    if (product > best_product) continue;
    MatrixElement* diagonal = diagonal_[index];
    if (diagonal == nullptr) continue;
    double magnitude = Magnitude(diagonal);
    if (magnitude <= absolute_threshold_) continue;
    double largest_other = LargestOtherInColumn(diagonal, step);
    if (magnitude <= relative_threshold_ * largest_other) continue;
    double ratio = largest_other / magnitude;
    if (product < best_product) {
      best_product = product;
      chosen = diagonal;
      chosen_ratio = ratio;
      ties = 0;
    } else {
      if (chosen == nullptr || ratio < chosen_ratio) {
        chosen = diagonal;
        chosen_ratio = ratio;
      }
      if (++ties >= kTiesMultiplier * best_product) break;
    }
  }
  return chosen;
}

MatrixElement* SparseMatrix::SearchEntireMatrix(int step) {
  MatrixElement* chosen = nullptr;
  double chosen_ratio = 0.0;
  int64_t best_product = std::numeric_limits<int64_t>::max();
  int64_t ties = 0;
  MatrixElement* largest_element = nullptr;
  double largest_magnitude = 0.0;

  for (int column = step; column <= size_; ++column) {
    MatrixElement* first = *ActiveColumnLink(column, step);
    double column_largest = 0.0;
    for (MatrixElement* element = first; element != nullptr; element = element->next_in_column) {
      column_largest = std::max(column_largest, Magnitude(element));
    }
    if (column_largest == 0.0) continue;

    for (MatrixElement* element = first; element != nullptr; element = element->next_in_column) {
      double magnitude = Magnitude(element);
      if (magnitude > largest_magnitude) {
        largest_magnitude = magnitude;
        largest_element = element;
      }
      int64_t product = int64_t{row_count_[element->row]} * column_count_[column];
      if (product > best_product || magnitude <= relative_threshold_ * column_largest ||
          magnitude <= absolute_threshold_) {
        continue;
      }
      double ratio = column_largest / magnitude;
      if (product < best_product) {
        best_product = product;
        chosen = element;
        chosen_ratio = ratio;
        ties = 0;
      } else {
        if (ratio < chosen_ratio) {
          chosen = element;
          chosen_ratio = ratio;
        }
        if (++ties >= kTiesMultiplier * best_product) return chosen;
      }
    }
  }
  if (chosen != nullptr) return chosen;
  // Nothing passes the thresholds: the largest element is the best there is.
  if (largest_element != nullptr) return largest_element;
  error_ = kErrorSingularMatrix;
  return nullptr;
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
  diagonal_[column] = FindDiagonal(column, step);
  diagonal_[row] = FindDiagonal(row, step);
  diagonal_[step] = FindDiagonal(step, step);
  RecomputeProductCountingSingletons(step);
}

void SparseMatrix::ExchangeRows(int step, int lower) {
  // Walk both rows by ascending column; each element keeps its address and moves within its
  // column list to the other row. The columns of the pivots already chosen are walked by nothing
  // until the ordering ends, so there only the row numbers change, and SortListsAfterOrdering
  // puts those columns back in order once.
  MatrixElement* in_step = first_in_row_[step];
  MatrixElement* in_lower = first_in_row_[lower];
  while (in_step != nullptr || in_lower != nullptr) {
    int step_column = in_step != nullptr ? in_step->column : INT_MAX;
    int lower_column = in_lower != nullptr ? in_lower->column : INT_MAX;
    if (step_column < lower_column) {
      MatrixElement* next = in_step->next_in_row;
      if (step_column < step) {
        in_step->row = lower;
      } else {
        MoveWithinList<&MatrixElement::next_in_column, &MatrixElement::row>(
            ActiveColumnLink(step_column, step), in_step, lower);
      }
      in_step = next;
    } else if (lower_column < step_column) {
      MatrixElement* next = in_lower->next_in_row;
      if (lower_column < step) {
        in_lower->row = step;
      } else {
        MoveWithinList<&MatrixElement::next_in_column, &MatrixElement::row>(
            ActiveColumnLink(lower_column, step), in_lower, step);
      }
      in_lower = next;
    } else {
      MatrixElement* next_step = in_step->next_in_row;
      MatrixElement* next_lower = in_lower->next_in_row;
      if (step_column < step) {
        std::swap(in_step->row, in_lower->row);
      } else {
        TradeWithinList<&MatrixElement::next_in_column, &MatrixElement::row>(
            ActiveColumnLink(step_column, step), in_step, in_lower);
      }
      in_step = next_step;
      in_lower = next_lower;
    }
  }
  std::swap(first_in_row_[step], first_in_row_[lower]);
  std::swap(last_left_in_row_[step], last_left_in_row_[lower]);
  std::swap(row_count_[step], row_count_[lower]);
  std::swap(internal_to_external_row_[step], internal_to_external_row_[lower]);
  external_to_internal_row_[internal_to_external_row_[step]] = step;
  external_to_internal_row_[internal_to_external_row_[lower]] = lower;
}

void SparseMatrix::ExchangeColumns(int step, int right) {
  // As ExchangeRows, with rows and columns interchanged.
  MatrixElement* in_step = first_in_column_[step];
  MatrixElement* in_right = first_in_column_[right];
  while (in_step != nullptr || in_right != nullptr) {
    int step_row = in_step != nullptr ? in_step->row : INT_MAX;
    int right_row = in_right != nullptr ? in_right->row : INT_MAX;
    if (step_row < right_row) {
      MatrixElement* next = in_step->next_in_column;
      if (step_row < step) {
        in_step->column = right;
      } else {
        MoveWithinList<&MatrixElement::next_in_row, &MatrixElement::column>(
            ActiveRowLink(step_row, step), in_step, right);
      }
      in_step = next;
    } else if (right_row < step_row) {
      MatrixElement* next = in_right->next_in_column;
      if (right_row < step) {
        in_right->column = step;
      } else {
        MoveWithinList<&MatrixElement::next_in_row, &MatrixElement::column>(
            ActiveRowLink(right_row, step), in_right, step);
      }
      in_right = next;
    } else {
      MatrixElement* next_step = in_step->next_in_column;
      MatrixElement* next_right = in_right->next_in_column;
      if (step_row < step) {
        std::swap(in_step->column, in_right->column);
      } else {
        TradeWithinList<&MatrixElement::next_in_row, &MatrixElement::column>(
            ActiveRowLink(step_row, step), in_step, in_right);
      }
      in_step = next_step;
      in_right = next_right;
    }
  }
  std::swap(first_in_column_[step], first_in_column_[right]);
  std::swap(last_upper_in_column_[step], last_upper_in_column_[right]);
  std::swap(column_count_[step], column_count_[right]);
  std::swap(internal_to_external_column_[step], internal_to_external_column_[right]);
  external_to_internal_column_[internal_to_external_column_[step]] = step;
  external_to_internal_column_[internal_to_external_column_[right]] = right;
}

MatrixElement* SparseMatrix::FindDiagonal(int index, int step) {
  MatrixElement* element = *ActiveColumnLink(index, step);
  while (element != nullptr && element->row < index) element = element->next_in_column;
  return element != nullptr && element->row == index ? element : nullptr;
}

// --- Fill-ins -----------------------------------------------------------------------------------

MatrixElement* SparseMatrix::CreateFillin(int row, int column, MatrixElement** column_link,
                                          MatrixElement** row_search_from) {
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
  element->next_in_column = *column_link;
  *column_link = element;
  InsertIntoRow(element, row_search_from);
  if (row == column) diagonal_[row] = element;

  ++row_count_[row];
  RecomputeProduct(row);
  if (row_count_[row] == 1 && column_count_[row] != 0) --singleton_count_;
  ++column_count_[column];
  RecomputeProduct(column);
  if (column_count_[column] == 1 && row_count_[column] != 0) --singleton_count_;
  return element;
}

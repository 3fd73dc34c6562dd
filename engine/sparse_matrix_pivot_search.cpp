// The sparse matrix's pivot search: for each step of the ordering, four stages in turn (diagonal
// singletons, a quick look at the diagonal, a thorough one, the whole remaining submatrix), each
// preferring the smallest Markowitz product among the elements large enough against their
// columns.
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "core/error_codes.h"
#include "engine/sparse_matrix.h"
#include "engine/sparse_matrix_elements.h"

namespace {

// A search stops once it has seen this many times the best product in ties.
constexpr int64_t kTiesMultiplier = 5;
// The quick diagonal search weighs at most this many tied candidates.
constexpr size_t kMaxTiedCandidates = 101;

// The diagonal searches visit the indices of step k in this order: k first, then from the last
// index down to k + 1. They look only at an index whose product is not above the best one so far
// (best_product, which the visitor lowers) and whose diagonal exists with a magnitude above the
// absolute threshold. visit(index, product, diagonal, magnitude) returns false to stop the scan.
template <typename Visit>
void ScanDiagonals(const std::vector<int>& products, const std::vector<MatrixElement*>& diagonals,
                   int step, int size, double absolute_threshold, const int& best_product,
                   Visit&& visit) {
  for (int position = 0; position <= size - step; ++position) {
    const int index = position == 0 ? step : size - position + 1;
    const int product = products[static_cast<size_t>(index)];
    if (product > best_product) continue;
    MatrixElement* diagonal = diagonals[static_cast<size_t>(index)];
    if (diagonal == nullptr) continue;
    const double magnitude = Magnitude(diagonal);
    if (magnitude <= absolute_threshold) continue;
    if (!visit(index, product, diagonal, magnitude)) return;
  }
}

}  // namespace

double SparseMatrix::LargestOtherInColumn(const MatrixElement* element) const {
  double largest = 0.0;
  for (const MatrixElement* other = FirstActiveInColumn(element->column); other != nullptr;
       other = other->next_in_column) {
    if (other != element) largest = std::max(largest, Magnitude(other));
  }
  return largest;
}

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
    const int index = position == 0 ? step : size_ - position + 1;  // as ScanDiagonals
    if (markowitz_product_[index] != 0) continue;
    MatrixElement* diagonal = diagonal_[index];
    if (diagonal == nullptr) return nullptr;
    double magnitude = Magnitude(diagonal);
    if (magnitude > absolute_threshold_ &&
        magnitude > relative_threshold_ * LargestOtherInColumn(diagonal)) {
      --singleton_count_;  // the chosen singleton is used up
      return diagonal;
    }
    --zero_products_left;
  }
  return nullptr;
}

MatrixElement* SparseMatrix::QuickSearchDiagonal(int step) {
  int best_product = kLargestMarkowitzProduct;
  int64_t ties = 0;
  std::array<MatrixElement*, kMaxTiedCandidates> candidates{};
  size_t candidate_count = 0;
  MatrixElement* accepted = nullptr;

  ScanDiagonals(markowitz_product_, diagonal_, step, size_, absolute_threshold_, best_product,
                [&](int index, int product, MatrixElement* diagonal, double magnitude) {
                  if (product == 1 && OutweighsMirroredNeighbours(index, diagonal, magnitude)) {
                    accepted = diagonal;
                    return false;
                  }
                  if (product < best_product) {
                    best_product = product;
                    candidates[0] = diagonal;
                    candidate_count = 1;
                    ties = 0;
                    return true;
                  }
                  if (candidate_count < kMaxTiedCandidates)
                    candidates[candidate_count++] = diagonal;
                  return ++ties < kTiesMultiplier * best_product;
                });
  if (accepted != nullptr) return accepted;

  MatrixElement* chosen = nullptr;
  double chosen_ratio = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < candidate_count; ++i) {
    double ratio = LargestOtherInColumn(candidates[i]) / Magnitude(candidates[i]);
    if (ratio < chosen_ratio) {
      chosen = candidates[i];
      chosen_ratio = ratio;
    }
  }
  if (chosen != nullptr && chosen_ratio < 1.0 / relative_threshold_) return chosen;
  return nullptr;
}

bool SparseMatrix::OutweighsMirroredNeighbours(int index, MatrixElement* diagonal,
                                               double magnitude) const {
  // One other element in the row and one in the column: when they mirror each other and the
  // diagonal outweighs both, eliminating it is cheap and safe. The diagonal's neighbours are its
  // next elements in row and column order, those two when they lie beyond it; when neither does,
  // the two others themselves.
  MatrixElement* other_in_row = FirstActiveInRow(index);
  if (other_in_row == diagonal) other_in_row = other_in_row->next_in_row;
  MatrixElement* other_in_column = FirstActiveInColumn(index);
  if (other_in_column == diagonal) other_in_column = other_in_column->next_in_column;
  MatrixElement* next_in_row =
      other_in_row != nullptr && other_in_row->column > index ? other_in_row : nullptr;
  MatrixElement* next_in_column =
      other_in_column != nullptr && other_in_column->row > index ? other_in_column : nullptr;
  if (next_in_row != nullptr || next_in_column != nullptr) {
    other_in_row = next_in_row;
    other_in_column = next_in_column;
  }
  return other_in_row != nullptr && other_in_column != nullptr &&
         other_in_row->column == other_in_column->row &&
         magnitude >= std::max(Magnitude(other_in_row), Magnitude(other_in_column));
}

MatrixElement* SparseMatrix::SearchDiagonal(int step) {
  int best_product = kLargestMarkowitzProduct;
  int64_t ties = 0;
  MatrixElement* chosen = nullptr;
  double chosen_ratio = 0.0;

  ScanDiagonals(markowitz_product_, diagonal_, step, size_, absolute_threshold_, best_product,
                [&](int, int product, MatrixElement* diagonal, double magnitude) {
                  const double largest_other = LargestOtherInColumn(diagonal);
                  if (magnitude <= relative_threshold_ * largest_other) return true;
                  const double ratio = largest_other / magnitude;
                  if (product < best_product) {
                    best_product = product;
                    chosen = diagonal;
                    chosen_ratio = ratio;
                    ties = 0;
                    return true;
                  }
                  if (chosen == nullptr || ratio < chosen_ratio) {
                    chosen = diagonal;
                    chosen_ratio = ratio;
                  }
                  return ++ties < kTiesMultiplier * best_product;
                });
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
    // The column's remaining elements, in ascending row order, as ties go to the first.
    sort_buffer_.clear();
    double column_largest = 0.0;
    for (MatrixElement* element = FirstActiveInColumn(column); element != nullptr;
         element = element->next_in_column) {
      sort_buffer_.push_back(element);
      column_largest = std::max(column_largest, Magnitude(element));
    }
    if (column_largest == 0.0) continue;
    std::sort(sort_buffer_.begin(), sort_buffer_.end(),
              [](const MatrixElement* a, const MatrixElement* b) { return a->row < b->row; });

    for (MatrixElement* element : sort_buffer_) {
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

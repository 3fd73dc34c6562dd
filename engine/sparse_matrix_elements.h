// What the sparse matrix's sources share about its elements: the doubly linked row and column
// lists (one template for both, chosen by which links and which position it uses), an element's
// magnitude and the capped Markowitz product. Used only by the sparse matrix's own sources.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/sparse_matrix.h"

template <MatrixElement* MatrixElement::*kNext, MatrixElement* MatrixElement::*kPrevious,
          int MatrixElement::*kPosition>
struct ElementList {
  MatrixElement*& head;
  MatrixElement*& tail;

  void Unlink(MatrixElement* element) const {
    MatrixElement* previous = element->*kPrevious;
    MatrixElement* next = element->*kNext;
    (previous != nullptr ? previous->*kNext : head) = next;
    (next != nullptr ? next->*kPrevious : tail) = previous;
  }

  // Links the element in after `previous` (at the front for null).
  void InsertAfter(MatrixElement* previous, MatrixElement* element) const {
    MatrixElement* next = previous != nullptr ? previous->*kNext : head;
    element->*kPrevious = previous;
    element->*kNext = next;
    (previous != nullptr ? previous->*kNext : head) = element;
    (next != nullptr ? next->*kPrevious : tail) = element;
  }

  // Links the element in at its place in a sorted list. Appending needs no search.
  void InsertSorted(MatrixElement* element) const {
    const int position = element->*kPosition;
    MatrixElement* previous = tail;
    if (previous != nullptr && previous->*kPosition > position) {
      previous = nullptr;
      MatrixElement* next = head;
      while (next != nullptr && next->*kPosition < position) {
        previous = next;
        next = next->*kNext;
      }
    }
    InsertAfter(previous, element);
  }
};

using ColumnList = ElementList<&MatrixElement::next_in_column, &MatrixElement::previous_in_column,
                               &MatrixElement::row>;
using RowList = ElementList<&MatrixElement::next_in_row, &MatrixElement::previous_in_row,
                            &MatrixElement::column>;

// The magnitude the pivot search compares: |real| + |imaginary|.
inline double Magnitude(const MatrixElement* element) {
  return std::fabs(element->value->real) + std::fabs(element->value->imaginary);
}

// Markowitz products are held at most at this value.
constexpr int kLargestMarkowitzProduct = 2147483646;

inline int CappedProduct(int row_count, int column_count) {
  int64_t product = int64_t{row_count} * column_count;
  return product >= kLargestMarkowitzProduct ? kLargestMarkowitzProduct : static_cast<int>(product);
}

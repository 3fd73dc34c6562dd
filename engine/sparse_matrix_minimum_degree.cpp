// The first ordering of a large matrix: the diagonal taken in approximate minimum degree order of
// the pattern of A + A^T. The rows and columns are renumbered to that order at once, the fill the
// order brings is found column by column (the rows reached from a column's entries through the
// lower factor's columns already known) and written into the factor index, and the numbers are
// then worked out by the refactorization through that index, which walks arrays in order instead
// of linked lists. The fill-ins get linked records only when something walks the lists. A pivot
// that fails the thresholds (or a missing diagonal) gives the matrix back with its values as they
// came, for the Markowitz search with its row and column exchanges.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/error_codes.h"
#include "core/heap_pages.h"
#include "engine/minimum_degree_ordering.h"
#include "engine/singleton_pivots.h"
#include "engine/sparse_matrix.h"
#include "engine/sparse_matrix_elements.h"

namespace {

// |re| + |im| of the pivot whose reciprocal is stored at `reciprocal` (one double, or a pair).
double PivotMagnitudeFromReciprocal(const double* reciprocal, bool complex) {
  if (!complex) return 1.0 / std::fabs(reciprocal[0]);
  const double a = reciprocal[0];
  const double b = reciprocal[1];
  return (std::fabs(a) + std::fabs(b)) / (a * a + b * b);
}

// Whether the fill pass places a column's own elements by row and sweeps the rows, rather than
// sorting them: for a column holding a good part of all rows (a supply node's).
bool SweptByRow(size_t own_count, size_t size) { return own_count * 16 >= size && own_count > 16; }

}  // namespace

bool SparseMatrix::FactorInMinimumDegreeOrder() {
  for (int index = 1; index <= size_; ++index) {
    if (diagonal_[index] == nullptr) return false;
  }
  int singleton_pivots = 0;
  // Where running out of memory leaves the matrix: untouched until the renumbering; then with
  // the structure listed but only partly given to the new order; then with the new order's
  // structure whole in the factor index's entries.
  enum class Stage { kUntouched, kRenumbering, kStructureIndexed } stage = Stage::kUntouched;
  try {
    {
      // Every element once, column by column in the numbering as it came, and its row beside it
      // (the passes below walk these arrays rather than the lists and the records). They are
      // freed before the factor index is completed, whose arrays then take their memory.
      LargeArray<StructureEntry> by_column;
      std::vector<int> column_begin;
      LargeArray<int> rows;
      size_t movable_fillins = 0;
      size_t fillins_without_records = 0;
      std::vector<int> order;
      bool renumbered = false;
      try {
        // Of the last order's factor index only the entries are read from here on (the listing,
        // and the lists' fill-ins should memory run out before the renumbering): the rest goes
        // back before the listing and the ordering take memory.
        {
          FactorIndex& index = factor_index_;
          LargeArray<int>().swap(index.upper_column);
          LargeArray<int>().swap(index.upper_slot);
          LargeArray<int>().swap(index.lower_row);
          LargeArray<int>().swap(index.lower_run);
          LargeArray<double>().swap(index.lower_values);
          LargeArray<double>().swap(index.upper_values);
        }
        ListStructure(by_column, column_begin, rows, movable_fillins, fillins_without_records);
        order = MinimumDegreeOrder(column_begin, rows, singleton_pivots);
        stage = Stage::kRenumbering;
        // The fill of the last order is listed: the factor index of that order is not needed any
        // more, and its memory goes back before the new order's arrays are made. So does the
        // array of the fill-ins' values when no record addresses it.
        ReleaseFactorIndex();
        const size_t movable_records = movable_fillins - fillins_without_records;
        if (movable_records == 0) ReleaseFillinValues();
        RenumberSymmetrically(order, by_column, column_begin, rows);
        renumbered = true;
        CreateFillOfOrder(order, by_column, column_begin, rows, movable_records);
        // The listed fill-ins without records stay so, beside the new ones.
        unlinked_fillins_ += fillins_without_records;
        stage = Stage::kStructureIndexed;
      } catch (const std::bad_alloc&) {
        // Renumbered or not, the fill-ins of the last order that had no records get them now,
        // so that the structure stays whole.
        if (stage == Stage::kRenumbering) {
          RecordListedFillins(by_column, column_begin, rows, order, renumbered);
        }
        throw;
      }
    }
    CompleteFactorIndex(false);
  } catch (const std::bad_alloc&) {
    error_ = kErrorOutOfMemory;
    // Untouched, the matrix keeps the last order's structure as it was; with the new order's
    // structure in the factor index, the lists stay as that order left them, for the next
    // ordering or lookup to read.
    if (stage == Stage::kRenumbering) SortListsAfterOrdering();
    return false;
  }

  // When a pivot fails, the elements get back the values they came with (the fill-ins made hold
  // zeros) for the Markowitz search.
  std::vector<ElementValue> loaded;
  try {
    loaded = EntryValues();
  } catch (const std::bad_alloc&) {
    DropUnlinkedFillins();
    SortListsAfterOrdering();
    error_ = kErrorOutOfMemory;
    return false;
  }
  if (Refactor() == kOk && PivotsPassThresholds(singleton_pivots)) return true;
  RestoreEntryValues(loaded);
  error_ = kOk;
  factored_ = false;
  // The Markowitz search walks the lists, fill-ins and all.
  if (!LinkFillinsOfOrder()) {
    DropUnlinkedFillins();
    SortListsAfterOrdering();
    error_ = kErrorOutOfMemory;
  }
  return false;
}

void SparseMatrix::ListStructure(LargeArray<StructureEntry>& by_column,
                                 std::vector<int>& column_begin, LargeArray<int>& rows,
                                 size_t& movable_fillins, size_t& fillins_without_records) const {
  const size_t n = static_cast<size_t>(size_);
  by_column.clear();
  by_column.reserve(static_cast<size_t>(element_count_));
  rows.clear();
  rows.reserve(static_cast<size_t>(element_count_));
  column_begin.assign(n + 2, 0);
  movable_fillins = 0;
  fillins_without_records = 0;
  // While the last minimum degree ordering's fill-ins have no records, its factor index holds the
  // whole structure of the columns it ordered in ascending row order, and each list holds the
  // column's own elements in no order: they are found by row.
  const FactorIndex& index = factor_index_;
  const int indexed_columns = lists_unlinked_ ? static_cast<int>(index.column_start.size()) - 2 : 0;
  std::vector<MatrixElement*> by_row;
  if (indexed_columns > 0) by_row.assign(n + 1, nullptr);
  for (int column = 1; column <= size_; ++column) {
    column_begin[static_cast<size_t>(column)] = static_cast<int>(by_column.size());
    if (column > indexed_columns) {
      for (MatrixElement* element = first_in_column_[column]; element != nullptr;
           element = element->next_in_column) {
        by_column.emplace_back(element);
        rows.push_back(element->row);
        if (element->movable_fillin) ++movable_fillins;
      }
      continue;
    }
    for (MatrixElement* element = first_in_column_[column]; element != nullptr;
         element = element->next_in_column) {
      by_row[static_cast<size_t>(element->row)] = element;
    }
    const size_t end = static_cast<size_t>(index.column_start[static_cast<size_t>(column) + 1]);
    for (size_t entry = static_cast<size_t>(index.column_start[static_cast<size_t>(column)]);
         entry < end; ++entry) {
      const int row = index.entry_row[entry];
      MatrixElement* element = by_row[static_cast<size_t>(row)];
      if (element != nullptr) {
        by_row[static_cast<size_t>(row)] = nullptr;
        by_column.emplace_back(element);
        if (element->movable_fillin) ++movable_fillins;
      } else {
        by_column.push_back(StructureEntry::FillinWithoutRecord());
        ++movable_fillins;
        ++fillins_without_records;
      }
      rows.push_back(row);
    }
  }
  column_begin[n + 1] = static_cast<int>(by_column.size());
}

void SparseMatrix::ReleaseFactorIndex() {
  ForgetKeptInputs();
  factor_index_ = FactorIndex{};
}

void SparseMatrix::RecordListedFillins(const LargeArray<StructureEntry>& by_column,
                                       const std::vector<int>& column_begin,
                                       const LargeArray<int>& rows, const std::vector<int>& order,
                                       bool renumbered) {
  // The listed fill-ins are counted already; they leave the factor index for the lists.
  size_t left = unlinked_fillins_;
  lists_unlinked_ = false;
  unlinked_fillins_ = 0;
  try {
    if (column_begin.empty()) throw std::bad_alloc();
    const size_t n = static_cast<size_t>(size_);
    // Renumbered, a listed column's entries are the column at its new place, and `rows` holds
    // the new numbers.
    std::vector<int> position(n + 1, 0);
    for (size_t index = 1; index <= n; ++index) position[index] = static_cast<int>(index);
    if (renumbered) {
      for (size_t k = 0; k < n; ++k) position[static_cast<size_t>(order[k])] = static_cast<int>(k) + 1;
    }
    for (size_t old_column = 1; old_column <= n; ++old_column) {
      const int column = position[old_column];
      for (int i = column_begin[old_column]; i < column_begin[old_column + 1]; ++i) {
        const StructureEntry entry = by_column[static_cast<size_t>(i)];
        if (entry.Element() != nullptr) continue;
        // A record with a value slot of its own, holding zero.
        MatrixElement* element = TakeElement(fillin_pool_);
        --element_count_;
        --left;
        element->row = rows[static_cast<size_t>(i)];
        element->column = column;
        element->movable_fillin = true;
        ColumnList list{first_in_column_[column], last_in_column_[column]};
        list.InsertAfter(list.tail, element);
      }
    }
  } catch (const std::bad_alloc&) {
    // The fill-ins that got no record are gone; the next ordering finds them again.
    element_count_ -= static_cast<int>(left);
    fillin_pool_.handed_out -= static_cast<int>(left);
  }
}

void SparseMatrix::ReleaseFillinValues() {
  ++storage_serial_;
  fillin_values_.reset();
  spare_fillin_values_.reset();
  spare_fillin_capacity_ = 0;
  fillin_value_count_ = 0;
  fillin_capacity_ = 0;
}

std::vector<int> SparseMatrix::MinimumDegreeOrder(const std::vector<int>& column_begin,
                                                 const LargeArray<int>& rows,
                                                 int& singleton_pivots) const {
  // The pattern of A + A^T without the diagonal, vertex v for internal index v + 1, each edge
  // once from both ends.
  const size_t n = static_cast<size_t>(size_);
  // The pivots that make no fill go first; the graph holds the others, vertex v for the v-th of
  // them in index order.
  std::vector<int> order = SingletonPivotOrder(size_, column_begin, rows);
  singleton_pivots = static_cast<int>(order.size());
  std::vector<int> vertex_of(n + 1, -1);
  std::vector<int> index_of_vertex;
  {
    std::vector<char> taken(n + 1, 0);
    for (int index : order) taken[static_cast<size_t>(index)] = 1;
    for (size_t index = 1; index <= n; ++index) {
      if (taken[index]) continue;
      vertex_of[index] = static_cast<int>(index_of_vertex.size());
      index_of_vertex.push_back(static_cast<int>(index));
    }
  }
  const size_t vertices = index_of_vertex.size();
  if (vertices == 0) return order;
  // Each entry (row, column) off the diagonal between two of them, in column order, gives the
  // row's vertex the column's as a neighbour and the other way round.
  auto for_each_pair = [&](auto&& visit) {
    for (size_t column = 1; column <= n; ++column) {
      const int column_vertex = vertex_of[column];
      if (column_vertex < 0) continue;
      for (int i = column_begin[column]; i < column_begin[column + 1]; ++i) {
        const int row = rows[static_cast<size_t>(i)];
        const int row_vertex = vertex_of[static_cast<size_t>(row)];
        if (row != static_cast<int>(column) && row_vertex >= 0) visit(row_vertex, column_vertex);
      }
    }
  };
  std::vector<int> start(vertices + 1, 0);
  for_each_pair([&](int row, int col) {
    ++start[static_cast<size_t>(row) + 1];
    ++start[static_cast<size_t>(col) + 1];
  });
  for (size_t v = 0; v < vertices; ++v) start[v + 1] += start[v];
  LargeArray<int> neighbours(static_cast<size_t>(start[vertices]));  // each place written below
  std::vector<int> fill(start.begin(), start.end() - 1);
  for_each_pair([&](int row, int col) {
    neighbours[static_cast<size_t>(fill[static_cast<size_t>(row)]++)] = col;
    neighbours[static_cast<size_t>(fill[static_cast<size_t>(col)]++)] = row;
  });
  // An entry and its mirror give the same edge twice: keep it once.
  std::vector<int> seen(vertices, -1);
  std::vector<int> unique_start(vertices + 1, 0);
  size_t kept = 0;
  for (size_t v = 0; v < vertices; ++v) {
    const int begin = start[v];
    const int end = start[v + 1];
    unique_start[v] = static_cast<int>(kept);
    for (int i = begin; i < end; ++i) {
      const int w = neighbours[static_cast<size_t>(i)];
      if (seen[static_cast<size_t>(w)] == static_cast<int>(v)) continue;
      seen[static_cast<size_t>(w)] = static_cast<int>(v);
      neighbours[kept++] = w;
    }
  }
  unique_start[vertices] = static_cast<int>(kept);
  neighbours.resize(kept);
  std::vector<int>().swap(start);
  std::vector<int>().swap(fill);
  std::vector<int>().swap(seen);

  for (int vertex : ApproximateMinimumDegreeOrder(static_cast<int>(vertices), unique_start,
                                                  std::move(neighbours))) {
    order.push_back(index_of_vertex[static_cast<size_t>(vertex)]);
  }
  return order;
}

void SparseMatrix::RenumberSymmetrically(const std::vector<int>& order,
                                         const LargeArray<StructureEntry>& by_column,
                                         const std::vector<int>& column_begin,
                                         LargeArray<int>& rows) {
  // Row and column `order[k]` move to position k + 1 together, and their lists with them. The
  // elements (and `rows`) take their new numbers from a walk of the columns; the columns are put
  // in order and the rows linked afresh by CreateFillOfOrder.
  const size_t n = static_cast<size_t>(size_);
  std::vector<int> position(n + 1, 0);
  for (size_t k = 0; k < n; ++k) position[static_cast<size_t>(order[k])] = static_cast<int>(k) + 1;
  auto permute = [&](auto& entries) {
    std::vector<std::remove_reference_t<decltype(entries[0])>> moved(n);
    for (size_t k = 0; k < n; ++k) moved[k] = entries[static_cast<size_t>(order[k])];
    std::copy(moved.begin(), moved.end(), entries.begin() + 1);
  };
  permute(first_in_row_);
  permute(last_in_row_);
  permute(first_in_column_);
  permute(last_in_column_);
  permute(diagonal_);
  permute(internal_to_external_row_);
  permute(internal_to_external_column_);
  for (int index = 1; index <= size_; ++index) {
    external_to_internal_row_[static_cast<size_t>(internal_to_external_row_[index])] = index;
    external_to_internal_column_[static_cast<size_t>(internal_to_external_column_[index])] = index;
  }
  for (size_t old_column = 1; old_column <= n; ++old_column) {
    const int column = position[old_column];
    for (int i = column_begin[old_column]; i < column_begin[old_column + 1]; ++i) {
      const int row = position[static_cast<size_t>(rows[static_cast<size_t>(i)])];
      rows[static_cast<size_t>(i)] = row;
      if (MatrixElement* element = by_column[static_cast<size_t>(i)].Element()) {
        element->row = row;
        element->column = column;
      }
    }
  }
}

void SparseMatrix::CreateFillOfOrder(const std::vector<int>& order,
                                     const LargeArray<StructureEntry>& by_column,
                                     const std::vector<int>& column_begin,
                                     const LargeArray<int>& rows, size_t movable_records) {
  // Eliminating in index order, column k of the factors holds the rows reached from column k's
  // entries by way of the lower factor's columns j < k: from a reached row j < k, every row of
  // L(:, j). The first pass finds only the rows, into compact index arrays; the second knows the
  // whole fill and writes the factor index's entries column by column in ascending row order (its
  // own elements and its fill-in rows, each sorted, merged), giving every movable fill-in with a
  // record its value slot in factor order. The new fill-ins get no records and no values (they
  // load as zero; the factor arrays hold their factors), and the lists stay as they are (each
  // holding its own elements, in no order) until something walks them: LinkFillinsOfOrder.
  const size_t n = static_cast<size_t>(size_);
  std::vector<int> lower_start(n + 2, 0);
  LargeArray<int> lower_rows;
  lower_rows.reserve(static_cast<size_t>(element_count_));
  std::vector<int> fill_start(n + 2, 0);  // column k's fill-in rows are [start[k], start[k + 1])
  LargeArray<int> fill_rows;
  fill_rows.reserve(static_cast<size_t>(element_count_));
  std::vector<int> reached_at(n + 1, 0);
  std::vector<int> pending;
  // Per column of the lower factor, the end of the part the search walks (the rest is pruned).
  std::vector<int> searched_end(n + 2, 0);
  std::vector<int> prunable;
  // The largest column sorted in a list of its own elements, and whether a column is swept by row.
  size_t largest_listed_column = 0;
  bool swept_column = false;
  for (int column = 1; column <= size_; ++column) {
    fill_start[static_cast<size_t>(column)] = static_cast<int>(fill_rows.size());
    const size_t old_column = static_cast<size_t>(order[static_cast<size_t>(column) - 1]);
    const size_t own_count =
        static_cast<size_t>(column_begin[old_column + 1] - column_begin[old_column]);
    if (SweptByRow(own_count, n)) {
      swept_column = true;
    } else {
      largest_listed_column = std::max(largest_listed_column, own_count);
    }
    for (int i = column_begin[old_column]; i < column_begin[old_column + 1]; ++i) {
      const int row = rows[static_cast<size_t>(i)];
      reached_at[static_cast<size_t>(row)] = column;
      if (row < column) pending.push_back(row);
      if (row > column) lower_rows.push_back(row);
    }
    prunable.clear();
    while (!pending.empty()) {
      const int row = pending.back();
      pending.pop_back();
      const int searched_to = searched_end[static_cast<size_t>(row)];
      for (int i = lower_start[static_cast<size_t>(row)]; i < searched_to; ++i) {
        const int below = lower_rows[static_cast<size_t>(i)];
        if (below == column && searched_to == lower_start[static_cast<size_t>(row) + 1]) {
          prunable.push_back(row);
        }
        if (reached_at[static_cast<size_t>(below)] == column) continue;
        reached_at[static_cast<size_t>(below)] = column;
        fill_rows.push_back(below);
        if (below < column) pending.push_back(below);
        if (below > column) lower_rows.push_back(below);
      }
    }
    lower_start[static_cast<size_t>(column) + 1] = static_cast<int>(lower_rows.size());
    searched_end[static_cast<size_t>(column)] = static_cast<int>(lower_rows.size());
    // A column j of the lower factor with an entry in this row, reached from this column, needs
    // searching only down to this row from now on: every row below that it reaches, this column
    // reaches too.
    for (int row : prunable) {
      const auto first = lower_rows.begin() + lower_start[static_cast<size_t>(row)];
      const auto last = lower_rows.begin() + lower_start[static_cast<size_t>(row) + 1];
      const auto kept = std::partition(first, last, [column](int r) { return r <= column; });
      searched_end[static_cast<size_t>(row)] = static_cast<int>(kept - lower_rows.begin());
    }
  }
  fill_start[n + 1] = static_cast<int>(fill_rows.size());
  LargeArray<int>().swap(lower_rows);
  std::vector<int>().swap(searched_end);
  std::vector<int>().swap(reached_at);

  // Everything the second pass needs is allocated first: running out of memory leaves the lists
  // and the values as they are.
  const size_t fill_count = fill_rows.size();
  SizeFactorEntries(by_column.size() + fill_count);
  std::vector<StructureEntry> by_position;
  if (swept_column) by_position.assign(n + 1, StructureEntry());
  std::vector<std::pair<int, StructureEntry>> own_elements;  // (row, element)
  own_elements.reserve(largest_listed_column);
  size_t capacity = 0;
  LargeBlock<ElementValue> values;
  if (movable_records > 0) values = NewFillinValues(movable_records, capacity);

  FactorIndex& index = factor_index_;
  size_t entry = 0;
  size_t next_value = 0;
  for (int column = 1; column <= size_; ++column) {
    // Writes the entry of the value at `row` (null: a fill-in without a record).
    auto append = [&](ElementValue* value, int row) {
      if (row == column) index.diagonal_entry[static_cast<size_t>(column)] = static_cast<int>(entry);
      index.entry_row[entry] = row;
      index.entry_value[entry] = value != nullptr ? &value->real : nullptr;
      ++entry;
    };
    auto append_own = [&](StructureEntry own, int row) {
      MatrixElement* element = own.Element();
      if (element == nullptr) {
        // A fill-in of the last ordering without a record: it stays so.
        append(nullptr, row);
        return;
      }
      if (element->movable_fillin) {
        values[next_value] = *element->value;
        element->value = &values[next_value++];
      }
      append(element->value, row);
    };
    auto append_fillin = [&](int row) { append(nullptr, row); };
    // Its fill-in rows, sorted as plain indices, made as the merge with its own elements, in
    // ascending row order, reaches them.
    const auto fill_first = fill_rows.begin() + fill_start[static_cast<size_t>(column)];
    const auto fill_last = fill_rows.begin() + fill_start[static_cast<size_t>(column) + 1];
    std::sort(fill_first, fill_last);
    const size_t old_column = static_cast<size_t>(order[static_cast<size_t>(column) - 1]);
    const int own_begin = column_begin[old_column];
    const int own_end = column_begin[old_column + 1];
    const size_t own_count = static_cast<size_t>(own_end - own_begin);
    index.column_start[static_cast<size_t>(column)] = static_cast<int>(entry);
    auto fill = fill_first;
    if (SweptByRow(own_count, n)) {
      // A column holding a good part of all rows (a supply node's): placed by row and swept.
      for (int i = own_begin; i < own_end; ++i) {
        by_position[static_cast<size_t>(rows[static_cast<size_t>(i)])] =
            by_column[static_cast<size_t>(i)];
      }
      for (size_t row = 1; row <= n; ++row) {
        if (const StructureEntry element = by_position[row]; !element.Empty()) {
          by_position[row] = StructureEntry();
          append_own(element, static_cast<int>(row));
        } else if (fill != fill_last && *fill == static_cast<int>(row)) {
          ++fill;
          append_fillin(static_cast<int>(row));
        }
      }
      continue;
    }
    own_elements.clear();
    for (int i = own_begin; i < own_end; ++i) {
      own_elements.emplace_back(rows[static_cast<size_t>(i)], by_column[static_cast<size_t>(i)]);
    }
    if (own_count <= 16) {
      for (size_t i = 1; i < own_count; ++i) {
        const std::pair<int, StructureEntry> element = own_elements[i];
        size_t j = i;
        for (; j > 0 && own_elements[j - 1].first > element.first; --j)
          own_elements[j] = own_elements[j - 1];
        own_elements[j] = element;
      }
    } else {
      std::sort(own_elements.begin(), own_elements.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    auto own = own_elements.begin();
    while (own != own_elements.end() || fill != fill_last) {
      if (fill == fill_last || (own != own_elements.end() && own->first < *fill)) {
        append_own(own->second, own->first);
        ++own;
      } else {
        append_fillin(*fill++);
      }
    }
  }
  rows_linked_ = true;
  InstallFillinValues(std::move(values), next_value, capacity);
  // The new fill-ins count as elements from now on, records or not.
  lists_unlinked_ = true;
  unlinked_fillins_ = fill_count;
  fillin_pool_.handed_out += static_cast<int>(fill_count);
  element_count_ += static_cast<int>(fill_count);
}

bool SparseMatrix::LinkFillinsOfOrder() {
  if (!lists_unlinked_) return true;
  // Entries without values get them: the kept inputs no longer line up with the entries.
  ForgetKeptInputs();
  // Each column from its entries in the factor index, in ascending row order: its own elements
  // found by row, a new record for each fill-in, whose value slot its entry then names, holding
  // its factor when the matrix holds factors (as the elements do) and zero otherwise. Then the
  // rows from the columns.
  // The order's columns (the matrix may have grown since, by indices without elements yet).
  FactorIndex& index = factor_index_;
  const int ordered_size = static_cast<int>(index.column_start.size()) - 2;
  const size_t parts = index.values_complex ? 2 : 1;
  const bool holds_factors = factored_ && !index.pivot_values.empty();
  const size_t n = static_cast<size_t>(size_);
  std::vector<MatrixElement*> by_row;
  MatrixElement* next_record = nullptr;
  try {
    by_row.assign(n + 1, nullptr);
    next_record = TakeFillinRecords(unlinked_fillins_);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int column = 1; column <= ordered_size; ++column) {
    ColumnList list{first_in_column_[column], last_in_column_[column]};
    for (MatrixElement* element = list.head; element != nullptr; element = element->next_in_column) {
      by_row[static_cast<size_t>(element->row)] = element;
    }
    list.head = nullptr;
    list.tail = nullptr;
    const size_t end = static_cast<size_t>(index.column_start[static_cast<size_t>(column) + 1]);
    for (size_t entry = static_cast<size_t>(index.column_start[static_cast<size_t>(column)]);
         entry < end; ++entry) {
      const int row = index.entry_row[entry];
      MatrixElement* element = by_row[static_cast<size_t>(row)];
      if (element != nullptr) {
        by_row[static_cast<size_t>(row)] = nullptr;
      } else {
        element = next_record++;
        element->row = row;
        element->column = column;
        element->movable_fillin = true;
        *element->value = ElementValue{0.0, 0.0};
        if (holds_factors) std::copy_n(FactorCopyOf(column, entry), parts, &element->value->real);
        index.entry_value[entry] = &element->value->real;
      }
      list.InsertAfter(list.tail, element);
    }
  }
  LinkRows();
  lists_unlinked_ = false;
  unlinked_fillins_ = 0;
  return true;
}

void SparseMatrix::DropUnlinkedFillins() {
  if (!lists_unlinked_) return;
  fillin_pool_.handed_out -= static_cast<int>(unlinked_fillins_);
  element_count_ -= static_cast<int>(unlinked_fillins_);
  lists_unlinked_ = false;
  unlinked_fillins_ = 0;
}

bool SparseMatrix::PivotsPassThresholds(int singleton_pivots) const {
  // The test of the Markowitz search, on the values the elimination met: each pivot larger than
  // the absolute threshold and than the relative threshold times the largest other element of its
  // column below it (the lower factor). A pivot alone in its row or column changes no other entry
  // when it is eliminated, so a large lower column beside it grows nothing: it passes on the
  // absolute threshold alone (a supply node's capacitors may be far larger than its source's 1).
  const FactorIndex& index = factor_index_;
  for (int column = 1; column <= size_; ++column) {
    const size_t c = static_cast<size_t>(column);
    const size_t parts = complex_ ? 2 : 1;
    const double pivot = PivotMagnitudeFromReciprocal(&index.pivot_values[c * parts], complex_);
    if (!(pivot > absolute_threshold_)) return false;
    if (column <= singleton_pivots) continue;
    double largest = 0.0;
    for (int lower = index.lower_start[c]; lower < index.lower_start[c + 1]; ++lower) {
      const double* value = &index.lower_values[static_cast<size_t>(lower) * parts];
      largest = std::max(largest, std::fabs(value[0]) + (complex_ ? std::fabs(value[1]) : 0.0));
    }
    if (!(pivot > relative_threshold_ * largest)) return false;
  }
  return true;
}

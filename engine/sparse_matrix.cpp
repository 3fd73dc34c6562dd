// The sparse matrix's storage: creation and growth, the external-to-internal index maps, element
// lookup and creation from stable pooled blocks, the row lists, clearing and the diagonal
// conductance.
#include "engine/sparse_matrix.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>

#include "core/error_codes.h"
#include "core/heap_pages.h"
#include "engine/sparse_matrix_elements.h"

namespace {

// The internal arrays always have room for at least this many indices.
constexpr int kMinimumAllocatedSize = 6;
// The smallest block opened once the first one is full. Later blocks double the pool, so that a
// large matrix is held in a few long runs of values.
constexpr int kSmallestBlock = 31;
constexpr int kLargestBlock = 1 << 24;

// An allocated length grown by half (truncated), at least `needed`; the growth by half stops at
// the int range.
int GrownLength(int current, int needed) {
  int64_t grown = std::min<int64_t>(int64_t{current} * 3 / 2, INT_MAX);
  return static_cast<int>(std::max<int64_t>(grown, needed));
}

// Resizes an index map to entries 0..length, the new entries mapping each index to itself.
void ResizeIdentity(std::vector<int>& map, int length) {
  size_t old_size = map.size();
  map.resize(static_cast<size_t>(length) + 1);
  if (map.size() > old_size) {
    std::iota(map.begin() + static_cast<ptrdiff_t>(old_size), map.end(),
              static_cast<int>(old_size));
  }
}

}  // namespace

std::unique_ptr<SparseMatrix> SparseMatrix::Create(int size, bool complex,
                                                   double relative_threshold, int& error) {
  if (size < 0) {
    error = kErrorMatrixBadRequest;
    return nullptr;
  }
  try {
    std::unique_ptr<SparseMatrix> matrix(new SparseMatrix());
    int allocated = std::max(size, kMinimumAllocatedSize);
    matrix->allocated_size_ = allocated;
    matrix->allocated_external_size_ = allocated;
    matrix->complex_ = complex;
    matrix->size_ = size;
    matrix->external_size_ = size;
    matrix->relative_threshold_ = relative_threshold;
    matrix->diagonal_.assign(static_cast<size_t>(allocated) + 1, nullptr);
    matrix->first_in_column_.assign(static_cast<size_t>(allocated) + 1, nullptr);
    matrix->first_in_row_.assign(static_cast<size_t>(allocated) + 1, nullptr);
    matrix->last_in_column_.assign(static_cast<size_t>(allocated) + 1, nullptr);
    matrix->last_in_row_.assign(static_cast<size_t>(allocated) + 1, nullptr);
    matrix->column_finger_.assign(static_cast<size_t>(allocated) + 1, nullptr);
    ResizeIdentity(matrix->internal_to_external_row_, allocated);
    ResizeIdentity(matrix->internal_to_external_column_, allocated);
    matrix->external_to_internal_row_.assign(static_cast<size_t>(allocated) + 1, -1);
    matrix->external_to_internal_column_.assign(static_cast<size_t>(allocated) + 1, -1);
    matrix->external_to_internal_row_[0] = 0;
    matrix->external_to_internal_column_[0] = 0;
    error = kOk;
    return matrix;
  } catch (const std::bad_alloc&) {
    error = kErrorOutOfMemory;
    return nullptr;
  }
}

int CreateSparseMatrix(std::unique_ptr<SparseMatrix>& matrix, double relative_threshold) {
  int error = kOk;
  matrix = SparseMatrix::Create(0, true, relative_threshold, error);
  return error;
}

SparseMatrix::~SparseMatrix() = default;

void SparseMatrix::Destroy(std::unique_ptr<SparseMatrix>& matrix) { matrix.reset(); }

int SparseMatrix::GetError(const SparseMatrix* matrix) {
  return matrix != nullptr ? matrix->error_ : kErrorOutOfMemory;
}

int SparseMatrix::InternalRowOf(int external_row) const {
  if (external_row < 0 || external_row > allocated_external_size_) return -1;
  return external_to_internal_row_[external_row];
}

double* SparseMatrix::GetElement(int row, int column) {
  if (row < 0 || column < 0) {
    error_ = kErrorMatrixBadRequest;
    return nullptr;
  }
  // Ground has no equation: what is stamped there lands in a spare element that nothing reads.
  if (row == 0 || column == 0) return &scratch_element_.real;
  try {
    int internal_row = 0;
    int internal_column = 0;
    TranslateExternal(row, column, internal_row, internal_column);
    MatrixElement* element = FindOrCreateElement(internal_row, internal_column);
    if (element->movable_fillin) PinFillin(element);
    return &element->value->real;
  } catch (const std::bad_alloc&) {
    error_ = kErrorOutOfMemory;
    return nullptr;
  }
}

void SparseMatrix::TranslateExternal(int row, int column, int& internal_row, int& internal_column) {
  int largest = std::max(row, column);
  if (largest > allocated_external_size_) {
    int grown = GrownLength(allocated_external_size_, largest);
    external_to_internal_row_.resize(static_cast<size_t>(grown) + 1, -1);
    external_to_internal_column_.resize(static_cast<size_t>(grown) + 1, -1);
    allocated_external_size_ = grown;
  }
  external_size_ = std::max(external_size_, largest);
  // An index gets the next internal index the first time it comes, as a row or as a column; the
  // row and the column of one external index start out at the same internal position.
  AssignInternalIndex(row);
  AssignInternalIndex(column);
  internal_row = external_to_internal_row_[row];
  internal_column = external_to_internal_column_[column];
}

void SparseMatrix::AssignInternalIndex(int external_index) {
  if (external_to_internal_row_[external_index] != -1) return;
  int index = current_size_ + 1;
  if (index > size_) EnlargeTo(index);
  current_size_ = index;
  external_to_internal_row_[external_index] = index;
  external_to_internal_column_[external_index] = index;
  internal_to_external_row_[index] = external_index;
  internal_to_external_column_[index] = external_index;
}

void SparseMatrix::EnlargeTo(int new_size) {
  if (new_size > allocated_size_) {
    int grown = GrownLength(allocated_size_, new_size);
    size_t length = static_cast<size_t>(grown) + 1;
    ResizeIdentity(internal_to_external_row_, grown);
    ResizeIdentity(internal_to_external_column_, grown);
    diagonal_.resize(length, nullptr);
    first_in_column_.resize(length, nullptr);
    first_in_row_.resize(length, nullptr);
    last_in_column_.resize(length, nullptr);
    last_in_row_.resize(length, nullptr);
    column_finger_.resize(length, nullptr);
    FreeInternalVectors();
    allocated_size_ = grown;
  }
  size_ = new_size;
  // A larger matrix needs a new order before it can be factored or solved.
  needs_ordering_ = true;
  factored_ = false;
}

MatrixElement* SparseMatrix::FindOrCreateElement(int row, int column) {
  if (row == column && diagonal_[row] != nullptr) return diagonal_[row];
  if (!LinkFillinsOfOrder()) throw std::bad_alloc();
  // The search starts from whichever is nearest the row: either end of the column, or the
  // element a search of this column that started inside it ended on (while that element still
  // sits in the column). Set-up passes ask for elements of one column in no one order, often
  // alternating between a row near an end and rows that move along it stage by stage; a supply
  // node's column holds a row of every stage, and walking it from one end per element made
  // setting up a large circuit quadratic.
  MatrixElement* place = last_in_column_[column];
  MatrixElement* const finger = column_finger_[column];
  bool from_finger = false;
  if (place != nullptr) {
    int distance = std::abs(place->row - row);
    MatrixElement* const first = first_in_column_[column];
    if (std::abs(first->row - row) < distance) {
      place = first;
      distance = std::abs(first->row - row);
    }
    if (finger != nullptr && finger->column == column && std::abs(finger->row - row) < distance) {
      place = finger;
      from_finger = true;
    }
  }
  // Ends on the last element at or above the row (null: none).
  int steps = 0;
  if (place != nullptr && place->row > row) {
    do {
      place = place->previous_in_column;
      ++steps;
    } while (place != nullptr && place->row > row);
  } else if (place != nullptr) {
    while (place->next_in_column != nullptr && place->next_in_column->row <= row) {
      place = place->next_in_column;
      ++steps;
    }
  }
  // A walk from an end that stays short is as short next time: the finger stays where it is.
  constexpr int kShortWalk = 8;
  const bool move_finger = from_finger || steps > kShortWalk;
  if (place != nullptr && place->row == row) {
    if (move_finger) column_finger_[column] = place;
    return place;
  }
  MatrixElement* const previous = place;

  MatrixElement* element = TakeElement(element_pool_);
  element->row = row;
  element->column = column;
  element->movable_fillin = false;
  ColumnList{first_in_column_[column], last_in_column_[column]}.InsertAfter(previous, element);
  if (row == column) diagonal_[row] = element;
  if (move_finger) column_finger_[column] = element;
  if (rows_linked_) {
    RowList{first_in_row_[row], last_in_row_[row]}.InsertSorted(element);
    // A new element outside the factored structure needs a new order.
    needs_ordering_ = true;
    factored_ = false;
  }
  return element;
}

MatrixElement* SparseMatrix::TakeElement(ElementPool& pool) {
  if (pool.block < 0 || blocks_[static_cast<size_t>(pool.block)].used ==
                            blocks_[static_cast<size_t>(pool.block)].capacity) {
    int64_t capacity = pool.block < 0 ? int64_t{pool.first_block_per_index} * allocated_size_
                                      : int64_t{pool.handed_out};
    capacity = std::clamp<int64_t>(capacity, kSmallestBlock, kLargestBlock);
    ElementBlock block;
    // Left uninitialised: a record is filled in, and its value zeroed, when it is handed out.
    block.elements = std::make_unique_for_overwrite<MatrixElement[]>(static_cast<size_t>(capacity));
    block.values = std::make_unique_for_overwrite<ElementValue[]>(static_cast<size_t>(capacity));
    block.capacity = static_cast<int>(capacity);
    block.holds_fillins = &pool == &fillin_pool_;
    blocks_.push_back(std::move(block));
    pool.block = static_cast<int>(blocks_.size()) - 1;
  }
  ElementBlock& block = blocks_[static_cast<size_t>(pool.block)];
  ++storage_serial_;
  MatrixElement* element = &block.elements[static_cast<size_t>(block.used)];
  element->value = &block.values[static_cast<size_t>(block.used)];
  *element->value = ElementValue{0.0, 0.0};
  ++block.used;
  ++pool.handed_out;
  ++element_count_;
  return element;
}

MatrixElement* SparseMatrix::TakeFillinRecords(size_t count) {
  if (count == 0) return nullptr;
  ElementBlock block;
  // Left uninitialised: the caller fills in every record and its value.
  block.elements = std::make_unique_for_overwrite<MatrixElement[]>(count);
  block.values = std::make_unique_for_overwrite<ElementValue[]>(count);
  for (size_t i = 0; i < count; ++i) block.elements[i].value = &block.values[i];
  block.capacity = static_cast<int>(count);
  block.used = static_cast<int>(count);
  block.holds_fillins = true;
  blocks_.push_back(std::move(block));
  ++storage_serial_;
  return blocks_.back().elements.get();
}

void SparseMatrix::PinFillin(MatrixElement* element) {
  // The caller will keep this address: give the value a slot that no ordering moves. The factor
  // index still points at the old slot until it is built again.
  MatrixElement* slot = TakeElement(element_pool_);
  --element_count_;  // only the value slot is used, not the record
  *slot->value = *element->value;
  element->value = slot->value;
  element->movable_fillin = false;
  factor_index_stale_ = true;
}

void SparseMatrix::LinkRows() {
  // Walking the columns from the last one and pushing each element on the front of its row
  // leaves every row sorted by ascending column.
  std::fill(first_in_row_.begin(), first_in_row_.end(), nullptr);
  std::fill(last_in_row_.begin(), last_in_row_.end(), nullptr);
  for (int column = size_; column >= 1; --column) {
    for (MatrixElement* element = first_in_column_[column]; element != nullptr;
         element = element->next_in_column) {
      RowList{first_in_row_[element->row], last_in_row_[element->row]}.InsertAfter(nullptr,
                                                                                   element);
    }
  }
  rows_linked_ = true;
}

void SparseMatrix::CreateScratch() {
  // Sized for the allocated order, so the vector stays valid while the matrix grows within it.
  scratch_ = MakeLargeBlock<double>(2 * (static_cast<size_t>(allocated_size_) + 2));
}

void SparseMatrix::CreateMarkowitzVectors() {
  // Sized for the allocated order, so the vectors stay valid while the matrix grows within it.
  size_t length = static_cast<size_t>(allocated_size_) + 2;
  row_count_.assign(length, 0);
  column_count_.assign(length, 0);
  markowitz_product_.assign(length, 0);
  lower_step_of_row_.assign(length, 0);
  lower_of_row_.assign(length, nullptr);
  update_of_row_.assign(length, 0);
  last_upper_in_column_.assign(length, nullptr);
  last_left_in_row_.assign(length, nullptr);
  sort_buffer_.reserve(length);
  markowitz_vectors_ = true;
}

void SparseMatrix::FreeInternalVectors() {
  std::vector<int>().swap(row_count_);
  std::vector<int>().swap(column_count_);
  std::vector<int>().swap(markowitz_product_);
  std::vector<int>().swap(lower_step_of_row_);
  std::vector<MatrixElement*>().swap(lower_of_row_);
  std::vector<int64_t>().swap(update_of_row_);
  std::vector<MatrixElement*>().swap(last_upper_in_column_);
  std::vector<MatrixElement*>().swap(last_left_in_row_);
  std::vector<MatrixElement*>().swap(sort_buffer_);
  scratch_.reset();
  markowitz_vectors_ = false;
}

void SparseMatrix::Clear() {
  // Real and imaginary parts are both zeroed: a block of values is one run of memory, and an
  // imaginary part that a real matrix never uses is zero already.
  for (ElementBlock& block : blocks_) {
    if (block.values == nullptr) continue;
    std::memset(static_cast<void*>(block.values.get()), 0,
                static_cast<size_t>(block.used) * sizeof(ElementValue));
  }
  if (fillin_values_ != nullptr) {
    std::memset(static_cast<void*>(fillin_values_.get()), 0,
                fillin_value_count_ * sizeof(ElementValue));
  }
  scratch_element_ = ElementValue{0.0, 0.0};
  error_ = kOk;
  factored_ = false;
}

void SparseMatrix::SaveValues() {
  saved_serial_ = 0;
  size_t count = 1 + fillin_value_count_;
  for (const ElementBlock& block : blocks_) {
    if (block.values != nullptr) count += static_cast<size_t>(block.used);
  }
  try {
    saved_values_.resize(count);
  } catch (const std::bad_alloc&) {
    return;  // nothing saved: every restore is refused, and the callers clear and stamp instead
  }
  ElementValue* to = saved_values_.data();
  for (const ElementBlock& block : blocks_) {
    if (block.values == nullptr) continue;
    to = std::copy_n(block.values.get(), block.used, to);
  }
  if (fillin_value_count_ > 0) to = std::copy_n(fillin_values_.get(), fillin_value_count_, to);
  *to = scratch_element_;
  saved_serial_ = storage_serial_;
}

bool SparseMatrix::RestoreValues(double imaginary_scale) {
  if (saved_serial_ == 0 || saved_serial_ != storage_serial_) return false;
  const ElementValue* from = saved_values_.data();
  auto restore = [&](ElementValue* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      values[i].real = from[i].real;
      values[i].imaginary = from[i].imaginary * imaginary_scale;
    }
    from += count;
  };
  for (ElementBlock& block : blocks_) {
    if (block.values != nullptr) restore(block.values.get(), static_cast<size_t>(block.used));
  }
  if (fillin_value_count_ > 0) restore(fillin_values_.get(), fillin_value_count_);
  restore(&scratch_element_, 1);
  error_ = kOk;
  factored_ = false;
  return true;
}

void SparseMatrix::AddGmin(double conductance) {
  if (conductance == 0.0) return;
  for (int index = size_; index >= 1; --index) {
    if (diagonal_[index] != nullptr) diagonal_[index]->value->real += conductance;
  }
}

void SparseMatrix::SetReal() {
  if (complex_) factored_ = false;
  complex_ = false;
}

void SparseMatrix::SetComplex() {
  if (!complex_) factored_ = false;
  complex_ = true;
}

// The sparse matrix's factorization and solution: order-and-factor (pivot choice with right-looking
// elimination on the linked lists), the index arrays of the factored structure, numeric
// refactorization in the kept order (column by column, left-looking, through those arrays), and
// forward and back substitution, real and complex.
//
// After factoring, each diagonal element holds the reciprocal of its pivot, the elements right of
// the diagonal hold the upper factor divided by the pivot of their row, and the elements below the
// diagonal hold the lower factor. A refactorization works in the factor arrays and its kernels
// write each factor to its element too as they make it, into the entries of the column that the
// scatter has just read, so that no pass of its own is needed. A fill-in of a minimum degree
// ordering without a record has no element value: it loads as zero, and its factor is in the
// factor arrays alone.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/error_codes.h"
#include "core/heap_pages.h"
#include "engine/sparse_matrix.h"

namespace {

// From this order on, the first ordering tries the diagonal in minimum degree order before the
// Markowitz search: below it the search costs little and weighs every candidate.
constexpr int kSmallestMinimumDegreeOrder = 500;

constexpr double kSmallestMagnitude = 1e-100;
constexpr double kLargestMagnitude = 1e100;

[[gnu::noinline]] double ClampOutOfRange(double value) {
  double magnitude = std::fabs(value);
  if (magnitude < kSmallestMagnitude) {
    return value == 0.0 ? value : std::copysign(kSmallestMagnitude, value);
  }
  if (magnitude > kLargestMagnitude) return std::copysign(kLargestMagnitude, value);
  return value;  // NaN
}

// Keeps a nonzero value within 1e-100 .. 1e100 in magnitude, with its sign, so that the real
// refactorization and forward step neither underflow to zero nor overflow; 0 stays 0. The range
// test is one unsigned comparison on the magnitude's bits, since it sits in the innermost loop.
inline double ClampPivotMagnitude(double value) {
  constexpr uint64_t kMagnitudeBits = 0x7fffffffffffffffu;
  constexpr uint64_t kSmallestBits = std::bit_cast<uint64_t>(kSmallestMagnitude);
  constexpr uint64_t kLargestBits = std::bit_cast<uint64_t>(kLargestMagnitude);
  uint64_t bits = std::bit_cast<uint64_t>(value) & kMagnitudeBits;
  if (bits - kSmallestBits > kLargestBits - kSmallestBits) [[unlikely]] {
    return ClampOutOfRange(value);
  }
  return value;
}

// Clamps a stored reciprocal pivot in place; true when that changed it.
inline bool ClampStoredPivot(double* pivot_values, int column) {
  const double clamped = ClampPivotMagnitude(pivot_values[column]);
  if (clamped != pivot_values[column]) [[unlikely]] {
    pivot_values[column] = clamped;
    return true;
  }
  return false;
}

// x[i] -= multiplier * lower[i] for i < length: the update of one run of consecutive rows, whose
// scratch entries and factors both lie side by side. With kClamp each result is clamped as
// ClampPivotMagnitude does; groups of results are tested at once, and a group with one out of
// range clamps each of its results, which leaves those in range as they are.
template <bool kClamp>
inline void SubtractMultipleOfRun(double* x, const double* lower, int length, double multiplier) {
  int i = 0;
#ifdef __SSE2__
  // Two rows a lane pair, the same multiply and subtract per row as the scalar form.
  const __m128d factor = _mm_set1_pd(multiplier);
  const __m128d magnitude_bits = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  const __m128d smallest = _mm_set1_pd(kSmallestMagnitude);
  const __m128d largest = _mm_set1_pd(kLargestMagnitude);
  // Whether every lane of the magnitudes lies within the range. A NaN lane may pass: clamping
  // leaves a NaN as it is.
  auto in_range = [&](__m128d low, __m128d high) {
    return _mm_movemask_pd(
               _mm_and_pd(_mm_cmpge_pd(low, smallest), _mm_cmple_pd(high, largest))) == 3;
  };
  auto clamp_lanes = [](__m128d& value) {
    alignas(16) double lanes[2];
    _mm_store_pd(lanes, value);
    value = _mm_set_pd(ClampPivotMagnitude(lanes[1]), ClampPivotMagnitude(lanes[0]));
  };
  for (; i + 4 <= length; i += 4) {
    __m128d u0 = _mm_sub_pd(_mm_loadu_pd(x + i), _mm_mul_pd(factor, _mm_loadu_pd(lower + i)));
    __m128d u1 =
        _mm_sub_pd(_mm_loadu_pd(x + i + 2), _mm_mul_pd(factor, _mm_loadu_pd(lower + i + 2)));
    if constexpr (kClamp) {
      const __m128d a0 = _mm_and_pd(u0, magnitude_bits);
      const __m128d a1 = _mm_and_pd(u1, magnitude_bits);
      if (!in_range(_mm_min_pd(a0, a1), _mm_max_pd(a0, a1))) [[unlikely]] {
        clamp_lanes(u0);
        clamp_lanes(u1);
      }
    }
    _mm_storeu_pd(x + i, u0);
    _mm_storeu_pd(x + i + 2, u1);
  }
  if (i + 2 <= length) {
    __m128d u = _mm_sub_pd(_mm_loadu_pd(x + i), _mm_mul_pd(factor, _mm_loadu_pd(lower + i)));
    if constexpr (kClamp) {
      const __m128d a = _mm_and_pd(u, magnitude_bits);
      if (!in_range(a, a)) [[unlikely]] clamp_lanes(u);
    }
    _mm_storeu_pd(x + i, u);
    i += 2;
  }
#endif
  for (; i < length; ++i) {
    double updated = x[i] - multiplier * lower[i];
    if constexpr (kClamp) updated = ClampPivotMagnitude(updated);
    x[i] = updated;
  }
}

// x[rows[i]] -= multiplier * lower[i] for i < length: the update of rows that lie apart. With
// kClamp as SubtractMultipleOfRun, four rows to a range test.
template <bool kClamp>
[[gnu::always_inline]] inline void SubtractMultipleOfRows(double* x, const int* rows, const double* lower, int length,
                                   double multiplier) {
  auto update = [&](int i) {
    double updated = x[rows[i]] - multiplier * lower[i];
    if constexpr (kClamp) updated = ClampPivotMagnitude(updated);
    x[rows[i]] = updated;
  };
  // Up to three rows without a loop: most columns of circuit matrices have that few below the
  // diagonal.
  switch (length) {
    case 3:
      update(2);
      [[fallthrough]];
    case 2:
      update(1);
      [[fallthrough]];
    case 1:
      update(0);
      [[fallthrough]];
    case 0:
      return;
    default:
      break;
  }
  int i = 0;
  if constexpr (kClamp) {
    for (; i + 4 <= length; i += 4) {
      double u0 = x[rows[i]] - multiplier * lower[i];
      double u1 = x[rows[i + 1]] - multiplier * lower[i + 1];
      double u2 = x[rows[i + 2]] - multiplier * lower[i + 2];
      double u3 = x[rows[i + 3]] - multiplier * lower[i + 3];
      const double a0 = std::fabs(u0);
      const double a1 = std::fabs(u1);
      const double a2 = std::fabs(u2);
      const double a3 = std::fabs(u3);
      const double smallest = std::min(std::min(a0, a1), std::min(a2, a3));
      const double largest = std::max(std::max(a0, a1), std::max(a2, a3));
      if (!(smallest >= kSmallestMagnitude && largest <= kLargestMagnitude)) [[unlikely]] {
        u0 = ClampPivotMagnitude(u0);
        u1 = ClampPivotMagnitude(u1);
        u2 = ClampPivotMagnitude(u2);
        u3 = ClampPivotMagnitude(u3);
      }
      x[rows[i]] = u0;
      x[rows[i + 1]] = u1;
      x[rows[i + 2]] = u2;
      x[rows[i + 3]] = u3;
    }
  }
  for (; i < length; ++i) update(i);
}

// The bits of FactorIndex::chain_flags.
constexpr uint8_t kNestsNext = 1;
constexpr uint8_t kTakesChains = 2;

// The longest chain of nested columns whose updates one pass takes row by row: the chain's
// multipliers and factor addresses sit in arrays of this length.
constexpr int kLongestChain = 32;

// SubtractChainOfMultiples for the rows rows[first] .. rows[end - 1] one by one, each result
// clamped with kClamp: the exact form of its groups.
template <bool kClamp>
void SubtractChainRowByRow(double* x, const int* rows, int first, int end,
                           const double* const* factors, const double* multipliers, int chain) {
  for (int i = first; i < end; ++i) {
    double value = x[rows[i]];
    for (int t = 0; t < chain; ++t) {
      value = value - multipliers[t] * factors[t][i];
      if constexpr (kClamp) value = ClampPivotMagnitude(value);
    }
    x[rows[i]] = value;
  }
}

// For each row rows[i], i < length: x[row] -= multipliers[t] * factors[t][i] for t = 0, 1, ...,
// chain - 1 in turn. These are the updates of the rows below a chain of nested columns (each
// factors[t] points at column t's factors of those rows): every row gets the multiply and subtract
// of the column-by-column order in the same order, but its value stays in a register through the
// chain. With kClamp each result is clamped as ClampPivotMagnitude does: the lanes track the
// smallest and largest magnitude met, and a group of rows where one left the range takes its chain
// again from its first value with every result clamped.
template <bool kClamp>
inline void SubtractChainOfMultiples(double* x, const int* rows, int length,
                                     const double* const* factors, const double* multipliers,
                                     int chain) {
  auto rows_one_by_one = [&](int first, int end) {
    SubtractChainRowByRow<kClamp>(x, rows, first, end, factors, multipliers, chain);
  };
  int i = 0;
#ifdef __SSE2__
  // Eight rows at a time, two to a lane pair: four independent chains hide the subtraction's
  // latency.
  constexpr int kPairs = 4;
  const __m128d magnitude_bits = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  for (; i + 2 * kPairs <= length; i += 2 * kPairs) {
    const int* group = rows + i;
    __m128d value[kPairs];
    const bool consecutive = group[2 * kPairs - 1] - group[0] == 2 * kPairs - 1;
    if (consecutive) {
      for (int p = 0; p < kPairs; ++p) value[p] = _mm_loadu_pd(x + group[0] + 2 * p);
    } else {
      for (int p = 0; p < kPairs; ++p) {
        value[p] = _mm_loadh_pd(_mm_load_sd(x + group[2 * p]), x + group[2 * p + 1]);
      }
    }
    __m128d smallest = _mm_set1_pd(kLargestMagnitude);
    __m128d largest = _mm_setzero_pd();
    for (int t = 0; t < chain; ++t) {
      const __m128d multiplier = _mm_set1_pd(multipliers[t]);
      const double* factor = factors[t] + i;
      // Each chain column is a stream of its own, more than the hardware follows.
      _mm_prefetch(reinterpret_cast<const char*>(factor + 4 * kPairs * 2), _MM_HINT_T0);
      for (int p = 0; p < kPairs; ++p) {
        value[p] = _mm_sub_pd(value[p], _mm_mul_pd(multiplier, _mm_loadu_pd(factor + 2 * p)));
      }
      if constexpr (kClamp) {
        // A NaN lane drops out of the minimum and maximum: clamping leaves a NaN as it is.
        __m128d magnitude[kPairs];
        for (int p = 0; p < kPairs; ++p) magnitude[p] = _mm_and_pd(value[p], magnitude_bits);
        smallest = _mm_min_pd(_mm_min_pd(_mm_min_pd(magnitude[0], magnitude[1]),
                                         _mm_min_pd(magnitude[2], magnitude[3])),
                              smallest);
        largest = _mm_max_pd(_mm_max_pd(_mm_max_pd(magnitude[0], magnitude[1]),
                                        _mm_max_pd(magnitude[2], magnitude[3])),
                             largest);
      }
    }
    if constexpr (kClamp) {
      const __m128d in_range = _mm_and_pd(_mm_cmpge_pd(smallest, _mm_set1_pd(kSmallestMagnitude)),
                                          _mm_cmple_pd(largest, _mm_set1_pd(kLargestMagnitude)));
      if (_mm_movemask_pd(in_range) != 3) [[unlikely]] {
        rows_one_by_one(i, i + 2 * kPairs);  // x is still as it came
        continue;
      }
    }
    if (consecutive) {
      for (int p = 0; p < kPairs; ++p) _mm_storeu_pd(x + group[0] + 2 * p, value[p]);
    } else {
      for (int p = 0; p < kPairs; ++p) {
        _mm_storel_pd(x + group[2 * p], value[p]);
        _mm_storeh_pd(x + group[2 * p + 1], value[p]);
      }
    }
  }
#endif
  rows_one_by_one(i, length);
}

struct ComplexEntry {
  double real;
  double imaginary;
};

inline ComplexEntry Multiply(ComplexEntry a, ComplexEntry b) {
  return {a.real * b.real - a.imaginary * b.imaginary, a.real * b.imaginary + a.imaginary * b.real};
}

inline ComplexEntry Load(const double* value) { return {value[0], value[1]}; }

inline void Store(double* value, ComplexEntry c) {
  value[0] = c.real;
  value[1] = c.imaginary;
}

inline bool IsZero(ComplexEntry c) { return std::fabs(c.real) + std::fabs(c.imaginary) == 0.0; }

// 1 / (a + jb). With the larger component within 1e-150 .. 1e150 in magnitude, a^2 + b^2 can
// neither overflow nor underflow, and the reciprocal takes one division: the next column's
// multiplier waits for it, so two divisions one after the other made the pivot chain of a long
// ladder twice as slow. Outside that range it divides through the larger component so that
// nothing overflows.
inline ComplexEntry Reciprocal(ComplexEntry pivot) {
  double a = pivot.real;
  double b = pivot.imaginary;
  const double larger = std::max(std::fabs(a), std::fabs(b));
  if (larger >= 1e-150 && larger <= 1e150) {
    const double scale = 1.0 / (a * a + b * b);
    return {a * scale, -b * scale};
  }
  if ((a >= b && a > -b) || (a < b && a <= -b)) {
    double ratio = b / a;
    double real = 1.0 / (a + ratio * b);
    return {real, -ratio * real};
  }
  double ratio = a / b;
  double imaginary = -1.0 / (b + ratio * a);
  return {-ratio * imaginary, imaginary};
}

}  // namespace

int SparseMatrix::FactorReal(double minimum_conductance, bool add_diagonal_gmin) {
  SetReal();
  if (add_diagonal_gmin) AddGmin(minimum_conductance);
  return Factor();
}

int SparseMatrix::FactorComplex() {
  SetComplex();
  return Factor();
}

int SparseMatrix::Factor() {
  if (needs_ordering_) {
    const int result = OrderAndFactor(0.0, 0.0, true);
    // Made now, once the ordering's own memory has gone, so that refactoring allocates nothing.
    if (result == kOk) PrepareKeptInputs();
    return result;
  }
  error_ = EnsureFactorIndex();
  if (error_ != kOk) return error_;
  if (ElementsHoldKeptInputs()) {
    // The arithmetic would repeat itself bit for bit: its results are in place already.
    TakeKeptFactors();
    ++reused_factorizations_;
    factored_ = true;
    return error_;
  }
  PrepareKeptInputs();  // without the memory for them, the refactorization keeps nothing
  return Refactor();
}

// --- Order and factor ---------------------------------------------------------------------------

int SparseMatrix::OrderAndFactor(double relative_threshold, double absolute_threshold,
                                 bool diagonal_pivoting) {
  error_ = kOk;
  factored_ = false;
  // Freed before the ordering takes its memory; the next refactorization makes them again.
  ForgetKeptInputs();
  if (!(relative_threshold > 0.0 && relative_threshold <= 1.0)) {
    relative_threshold = relative_threshold_;
  }
  relative_threshold_ = relative_threshold;
  if (absolute_threshold < 0.0) absolute_threshold = absolute_threshold_;
  absolute_threshold_ = absolute_threshold;

  try {
    if (scratch_ == nullptr) CreateScratch();
  } catch (const std::bad_alloc&) {
    error_ = kErrorOutOfMemory;
    return error_;
  }

  // A new ordering starts from the whole structure, the last ordering's fill-ins included. The
  // minimum degree ordering reads them from the factor index where they have no records, and the
  // column lists, and links the rows itself.
  if (diagonal_pivoting && size_ >= kSmallestMinimumDegreeOrder) {
    if (FactorInMinimumDegreeOrder()) {
      needs_ordering_ = false;
      factored_ = true;
      return error_;
    }
    if (error_ != kOk) return error_;
  }
  if (!LinkFillinsOfOrder()) {
    error_ = kErrorOutOfMemory;
    return error_;
  }
  try {
    if (!markowitz_vectors_) CreateMarkowitzVectors();
  } catch (const std::bad_alloc&) {
    error_ = kErrorOutOfMemory;
    return error_;
  }
  if (!rows_linked_) LinkRows();

  CountMarkowitz(1);
  StartOrdering();
  for (int step = 1; step <= size_ && error_ == kOk; ++step) {
    MatrixElement* pivot = SearchForPivot(step, diagonal_pivoting);
    if (pivot == nullptr) {
      error_ = kErrorSingularMatrix;
      break;
    }
    ExchangeRowsAndColumns(pivot, step);
    if (complex_) {
      Eliminate<true>(pivot, step);
    } else {
      Eliminate<false>(pivot, step);
    }
    if (error_ != kOk) break;
    UpdateMarkowitzAfterPivot(pivot, step);
    RetirePivot(pivot, step);
  }
  // Also after a failure: the structure stays whole for the next ordering.
  SortListsAfterOrdering();
  if (error_ != kOk) return error_;

  MoveFillinValuesIntoFactorOrder();
  try {
    BuildFactorIndex();
  } catch (const std::bad_alloc&) {
    error_ = kErrorOutOfMemory;
    return error_;
  }
  needs_ordering_ = false;
  factored_ = true;
  return error_;
}

template <bool kComplex>
void SparseMatrix::Eliminate(MatrixElement* pivot, int step) {
  // Right-looking: every element u right of the pivot becomes u / pivot, and every element of
  // the remaining submatrix at (row of l, column of u), for l below the pivot, loses l times it;
  // where no element is there yet a fill-in is made. Each such element gets exactly one update
  // per pivot, so the order of the updates does not change the results.
  double* pivot_value = &pivot->value->real;
  ComplexEntry reciprocal{0.0, 0.0};
  if constexpr (kComplex) {
    if (IsZero(Load(pivot_value))) {
      error_ = kErrorSingularMatrix;
      return;
    }
    reciprocal = Reciprocal(Load(pivot_value));
    Store(pivot_value, reciprocal);
  } else {
    if (*pivot_value == 0.0) {
      error_ = kErrorSingularMatrix;
      return;
    }
    reciprocal.real = 1.0 / *pivot_value;
    *pivot_value = reciprocal.real;
  }

  MatrixElement* const first_below = FirstActiveInColumn(step);
  for (MatrixElement* lower = first_below; lower != nullptr; lower = lower->next_in_column) {
    if (lower == pivot) continue;
    lower_step_of_row_[lower->row] = step;
    lower_of_row_[lower->row] = lower;
  }
  for (MatrixElement* upper = FirstActiveInRow(step); upper != nullptr;
       upper = upper->next_in_row) {
    if (upper == pivot) continue;
    double* upper_value = &upper->value->real;
    ComplexEntry multiplier{0.0, 0.0};
    if constexpr (kComplex) {
      multiplier = Multiply(Load(upper_value), reciprocal);
      Store(upper_value, multiplier);
    } else {
      multiplier.real = (*upper_value *= reciprocal.real);
    }
    auto subtract_product = [&](MatrixElement* target, const MatrixElement* lower) {
      if constexpr (kComplex) {
        const ComplexEntry product = Multiply(Load(&lower->value->real), multiplier);
        target->value->real -= product.real;
        target->value->imaginary -= product.imaginary;
      } else {
        target->value->real -= lower->value->real * multiplier.real;
      }
    };
    // The elements already in this column at the rows below the pivot...
    const int64_t update = ++update_count_;
    for (MatrixElement* target = FirstActiveInColumn(upper->column); target != nullptr;
         target = target->next_in_column) {
      const int row = target->row;
      if (lower_step_of_row_[row] != step) continue;
      subtract_product(target, lower_of_row_[row]);
      update_of_row_[row] = update;
    }
    // ...and fill-ins for the rows where there is none.
    for (MatrixElement* lower = first_below; lower != nullptr; lower = lower->next_in_column) {
      if (lower == pivot || update_of_row_[lower->row] == update) continue;
      MatrixElement* fillin = CreateFillin(lower->row, upper->column);
      if (fillin == nullptr) return;
      subtract_product(fillin, lower);
    }
  }
}

// --- The factored structure as index arrays -----------------------------------------------------

void SparseMatrix::MoveFillinValuesIntoFactorOrder() {
  // Refactorization reads the factors column by column. Most of them are fill-ins, whose value
  // addresses nobody outside holds, so they are laid out in exactly that order; the elements
  // that devices stamp stay where they were handed out.
  std::vector<MatrixElement*> fillins;
  try {
    for (int column = 1; column <= size_; ++column) {
      for (MatrixElement* element = first_in_column_[column]; element != nullptr;
           element = element->next_in_column) {
        if (element->movable_fillin) fillins.push_back(element);
      }
    }
  } catch (const std::bad_alloc&) {
    return;  // the fill-ins stay where they are, which is merely slower
  }
  LayOutFillinValues(fillins);
}

void SparseMatrix::LayOutFillinValues(std::span<MatrixElement* const> fillins) {
  const size_t count = fillins.size();
  size_t capacity = 0;
  LargeBlock<ElementValue> values;
  try {
    values = NewFillinValues(count, capacity);
  } catch (const std::bad_alloc&) {
    return;  // the fill-ins stay where they are, which is merely slower
  }
  for (size_t next = 0; next < count; ++next) {
    MatrixElement* element = fillins[next];
    values[next] = *element->value;
    element->value = &values[next];
  }
  InstallFillinValues(std::move(values), count, capacity);
}

LargeBlock<ElementValue> SparseMatrix::NewFillinValues(size_t count, size_t& capacity) {
  if (spare_fillin_values_ != nullptr && spare_fillin_capacity_ >= count) {
    capacity = spare_fillin_capacity_;
    spare_fillin_capacity_ = 0;
    return std::move(spare_fillin_values_);
  }
  capacity = count;
  // Left uninitialised: the caller writes every one of the `count` values.
  return MakeLargeBlock<ElementValue>(count);
}

void SparseMatrix::InstallFillinValues(LargeBlock<ElementValue> values, size_t count,
                                       size_t capacity) {
  ++storage_serial_;
  // The array the fill-ins have left is the next ordering's, unless it is large.
  spare_fillin_values_.reset();
  spare_fillin_capacity_ = 0;
  if (fillin_capacity_ * sizeof(ElementValue) < kLargeArrayBytes) {
    spare_fillin_values_ = std::move(fillin_values_);
    spare_fillin_capacity_ = fillin_capacity_;
  }
  fillin_values_ = std::move(values);
  fillin_value_count_ = count;
  fillin_capacity_ = capacity;
  // Every fill-in value now lives in fillin_values_ (or was pinned by GetElement): the value
  // slots of the fill-in blocks are free, and the next fill-in opens a new block.
  for (ElementBlock& block : blocks_) {
    if (block.holds_fillins) block.values.reset();
  }
  fillin_pool_.block = -1;
}

int SparseMatrix::EnsureFactorIndex() {
  try {
    if (factor_index_stale_) {
      BuildFactorIndex();  // the same structure again: the arrays keep their sizes
    } else if (factor_index_.values_complex != complex_) {
      CopyFactorValues();
    }
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return kOk;
}

template <typename Visit>
void SparseMatrix::ForEachFactorValue(int first_column, int last_column, Visit visit) {
  // Each entry's element value beside its copy: the reciprocal pivot, the upper factor in row
  // order or the lower factor by entry.
  FactorIndex& index = factor_index_;
  const size_t parts = index.values_complex ? 2 : 1;
  for (int column = first_column; column <= last_column; ++column) {
    const size_t begin = static_cast<size_t>(index.column_start[static_cast<size_t>(column)]);
    const size_t diagonal = static_cast<size_t>(index.diagonal_entry[static_cast<size_t>(column)]);
    const size_t end = static_cast<size_t>(index.column_start[static_cast<size_t>(column) + 1]);
    // The packed place of the column's entry below the diagonal `entry` is entry + to_lower; the
    // slot of an entry above it is at entry - to_upper.
    const size_t to_lower =
        static_cast<size_t>(index.lower_start[static_cast<size_t>(column)]) - diagonal - 1;
    const size_t to_upper = static_cast<size_t>(index.lower_start[static_cast<size_t>(column)]);
    for (size_t entry = begin; entry < end; ++entry) {
      double* copy =
          entry == diagonal ? &index.pivot_values[static_cast<size_t>(column) * parts]
          : entry < diagonal
              ? &index.upper_values[static_cast<size_t>(index.upper_slot[entry - to_upper]) * parts]
              : &index.lower_values[(entry + to_lower) * parts];
      visit(index.entry_value[entry], copy, parts);
    }
  }
}

void SparseMatrix::SizeFactorValues() {
  ForgetKeptInputs();  // their factor addresses point into the arrays made anew here
  FactorIndex& index = factor_index_;
  const size_t parts = complex_ ? 2 : 1;
  index.lower_values.assign(index.lower_row.size() * parts, 0.0);
  index.upper_values.assign(index.upper_column.size() * parts, 0.0);
  index.pivot_values.assign((static_cast<size_t>(size_) + 1) * parts, 0.0);
  index.values_complex = complex_;
}

void SparseMatrix::CopyFactorValues() {
  SizeFactorValues();  // zeros, which an entry without a value keeps
  ForEachFactorValue(1, size_, [](const double* value, double* copy, size_t count) {
    if (value != nullptr) std::copy_n(value, count, copy);
  });
}

double* SparseMatrix::FactorCopyOf(int column, size_t entry) {
  FactorIndex& index = factor_index_;
  const size_t parts = index.values_complex ? 2 : 1;
  const size_t c = static_cast<size_t>(column);
  const size_t diagonal = static_cast<size_t>(index.diagonal_entry[c]);
  const size_t lower_begin = static_cast<size_t>(index.lower_start[c]);
  if (entry == diagonal) return &index.pivot_values[c * parts];
  if (entry < diagonal) {
    return &index.upper_values[static_cast<size_t>(index.upper_slot[entry - lower_begin]) * parts];
  }
  return &index.lower_values[(entry - diagonal - 1 + lower_begin) * parts];
}

std::vector<ElementValue> SparseMatrix::EntryValues() {
  const auto& entries = factor_index_.entry_value;
  size_t count = 0;
  for (const double* value : entries) count += value != nullptr ? 1 : 0;
  std::vector<ElementValue> values;
  values.reserve(count);
  for (const double* value : entries) {
    if (value != nullptr) values.push_back(ElementValue{value[0], value[1]});
  }
  return values;
}

void SparseMatrix::RestoreEntryValues(const std::vector<ElementValue>& values) {
  const ElementValue* from = values.data();
  for (double* value : factor_index_.entry_value) {
    if (value == nullptr) continue;
    value[0] = from->real;
    value[1] = from->imaginary;
    ++from;
  }
}

void SparseMatrix::BuildFactorIndex() {
  // Every element column by column in ascending row order, from the lists.
  FactorIndex& index = factor_index_;
  size_t entries = 0;
  for (int column = 1; column <= size_; ++column) {
    for (const MatrixElement* element = first_in_column_[column]; element != nullptr;
         element = element->next_in_column) {
      ++entries;
    }
  }
  SizeFactorEntries(entries);
  size_t entry = 0;
  for (int column = 1; column <= size_; ++column) {
    index.column_start[static_cast<size_t>(column)] = static_cast<int>(entry);
    for (MatrixElement* element = first_in_column_[column]; element != nullptr;
         element = element->next_in_column) {
      if (element->row == column) {
        index.diagonal_entry[static_cast<size_t>(column)] = static_cast<int>(entry);
      }
      index.entry_row[entry] = element->row;
      index.entry_value[entry] = &element->value->real;
      ++entry;
    }
  }
  CompleteFactorIndex(true);
}

void SparseMatrix::SizeFactorEntries(size_t entries) {
  FactorIndex& index = factor_index_;
  const size_t slots = static_cast<size_t>(size_) + 2;
  index.column_start.assign(slots, 0);
  index.column_start[slots - 1] = static_cast<int>(entries);
  index.diagonal_entry.assign(slots, 0);
  // Left unwritten: the caller writes every entry.
  index.entry_row.resize(entries);
  index.entry_value.resize(entries);
}

void SparseMatrix::CompleteFactorIndex(bool copy_values) {
  ForgetKeptInputs();
  factor_index_stale_ = false;
  FactorIndex& index = factor_index_;
  const int size = size_;
  const size_t slots = static_cast<size_t>(size) + 2;
  const size_t entries = index.entry_row.size();
  index.column_start[static_cast<size_t>(size) + 1] = static_cast<int>(entries);
  index.lower_start.assign(slots, 0);
  for (int column = 1; column <= size; ++column) {
    const size_t c = static_cast<size_t>(column);
    index.lower_start[c + 1] =
        index.lower_start[c] + index.column_start[c + 1] - index.diagonal_entry[c] - 1;
  }
  // Each row's entries right of the diagonal, from the columns' entries above it.
  index.upper_row_start.assign(slots, 0);
  for (int column = 1; column <= size; ++column) {
    const int diagonal = index.diagonal_entry[static_cast<size_t>(column)];
    for (int entry = index.column_start[static_cast<size_t>(column)]; entry < diagonal; ++entry) {
      ++index.upper_row_start[static_cast<size_t>(index.entry_row[static_cast<size_t>(entry)]) + 1];
    }
  }
  for (size_t row = 1; row < slots; ++row) {
    index.upper_row_start[row] += index.upper_row_start[row - 1];
  }
  // Column k's entries above the diagonal keep their slots at entry - lower_start[k]: the entries
  // without the lower parts, each column's diagonal a place left unused.
  index.upper_slot.resize(entries - static_cast<size_t>(index.lower_start[slots - 1]));
  index.upper_column.resize(static_cast<size_t>(index.upper_row_start[slots - 1]));
  // Walking the columns in order hands each row its upper slots in ascending column order. Each
  // row's start counts its slots out and so ends at the next row's start: moved up by one row
  // afterwards, the starts are whole again.
  for (int column = 1; column <= size; ++column) {
    const int diagonal = index.diagonal_entry[static_cast<size_t>(column)];
    const int to_upper = index.lower_start[static_cast<size_t>(column)];
    for (int entry = index.column_start[static_cast<size_t>(column)]; entry < diagonal; ++entry) {
      const size_t row = static_cast<size_t>(index.entry_row[static_cast<size_t>(entry)]);
      const int slot = index.upper_row_start[row]++;
      index.upper_slot[static_cast<size_t>(entry - to_upper)] = slot;
      index.upper_column[static_cast<size_t>(slot)] = column;
    }
  }
  std::copy_backward(index.upper_row_start.begin(), index.upper_row_start.end() - 2,
                     index.upper_row_start.end() - 1);
  index.upper_row_start[0] = 0;

  index.lower_row.resize(static_cast<size_t>(index.lower_start[slots - 1]));
  for (int column = 1; column <= size; ++column) {
    const size_t c = static_cast<size_t>(column);
    std::copy(index.entry_row.begin() + index.diagonal_entry[c] + 1,
              index.entry_row.begin() + index.column_start[c + 1],
              index.lower_row.begin() + index.lower_start[c]);
  }
  // A run starts at each column's first packed entry and wherever a row does not follow the one
  // before it; rows ascend within a column, so each run is one stretch of consecutive rows.
  const size_t lower_entries = index.lower_row.size();
  auto starts_run = [&](int column, size_t lower) {
    return static_cast<int>(lower) == index.lower_start[static_cast<size_t>(column)] ||
           index.lower_row[lower] != index.lower_row[lower - 1] + 1;
  };
  size_t runs = 0;
  for (int column = 1; column <= size; ++column) {
    const size_t c = static_cast<size_t>(column);
    for (size_t lower = static_cast<size_t>(index.lower_start[c]);
         lower < static_cast<size_t>(index.lower_start[c + 1]); ++lower) {
      if (starts_run(column, lower)) ++runs;
    }
  }
  index.lower_run_start.assign(slots, 0);
  index.lower_run.resize(runs + 1);
  size_t run = 0;
  for (int column = 1; column <= size; ++column) {
    const size_t c = static_cast<size_t>(column);
    index.lower_run_start[c] = static_cast<int>(run);
    for (size_t lower = static_cast<size_t>(index.lower_start[c]);
         lower < static_cast<size_t>(index.lower_start[c + 1]); ++lower) {
      if (starts_run(column, lower)) index.lower_run[run++] = static_cast<int>(lower);
    }
  }
  index.lower_run_start[slots - 1] = static_cast<int>(runs);
  index.lower_run[runs] = static_cast<int>(lower_entries);

  index.chain_flags.assign(slots, 0);
  for (int column = 1; column < size; ++column) {
    const size_t c = static_cast<size_t>(column);
    const int begin = index.lower_start[c];
    const int next_begin = index.lower_start[c + 1];
    const int next_end = index.lower_start[c + 2];
    if (next_begin - begin == next_end - next_begin + 1 &&
        index.lower_row[static_cast<size_t>(begin)] == column + 1 &&
        std::equal(index.lower_row.begin() + begin + 1, index.lower_row.begin() + next_begin,
                   index.lower_row.begin() + next_begin)) {
      index.chain_flags[c] = kNestsNext;
    }
  }
  // A column takes its chains at once where at least half of its entries above the diagonal lie
  // in chains; otherwise (a few chains among many single columns) looking for them costs more.
  for (int column = 1; column <= size; ++column) {
    const size_t c = static_cast<size_t>(column);
    const int begin = index.column_start[c];
    const int diagonal = index.diagonal_entry[c];
    int in_chains = 0;
    bool chained = false;  // the entry before lies in a chain that goes on to this one
    for (int entry = begin; entry < diagonal; ++entry) {
      const int row = index.entry_row[static_cast<size_t>(entry)];
      const bool goes_on = entry + 1 < diagonal &&
                           (index.chain_flags[static_cast<size_t>(row)] & kNestsNext) != 0 &&
                           index.entry_row[static_cast<size_t>(entry) + 1] == row + 1;
      if (goes_on || chained) ++in_chains;
      chained = goes_on;
    }
    if (in_chains > 0 && 2 * in_chains >= diagonal - begin) index.chain_flags[c] |= kTakesChains;
  }

  // Partition: a column whose updates outweigh its own elements is refactored by scattering into
  // the dense scratch vector (direct addressing, with clamping); a sparse one in place (indirect
  // addressing, without clamping). With Nc the column's elements, Nm those above the diagonal and
  // No the lower elements of the columns they multiply, direct wins when 3 Nc - 2 Nm < Nm + No.
  // The complex refactorization clamps nothing, so the choice only matters for the real one.
  index.real_direct.assign(slots, 0);
  for (int column = 1; column <= size; ++column) {
    int begin = index.column_start[static_cast<size_t>(column)];
    int diagonal = index.diagonal_entry[static_cast<size_t>(column)];
    int64_t in_column = index.column_start[static_cast<size_t>(column) + 1] - begin;
    int64_t above = diagonal - begin;
    int64_t updates = 0;
    for (int entry_above = begin; entry_above < diagonal; ++entry_above) {
      int row = index.entry_row[static_cast<size_t>(entry_above)];
      updates += index.column_start[static_cast<size_t>(row) + 1] -
                 index.diagonal_entry[static_cast<size_t>(row)] - 1;
    }
    index.real_direct[static_cast<size_t>(column)] =
        3 * in_column - 2 * above < above + updates ? 1 : 0;
  }

  if (copy_values) {
    CopyFactorValues();
  } else {
    SizeFactorValues();
  }
}

// The factor index and the scratch vector as plain pointers, for the innermost loops.
struct SparseMatrix::FactorArrays {
  const int* column_start;
  const int* diagonal_entry;
  const int* entry_row;
  double* const* entry_value;  // the diagonal entry's is the pivot element's; null: no value
  const int* upper_slot;        // column k's entry above the diagonal e at e - lower_start[k]
  const int* upper_row_start;
  const int* upper_column;
  const int* lower_start;
  const int* lower_row;
  const int* lower_run_start;
  const int* lower_run;
  const uint8_t* real_direct;
  const uint8_t* chain_flags;
  double* lower_values;  // complex pairs in a complex matrix, packed entry p at 2 p
  double* upper_values;  // complex pairs in a complex matrix, slot s at 2 s
  double* pivot_values;  // complex pairs in a complex matrix, column k at 2 k
  double* scratch;       // complex pairs in a complex matrix, row r at 2 r
  const int* row_to_external;
  const int* column_to_external;
};

SparseMatrix::FactorArrays SparseMatrix::Arrays() {
  FactorIndex& index = factor_index_;
  return {index.column_start.data(),
          index.diagonal_entry.data(),
          index.entry_row.data(),
          index.entry_value.data(),
          index.upper_slot.data(),
          index.upper_row_start.data(),
          index.upper_column.data(),
          index.lower_start.data(),
          index.lower_row.data(),
          index.lower_run_start.data(),
          index.lower_run.data(),
          index.real_direct.data(),
          index.chain_flags.data(),
          index.lower_values.data(),
          index.upper_values.data(),
          index.pivot_values.data(),
          scratch_.get(),
          internal_to_external_row_.data(),
          internal_to_external_column_.data()};
}

// Clamps the stored reciprocal pivot of a column in place (the element too, when it changes and
// kIntoElements is set).
template <bool kIntoElements>
bool SparseMatrix::ClampPivot(const FactorArrays& lu, int column) {
  if (ClampStoredPivot(lu.pivot_values, column)) [[unlikely]] {
    if constexpr (kIntoElements) {
      if (double* element = lu.entry_value[lu.diagonal_entry[column]]; element != nullptr) {
        *element = lu.pivot_values[column];
      }
    }
    return true;
  }
  return false;
}

namespace {

// Clamps the stored reciprocal pivot of a column in place, and its element when that changed it.
template <typename Arrays>
inline void ClampStoredPivotAndElement(const Arrays& lu, int column) {
  if (ClampStoredPivot(lu.pivot_values, column)) [[unlikely]] {
    if (double* element = lu.entry_value[lu.diagonal_entry[column]]; element != nullptr) {
      *element = lu.pivot_values[column];
    }
  }
}

// The real refactorization's update of a column by the earlier column `row`, the column's entry
// above its diagonal whose upper slot is `slot`: the multiplier, then the rows of the earlier
// column's lower factor, run by run where the runs are four rows long or more on average and
// otherwise row by row, which costs less than starting each short run.
template <bool kClamp, typename Arrays>
[[gnu::always_inline]] inline void UpdateByColumn(const Arrays& lu, int row, int slot, double* element) {
  double multiplier = lu.scratch[row] * lu.pivot_values[row];
  if constexpr (kClamp) {
    multiplier = ClampPivotMagnitude(multiplier);
    ClampStoredPivotAndElement(lu, row);
  }
  lu.upper_values[lu.upper_slot[slot]] = multiplier;
  if (element != nullptr) *element = multiplier;
  const int lower_begin = lu.lower_start[row];
  const int lower_end = lu.lower_start[row + 1];
  const bool short_update = lower_end - lower_begin < 4;
  const int first_run = short_update ? 0 : lu.lower_run_start[row];
  const int run_end = short_update ? 0 : lu.lower_run_start[row + 1];
  if (short_update || lower_end - lower_begin < 4 * (run_end - first_run)) {
    SubtractMultipleOfRows<kClamp>(lu.scratch, lu.lower_row + lower_begin,
                                   lu.lower_values + lower_begin, lower_end - lower_begin,
                                   multiplier);
    return;
  }
  for (int run = first_run; run < run_end; ++run) {
    const int lower = lu.lower_run[run];
    SubtractMultipleOfRun<kClamp>(lu.scratch + lu.lower_row[lower], lu.lower_values + lower,
                                  lu.lower_run[run + 1] - lower, multiplier);
  }
}

// The real refactorization's updates of a column by the chain of nested columns first_row,
// first_row + 1, ..., whose first entry above the column's diagonal has its upper slot at `slot`:
// each chain column's multiplier and its updates of the chain's later rows (consecutive rows) in
// turn, as the column-by-column order makes them; then the updates of the rows below the chain,
// which are the last chain column's lower rows, row by row.
template <bool kClamp, typename Arrays>
inline void UpdateByChain(const Arrays& lu, int first_row, int chain, int slot,
                          double* const* elements) {
  double multipliers[kLongestChain];
  const double* factors[kLongestChain];
  for (int t = 0; t < chain; ++t) {
    const int row = first_row + t;
    double multiplier = lu.scratch[row] * lu.pivot_values[row];
    if constexpr (kClamp) {
      multiplier = ClampPivotMagnitude(multiplier);
      ClampStoredPivotAndElement(lu, row);
    }
    lu.upper_values[lu.upper_slot[slot + t]] = multiplier;
    if (elements[t] != nullptr) *elements[t] = multiplier;
    multipliers[t] = multiplier;
    const int later_rows = chain - 1 - t;
    const double* lower = lu.lower_values + lu.lower_start[row];
    SubtractMultipleOfRun<kClamp>(lu.scratch + row + 1, lower, later_rows, multiplier);
    factors[t] = lower + later_rows;
  }
  const int last = first_row + chain - 1;
  const int below = lu.lower_start[last];
  SubtractChainOfMultiples<kClamp>(lu.scratch, lu.lower_row + below,
                                   lu.lower_start[last + 1] - below, factors, multipliers, chain);
}

// The length of the chain of nested columns that starts at the entry above the diagonal `entry`
// (1: the entry's column alone), at most kLongestChain.
template <typename Arrays>
inline int ChainAt(const Arrays& lu, int entry, int diagonal) {
  const int row = lu.entry_row[entry];
  int chain = 1;
  while (chain < kLongestChain && entry + chain < diagonal &&
         (lu.chain_flags[row + chain - 1] & kNestsNext) != 0 &&
         lu.entry_row[entry + chain] == row + chain) {
    ++chain;
  }
  return chain;
}

// The updates of a column by the earlier columns its entries above the diagonal name: a chain of
// two or more nested columns goes to on_chain(first_row, chain, slot, elements) at once, every
// other entry to on_column(row, slot, element), where slot is the entry's upper slot and element
// (elements[t]) the value address of the entry (of the chain's t-th entry).
template <typename Arrays, typename OnColumn, typename OnChain>
[[gnu::always_inline]] inline void ForEachUpdateOfColumn(const Arrays& lu, int column, OnColumn on_column,
                                                         OnChain on_chain) {
  const int diagonal = lu.diagonal_entry[column];
  const int to_upper = lu.lower_start[column];
  for (int entry = lu.column_start[column]; entry < diagonal; ++entry) {
    const int row = lu.entry_row[entry];
    const int chain = ChainAt(lu, entry, diagonal);
    if (chain > 1) {
      on_chain(row, chain, entry - to_upper, lu.entry_value + entry);
      entry += chain - 1;
    } else {
      on_column(row, entry - to_upper, lu.entry_value[entry]);
    }
  }
}

// The real refactorization's updates of a column whose entries above the diagonal hold chains of
// nested columns. Kept out of line so that the loop over the other columns keeps its registers.
template <bool kClamp, typename Arrays>
[[gnu::noinline]] void UpdateColumnWithChains(const Arrays& lu, int column) {
  ForEachUpdateOfColumn(
      lu, column,
      [&](int row, int slot, double* element) { UpdateByColumn<kClamp>(lu, row, slot, element); },
      [&](int first_row, int chain, int slot, double* const* elements) {
        UpdateByChain<kClamp>(lu, first_row, chain, slot, elements);
      });
}

// target -= factor * multiplier for `length` complex entries side by side: the complex update of a
// run of consecutive rows.
inline void SubtractComplexMultipleOfRun(double* target, const double* factor, int length,
                                         ComplexEntry multiplier) {
  for (int i = 0; i < 2 * length; i += 2) {
    const ComplexEntry product = Multiply(Load(factor + i), multiplier);
    target[i] -= product.real;
    target[i + 1] -= product.imaginary;
  }
}

// The complex refactorization's update of a column by the earlier column `row`, as
// UpdateByColumn.
template <typename Arrays>
[[gnu::always_inline]] inline void UpdateComplexByColumn(const Arrays& lu, int row, int slot,
                                                         double* element) {
  const ComplexEntry multiplier =
      Multiply(Load(lu.scratch + 2 * row), Load(lu.pivot_values + 2 * row));
  Store(lu.upper_values + 2 * lu.upper_slot[slot], multiplier);
  if (element != nullptr) Store(element, multiplier);
  const int lower_begin = lu.lower_start[row];
  const int lower_end = lu.lower_start[row + 1];
  if (lower_end - lower_begin == 1) {
    // One entry below the earlier pivot, as along a ladder or a chain: a single product, taken
    // without looking at the runs.
    double* target = lu.scratch + 2 * lu.lower_row[lower_begin];
    const ComplexEntry product = Multiply(Load(lu.lower_values + 2 * lower_begin), multiplier);
    target[0] -= product.real;
    target[1] -= product.imaginary;
    return;
  }
  const int first_run = lu.lower_run_start[row];
  const int run_end = lu.lower_run_start[row + 1];
  if (lower_end - lower_begin < 4 * (run_end - first_run)) {
    for (int lower = lower_begin; lower < lower_end; ++lower) {
      SubtractComplexMultipleOfRun(lu.scratch + 2 * lu.lower_row[lower],
                                   lu.lower_values + 2 * lower, 1, multiplier);
    }
    return;
  }
  for (int run = first_run; run < run_end; ++run) {
    const int lower = lu.lower_run[run];
    SubtractComplexMultipleOfRun(lu.scratch + 2 * lu.lower_row[lower], lu.lower_values + 2 * lower,
                                 lu.lower_run[run + 1] - lower, multiplier);
  }
}

// The complex form of SubtractChainOfMultiples (nothing is clamped): two rows at a time, each
// row's value kept through the chain.
inline void SubtractComplexChainOfMultiples(double* x, const int* rows, int length,
                                            const double* const* factors,
                                            const ComplexEntry* multipliers, int chain) {
  int i = 0;
  for (; i + 2 <= length; i += 2) {
    double* first = x + 2 * rows[i];
    double* second = x + 2 * rows[i + 1];
    ComplexEntry a = Load(first);
    ComplexEntry b = Load(second);
    for (int t = 0; t < chain; ++t) {
      const ComplexEntry product_a = Multiply(Load(factors[t] + 2 * i), multipliers[t]);
      const ComplexEntry product_b = Multiply(Load(factors[t] + 2 * i + 2), multipliers[t]);
      a.real -= product_a.real;
      a.imaginary -= product_a.imaginary;
      b.real -= product_b.real;
      b.imaginary -= product_b.imaginary;
    }
    Store(first, a);
    Store(second, b);
  }
  if (i < length) {
    double* last = x + 2 * rows[i];
    ComplexEntry a = Load(last);
    for (int t = 0; t < chain; ++t) {
      const ComplexEntry product = Multiply(Load(factors[t] + 2 * i), multipliers[t]);
      a.real -= product.real;
      a.imaginary -= product.imaginary;
    }
    Store(last, a);
  }
}

// The complex form of UpdateByChain.
template <typename Arrays>
inline void UpdateComplexByChain(const Arrays& lu, int first_row, int chain, int slot,
                                 double* const* elements) {
  ComplexEntry multipliers[kLongestChain];
  const double* factors[kLongestChain];
  for (int t = 0; t < chain; ++t) {
    const int row = first_row + t;
    const ComplexEntry multiplier =
        Multiply(Load(lu.scratch + 2 * row), Load(lu.pivot_values + 2 * row));
    Store(lu.upper_values + 2 * lu.upper_slot[slot + t], multiplier);
    if (elements[t] != nullptr) Store(elements[t], multiplier);
    multipliers[t] = multiplier;
    const int later_rows = chain - 1 - t;
    const double* lower = lu.lower_values + 2 * lu.lower_start[row];
    SubtractComplexMultipleOfRun(lu.scratch + 2 * (row + 1), lower, later_rows, multiplier);
    factors[t] = lower + 2 * later_rows;
  }
  const int last = first_row + chain - 1;
  const int below = lu.lower_start[last];
  SubtractComplexChainOfMultiples(lu.scratch, lu.lower_row + below, lu.lower_start[last + 1] - below,
                                  factors, multipliers, chain);
}

// The complex form of UpdateColumnWithChains.
template <typename Arrays>
[[gnu::noinline]] void UpdateComplexColumnWithChains(const Arrays& lu, int column) {
  ForEachUpdateOfColumn(
      lu, column,
      [&](int row, int slot, double* element) { UpdateComplexByColumn(lu, row, slot, element); },
      [&](int first_row, int chain, int slot, double* const* elements) {
        UpdateComplexByChain(lu, first_row, chain, slot, elements);
      });
}

}  // namespace

// --- Numeric refactorization --------------------------------------------------------------------
//
// Left-looking, column by column: column k is scattered into the dense scratch vector, updated by
// every earlier column its upper elements name (in ascending row order), and gathered back. Each
// update walks the earlier column's lower factor run by run (consecutive rows), so that its
// scratch entries and factors are read side by side, two at a time. Where consecutive earlier
// columns nest (each one's lower rows are the next one's row and lower rows, as in the dense
// trailing block that a minimum degree order leaves), their updates of the rows below them go
// row by row, each row's value held in a register through all of them; every entry still gets
// the same operations in the same order. The lower and upper factors go to lower_values and
// upper_values, where the later columns and the solution read them in order, and the reciprocal
// pivots to pivot_values. Each factor goes to its element as well where it is made: the column's
// elements are the ones its scatter has just read, so these stores find them at hand. A zero pivot
// stops the work after its column's factors are stored, before its own element is written.

int SparseMatrix::Refactor() {
  KeptInputs& kept = kept_inputs_;
  kept.factors_current = false;
  double* keep =
      kept.ready && !kept.declined && kept.complex == complex_ ? kept.values.data() : nullptr;
  int zero_pivot_column = 0;
  const int result = complex_ ? RefactorComplex(zero_pivot_column, keep)
                              : RefactorReal(zero_pivot_column, keep);
  kept.factors_current = result == kOk && keep != nullptr;
  return result;
}

int SparseMatrix::RefactorReal(int& zero_pivot_column, double* keep) {
  error_ = kOk;
  factored_ = false;
  const FactorArrays lu = Arrays();

  auto update_column = [&](int column, auto clamp) {
    constexpr bool kClamp = decltype(clamp)::value;
    const int diagonal = lu.diagonal_entry[column];
    const int to_upper = lu.lower_start[column];
    for (int entry = lu.column_start[column]; entry < diagonal; ++entry) {
      UpdateByColumn<kClamp>(lu, lu.entry_row[entry], entry - to_upper, lu.entry_value[entry]);
    }
  };

  for (int column = 1; column <= size_; ++column) {
    const int end = lu.column_start[column + 1];
    if (keep != nullptr) {
      for (int entry = lu.column_start[column]; entry < end; ++entry) {
        const double* element = lu.entry_value[entry];
        double value = 0.0;
        if (element != nullptr) {
          value = *element;
          *keep++ = value;
        }
        lu.scratch[lu.entry_row[entry]] = value;
      }
    } else {
      for (int entry = lu.column_start[column]; entry < end; ++entry) {
        const double* element = lu.entry_value[entry];
        lu.scratch[lu.entry_row[entry]] = element != nullptr ? *element : 0.0;
      }
    }
    if ((lu.chain_flags[column] & kTakesChains) != 0) {
      if (lu.real_direct[column] != 0) {
        UpdateColumnWithChains<true>(lu, column);
      } else {
        UpdateColumnWithChains<false>(lu, column);
      }
    } else if (lu.real_direct[column] != 0) {
      update_column(column, std::true_type{});
    } else {
      update_column(column, std::false_type{});
    }
    const int diagonal = lu.diagonal_entry[column];
    const int lower_begin = lu.lower_start[column];
    // The packed lower factor p is the column's entry p + to_entry.
    const int to_entry = diagonal + 1 - lower_begin;
    for (int lower = lower_begin; lower < lu.lower_start[column + 1]; ++lower) {
      const double value = lu.scratch[lu.lower_row[lower]];
      lu.lower_values[lower] = value;
      if (double* element = lu.entry_value[lower + to_entry]; element != nullptr) *element = value;
    }
    const double pivot_value = lu.scratch[column];
    if (pivot_value == 0.0) {
      zero_pivot_column = column;
      error_ = kErrorSingularMatrix;
      return error_;
    }
    const double reciprocal = 1.0 / pivot_value;
    lu.pivot_values[column] = reciprocal;
    if (double* element = lu.entry_value[diagonal]; element != nullptr) *element = reciprocal;
  }
  factored_ = true;
  return error_;
}

int SparseMatrix::RefactorComplex(int& zero_pivot_column, double* keep) {
  error_ = kOk;
  factored_ = false;
  const FactorArrays lu = Arrays();

  for (int column = 1; column <= size_; ++column) {
    const int diagonal = lu.diagonal_entry[column];
    const int end = lu.column_start[column + 1];
    for (int entry = lu.column_start[column]; entry < end; ++entry) {
      const double* element = lu.entry_value[entry];
      ComplexEntry value{0.0, 0.0};
      if (element != nullptr) {
        value = Load(element);
        if (keep != nullptr) {
          Store(keep, value);
          keep += 2;
        }
      }
      Store(lu.scratch + 2 * lu.entry_row[entry], value);
    }
    if ((lu.chain_flags[column] & kTakesChains) != 0) {
      UpdateComplexColumnWithChains(lu, column);
    } else {
      const int to_upper = lu.lower_start[column];
      for (int entry = lu.column_start[column]; entry < diagonal; ++entry) {
        UpdateComplexByColumn(lu, lu.entry_row[entry], entry - to_upper, lu.entry_value[entry]);
      }
    }
    const int lower_begin = lu.lower_start[column];
    const int to_entry = diagonal + 1 - lower_begin;
    for (int lower = lower_begin; lower < lu.lower_start[column + 1]; ++lower) {
      const ComplexEntry value = Load(lu.scratch + 2 * lu.lower_row[lower]);
      Store(lu.lower_values + 2 * lower, value);
      if (double* element = lu.entry_value[lower + to_entry]; element != nullptr) {
        Store(element, value);
      }
    }
    const ComplexEntry pivot_value = Load(lu.scratch + 2 * column);
    if (IsZero(pivot_value)) {
      zero_pivot_column = column;
      error_ = kErrorSingularMatrix;
      return error_;
    }
    const ComplexEntry reciprocal = Reciprocal(pivot_value);
    Store(lu.pivot_values + 2 * column, reciprocal);
    if (double* element = lu.entry_value[diagonal]; element != nullptr) Store(element, reciprocal);
  }
  factored_ = true;
  return error_;
}

// --- Factors of unchanged values -----------------------------------------------------------------
//
// A refactorization is a fixed sequence of operations on the values it scatters: the same values
// in the same index give the same factors, bit for bit. So each one keeps the values it read (in
// entry order, those of the entries with a value), and the next factorization first compares the
// elements with them; when every one is the same and nothing has touched the factor arrays since,
// it gives the elements their factors again, which is all a refactorization would have left.
// Whatever changes the matrix without a load (the Gmin of Gmin stepping, a new step or order of
// integration, source stepping) changes the values and so fails the comparison; whatever changes
// the index or the factor arrays' storage (an ordering, a new element, a real matrix made complex)
// forgets the kept values.

void SparseMatrix::ForgetKeptInputs() {
  KeptInputs& kept = kept_inputs_;
  kept.ready = false;
  kept.declined = false;
  kept.addressed = false;
  kept.factors_current = false;
  // Small arrays stay for the next index, so that an ordering anew and the refactorizations
  // after it allocate nothing; large ones go before the ordering takes its memory.
  const size_t bytes = sizeof(double) * kept.values.capacity() +
                       sizeof(double*) * (kept.elements.capacity() + kept.factors.capacity());
  if (bytes >= kLargeArrayBytes) kept = KeptInputs{};
}

bool SparseMatrix::PrepareKeptInputs() {
  KeptInputs& kept = kept_inputs_;
  const FactorIndex& index = factor_index_;
  if (kept.ready && kept.complex == complex_ && index.values_complex == complex_) {
    return !kept.declined;
  }
  ForgetKeptInputs();
  size_t count = 0;
  for (const double* value : index.entry_value) count += value != nullptr ? 1 : 0;
  const size_t parts = index.values_complex ? 2 : 1;
  // Addresses pay where the index holds three entries for each one with a value (a mesh's fill).
  constexpr size_t kEntriesPerValueForAddresses = 3;
  // The most values a matrix with less fill keeps.
  constexpr size_t kMostValuesWithLittleFill = size_t{1} << 16;
  const bool addressed = index.entry_value.size() >= kEntriesPerValueForAddresses * count;
  if (!addressed && count > kMostValuesWithLittleFill) {
    kept.ready = true;
    kept.declined = true;
    kept.complex = index.values_complex;
    return false;
  }
  try {
    kept.values.resize(count * parts);
    if (addressed) {
      kept.elements.resize(count);
      kept.factors.resize(count);
    }
  } catch (const std::bad_alloc&) {
    ForgetKeptInputs();
    return false;
  }
  if (addressed) {
    size_t next = 0;
    ForEachFactorValue(1, size_, [&](double* value, const double* factor, size_t) {
      if (value == nullptr) return;
      kept.elements[next] = value;
      kept.factors[next] = factor;
      ++next;
    });
  }
  kept.ready = true;
  kept.addressed = addressed;
  kept.complex = index.values_complex;
  return kept.complex == complex_;
}

bool SparseMatrix::ElementsHoldKeptInputs() const {
  const KeptInputs& kept = kept_inputs_;
  if (!kept.factors_current || kept.complex != complex_) return false;
  // Compared as bits: 0 and -0 differ (their reciprocals do), and a NaN is the same NaN.
  auto same = [](double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
  };
  const double* kept_value = kept.values.data();
  auto same_as_kept = [&](const double* value) {
    if (!same(value[0], kept_value[0])) return false;
    if (kept.complex) {
      if (!same(value[1], kept_value[1])) return false;
      ++kept_value;
    }
    ++kept_value;
    return true;
  };
  if (kept.addressed) {
    for (const double* value : kept.elements) {
      if (!same_as_kept(value)) return false;
    }
    return true;
  }
  for (const double* value : factor_index_.entry_value) {
    if (value != nullptr && !same_as_kept(value)) return false;
  }
  return true;
}

void SparseMatrix::TakeKeptFactors() {
  const KeptInputs& kept = kept_inputs_;
  if (!kept.addressed) {
    ForEachFactorValue(1, size_, [](double* value, const double* factor, size_t parts) {
      if (value != nullptr) std::copy_n(factor, parts, value);
    });
    return;
  }
  const size_t count = kept.elements.size();
  const size_t parts = kept.complex ? 2 : 1;
  for (size_t i = 0; i < count; ++i) std::copy_n(kept.factors[i], parts, kept.elements[i]);
}

// --- Solution -----------------------------------------------------------------------------------

int SparseMatrix::Solve(std::span<const double> right_hand_side, std::span<double> solution) {
  if (!factored_) return kErrorMatrixBadRequest;
  size_t needed = (static_cast<size_t>(external_size_) + 1) * (complex_ ? 2 : 1);
  if (right_hand_side.size() < needed || solution.size() < needed) return kErrorMatrixBadRequest;
  if (int error = EnsureFactorIndex(); error != kOk) return error;
  if (complex_) {
    SolveComplex(right_hand_side, solution);
  } else {
    SolveReal(right_hand_side, solution);
  }
  return kOk;
}

void SparseMatrix::SolveReal(std::span<const double> right_hand_side, std::span<double> solution) {
  const FactorArrays lu = Arrays();

  for (int i = size_; i >= 1; --i) lu.scratch[i] = right_hand_side[lu.row_to_external[i]];

  // Forward: L y = b, the lower factor column by column.
  for (int i = 1; i <= size_; ++i) {
    double value = lu.scratch[i];
    if (value == 0.0) continue;
    value = ClampPivotMagnitude(value);
    // A pivot clamped here is not the one a refactorization gives: the next factorization works
    // the factors out again.
    if (ClampPivot<true>(lu, i)) [[unlikely]] kept_inputs_.factors_current = false;
    value *= lu.pivot_values[i];
    lu.scratch[i] = value;
    const int end = lu.lower_start[i + 1];
    for (int lower = lu.lower_start[i]; lower < end; ++lower) {
      lu.scratch[lu.lower_row[lower]] -= value * lu.lower_values[lower];
    }
  }

  // Back: U x = y, the unit upper factor row by row from the last.
  for (int i = size_; i >= 1; --i) {
    double value = lu.scratch[i];
    const int end = lu.upper_row_start[i + 1];
    for (int entry = lu.upper_row_start[i]; entry < end; ++entry) {
      value -= lu.upper_values[entry] * lu.scratch[lu.upper_column[entry]];
    }
    lu.scratch[i] = value;
  }

  for (int i = size_; i >= 1; --i) solution[lu.column_to_external[i]] = lu.scratch[i];
}

void SparseMatrix::SolveComplex(std::span<const double> right_hand_side,
                                std::span<double> solution) {
  const FactorArrays lu = Arrays();

  for (int i = size_; i >= 1; --i) {
    Store(lu.scratch + 2 * i, Load(right_hand_side.data() + 2 * lu.row_to_external[i]));
  }

  for (int i = 1; i <= size_; ++i) {
    ComplexEntry value = Load(lu.scratch + 2 * i);
    if (value.real == 0.0 && value.imaginary == 0.0) continue;
    value = Multiply(value, Load(lu.pivot_values + 2 * i));
    Store(lu.scratch + 2 * i, value);
    const int end = lu.lower_start[i + 1];
    for (int lower = lu.lower_start[i]; lower < end; ++lower) {
      double* target = lu.scratch + 2 * lu.lower_row[lower];
      const ComplexEntry product = Multiply(value, Load(lu.lower_values + 2 * lower));
      target[0] -= product.real;
      target[1] -= product.imaginary;
    }
  }

  for (int i = size_; i >= 1; --i) {
    ComplexEntry value = Load(lu.scratch + 2 * i);
    const int end = lu.upper_row_start[i + 1];
    for (int entry = lu.upper_row_start[i]; entry < end; ++entry) {
      const ComplexEntry product = Multiply(Load(lu.upper_values + 2 * entry),
                                       Load(lu.scratch + 2 * lu.upper_column[entry]));
      value.real -= product.real;
      value.imaginary -= product.imaginary;
    }
    Store(lu.scratch + 2 * i, value);
  }

  for (int i = size_; i >= 1; --i) {
    Store(solution.data() + 2 * lu.column_to_external[i], Load(lu.scratch + 2 * i));
  }
}

// The analog engine's sparse LU matrix: one row and one column per node voltage or branch
// current, real for the operating point, DC sweep and transient runs and complex for AC and
// noise. Devices ask for their elements once (GetElement) and keep the addresses; every Newton
// iteration then clears, loads through those addresses, factors and solves.
//
// The first factorization chooses the pivot order. A large matrix first tries the diagonal in
// approximate minimum degree order, kept when every pivot passes the thresholds; otherwise (and for
// a small matrix) Markowitz ordering with threshold pivoting on linked row and column lists
// chooses while it eliminates. Later factorizations keep that order and only
// redo the arithmetic, through index arrays built once per ordering so that refactorization and
// solution walk memory in order and allocate nothing. A refactorization keeps the values it
// started from; a factorization that meets exactly those values again (a linear circuit at an
// unchanged time step loads the same matrix at every iteration) takes the factors it left instead
// of working them out anew. A large matrix with little fill keeps nothing for this: its
// refactorization costs about what the comparison would (KeptInputs).
//
// Source files: sparse_matrix.cpp (storage, element access, clearing), sparse_matrix_ordering.cpp
// (preordering, Markowitz counts, row and column exchanges, fill-ins),
// sparse_matrix_minimum_degree.cpp (the first ordering of a large matrix: approximate minimum
// degree on the diagonal, with the Markowitz search as its fallback),
// sparse_matrix_pivot_search.cpp (the four search stages), sparse_matrix_factor.cpp (order and
// factor, refactorization, forward and back solution); sparse_matrix_elements.h holds what they
// share about the element lists.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/heap_pages.h"

// The value of one element: the real part, then the imaginary part. Device code holds the address
// of the real part and writes a complex entry as two consecutive doubles.
struct ElementValue {
  double real;
  double imaginary;
};

// One structural nonzero. The value sits apart from this record, which carries the position and
// the links that the ordering walks. Records never move and live as long as the matrix. So does
// the value of every element handed out by GetElement; the values of the other fill-ins are the
// matrix's own, and each ordering lays them out afresh in the order refactorization reads them.
// The fill-ins that a minimum degree ordering makes get neither a record nor a value slot until
// something walks the lists: such a fill-in loads as zero, and its factor is only in the factor
// arrays.
struct MatrixElement {
  ElementValue* value;
  int row;                         // internal numbering
  int column;                      // internal numbering
  MatrixElement* next_in_row;      // next element of the row, ascending column; null at the end
  MatrixElement* next_in_column;   // next element of the column, ascending row; null at the end
  MatrixElement* previous_in_row;  // the links back, so that an element leaves a list at once
  MatrixElement* previous_in_column;
  bool movable_fillin;  // a fill-in whose value address nobody outside holds
};

class SparseMatrix {
 public:
  // A new matrix of the given order (internal arrays for at least 6 indices). Null with error
  // kErrorMatrixBadRequest for a negative size, null with kErrorOutOfMemory when memory runs out.
  // The relative pivot threshold is the PIVREL option.
  static std::unique_ptr<SparseMatrix> Create(int size, bool complex, double relative_threshold,
                                              int& error);
  // Frees the matrix in the slot (arrays and every element block) and empties the slot.
  static void Destroy(std::unique_ptr<SparseMatrix>& matrix);
  // The matrix's error code, or kErrorOutOfMemory for a null matrix.
  static int GetError(const SparseMatrix* matrix);

  ~SparseMatrix();
  SparseMatrix(const SparseMatrix&) = delete;
  SparseMatrix& operator=(const SparseMatrix&) = delete;

  // The address of the real part of element (row, column) in external numbering, created when
  // absent. Row or column 0 (ground) gives the scratch element, whose value never reaches the
  // equations. Null with kErrorOutOfMemory when memory runs out, null with kErrorMatrixBadRequest
  // for a negative index.
  double* GetElement(int row, int column);
  // Zeroes every element (fill-ins and the scratch element included) and resets the error.
  void Clear();
  // Keeps a copy of every element's value (fill-ins and the scratch element included): the part
  // of a system that several solves share, such as the AC stamps that do not change with the
  // frequency.
  void SaveValues();
  // Puts the saved values back in place of Clear, each imaginary part times `imaginary_scale`,
  // and resets the error. Refused (false, nothing changed) when nothing was saved or the storage
  // of the values changed since the save (a new element, fill-ins laid out by an ordering).
  bool RestoreValues(double imaginary_scale);
  // Forgets the saved values: the next RestoreValues is refused.
  void DiscardSavedValues() { saved_serial_ = 0; }
  // Gives columns without a diagonal element one by swapping them with their twin column (a
  // symmetric pair of entries of magnitude exactly 1, as a voltage source stamps). Does nothing
  // once the row lists exist. Returns the matrix's error code.
  int Preorder();
  // Adds the conductance to the real part of every diagonal element that exists; 0 does nothing.
  void AddGmin(double conductance);
  void SetReal();
  void SetComplex();

  // Clears the complex flag, adds the conductance on the diagonal when add_diagonal_gmin is set
  // (Gmin stepping of the operating point), then factors. Returns 0 or an error code.
  int FactorReal(double minimum_conductance, bool add_diagonal_gmin);
  // Sets the complex flag, then factors.
  int FactorComplex();
  // Orders and factors while the order is not chosen (first time, or after a new element was
  // created); otherwise refactors the values in the kept order, or, when every value is bit for
  // bit the one the last refactorization started from and its factors are still in place, takes
  // those factors. Either way the elements hold the factors when it returns: an address held
  // from before reads them.
  int Factor();
  // Makes the next factorization choose its pivots anew from the values it meets.
  void RequestOrdering() { needs_ordering_ = true; }
  // Chooses pivots and eliminates. A relative threshold not in (0, 1] or a negative absolute
  // threshold is replaced by the matrix's own; the matrix keeps the thresholds used. Returns 0,
  // kErrorSingularMatrix or kErrorOutOfMemory.
  int OrderAndFactor(double relative_threshold, double absolute_threshold, bool diagonal_pivoting);
  // Forward and back substitution with the factors. Both vectors are indexed by external index
  // (entry 0 is neither read nor written); a complex vector holds the real and imaginary part of
  // each index in turn. Returns 0, or kErrorMatrixBadRequest when the matrix holds no factors or a
  // vector is shorter than the external size needs (the solution is then left untouched).
  int Solve(std::span<const double> right_hand_side, std::span<double> solution);

  // The factorizations that took the factors of the last refactorization, since the matrix was
  // made: for tests and benchmarks.
  uint64_t ReusedFactorizations() const { return reused_factorizations_; }

  int Size() const { return size_; }
  int ExternalSize() const { return external_size_; }
  int AllocatedSize() const { return allocated_size_; }
  int AllocatedExternalSize() const { return allocated_external_size_; }
  int ElementCount() const { return element_count_; }
  bool IsComplex() const { return complex_; }
  bool NeedsOrdering() const { return needs_ordering_; }
  double RelativeThreshold() const { return relative_threshold_; }
  double AbsoluteThreshold() const { return absolute_threshold_; }
  // The internal index of an external row, or -1 for an index that has not come.
  int InternalRowOf(int external_row) const;
  // The external row and column that an internal position holds now.
  int ExternalRowAt(int internal_index) const { return internal_to_external_row_[internal_index]; }
  int ExternalColumnAt(int internal_index) const {
    return internal_to_external_column_[internal_index];
  }
  bool HasDiagonal(int internal_index) const { return diagonal_[internal_index] != nullptr; }

 private:
  // A block of element records with their values, allocated together and never moved. The values
  // of a fill-in block are freed once an ordering has moved them to fillin_values_.
  struct ElementBlock {
    std::unique_ptr<MatrixElement[]> elements;
    std::unique_ptr<ElementValue[]> values;
    int capacity = 0;
    int used = 0;
    bool holds_fillins = false;
  };
  // A pool hands out elements from its current block and opens a larger block when it is full.
  struct ElementPool {
    int first_block_per_index;  // the first block holds this many elements per allocated index
    int block = -1;             // index into blocks_ of the block being filled, -1 before the first
    int handed_out = 0;         // elements this pool has handed out so far
  };

  // The factored structure as index arrays, rebuilt after every ordering: per column the rows and
  // value addresses of its elements in ascending row order (above the diagonal, the diagonal,
  // below it), and per row the columns of its elements right of the diagonal.
  struct FactorIndex {
    std::vector<int> column_start;    // size + 2 entries; column k is [start[k], start[k + 1])
    std::vector<int> diagonal_entry;  // the entry of the diagonal of each column
    LargeArray<int> entry_row;
    // The address of the element's real part; null for a fill-in without a record, which
    // loads as zero and keeps its factor in the factor arrays alone.
    LargeArray<double*> entry_value;
    std::vector<int> upper_row_start;  // size + 2 entries; row i is [start[i], start[i + 1])
    LargeArray<int> upper_column;
    // Per entry above the diagonal, its place in row order: column k's entry e at
    // e - lower_start[k] (the entries without the lower parts).
    LargeArray<int> upper_slot;
    // The entries below the diagonal once more, packed without the columns' upper parts so that
    // the inner loops stream through half the memory: column k's are [start[k], start[k + 1]),
    // in the entries' order.
    std::vector<int> lower_start;  // size + 2 entries
    LargeArray<int> lower_row;
    // The packed entries cut into runs of consecutive rows, so that the inner loops address the
    // rows of a run from its first one and stream through both arrays: column k's runs are
    // [lower_run_start[k], lower_run_start[k + 1]), and run j covers the packed places
    // [lower_run[j], lower_run[j + 1]) (the last entry is the end of the last run).
    std::vector<int> lower_run_start;  // size + 2 entries
    LargeArray<int> lower_run;
    // Per column: refactor by scattering into the dense scratch vector with clamping (1) or, as
    // the operation counts rule for sparse columns, in place without clamping (0).
    std::vector<uint8_t> real_direct;
    // Per column k, bit 0: its lower rows are row k + 1 followed by exactly the lower rows of
    // column k + 1 (it nests in the next); bit 1: two consecutive entries above its diagonal name
    // two such columns. A column that a chain of nested columns k, k + 1, ... updates takes their
    // updates of the rows below the chain row by row, each row's in turn.
    std::vector<uint8_t> chain_flags;
    // The factors once more, in the order the inner loops read them (one double, or a complex
    // pair, each): the lower factor in packed order, for the later columns of a refactorization and the
    // forward solution; the upper factor by row, for the back solution; the reciprocal pivots by
    // column. A refactorization writes them beside the elements.
    LargeArray<double> lower_values;
    LargeArray<double> upper_values;
    std::vector<double> pivot_values;  // the reciprocal pivots by column
    bool values_complex = false;
  };

  SparseMatrix() = default;

  // Storage and element access (sparse_matrix.cpp).
  void TranslateExternal(int row, int column, int& internal_row, int& internal_column);
  void AssignInternalIndex(int external_index);
  void EnlargeTo(int new_size);
  MatrixElement* FindOrCreateElement(int row, int column);
  MatrixElement* TakeElement(ElementPool& pool);
  void PinFillin(MatrixElement* element);
  void LinkRows();
  // The scratch vector of refactorization and solution, and the vectors only the Markowitz search
  // uses, made when it first runs; both sized for the allocated order.
  void CreateScratch();
  void CreateMarkowitzVectors();
  void FreeInternalVectors();

  // Ordering (sparse_matrix_ordering.cpp).
  int CountTwins(int column, MatrixElement*& twin, MatrixElement*& mirror) const;
  void SwapColumns(MatrixElement* twin, MatrixElement* mirror);
  void StartOrdering();
  MatrixElement* FirstActiveInColumn(int column) const;
  MatrixElement* FirstActiveInRow(int row) const;
  void RetirePivot(MatrixElement* pivot, int step);
  void SortListsAfterOrdering();
  void CountMarkowitz(int step);
  void UpdateMarkowitzAfterPivot(MatrixElement* pivot, int step);
  void RecomputeProduct(int index);
  void RecomputeProductCountingSingletons(int index);
  void ExchangeRowsAndColumns(MatrixElement* pivot, int step);
  void ExchangeRows(int step, int lower);
  void ExchangeColumns(int step, int right);
  MatrixElement* FindDiagonal(int index) const;
  // Creates the fill-in (row, column) in the remaining submatrix and updates the Markowitz
  // numbers. Null when memory runs out.
  MatrixElement* CreateFillin(int row, int column);

  // One element of the structure a minimum degree ordering starts from: its record, or the mark
  // of a fill-in of the last such ordering that has no record (and so no value: it loads as
  // zero). An ordering of the same structure again then needs no records for the fill it found
  // before.
  class StructureEntry {
   public:
    StructureEntry() = default;
    explicit StructureEntry(MatrixElement* element)
        : bits_(reinterpret_cast<uintptr_t>(element)) {}
    static StructureEntry FillinWithoutRecord() {
      StructureEntry entry;
      entry.bits_ = 1;  // an aligned record's address leaves the lowest bit clear
      return entry;
    }
    bool Empty() const { return bits_ == 0; }
    // Null for a fill-in without a record.
    MatrixElement* Element() const {
      return (bits_ & 1) != 0 ? nullptr : reinterpret_cast<MatrixElement*>(bits_);
    }

   private:
    uintptr_t bits_ = 0;
  };

  // Ordering by approximate minimum degree (sparse_matrix_minimum_degree.cpp).
  // Orders the diagonal by approximate minimum degree on the pattern of A + A^T, creates the fill
  // of that order and factors through the factor index. False, with the values as they came and
  // the lists whole, when a diagonal is missing or a pivot fails the thresholds: the Markowitz
  // search then takes over.
  bool FactorInMinimumDegreeOrder();
  // Lists every element by column in ascending row order with its row beside it (the fill-ins
  // of the last minimum degree ordering without records from the factor index), and counts
  // the movable fill-ins and, of them, those without records.
  void ListStructure(LargeArray<StructureEntry>& by_column, std::vector<int>& column_begin,
                     LargeArray<int>& rows, size_t& movable_fillins,
                     size_t& fillins_without_records) const;
  // The order of that structure. It starts with the `singleton_pivots` pivots that are alone in
  // their row or column.
  std::vector<int> MinimumDegreeOrder(const std::vector<int>& column_begin,
                                     const LargeArray<int>& rows, int& singleton_pivots) const;
  // Frees the arrays of the factor index, which the next ordering builds anew.
  void ReleaseFactorIndex();
  // Gives the listed fill-ins without records their records, in their columns as the listing
  // and the order (when the renumbering reached the records) place them: running out of memory
  // during an ordering leaves the structure whole. Those that get no record (memory runs out
  // again) are forgotten, and the next ordering finds them again. Their values start at zero.
  void RecordListedFillins(const LargeArray<StructureEntry>& by_column,
                           const std::vector<int>& column_begin, const LargeArray<int>& rows,
                           const std::vector<int>& order, bool renumbered);
  // Frees the fill-ins' array; no element may address it.
  void ReleaseFillinValues();
  void RenumberSymmetrically(const std::vector<int>& order,
                             const LargeArray<StructureEntry>& by_column,
                             const std::vector<int>& column_begin, LargeArray<int>& rows);
  // Finds the fill of the order, lays out the values of the `movable_records` movable fill-ins
  // with records in factor order and writes the factor index's entries, which
  // CompleteFactorIndex completes. The fill-ins without records (the new ones among them) get
  // entries without values.
  void CreateFillOfOrder(const std::vector<int>& order,
                         const LargeArray<StructureEntry>& by_column,
                         const std::vector<int>& column_begin, const LargeArray<int>& rows,
                         size_t movable_records);
  // Makes the records of the fill-ins that the last minimum degree ordering left in the factor
  // index only, each with a value slot that its entry then addresses (holding its factor when
  // the matrix is factored, else zero), and puts every column and row list in ascending order
  // with them: for whatever walks the lists (an element lookup, a new ordering, the Markowitz
  // search). False, with nothing changed, when memory runs out.
  bool LinkFillinsOfOrder();
  // Forgets those fill-ins (running out of memory before they were linked): the lists keep the
  // elements with records, and the next ordering finds the fill again.
  void DropUnlinkedFillins();
  // Hands out `count` fill-in records in one block, each with its value slot (left unwritten);
  // the caller counts them.
  MatrixElement* TakeFillinRecords(size_t count);
  // Whether every pivot passes the thresholds; the first `singleton_pivots` need only be nonzero
  // and above the absolute threshold.
  bool PivotsPassThresholds(int singleton_pivots) const;

  // Pivot search (sparse_matrix_pivot_search.cpp).
  double LargestOtherInColumn(const MatrixElement* element) const;
  MatrixElement* SearchForPivot(int step, bool diagonal_pivoting);
  MatrixElement* SearchForSingleton(int step);
  MatrixElement* QuickSearchDiagonal(int step);
  bool OutweighsMirroredNeighbours(int index, MatrixElement* diagonal, double magnitude) const;
  MatrixElement* SearchDiagonal(int step);
  MatrixElement* SearchEntireMatrix(int step);

  // Factor and solve (sparse_matrix_factor.cpp).
  template <bool kComplex>
  void Eliminate(MatrixElement* pivot, int step);
  void MoveFillinValuesIntoFactorOrder();
  // Gives the movable fill-ins, listed in factor order, their values in that order.
  void LayOutFillinValues(std::span<MatrixElement* const> fillins);
  // An array for `count` fill-in values (the spare one when it is large enough), uninitialised,
  // with its capacity; throws std::bad_alloc. Installing it makes it the fill-ins' array.
  LargeBlock<ElementValue> NewFillinValues(size_t count, size_t& capacity);
  void InstallFillinValues(LargeBlock<ElementValue> values, size_t count, size_t capacity);
  int EnsureFactorIndex();
  // From the lists, with the elements' values in the factor arrays.
  void BuildFactorIndex();
  // Sizes the entry arrays for `entries` entries, which the caller then fills column by column
  // (column_start, diagonal_entry, entry_row, entry_value).
  void SizeFactorEntries(size_t entries);
  // Completes the index from its entries. The factor arrays get the elements' values, or only
  // their sizes (zeros) for a caller that refactors at once.
  void CompleteFactorIndex(bool copy_values);
  // Visits each entry of the columns first_column..last_column: its element's value (null for a
  // fill-in without a record) beside its copy in the factor arrays.
  template <typename Visit>
  void ForEachFactorValue(int first_column, int last_column, Visit visit);
  void SizeFactorValues();
  void CopyFactorValues();
  // The values of the factored structure's elements in entry order (both parts), and back: the
  // entries without values (fill-ins without records) are left out.
  std::vector<ElementValue> EntryValues();
  void RestoreEntryValues(const std::vector<ElementValue>& values);
  // The copy in the factor arrays of the entry of `column` (one double, or a complex pair).
  double* FactorCopyOf(int column, size_t entry);
  struct FactorArrays;
  FactorArrays Arrays();
  // Clamps the stored reciprocal pivot of a column; true when that changed it.
  template <bool kIntoElements>
  static bool ClampPivot(const FactorArrays& lu, int column);
  // Refactors in the kept order into the factor arrays and the elements, keeping the values it
  // starts from when the kept inputs are ready for the present index. After a zero pivot the
  // elements hold the factors of the columns before it and the zero pivot column's own factors
  // but its pivot. Returns 0 or kErrorSingularMatrix.
  int Refactor();
  // Return 0 or kErrorSingularMatrix with the column whose pivot is zero. With `keep` not null,
  // each value read from an element goes there too, one after the other (both parts of a
  // complex one).
  int RefactorReal(int& zero_pivot_column, double* keep);
  int RefactorComplex(int& zero_pivot_column, double* keep);
  // The kept inputs of refactorization (kept_inputs_): forgets them and frees their arrays, for
  // anything that changes the factor index, the entries' value addresses or the factor arrays'
  // storage; makes their addresses for the present index (false when memory runs out);
  // whether the elements hold exactly the values the factors in place were made from; and
  // gives the elements those factors.
  void ForgetKeptInputs();
  bool PrepareKeptInputs();
  bool ElementsHoldKeptInputs() const;
  void TakeKeptFactors();
  void SolveReal(std::span<const double> right_hand_side, std::span<double> solution);
  void SolveComplex(std::span<const double> right_hand_side, std::span<double> solution);

  double absolute_threshold_ = 0.0;
  double relative_threshold_ = 0.0;
  int allocated_size_ = 0;
  int allocated_external_size_ = 0;
  bool complex_ = false;
  int current_size_ = 0;  // internal indices handed out
  int error_ = 0;
  int external_size_ = 0;  // the largest external index seen
  int size_ = 0;           // the order of the matrix
  int singleton_count_ = 0;
  int element_count_ = 0;
  bool needs_ordering_ = true;
  bool rows_linked_ = false;
  // The last minimum degree ordering wrote its structure into the factor index only: each list
  // holds its own elements in no order, and `unlinked_fillins_` fill-ins (counted as elements)
  // have a value slot and an entry but no record yet (LinkFillinsOfOrder).
  bool lists_unlinked_ = false;
  size_t unlinked_fillins_ = 0;
  bool markowitz_vectors_ = false;
  bool factored_ = false;            // the factor arrays hold factors that Solve may use
  bool factor_index_stale_ = false;  // a fill-in value moved since the index was built

  // Arrays indexed from 1 by internal index (entry 0 holds nothing).
  std::vector<MatrixElement*> diagonal_;
  std::vector<MatrixElement*> first_in_column_;
  std::vector<MatrixElement*> first_in_row_;
  std::vector<MatrixElement*> last_in_column_;
  std::vector<MatrixElement*> last_in_row_;
  // Per column where FindOrCreateElement's next search inside the column may start: the element
  // an earlier one ended on. Used only while the element's column still says it sits there:
  // records never move or go away, but an ordering moves them between columns.
  std::vector<MatrixElement*> column_finger_;
  std::vector<int> internal_to_external_row_;
  std::vector<int> internal_to_external_column_;
  // Indexed by external index; -1 for an index not yet seen, entry 0 is 0.
  std::vector<int> external_to_internal_row_;
  std::vector<int> external_to_internal_column_;

  // The internal vectors of the ordering, made by the first Markowitz search and sized for the
  // allocated order; freed (with the scratch vector) when the matrix outgrows its allocation.
  std::vector<int> row_count_;
  std::vector<int> column_count_;
  std::vector<int> markowitz_product_;
  // Per column the last element above the remaining submatrix, per row the last one left of it.
  std::vector<MatrixElement*> last_upper_in_column_;
  std::vector<MatrixElement*> last_left_in_row_;
  // The elimination's marks: per row, the step whose pivot column holds an element there (and
  // that element), and the update that last reached the row.
  std::vector<int> lower_step_of_row_;
  std::vector<MatrixElement*> lower_of_row_;
  std::vector<int64_t> update_of_row_;
  int64_t update_count_ = 0;
  std::vector<MatrixElement*> sort_buffer_;  // room for one column
  // 2 doubles per allocated index plus 4, uninitialised: refactorization writes every place it
  // reads first and solution writes them all, so that a real matrix touches only the first half.
  LargeBlock<double> scratch_;

  FactorIndex factor_index_;

  ElementValue scratch_element_{0.0, 0.0};
  std::vector<ElementBlock> blocks_;  // every block of elements the matrix owns
  ElementPool element_pool_{6};       // the elements devices ask for
  ElementPool fillin_pool_{4};        // the fill-ins of the elimination, kept apart
  // The values of the movable fill-ins in factor order (column by column, ascending row).
  LargeBlock<ElementValue> fillin_values_;
  size_t fillin_value_count_ = 0;
  // The array a further ordering lays the fill-ins out into (the one before it, which no element
  // addresses any more once they have moved), so that ordering the same structure a third time
  // and later allocates nothing; and its capacity. Kept only while it is smaller than a large
  // array (core/heap_pages.h): a large matrix's is the size of its factors, freed at once, so
  // that the matrix keeps no such memory that only a later ordering might use.
  LargeBlock<ElementValue> spare_fillin_values_;
  size_t spare_fillin_capacity_ = 0;
  size_t fillin_capacity_ = 0;
  // Counts the changes of where the values are stored (element slots handed out, fill-in values
  // laid out); the saved values belong to the count they were saved at (0: none saved).
  uint64_t storage_serial_ = 1;
  uint64_t saved_serial_ = 0;
  std::vector<ElementValue> saved_values_;

  // What a factorization needs to tell that the elements hold the values the last
  // refactorization started from, and to give them its factors again: the values it read from
  // the entries of the factor index that have values, in entry order (both parts of a complex
  // matrix). Where the fill makes the index much longer than those entries, their element and
  // factor addresses as well (made for one index and one storage of the factor arrays), so that
  // the comparison and the copy of the factors need not walk the whole index; elsewhere they walk
  // it. A large matrix with little fill (a long ladder) keeps nothing: its refactorization costs
  // about what the comparison and the copy would, and its memory stays as it was.
  struct KeptInputs {
    std::vector<double> values;
    std::vector<double*> elements;
    std::vector<const double*> factors;
    bool ready = false;      // made for the present index
    bool declined = false;   // with nothing kept
    bool addressed = false;  // with the addresses
    bool complex = false;    // and for this form of the matrix
    // The factor arrays hold what a refactorization of `values` gives, bit for bit.
    bool factors_current = false;
  };
  KeptInputs kept_inputs_;
  uint64_t reused_factorizations_ = 0;
};

// Creates the engine's matrix: empty (size 0, it grows as elements are asked for) and complex.
// Stores it in the slot and returns 0 or the creation's error code.
int CreateSparseMatrix(std::unique_ptr<SparseMatrix>& matrix, double relative_threshold);

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <complex>
#include <ostream>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "engine/sparse_matrix.h"
#include "tests/engine/sparse_matrix_test_systems.h"

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer's allocator calls these hooks on every allocation and release.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));
#endif

namespace {

using sparse_test::Complex;
using sparse_test::System;

constexpr double kPivotThreshold = 1e-3;

std::unique_ptr<SparseMatrix> NewMatrix() {
  std::unique_ptr<SparseMatrix> matrix;
  EXPECT_EQ(CreateSparseMatrix(matrix, kPivotThreshold), kOk);
  return matrix;
}

int FactorAs(SparseMatrix& matrix, bool complex) {
  return complex ? matrix.FactorComplex() : matrix.FactorReal(0.0, false);
}

// A dense size x size system: `diagonal` on the diagonal, 1 elsewhere.
System DenseSystem(int size, double diagonal) {
  System dense;
  dense.size = size;
  for (int row = 1; row <= size; ++row) {
    for (int column = 1; column <= size; ++column) {
      dense.entries.push_back({row, column, row == column ? diagonal : 1.0});
    }
  }
  return dense;
}

// Gives each entry of the system value(i, j) for its internal position in the matrix's order.
template <typename Value>
void SetByInternalPosition(System& system, const SparseMatrix& matrix, Value value) {
  for (sparse_test::Entry& entry : system.entries) {
    const int i = matrix.InternalRowOf(entry.row);
    int j = 1;
    while (matrix.ExternalColumnAt(j) != entry.column) ++j;
    entry.value = value(i, j);
  }
}

// The value of every entry's element, read through the matrix.
std::vector<Complex> ElementValues(SparseMatrix& matrix, const System& system) {
  std::vector<Complex> values;
  for (const sparse_test::Entry& entry : system.entries) {
    const double* value = matrix.GetElement(entry.row, entry.column);
    values.emplace_back(value[0], value[1]);
  }
  return values;
}

// Loads, factors and solves the system with a random right-hand side; returns the error against
// the dense reference, or a large number when factoring or solving fails.
double SolveAgainstDense(SparseMatrix& matrix, const System& system, bool complex, uint32_t seed) {
  system.Load(matrix);
  int factored = FactorAs(matrix, complex);
  EXPECT_EQ(factored, kOk);
  if (factored != kOk) return 1e300;
  std::vector<Complex> b = sparse_test::RandomRightHandSide(system.size, seed, complex);
  std::vector<double> rhs = complex ? sparse_test::ComplexVector(b) : sparse_test::RealVector(b);
  std::vector<double> solution(rhs.size(), 0.0);
  EXPECT_EQ(matrix.Solve(rhs, solution), kOk);
  return sparse_test::RelativeError(
      solution, sparse_test::DenseSolve(system.Dense(), b, system.size), complex);
}

std::vector<int> PivotOrder(const SparseMatrix& matrix) {
  std::vector<int> order;
  for (int i = 1; i <= matrix.Size(); ++i) {
    order.push_back(matrix.ExternalRowAt(i));
    order.push_back(matrix.ExternalColumnAt(i));
  }
  return order;
}

struct RandomCase {
  int size;
  double density;
  uint32_t seed;
  bool complex;
  bool shuffle_rows = false;
  // Off-diagonal pivots taken under the relative threshold grow the error of shuffled systems.
  double tolerance() const { return shuffle_rows ? 1e-6 : 1e-10; }
};

void PrintTo(const RandomCase& c, std::ostream* os) {
  *os << (c.complex ? "complex" : "real") << " size " << c.size << " density " << c.density
      << " seed " << c.seed << (c.shuffle_rows ? " shuffled" : "");
}

class RandomSystems : public testing::TestWithParam<RandomCase> {};

TEST_P(RandomSystems, MatchDenseLuThenRefactorKeepsOrderWithNewValues) {
  const RandomCase& c = GetParam();
  System system = sparse_test::RandomSystem(c.size, c.density, c.seed, c.complex, c.shuffle_rows);
  auto matrix = NewMatrix();
  system.Reserve(*matrix);
  system.Load(*matrix);
  ASSERT_EQ(matrix->Preorder(), kOk);
  EXPECT_LT(SolveAgainstDense(*matrix, system, c.complex, c.seed + 100), c.tolerance());
  EXPECT_FALSE(matrix->NeedsOrdering());

  std::vector<int> order = PivotOrder(*matrix);
  int elements = matrix->ElementCount();
  for (uint32_t round = 1; round <= 2; ++round) {
    System changed = sparse_test::WithNewValues(system, c.seed + round, c.complex);
    EXPECT_LT(SolveAgainstDense(*matrix, changed, c.complex, c.seed + 200 + round), c.tolerance());
    EXPECT_EQ(PivotOrder(*matrix), order);
    EXPECT_EQ(matrix->ElementCount(), elements);
  }

  // New couplings after factoring (outside the structure, unless the random fill has them): the
  // next factorization orders the permuted matrix anew.
  if (c.size < 3) return;
  System grown = sparse_test::WithNewValues(system, c.seed + 3, c.complex);
  for (int i = 1; i <= 3; ++i) grown.entries.push_back({i, c.size + 1 - i, Complex(0.01 * i, 0.0)});
  grown.Reserve(*matrix);
  EXPECT_LT(SolveAgainstDense(*matrix, grown, c.complex, c.seed + 300), c.tolerance());
  EXPECT_FALSE(matrix->NeedsOrdering());
}

INSTANTIATE_TEST_SUITE_P(
    RealAndComplex, RandomSystems,
    testing::Values(RandomCase{1, 0.0, 1, false}, RandomCase{7, 0.3, 2, false},
                    RandomCase{40, 0.1, 3, false}, RandomCase{40, 0.6, 4, false},
                    RandomCase{250, 0.015, 5, false}, RandomCase{7, 0.3, 6, true},
                    RandomCase{40, 0.1, 7, true}, RandomCase{250, 0.015, 8, true},
                    RandomCase{40, 0.1, 9, false, true}, RandomCase{300, 0.01, 10, false, true},
                    RandomCase{120, 0.03, 11, true, true}),
    [](const testing::TestParamInfo<RandomCase>& info) {
      const RandomCase& c = info.param;
      return std::string(c.complex ? "Complex" : "Real") + (c.shuffle_rows ? "Shuffled" : "") +
             std::to_string(c.size) + "Seed" + std::to_string(c.seed);
    });

TEST(SparseMatrixFactor, RealThenComplexFactorsOfOneMatrixShareTheOrder) {
  System system = sparse_test::RandomSystem(30, 0.15, 11, true);
  auto matrix = NewMatrix();
  system.Reserve(*matrix);
  EXPECT_LT(SolveAgainstDense(*matrix, system, true, 12), 1e-10);
  std::vector<int> order = PivotOrder(*matrix);
  System real = system;
  for (sparse_test::Entry& entry : real.entries) entry.value = entry.value.real();
  EXPECT_LT(SolveAgainstDense(*matrix, real, false, 14), 1e-10);
  EXPECT_EQ(PivotOrder(*matrix), order);
}

TEST(SparseMatrixFactor, NewElementAfterFactoringOrdersAnewButAFillinDoesNot) {
  // A ring of four nodes: eliminating any node fills in between its two neighbours, the pair of
  // opposite nodes that are not yet coupled.
  System ring;
  ring.size = 4;
  for (int node = 1; node <= 4; ++node) {
    int next = node % 4 + 1;
    ring.entries.push_back({node, node, 3.0});
    ring.entries.push_back({node, next, -1.0});
    ring.entries.push_back({next, node, -1.0});
  }
  auto matrix = NewMatrix();
  ring.Reserve(*matrix);
  EXPECT_LT(SolveAgainstDense(*matrix, ring, false, 1), 1e-12);
  ASSERT_EQ(matrix->ElementCount(), 14);  // 12 entries and two fill-ins

  // All products tie, so node 1 goes first and fills in between nodes 2 and 4. Asking for those
  // positions finds the fill-ins: no new element, the order stands, the factors in hand still
  // solve, and the addresses handed out carry what is stamped there into the next factorization.
  EXPECT_EQ(matrix->ExternalRowAt(1), 1);
  std::vector<int> order = PivotOrder(*matrix);
  std::vector<double> rhs{0.0, 1.0, 2.0, 3.0, 4.0};
  std::vector<double> before(5, 0.0);
  std::vector<double> after(5, 0.0);
  ASSERT_EQ(matrix->Solve(rhs, before), kOk);
  ring.entries.push_back({2, 4, -0.5});
  ring.entries.push_back({4, 2, -0.25});
  ring.Reserve(*matrix);
  EXPECT_EQ(matrix->ElementCount(), 14);
  EXPECT_FALSE(matrix->NeedsOrdering());
  ASSERT_EQ(matrix->Solve(rhs, after), kOk);
  EXPECT_EQ(after, before);
  EXPECT_LT(SolveAgainstDense(*matrix, ring, false, 2), 1e-12);
  EXPECT_EQ(PivotOrder(*matrix), order);

  // Nodes 1 and 3 are new neighbours: the next factorization orders anew, and the fill-in
  // addresses handed out before stay valid through it.
  ring.entries.push_back({1, 3, -0.5});
  ring.entries.push_back({3, 1, -0.25});
  ring.Reserve(*matrix);
  EXPECT_EQ(matrix->ElementCount(), 16);
  EXPECT_TRUE(matrix->NeedsOrdering());
  EXPECT_LT(SolveAgainstDense(*matrix, ring, false, 3), 1e-12);
  EXPECT_FALSE(matrix->NeedsOrdering());
  std::vector<double*> handed_out = ring.addresses;
  ring.Reserve(*matrix);
  EXPECT_EQ(ring.addresses, handed_out);
}

TEST(SparseMatrixFactor, MatrixGrownAfterFactoringOrdersAnew) {
  // A chain of resistors; after the first factorization it grows from 5 to 6 and then 60 nodes.
  auto chain = [](int nodes) {
    System system;
    system.size = nodes;
    for (int node = 1; node <= nodes; ++node) {
      system.entries.push_back({node, node, 2.5});
      if (node > 1) {
        system.entries.push_back({node, node - 1, -1.0});
        system.entries.push_back({node - 1, node, -1.0});
      }
    }
    return system;
  };
  auto matrix = NewMatrix();
  System small = chain(5);
  small.Reserve(*matrix);
  EXPECT_LT(SolveAgainstDense(*matrix, small, false, 1), 1e-14);
  System within = chain(6);  // still within the allocation of 6
  within.Reserve(*matrix);
  EXPECT_EQ(matrix->AllocatedSize(), 6);
  EXPECT_LT(SolveAgainstDense(*matrix, within, false, 4), 1e-14);
  System large = chain(60);
  large.Reserve(*matrix);
  EXPECT_GT(matrix->AllocatedSize(), 6);
  EXPECT_TRUE(matrix->NeedsOrdering());
  EXPECT_LT(SolveAgainstDense(*matrix, large, false, 2), 1e-14);
  EXPECT_LT(SolveAgainstDense(*matrix, large, false, 3), 1e-14);
}

#ifdef __SANITIZE_ADDRESS__
bool counting_factor_allocations = false;
long factor_allocations_counted = 0;
void CountAllocationSparseMatrixFactor(const volatile void*, size_t) {
  if (counting_factor_allocations) ++factor_allocations_counted;
}
void IgnoreReleaseSparseMatrixFactor(const volatile void*) {}
#endif

TEST(SparseMatrixFactor, RefactorAndSolveAllocateNothing) {
#ifndef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "counting allocations needs AddressSanitizer's allocator hooks";
#else
  static const bool hooked =
      __sanitizer_install_malloc_and_free_hooks(CountAllocationSparseMatrixFactor, IgnoreReleaseSparseMatrixFactor) != 0;
  ASSERT_TRUE(hooked);
  for (bool complex : {false, true}) {
    SCOPED_TRACE(complex ? "complex" : "real");
    System system = sparse_test::RandomSystem(120, 0.04, 31, complex);
    auto matrix = NewMatrix();
    system.Reserve(*matrix);
    system.Load(*matrix);
    ASSERT_EQ(FactorAs(*matrix, complex), kOk);
    std::vector<double> rhs(2 * (static_cast<size_t>(system.size) + 1), 1.0);
    std::vector<double> solution(rhs.size(), 0.0);

    // New values each time but the third, which takes the factors of the second.
    const System changed = sparse_test::WithNewValues(system, 32, complex);
    const System* loads[] = {&system, &changed, &changed, &system};
    factor_allocations_counted = 0;
    counting_factor_allocations = true;
    for (const System* load : loads) {
      load->Load(*matrix);
      if (FactorAs(*matrix, complex) != kOk || matrix->Solve(rhs, solution) != kOk) break;
    }
    counting_factor_allocations = false;
    EXPECT_EQ(factor_allocations_counted, 0);
    EXPECT_FALSE(matrix->NeedsOrdering());
  }
#endif
}

// The bits of each part of each value: 0 and -0 differ, as they do to the arithmetic.
std::vector<uint64_t> Bits(const std::vector<Complex>& values) {
  std::vector<uint64_t> bits;
  for (const Complex& value : values) {
    bits.push_back(std::bit_cast<uint64_t>(value.real()));
    bits.push_back(std::bit_cast<uint64_t>(value.imag()));
  }
  return bits;
}

std::vector<uint64_t> Bits(const std::vector<double>& values) {
  std::vector<uint64_t> bits;
  for (double value : values) bits.push_back(std::bit_cast<uint64_t>(value));
  return bits;
}

// A factorization of exactly the values the last refactorization started from takes its factors;
// any other values, or the same ones factored another way, are refactored. Either way the elements
// and the solution are bit for bit those of a matrix that refactors the same values. The large
// system is ordered by minimum degree, whose fill-ins have no elements.
TEST(SparseMatrixFactor, TheValuesLastRefactoredTakeItsFactorsAndAnyOthersAreRefactored) {
  enum class Change { kNone, kLastEntryOneUlp, kZeroMadeMinusZero, kGminAdded, kFactoredComplex };
  struct Case {
    const char* what;
    Change change;
    bool complex;
    int size;
    bool reused;
  };
  const Case cases[] = {
      {"the same values", Change::kNone, false, 40, true},
      {"the same values", Change::kNone, true, 40, true},
      {"the same values", Change::kNone, false, 600, true},
      {"the same values", Change::kNone, true, 600, true},
      {"the last entry one unit in the last place up", Change::kLastEntryOneUlp, false, 40, false},
      {"the last entry one unit in the last place up", Change::kLastEntryOneUlp, true, 600, false},
      {"a zero loaded as -0", Change::kZeroMadeMinusZero, false, 600, false},
      {"a zero loaded as -0", Change::kZeroMadeMinusZero, true, 40, false},
      {"Gmin added on the diagonal", Change::kGminAdded, false, 40, false},
      {"Gmin added on the diagonal", Change::kGminAdded, false, 600, false},
      {"real values factored as complex", Change::kFactoredComplex, false, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << (c.complex ? ", complex" : ", real") << ", size "
                                    << c.size);
    System loaded = sparse_test::RandomSystem(c.size, 3.0 / c.size, 41, c.complex);
    const auto off_diagonal = std::find_if(loaded.entries.begin(), loaded.entries.end(),
                                           [](const auto& entry) { return entry.row != entry.column; });
    ASSERT_NE(off_diagonal, loaded.entries.end());
    off_diagonal->value = 0.0;
    const size_t zero_entry = static_cast<size_t>(off_diagonal - loaded.entries.begin());
    System changed = loaded;
    if (c.change == Change::kLastEntryOneUlp) {
      const Complex value = changed.entries.back().value;
      changed.entries.back().value = Complex(std::nextafter(value.real(), 1e300), value.imag());
    }
    auto factor = [&](SparseMatrix& matrix, bool last) {
      if (last && c.change == Change::kGminAdded) return matrix.FactorReal(1e-3, true);
      if (last && c.change == Change::kFactoredComplex) return matrix.FactorComplex();
      return FactorAs(matrix, c.complex);
    };
    // The same loads, with a refactorization of `loaded` before the last one (reusing) and
    // without (fresh).
    auto reusing = NewMatrix();
    auto fresh = NewMatrix();
    SparseMatrix* const matrices[2] = {reusing.get(), fresh.get()};
    System loaded_in[2] = {loaded, loaded};
    System changed_in[2] = {changed, changed};
    for (int m = 0; m < 2; ++m) {
      loaded_in[m].Reserve(*matrices[m]);
      changed_in[m].addresses = loaded_in[m].addresses;
      loaded_in[m].Load(*matrices[m]);
      ASSERT_EQ(factor(*matrices[m], false), kOk);
    }
    loaded_in[0].Load(*reusing);
    ASSERT_EQ(factor(*reusing, false), kOk);
    const uint64_t reused_before = reusing->ReusedFactorizations();
    for (int m = 0; m < 2; ++m) {
      changed_in[m].Load(*matrices[m]);
      // A load adds to a cleared 0, which a -0 leaves at 0: written in place.
      if (c.change == Change::kZeroMadeMinusZero) changed_in[m].addresses[zero_entry][0] = -0.0;
      ASSERT_EQ(factor(*matrices[m], true), kOk);
    }
    EXPECT_EQ(reusing->ReusedFactorizations() - reused_before, c.reused ? 1u : 0u);
    EXPECT_EQ(fresh->ReusedFactorizations(), 0u);

    const bool solved_complex = c.complex || c.change == Change::kFactoredComplex;
    std::vector<Complex> b = sparse_test::RandomRightHandSide(c.size, 43, solved_complex);
    std::vector<double> rhs = solved_complex ? sparse_test::ComplexVector(b) : sparse_test::RealVector(b);
    std::vector<double> from_reusing(rhs.size(), 0.0);
    std::vector<double> from_fresh(rhs.size(), 0.0);
    ASSERT_EQ(reusing->Solve(rhs, from_reusing), kOk);
    ASSERT_EQ(fresh->Solve(rhs, from_fresh), kOk);
    EXPECT_EQ(Bits(from_reusing), Bits(from_fresh));
    EXPECT_EQ(Bits(ElementValues(*reusing, changed)), Bits(ElementValues(*fresh, changed)));
  }
}

// The solution clamps a reciprocal pivot out of range where it uses it, which a refactorization
// leaves as it is: the next factorization of the same values works the factors out again.
TEST(SparseMatrixFactor, APivotTheSolutionClampedIsRefactoredAgain) {
  auto matrix = NewMatrix();
  double* element = matrix->GetElement(1, 1);
  std::vector<double> rhs{0.0, 1.0};
  std::vector<double> solution{0.0, 0.0};
  for (int factoring = 0; factoring < 2; ++factoring) {
    matrix->Clear();
    *element = 1e120;
    ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  }
  ASSERT_EQ(matrix->Solve(rhs, solution), kOk);
  ASSERT_EQ(*element, 1e-100);
  matrix->Clear();
  *element = 1e120;
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  EXPECT_EQ(*element, 1e-120);
  EXPECT_EQ(matrix->ReusedFactorizations(), 0u);
}

TEST(SparseMatrixFactor, SingularSystemsReportSingularMatrix) {
  struct SingularCase {
    const char* what;
    System system;
    bool complex;
  };
  std::vector<SingularCase> cases = {
      {"all values zero", {2, {{1, 1, 0.0}, {1, 2, 0.0}, {2, 1, 0.0}, {2, 2, 0.0}}, {}}, false},
      {"empty column", {2, {{1, 1, 1.0}, {2, 1, 1.0}}, {}}, false},
      {"dependent rows", {2, {{1, 1, 1.0}, {1, 2, 2.0}, {2, 1, 2.0}, {2, 2, 4.0}}, {}}, false},
      {"dependent complex rows",
       {2, {{1, 1, Complex(1, 1)}, {1, 2, 2.0}, {2, 1, Complex(2, 2)}, {2, 2, 4.0}}, {}},
       true},
  };
  for (SingularCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto matrix = NewMatrix();
    c.system.Reserve(*matrix);
    c.system.Load(*matrix);
    EXPECT_EQ(FactorAs(*matrix, c.complex), kErrorSingularMatrix);
    EXPECT_EQ(SparseMatrix::GetError(matrix.get()), kErrorSingularMatrix);
    EXPECT_TRUE(matrix->NeedsOrdering());
    std::vector<double> rhs(6, 1.0);
    std::vector<double> solution(6, 7.0);
    EXPECT_EQ(matrix->Solve(rhs, solution), kErrorMatrixBadRequest);
    EXPECT_EQ(solution, std::vector<double>(6, 7.0));
  }
}

TEST(SparseMatrixFactor, RefactorMeetingZeroPivotFailsUntilTheValuesChange) {
  // [[2, 1], [1, 1]] orders fine; [[1, 1], [1, 1]] then has a zero second pivot.
  System good{2, {{1, 1, 2.0}, {1, 2, 1.0}, {2, 1, 1.0}, {2, 2, 1.0}}, {}};
  System bad{2, {{1, 1, 1.0}, {1, 2, 1.0}, {2, 1, 1.0}, {2, 2, 1.0}}, {}};
  auto matrix = NewMatrix();
  good.Reserve(*matrix);
  bad.addresses = good.addresses;
  good.Load(*matrix);
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  std::vector<int> order = PivotOrder(*matrix);
  for (int attempt = 0; attempt < 2; ++attempt) {
    bad.Load(*matrix);
    EXPECT_EQ(matrix->FactorReal(0.0, false), kErrorSingularMatrix);
    EXPECT_FALSE(matrix->NeedsOrdering());
    EXPECT_EQ(PivotOrder(*matrix), order);
  }
  EXPECT_LT(SolveAgainstDense(*matrix, good, false, 3), 1e-14);
}

// An order chosen from one set of values can divide by a pivot that later values make tiny next
// to its column: [[1e-20, 1], [1, 1]] x = [1, 2] (x near [1, 1]) refactored in the order of
// [[1, 0], [0, 1]] loses x1 entirely. Ordering anew on request picks the large pivots, every time
// it is asked for.
TEST(SparseMatrixFactor, OrderingAnewOnRequestMendsAPivotTheNewValuesMadeTiny) {
  System first{2, {{1, 1, 1.0}, {1, 2, 0.0}, {2, 1, 0.0}, {2, 2, 1.0}}, {}};
  System later{2, {{1, 1, 1e-20}, {1, 2, 1.0}, {2, 1, 1.0}, {2, 2, 1.0}}, {}};
  auto matrix = NewMatrix();
  first.Reserve(*matrix);
  later.addresses = first.addresses;
  first.Load(*matrix);
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  const std::vector<double> rhs = {0.0, 1.0, 2.0};
  std::vector<double> x(3, 0.0);
  later.Load(*matrix);
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  ASSERT_EQ(matrix->Solve(rhs, x), kOk);
  EXPECT_GT(std::abs(x[1] - 1.0), 0.5) << "the kept order loses x1";
  for (int ordering = 0; ordering < 3; ++ordering) {
    later.Load(*matrix);
    matrix->RequestOrdering();
    EXPECT_TRUE(matrix->NeedsOrdering());
    ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
    EXPECT_FALSE(matrix->NeedsOrdering());
    ASSERT_EQ(matrix->Solve(rhs, x), kOk);
    EXPECT_NEAR(x[1], 1.0, 1e-15);
    EXPECT_NEAR(x[2], 1.0, 1e-15);
  }
  EXPECT_LT(SolveAgainstDense(*matrix, later, false, 5), 1e-14);
}

TEST(SparseMatrixFactor, NearSingularSystemLeavesASmallResidual) {
  // Two nearly parallel rows (condition number about 4e10) inside a larger random system.
  System system = sparse_test::RandomSystem(20, 0.2, 21, false);
  for (sparse_test::Entry& entry : system.entries) {
    if (entry.row == 5 || entry.row == 6) entry.value = 0.0;
  }
  system.entries.push_back({5, 6, 1.0});
  system.entries.push_back({6, 5, 1.0});
  system.entries.push_back({5, 5, 1.0});
  system.entries.push_back({6, 6, 1.0 + 1e-10});
  auto matrix = NewMatrix();
  system.Reserve(*matrix);
  system.Load(*matrix);
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  std::vector<Complex> b = sparse_test::RandomRightHandSide(20, 22, false);
  std::vector<double> rhs = sparse_test::RealVector(b);
  std::vector<double> x(rhs.size());
  ASSERT_EQ(matrix->Solve(rhs, x), kOk);
  std::vector<double> residual = rhs;
  for (const sparse_test::Entry& entry : system.entries) {
    residual[static_cast<size_t>(entry.row)] -=
        entry.value.real() * x[static_cast<size_t>(entry.column)];
  }
  double largest_x = 0.0;
  for (double v : x) largest_x = std::max(largest_x, std::abs(v));
  EXPECT_GT(largest_x, 1e6);  // the near-dependence shows in the solution
  for (size_t i = 1; i < residual.size(); ++i) {
    EXPECT_LT(std::abs(residual[i]), 1e-14 * largest_x);
  }
}

TEST(SparseMatrixFactor, OneByOneFactorsToTheReciprocal) {
  auto matrix = NewMatrix();
  double* element = matrix->GetElement(1, 1);
  matrix->Clear();
  *element = 2.0;
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  EXPECT_EQ(*element, 0.5);
  std::vector<double> rhs{0.0, 4.0};
  std::vector<double> solution{0.0, 0.0};
  ASSERT_EQ(matrix->Solve(rhs, solution), kOk);
  EXPECT_EQ(solution[1], 2.0);
}

// The elements that the loads write through hold the factors as soon as a refactorization
// returns: the reciprocal pivot of a 1x1 matrix, and in a dense 4x4 matrix whose last column is
// refactored through the scratch vector, its tiny and huge upper factors clamped into range.
TEST(SparseMatrixFactor, HeldElementsHoldTheFactorsAfterARefactorization) {
  auto one = NewMatrix();
  double* element = one->GetElement(1, 1);
  for (int factoring = 0; factoring < 3; ++factoring) {
    SCOPED_TRACE(factoring);
    one->Clear();
    *element = 2.0;
    ASSERT_EQ(one->FactorReal(0.0, false), kOk);
    EXPECT_EQ(*element, 0.5);
  }

  System dense = DenseSystem(4, 8.0);
  auto matrix = NewMatrix();
  dense.Reserve(*matrix);
  dense.Load(*matrix);
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  const int first_row = matrix->ExternalRowAt(1);
  struct Case {
    int column;  // internal
    double loaded;
    double factor;
  };
  const Case cases[] = {{1, 1.0, 1.0}, {3, 1e-120, 1e-120}, {4, -1e-120, -1e-100}, {2, 1e120, 1e120}};
  double* held[5] = {};
  for (size_t i = 0; i < dense.entries.size(); ++i) {
    sparse_test::Entry& entry = dense.entries[i];
    if (entry.row != first_row) continue;
    for (const Case& c : cases) {
      if (entry.column == matrix->ExternalColumnAt(c.column)) {
        entry.value = c.loaded;
        held[c.column] = dense.addresses[i];
      }
    }
  }
  dense.Load(*matrix);
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column);
    ASSERT_NE(held[c.column], nullptr);
    EXPECT_EQ(*held[c.column], c.column == 1 ? 1.0 : c.factor) << "loaded " << c.loaded;
  }
}

TEST(SparseMatrixFactor, ForwardStepClampsMagnitudesIntoRange) {
  struct ClampCase {
    double pivot;
    double rhs;
    double solution;
    double stored_reciprocal;
  };
  const ClampCase cases[] = {
      {1e120, 1.0, 1e-100, 1e-100},     // reciprocal 1e-120 is raised
      {-1e120, 1.0, -1e-100, -1e-100},  // with its sign
      {1.0, 1e-120, 1e-100, 1.0},       // a tiny right-hand side is raised
      {1.0, -1e120, -1e100, 1.0},       // a huge one lowered
      {1e120, 0.0, 0.0, 1e-120},        // a zero entry is skipped and clamps nothing
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "pivot " << c.pivot << " rhs " << c.rhs);
    auto matrix = NewMatrix();
    double* element = matrix->GetElement(1, 1);
    matrix->Clear();
    *element = c.pivot;
    ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
    std::vector<double> rhs{0.0, c.rhs};
    std::vector<double> solution{0.0, 9.0};
    ASSERT_EQ(matrix->Solve(rhs, solution), kOk);
    EXPECT_EQ(solution[1], c.solution);
    EXPECT_EQ(*element, c.stored_reciprocal);
  }
}

TEST(SparseMatrixFactor, RefactorClampsOnlyColumnsItScatters) {
  // In a dense 4x4 matrix the last column does enough updates to be refactored through the dense
  // scratch vector, with clamping; the third works in place, without.
  System dense = DenseSystem(4, 8.0);
  auto matrix = NewMatrix();
  dense.Reserve(*matrix);
  dense.Load(*matrix);
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);

  int first_row = matrix->ExternalRowAt(1);
  auto set = [&](int row, int column, double value) {
    for (sparse_test::Entry& entry : dense.entries) {
      if (entry.row == row && entry.column == column) entry.value = value;
    }
  };
  set(first_row, matrix->ExternalColumnAt(1), 1.0);
  set(first_row, matrix->ExternalColumnAt(3), 1e-120);
  set(first_row, matrix->ExternalColumnAt(4), -1e-120);
  dense.Load(*matrix);
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  EXPECT_EQ(*matrix->GetElement(first_row, matrix->ExternalColumnAt(3)), 1e-120);
  EXPECT_EQ(*matrix->GetElement(first_row, matrix->ExternalColumnAt(4)), -1e-100);
}

TEST(SparseMatrixFactor, RefactorClampsEachUpdatedRowOfAScatteredColumn) {
  // A dense 8x8 matrix in its kept order, loaded (internal positions) so that the first column's
  // update of every later column j leaves -v_i in each row i below j, and the other updates
  // subtract nothing: a_1j = 1, a_i1 = v_i, a_ij = v_i above the diagonal, 1 on it, 0 below.
  // Column 4 is refactored through the scratch vector with clamping, column 3 without. The rows
  // 2..8 of the first column's update are one stretch of consecutive rows, so the results fall
  // in every place of its groups: out of range beside in range, and the last row on its own.
  constexpr int kSize = 8;
  const double v[kSize + 1] = {0.0, 0.0, 0.5, 0.5, 0.25, 1e-120, -3e-130, 0.5, 1e120};
  System dense = DenseSystem(kSize, 8.0);
  auto matrix = NewMatrix();
  dense.Reserve(*matrix);
  dense.Load(*matrix);
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);

  SetByInternalPosition(dense, *matrix, [&](int i, int j) {
    return i == j ? 1.0 : j == 1 ? v[i] : i == 1 ? 1.0 : i < j ? v[i] : 0.0;
  });
  dense.Load(*matrix);
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);

  struct Case {
    int row;
    int column;
    double lower;
  };
  const Case cases[] = {
      {5, 4, -1e-100}, {6, 4, 1e-100}, {7, 4, -0.5}, {8, 4, -1e100},                  // clamped
      {4, 3, -0.25},   {5, 3, -1e-120}, {6, 3, 3e-130}, {7, 3, -0.5}, {8, 3, -1e120},  // as is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
    EXPECT_EQ(*matrix->GetElement(matrix->ExternalRowAt(c.row), matrix->ExternalColumnAt(c.column)),
              c.lower);
  }
}

TEST(SparseMatrixFactor, ElementsGetTheRefactoredValuesWhenNextUsed) {
  for (bool complex : {false, true}) {
    SCOPED_TRACE(complex ? "complex" : "real");
    // The ring of four nodes: node 1 goes first and fills in between nodes 2 and 4.
    const Complex diagonal = complex ? Complex(3.0, 0.5) : Complex(3.0);
    const Complex coupling = complex ? Complex(-1.0, -0.25) : Complex(-1.0);
    System ring;
    ring.size = 4;
    for (int node = 1; node <= 4; ++node) {
      int next = node % 4 + 1;
      ring.entries.push_back({node, node, diagonal});
      ring.entries.push_back({node, next, coupling});
      ring.entries.push_back({next, node, coupling});
    }
    std::vector<Complex> loaded;
    for (const sparse_test::Entry& entry : ring.entries) loaded.push_back(entry.value);
    auto matrix = NewMatrix();
    ring.Reserve(*matrix);
    ring.Load(*matrix);
    ASSERT_EQ(FactorAs(*matrix, complex), kOk);  // orders: the elements hold the factors at once
    ASSERT_EQ(matrix->ExternalRowAt(1), 1);
    const std::vector<Complex> factors = ElementValues(*matrix, ring);

    // Read after a refactorization of the same values: the same factors.
    ring.Load(*matrix);
    ASSERT_EQ(FactorAs(*matrix, complex), kOk);
    EXPECT_EQ(ElementValues(*matrix, ring), factors);

    // Values written over the elements before anything read the factors stay as written.
    ring.Load(*matrix);
    matrix->SaveValues();
    ASSERT_EQ(FactorAs(*matrix, complex), kOk);
    ring.Load(*matrix);
    EXPECT_EQ(ElementValues(*matrix, ring), loaded);
    ASSERT_EQ(FactorAs(*matrix, complex), kOk);
    ASSERT_TRUE(matrix->RestoreValues(1.0));
    EXPECT_EQ(ElementValues(*matrix, ring), loaded);

    // A fill-in asked for after a refactorization takes its factor to the slot it is pinned in,
    // where the solution reads it from.
    const size_t parts = complex ? 2 : 1;
    std::vector<double> rhs(5 * parts, 0.0);
    for (size_t i = parts; i < rhs.size(); ++i) rhs[i] = static_cast<double>(i);
    std::vector<double> before(rhs.size(), 0.0);
    std::vector<double> after(rhs.size(), 0.0);
    ring.Load(*matrix);
    ASSERT_EQ(FactorAs(*matrix, complex), kOk);
    ASSERT_EQ(matrix->Solve(rhs, before), kOk);
    matrix->GetElement(2, 4);
    matrix->GetElement(4, 2);
    EXPECT_EQ(matrix->ElementCount(), 14);
    ASSERT_EQ(matrix->Solve(rhs, after), kOk);
    EXPECT_EQ(after, before);
  }
}

TEST(SparseMatrixFactor, RefactorMeetingAZeroPivotLeavesTheFactorsItReached) {
  // In the kept order, s [[2, 4, 1], [1, 2, 2], [3, 5, 7]]: the first column factors, the second
  // has a zero pivot. The elements then hold the first column's factors, the second's factors
  // but its pivot element, which keeps its value, and the third column as it was loaded.
  for (Complex s : {Complex(1.0), Complex(0.0, 1.0)}) {
    const bool complex = s.imag() != 0.0;
    SCOPED_TRACE(complex ? "complex" : "real");
    const double loaded[3][3] = {{2, 4, 1}, {1, 2, 2}, {3, 5, 7}};
    const Complex factored[3][3] = {
        {0.5 / s, 2.0, s}, {s, 2.0 * s, 2.0 * s}, {3.0 * s, -s, 7.0 * s}};
    System dense = DenseSystem(3, 4.0);
    auto matrix = NewMatrix();
    dense.Reserve(*matrix);
    dense.Load(*matrix);
    ASSERT_EQ(FactorAs(*matrix, complex), kOk);
    SetByInternalPosition(dense, *matrix, [&](int i, int j) { return s * loaded[i - 1][j - 1]; });
    dense.Load(*matrix);
    ASSERT_EQ(FactorAs(*matrix, complex), kErrorSingularMatrix);
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        SCOPED_TRACE(testing::Message() << "position " << i << ", " << j);
        const double* value =
            matrix->GetElement(matrix->ExternalRowAt(i), matrix->ExternalColumnAt(j));
        EXPECT_EQ(value[0], factored[i - 1][j - 1].real());
        EXPECT_EQ(value[1], factored[i - 1][j - 1].imag());
      }
    }
  }
}

// The refactorization of a dense matrix, written out column by column in the kept order: each
// column's entry i gets its updates by the earlier columns j in ascending j, x_i - m_j l_ij, with
// the multiplier m_j = x_j / pivot_j; in the columns from the fourth on, which do enough updates to
// go through the dense scratch vector, every multiplier, stored reciprocal pivot and update result
// is clamped into 1e-100 .. 1e100 in magnitude. Returns the column whose pivot is zero (0: none)
// and leaves in `factors` (row-major, internal positions from 0) what the elements then hold:
// reciprocal pivots, multipliers above the diagonal, lower factors below it, for the columns
// factored.
int ReferenceRefactor(std::vector<Complex> a, int n, std::vector<Complex>& factors, bool complex) {
  auto clamp = [](double v) {
    const double magnitude = std::fabs(v);
    if (v == 0.0 || std::isnan(v)) return v;
    if (magnitude < 1e-100) return std::copysign(1e-100, v);
    if (magnitude > 1e100) return std::copysign(1e100, v);
    return v;
  };
  // The complex product as the matrix forms it, without the library's special cases.
  auto multiply = [](Complex p, Complex q) {
    return Complex(p.real() * q.real() - p.imag() * q.imag(),
                   p.real() * q.imag() + p.imag() * q.real());
  };
  // 1 / (a + jb) as the matrix takes it: through a^2 + b^2 in the ordinary range, else dividing
  // through the larger component.
  auto reciprocal = [](Complex pivot) {
    const double a = pivot.real();
    const double b = pivot.imag();
    const double larger = std::max(std::fabs(a), std::fabs(b));
    if (larger >= 1e-150 && larger <= 1e150) {
      const double scale = 1.0 / (a * a + b * b);
      return Complex(a * scale, -b * scale);
    }
    if ((a >= b && a > -b) || (a < b && a <= -b)) {
      const double ratio = b / a;
      const double real = 1.0 / (a + ratio * b);
      return Complex(real, -ratio * real);
    }
    const double ratio = a / b;
    const double imaginary = -1.0 / (b + ratio * a);
    return Complex(-ratio * imaginary, imaginary);
  };
  auto at = [n](std::vector<Complex>& m, int i, int j) -> Complex& {
    return m[static_cast<size_t>(i * n + j)];
  };
  factors.assign(static_cast<size_t>(n * n), Complex());
  std::vector<Complex> x(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const bool clamped = !complex && k >= 3;
    for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = at(a, i, k);
    for (int j = 0; j < k; ++j) {
      Complex& pivot = at(factors, j, j);
      Complex m = complex ? multiply(x[static_cast<size_t>(j)], pivot)
                          : Complex(x[static_cast<size_t>(j)].real() * pivot.real());
      if (clamped) {
        m = clamp(m.real());
        pivot = clamp(pivot.real());
      }
      at(factors, j, k) = m;
      for (int i = j + 1; i < n; ++i) {
        Complex& value = x[static_cast<size_t>(i)];
        if (complex) {
          const Complex product = multiply(at(factors, i, j), m);
          value = Complex(value.real() - product.real(), value.imag() - product.imag());
        } else {
          const double updated = value.real() - m.real() * at(factors, i, j).real();
          value = clamped ? clamp(updated) : updated;
        }
      }
    }
    for (int i = k + 1; i < n; ++i) at(factors, i, k) = x[static_cast<size_t>(i)];
    const Complex pivot = x[static_cast<size_t>(k)];
    if (pivot == Complex()) return k + 1;
    at(factors, k, k) = complex ? reciprocal(pivot) : Complex(1.0 / pivot.real());
  }
  return 0;
}

TEST(SparseMatrixFactor, RefactorOfNestedColumnsKeepsTheColumnByColumnResults) {
  // In a dense matrix every column's lower rows are the next column's row and lower rows, so
  // each column takes the updates of all earlier columns as one chain, row by row in groups of
  // rows. Its factors must be those of the column-by-column order bit for bit: with values in
  // range; with an update result above 1e100 and a row held at 1e-105 (each of its updates comes
  // out below 1e-100) among the grouped rows; and with a zero row and column, whose pivot is zero
  // (the columns before it are compared).
  constexpr int kSize = 24;
  struct Case {
    const char* name;
    bool complex;
    int zero_position;  // internal position of the zero row and column, 0 for none
    bool out_of_range;
  };
  const Case cases[] = {{"real", false, 0, false},
                        {"real, out of range", false, 0, true},
                        {"real, zero pivot", false, 13, false},
                        {"complex", true, 0, false},
                        {"complex, zero pivot", true, 13, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    System dense = DenseSystem(kSize, 40.0);
    auto matrix = NewMatrix();
    dense.Reserve(*matrix);
    dense.Load(*matrix);
    ASSERT_EQ(FactorAs(*matrix, c.complex), kOk);
    auto value = [&](int i, int j) {
      if (i == c.zero_position || j == c.zero_position) return Complex();
      if (c.out_of_range && i == 20) return Complex(j == 1 ? 3e102 : 1.0);
      if (c.out_of_range && i == 18) return Complex(j < 18 ? 0.0 : 1e-105);
      const double imaginary = c.complex ? std::cos(5.0 * i - 2.0 * j) : 0.0;
      return Complex(i == j ? 40.0 + i : std::sin(3.0 * i + 7.0 * j), imaginary);
    };
    SetByInternalPosition(dense, *matrix, value);
    std::vector<Complex> loaded;
    for (int i = 1; i <= kSize; ++i) {
      for (int j = 1; j <= kSize; ++j) loaded.push_back(value(i, j));
    }
    std::vector<Complex> expected;
    const int zero_pivot = ReferenceRefactor(loaded, kSize, expected, c.complex);
    ASSERT_EQ(zero_pivot, c.zero_position);
    dense.Load(*matrix);
    ASSERT_EQ(FactorAs(*matrix, c.complex), zero_pivot == 0 ? kOk : kErrorSingularMatrix);
    const int columns = zero_pivot == 0 ? kSize : zero_pivot - 1;
    for (int i = 1; i <= kSize; ++i) {
      for (int j = 1; j <= columns; ++j) {
        SCOPED_TRACE(testing::Message() << "position " << i << ", " << j);
        const double* element =
            matrix->GetElement(matrix->ExternalRowAt(i), matrix->ExternalColumnAt(j));
        const Complex want = expected[static_cast<size_t>((i - 1) * kSize + j - 1)];
        EXPECT_EQ(std::bit_cast<uint64_t>(element[0]), std::bit_cast<uint64_t>(want.real()));
        if (c.complex) {
          EXPECT_EQ(std::bit_cast<uint64_t>(element[1]), std::bit_cast<uint64_t>(want.imag()));
        }
      }
    }
  }
}

TEST(SparseMatrixFactor, ComplexPivotReciprocalInEveryBranch) {
  // Ordinary magnitudes, and magnitudes whose squares would overflow or underflow.
  const Complex pivots[] = {{3, 1},     {1, 3},     {-3, 1},        {-1, 3},         {1, -3},
                            {-3, -1},   {-1, -3},   {0, 2},         {2, 0},          {0, -2},
                            {3e200, 1e200}, {-1e200, 3e200}, {3e-200, -1e-200}, {1e-200, 3e-200},
                            {0, 2e-170}, {2e170, 0}};
  for (Complex pivot : pivots) {
    SCOPED_TRACE(testing::Message() << pivot);
    auto matrix = NewMatrix();
    double* element = matrix->GetElement(1, 1);
    for (int pass = 0; pass < 2; ++pass) {  // ordering, then refactorization
      matrix->Clear();
      element[0] = pivot.real();
      element[1] = pivot.imag();
      ASSERT_EQ(matrix->FactorComplex(), kOk);
      Complex expected = 1.0 / pivot;
      const double tolerance = 1e-15 * std::abs(expected);
      // A refactorization gives the element its factor once the matrix is asked for it.
      ASSERT_EQ(matrix->GetElement(1, 1), element);
      EXPECT_NEAR(element[0], expected.real(), tolerance);
      EXPECT_NEAR(element[1], expected.imag(), tolerance);
      std::vector<double> rhs{0, 0, 1.0, 0.0};
      std::vector<double> solution(4, 0.0);
      ASSERT_EQ(matrix->Solve(rhs, solution), kOk);
      EXPECT_NEAR(solution[2], expected.real(), tolerance);
      EXPECT_NEAR(solution[3], expected.imag(), tolerance);
    }
  }
}

TEST(SparseMatrixFactor, DiagonalGminIsAddedOnlyWhenAsked) {
  System system{2, {{1, 1, 1.0}, {2, 2, 2.0}}, {}};
  auto matrix = NewMatrix();
  system.Reserve(*matrix);
  std::vector<double> rhs{0.0, 3.0, 5.0};
  std::vector<double> solution(3, 0.0);
  for (int pass = 0; pass < 2; ++pass) {  // ordering, then refactorization
    system.Load(*matrix);
    ASSERT_EQ(matrix->FactorReal(0.5, true), kOk);
    ASSERT_EQ(matrix->Solve(rhs, solution), kOk);
    EXPECT_DOUBLE_EQ(solution[1], 2.0);
    EXPECT_DOUBLE_EQ(solution[2], 2.0);
    system.Load(*matrix);
    ASSERT_EQ(matrix->FactorReal(0.5, false), kOk);
    ASSERT_EQ(matrix->Solve(rhs, solution), kOk);
    EXPECT_DOUBLE_EQ(solution[1], 3.0);
    EXPECT_DOUBLE_EQ(solution[2], 2.5);
  }
}

TEST(SparseMatrixFactor, SolveTouchesNeitherEntryZeroNorShortVectors) {
  System system{2, {{1, 1, 2.0}, {2, 2, 4.0}, {1, 2, 1.0}}, {}};
  auto matrix = NewMatrix();
  system.Reserve(*matrix);
  system.Load(*matrix);
  std::vector<double> rhs{99.0, 4.0, 8.0};
  std::vector<double> solution{-1.0, 0.0, 0.0};
  EXPECT_EQ(matrix->Solve(rhs, solution), kErrorMatrixBadRequest);  // not factored yet
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);

  std::vector<double> short_solution{-1.0, 0.0};
  EXPECT_EQ(matrix->Solve(rhs, short_solution), kErrorMatrixBadRequest);
  EXPECT_EQ(short_solution, (std::vector<double>{-1.0, 0.0}));
  ASSERT_EQ(matrix->Solve(rhs, solution), kOk);
  EXPECT_EQ(solution, (std::vector<double>{-1.0, 1.0, 2.0}));

  // A complex solve wants two doubles per index.
  system.Load(*matrix);
  ASSERT_EQ(matrix->FactorComplex(), kOk);
  EXPECT_EQ(matrix->Solve(rhs, solution), kErrorMatrixBadRequest);
}

}  // namespace

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/error_codes.h"
#include "engine/sparse_matrix.h"
#include "tests/engine/sparse_matrix_test_systems.h"

namespace {

using sparse_test::Complex;
using sparse_test::System;

constexpr double kPivotThresholdSparseMatrixOrdering = 1e-3;

std::unique_ptr<SparseMatrix> Reserved(System& system) {
  std::unique_ptr<SparseMatrix> matrix;
  EXPECT_EQ(CreateSparseMatrix(matrix, kPivotThresholdSparseMatrixOrdering), kOk);
  system.Reserve(*matrix);
  system.Load(*matrix);
  return matrix;
}

double SolveAgainstDenseSparseMatrixOrdering(SparseMatrix& matrix, const System& system) {
  std::vector<Complex> b = sparse_test::RandomRightHandSide(system.size, 5, false);
  std::vector<double> rhs = sparse_test::RealVector(b);
  std::vector<double> solution(rhs.size(), 0.0);
  EXPECT_EQ(matrix.Solve(rhs, solution), kOk);
  return sparse_test::RelativeError(solution,
                                    sparse_test::DenseSolve(system.Dense(), b, system.size), false);
}

// A node with a conductance to ground, driven by a voltage source whose branch current is
// unknown 2: the source stamps the twins (1, 2) and (2, 1); column 2 has no diagonal.
System DrivenNode(double twin_magnitude) {
  return {2, {{1, 1, 1e-3}, {1, 2, twin_magnitude}, {2, 1, twin_magnitude}}, {}};
}

TEST(SparseMatrixPreorder, SingleTwinPairGivesTheColumnItsDiagonal) {
  struct TwinCase {
    double magnitude;
    bool swapped;
  };
  for (TwinCase c : {TwinCase{1.0, true}, TwinCase{-1.0, true}, TwinCase{0.999, false}}) {
    SCOPED_TRACE(c.magnitude);
    System system = DrivenNode(c.magnitude);
    auto matrix = Reserved(system);
    ASSERT_FALSE(matrix->HasDiagonal(2));
    ASSERT_EQ(matrix->Preorder(), kOk);
    EXPECT_EQ(matrix->HasDiagonal(2), c.swapped);
    EXPECT_EQ(matrix->ExternalColumnAt(1), c.swapped ? 2 : 1);
    EXPECT_EQ(matrix->ExternalRowAt(1), 1);  // rows never move
    ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
    EXPECT_LT(SolveAgainstDenseSparseMatrixOrdering(*matrix, system), 1e-12);
  }
}

TEST(SparseMatrixPreorder, FloatingSourceWithTwoTwinPairsStillGetsDiagonals) {
  // Nodes 1 and 2 joined by a voltage source (branch 3) and tied to ground by resistors; node 4
  // driven from ground by a second source (branch 5). Column 3 has two twin pairs, column 5 one.
  System system{5,
                {{1, 1, 1e-3},
                 {2, 2, 2e-3},
                 {4, 4, 1e-3},
                 {1, 3, 1.0},
                 {2, 3, -1.0},
                 {3, 1, 1.0},
                 {3, 2, -1.0},
                 {4, 5, 1.0},
                 {5, 4, 1.0}},
                {}};
  auto matrix = Reserved(system);
  ASSERT_EQ(matrix->Preorder(), kOk);
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(matrix->HasDiagonal(i)) << i;
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  EXPECT_LT(SolveAgainstDenseSparseMatrixOrdering(*matrix, system), 1e-14);
}

TEST(SparseMatrixPreorder, DoesNothingOnceTheRowsAreLinked) {
  System system = DrivenNode(1.0);
  auto matrix = Reserved(system);
  ASSERT_EQ(matrix->Preorder(), kOk);
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  // Twin entries for a new index 3: its column lacks a diagonal, but the order is made.
  double* twin = matrix->GetElement(1, 3);
  double* mirror = matrix->GetElement(3, 1);
  *twin = 1.0;
  *mirror = 1.0;
  int column = matrix->InternalRowOf(3);
  ASSERT_FALSE(matrix->HasDiagonal(column));
  EXPECT_EQ(matrix->Preorder(), kOk);
  EXPECT_FALSE(matrix->HasDiagonal(column));
  EXPECT_EQ(matrix->ExternalColumnAt(column), 3);
}

TEST(SparseMatrixPivotSearch, ArrowMatrixEliminatesTheHubLastWithoutFill) {
  // Node 1 couples to every other node: eliminating it first would fill the whole matrix.
  System arrow;
  arrow.size = 30;
  for (int node = 1; node <= 30; ++node) arrow.entries.push_back({node, node, 40.0});
  for (int node = 2; node <= 30; ++node) {
    arrow.entries.push_back({1, node, -1.0});
    arrow.entries.push_back({node, 1, -1.0});
  }
  auto matrix = Reserved(arrow);
  int elements = matrix->ElementCount();
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  EXPECT_EQ(matrix->ElementCount(), elements);
  EXPECT_EQ(matrix->ExternalRowAt(30), 1);
  EXPECT_LT(SolveAgainstDenseSparseMatrixOrdering(*matrix, arrow), 1e-14);
}

TEST(SparseMatrixPivotSearch, SingletonStageStopsAtAnOffDiagonalSingletonOnly) {
  // The diagonal searches visit index 1 first, then 5, 4, 3, 2. In each fixture index 5 has one
  // mirrored neighbour pair that its diagonal outweighs (the quick diagonal stage takes it at
  // once) and index 4 is a diagonal singleton; what sits at index 1 decides which comes first.
  // The entries are listed so that each external index gets the same internal one.
  struct StageCase {
    const char* what;
    sparse_test::Entry at_index_1;
    double absolute_threshold;
    int first_pivot;
  };
  const StageCase cases[] = {
      // Row 1 holds one element, off the diagonal: the singleton stage ends there.
      {"off-diagonal singleton", {1, 2, 1.0}, 0.0, 5},
      // A diagonal singleton under the threshold: the stage goes on to index 4.
      {"diagonal singleton under the threshold", {1, 1, 1e-6}, 1e-3, 4},
  };
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.what);
    System system{5,
                  {c.at_index_1,
                   {2, 1, 0.5},
                   {2, 2, 1.0},
                   {3, 3, 1.0},
                   {4, 4, 1.0},
                   {5, 5, 2.0},
                   {3, 5, 0.5},
                   {5, 3, 0.5}},
                  {}};
    auto matrix = Reserved(system);
    ASSERT_EQ(matrix->InternalRowOf(5), 5);
    matrix->SetReal();
    ASSERT_EQ(matrix->OrderAndFactor(kPivotThresholdSparseMatrixOrdering, c.absolute_threshold, true), kOk);
    EXPECT_EQ(matrix->ExternalRowAt(1), c.first_pivot);
    EXPECT_EQ(matrix->ExternalColumnAt(1), c.first_pivot);
    EXPECT_LT(SolveAgainstDenseSparseMatrixOrdering(*matrix, system), 1e-9);
  }
}

TEST(SparseMatrixPivotSearch, ElementsAllUnderTheThresholdsGiveTheLargestAsPivot) {
  System system{2, {{1, 1, 1.0}, {2, 2, 3.0}}, {}};
  auto matrix = Reserved(system);
  matrix->SetReal();
  ASSERT_EQ(matrix->OrderAndFactor(kPivotThresholdSparseMatrixOrdering, 10.0, true), kOk);
  EXPECT_EQ(matrix->ExternalRowAt(1), 2);
  EXPECT_LT(SolveAgainstDenseSparseMatrixOrdering(*matrix, system), 1e-15);
}

TEST(SparseMatrixPivotSearch, ThresholdsOutOfRangeFallBackToTheMatrixOwn) {
  System system{1, {{1, 1, 1.0}}, {}};
  auto matrix = Reserved(system);
  ASSERT_EQ(matrix->OrderAndFactor(0.25, 2.0, true), kOk);
  system.Load(*matrix);
  ASSERT_EQ(matrix->OrderAndFactor(1.5, -1.0, true), kOk);
  EXPECT_EQ(matrix->RelativeThreshold(), 0.25);
  EXPECT_EQ(matrix->AbsoluteThreshold(), 2.0);
  system.Load(*matrix);
  ASSERT_EQ(matrix->OrderAndFactor(0.0, 0.0, true), kOk);
  EXPECT_EQ(matrix->RelativeThreshold(), 0.25);
  EXPECT_EQ(matrix->AbsoluteThreshold(), 0.0);
}

}  // namespace

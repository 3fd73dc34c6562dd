/*
 * Tests how a sparse matrix maps external row and column numbers to elements, and whether the
 * addresses it hands out stay valid. The usual path is to ask for elements with GetElement, zero
 * them with Clear, write values through the kept pointers, then call FactorReal and Solve.
 * Right-hand side and solution vectors are indexed by external number, with slot 0 left for
 * ground. The last test puts Preorder between loading and factoring, and repeats all its requests
 * after each stage to show that swapping columns and ordering leave the addresses alone.
 */
#include "engine/sparse_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "core/error_codes.h"

namespace {

constexpr double kPivotThresholdSparseMatrix = 1e-3;

// ASSERT_EQ needs a function returning void, so a failed creation is only recorded here and the
// pointer is returned all the same.
std::unique_ptr<SparseMatrix> NewMatrixSparseMatrix() {
  std::unique_ptr<SparseMatrix> matrix;
  EXPECT_EQ(CreateSparseMatrix(matrix, kPivotThresholdSparseMatrix), kOk);
  return matrix;
}

TEST(SparseMatrix, EngineMatrixStartsEmptyAndComplex) {
  std::unique_ptr<SparseMatrix> matrix;
  ASSERT_EQ(CreateSparseMatrix(matrix, kPivotThresholdSparseMatrix), kOk);
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(matrix->Size(), 0);
  EXPECT_EQ(matrix->AllocatedSize(), 6);
  EXPECT_TRUE(matrix->IsComplex());
  EXPECT_TRUE(matrix->NeedsOrdering());
  EXPECT_EQ(SparseMatrix::GetError(matrix.get()), kOk);
  SparseMatrix::Destroy(matrix);
  EXPECT_EQ(matrix, nullptr);
  // After Destroy has reset the pointer, asking a null matrix for its error gives the out of
  // memory code instead of kOk.
  EXPECT_EQ(SparseMatrix::GetError(nullptr), kErrorOutOfMemory);
}

TEST(SparseMatrix, NegativeSizeOrIndexIsRefused) {
  // Starts as kOk so that the check below proves Create wrote the code itself.
  int error = kOk;
  EXPECT_EQ(SparseMatrix::Create(-1, false, kPivotThresholdSparseMatrix, error), nullptr);
  EXPECT_EQ(error, kErrorMatrixBadRequest);

  auto matrix = NewMatrixSparseMatrix();
  EXPECT_EQ(matrix->GetElement(-3, 1), nullptr);
  EXPECT_EQ(matrix->GetElement(1, -3), nullptr);
  EXPECT_EQ(SparseMatrix::GetError(matrix.get()), kErrorMatrixBadRequest);
  // A refused request must not number the valid index that came with it: the 1 in (-3, 1) leaves
  // the size at 0.
  EXPECT_EQ(matrix->Size(), 0);
}

TEST(SparseMatrix, GroundRowOrColumnGivesTheScratchElementThatNeverReachesTheEquations) {
  auto matrix = NewMatrixSparseMatrix();
  double* ground_row = matrix->GetElement(0, 1);
  double* ground_column = matrix->GetElement(1, 0);
  EXPECT_EQ(ground_row, ground_column);
  double* diagonal = matrix->GetElement(1, 1);
  EXPECT_NE(diagonal, ground_row);
  EXPECT_EQ(matrix->Size(), 1);
  // The two ground requests add nothing to the count; only (1, 1) is a real element.
  EXPECT_EQ(matrix->ElementCount(), 1);

  matrix->Clear();
  *diagonal = 4.0;
  *ground_row += 1000.0;
  // The one equation is 4 x = 8, so x is 2. Had the 1000 added at ground reached the diagonal, x
  // would be 8 / 1004.
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  std::vector<double> rhs{0.0, 8.0};
  std::vector<double> solution(2, 0.0);
  ASSERT_EQ(matrix->Solve(rhs, solution), kOk);
  EXPECT_EQ(solution[1], 2.0);
  // Clear also zeroes both halves of the scratch element, so what was added for ground does not
  // pile up from one load to the next.
  matrix->Clear();
  EXPECT_EQ(ground_row[0], 0.0);
  EXPECT_EQ(ground_row[1], 0.0);
}

TEST(SparseMatrix, SamePairGivesSameAddressWithTheImaginaryPartBehind) {
  auto matrix = NewMatrixSparseMatrix();
  double* first = matrix->GetElement(2, 3);
  double* diagonal = matrix->GetElement(3, 3);
  EXPECT_EQ(matrix->GetElement(2, 3), first);
  EXPECT_EQ(matrix->GetElement(3, 3), diagonal);
  EXPECT_EQ(matrix->ElementCount(), 2);
  first[0] = 1.5;
  first[1] = -2.5;
  EXPECT_EQ(matrix->GetElement(2, 3)[1], -2.5);
  matrix->Clear();
  EXPECT_EQ(first[0], 0.0);
  EXPECT_EQ(first[1], 0.0);
}

TEST(SparseMatrix, InternalIndicesFollowTheOrderExternalIndicesFirstCome) {
  auto matrix = NewMatrixSparseMatrix();
  // The row is numbered before the column: (7, 3) makes 7 internal index 1 and 3 internal index 2.
  // The mirrored request adds no index, so 12 becomes 3.
  matrix->GetElement(7, 3);
  matrix->GetElement(3, 7);
  matrix->GetElement(12, 12);
  EXPECT_EQ(matrix->InternalRowOf(7), 1);
  EXPECT_EQ(matrix->InternalRowOf(3), 2);
  EXPECT_EQ(matrix->InternalRowOf(12), 3);
  EXPECT_EQ(matrix->InternalRowOf(5), -1);  // never came
  EXPECT_EQ(matrix->InternalRowOf(0), 0);
  EXPECT_EQ(matrix->ExternalRowAt(2), 3);
  EXPECT_EQ(matrix->ExternalColumnAt(3), 12);
  EXPECT_EQ(matrix->Size(), 3);
  EXPECT_EQ(matrix->ExternalSize(), 12);
}

TEST(SparseMatrix, FarExternalIndexGrowsOnlyTheExternalMaps) {
  auto matrix = NewMatrixSparseMatrix();
  matrix->GetElement(100, 100);
  // Only one index is in use, so the internal arrays stay at their first 6 places while the
  // external maps reach up to 100.
  EXPECT_EQ(matrix->AllocatedExternalSize(), 100);
  EXPECT_EQ(matrix->AllocatedSize(), 6);
  EXPECT_EQ(matrix->Size(), 1);
  EXPECT_EQ(matrix->ExternalSize(), 100);
}

TEST(SparseMatrix, GrowingKeepsEveryHandedOutAddress) {
  auto matrix = NewMatrixSparseMatrix();
  std::vector<double*> addresses;
  for (int node = 1; node <= 400; ++node) {
    addresses.push_back(matrix->GetElement(node, node));
    *addresses.back() = node;
    if (node > 1) {
      addresses.push_back(matrix->GetElement(node, node - 1));
      *addresses.back() = -node;
    }
    if (node == 7) {
      // Nodes 1 to 6 fill the first allocation; node 7 forces the growth from 6 to 6 + 3 = 9.
      EXPECT_EQ(matrix->AllocatedSize(), 9);  // grown by half
    }
  }
  EXPECT_EQ(matrix->Size(), 400);
  EXPECT_GE(matrix->AllocatedSize(), 400);
  // Node 1 pushed one address and each later node two, diagonal first, 799 in all. This loop must
  // walk them in that same order, or i would pair a node with another one's address.
  size_t i = 0;
  for (int node = 1; node <= 400; ++node) {
    EXPECT_EQ(matrix->GetElement(node, node), addresses[i]);
    EXPECT_EQ(*addresses[i++], node);
    if (node > 1) {
      EXPECT_EQ(*addresses[i++], -node);
    }
  }
}

TEST(SparseMatrix, AddGminReachesOnlyExistingDiagonals) {
  auto matrix = NewMatrixSparseMatrix();
  double* diagonal = matrix->GetElement(1, 1);
  double* off_diagonal = matrix->GetElement(2, 1);
  matrix->GetElement(1, 2);  // index 2 has no diagonal element
  // Zeroing first lets the diagonal be compared exactly with the gmin added to it.
  matrix->Clear();
  matrix->AddGmin(0.0);
  EXPECT_EQ(*diagonal, 0.0);
  matrix->AddGmin(1e-12);
  EXPECT_EQ(*diagonal, 1e-12);
  EXPECT_EQ(*off_diagonal, 0.0);
  // The count is still the three elements requested above, so AddGmin did not create the absent
  // diagonal of index 2.
  EXPECT_EQ(matrix->ElementCount(), 3);
}

// A ring of stages on one supply node with its source, whose elements are asked for in the
// orders set-up passes use: a row near the column's end alternating with rows that move along
// it, stage by stage up and down, and shuffled; before and after the source's columns are
// swapped and after an ordering moved the elements between columns. Every request finds the
// element it made first, and the system built from them solves.
TEST(SparseMatrix, ElementsAskedForInAnyOrderAreFoundAgain) {
  constexpr int kStages = 60;
  constexpr int kSupply = kStages + 1;
  constexpr int kBranch = kStages + 2;
  auto matrix = NewMatrixSparseMatrix();
  std::map<std::pair<int, int>, double*> made;
  std::vector<std::pair<int, int>> pairs;
  auto stage_pairs = [&](int k) {
    // The input of stage 1 is the last stage, which closes the ring: stage 1 asks for (1, 60) and
    // (60, 1).
    const int input = k == 1 ? kStages : k - 1;
    return std::vector<std::pair<int, int>>{{k, kSupply}, {1, kSupply}, {k, k},       {kSupply, k},
                                            {k, input},   {input, k},   {input, kSupply}, {2, kSupply}};
  };
  for (int k = kStages; k >= 1; --k) {
    for (const auto& pair : stage_pairs(k)) {
      double* address = matrix->GetElement(pair.first, pair.second);
      // The pairs overlap between stages and even within one: stage 1 lists (1, 61) twice. emplace
      // keeps the first address on a repeat, so place->second is the one to compare with, and
      // pairs gets each position once.
      auto [place, added] = made.emplace(pair, address);
      if (added) pairs.push_back(pair);
      EXPECT_EQ(place->second, address) << pair.first << "," << pair.second;
    }
  }
  // Neither the supply (61) nor the branch (62) has a diagonal element. These two entries complete
  // the 5 * 60 + 2 = 302 distinct elements.
  made.emplace(std::pair{kSupply, kBranch}, matrix->GetElement(kSupply, kBranch));
  made.emplace(std::pair{kBranch, kSupply}, matrix->GetElement(kBranch, kSupply));
  pairs.push_back({kSupply, kBranch});
  pairs.push_back({kBranch, kSupply});
  ASSERT_EQ(matrix->ElementCount(), static_cast<int>(made.size()));

  std::mt19937 generator(7);
  auto ask_again = [&](const char* when) {
    // Taken before the requests, so that a lookup which misses an element and makes a second one
    // shows up as a higher count, even if the addresses were not compared.
    const int count = matrix->ElementCount();  // fill-ins included once ordered
    for (int k = 1; k <= kStages; ++k) {
      for (const auto& pair : stage_pairs(k)) {
        EXPECT_EQ(matrix->GetElement(pair.first, pair.second), made[pair]) << when;
      }
    }
    // The generator and pairs are captured by reference, so each call goes on from the last
    // shuffle and tries another order.
    std::shuffle(pairs.begin(), pairs.end(), generator);
    for (const auto& pair : pairs) {
      EXPECT_EQ(matrix->GetElement(pair.first, pair.second), made[pair]) << when;
    }
    EXPECT_EQ(matrix->ElementCount(), count) << when;
  };
  ask_again("made");

  // Stage k's voltage is k / 10 and the supply's 5 V: each row's value is set from them.
  std::vector<double> solution(kBranch + 1, 0.0);
  for (int k = 1; k <= kStages; ++k) solution[static_cast<size_t>(k)] = k / 10.0;
  solution[kSupply] = 5.0;
  solution[kBranch] = -0.25;
  std::vector<double> right_hand_side(kBranch + 1, 0.0);
  matrix->Clear();
  for (const auto& [pair, address] : made) {
    const auto [row, column] = pair;
    // Source entries are 1. Stage diagonals lie between 4 and 6, and the other entries between
    // -0.5 and -0.56: (1, 1) gets 5 and (2, 1) gets -0.53. A stage row has three off-diagonal
    // entries, at most 1.68 together, so its diagonal dominates.
    const double value = row == kBranch || column == kBranch ? 1.0
                         : row == column                      ? 4.0 + row % 3
                                                              : -0.5 - 0.01 * ((row + column) % 7);
    *address = value;
    // Multiplying the matrix by the chosen solution gives the right-hand side, so Solve must
    // return that solution. The branch row, for example, sums to 1 * 5 = 5, the supply voltage.
    right_hand_side[static_cast<size_t>(row)] += value * solution[static_cast<size_t>(column)];
  }
  ASSERT_EQ(matrix->Preorder(), kOk);
  ask_again("preordered");
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  std::vector<double> found(kBranch + 1, 0.0);
  ASSERT_EQ(matrix->Solve(right_hand_side, found), kOk);
  for (int i = 1; i <= kBranch; ++i) {
    EXPECT_NEAR(found[static_cast<size_t>(i)], solution[static_cast<size_t>(i)], 1e-9) << i;
  }
  // Factoring has overwritten the values by now, so only addresses and the count are compared, not
  // contents.
  ask_again("ordered");
  // Requests for existing elements must leave the order standing; otherwise each later lookup
  // would cost a new pivot search.
  EXPECT_FALSE(matrix->NeedsOrdering());
}

}  // namespace

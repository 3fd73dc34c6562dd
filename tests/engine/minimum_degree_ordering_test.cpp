#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/error_codes.h"
#include "core/heap_pages.h"
#include "core/memory.h"
#include "engine/minimum_degree_ordering.h"
#include "engine/sparse_matrix.h"
#include "tests/engine/sparse_matrix_test_systems.h"

namespace {

using sparse_test::Complex;
using sparse_test::System;

// An undirected graph as edge pairs, turned into the neighbour lists the ordering reads.
struct EdgeGraph {
  int size = 0;
  std::vector<std::pair<int, int>> edges;

  std::vector<std::set<int>> Sets() const {
    std::vector<std::set<int>> sets(static_cast<size_t>(size));
    for (auto [a, b] : edges) {
      sets[static_cast<size_t>(a)].insert(b);
      sets[static_cast<size_t>(b)].insert(a);
    }
    return sets;
  }
  std::vector<int> Order() const {
    std::vector<int> start{0};
    std::vector<int> neighbours;
    for (const std::set<int>& set : Sets()) {
      neighbours.insert(neighbours.end(), set.begin(), set.end());
      start.push_back(static_cast<int>(neighbours.size()));
    }
    return ApproximateMinimumDegreeOrder(size, start,
                                         LargeArray<int>(neighbours.begin(), neighbours.end()));
  }
};

// The edges that eliminating the vertices in this order adds (each eliminated vertex joins all
// its remaining neighbours into a clique).
std::vector<std::pair<int, int>> EliminationFillEdges(const EdgeGraph& graph,
                                                      const std::vector<int>& order) {
  std::vector<std::set<int>> sets = graph.Sets();
  std::vector<std::pair<int, int>> fill;
  for (int vertex : order) {
    std::vector<int> others(sets[static_cast<size_t>(vertex)].begin(),
                            sets[static_cast<size_t>(vertex)].end());
    for (int other : others) sets[static_cast<size_t>(other)].erase(vertex);
    for (size_t i = 0; i < others.size(); ++i) {
      for (size_t j = i + 1; j < others.size(); ++j) {
        if (sets[static_cast<size_t>(others[i])].insert(others[j]).second) {
          sets[static_cast<size_t>(others[j])].insert(others[i]);
          fill.emplace_back(others[i], others[j]);
        }
      }
    }
  }
  return fill;
}

int EliminationFillOf(const EdgeGraph& graph, const std::vector<int>& order) {
  return static_cast<int>(EliminationFillEdges(graph, order).size());
}

EdgeGraph PathGraph(int size) {
  EdgeGraph graph{size, {}};
  for (int v = 0; v + 1 < size; ++v) graph.edges.emplace_back(v, v + 1);
  return graph;
}
EdgeGraph CycleGraph(int size) {
  EdgeGraph graph = PathGraph(size);
  graph.edges.emplace_back(size - 1, 0);
  return graph;
}
EdgeGraph StarGraph(int leaves) {  // vertex 0 is the hub
  EdgeGraph graph{leaves + 1, {}};
  for (int v = 1; v <= leaves; ++v) graph.edges.emplace_back(0, v);
  return graph;
}
EdgeGraph GridGraph(int side) {
  EdgeGraph graph{side * side, {}};
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      if (x + 1 < side) graph.edges.emplace_back(y * side + x, y * side + x + 1);
      if (y + 1 < side) graph.edges.emplace_back(y * side + x, (y + 1) * side + x);
    }
  }
  return graph;
}
EdgeGraph IsolatedGraph(int size) { return EdgeGraph{size, {}}; }

TEST(ApproximateMinimumDegreeOrder, OrdersEveryVertexOnceWithLittleFill) {
  struct Case {
    std::string name;
    EdgeGraph graph;
    int most_fill;
  };
  // A path, a tree and isolated vertices need no fill; a cycle needs n - 3 edges whatever the
  // order; a band ordering of a 12 x 12 grid fills about 1,450 edges, minimum degree about half.
  const std::vector<Case> cases = {
      {"empty", IsolatedGraph(0), 0},
      {"isolated", IsolatedGraph(7), 0},
      {"path", PathGraph(40), 0},
      {"cycle", CycleGraph(12), 9},
      {"small star", StarGraph(5), 0},
      {"dense hub", StarGraph(200), 0},
      {"grid", GridGraph(12), 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> order = c.graph.Order();
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> every(static_cast<size_t>(c.graph.size));
    for (int v = 0; v < c.graph.size; ++v) every[static_cast<size_t>(v)] = v;
    EXPECT_EQ(sorted, every);
    EXPECT_LE(EliminationFillOf(c.graph, order), c.most_fill);
  }
}

TEST(ApproximateMinimumDegreeOrder, DenseHubComesLast) {
  // Left in the graph, a hub would sit in every element; it is ordered after every leaf.
  const std::vector<int> order = StarGraph(200).Order();
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.back(), 0);
}

// --- The matrix's first ordering on large systems ---------------------------------------------

constexpr double kLargeOrderingThreshold = 1e-3;

// A resistor mesh of side x side nodes with a voltage source at the corner (its branch current is
// the last unknown), each node's ground conductance given.
System ConductanceMesh(int side, double to_ground) {
  System system;
  auto node = [side](int x, int y) { return y * side + x + 1; };
  auto conductance = [&](int a, int b, double g) {
    system.entries.push_back({a, a, g});
    if (b == 0) return;
    system.entries.push_back({b, b, g});
    system.entries.push_back({a, b, -g});
    system.entries.push_back({b, a, -g});
  };
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double g = 1e-3 * (1.0 + 0.37 * ((x * 7 + y * 3) % 5));
      if (x + 1 < side) conductance(node(x, y), node(x + 1, y), g);
      if (y + 1 < side) conductance(node(x, y), node(x, y + 1), 1.3 * g);
      conductance(node(x, y), 0, to_ground);
    }
  }
  const int branch = side * side + 1;
  system.entries.push_back({node(0, 0), branch, 1.0});
  system.entries.push_back({branch, node(0, 0), 1.0});
  system.size = branch;
  return system;
}

// The mesh with one more node joined to every other node of it, as a supply node is to the sources
// of an inverter chain's upper transistors: its column and row hold a good part of all rows, and its
// column gains the fill of the rows it is not joined to.
System MeshWithSupplyNode(int side) {
  System system = ConductanceMesh(side, 1e-12);
  const int supply = system.size + 1;
  for (int node = 1; node <= side * side; node += 2) {
    const double g = 1e-4 * (1.0 + node % 3);
    system.entries.push_back({node, node, g});
    system.entries.push_back({supply, supply, g});
    system.entries.push_back({node, supply, -g});
    system.entries.push_back({supply, node, -g});
  }
  system.entries.push_back({supply, supply, 1e-3});
  system.size = supply;
  return system;
}

// Rows swapped in pairs over a dominant band: every diagonal entry exists but is a millionth of
// the largest entry of its column, so no diagonal pivot passes the threshold.
System PairSwappedRows(int size) {
  System system = sparse_test::RandomSystem(size, 2.0 / size, 5, false);
  for (sparse_test::Entry& entry : system.entries) {
    entry.row = entry.row % 2 == 1 ? std::min(entry.row + 1, size) : entry.row - 1;
  }
  for (int row = 1; row <= size; ++row) system.entries.push_back({row, row, 1e-6});
  return system;
}

// b = A x by external index.
std::vector<Complex> ProductWithKnown(const System& system, const std::vector<Complex>& x) {
  std::vector<Complex> b(x.size());
  for (const sparse_test::Entry& entry : system.entries) {
    b[static_cast<size_t>(entry.row - 1)] += entry.value * x[static_cast<size_t>(entry.column - 1)];
  }
  return b;
}

// Loads, factors and solves A x = A x0 for a known x0; the relative error of x.
double SolveWithKnownSolution(SparseMatrix& matrix, const System& system, bool complex) {
  system.Load(matrix);
  const int factored = complex ? matrix.FactorComplex() : matrix.FactorReal(0.0, false);
  EXPECT_EQ(factored, kOk);
  if (factored != kOk) return 1.0;
  const std::vector<Complex> x = sparse_test::RandomRightHandSide(system.size, 9, complex);
  const std::vector<Complex> b = ProductWithKnown(system, x);
  std::vector<double> rhs = complex ? sparse_test::ComplexVector(b) : sparse_test::RealVector(b);
  std::vector<double> solution(rhs.size(), 0.0);
  EXPECT_EQ(matrix.Solve(rhs, solution), kOk);
  return sparse_test::RelativeError(solution, x, complex);
}

// A new matrix with the system's elements asked for, loaded and preordered (the preordering finds
// a voltage source's twin entries by their values); null when a step fails.
std::unique_ptr<SparseMatrix> PreorderedMatrix(System& system) {
  std::unique_ptr<SparseMatrix> matrix;
  if (CreateSparseMatrix(matrix, kLargeOrderingThreshold) != kOk) return nullptr;
  system.Reserve(*matrix);
  system.Load(*matrix);
  if (matrix->Preorder() != kOk) return nullptr;
  return matrix;
}

// Pivots whose external row and column differ: the twin columns a voltage source's preordering
// swaps, and the pivots taken off the diagonal.
int OffDiagonalPivots(const SparseMatrix& matrix) {
  int count = 0;
  for (int index = 1; index <= matrix.Size(); ++index) {
    if (matrix.ExternalRowAt(index) != matrix.ExternalColumnAt(index)) ++count;
  }
  return count;
}

TEST(SparseMatrixLargeOrdering, SolvesOrderThenRefactorWithNewValues) {
  struct Case {
    std::string name;
    System system;
    bool complex;
    int off_diagonal_pivots;  // -1: some, taken by the Markowitz search
    double largest_error;     // pivots off the diagonal grow the rounding errors more
  };
  const std::vector<Case> cases = {
      {"mesh", ConductanceMesh(24, 1e-12), false, 2, 1e-9},
      {"mesh, complex", ConductanceMesh(24, 1e-6), true, 2, 1e-9},
      {"mesh with a supply node", MeshWithSupplyNode(24), false, 2, 1e-9},
      {"random", sparse_test::RandomSystem(600, 0.004, 3, false), false, 0, 1e-9},
      {"random, complex", sparse_test::RandomSystem(600, 0.004, 4, true), true, 0, 1e-9},
      {"random, rows shuffled", sparse_test::RandomSystem(600, 0.004, 6, false, true), false, -1,
       1e-6},
      {"rows swapped in pairs", PairSwappedRows(600), false, -1, 1e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    System system = c.system;
    std::unique_ptr<SparseMatrix> matrix = PreorderedMatrix(system);
    ASSERT_NE(matrix, nullptr);
    EXPECT_LT(SolveWithKnownSolution(*matrix, system, c.complex), c.largest_error);
    EXPECT_FALSE(matrix->NeedsOrdering());
    if (c.off_diagonal_pivots >= 0) {
      EXPECT_EQ(OffDiagonalPivots(*matrix), c.off_diagonal_pivots);
    } else {
      EXPECT_GT(OffDiagonalPivots(*matrix), 0);
    }

    // The kept order with other values: a refactorization.
    System changed = sparse_test::WithNewValues(system, 11, c.complex);
    changed.addresses = system.addresses;
    EXPECT_LT(SolveWithKnownSolution(*matrix, changed, c.complex), c.largest_error);
  }
}

TEST(SparseMatrixLargeOrdering, NewOrderThatFailsItsPivotsAfterAGoodOneSolves) {
  // The rows swapped in pairs, first with a large diagonal, whose minimum degree order passes the
  // thresholds, then ordered anew with the diagonal as it was: the fill-ins of the first order
  // have no records, the trial of the second fails, and the Markowitz search must meet the loaded
  // values with those fill-ins at zero, not at the factors the first order left in them. Then
  // the large diagonal again.
  for (bool complex : {false, true}) {
    SCOPED_TRACE(complex ? "complex" : "real");
    System weak = PairSwappedRows(600);
    const size_t added = weak.entries.size();
    for (int row = 1; row <= weak.size; ++row) weak.entries.push_back({row, row, 1e3});
    System dominant = weak;
    std::unique_ptr<SparseMatrix> matrix = PreorderedMatrix(dominant);
    ASSERT_NE(matrix, nullptr);
    weak.addresses = dominant.addresses;
    for (size_t i = added; i < weak.entries.size(); ++i) weak.entries[i].value = 0.0;

    EXPECT_LT(SolveWithKnownSolution(*matrix, dominant, complex), 1e-9);
    EXPECT_EQ(OffDiagonalPivots(*matrix), 0);
    const int ordered_elements = matrix->ElementCount();
    matrix->RequestOrdering();
    EXPECT_LT(SolveWithKnownSolution(*matrix, weak, complex), 1e-6);
    EXPECT_GT(OffDiagonalPivots(*matrix), 0);
    EXPECT_GE(matrix->ElementCount(), ordered_elements);
    matrix->RequestOrdering();
    EXPECT_LT(SolveWithKnownSolution(*matrix, dominant, complex), 1e-9);
  }
}

TEST(SparseMatrixLargeOrdering, SourceRowsGoFirstWhateverTheConductanceAtTheSource) {
  // The source's branch row holds only the node's voltage and the node's row is the only one with
  // the branch current: both are taken first, which changes nothing in the rest, so a conductance
  // at the node ten million times the source's 1 (a large capacitor at a short time step) needs
  // no other pivots and loses no accuracy.
  for (double at_source : {0.0, 1e7}) {
    SCOPED_TRACE(at_source);
    System system = ConductanceMesh(24, 1e-12);
    system.entries.push_back({1, 1, at_source});
    std::unique_ptr<SparseMatrix> matrix = PreorderedMatrix(system);
    ASSERT_NE(matrix, nullptr);
    EXPECT_LT(SolveWithKnownSolution(*matrix, system, false), 1e-9);
    EXPECT_EQ(OffDiagonalPivots(*matrix), 2);
    EXPECT_EQ(std::set<int>({matrix->ExternalRowAt(1), matrix->ExternalRowAt(2)}),
              std::set<int>({1, system.size}));
  }
}

TEST(SparseMatrixLargeOrdering, OrderingAgainOnRequestSolvesEveryTime) {
  // Each ordering lays out every fill-in value anew, those of the orderings before included: a
  // fill-in left in an earlier array would keep its old factor through the clearing.
  struct Case {
    std::string name;
    System system;
    bool complex;
    double largest_error;
  };
  const std::vector<Case> cases = {
      {"mesh", ConductanceMesh(24, 1e-12), false, 1e-9},
      {"mesh, complex", ConductanceMesh(24, 1e-6), true, 1e-9},
      {"random, rows shuffled", sparse_test::RandomSystem(600, 0.004, 6, false, true), false, 1e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    System system = c.system;
    std::unique_ptr<SparseMatrix> matrix = PreorderedMatrix(system);
    ASSERT_NE(matrix, nullptr);
    for (int ordering = 1; ordering <= 4; ++ordering) {
      SCOPED_TRACE(ordering);
      if (ordering > 1) matrix->RequestOrdering();
      EXPECT_LT(SolveWithKnownSolution(*matrix, system, c.complex), c.largest_error);
      EXPECT_LT(SolveWithKnownSolution(*matrix, system, c.complex), c.largest_error);  // refactored
    }
  }
}

TEST(SparseMatrixLargeOrdering, MeshFillStaysFarBelowABandOrdering) {
  // A band ordering of a 24 x 24 mesh fills about 24 entries per row on each side of the
  // diagonal (some 27,000); minimum degree leaves a fraction of that.
  System system = ConductanceMesh(24, 1e-12);
  std::unique_ptr<SparseMatrix> matrix;
  ASSERT_EQ(CreateSparseMatrix(matrix, kLargeOrderingThreshold), kOk);
  system.Reserve(*matrix);
  system.Load(*matrix);
  matrix->Preorder();
  const int before = matrix->ElementCount();
  ASSERT_EQ(matrix->FactorReal(0.0, false), kOk);
  EXPECT_LT(matrix->ElementCount() - before, 9000);
}

TEST(SparseMatrixLargeOrdering, FillinsOfTheOrderAreFoundWhenAskedForAfterIt) {
  // The ordering leaves its fill-ins in the factor index alone until something walks the lists:
  // an element lookup, a growth of the matrix, a new ordering. Each must meet the whole fill.
  // A grounded mesh without a source keeps every pivot on its own row and column, so the fill is
  // the elimination graph's in the matrix's order.
  System system = ConductanceMesh(24, 1e-3);
  system.entries.resize(system.entries.size() - 2);  // the source's pair
  system.size -= 1;
  EdgeGraph graph{system.size, {}};
  for (const sparse_test::Entry& entry : system.entries) {
    if (entry.row < entry.column) graph.edges.emplace_back(entry.row - 1, entry.column - 1);
  }

  struct Case {
    std::string name;
    bool complex;
    bool grow_first;  // a new index before any lookup of a fill-in
  };
  for (const Case& c : {Case{"real", false, false}, Case{"complex", true, false},
                        Case{"matrix grown after ordering", false, true}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SparseMatrix> matrix = PreorderedMatrix(system);
    ASSERT_NE(matrix, nullptr);
    const int elements = matrix->ElementCount();
    EXPECT_LT(SolveWithKnownSolution(*matrix, system, c.complex), 1e-9);
    std::vector<int> order;
    for (int index = 1; index <= system.size; ++index) {
      ASSERT_EQ(matrix->ExternalRowAt(index), matrix->ExternalColumnAt(index));
      order.push_back(matrix->ExternalRowAt(index) - 1);
    }
    const std::vector<std::pair<int, int>> fill = EliminationFillEdges(graph, order);
    ASSERT_FALSE(fill.empty());
    EXPECT_EQ(matrix->ElementCount() - elements, 2 * static_cast<int>(fill.size()));

    const int ordered_elements = matrix->ElementCount();
    if (c.grow_first) {
      // A node joined to node 1: the lists are put in order for a matrix one larger, with
      // every fill-in of the order, and the new elements join them.
      System grown = system;
      grown.size += 1;
      grown.entries.push_back({grown.size, grown.size, 2e-3});
      grown.entries.push_back({grown.size, 1, -1e-3});
      grown.entries.push_back({1, grown.size, -1e-3});
      grown.entries.push_back({1, 1, 1e-3});
      grown.Reserve(*matrix);
      EXPECT_EQ(matrix->ElementCount(), ordered_elements + 3);
      EXPECT_TRUE(matrix->NeedsOrdering());
      EXPECT_LT(SolveWithKnownSolution(*matrix, grown, c.complex), 1e-9);
      continue;
    }
    // Every fill-in asked for is found, not made: no new element and no new order; the factor
    // it holds is the matrix's own.
    for (auto [a, b] : fill) {
      for (auto [row, column] : {std::pair{a + 1, b + 1}, std::pair{b + 1, a + 1}}) {
        const double* value = matrix->GetElement(row, column);
        ASSERT_NE(value, nullptr);
        EXPECT_NE(value[0], 0.0) << row << ", " << column;
      }
    }
    EXPECT_EQ(matrix->ElementCount(), ordered_elements);
    EXPECT_FALSE(matrix->NeedsOrdering());
    // Pinned in place of their factors, the fill-ins take part in the next refactorization
    // cleared, and a new ordering starts from the same structure.
    EXPECT_LT(SolveWithKnownSolution(*matrix, system, c.complex), 1e-9);
    matrix->RequestOrdering();
    EXPECT_LT(SolveWithKnownSolution(*matrix, system, c.complex), 1e-9);
    EXPECT_EQ(matrix->ElementCount(), ordered_elements);
  }
}

TEST(SparseMatrixLargeOrdering, MemoryRunningOutForALargeArrayLeavesTheMatrixUsable) {
  // A mesh large enough for the ordering's largest arrays to go on whole large pages, with memory
  // refused at each of those in turn: the factorization reports it with nothing half made, and
  // the next one, with memory again, orders and solves.
  System system = ConductanceMesh(64, 1e-12);
  std::unique_ptr<SparseMatrix> matrix = PreorderedMatrix(system);
  ASSERT_NE(matrix, nullptr);
  int refused = 0;
  for (long allowed = 0;; ++allowed) {
    SCOPED_TRACE(allowed);
    system.Load(*matrix);
    const int elements = matrix->ElementCount();
    LimitAllocationsForTest(allowed);
    const int factored = matrix->FactorReal(0.0, false);
    LimitAllocationsForTest(-1);
    if (factored == kOk) break;
    ++refused;
    ASSERT_EQ(factored, kErrorOutOfMemory);
    EXPECT_TRUE(matrix->NeedsOrdering());
    EXPECT_EQ(matrix->ElementCount(), elements);
    EXPECT_LT(SolveWithKnownSolution(*matrix, system, false), 1e-9);
    matrix->RequestOrdering();
  }
  EXPECT_GE(refused, 2);
}

}  // namespace

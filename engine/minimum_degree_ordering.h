// Approximate minimum degree ordering of a symmetric sparsity pattern: the elimination order that
// keeps the fill of a factorization small, found on the quotient graph (eliminated vertices become
// elements that stand for the cliques they create; an element inside a newer one is absorbed) with
// each vertex's degree bounded from above instead of counted exactly. Vertices adjacent to very
// many others are left out of the graph and ordered last.
#pragma once

#include <span>
#include <vector>

#include "core/heap_pages.h"

// The graph has vertices 0 .. size - 1; the neighbours of vertex v are
// neighbours[start[v] .. start[v + 1]), each edge listed from both of its ends, without self
// edges or repeats. The ordering works in the neighbours' own array. Returns the vertices in
// elimination order.
std::vector<int> ApproximateMinimumDegreeOrder(int size, std::span<const int> start,
                                               LargeArray<int> neighbours);
